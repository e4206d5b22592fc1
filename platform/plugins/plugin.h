#pragma once
// A plug-in instrument or effect loaded from a shared library that exports
// the plug-in entry point. Its settings change between two blocks of the
// render, never while it processes; MIDI for it is queued from any thread
// and delivered with the block it is due in.
//
// A plug-in that throws out of any call fails: it is never called again
// (not even to close it), an instrument gives silence from then on and an
// effect leaves its blocks as they are. So does one whose block has not
// returned half a second after it began: it has hung, and its library stays
// loaded for good, with the thread inside. A crash cannot be caught.
//
// Blocks run on a thread of the plug-in's own, which the render waits for
// within the same block: on a device that plays in real time, until three
// quarters into its period; a block not back by then goes without the
// plug-in, and so do the blocks after it until that one returns.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/problem.h"

namespace platform::plugins {

struct PluginInfo {
  std::string name;  // the plug-in's effect name, else the file's name
  std::int32_t uniqueId = 0;
  std::int32_t version = 0;
  int numParams = 0;
  int numPrograms = 0;
  int numInputs = 0;
  int numOutputs = 0;
  bool hasEditor = false;
  bool programChunks = false;
  bool isSynth = false;
};

class Plugin {
 public:
  // Control thread: loads `path`, opens the plug-in and starts it for
  // stereo blocks of up to `maxBlockFrames` at `sampleRate`. Null with
  // `error` set when the file is no plug-in or the plug-in refuses or
  // throws.
  static std::unique_ptr<Plugin> load(const std::string& path, double sampleRate, int maxBlockFrames, Problem& error);
  // Stops, closes and unloads it; one that failed is left as it stands. No
  // render may run then; a block it overran is waited for half a second,
  // and left inside the plug-in if it has not returned by then.
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const PluginInfo& info() const;
  // The file it was loaded from, as given.
  const std::string& path() const;

  // Any thread: whether it failed because a block of it hung (a control
  // call that waited half a second for the block finds it so too).
  bool hung() const;
  // Any thread but the render thread: waits up to half a second for a block
  // it overran, which has hung if it has not returned by then.
  void settle();

  // Control thread; each waits for the block under way to end and holds
  // the next ones back until it returns. One whose block does not end
  // fails the plug-in and calls nothing.
  int program();
  void setProgram(int index);
  std::string programName();
  // At most 24 bytes reach the plug-in, as the interface allows.
  void setProgramName(const std::string& name);
  float parameter(int index);
  void setParameter(int index, float value);
  // The plug-in's opaque state: of its current program, or of the whole
  // bank. Empty when it has none.
  std::vector<std::uint8_t> chunk(bool program);
  void setChunk(bool program, const std::vector<std::uint8_t>& data);

  // Any thread, never blocks: a MIDI short message (status in bits 0-7,
  // data 1 in 8-15, data 2 in 16-23), in the order queued. One that answers
  // an input that arrived at `arrivedUs` (steady clock) goes at the frame a
  // period after the input's own, as the render clock places it; one with
  // no moment (0) at the start of the next block. False when the queue is
  // full.
  bool queueMidi(std::uint32_t message, MicroTime arrivedUs = 0);

  // Render thread: `frames` interleaved stereo frames, processed in place
  // for an effect, written for an instrument. While the control thread
  // changes settings, or the plug-in is late, an instrument gives silence
  // and an effect leaves the block as it is. Waits for the plug-in until
  // three quarters into the device's period (renderClock()), or, with no
  // deadline, as long as a hang takes to show.
  void process(float* stereo, int frames);

  // Any thread other than the render thread: once the plug-in has failed,
  // the first call says what it was doing when it threw and what it threw,
  // or that its block did not return; empty otherwise. A block overrun for half a second is found so
  // here too, without waiting for the next block.
  Problem takeFailure();

  // GUI thread: the editor's size, and the editor opened into (or closed
  // from) an X11 window.
  bool editorSize(int& width, int& height);
  bool openEditor(unsigned long x11Window);
  void closeEditor();

 private:
  struct State;
  explicit Plugin(std::unique_ptr<State> state);
  // A plug-in that failed, left standing: not called, not unloaded.
  static void abandon(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::plugins
