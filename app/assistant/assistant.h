#pragma once
// The first-run assistant: a modal wizard that leads a new user through the
// audio output, the piano sound, the MIDI inputs, the notation and a first
// score, or in its examples mode only through the example scores. GUI
// thread only.

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include <array>

class tavuDurmelin;

enum AssistantId : int {
  ID_WIZARD_DRIVER = 2001,
  ID_WIZARD_DELAY = 2002,
  ID_WIZARD_AUDIO_TEST = 2003,
  ID_WIZARD_ASIO_PANEL = 2004,
  ID_WIZARD_DELAY_HINT = 2005,
  ID_WIZARD_BUFFER_HINT = 2006,
  ID_WIZARD_PIANO = 2007,
  ID_WIZARD_PIANO_TEST = 2008,
  ID_WIZARD_MIDI_IN = 2009,  // up to 2013, one per device
  ID_WIZARD_SCORES = 2014,
  ID_WIZARD = 2015,
};

inline constexpr int kWizardMidiInSlots = 5;
// The test buttons' labels, also the titles of the boxes their tests show.
inline constexpr const char* kAudioTestLabel = "Test audio";
inline constexpr const char* kPianoTestLabel = "Test Piano";

// The first-run assistant (0) or the examples (1), then the score window
// brought to the front, whether finished or cancelled.
void runAssistant(tavuDurmelin& frame, int mode);
// The Help menu's Assistant and Examples.
void bindAssistantCommands(tavuDurmelin& frame);

// What the next start opens: "view/intro", "view/beginner".
void setIntroViewFlag(tavuDurmelin& frame, bool value);
void setBeginnerViewFlag(tavuDurmelin& frame, bool value);

class tavuWizard : public wxWizard {
 public:
  // Builds the pages of the mode (0: the assistant, 1: the examples) and
  // runs the wizard modally; returns once it has closed.
  tavuWizard(tavuDurmelin* parent, int mode);

  // The audio and piano choices into the hardware record, then the
  // hardware started again with them, inside one engine lock pair.
  void applyWizardPianoChoice();
  // Deletes the groups the finish resets; the language the user chose stays.
  void resetConfigGroups();

  int asioDriverChoice = -1;
  int pianoSampleCount = 0;
  wxWizardPageSimple* audioPage = nullptr;
  wxWizardPageSimple* pianoPage = nullptr;
  wxWizardPageSimple* midiInPage = nullptr;
  wxWizardPageSimple* notationPage = nullptr;
  wxWizardPageSimple* scorePage = nullptr;
  wxWizardPageSimple* keysPage = nullptr;
  std::array<wxCheckBox*, kWizardMidiInSlots> midiInBoxes{};
  wxSlider* delaySlider = nullptr;
  wxStaticText* delayHint = nullptr;
  wxButton* asioPanelButton = nullptr;
  wxStaticText* bufferHint = nullptr;
  wxRadioBox* pianoChoice = nullptr;
  wxRadioBox* driverChoice = nullptr;
  wxRadioBox* notationChoice = nullptr;
  wxListBox* scoreList = nullptr;
  wxTextCtrl* scoreInfo = nullptr;
  bool audioTested = true;
  bool pianoTested = true;
  bool examplesMode = false;
  bool audioWarningPending = true;
  bool pianoWarningPending = true;
  // The user chose to keep the score they have over the example; also when
  // there is no example to load.
  bool keepScore = false;
  wxWizardPageSimple* firstPage = nullptr;

  // The low-latency device the engine plays through now, -1 for the
  // default device or none.
  static int driverInEffect();
  // Whether a test can sound at all: an audio output is open, or the piano
  // chosen is a MIDI device.
  static bool audioCanSound();
  // Whether the output in effect plays at a JACK server's period: the
  // low-latency device, or the default one fallen back on the server.
  static bool playsAtTheServersPeriod();
  bool pianoCanSound() const;

  void onAudioTest(wxCommandEvent& event);
  void onPianoTest(wxCommandEvent& event);
  void onAsioPanel(wxCommandEvent& event);
  void onAsioDriver(wxCommandEvent& event);
  void onScoreSelected(wxCommandEvent& event);
  void onPageChanging(wxWizardEvent& event);
  void onFinished(wxWizardEvent& event);
  void onCancel(wxWizardEvent& event);

 private:
  tavuDurmelin* frame_;
  wxFont titleFont_;
  wxFont bodyFont_;

  // A page with its picture and its texts drawn on it; a picture that
  // cannot be read leaves the page without one.
  struct PageText {
    const char* text;
    int y;
    bool bold = false;
  };
  wxWizardPageSimple* makePage(const char* picture, const char* title, int titleY,
                               std::initializer_list<PageText> lines, const wxString& extraLine = wxString());
  void buildAudioPage();
  void buildPianoPage();
  void buildMidiInPage();
  void buildNotationPage();
  void buildScorePage();
  void buildKeysPage();
  // The delay and the driver stored as the configuration's audio defaults.
  void storeAudioDefaults();
  void enableDriverControls();
  // The questions before the finish writes or replaces a modified
  // document or the user's score; false keeps the wizard open.
  bool askToSaveBeforeFinishing();

  wxDECLARE_CLASS(tavuWizard);
  wxDECLARE_EVENT_TABLE();
};
