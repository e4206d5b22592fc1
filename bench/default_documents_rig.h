#pragma once
// The documents a new user starts from, copied into a folder of the
// benchmark's own and loaded as the start-up loads them (the hardware
// document named, to be read by the start), on loopback MIDI devices.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "documents/user_data_folder.h"
#include "documents/document_loads.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/solution.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/sound/audio_device.h"

class DefaultDocumentsRig {
 public:
  DefaultDocumentsRig(const std::string& name, std::initializer_list<const char*> keyboards)
      : folder_(std::filesystem::temp_directory_path() / name) {
    std::filesystem::remove_all(folder_);
    fillUserDataFolder(folder_.string(), SORV_RESOURCES_DIR);
    auto midi = std::make_unique<platform::midi::LoopbackMidi>();
    for (const char* keyboard : keyboards) midi->addDevice(platform::midi::Direction::input, keyboard);
    platform::midi::installBackend(std::move(midi));
    setUserDataFolder(folder_.string());
    cloneSolution();
    loadUserLocked((folder_ / "default.tvu").string());
    loadTranslatorLocked((folder_ / "default.tvt").string());
    currentSolution->filehardware = (folder_ / "default.tvm").string();
  }
  ~DefaultDocumentsRig() {
    closeAllPorts();
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
    platform::sound::installAudioBackend(nullptr);
    platform::midi::installBackend(nullptr);
    std::filesystem::remove_all(folder_);
  }
  DefaultDocumentsRig(const DefaultDocumentsRig&) = delete;
  DefaultDocumentsRig& operator=(const DefaultDocumentsRig&) = delete;

 private:
  std::filesystem::path folder_;
};
