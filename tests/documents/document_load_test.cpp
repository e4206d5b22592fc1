// The load every document shares: a new record installed only when the
// whole read succeeded, and the overlay of the current one.

#include "documents/document_load.h"

#include <gtest/gtest.h>

#include "documents/xml_attributes.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

// Each test puts a current record of chan 3 and volume 50 through installDocumentRecord, so the
// values found afterwards tell where they came from: 3 or 50 from the old record, 7 or 100 from
// Record's defaults, 5 from the file. The fixture's load writes the text to disk and opens it
// again, while tests that need another path or reader call installDocumentRecord directly.
// Failures are also checked by the record's address, which tells the untouched record from an
// equal copy.
struct Record {
  int chan = 7;
  int volume = 100;
};
constexpr CloneFunction<Record> cloneRecord = cloneOrDefault<Record>;

// A missing attribute leaves its field as it was, so volume ends as 100 in a default record and as
// 50 in an overlay. This reader cannot fail, so a false from load comes from opening the file or
// finding its element.
bool readRecord(const wxXmlNode& element, Record& record, const std::string&) {
  getLongAttr(&element, "chan", record.chan);
  getLongAttr(&element, "volume", record.volume);
  return true;
}

std::string document(const std::string& rootAttributes, const std::string& element) {
  return "<sorvalinte version=\"2\"" + rootAttributes + ">" + element + "</sorvalinte>";
}

class DocumentLoadTest : public testing::Test {
 protected:
  bool load(const std::string& text, Overlay overlay = Overlay::allowed) {
    writeFile(path, text);
    return installDocumentRecord(openDocumentFile(path, "user"), overlay, record, cloneRecord, readRecord);
  }

  TempFolder folder;
  // Declared after folder, because members are initialised in order and the path is made from it.
  std::string path = folder.file("a.tvu");
  std::unique_ptr<Record> record = std::make_unique<Record>(Record{3, 50});
};

TEST_F(DocumentLoadTest, ReplacesTheRecordWithDefaultsAndTheFilesValues) {
  ASSERT_TRUE(load(document("", "<user chan=\"5\"/>")));
  EXPECT_EQ(record->chan, 5);
  EXPECT_EQ(record->volume, 100);
}

TEST_F(DocumentLoadTest, AnOverlayKeepsWhatTheFileLeavesOutWhereTheKindAllowsIt) {
  struct Case {
    const char* include;
    Overlay overlay;
    int volume;
  };
  for (const Case& c :
       {Case{" include=\"1\"", Overlay::allowed, 50}, Case{" include=\"1\"", Overlay::never, 100},
        Case{" include=\"0\"", Overlay::allowed, 100}, Case{" include=\"yes\"", Overlay::allowed, 100}}) {
    // The previous case replaced the record. Without a new 50 here, a leftover 100 would look like
    // a default.
    record = std::make_unique<Record>(Record{3, 50});
    ASSERT_TRUE(load(document(c.include, "<user chan=\"5\"/>"), c.overlay));
    EXPECT_EQ(record->chan, 5);
    EXPECT_EQ(record->volume, c.volume) << c.include;
  }
}

TEST_F(DocumentLoadTest, AnEmptyPathInstallsDefaults) {
  // No root element asks for an overlay here, so the defaults replace 3 and 50 although overlays
  // are allowed.
  ASSERT_TRUE(installDocumentRecord(openDocumentFile("", "user"), Overlay::allowed, record, cloneRecord, readRecord));
  EXPECT_EQ(record->chan, 7);
  EXPECT_EQ(record->volume, 100);
}

TEST_F(DocumentLoadTest, AFailedReadLeavesTheRecordItselfInPlace) {
  const char* files[] = {
      "<sorvalinte><user chan=\"5\">",                    // truncated
      "<sorvalinte><hardware chan=\"5\"/></sorvalinte>",  // no document element
      "PK not an archive",
  };
  for (const char* text : files) {
    Record* before = record.get();
    // A new capture for each text, so the count of one error belongs to that text alone.
    LogCapture log;
    EXPECT_FALSE(load(text)) << text;
    EXPECT_EQ(record.get(), before);
    EXPECT_EQ(record->chan, 3);
    EXPECT_EQ(log.count(wxLOG_Error, path), 1) << text;
  }
  Record* before = record.get();
  writeFile(path, document("", "<user chan=\"5\"/>"));
  // The file itself is good; only the reader refuses, after it has already put 9 into the fresh
  // record.
  EXPECT_FALSE(installDocumentRecord(openDocumentFile(path, "user"), Overlay::allowed, record, cloneRecord,
                                     [](const wxXmlNode&, Record& fresh, const std::string&) {
                                       fresh.chan = 9;
                                       return false;
                                     }));
  EXPECT_EQ(record.get(), before);
  EXPECT_EQ(record->chan, 3) << "a reader's partial work is dropped";
}

TEST_F(DocumentLoadTest, TheReaderGetsTheDocumentsFolder) {
  writeFile(path, document("", "<user/>"));
  std::string folderSeen;
  ASSERT_TRUE(installDocumentRecord(openDocumentFile(path, "user"), Overlay::never, record, cloneRecord,
                                    [&](const wxXmlNode&, Record&, const std::string& documentFolder) {
                                      folderSeen = documentFolder;
                                      return true;
                                    }));
  EXPECT_EQ(folderSeen, folder.path().string());
}

}  // namespace
