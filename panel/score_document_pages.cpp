/*
 * Builds the four pages that edit a whole score, each as a description: controls, layout, and
 * functions that fill the page from the TavuPartition in the context and save it back. Numbered
 * controls get their names from a stem and an index, and the layout, the fill and the save have to
 * build the same names to meet. The play-order page works on text lines: its buttons edit lines in
 * PageValues, and the score changes only when the save reads the system numbers back out of them.
 */
#include "panel/score_document_pages.h"

#include <wx/string.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/records/partition.h"
#include "panel/shared_controls.h"

namespace {
constexpr int kTracks = 16;
constexpr int kVoices = 4;
constexpr int kStaves = 2;
constexpr const char* kAvailable = "lbSysteme";
constexpr const char* kOrder = "lbOrdre";
constexpr const char* kAddButton = "ajouteSysteme";
constexpr const char* kRemoveButton = "retireSysteme";
// The 63 is written out here while the limit itself comes from kMaxSystems, so the two have to be
// changed together.
constexpr const char* kOrderFull = "L'enchainement est plein : il ne peut contenir plus de 63 systemes.";

TavuPartition& scoreOf(const PageContext& context) { return *static_cast<TavuPartition*>(context.record); }

std::string numbered(const std::string& stem, int index) { return stem + std::to_string(index); }

std::string translated(const char* format, int number) {
  return wxString::Format(wxGetTranslation(format), number).utf8_string();
}

// A system as both lists show it; its number, counted from 1, is what a
// save reads back.
std::string systemLine(const TavuPartition& score, int system) {
  // A slot without a record still gets a line, with its number and an empty name, as in "(3) ".
  const SystemRecord* record = score.systems.at(system);
  return "(" + std::to_string(system + 1) + ") " + (record ? record->name : std::string());
}

// The system a line names, -1 when it names none.
int systemOfLine(const std::string& line) {
  // The first parenthesis is the one systemLine wrote, so a name with parentheses of its own does
  // no harm: "(3) Trio (bis)" gives 2. The blank end line has none and gives -1.
  const std::size_t open = line.find('(');
  if (open == std::string::npos) return -1;
  char* end = nullptr;
  const long number = std::strtol(line.c_str() + open + 1, &end, 10);
  if (end == line.c_str() + open + 1 || *end != ')') return -1;
  return static_cast<int>(number) - 1;
}

// The last system of the score serves as its end marker; a score without systems gives -1, and the
// save then leaves the stored order alone.
int endMarkerOf(const TavuPartition& score) { return score.systems.count() - 1; }

// The order's lines before its end line, which always stays last.
int orderedLines(const std::vector<std::string>& lines) {
  // Lines "(1) A", "(2) B" and the end line count 2. A list without the end line counts in full,
  // and an empty one gives 0 without back() being called on it.
  const int count = static_cast<int>(lines.size());
  return count > 0 && lines.back() == kEndOfOrderLine ? count - 1 : count;
}

// Copies the systems picked on the left into the order on the right, ahead of the first line
// selected there or, with no selection, ahead of the end line. The available list is left as it
// is, so a system can be added several times. Returns whether a line was added.
bool addSystems(const PageContext& context, PageValues& values) {
  std::vector<int> picked = values[kAvailable].picks;
  std::sort(picked.begin(), picked.end());
  const std::vector<std::string>& available = values[kAvailable].items;
  // This may create an entry in the map; std::map keeps the reference to `available` valid when it
  // does.
  ControlValue& order = values[kOrder];
  const int ordered = orderedLines(order.items);
  std::vector<int> selected = order.picks;
  std::sort(selected.begin(), selected.end());
  const auto firstSelected = std::find_if(selected.begin(), selected.end(), [&](int line) { return line >= 0; });
  // Selecting the end line itself gives a place equal to `ordered`, so new lines still go in
  // before it. The min also holds back a selection past the end of the list.
  const int place = firstSelected != selected.end() ? std::min(*firstSelected, ordered) : ordered;
  // The play order holds the end marker in its last entry.
  int room = kMaxSystems - 1 - ordered;
  int added = 0;
  for (int line : picked) {
    if (line < 0 || line >= static_cast<int>(available.size())) continue;
    // Room is spent only on picks that name a real line. With kMaxSystems - 2 systems in the order
    // one more fits, and a second pick stops the loop with the message.
    if (room-- <= 0) {
      if (context.helpMessage) *context.helpMessage = kOrderFull;
      break;
    }
    order.items.insert(order.items.begin() + place, available[line]);
    ++added;
  }
  // The lines selected keep their selection where they went.
  for (int& line : order.picks)
    if (line >= place) line += added;
  return added > 0;
}

// Takes the selected lines out of the order, working from the bottom up so that an erase does not
// shift the lines still to be handled. Returns whether a line went; selecting only the end line
// changes nothing.
bool removeSystems(PageValues& values) {
  ControlValue& order = values[kOrder];
  std::vector<int> selected = order.picks;
  std::sort(selected.rbegin(), selected.rend());
  order.picks.clear();
  bool removed = false;
  for (int line : selected) {
    if (line < 0 || line >= static_cast<int>(order.items.size())) continue;
    if (order.items[line] == kEndOfOrderLine) {
      // It stays, and so does its selection.
      order.picks.push_back(line);
      continue;
    }
    order.items.erase(order.items.begin() + line);
    removed = true;
    // The end line sits last and is met first, so each erase above it moves its selection up by
    // one: with 4 lines and 1 and 3 selected, 3 is kept, then becomes 2.
    for (int& kept : order.picks) --kept;
  }
  return removed;
}

// The track names as pages 28 and 29 show them: an unnamed track by its
// number counted from 0.
void fillTrackNames(const TavuPartition& score, PageValues& values) {
  // The fallback text goes only to the label: neither page's save reads these names, so an unnamed
  // track stays unnamed in the score.
  for (int track = 0; track < kTracks; ++track) {
    const std::string& name = score.trackNames[track];
    values[numbered("NameScore", track)].text = name.empty() ? translated("Piste %d", track) : name;
  }
}

ControlSpec choiceWithoutHelp(const std::string& name, int id, ChoiceListId list) {
  ControlSpec spec{name, id, ControlKind::choice};
  spec.list = list;
  return spec;
}

// Eight rows of two tracks each, as name and box.
std::vector<std::vector<std::string>> trackRows(const std::string& boxStem) {
  // Row 0 pairs tracks 0 and 8, row 7 pairs 7 and 15. The empty middle cell separates the halves,
  // and the pages add their own five-cell rows below.
  std::vector<std::vector<std::string>> rows;
  for (int track = 0; track < kTracks / 2; ++track)
    rows.push_back({numbered("NameScore", track), numbered(boxStem, track), "", numbered("NameScore", track + 8),
                    numbered(boxStem, track + 8)});
  rows.push_back({"", "", "", "", ""});
  return rows;
}
}  // namespace

PageDescription systemsOrderPage() {
  PageDescription page;
  page.type = pageSystemsOrder;
  ControlSpec available{kAvailable, 2026, ControlKind::list, "", "Liste des sytemes disponibles."};
  ControlSpec order{kOrder, 2027, ControlKind::list, "", "Liste des sytemes dasn l'ordre q'ils doivent etre joues."};
  for (ControlSpec* list : {&available, &order}) {
    list->focus = true;
    list->workingSelection = true;
  }
  page.controls = {
      labelSpec("Systemes disponibles"),
      labelSpec("Ordre des systemes"),
      available,
      order,
      {kAddButton, 2211, ControlKind::button, ">>",
       "Rajoute le(s) systeme(s) selectionne(s).\nSi aucun iteme n'est selectionne a droite, il sera rajoute en fin de "
       "liste. Sinon, il est rajoute avant le premier item selectionne."},
      {kRemoveButton, 2212, ControlKind::button, "<<", "Retire le(s) systeme(s) selectionne(s) de la liste de droite."},
  };
  PageGrid lists{3, 5, false, {{"label:Systemes disponibles", "", "label:Ordre des systemes"}}};
  lists.rows.push_back({kAvailable, "buttons", kOrder});
  lists.stacks["buttons"] = {kAddButton, kRemoveButton};
  lists.growable = {0, 2};
  page.grids.push_back(lists);
  // Appends to both lists, so it counts on finding them empty. The end marker is left out of the
  // available systems, since the save adds it by itself.
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuPartition& score = scoreOf(context);
    const int endMarker = endMarkerOf(score);
    std::vector<std::string>& available = values[kAvailable].items;
    for (int system = 0; system < endMarker; ++system) available.push_back(systemLine(score, system));
    std::vector<std::string>& order = values[kOrder].items;
    // The last stored entry is the end marker, shown as the end line instead of as a system.
    // Entries that name no system of the score are not shown, so the next save drops them.
    for (int entry = 0; entry + 1 < score.order.count; ++entry) {
      const int system = score.order.system[entry];
      if (system >= 0 && system < score.systems.count()) order.push_back(systemLine(score, system));
    }
    order.push_back(kEndOfOrderLine);
  };
  // Rebuilds the order from the lines alone. With three systems, the lines "(2) B", "(1) A" and
  // the end line give entries 1, 0, 2 and a count of 3.
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuPartition& score = scoreOf(context);
    OrderSystem& order = score.order;
    const int endMarker = endMarkerOf(score);
    if (endMarker < 0) return true;
    const std::vector<std::string>& lines = values.at(kOrder).items;
    int count = 0;
    // `count + 1` keeps one entry free for the end marker, which has to fit even when the list is
    // too long.
    for (int line = 0; line < orderedLines(lines) && count + 1 < kMaxSystems; ++line) {
      // Only a system of the score: the compiler indexes the systems with
      // the entries unchecked.
      const int system = systemOfLine(lines[line]);
      if (system >= 0 && system <= endMarker) order.system[count++] = system;
    }
    order.system[count] = endMarker;
    order.count = count + 1;
    return true;
  };
  page.onButton = [](const PageContext& context, const std::string& button, PageValues& values) {
    if (button == kAddButton) return addSystems(context, values);
    if (button == kRemoveButton) return removeSystems(values);
    return false;
  };
  return page;
}

PageDescription voicesPage() {
  PageDescription page;
  page.type = pageVoices;
  for (int track = 0; track < kTracks; ++track) {
    page.controls.push_back({numbered("NameScore", track), kLabelId, ControlKind::label});
    page.controls.push_back(choiceSpec(numbered("cbvoie", track), 2026 + 2 * track, ChoiceListId::voice,
                                       "Permet d'interpreter ou non la piste dans une voie.\n"));
  }
  for (int voice = 0; voice < kVoices; ++voice) {
    page.controls.push_back({numbered("Voie", voice), kLabelId, ControlKind::label});
    page.controls.push_back(choiceWithoutHelp(numbered("cbvoiemode", voice), 2058 + voice, ChoiceListId::voiceMode));
  }
  PageGrid grid{5, 16, false, trackRows("cbvoie")};
  // Two voices to a row, so kVoices has to stay even: an odd count would name a voice the page has
  // no control for.
  for (int voice = 0; voice < kVoices; voice += 2)
    grid.rows.push_back({numbered("Voie", voice), numbered("cbvoiemode", voice), "", numbered("Voie", voice + 1),
                         numbered("cbvoiemode", voice + 1)});
  grid.growable = {1, 4};
  page.grids.push_back(grid);
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuPartition& score = scoreOf(context);
    fillTrackNames(score, values);
    // Offset 1 because the voice list opens with an entry for -1: a stored -1 shows entry 0 and a
    // stored 2 shows entry 3. The save must pass the same offset.
    for (int track = 0; track < kTracks; ++track)
      values[numbered("cbvoie", track)].text = choiceEntry(context.list(ChoiceListId::voice), score.voice[track], 1);
    for (int voice = 0; voice < kVoices; ++voice) {
      values[numbered("Voie", voice)].text = translated("Voie %d", voice + 1);
      values[numbered("cbvoiemode", voice)].text =
          choiceEntry(context.list(ChoiceListId::voiceMode), score.playmode[voice]);
    }
  };
  // Each field is passed back as the fallback, so a stored value its list cannot show survives
  // unless the user picked another.
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuPartition& score = scoreOf(context);
    for (int track = 0; track < kTracks; ++track)
      score.voice[track] =
          savedChoice(values, numbered("cbvoie", track), context.list(ChoiceListId::voice), score.voice[track], 1);
    for (int voice = 0; voice < kVoices; ++voice)
      score.playmode[voice] = savedChoice(values, numbered("cbvoiemode", voice), context.list(ChoiceListId::voiceMode),
                                          score.playmode[voice]);
    return true;
  };
  return page;
}

PageDescription stavesPage() {
  PageDescription page;
  page.type = pageStaves;
  for (int track = 0; track < kTracks; ++track) {
    page.controls.push_back({numbered("NameScore", track), kLabelId, ControlKind::label});
    page.controls.push_back(choiceSpec(numbered("cbvoir", track), 2027 + 2 * track, ChoiceListId::staff,
                                       "Permet de visualiser ou non la piste dans la portee.\n"));
  }
  for (int staff = 0; staff < kStaves; ++staff) {
    page.controls.push_back({numbered("Portee", staff), kLabelId, ControlKind::label});
    page.controls.push_back(choiceWithoutHelp(numbered("cbvoirmode", staff), 2060 + staff, ChoiceListId::clef));
    page.controls.push_back({numbered("label:Transposition", staff), kLabelId, ControlKind::label, "Transposition"});
    page.controls.push_back(focused({numbered("cbtransposition", staff), 2058 + staff, ControlKind::spin, "",
                                     "Transposition de l'affichage.\nExemples :\n  +2 : instrument en Sib "
                                     "(clarinette, trompette, ...)\n  +5 : instrument en Mib (saxophone Alto, ...)",
                                     -100, 100}));
  }
  PageGrid grid{5, 16, false, trackRows("cbvoir")};
  for (int staff = 0; staff < kStaves; ++staff)
    grid.rows.push_back({numbered("Portee", staff), numbered("cbvoirmode", staff), "",
                         numbered("label:Transposition", staff), numbered("cbtransposition", staff)});
  grid.growable = {1, 4};
  page.grids.push_back(grid);
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuPartition& score = scoreOf(context);
    fillTrackNames(score, values);
    // As with the voices, -1 is the first entry of the staff list, hence the offset of 1 here and
    // in the save.
    for (int track = 0; track < kTracks; ++track)
      values[numbered("cbvoir", track)].text = choiceEntry(context.list(ChoiceListId::staff), score.display[track], 1);
    for (int staff = 0; staff < kStaves; ++staff) {
      values[numbered("Portee", staff)].text = translated("Portee %d", staff + 1);
      values[numbered("cbvoirmode", staff)].text =
          choiceEntry(context.list(ChoiceListId::clef), score.staffmode[staff]);
      values[numbered("cbtransposition", staff)].number = score.keyshift[staff];
    }
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuPartition& score = scoreOf(context);
    for (int track = 0; track < kTracks; ++track)
      score.display[track] =
          savedChoice(values, numbered("cbvoir", track), context.list(ChoiceListId::staff), score.display[track], 1);
    for (int staff = 0; staff < kStaves; ++staff) {
      score.staffmode[staff] =
          savedChoice(values, numbered("cbvoirmode", staff), context.list(ChoiceListId::clef), score.staffmode[staff]);
      score.keyshift[staff] = values.at(numbered("cbtransposition", staff)).number;
    }
    return true;
  };
  return page;
}

PageDescription scoreInfoPage() {
  PageDescription page;
  page.type = pageScoreInfo;
  page.rowGap = 9;
  page.controls = nameFieldSpecs();
  page.rows.push_back(nameFieldRow());
  const struct {
    const char* name;
    int id;
  } texts[] = {{"Compositeur", 2029}, {"Copyright", 2030}, {"Commentaire", 2031}};
  // Each name is the label's text, the field's control name and, after "label:", the label's cell;
  // the fill and the save look the field up by it.
  for (const auto& text : texts) {
    page.controls.push_back(labelSpec(text.name));
    page.controls.push_back({text.name, text.id, ControlKind::text});
    page.rows.push_back({std::string("label:") + text.name, text.name});
  }
  const std::vector<ControlSpec> defaults = defaultsGroupSpecs(2120);
  page.controls.insert(page.controls.end(), defaults.begin(), defaults.end());
  const std::vector<GridRow> defaultRows = defaultsGroupRows();
  page.rows.insert(page.rows.end(), defaultRows.begin(), defaultRows.end());
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuPartition& score = scoreOf(context);
    setNameField(values, score.name);
    fillDefaultsGroup(context, values, score.params);
    values["Compositeur"].text = score.composer;
    values["Copyright"].text = score.copyright;
    values["Commentaire"].text = score.info;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuPartition& score = scoreOf(context);
    saveItemName(values, score.name, effects);
    saveDefaultsGroup(context, values, score.params);
    score.composer = values.at("Compositeur").text;
    score.copyright = values.at("Copyright").text;
    score.info = values.at("Commentaire").text;
    return true;
  };
  page.onCheck = [](const PageContext& context, PageValues& values) {
    updateDefaultsGroup(context, values, scoreOf(context).params);
  };
  return page;
}
