// The assistant's audio and piano pages: the driver choice, the driver's
// settings, and the two tests that let the user hear the choices before
// going on.

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>

#include "app/assistant/assistant.h"
#include "app/shell/main_frame.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/port_numbers.h"
#include "engine/solution.h"
#include "platform/clock/clock.h"
#include "ui/config_store.h"
#include "ui/translate.h"

namespace {
constexpr int kSustainPedal = 64;

// The piano figure: a bass note under the held pedal, then a C major chord
// spread over 100 ms and released together, then the pedal lifted.
struct FigureStep {
  enum Kind { pedal, noteOn, noteOff } kind;
  int delayMs;
  int value;  // the pedal's value or the note
  int velocity = 0;
};
constexpr FigureStep kPianoFigure[] = {
    {FigureStep::pedal, 500, 127},      {FigureStep::noteOn, 510, 36, 110}, {FigureStep::noteOff, 1500, 36},
    {FigureStep::noteOn, 1700, 60, 64}, {FigureStep::noteOn, 1750, 64, 64}, {FigureStep::noteOn, 1800, 67, 64},
    {FigureStep::noteOff, 2300, 60},    {FigureStep::noteOff, 2300, 64},    {FigureStep::noteOff, 2300, 67},
    {FigureStep::pedal, 5000, 0},
};

// The figure starts once the restart's silence is over: the all-notes-off
// that ends it would drop every note still waiting.
constexpr std::uint32_t kFigureStartMs = kStartupSilenceMs + 1;
platform::OneShotTimer figureStart;

// Clock's timer thread; the output functions take their own locks.
void playPianoFigure() {
  int channelOf[128];
  std::fill(std::begin(channelOf), std::end(channelOf), -1);
  for (const FigureStep& step : kPianoFigure) {
    const int delayMs = std::max(0, step.delayMs - static_cast<int>(kFigureStartMs));
    switch (step.kind) {
      case FigureStep::pedal:
        sendControlOrNrpn(kSustainPedal, 0, step.value, delayMs);
        break;
      case FigureStep::noteOn:
        channelOf[step.value] = sendNoteOnEntry(step.value, step.velocity, 0, delayMs);
        break;
      case FigureStep::noteOff:
        // A note that found no channel has nothing to stop.
        if (channelOf[step.value] >= 0) sendNoteOffEntry(step.value, 0, channelOf[step.value], delayMs);
        break;
    }
  }
}

// A box titled as the button of the test that shows it.
void showWarning(wxWindow* parent, const char* test, const wxString& text) {
  wxMessageBox(text, tr(test), wxOK | wxICON_INFORMATION, parent);
}
void showWarning(wxWindow* parent, const char* test, const char* text) { showWarning(parent, test, tr(text)); }

// Under JACK the latency is the server's period, which no page here sets.
constexpr const char* kJackLatencyAdvice =
    "Sous JACK, la latence est la periode du serveur JACK : si le son est de mauvaise qualite, augmentez-la dans "
    "les reglages du serveur JACK.";

wxString audioTestAdvice(bool jack) {
  if (!jack)
    return tr(
        "LE SON DOIT ETRE DE PARFAITE QUALITE, sans aucun craquement.\nSi le son est de mauvaise qualite, augmentez "
        "la latence.\nSi le son est de bonne qualite, essayez de diminuer la latence.");
  return tr("LE SON DOIT ETRE DE PARFAITE QUALITE, sans aucun craquement.") + "\n" + tr(kJackLatencyAdvice);
}

// A lighter piano is advised only where the page offers another.
wxString pianoTestAdvice(bool jack, bool anotherPiano) {
  wxString advice = tr("LE PIANO DOIT ETRE DE PARFAITE QUALITE, sans aucun craquement.") + "\n";
  if (anotherPiano) advice += tr("Si le son est de mauvaise qualite, choisissez un piano de moindre qualite.") + "\n";
  return advice + (jack ? tr(kJackLatencyAdvice)
                        : tr("Si le son est de mauvaise qualite, augmentez la latence a l'etape precedente."));
}
}  // namespace

int tavuWizard::driverInEffect() {
  lockEngineMutex();
  const int driver = audioOutput().asioInUse ? currentSolution->hardware->asioDriverInUse : -1;
  unlockEngineMutex();
  return driver;
}

bool tavuWizard::playsAtTheServersPeriod() {
  lockEngineMutex();
  const auto& device = audioOutput().device;
  const bool server = device && device->periodIsTheServers();
  unlockEngineMutex();
  return server;
}

bool tavuWizard::audioCanSound() {
  lockEngineMutex();
  const bool open = audioOutput().device != nullptr;
  unlockEngineMutex();
  return open;
}

bool tavuWizard::pianoCanSound() const {
  const bool sampled = pianoChoice && pianoChoice->GetSelection() < pianoSampleCount;
  return !sampled || audioCanSound();
}

void tavuWizard::applyWizardPianoChoice() {
  wxBusyCursor busy;
  lockEngine();
  TavuMateriel& hw = *currentSolution->hardware;
  if (audioPage) {
    hw.bassasio = kAnyFreeDevice;
    storeAudioDefaults();
  }
  hw.porton.fill(0);
  if (pianoChoice) {
    const int selection = pianoChoice->GetSelection();
    const wxString label = pianoChoice->GetString(selection);
    if (selection < pianoSampleCount) {
      hw.porton[kSynthPort] = 1;
      const bool highQuality = label == tr("Dozidariv-Ozeri haute qualite");
      if (highQuality || label == tr("Dozidariv-Ozeri standard")) {
        hw.bassmidisf2.clear();
        hw.bassmidisf2Unresolved.clear();
        hw.bassvolsustain = highQuality ? 50 : 0;
        hw.bassddbsustain = highQuality ? 64 : -1;
        hw.hqsf2 = highQuality ? 1 : 0;
      }
    } else {
      std::string name;
      const int devices = getMidiOutDeviceName(0, name);
      for (int device = 0; device < std::min(devices, 4); ++device) {
        getMidiOutDeviceName(device, name);
        if (wxString::FromUTF8(name) != label) continue;
        hw.midiOutDevice[0] = device;
        hw.midiOutUnmatched[0].reset();
        hw.porton[0] = 1;
      }
    }
  }
  restartHardware();
  unlockEngine(false, false);
}

void tavuWizard::onAsioDriver(wxCommandEvent& event) {
  asioDriverChoice = event.GetSelection() - 1;
  currentSolution->hardware->bassasio = kAnyFreeDevice;
  storeAudioDefaults();
  enableDriverControls();
}

void tavuWizard::onAsioPanel(wxCommandEvent&) {
  {
    wxBusyCursor busy;
    currentSolution->hardware->bassasio = kAnyFreeDevice;
    storeAudioDefaults();
    restartHardware();
  }
  lockEngineMutex();
  const bool opened = audioOutput().asioInUse;
  unlockEngineMutex();
  // A JACK server has no settings window of its own to open from here.
  wxMessageBox(opened ? tr("Impossible d'afficher la configuration du driver Asio") : tr("Driver Asio non initialise"),
               tr("Asio"), wxOK | wxICON_EXCLAMATION, this);
}

void tavuWizard::onAudioTest(wxCommandEvent&) {
  applyWizardPianoChoice();
  if (!audioCanSound()) {
    showWarning(this, kAudioTestLabel,
                "Aucune sortie audio n'est ouverte : ce test ne peut pas sonner.\nBranchez des enceintes ou un "
                "casque, verifiez qu'aucun autre programme ne tient la carte son, ou choisissez une sortie JACK si "
                "un serveur JACK tourne, puis refaites le test.\nVous pouvez aussi passer a l'etape suivante.");
    audioTested = true;
    return;
  }
  if (audioWarningPending) showWarning(this, kAudioTestLabel, audioTestAdvice(playsAtTheServersPeriod()));
  audioWarningPending = false;
  lockEngineMutex();
  playAudioFile(wxFileName(wxString::FromUTF8(userDataFolder()), "sorvalinte.wav").GetFullPath().utf8_string(), 80);
  unlockEngineMutex();
  audioTested = true;
}

void tavuWizard::onPianoTest(wxCommandEvent&) {
  applyWizardPianoChoice();
  if (!pianoCanSound()) {
    showWarning(this, kPianoTestLabel,
                "Aucune sortie audio n'est ouverte : ce piano ne peut pas sonner.\nRevenez a l'etape precedente "
                "pour ouvrir une sortie audio, ou choisissez un piano branche sur un port MIDI.\nVous pouvez aussi "
                "passer a l'etape suivante.");
    pianoTested = true;
    return;
  }
  if (pianoWarningPending)
    showWarning(this, kPianoTestLabel, pianoTestAdvice(playsAtTheServersPeriod(), pianoSampleCount > 1));
  pianoWarningPending = false;
  figureStart.start(kFigureStartMs, playPianoFigure);
  pianoTested = true;
}
