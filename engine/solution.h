#pragma once
// The runtime root of the loaded solution: the four documents with the file
// each came from, their undo histories, the built-in preset lists and the
// beginner list.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/published_pointer.h"
#include "engine/records/beginner_list.h"
#include "engine/records/materiel.h"
#include "engine/records/partition.h"
#include "engine/records/translateur.h"
#include "engine/records/undo_ring.h"
#include "engine/records/utilisateur.h"

// A score file time that could not be read.
constexpr std::int64_t kNoFileTime = INT64_MIN;

struct TavuSolution {
  std::uint8_t modified = 0;
  std::atomic<bool> engineReady{false};  // set by every release of the engine lock
  std::atomic<bool> built{false};        // readers outside the engine lock test it first
  std::string filehardware;
  std::unique_ptr<TavuMateriel> hardware;
  std::string fileuser;
  std::unique_ptr<TavuUtilisateur> user;
  std::string filemapper;
  std::unique_ptr<TavuTranslateur> translator;
  std::string filescore;
  std::unique_ptr<TavuPartition> score;
  std::int64_t scoreFileTime = 0;                     // ms, local time; kNoFileTime when unknown
  std::unique_ptr<PresetList> presetListGeneralMidi;  // null when its file is missing
  std::unique_ptr<PresetList> presetListSoundfont;
  UndoRing<TavuMateriel, cloneMateriel> hardwareUndo;
  UndoRing<TavuUtilisateur, cloneUtilisateur> userUndo;
  UndoRing<TavuTranslateur, cloneTranslateur> translatorUndo;
  UndoRing<TavuPartition, clonePartition> scoreUndo;
  BeginnerList beginnerList;
  // [channel][track]: 1 where a note of the documents plays, as of the last
  // recompile, which clears it before the inheritance pass.
  std::array<std::array<std::uint8_t, 16>, 16> channelTrackUsed{};
  // What the solution document named for a file that was not there: the
  // file name stays empty (a default document) and the next solution save
  // writes this back, as long as the name is still empty.
  std::string filehardwareUnresolved;
  std::string fileuserUnresolved;
  std::string filemapperUnresolved;
  std::string filescoreUnresolved;
};

// Null before the main window creates the root and after exit.
extern Published<TavuSolution> currentSolution;

// Folder of the user's own data files (preset lists, default documents),
// set by the application at start-up.
void setUserDataFolder(const std::string& folder);
const std::string& userDataFolder();

// The two preset lists the programme chooser offers besides the documents'
// own; either may be missing.
struct BuiltInPresetLists {
  std::unique_ptr<PresetList> generalMidi;
  std::unique_ptr<PresetList> soundfont;
};

// A root with default documents and the given preset lists, not installed.
std::unique_ptr<TavuSolution> newSolution(BuiltInPresetLists presets = {});
// Installs a new root in currentSolution; the previous root must already be
// freed.
void cloneSolution(BuiltInPresetLists presets = {});
// Frees a root; the caller clears or replaces currentSolution.
void freeSolution(TavuSolution* solution);
