#pragma once
// The four document trees of the main window's notebook, each built from
// scratch from its document whenever the document's record is replaced.

#include <vector>

#include "app/trees/score_tree_labels.h"
#include "app/trees/settings_tree.h"
#include "engine/records/materiel.h"
#include "engine/records/utilisateur.h"

class tavuTreeHardware : public tavuTree {
 public:
  tavuTreeHardware(wxWindow* parent, wxWindowID id);
  void buildHardwareTree();
};

class tavuTreeUser : public tavuTree {
 public:
  tavuTreeUser(wxWindow* parent, wxWindowID id);
  void buildUserTree();
  // What the score window's settings commands select.
  wxTreeItemId coloursItem, notationItem, scoreSettingsItem, mixerItem;
};

class tavuTreeMapper : public tavuTree {
 public:
  tavuTreeMapper(wxWindow* parent, wxWindowID id);
  void buildTranslatorTree();
};

class tavuTreeScore : public tavuTree {
 public:
  tavuTreeScore(wxWindow* parent, wxWindowID id);
  void buildScoreTree();

  // Measures and events come from the compiled score: made when first
  // opened, kept in step with every layout.
  void addMeasuresLazily(const wxTreeItemId& folder, SystemRecord* system);
  void addMeasureEventsLazily(const wxTreeItemId& measureItem, ScoreEventList* table, int measure);
  void addEventChordLazily(const wxTreeItemId& eventItem, ScoreEvent* event);
  void syncScoreTree();
  void syncSystemMeasures(const wxTreeItemId& systemItem, SystemRecord* system);
  void syncScoreTreeMeasures(const wxTreeItemId& folder, SystemRecord* system);
  void syncMeasureEvents(const wxTreeItemId& measureItem, ScoreEventList* table, int measure);
  void syncEventItem(const wxTreeItemId& eventItem, ScoreEvent* event);
  // Empties the filled measures of a system, which then refill with the
  // event table's true numbers; the measures that were open.
  std::vector<int> emptyFilledMeasures(const SystemRecord* system);
  // Fills those measures again and opens them; the item of `event` among
  // them, if it shows.
  wxTreeItemId reopenMeasures(SystemRecord* system, const std::vector<int>& measures, const ScoreEvent* event);
  // Opens the tree down to an event of the play order, or to a note of its
  // chord (noteIndex -1: the event), and selects it; nothing for a position
  // the score or the tree does not have.
  void selectPlayedEventInTree(int orderPosition, int eventPosition, int noteIndex);

  wxTreeItemId systemsFolderItem, interpretationItem, visualisationItem;

 private:
  // The Mesures folder of a system's item; none when it does not show.
  wxTreeItemId measureFolderOf(const SystemRecord* system) const;

  // Kept from one opening to the next, brought up to date at each.
  ScoreTreeLabels labels_;
};
