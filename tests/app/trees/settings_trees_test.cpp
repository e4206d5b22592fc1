// The four document trees in the main window: what each shows, what
// selecting an item opens, and the question that guards an unconfirmed
// page change.

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <string>
#include <thread>
#include <vector>

#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_dispatch.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "tests/app/main_window_fixture.h"
#include "tests/engine/score/score_builder.h"
#include "ui/panel_pages.h"

namespace {
// Runs the trees inside an opened main window while the panel's page builders are replaced by
// recorders, so a selection is judged by the calls it makes and not by the widgets it draws. Two
// recursive walks serve the tests: one flattens a tree into rows to compare, the other finds an
// item by kind and extra. The fixture's constructor installs the recorders and resets the globals
// panelCalls and pageDirty; a test then calls open(), acts on a tree and reads the recorded calls,
// the help text or the selection fields of frame. After a test changes records, the tree has to be
// rebuilt or synced by an engine unlock before the new items can be found.
struct Row {
  std::string path;  // the labels from below the root, joined by "/"
  int kind;
  int extra;
  // Compares path, kind and extra together, so an item with the right label under the wrong
  // parent, or with another kind, does not match.
  bool operator==(const Row&) const = default;
};

// googletest uses this operator to print the rows of a failed comparison; without it they would
// appear as raw bytes. The form is that of the expected lists below, except that kinds come out as
// numbers.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{\"" << row.path << "\", " << row.kind << ", " << row.extra << "}";
}

// The items down to `depth` levels below the root, in tree order.
void collect(const tavuTree& tree, const wxTreeItemId& item, const std::string& path, int depth,
             std::vector<Row>& rows) {
  // Each recursion level has its own cookie, so walking the children of one item does not disturb
  // the enumeration of its siblings.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
    // The separator is left out on the first level only: "Entrées" stands alone, and its child
    // becomes "Entrées/MIDI In".
    const std::string childPath = (path.empty() ? "" : path + "/") + tree.GetItemText(child).utf8_string();
    // The parent is pushed before the walk goes down, which gives the rows the order of a fully
    // unfolded tree. The depth is tested after the push, so the direct children are always listed.
    rows.push_back({childPath, tree.getItemKind(child), tree.getItemExtra(child)});
    if (depth > 1) collect(tree, child, childPath, depth - 1, rows);
  }
}

// The root gives no row of its own. Depth 1 lists its direct children; depth 4 reaches
// "Entrées/MIDI In/Port d'entrée 1/Équilibrages".
std::vector<Row> outline(const tavuTree& tree, int depth) {
  std::vector<Row> rows;
  collect(tree, tree.GetRootItem(), "", depth, rows);
  return rows;
}

// The first item of a kind (and extra, unless -1), depth first.
wxTreeItemId findItem(const tavuTree& tree, const wxTreeItemId& from, int kind, int extra = -1) {
  // The starting item is a candidate too, which is how a search from the root can return the root.
  // Since -1 stands for any extra, it cannot single out items whose own extra is -1: the first
  // item of the kind wins, for example the processor folder under the inputs before the one under
  // the outputs.
  if (tree.getItemKind(from) == kind && (extra == -1 || tree.getItemExtra(from) == extra)) return from;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk(); child = tree.GetNextChild(from, cookie))
    if (wxTreeItemId found = findItem(tree, child, kind, extra); found.IsOk()) return found;
  // An invalid id tells the calling level to go on with its next sibling, and tells a test that
  // nothing was found.
  return {};
}

// What the panel was asked for, in order: a page type, or 0 for a clear.
struct PanelRecord {
  int page;
  int documentKind;
  int extra;
  // Borrowed from the request and compared by address only; the recorders never read through it.
  void* record;
  wxTreeCtrl* tree;
  bool operator==(const PanelRecord&) const = default;
};
// The builders are plain functions without state of their own, so their calls collect here. The
// list keeps growing within a test; tests empty it just before the action they measure, because
// earlier selections add calls too.
std::vector<PanelRecord> panelCalls;

// The page number is a template argument, which gives each slot of the builder table its own
// function. The record therefore tells which slot was called, whatever the request contains.
template <int Page>
void recordPage(const PageRequest& request) {
  panelCalls.push_back({Page, request.documentKind, request.extra, request.record, request.tree});
}

// The index sequence 0, 1, 2 and so on is unfolded by the comma fold into one assignment per slot,
// so no page type below the sequence's length is left without a recorder.
template <std::size_t... Pages>
PanelPages recordingPages(std::index_sequence<Pages...>) {
  PanelPages pages;
  // A clear has no request to copy, so it is recorded with fixed values: page 0, -1 twice and two
  // null pointers. Tests compare against exactly this record.
  pages.clearPage = [] { panelCalls.push_back({0, -1, -1, nullptr, nullptr}); };
  ((pages.builders[Pages] = &recordPage<static_cast<int>(Pages)>), ...);
  return pages;
}

class SettingsTrees : public MainWindowTest {
 protected:
  SettingsTrees() {
    // The constructor runs before the test body, so the recorders are in place before open() is
    // called.
    installPanelPages(recordingPages(std::make_index_sequence<kPanelPageTypes>()));
    panelCalls.clear();
    // A global that outlives a test: left at true, it would make the next test's first change of
    // selection ask the leave question.
    pageDirty = false;
    // The expected labels and help texts are in French. The last argument, 1, replaces a LANG that
    // is already set, and this happens before open().
    setenv("LANG", "fr_FR.UTF-8", 1);
  }
  // Runs before the base fixture's destructor and takes the recorders out, so they do not stay
  // installed for other fixtures in the same process.
  ~SettingsTrees() override { installPanelPages(PanelPages{}); }
  std::string help() const { return helpTextCtrl->GetValue().utf8_string(); }
};

TEST_F(SettingsTrees, TheHardwareTreeShowsEveryDeviceInItsPlace) {
  open();
  // Compared as a whole, so the order of the items and the absence of extra ones count as well.
  // The processor folder's kind occurs three times and is told apart by its path alone. The
  // default audio device has extra 0 while the headings have -1.
  const std::vector<Row> expected = {
      {"Périphérique audio par défaut", kindAudioInterface, 0},
      {"Réverbération et chorus", kindReverbChorusHeading, -1},
      {"Entrées", kindInputsHeading, -1},
      {"Entrées/Processeurs d'entrée", kindProcessorFolder, -1},
      {"Entrées/MIDI In", kindMidiInHeading, -1},
      {"Entrées/clavier ordinateur", kindComputerKeyboard, -1},
      {"Entrées/Joystick / souris", kindJoystickHeading, -1},
      {"Sorties", kindOutputsHeading, -1},
      {"Sorties/Processeurs de sortie", kindProcessorFolder, -1},
      {"Sorties/MIDI Out", kindMidiOutHeading, -1},
      {"Sorties/SF2 Dozidariv Ozeri", kindSoundfontSynth, -1},
      {"Sorties/(Instrument audio)", kindAudioInstrument, -1},
      {"Sorties/VSTi", kindVstiHeading, -1},
      {"MIDI Thru", kindMidiThruHeading, -1},
      {"MIDI Thru/Processeurs du MIDI Thru", kindProcessorFolder, -1},
      {"Égaliseur", kindEqualiserHeading, -1},
      {"Défaut", kindDefaultsHeading, -1},
      {"Réglages", kindMidiOptionsHeading, -1},
      {"Curseurs", kindSliderFolder, -1},
  };
  tavuTreeHardware& tree = *hardwareTreeCtrl;
  EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "default");
  EXPECT_EQ(outline(tree, 2), expected);

  // The balance folders of a port lie four levels down. At this depth the test looks for sample
  // rows and does not compare the whole list, which would be long and mostly repetition.
  const std::vector<Row> ports = outline(tree, 4);
  auto has = [&ports](const Row& row) { return std::find(ports.begin(), ports.end(), row) != ports.end(); };
  // Labels count from 1 and extras from 0: input port 5 has extra 4. Axis extras run on from one
  // joystick to the next: axis Y is 1 on the first joystick, as the selection test below uses it,
  // and 7 on the second, six further on.
  for (const Row& row : std::vector<Row>{
           {"Entrées/MIDI In/Port d'entrée 5", kindMidiInPort, 4},
           {"Entrées/MIDI In/Port d'entrée 1/Équilibrages", kindBalanceFolder, 0},
           {"Entrées/Joystick / souris/Joystick 2/axe Y", kindJoystickAxis, 7},
           {"Sorties/MIDI Out/Port de sortie 1/Préréglages", kindPresetFolder, -1},
           {"Sorties/VSTi/VSTi 5", kindVstiSlot, 4},
       })
    EXPECT_TRUE(has(row)) << row;
  // Opened down to the ports and slots, which stay folded.
  const wxTreeItemId root = tree.GetRootItem();
  EXPECT_TRUE(tree.IsExpanded(findItem(tree, root, kindInputsHeading)));
  EXPECT_TRUE(tree.IsExpanded(findItem(tree, root, kindMidiInHeading)));
  // The search returns the first port in tree order, so this looks at input port 1 on behalf of
  // the others.
  EXPECT_FALSE(tree.IsExpanded(findItem(tree, root, kindMidiInPort)));
  EXPECT_TRUE(tree.IsExpanded(findItem(tree, root, kindVstiHeading)));
  EXPECT_FALSE(tree.IsExpanded(findItem(tree, root, kindJoystickHeading)));
}

TEST_F(SettingsTrees, TheUserTreeShowsItsHeadingsAndTriggers) {
  open();
  const std::vector<Row> top = outline(*userTreeCtrl, 1);
  const std::vector<int> kinds = {kindMixerHeading,     kindSetting,           kindPresetFolder,
                                  kindMiscHeading,      kindTempoHeading,      kindAllNotesOffHeading,
                                  kindTransposeHeading, kindExpressionHeading, kindScoreHeading,
                                  kindSliderFolder,     kindSequenceFolder,    kindMappingFolder};
  // Has to stop the test on a mismatch: the loop below indexes top with the size of kinds and
  // would read past the end of a shorter list.
  ASSERT_EQ(top.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(top[i].kind, kinds[i]) << top[i];
  // The indexes follow the kinds list above: 1 is the setting, 6 the transposition heading and 11
  // the mapping folder.
  EXPECT_EQ(top[1].path, "Réglages au démarrage");
  EXPECT_EQ(top[6].path, "Transposition");
  EXPECT_EQ(top[11].path, "Correspondances");
  EXPECT_TRUE(userTreeCtrl->IsBold(userTreeCtrl->mixerItem));
  EXPECT_TRUE(userTreeCtrl->IsExpanded(userTreeCtrl->GetRootItem())) << "for its sequences and mappings";
  EXPECT_FALSE(userTreeCtrl->IsExpanded(findItem(*userTreeCtrl, userTreeCtrl->GetRootItem(), kindScoreHeading)));

  const std::vector<Row> score = outline(*userTreeCtrl, 4);
  // The main selector under voice 4 has extra 0, so it is the path that ties the row to its voice.
  for (const Row& row : std::vector<Row>{
           {"Partition/Voie 4/Sélecteur Principal", kindMainSelectorHeading, 0},
           {"Partition/Déplacements/système précédent", kindScoreMove, 8},
       })
    EXPECT_NE(std::find(score.begin(), score.end(), row), score.end()) << row;
}

TEST_F(SettingsTrees, AMissingDocumentGetsADefaultAndAnEmptyScoreAnEmptyFolder) {
  open();
  // Leaves a null pointer behind, so the build that follows has to create a translator before it
  // can read one. The checks after it show both the new record and the items made from it.
  currentSolution->translator.reset();
  translatorTreeCtrl->buildTranslatorTree();
  ASSERT_TRUE(currentSolution->translator);
  EXPECT_EQ(outline(*translatorTreeCtrl, 1), (std::vector<Row>{{"Nom Piste", kindTrackNames, -1},
                                                               {"Défaut", kindTranslatorDefaults, -1},
                                                               {"Styles", kindStyleFolder, -1},
                                                               {"Curseurs", kindSliderFolder, -1}}));
  // Empty styles: the root opens, the folder has nothing to open.
  EXPECT_TRUE(translatorTreeCtrl->IsExpanded(translatorTreeCtrl->GetRootItem()));

  // The list of systems holds an end record even when there is no music, so an empty score counts
  // 1, not 0. The folder must leave that record out, which is why it has no children at all.
  ASSERT_EQ(currentSolution->score->systems.count(), 1) << "only the end";
  tavuTreeScore& score = *scoreTreeCtrl;
  EXPECT_EQ(score.GetChildrenCount(score.systemsFolderItem), 0u);
  EXPECT_EQ(score.getItemKind(score.systemsFolderItem), kindSystemFolder);
}

TEST_F(SettingsTrees, TheDefaultExpansionShowsStylesDownToTheirLists) {
  open();
  TavuTranslateur& translator = *currentSolution->translator;
  // The list keeps the new record and returns a pointer to it, through which the name and the
  // first cell are filled in.
  StyleRecord* style = translator.listestyle.insert(nullptr, -1);
  style->name = "Valse";
  style->listecellule.insert(nullptr, -1)->name = "Une";
  // Rebuilt after the inserts, so that the items looked up below stand for the new style and its
  // cell.
  translatorTreeCtrl->buildTranslatorTree();
  tavuTreeMapper& tree = *translatorTreeCtrl;
  const wxTreeItemId styleItem = findItem(tree, tree.GetRootItem(), kindStyle);
  const wxTreeItemId cellItem = findItem(tree, styleItem, kindCell);
  struct Case {
    const char* what;
    wxTreeItemId item;
    bool expanded;
  };
  // Searches for parts of the style or of the cell start at that item, not at the root; otherwise
  // a setting or selector elsewhere in the tree could be found first.
  const Case cases[] = {
      {"the styles folder", findItem(tree, tree.GetRootItem(), kindStyleFolder), true},
      {"the style", styleItem, true},
      {"the cells", findItem(tree, styleItem, kindCellFolder), true},
      {"the cell, for its empty lists", cellItem, true},
      {"the style's setting", findItem(tree, styleItem, kindSetting), false},
      {"the style's trigger", findItem(tree, styleItem, kindSelector), false},
      {"the cell's chord", findItem(tree, cellItem, kindOwnedChord), false},
      {"the sliders", findItem(tree, tree.GetRootItem(), kindSliderFolder), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An invalid id must not reach IsExpanded. As this returns from the test, the remaining cases
    // are not run after a missing item.
    ASSERT_TRUE(c.item.IsOk());
    EXPECT_EQ(tree.IsExpanded(c.item), c.expanded);
  }
  EXPECT_TRUE(tree.IsBold(styleItem));
  EXPECT_EQ(tree.GetItemTextColour(cellItem), wxColour(255, 0, 0));
}

TEST_F(SettingsTrees, SelectingAnItemShowsItsHelpAndOpensItsPage) {
  open();
  struct Case {
    int documentKind;
    int kind;
    int extra;
    const char* help;  // the start of the text
    int page;          // 0: the panel cleared
  };
  // Extras are zero-based while the texts count from 1: output port 3 gives "n° 4". Axis 1 is
  // named in full as axis Y of the first joystick, whereas axis 8 gets the general text. An extra
  // of -1 selects the first item of the kind in tree order.
  const Case cases[] = {
      {hardwareDocument, kindMidiInPort, 0, "Paramétrage de l'entrée MIDI n° 1", pageMidiIn},
      {hardwareDocument, kindMidiOutPort, 3, "Paramétrage de la sortie MIDI n° 4", pageMidiOut},
      {hardwareDocument, kindVstiSlot, 2, "Paramétrage du VSTi n° 3", pageVstiOutput},
      {hardwareDocument, kindJoystickAxis, 1, "Paramétrage de l'axe Y du premier joystick", pageJoystickAxis},
      {hardwareDocument, kindJoystickAxis, 8, "Paramétrage de l'axe du joystick", pageJoystickAxis},
      {hardwareDocument, kindJoystick, 1, "Paramétrage du deuxième joystick", pageJoystickVelocity},
      {hardwareDocument, kindProcessorFolder, -1, "Liste de processeurs", 0},
      {hardwareDocument, kindVstiHeading, -1, "Paramétrage des sorties VSTi", 0},
      {hardwareDocument, kindHardwareRoot, -1, "Racine du paramétrage", 0},
      {hardwareDocument, kindProgrammeSetFolder, -1, "Réglages des paramètres des canaux MIDI", 0},
      {userDocument, kindMixerHeading, -1, "Table de mixage des pistes", pageMixer},
      {userDocument, kindScoreVoice, 2, "Réglages du traitement des pistes", pageTrackHandling},
      {userDocument, kindSelector, -1, "Réglages du sélecteur de l'objet", pageSelector},
      {userDocument, kindSetting, -1, "Réglages des paramètres musicaux", pageMusicalParameters},
      {userDocument, kindSequenceFolder, -1, "Réglages des Séquences propres", 0},
      {translatorDocument, kindTrackNames, -1, "Réglage des noms des pistes", pageTrackNames},
      {translatorDocument, kindTranslatorDefaults, -1, "Notation des degrés", pageDegrees},
      {scoreDocument, kindTrackNames, -1, "Réglage des noms des pistes", pageTrackNames},
      {scoreDocument, kindScoreRoot, -1, "Partition contenant", pageScoreInfo},
      {scoreDocument, kindVisualisation, -1, "Réglage des pistes à interpréter", pageStaves},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "document " << c.documentKind << " kind " << c.kind << " extra " << c.extra);
    tavuTree* tree = nullptr;
    switch (c.documentKind) {
      case hardwareDocument:
        tree = hardwareTreeCtrl;
        break;
      case userDocument:
        tree = userTreeCtrl;
        break;
      case translatorDocument:
        tree = translatorTreeCtrl;
        break;
      default:
        tree = scoreTreeCtrl;
    }
    const wxTreeItemId item = findItem(*tree, tree->GetRootItem(), c.kind, c.extra);
    ASSERT_TRUE(item.IsOk());
    // Emptied after the search and right before the selection, so that exactly the calls of this
    // one selection are counted.
    panelCalls.clear();
    tree->SelectItem(item);
    settle(10);
    // With a start position of 0, rfind can match at the beginning only: the result is 0 when the
    // help starts with the text and npos otherwise.
    EXPECT_EQ(help().rfind(c.help, 0), 0u) << help();
    // One selection makes one call: clearing the panel and then building a page would count as two
    // and fail here. It also protects the reads of element 0 below.
    ASSERT_EQ(panelCalls.size(), 1u);
    EXPECT_EQ(panelCalls[0].page, c.page);
    if (c.page) {
      EXPECT_EQ(panelCalls[0].documentKind, c.documentKind);
      EXPECT_EQ(panelCalls[0].tree, tree);
      // For cases with extra -1 this checks more than the search did, which accepted any extra:
      // the item found must really carry -1.
      EXPECT_EQ(panelCalls[0].extra, c.extra);
    }
    // Where a list takes new items, the help says how.
    const std::string hint = wxGetTranslation(kAddItemsHint).utf8_string();
    const bool list = c.kind == kindProcessorFolder || c.kind == kindSequenceFolder || c.kind == kindProgrammeSetFolder;
    // The size is tested first because the subtraction is unsigned: for a help shorter than the
    // hint it would wrap round, and compare would throw. Comparing the result with list checks
    // both directions, so the three list kinds must end with the hint and the others must not.
    EXPECT_EQ(help().size() > hint.size() && help().compare(help().size() - hint.size(), hint.size(), hint) == 0, list);
    EXPECT_EQ(frame->selectedItem, item);
    EXPECT_EQ(frame->selectedKind, c.kind);
    EXPECT_EQ(frame->selectedTree, tree);
  }
}

TEST_F(SettingsTrees, APluginJoystickHasNoPageAndTheTranslatorRootKeepsTheHelp) {
  open();
  // The tree is not rebuilt after this change, so the help and the missing page below depend on
  // the record as it is at the moment of selection.
  currentSolution->hardware->joystickDll = "/usr/lib/joy.so";
  // The translator's root is selected after a build: another item first,
  // so that it is selected anew below.
  translatorTreeCtrl->SelectItem(findItem(*translatorTreeCtrl, translatorTreeCtrl->GetRootItem(), kindStyleFolder));
  tavuTreeHardware& hardware = *hardwareTreeCtrl;
  for (int kind : {int(kindJoystick), int(kindJoystickAxis)}) {
    panelCalls.clear();
    hardware.SelectItem(findItem(hardware, hardware.GetRootItem(), kind));
    EXPECT_EQ(help(), "Paramétrage du joystick géré par une bibliothèque externe");
    // Comparing the whole list shows that the panel was cleared once and no page was built, not
    // even for a moment.
    EXPECT_EQ(panelCalls, (std::vector<PanelRecord>{{0, -1, -1, nullptr, nullptr}}));
  }
  panelCalls.clear();
  // The order matters: the help still shows the text from the loop above, which is what lets the
  // test see that the root leaves it alone while the panel is cleared all the same.
  translatorTreeCtrl->SelectItem(translatorTreeCtrl->GetRootItem());
  EXPECT_EQ(help(), "Paramétrage du joystick géré par une bibliothèque externe") << "the root has no text of its own";
  EXPECT_EQ(panelCalls, (std::vector<PanelRecord>{{0, -1, -1, nullptr, nullptr}}));
  EXPECT_EQ(frame->selectedKind, kindTranslatorRoot);
}

TEST_F(SettingsTrees, TheLeaveQuestionGuardsAnUnconfirmedChange) {
  open();
  tavuTreeHardware& tree = *hardwareTreeCtrl;
  const wxTreeItemId first = findItem(tree, tree.GetRootItem(), kindReverbChorusHeading);
  const wxTreeItemId second = findItem(tree, tree.GetRootItem(), kindEqualiserHeading);
  tree.SelectItem(first);
  // Set by hand in place of an edit on a page, as the recorders build no controls that could be
  // changed.
  pageDirty = true;

  // The answer has to be given before the selection, because the question is asked and answered
  // inside SelectItem.
  dialogs.give({wxID_NO});
  tree.SelectItem(second);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message, "Changements pas encore validés. Continuer ?");
  // The refusal must hold in two places: the tree keeps its selected item, and frame still
  // describes that same item.
  EXPECT_EQ(tree.GetSelection(), first);
  EXPECT_EQ(frame->selectedItem, first);
  EXPECT_TRUE(pageDirty) << "the page keeps its change";

  dialogs.give({wxID_YES});
  tree.SelectItem(second);
  EXPECT_EQ(tree.GetSelection(), second);
  EXPECT_EQ(frame->selectedItem, second);
  // Agreeing gives up the pending change, so the next selection can go through without a question.
  EXPECT_FALSE(pageDirty);
}

TEST_F(SettingsTrees, ARightClickAsksBeforeShowingTheClickedItem) {
  open();
  tavuTreeHardware& tree = *hardwareTreeCtrl;
  const wxTreeItemId first = findItem(tree, tree.GetRootItem(), kindReverbChorusHeading);
  // A balance folder pops up no menu.
  const wxTreeItemId clicked = findItem(tree, tree.GetRootItem(), kindBalanceFolder);
  tree.SelectItem(first);
  pageDirty = true;
  // Sends the event straight to the tree's handlers, with no mouse involved. Nothing else selects
  // the clicked item, so a selection seen afterwards was made by the handling of this event.
  auto rightClick = [&] {
    wxTreeEvent event(wxEVT_TREE_ITEM_RIGHT_CLICK, &tree, clicked);
    tree.ProcessWindowEvent(event);
    settle(10);
  };

  dialogs.give({wxID_NO});
  panelCalls.clear();
  rightClick();
  EXPECT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(tree.GetSelection(), first);
  EXPECT_EQ(frame->selectedItem, first) << "the tree and the selection describe one item";
  // After a refusal the panel is neither cleared nor rebuilt, so the page with the unconfirmed
  // change stays as it was.
  EXPECT_TRUE(panelCalls.empty());
  EXPECT_TRUE(pageDirty);

  dialogs.give({wxID_YES});
  rightClick();
  // The count runs on from the first click, so this means one question for the second. Moving the
  // selection after a "yes" must not ask again.
  EXPECT_EQ(dialogs.asked().size(), 2u);
  EXPECT_EQ(tree.GetSelection(), clicked);
  EXPECT_EQ(frame->selectedItem, clicked);
  EXPECT_EQ(frame->selectedKind, kindBalanceFolder);
}

TEST_F(SettingsTrees, ARebuildLeavesNoSelectionInTheOldRecords) {
  open();
  TavuTranslateur& old = *currentSolution->translator;
  old.listestyle.insert(nullptr, -1)->name = "Valse";
  translatorTreeCtrl->buildTranslatorTree();
  tavuTreeMapper& tree = *translatorTreeCtrl;
  const wxTreeItemId style = findItem(tree, tree.GetRootItem(), kindStyle);
  tree.SelectItem(style);
  // The selection now points into the old translator's list, which is the state the rebuild has to
  // cope with.
  ASSERT_EQ(frame->selectedRecord, old.listestyle.at(0));

  // A load replaces the record; the tree follows.
  currentSolution->translator = std::make_unique<TavuTranslateur>();
  // The assignment above destroyed the old translator with its style, so until this call
  // selectedRecord holds the address of a record that is gone, and the reference old may no longer
  // be used. The build has to forget the selection without reading through it.
  tree.buildTranslatorTree();
  EXPECT_EQ(frame->selectedRecord, nullptr) << "forgotten as the items went";
  EXPECT_EQ(frame->selectedTree, nullptr);
  // The selection comes back in a second step: directly after the build nothing is selected in
  // frame, and once pending events have run it follows the item the tree has selected.
  settle(20);
  // What the tree shows now is shown again.
  EXPECT_EQ(frame->selectedTree, &tree);
  EXPECT_EQ(frame->selectedItem, tree.GetSelection());
  EXPECT_EQ(frame->selectedKind, tree.getItemKind(tree.GetSelection()));
}
}  // namespace

namespace {
TEST_F(SettingsTrees, ExpandingAndSelectingAScoreEventShowsItsPosition) {
  open();
  SystemRecord& system = addSystem();
  // The upper bound is included, which makes 13 events. Those with index 0 to 11 last 160 each;
  // the one with index 12 starts at 160 * 12 = 1920 and lasts 960.
  for (int i = 0; i <= 12; ++i) addEvent(system, 160 * i, i == 12 ? 960 : 160);
  // Nothing is done between the two calls: the pair is there for the unlock, which lays out the
  // events just added before the tree is built from them.
  lockEngine();
  unlockEngine(true, true);
  scoreTreeCtrl->buildScoreTree();
  tavuTreeScore& tree = *scoreTreeCtrl;
  // The window's own expansion handler fills each level as it opens.
  wxTreeItemIdValue cookie;
  const wxTreeItemId systemItem = tree.GetFirstChild(tree.systemsFolderItem, cookie);
  const wxTreeItemId measures = tree.GetLastChild(systemItem);
  // Each level must be opened before anything below it is searched. Without this call the measure
  // items would not exist yet, and findItem would return an invalid id.
  tree.Expand(measures);
  const wxTreeItemId firstMeasure = findItem(tree, measures, kindMeasure, 0);
  ASSERT_TRUE(firstMeasure.IsOk());
  tree.Expand(firstMeasure);
  wxTreeItemId twelfth;
  for (wxTreeItemId item = tree.GetFirstChild(firstMeasure, cookie); item.IsOk();
       item = tree.GetNextChild(firstMeasure, cookie))
    if (tree.itemRecord<ScoreEvent>(item)->start == 1920) twelfth = item;
  ASSERT_TRUE(twelfth.IsOk());
  tree.Expand(twelfth);
  EXPECT_EQ(tree.getItemKind(tree.GetFirstChild(twelfth, cookie)), kindOwnedChord);

  panelCalls.clear();
  tree.SelectItem(twelfth);
  EXPECT_EQ(statusMessage(), wxString::Format("#%d start=1920 duration=960", tree.getItemExtra(twelfth)).utf8_string());
  ASSERT_EQ(panelCalls.size(), 1u);
  EXPECT_EQ(panelCalls[0].page, pageEvent);
  // Zero-based: the thirteenth event has position 12. The number after "#" in the status message
  // is taken from the item's extra instead.
  EXPECT_EQ(frame->selectedPosition, 12) << "its place among the measure's events";
}

TEST_F(SettingsTrees, TheScoreTreeFollowsEachLayoutOnTheGuiThreadOnly) {
  open();
  tavuTreeScore& tree = *scoreTreeCtrl;
  // With false, direct children alone are counted; otherwise the items below each system would be
  // added to the number of systems.
  ASSERT_EQ(tree.GetChildrenCount(tree.systemsFolderItem, false), 0u);
  addSystem();
  lockEngine();
  unlockEngine(true, false);
  // No settle() comes before this check, so the tree must have been synced within unlockEngine
  // itself, on the calling thread.
  EXPECT_EQ(tree.GetChildrenCount(tree.systemsFolderItem, false), 1u) << "the layout synced the tree";

  // A layout on another thread leaves the tree to the GUI thread.
  std::thread([] {
    // The GUI thread waits in join() while this runs, so work left for it cannot be done before
    // the next count, which is therefore surely still 1. For the same reason the unlock must not
    // wait for the GUI thread, or both would be stuck.
    lockEngine();
    addSystem();
    unlockEngine(true, false);
  }).join();
  EXPECT_EQ(tree.GetChildrenCount(tree.systemsFolderItem, false), 1u);
  // Lets the GUI thread do the sync left over from the other thread's layout, which brings the
  // count to 2.
  settle(20);
  EXPECT_EQ(tree.GetChildrenCount(tree.systemsFolderItem, false), 2u);
}
}  // namespace
