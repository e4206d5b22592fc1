#include "documents/document_loads.h"

#include "documents/hardware_document.h"
#include "documents/midi_file_import.h"
#include "documents/score_document.h"
#include "documents/solution_document.h"
#include "documents/translator_document.h"
#include "documents/user_document.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/solution.h"

namespace {
// The engine lock pair released with nothing done on resuming.
void releaseEngine() {
  engineMutex.unlock();
  scoreMutex.unlock();
  processorMutex.unlock();
}

template <typename Install>
bool underEngineLock(Install&& install) {
  lockEngine();
  bool loaded = install();
  unlockEngine(true, true);
  return loaded;
}

template <typename Install>
bool loadDocument(const std::string& path, OpenedDocument (*open)(const std::string&), Install&& install,
                  std::string TavuSolution::*fileName) {
  OpenedDocument opened = open(path);
  return underEngineLock([&] {
    if (!currentSolution || !install(opened)) return false;
    currentSolution->*fileName = path;
    return true;
  });
}
}  // namespace

bool loadTranslatorLocked(const std::string& path) {
  return loadDocument(path, openTranslateurFile, installTranslateur, &TavuSolution::filemapper);
}

bool loadUserLocked(const std::string& path) {
  return loadDocument(path, openUtilisateurFile, installUtilisateur, &TavuSolution::fileuser);
}

// Read before the engine pauses, as the other documents are.
bool loadHardwareLocked(const std::string& path) {
  OpenedDocument opened = openMaterielFile(path);
  return underEngineLock([&] {
    bool allDevicesFound = true;
    if (!installMateriel(opened, allDevicesFound)) return false;
    return initHardware() && allDevicesFound;
  });
}

// The engine waits for the swap and the recompile only: the new score is
// read while it runs, and the old one freed after it resumed.
bool loadScoreLocked(const std::string& path) {
  OpenedDocument opened = openPartitionFile(path);
  // A file read over the current score is read over a frame of it, taken
  // while the engine cannot change it; the current systems move into the
  // new score once the engine is paused again, so no pause copies them.
  std::unique_ptr<TavuPartition> frame;
  bool framed = false;
  if (opened.xml && opened.overlay) {
    lockEngine();
    if (currentSolution) {
      framed = currentSolution->score != nullptr;
      frame = framed ? clonePartitionFrame(*currentSolution->score) : clonePartition(nullptr);
    }
    releaseEngine();
  }
  std::unique_ptr<TavuPartition> score = !opened.overlay || frame ? readPartition(opened, frame.get()) : nullptr;
  frame.reset();
  return underEngineLock([&] {
    if (!currentSolution) return false;
    bool loaded = score != nullptr;
    if (loaded) {
      if (framed) adoptSystems(*score, *currentSolution->score);
      std::swap(currentSolution->score, score);
      currentSolution->filescore = path;
    }
    if (currentSolution->score) currentSolution->score->treeRebuildPending = 1;
    return loaded;
  });
}

// A new score record asks for its tree already.
bool importMidiFileLocked(const std::string& path) {
  std::unique_ptr<TavuPartition> score = readStandardMidiFile(path);
  return underEngineLock([&] {
    if (!currentSolution || !score) return false;
    currentSolution->score = std::move(score);
    return true;
  });
}

bool loadSolutionLocked(const std::string& path) {
  std::unique_ptr<TavuSolution> root = readSolutionFile(path);
  return underEngineLock([&] {
    if (!root) return false;
    installSolution(std::move(root));
    return true;
  });
}
