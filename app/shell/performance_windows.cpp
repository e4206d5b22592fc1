/*
 * Makes, shows, raises and closes the frames that hang under the main window, and hands the engine
 * functions that act on them. Each create function stores its frame in a published global, and
 * each destroy function empties that global before it closes the frame, so whoever reads the
 * pointer later finds null. The service functions that use a window load its pointer once and test
 * that copy.
 */
#include "app/shell/performance_windows.h"

#include <mutex>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "engine/engine_locks.h"
#include "ui/screen_clamps.h"
#include "ui/translate.h"
#include "ui/window_place.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"
#include "windows/vst_frame.h"

namespace {
void showWindow(wxFrame* window, bool show, int margin) {
  if (!window) return;
  if (show) {
    wxPoint position = window->GetPosition();
    // The frame moves only when the clamp returns false, to the coordinates the clamp left in
    // position.
    if (!clampPointToScreen(position.x, position.y, margin)) window->Move(position);
  }
  window->Show(show);
  if (show) window->Raise();
}

// The clock thread polls the surface under engineMutex: the pointer goes
// under it too, so no poll runs into a window that is going.
bool surfaceExists() { return controlSurfaceWindow != nullptr; }

void pollSurface() {
  // The local copy keeps the test and the call on the same pointer, even if the global is emptied
  // between them.
  if (tavuSouris* surface = controlSurfaceWindow) surface->pollJoysticks();
}

void clearSurfaceResend() {
  if (tavuSouris* surface = controlSurfaceWindow) surface->clearJoystickResend();
}

void forgetSurface() {
  std::lock_guard lock(engineMutex);
  controlSurfaceWindow = nullptr;
}

int connectedJoysticks() { return joystickDevices().count(); }

void clearJoysticks() {
  if (tavuSouris* surface = controlSurfaceWindow)
    for (auto& joystick : surface->joysticks) joystick.reset();
}

bool openJoystick(int j) {
  tavuSouris* surface = controlSurfaceWindow;
  // The range check comes before j is used as an index. A device that does not open leaves the
  // slot null, which the caller sees as false.
  if (!surface || j < 0 || j >= tavuSouris::kJoysticks) return false;
  surface->joysticks[j] = joystickDevices().open(j);
  return surface->joysticks[j] != nullptr;
}

void reloadSurface() {
  if (tavuSouris* surface = controlSurfaceWindow) surface->reloadControlSurfaceLocked();
}

wxString vstTitlePrefix(VstSlot slot) {
  // Slots count from 0 and titles from 1, so slot 0 reads "VST instrument 1 :". Past the
  // instruments, one slot is the input effect and any other takes the output title.
  if (slot < kVstInstruments) return wxString::Format(tr("VST instrument %d :"), slot + 1);
  return tr(slot == kInputVstEffectSlot ? "VST effet instrument audio :" : "VST effet sortie audio :");
}

// A slot out of range, such as -1 or kVstSlots, gives null just as an empty slot does, so callers
// need a single test.
tavuVst* vstWindowOf(int slot) { return slot >= 0 && slot < kVstSlots ? vstWindows[slot].get() : nullptr; }

// The hardware start runs on the GUI thread, inside the engine lock.
void openVstEditor(int slot) {
  if (tavuVst* window = vstWindowOf(slot)) window->openEditor();
}

void setVstEditorOpen(int slot, bool open) {
  if (tavuVst* window = vstWindowOf(slot)) window->setEditorOpen(open);
}
}  // namespace

void createMonitorWindow() {
  auto* monitor = new tavuClavier(mainFrame);
  followPlace(*monitor);
  // Published last, so that a reader of the global gets the frame only after followPlace has run.
  monitorWindow = monitor;
}

void createMouseWindow() {
  auto* surface = new tavuSouris(mainFrame);
  followPlace(*surface);
  controlSurfaceWindow = surface;
}

void createScoreWindow() {
  auto* score = new tavuScore(mainFrame);
  followPlace(*score);
  scoreWindow = score;
}

void createVstWindows() {
  for (VstSlot slot = 0; slot < kVstSlots; ++slot)
    vstWindows[slot] = new tavuVst(mainFrame, slot, vstTitlePrefix(slot));
}

tavuVst* firstVstWindow() {
  for (auto& window : vstWindows)
    if (tavuVst* vst = window) return vst;
  return nullptr;
}

void showVstWindows(bool show) {
  for (auto& window : vstWindows)
    if (tavuVst* vst = window) vst->setWanted(show);
  // Raising presents the frame on GTK: a hidden one would show.
  tavuVst* first = firstVstWindow();
  if (show && first && first->IsShown()) first->Raise();
}

// The exchange takes each pointer and empties its slot in one step, so a second call finds nothing
// to close. Close(true) does not let the frame veto.
void destroyVstWindows() {
  for (auto& window : vstWindows)
    if (tavuVst* vst = window.exchange(nullptr)) vst->Close(true);
}

void showScoreWindow(bool show) { showWindow(scoreWindow, show, 10); }

void destroyScoreWindow() {
  if (tavuScore* score = scoreWindow.exchange(nullptr)) score->Close(true);
}

void showMonitorWindow(bool show) { showWindow(monitorWindow, show, 20); }

void showMouseSurface(bool show) { showWindow(controlSurfaceWindow, show, 30); }

void destroyMonitorWindow() {
  if (tavuClavier* monitor = monitorWindow.exchange(nullptr)) monitor->Close(true);
}

void destroyMouseWindow() {
  // Read before forgetSurface empties the global, or there would be nothing left to close.
  tavuSouris* surface = controlSurfaceWindow;
  forgetSurface();
  if (!surface) return;
  // Its joysticks and plug-in go with it.
  surface->Close(true);
}

void forgetPerformanceWindows() {
  // The surface pointer is cleared under engineMutex, while the others are plain stores. Nothing
  // is closed here.
  forgetSurface();
  monitorWindow = nullptr;
  scoreWindow = nullptr;
  for (auto& window : vstWindows) window = nullptr;
}

// The functions look the window up at each call, so they can be installed before the surface
// exists and still be called once it is gone.
void addControlSurfaceServices(WindowServices& windows) {
  windows.controlSurfaceExists = surfaceExists;
  windows.pollJoysticks = pollSurface;
  windows.clearJoystickResend = clearSurfaceResend;
  windows.connectedJoysticks = connectedJoysticks;
  windows.clearJoysticks = clearJoysticks;
  windows.openJoystick = openJoystick;
  windows.reloadControlSurfaceLocked = reloadSurface;
}

void addVstWindowServices(WindowServices& windows) {
  windows.openEditor = openVstEditor;
  windows.setEditorOpen = setVstEditorOpen;
}
