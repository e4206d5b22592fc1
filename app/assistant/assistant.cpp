// The assistant's pages, its navigation, its finish and its cancel.

#include "app/assistant/assistant.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <string>

#include "app/assistant/assistant_keys.h"
#include "app/assistant/assistant_pictures.h"
#include "app/files/document_loading.h"
#include "app/files/document_saving.h"
#include "app/shell/error_box_log.h"
#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "engine/audio/audio_output.h"
#include "engine/default_banks.h"
#include "engine/engine_locks.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "ui/config_store.h"
#include "ui/document_files.h"
#include "ui/pictures.h"
#include "ui/translate.h"
#include "windows/score_window.h"

// The class has no default constructor, so the macro without dynamic creation is the one that
// fits: run-time type information, but no creation by name.
wxIMPLEMENT_CLASS(tavuWizard, wxWizard);

namespace {
// The universal low-latency server a Linux desktop offers for free.
constexpr const char* kRecommendedDriver = "JACK";

// The data folder arrives as UTF-8 bytes and is converted before wxFileName joins the name to it.
wxString dataFile(const char* name) { return wxFileName(wxString::FromUTF8(userDataFolder()), name).GetFullPath(); }

// Both sides are lowercased, so "GS" and "gs" match alike. Text that is not valid UTF-8 converts
// to an empty string, in which no non-empty part is found.
bool containsNoCase(const std::string& text, const wxString& part) {
  return wxString::FromUTF8(text).Lower().Contains(part.Lower());
}

// An empty text is not sent through the translation; it still adds a blank label, so the row stays
// in the sizer.
wxStaticText* addText(wxWindow* page, wxSizer* sizer, const char* text, int border = 0, int id = wxID_ANY) {
  auto* label = new wxStaticText(page, id, text[0] ? tr(text) : wxString());
  sizer->Add(label, 0, wxALL, border);
  return label;
}

// A line naming keys; the names are no format.
void addKeysText(wxWindow* page, wxSizer* sizer, const char* format, const wxString& keys) {
  // The format and each of its translations must hold one %s and no other conversion, since keys
  // is the only argument.
  sizer->Add(new wxStaticText(page, wxID_ANY, wxString::Format(tr(format), keys)));
}

// One column stacks the choices in the order of the array, so a selection index is the index in
// choices.
wxRadioBox* makeRadioBox(wxWindow* page, int id, const wxString& label, const wxArrayString& choices,
                         const char* name) {
  return new wxRadioBox(page, id, label, wxDefaultPosition, wxDefaultSize, choices, 1, wxRA_SPECIFY_COLS,
                        wxDefaultValidator, name);
}
}  // namespace

// RunWizard is called in here, so the event handlers run before the constructor has returned.
// Every member they read must be set before that call, and nothing is left to run on the object
// afterwards.
tavuWizard::tavuWizard(tavuDurmelin* parent, int mode)
    : wxWizard(parent, ID_WIZARD, tr("Sorvalinte"), wxBitmap(drawAssistantPicture(AssistantPicture::builtIn)),
               wxDefaultPosition, wxDEFAULT_DIALOG_STYLE),
      frame_(parent),
      titleFont_(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD),
      bodyFont_(9, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL) {
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(drawFrameIcon()));
  SetIcon(icon);
  // The tested flags start true and a page builder clears its own when it adds a test. Without a
  // sample bank buildAudioPage is not called, and audioTested stays true.
  audioTested = pianoTested = audioWarningPending = pianoWarningPending = true;

  wxImage intro;
  // If the file cannot be loaded, the picture drawn in memory for the base class stays.
  if (intro.LoadFile(dataFile("wizard_intro.jpg"), wxBITMAP_TYPE_JPEG)) SetBitmap(wxBitmap(intro));
  if (mode == 0)
    firstPage = makePage("wizard_intro.jpg", "Assistant a l'installation", 150,
                         {{"Cet assistant vous accompagnera dans les premiers", 180},
                          {"reglages du logiciel.", 195},
                          {"Il est possible de le relancer", 225, true},
                          {"avec le menu Aide / Assistance.", 240, true}});
  else
    firstPage = makePage("wizard_intro.jpg", "Exemples de partitions", 150,
                         {{"Cet assistant vous permet de choisir une premiere", 180},
                          {"partition.", 195},
                          {"D'autres partitions sont disponibles sur Internet.", 220},
                          {"ou peuvent etre saisies (cf. FAQ sur Internet).", 235}});

  // The count must be complete before the pages are built: it decides whether there is an audio
  // page, and buildPianoPage picks its texts by it.
  const DefaultBanks& banks = defaultBanks();
  if (bankInstalled(banks.highQuality)) ++pianoSampleCount;
  if (bankInstalled(banks.standard)) ++pianoSampleCount;
  if (pianoSampleCount > 0) buildAudioPage();
  // These pages are built in both modes. Those the examples leave out of the chain remain children
  // of the wizard and are destroyed with it.
  buildPianoPage();
  buildMidiInPage();
  buildNotationPage();
  buildScorePage();
  buildKeysPage();

  // Set before RunWizard, because the handlers of the finish read it to know whether the documents
  // are to be written.
  examplesMode = mode != 0;
  if (examplesMode) {
    wxWizardPageSimple::Chain(firstPage, scorePage);
  } else {
    wxWizardPageSimple* last = firstPage;
    for (wxWizardPageSimple* page : {audioPage, pianoPage, midiInPage, notationPage, scorePage}) {
      // Without a sample bank audioPage is null, and the chain goes from the first page straight
      // to the piano page.
      if (!page) continue;
      wxWizardPageSimple::Chain(last, page);
      last = page;
    }
  }
  // Both chains end at the score page, so this last link serves the two modes.
  wxWizardPageSimple::Chain(scorePage, keysPage);
  // The wizard follows the chain from this page to find a size that fits them all, so the links
  // have to be in place first.
  GetPageAreaSizer()->Add(firstPage);
  // The result is not needed: finishing and cancelling do their work in onFinished and onCancel.
  RunWizard(firstPage);
}

// Draws the title and the lines into the picture itself, at x 10 and at the given y in picture
// pixels, and makes the result the page's bitmap. The texts exist only in that bitmap, so a
// picture that fails to load gives a page without them.
wxWizardPageSimple* tavuWizard::makePage(const char* picture, const char* title, int titleY,
                                         std::initializer_list<PageText> lines, const wxString& extraLine) {
  wxImage image;
  if (!image.LoadFile(dataFile(picture), wxBITMAP_TYPE_JPEG)) return new wxWizardPageSimple(this);
  wxBitmap bitmap(image);
  {
    // The block ends the device context, which releases the bitmap before the page takes it; a
    // bitmap still selected into a context must not be used elsewhere.
    wxMemoryDC dc(bitmap);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(titleFont_);
    dc.DrawText(tr(title), 10, titleY);
    wxFont bold = bodyFont_.Bold();
    // Follows the last line drawn, so that the extra line lands 15 pixels below it: on the audio
    // page the last line is at 245 and the extra one at 260. Without lines it counts from the
    // title.
    int y = titleY;
    for (const PageText& line : lines) {
      dc.SetFont(line.bold ? bold : bodyFont_);
      dc.DrawText(tr(line.text), 10, line.y);
      y = line.y;
    }
    if (!extraLine.empty()) {
      dc.SetFont(bodyFont_);
      dc.DrawText(extraLine, 10, y + 15);
    }
  }
  // The neighbours are left null here; the constructor chains the pages once they are all built.
  return new wxWizardPageSimple(this, nullptr, nullptr, bitmap);
}

// The order matters: the delay and the driver in effect are settled first, the controls are
// created from them, and only then can storeAudioDefaults read the slider and enableDriverControls
// touch the controls.
void tavuWizard::buildAudioPage() {
  TavuMateriel& hw = *currentSolution->hardware;
  std::string name;
  // The call for device 0 is made for the number of devices it returns; the loop below fetches the
  // names, device 0 included.
  const int devices = getAsioDeviceName(0, name);
  audioPage = makePage("wizard_asio.jpg", "Reglages audio", 150,
                       {{"De bonnes enceintes ont indispensables pour", 180},
                        {"apprecier pleinement le plaisir de jouer.", 195},
                        {"Une faible latence est indispensable pour obtenir", 215},
                        {"un jeu dynamique et reactif.", 230},
                        {"Le driver ASIO permet de diminuer la latence.", 245}},
                       kRecommendedDriver + tr(" est un driver gratuit universel recommande."));
  // The delay the configuration gives a document that leaves it to it.
  int configuredDriver;
  // Only the delay is wanted from the configuration, and the driver read beside it is dropped.
  // This has to come before the slider is created, which starts at hw.bassmididelay.
  if (hw.bassasio == kAnyFreeDevice) readAudioDriverSettings(*frame_->configStore, configuredDriver, hw.bassmididelay);
  // The page shows what plays now, not a device it would rather have.
  asioDriverChoice = driverInEffect();
  wxArrayString drivers;
  // This row comes before the devices, so device n sits in row n + 1.
  drivers.Add(tr("ne pas utiliser Asio"));
  for (int i = 0; i < devices; ++i) {
    getAsioDeviceName(i, name);
    drivers.Add(wxString::FromUTF8(name));
  }
  driverChoice = makeRadioBox(audioPage, ID_WIZARD_DRIVER, tr("Driver audio"), drivers, "qualite");
  delaySlider = new wxSlider(audioPage, ID_WIZARD_DELAY, hw.bassmididelay, 0, 100, wxDefaultPosition, wxDefaultSize,
                             wxSL_HORIZONTAL | wxSL_VALUE_LABEL, wxDefaultValidator, "slider");
  delayHint = new wxStaticText(audioPage, ID_WIZARD_DELAY_HINT, tr("Minimisez cette valeur."));
  asioPanelButton = new wxButton(audioPage, ID_WIZARD_ASIO_PANEL, tr("Reglage ASIO"), wxDefaultPosition, wxDefaultSize,
                                 0, wxDefaultValidator, "button");
  bufferHint = new wxStaticText(audioPage, ID_WIZARD_BUFFER_HINT, tr("Minimisez la valeur des buffers"));

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(driverChoice, 0, wxALL, 5);
  auto* delayRow = new wxBoxSizer(wxHORIZONTAL);
  delayRow->Add(delaySlider, 1, wxALL, 5);
  delayRow->Add(delayHint, 0, wxALL, 5);
  sizer->Add(delayRow, 0, wxEXPAND);
  auto* bufferRow = new wxBoxSizer(wxHORIZONTAL);
  bufferRow->Add(asioPanelButton, 0, wxALL, 5);
  bufferRow->Add(bufferHint, 0, wxALL, 5);
  sizer->Add(bufferRow);
  // The spacer takes the free height and pushes the advice and the test button to the bottom of
  // the page.
  sizer->AddStretchSpacer();
  for (const char* text :
       {"Minimiser cette valeur permet de diminuer la latence.", "Une latence faible permet un jeu reactif.",
        "Une latence inferieure a 30ms est recommandee.", "Attention a garder un son correct lors du test audio."})
    addText(audioPage, sizer, text);
  sizer->Add(new wxButton(audioPage, ID_WIZARD_AUDIO_TEST, tr(kAudioTestLabel), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             0, wxALL, 5);
  audioPage->SetSizer(sizer);

  // Stores the starting values as soon as the page is built, before the user has changed anything.
  storeAudioDefaults();
  // Maps the driver to its row: -1 selects row 0, and device 2 selects row 3. With two devices, a
  // driver of 2 is out of range and the selection is left alone.
  if (asioDriverChoice >= -1 && asioDriverChoice < devices) driverChoice->SetSelection(asioDriverChoice + 1);
  enableDriverControls();
  // From here on onPageChanging holds the user on this page until the test has been made, as long
  // as the audio can sound.
  audioTested = false;
}

// The slider is the source of the delay, for the record and the configuration alike, so the audio
// page must have been built and asioDriverChoice set before the call.
void tavuWizard::storeAudioDefaults() {
  TavuMateriel& hw = *currentSolution->hardware;
  hw.bassmididelay = delaySlider->GetValue();
  writeAudioDriverSettings(*frame_->configStore, asioDriverChoice, hw.bassmididelay);
}

// A device (0 or more) enables its panel button and the buffer hint; -1 enables the delay slider
// and its hint instead. A value below -1 would leave all four disabled.
void tavuWizard::enableDriverControls() {
  const bool asio = asioDriverChoice >= 0;
  asioPanelButton->Enable(asio);
  bufferHint->Enable(asio);
  delaySlider->Enable(asioDriverChoice == -1);
  delayHint->Enable(asioDriverChoice == -1);
}

// The rows come in a fixed order: the installed sample banks, high quality first, then the MIDI
// outputs. The first pianoSampleCount rows are therefore banks, as that count rests on the same
// two checks.
void tavuWizard::buildPianoPage() {
  wxArrayString choices;
  if (bankInstalled(defaultBanks().highQuality)) choices.Add(tr("Dozidariv-Ozeri haute qualite"));
  if (bankInstalled(defaultBanks().standard)) choices.Add(tr("Dozidariv-Ozeri standard"));
  std::string name;
  // As with the audio devices, this call serves to get the number of devices.
  const int devices = getMidiOutDeviceName(0, name);
  // A software synthesiser that calls itself GS is no piano to offer.
  bool anyGs = false;
  for (int i = 0; i < devices; ++i) {
    getMidiOutDeviceName(i, name);
    if (containsNoCase(name, "gs")) anyGs = true;
  }
  const int usable = devices - (anyGs ? 1 : 0);
  int offered = 0;
  // Looks at no more than the first four devices, and a GS one uses up its place: with five
  // devices of which the second is a GS, three are offered.
  for (int i = 0; i < std::min(devices, 4); ++i) {
    getMidiOutDeviceName(i, name);
    if (containsNoCase(name, "gs")) continue;
    choices.Add(wxString::FromUTF8(name));
    ++offered;
  }

  // An installed bank decides the text before the MIDI outputs are considered. The page has to
  // exist before the controls below, which take it as their parent.
  if (pianoSampleCount > 0)
    pianoPage = makePage("wizard_piano.jpg", "Reglage du son de piano", 150,
                         {{"Ces reglages permettront d'obtenir un son correct", 180},
                          {"du Dozidariv-Ozeri en fonction de votre ordinateur.", 195}});
  else if (usable == 0)
    pianoPage = makePage("wizard_piano.jpg", "Reglage du son de piano", 150,
                         {{"Aucun Dozidariv-Ozeri detecte.", 180},
                          {"Aucun peripherique Mid-Out detecte.", 195},
                          {"Apres cet assistant, installez des instruments", 215},
                          {"audio, SF2 ou VST dans l'onglet Materiel", 230}});
  else
    pianoPage = makePage("wizard_piano.jpg", "Reglage du son de piano", 150,
                         {{"Le Dozidariv-Ozeri n'a pas ete detecte. La generation", 180},
                          {"du son de piano doit se faire par un piano Midi.", 195},
                          {"Les interfaces Midi-Out permettent de connecter", 215},
                          {"des pianos numeriques, expanders, etc...", 230}});
  // With neither a bank nor a usable output there is nothing to test, so the page counts as tested
  // and lets the user pass.
  pianoTested = pianoSampleCount == 0 && usable == 0;
  // Without a choice the page gets no radio box and no test button, and pianoChoice stays null;
  // code that reads it must allow for that.
  if (choices.empty()) return;

  pianoChoice = makeRadioBox(pianoPage, ID_WIZARD_PIANO, tr("Son piano"), choices, "qualite");
  pianoChoice->SetSelection(0);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(pianoChoice, 0, wxALL, 5);
  sizer->AddStretchSpacer();
  // Advice to fall back to the lower quality applies only when both banks are listed.
  const bool qualities = pianoSampleCount > 1;
  addText(pianoPage, sizer, qualities ? "Choisissez la qualite de Dozidariv Ozeri" : "");
  addText(pianoPage, sizer, qualities ? "inferieure si le test est negatif." : "");
  addText(pianoPage, sizer, offered > 0 ? "Des ports Midi externes son apparemment disponibles" : "");
  addText(pianoPage, sizer, offered > 0 ? "pour choisir d'autres pianos que Dozidariv Ozeri." : "");
  sizer->Add(new wxButton(pianoPage, ID_WIZARD_PIANO_TEST, tr(kPianoTestLabel), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             0, wxALL, 5);
  pianoPage->SetSizer(sizer);
}

// The page has two forms. Without a device it names the computer keys that play, as the hardware
// document assigns them; otherwise it lists the devices found.
void tavuWizard::buildMidiInPage() {
  std::string name;
  const int devices = getMidiInDeviceName(0, name);
  midiInPage = makePage("wizard_clavier.jpg", "Peripherique Midi-In", 150,
                        {{"Les interfaces Midi-In permettent un jeu plus aise.", 180},
                         {"On peut connecter des claviers, des touch-pads, etc...", 195},
                         {"Le clavier de l'ordinateur", 225},
                         {"est aussi utilisable.", 240}});
  // Slots without a device stay null: with two devices, slots 2 to 4.
  midiInBoxes.fill(nullptr);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  if (devices == 0) {
    for (const char* text : {"Aucun interface Midi-In detecte.", "Initiation avec le clavier de l'ordinateur"})
      addText(midiInPage, sizer, text);
    const AssistantKeys keys = assistantKeys(*currentSolution->hardware, *currentSolution->user);
    // A group without keys gets no line at all, rather than a sentence with a gap in it.
    if (!keys.notes.empty()) addKeysText(midiInPage, sizer, "Touches %s pour les notes.", keys.notes);
    if (!keys.pedal.empty()) addKeysText(midiInPage, sizer, "Touches %s pour la pedale.", keys.pedal);
  } else {
    auto* box =
        new wxStaticBox(midiInPage, wxID_ANY, tr(devices == 1 ? "Peripherique MIDI-In" : "Peripheriques MIDI-In"),
                        wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    // The limit guards both the array and the ids: five boxes take 2009 to 2013, and a sixth would
    // write past midiInBoxes and share id 2014 with the score list.
    for (int i = 0; i < std::min(devices, kWizardMidiInSlots); ++i) {
      getMidiInDeviceName(i, name);
      auto* check = new wxCheckBox(box, ID_WIZARD_MIDI_IN + i, wxString::FromUTF8(name), wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "check");
      check->SetValue(true);
      // Ticked and disabled, the box only reports the device; it is not a choice.
      check->Disable();
      group->Add(check, 0, wxALL, 5);
      midiInBoxes[i] = check;
    }
    sizer->Add(group, 0, wxALL, 5);
    addText(midiInPage, sizer, "Ces interface Midi-In sont detectes et connectes.");
  }
  sizer->AddStretchSpacer();
  midiInPage->SetSizer(sizer);
}

// Row 0 is the musical notation and row 1 the graphical one, which is preselected. onFinished
// turns any row but 0 into synthesisgraphical = 1, so the order of the rows must not change.
void tavuWizard::buildNotationPage() {
  notationPage = makePage("wizard_solfege.jpg", "Notation musicale", 150,
                          {{"Pour jouer une partition, il faut suivre la synthese", 180},
                           {"rythmique propose par l'Sorvalinte.", 195},
                           {"Si vous ne connaissez pas le solfege", 215},
                           {"prenez la notation graphique : plus le trait est long,", 230},
                           {"plus la duree de", 245},
                           {"l'appui doit etre grande.", 260}});
  wxArrayString choices;
  choices.Add(tr("Notation solfegique"));
  choices.Add(tr("Notation graphique"));
  notationChoice = makeRadioBox(notationPage, wxID_ANY, tr("Notation partition"), choices, "notation");
  notationChoice->SetSelection(1);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(notationChoice, 0, wxALL, 5);
  sizer->AddStretchSpacer();
  notationPage->SetSizer(sizer);
}

// Row i of the list box is entry i of beginnerList, and the handlers index the names, infos and
// files by row. The box must therefore stay unsorted and unfiltered.
void tavuWizard::buildScorePage() {
  scorePage = makePage("wizard_score.jpg", "A vous de jouer !", 150,
                       {{"Si vous etes impatient de commencer, essayez", 170},
                        {"de suite l'une de ces partitions.", 185},
                        {"D'autres fichiers sont disponibles en local ou", 210},
                        {"sur Internet : solutions, materiel, utilisateurs,", 225},
                        {"partitions, etc ...", 240}});
  const BeginnerList& list = currentSolution->beginnerList;
  wxArrayString names;
  for (int i = 0; i < list.count; ++i) {
    names.Add(trStored(list.name[i]));
    // Every example enters the file history while the page is being built, whether or not it is
    // chosen later.
    addToFileHistory(*frame_, wxString::FromUTF8(list.file[i]));
  }
  scoreList = new wxListBox(scorePage, ID_WIZARD_SCORES, wxDefaultPosition, wxDefaultSize, names,
                            wxLB_SINGLE | wxLB_NEEDED_SB | wxHSCROLL, wxDefaultValidator, "listBox");
  // Selects the first entry, whose info the text box below starts with. An empty list leaves no
  // selection and an empty text.
  if (list.count > 0) scoreList->SetSelection(0);
  scoreInfo =
      new wxTextCtrl(scorePage, wxID_ANY, list.count > 0 ? trStored(list.info[0]) : wxString(), wxDefaultPosition,
                     wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
  scoreInfo->SetBackgroundColour(*wxLIGHT_GREY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // The proportions 3 and 2 give the list three fifths of the shared height and the info two
  // fifths.
  sizer->Add(scoreList, 3, wxEXPAND | wxALL, 5);
  sizer->Add(scoreInfo, 2, wxEXPAND | wxALL, 5);
  scorePage->SetSizer(sizer);
}

void tavuWizard::buildKeysPage() {
  keysPage = makePage("wizard_dernier.jpg", "Touches configurees par defaut", 115, {});
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const char* const pairs[][2] = {
      {"Touches Rouges : Pour jouer la partition en", "    suivant le rythme, le phrase, les nuances, ..."},
      {"Touches Bleues : Petits deplacements pour", "    changer de mesure ou de note sans jouer."},
      {"Touches Vertes : Grands deplacements pour", "    changer de systeme, aller au debut ou a la fin."},
      {"Touche Jaune   : Pour maintenir les notes comme", "    la pedale droite d'un piano."},
  };
  const AssistantKeys keys = assistantKeys(*currentSolution->hardware, *currentSolution->user);
  // Matched with pairs by index, so both must keep the same order: notes, small moves, large
  // moves, pedal. The pointers lead into keys, which has to live as long as the loop.
  const wxString* named[] = {&keys.notes, &keys.smallMoves, &keys.largeMoves, &keys.pedal};
  for (int i = 0; i < 4; ++i) {
    addText(keysPage, sizer, pairs[i][0]);
    addText(keysPage, sizer, pairs[i][1]);
    if (named[i]->empty())
      addText(keysPage, sizer, "    aucune touche");
    else
      addKeysText(keysPage, sizer, "    touches : %s", *named[i]);
    sizer->AddStretchSpacer();
  }
  keysPage->SetSizer(sizer);
}

// The range check also drops the -1 of an event without a selection; the info shown then stays as
// it is.
void tavuWizard::onScoreSelected(wxCommandEvent& event) {
  const BeginnerList& list = currentSolution->beginnerList;
  const int entry = event.GetSelection();
  if (entry >= 0 && entry < list.count) scoreInfo->SetValue(trStored(list.info[entry]));
}

// GetPage gives the page being left. Going back is never refused; going forward is vetoed while a
// test is due.
void tavuWizard::onPageChanging(wxWizardEvent& event) {
  if (!event.GetDirection()) return;
  const wxWizardPage* page = event.GetPage();
  const char* refusal = nullptr;
  // A test that cannot sound holds no one back.
  if (page == audioPage && !audioTested && audioCanSound())
    refusal = "Tester l'audio avant de passer a l'etape suivante";
  if (page == pianoPage && !pianoTested && pianoCanSound())
    refusal = "Tester le piano avant de passer a l'etape suivante";
  if (refusal) {
    wxMessageBox(tr(refusal), tr("Assistant"), wxOK, this);
    event.Veto();
    return;
  }
  // Leaving the last page forward is the finish. The wizard asks here before it sends the finished
  // event, so a veto keeps it open and onFinished does not run.
  if (page == keysPage && !askToSaveBeforeFinishing()) event.Veto();
}

// Besides its answer it leaves keepScore set for onFinished, which relies on this having run just
// before it.
bool tavuWizard::askToSaveBeforeFinishing() {
  // The assistant writes the hardware and user documents with the choices
  // the user has just made; the examples change neither, and only read them
  // again.
  if (examplesMode)
    for (int kind : {hardwareDocument, userDocument})
      if (!saveBeforeReplacing(*frame_, kind)) return false;
  TavuSolution& solution = *currentSolution;
  const BeginnerList& list = solution.beginnerList;
  // Returning early on an empty list also protects the clamp below, whose upper bound would be -1,
  // under its lower one.
  keepScore = list.count == 0;
  if (keepScore) return true;
  // A list without a selection reports -1, which becomes entry 0.
  const int chosen = std::clamp(scoreList->GetSelection(), 0, list.count - 1);
  // A score with a file name, or an unnamed one that was modified, counts as the user's own. The
  // question is then skipped only if that file is the chosen example and is unmodified.
  const bool ownScore = !solution.filescore.empty() || isDocumentModified(solution, scoreDocument);
  if (ownScore && (solution.filescore != list.file[chosen] || isDocumentModified(solution, scoreDocument))) {
    // A score of the user's, saved or not, is replaced only on a yes.
    const wxString question = wxString::Format(tr("Remplacer %s par l'exemple '%s' ?"),
                                               documentTitle(solution, scoreDocument, frame_->importedScoreName),
                                               trStored(list.name[chosen]));
    // Cancel returns to the wizard, No finishes it with the present score kept, and Yes goes on to
    // the save question for the score about to be replaced.
    const int answer =
        wxMessageBox(question, tr("Modification"), wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, this);
    if (answer == wxCANCEL) return false;
    keepScore = answer != wxYES;
    if (keepScore) return true;
  }
  return saveBeforeReplacing(*frame_, scoreDocument);
}

void tavuWizard::resetConfigGroups() {
  wxConfigBase& config = *frame_->configStore;
  // No page of the assistant asks for the language: it stays chosen.
  long language = 0;
  // Read before the loop, because the key lies in the "gui" group that it deletes. If no language
  // was stored, none is written back.
  const bool hasLanguage = config.Read("gui/language", &language);
  // The "view" group holds the intro and beginner flags too, so onFinished must write them after
  // this.
  for (const char* group : {"log", "view", "fic", "gui", "default"}) config.DeleteGroup(group);
  if (hasLanguage) config.Write("gui/language", language);
}

// First the choices go into the records, then the records into their files, and then the documents
// are loaded again, the score last. The examples skip the first two steps.
void tavuWizard::onFinished(wxWizardEvent&) {
  // The records change under the engine lock, which is released before any document is saved or
  // loaded.
  lockEngine();
  if (!examplesMode) {
    resetConfigGroups();
    applyWizardPianoChoice();
    currentSolution->user->synthesisgraphical = notationChoice->GetSelection() != 0 ? 1 : 0;
  }
  unlockEngine(true, true);
  if (!examplesMode) {
    // Both documents are saved before the loads below read them again; the other way round the
    // choices just made would be lost.
    saveHardwareDocument(*frame_);
    saveUserDocument(*frame_);
  }
  const BeginnerList& list = currentSolution->beginnerList;
  // keepScore is false only when the list has at least one entry, so the clamp has a valid range.
  // The file name must be set before loadScoreDocument runs.
  if (!keepScore) currentSolution->filescore = list.file[std::clamp(scoreList->GetSelection(), 0, list.count - 1)];
  // Whether the hardware document loaded is passed on to the loading of the score.
  const bool ok = loadHardwareDocument(*frame_);
  loadUserDocument(*frame_);
  if (!keepScore) loadScoreDocument(*frame_, true, ok);
  // Finished, it comes back only from the Help menu.
  setIntroViewFlag(*frame_, false);
  setBeginnerViewFlag(*frame_, false);
}

// A cancel counts as seen, just as a finish does. It saves no document and leaves the score alone.
void tavuWizard::onCancel(wxWizardEvent&) {
  setIntroViewFlag(*frame_, false);
  setBeginnerViewFlag(*frame_, false);
}

void runAssistant(tavuDurmelin& frame, int mode) {
  {
    // Nothing outside the wizard takes input while it runs: the devices'
    // reports come once it has closed.
    ErrorBoxLog::Hold hold;
    // The constructor runs the whole dialogue, so this line returns once it has closed. At the end
    // of the block the wizard is destroyed first and the hold after it, both before the score
    // window is raised.
    tavuWizard wizard(&frame, mode);
  }
  // The global may be null, in which case there is no window to bring forward.
  if (tavuScore* window = scoreWindow) {
    window->Show();
    window->Raise();
  }
}

// Written through at once: a run that ends without its close must not
// bring the assistant back.
void setIntroViewFlag(tavuDurmelin& frame, bool value) {
  frame.configStore->Write("view/intro", value);
  frame.configStore->Flush();
}

void setBeginnerViewFlag(tavuDurmelin& frame, bool value) {
  frame.configStore->Write("view/beginner", value);
  frame.configStore->Flush();
}

// The handlers keep a reference to the frame; they are bound to that same frame, so they do not
// outlive it.
void bindAssistantCommands(tavuDurmelin& frame) {
  frame.Bind(
      wxEVT_MENU, [&frame](wxCommandEvent&) { runAssistant(frame, 0); }, ID_ASSISTANT);
  frame.Bind(
      wxEVT_MENU, [&frame](wxCommandEvent&) { runAssistant(frame, 1); }, ID_EXAMPLES);
}

// clang-format off
wxBEGIN_EVENT_TABLE(tavuWizard, wxWizard)
  EVT_BUTTON(ID_WIZARD_AUDIO_TEST, tavuWizard::onAudioTest)
  EVT_BUTTON(ID_WIZARD_PIANO_TEST, tavuWizard::onPianoTest)
  EVT_BUTTON(ID_WIZARD_ASIO_PANEL, tavuWizard::onAsioPanel)
  EVT_RADIOBOX(ID_WIZARD_DRIVER, tavuWizard::onAsioDriver)
  EVT_LISTBOX(ID_WIZARD_SCORES, tavuWizard::onScoreSelected)
  EVT_WIZARD_PAGE_CHANGING(ID_WIZARD, tavuWizard::onPageChanging)
  EVT_WIZARD_FINISHED(ID_WIZARD, tavuWizard::onFinished)
  EVT_WIZARD_CANCEL(ID_WIZARD, tavuWizard::onCancel)
wxEND_EVENT_TABLE()
    // clang-format on
