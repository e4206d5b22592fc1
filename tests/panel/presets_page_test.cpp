// The presets page without a display: a list exported and imported again
// comes back whole, an import replaces the list it was opened on and no
// other, and a file that is not a presets document or a cancelled dialog
// changes nothing.

#include "panel/presets_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/records/document_kind.h"
#include "engine/score/item_inheritance.h"
#include "panel/page_registry.h"
#include "tests/app/scripted_chooser.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
class PresetsPage : public SolutionTest {
 protected:
  PresetsPage() {
    choices = makePanelChoices();
    auto owned = std::make_unique<ScriptedChooser>();
    chooser = owned.get();
    installFileChooser(std::move(owned));
  }
  ~PresetsPage() override { installFileChooser(nullptr); }

  // The page's button pressed on `list`; whether it replaced the list.
  bool press(PresetList& list, int documentKind, const std::string& button) {
    const PageContext context{&list, 0, documentKind, &choices};
    const PageDescription page = describePage(pagePresets, context);
    PageValues values;
    bool rebuild = false;
    PageContext pressed = context;
    pressed.documentReplaced = &rebuild;
    EXPECT_FALSE(page.onButton(pressed, button, values)) << "the page shows nothing that changes";
    return rebuild;
  }
  static void addSet(PresetList& list, const std::string& name, std::vector<int> programmes) {
    ProgrammeSet* set = list.insert(nullptr, list.count());
    ASSERT_NE(set, nullptr);
    set->name = name;
    for (int prog : programmes) {
      ProgrammeRecord* record = set->programme.insert(nullptr, set->programme.count());
      ASSERT_NE(record, nullptr);
      record->name = name + " " + std::to_string(prog);
      record->prog = prog;
      record->pan = prog / 2;
      record->bank = prog % 16;
    }
    // As the compiler marks every set of a preset list.
    markListEntries(set, 1);
  }
  // What a preset keeps: a model has no channel of its own.
  static std::vector<std::string> describe(const PresetList& list) {
    std::vector<std::string> shown;
    for (int i = 0; i < list.count(); ++i) {
      const ProgrammeSet& set = *list.at(i);
      shown.push_back("set " + set.name);
      for (int p = 0; p < set.programme.count(); ++p) {
        const ProgrammeRecord& record = *set.programme.at(p);
        shown.push_back(record.name + " prog " + std::to_string(record.prog) + " pan " + std::to_string(record.pan) +
                        " bank " + std::to_string(record.bank));
      }
    }
    return shown;
  }

  PanelChoices choices;
  ScriptedChooser* chooser = nullptr;
  TempFolder folder;
};
}  // namespace

TEST_F(PresetsPage, AnExportedListComesBackWhenImported) {
  PresetList& port = hardware().portPresets[2];
  addSet(port, "Pianos", {0, 1, 4});
  addSet(port, "Cordes", {40, 48});
  const std::vector<std::string> exported = describe(port);
  const std::string file = folder.file("presets.xml");
  chooser->answers = {wxString::FromUTF8(file)};
  EXPECT_FALSE(press(port, hardwareDocument, "exportPresets"));
  ASSERT_EQ(chooser->asked.size(), 1u);
  EXPECT_TRUE(chooser->asked[0].save);
  EXPECT_NE(chooser->asked[0].wildcard.Find("*.xml"), wxNOT_FOUND);
  // Written packed, whatever the name says.
  std::ifstream written(file, std::ios::binary);
  std::string magic(2, '\0');
  written.read(magic.data(), 2);
  EXPECT_EQ(magic, "PK");

  PresetList& progs = user().progs;
  addSet(progs, "Ancien", {7});
  chooser->answers = {wxString::FromUTF8(file)};
  // The panel marks the document and shows its tree again (the window
  // test sees it); the page asks for it.
  EXPECT_TRUE(press(progs, userDocument, "importPresets"));
  EXPECT_FALSE(chooser->asked.back().save);
  EXPECT_EQ(describe(progs), exported);
  EXPECT_EQ(describe(port), exported) << "the exported list stays";
}

TEST_F(PresetsPage, AFailedOrCancelledImportChangesNothing) {
  PresetList& progs = user().progs;
  addSet(progs, "Garde", {3});
  const std::vector<std::string> before = describe(progs);
  const std::string notPresets = folder.file("broken.xml");
  std::ofstream(notPresets) << "not < xml";
  struct Case {
    std::optional<wxString> answer;
    bool error;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{wxString::FromUTF8(folder.file("none.xml")), true},
                        Case{wxString::FromUTF8(notPresets), true}}) {
    LogCapture log;
    chooser->answers = {c.answer};
    EXPECT_FALSE(press(progs, userDocument, "importPresets"));
    EXPECT_EQ(describe(progs), before);
    EXPECT_EQ(user().modified, 0);
    EXPECT_EQ(log.count(wxLOG_Error, "Impossible d'importer le fichier de reglages"), c.error ? 1 : 0);
  }
}
