// Every reader of a file takes the same entry of an archive that holds
// several: the one named after the file when there is one, else the last.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "documents/document_load.h"
#include "documents/preset_lists_xml.h"
#include "documents/shortcut_elements.h"
#include "documents/solution_document.h"
#include "documents/xml_attributes.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/solution_fixture.h"

namespace {

struct Reader {
  const char* name;
  const char* fileName;
  std::function<std::string(int mark)> document;     // a document that `read` tells by its mark
  std::function<int(const std::string& path)> read;  // the mark read, -1 when nothing was
};

std::string root(const std::string& content) { return "<sorvalinte>" + content + "</sorvalinte>"; }

// The mark a text holds, -1 for none.
int markOf(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? std::stoi(text) : -1;
}

std::vector<Reader> readers() {
  return {
      {"a settings document", "Chanson.tvt",
       [](int mark) { return root("<mapper><name>" + std::to_string(mark) + "</name></mapper>"); },
       [](const std::string& path) {
         OpenedDocument opened = openDocumentFile(path, "mapper");
         std::string name;
         readNodeText(findChildElement(opened.element, "name"), name);
         return markOf(name);
       }},
      {"a solution", "Concert.tvs",
       [](int mark) { return root("<solution><filescore file=\"" + std::to_string(mark) + ".tvp\"/></solution>"); },
       [](const std::string& path) {
         std::unique_ptr<TavuSolution> solution = readSolutionFile(path);
         // The score named is not there: its text is kept as written.
         return solution ? markOf(solution->filescoreUnresolved.substr(0, solution->filescoreUnresolved.find('.')))
                         : -1;
       }},
      {"a preset list", "Mes_reglages.xml",
       [](int mark) {
         return root("<progs><listechantuning><name>" + std::to_string(mark) + "</name>" +
                     "<chantuning prog=\"1\"/></listechantuning></progs>");
       },
       [](const std::string& path) {
         std::unique_ptr<PresetList> list = loadPresetsXml(path);
         return list && list->count() == 1 ? markOf(list->at(0)->name) : -1;
       }},
      {"a shortcut list", "touches.xml",
       [](int mark) { return root("<listekey veloamplifier=\"" + std::to_string(mark) + "\"/>"); },
       [](const std::string& path) {
         std::unique_ptr<ShortcutSet> set = loadShortcutsXml(path, -1, 0);
         return set ? set->veloamplifier : -1;
       }},
      {"the beginner list", "debutant.xml",
       [](int mark) {
         return root("<beginner><filescore file=\"a.tvp\" name=\"" + std::to_string(mark) + "\"/></beginner>");
       },
       [](const std::string& path) {
         if (!loadBeginnerListXml(path) || currentSolution->beginnerList.count != 1) return -1;
         return markOf(currentSolution->beginnerList.name[0]);
       }},
  };
}

class ArchiveEntriesTest : public SolutionTest {
 protected:
  TempFolder folder;
};

TEST_F(ArchiveEntriesTest, EveryReaderTakesTheEntryNamedAfterTheFileElseTheLast) {
  // Entry names, "" standing for the file's own; the mark of entry i is i.
  const struct {
    const char* label;
    std::vector<std::string> names;
    int read;
  } cases[] = {
      {"the file's own first", {"", "autre.xml"}, 0},
      {"the file's own between others", {"a.xml", "", "b.xml"}, 1},
      {"none named after the file", {"a.xml", "b.xml", "c.xml"}, 2},
      {"one entry of another name", {"renomme.xml"}, 0},
  };
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    const std::string path = folder.file(reader.fileName);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      std::vector<std::pair<std::string, std::string>> entries;
      for (std::size_t i = 0; i < c.names.size(); ++i)
        entries.emplace_back(c.names[i].empty() ? reader.fileName : c.names[i], reader.document(static_cast<int>(i)));
      writeFile(path, makeZip(entries));
      EXPECT_EQ(reader.read(path), c.read);
    }
  }
}

}  // namespace
