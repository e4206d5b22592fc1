// Reading document files in every container and encoding they come in, and
// refusing damaged and hostile ones with a reason and nothing returned.

#include "documents/document_container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "documents/document_load.h"
#include "documents/xml_attributes.h"
#include "documents/xml_guard.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

// The é takes two bytes, so a reader that mistakes the encoding returns other bytes and the name
// comparison fails.
const std::string kName = "Caf\xC3\xA9";  // "Café" in UTF-8

// The name goes in as raw bytes, so a caller that passes another declaration must also pass a name
// in that encoding. With the defaults the declaration and its newline take 39 bytes. The first 60
// bytes therefore end just after the opening quote of the version attribute, and the truncatedXml
// case relies on that cut falling inside a tag.
std::string documentText(const std::string& declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                         const std::string& name = kName) {
  return declaration + "\n<sorvalinte version=\"2\">\n <mapper>\n  <name>" + name +
         "</name>\n </mapper>\n</sorvalinte>\n";
}

// Widens ASCII text to UTF-16 behind a byte order mark. Since each char becomes one unit, é cannot
// be passed directly: the caller writes the byte 01 in its place.
std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    char16_t unit = c == '\x01' ? u'\u00E9' : static_cast<char16_t>(c);
    char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    // The braces build a string from two characters, so a zero byte is kept. '<' becomes 3C 00 in
    // little endian and 00 3C in big endian, and the placeholder becomes E9 00 or 00 E9.
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// From depth 3 up, the innermost element sits exactly at that depth, because the root and the
// mapper count as the first two levels. Depth 5 adds three nested elements inside the mapper. They
// are closed before the name, which stays a direct child of the mapper where the test looks for
// it.
std::string nested(int depth) {
  std::string text = "<sorvalinte><mapper>";
  for (int i = 2; i < depth; ++i) text += "<a>";
  for (int i = 2; i < depth; ++i) text += "</a>";
  return text + "<name>" + kName + "</name></mapper></sorvalinte>";
}

// The text to replace must occur in the bytes: otherwise find gives npos and replace throws
// std::out_of_range. In a ZIP the replacement must also keep the length, or the sizes and offsets
// in the headers no longer fit.
std::string replaceFirst(std::string bytes, const std::string& from, const std::string& to) {
  bytes.replace(bytes.find(from), from.size(), to);
  return bytes;
}

// The entry bears the name that the tests give the file itself, so it counts as the file's own
// entry.
std::string zipped(ZipOptions options = {}) { return makeZip({{"doc.tvt", documentText()}}, options); }

// The padding is an XML comment, so the document still reads as the same name while its size grows
// by 300,007 bytes.
std::string paddedDocument() {
  return replaceFirst(documentText(), "<mapper>", "<!--" + std::string(300000, 'x') + "--><mapper>");
}

// The archive without its central directory and end record.
std::string withoutCentralDirectory() {
  // The first central directory signature marks the end of the local header and data, so cutting
  // there keeps the entry whole and drops what lists it.
  std::string zip = zipped();
  return zip.substr(0, zip.find("PK\x01\x02"));
}

// An archive whose entry inflates to more than the limit while its headers
// claim a few bytes.
std::string lyingBomb() {
  std::string zip = makeZip({{"doc.tvt", std::string(kMaxDocumentTextBytes + 1, ' ')}});
  // The length is given because the literal holds zero bytes and would otherwise end after the
  // first one. Read as a little-endian number, it claims 16 bytes.
  const std::string small("\x10\x00\x00\x00", 4);
  zip.replace(22, 4, small);                           // local header: uncompressed size
  // The size sits two bytes further from the signature than in the local header, because a
  // directory record has an extra version field. Both copies are changed so that neither gives the
  // size away, and the limit has to be applied to what really comes out.
  zip.replace(zip.find("PK\x01\x02") + 24, 4, small);  // central directory: the same
  return zip;
}

// A billion laughs: ten levels of entities, each ten of the level below.
std::string entityBomb() {
  // The entity j would expand to 10^9 copies of a five-letter word, about 5 GB, from a file of
  // well under a kilobyte. A limit on the file size alone would let it through.
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE sorvalinte [\n<!ENTITY a \"laugh\">\n";
  for (char e = 'b'; e <= 'j'; ++e) {
    text += std::string("<!ENTITY ") + e + " \"";
    for (int i = 0; i < 10; ++i) text += std::string("&") + static_cast<char>(e - 1) + ";";
    text += "\">\n";
  }
  return text + "]>\n<sorvalinte><mapper><name>&j;</name></mapper></sorvalinte>\n";
}

// One row of the table. The bytes are a function, so the large inputs are built when their own
// case runs and not while the table is set up.
struct ContainerCase {
  const char* label;
  std::function<std::string()> bytes;
  const char* reason;  // part of the logged error, null when the file reads
  // The name expected back in UTF-8, whatever encoding the file used.
  std::string name = kName;
  // When false nothing is written, so the path names a file that is not there and the bytes
  // function is not called.
  bool exists = true;
};

// GoogleTest finds this by its name and prints the label for a failed case, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const ContainerCase& c, std::ostream* out) { *out << c.label; }

class ContainerTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerTest, ReadsGoodFilesAndRefusesTheOthersWithAReason) {
  const ContainerCase& c = GetParam();
  TempFolder folder;
  // The file has the same name for every case because the choice among ZIP entries depends on it.
  std::string path = folder.file("doc.tvt");
  if (c.exists) writeFile(path, c.bytes());
  // Capturing starts after the file is written, so the records come from the read alone.
  LogCapture log;

  OpenedDocument opened = openDocumentFile(path, "mapper");

  if (!c.reason) {
    ASSERT_TRUE(opened.xml);
    // An assertion that ends the test is needed here, since the element is used just below.
    ASSERT_NE(opened.element, nullptr);
    std::string name;
    readNodeText(findChildElement(opened.element, "name"), name);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(opened.folder, folder.path().string());
    EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
    return;
  }
  // A refusal has to clear both members: a caller that tests just one of them must not find a
  // leftover of a half-read document.
  EXPECT_FALSE(opened.xml);
  EXPECT_EQ(opened.element, nullptr);
  // A record counts when it is an error and holds both the path and the reason. Exactly one is
  // required, so reporting the same refusal twice fails as well as not reporting it.
  int named = 0;
  for (const LogCapture::Record& record : log.records())
    named += record.level == wxLOG_Error && record.text.find(path) != std::string::npos &&
             record.text.find(c.reason) != std::string::npos;
  EXPECT_EQ(named, 1) << "one error names the file and the reason";
}

const char* kLatin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
// Byte E9 is é in both encodings, so it cannot tell them apart. Byte 80 can: it is the euro sign
// in windows-1252 and a control character in ISO-8859-1, which is why the cp1252 case adds it and
// expects E2 82 AC.
const char* kCp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

// Labels become test names, so they must be unique and made of letters and digits. The cases that
// rename an element change both its start and its end tag, which keeps the XML well formed and
// leaves the name as the one difference. The bad CRC case stores its entry uncompressed so that
// the text can be found and altered in the archive.
INSTANTIATE_TEST_SUITE_P(
    Files, ContainerTest,
    testing::Values(
        ContainerCase{"plainUtf8", [] { return documentText(); }, nullptr},
        ContainerCase{"utf8WithBom", [] { return "\xEF\xBB\xBF" + documentText(); }, nullptr},
        ContainerCase{"utf8WithoutDeclaration", [] { return documentText(""); }, nullptr},
        ContainerCase{
            "utf16LittleEndian",
            [] { return utf16(documentText("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "Caf\x01"), false); },
            nullptr},
        ContainerCase{
            "utf16BigEndian",
            [] { return utf16(documentText("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "Caf\x01"), true); },
            nullptr},
        ContainerCase{"latin1", [] { return documentText(kLatin1, "Caf\xE9"); }, nullptr},
        ContainerCase{"cp1252", [] { return documentText(kCp1252, "Caf\xE9 \x80"); }, nullptr, kName + " \xE2\x82\xAC"},
        ContainerCase{
            "wrongRootName",
            [] { return replaceFirst(replaceFirst(documentText(), "sorvalinte", "racine"), "/sorvalinte", "/racine"); },
            nullptr},
        ContainerCase{"deepestAccepted", [] { return nested(kMaxDocumentDepth); }, nullptr},
        ContainerCase{"zipStored", [] { return zipped({.method = wxZIP_METHOD_STORE}); }, nullptr},
        ContainerCase{"zipDeflated", [] { return zipped(); }, nullptr},
        ContainerCase{"zipDataDescriptor",
                      [] {
                        return makeZip({{"doc.tvt", paddedDocument()}}, {.dataDescriptor = true});
                      },
                      nullptr},
        ContainerCase{"zip64Fields", [] { return zipped({.zip64 = true}); }, nullptr},
        ContainerCase{"zip64Archive", [] { return makeFullZip64("doc.tvt", documentText()); }, nullptr},
        ContainerCase{"zipEntryNamedOtherwise",
                      [] {
                        // A single entry is read even if its name does not match the file's.
                        return makeZip({{"old name.tvt", documentText()}});
                      },
                      nullptr},
        ContainerCase{"zipOwnEntryFirstOfTwo",
                      [] {
                        // The second entry carries another name, so a reader that took the last
                        // entry would return "other" and fail.
                        return makeZip({{"doc.tvt", documentText()}, {"b.tvt", documentText("", "other")}});
                      },
                      nullptr},
        ContainerCase{"missingFile", [] { return std::string(); }, "No such file", kName, false},
        ContainerCase{"emptyFile", [] { return std::string(); }, "no element found"},
        ContainerCase{"notXml", [] { return std::string("just some words"); }, "syntax error"},
        ContainerCase{"truncatedXml", [] { return documentText().substr(0, 60); }, "unclosed token"},
        ContainerCase{
            "noDocumentElement",
            [] { return replaceFirst(replaceFirst(documentText(), "mapper", "hardware"), "/mapper", "/hardware"); },
            "holds no mapper document"},
        ContainerCase{"textStartingWithPK", [] { return "PK" + documentText(); }, "no central directory"},
        ContainerCase{"textStartingWithPZeroK", [] { return std::string("P\0K", 3) + documentText(); },
                      "no central directory"},
        ContainerCase{"zipTruncated", [] { return zipped().substr(0, zipped().size() / 2); }, "no central directory"},
        ContainerCase{"zipWithoutCentralDirectory", withoutCentralDirectory, "no central directory"},
        ContainerCase{"zipBadCrc", [] { return replaceFirst(zipped({.method = wxZIP_METHOD_STORE}), "Caf", "Cav"); },
                      "archive is damaged"},
        ContainerCase{"zipEmpty", [] { return makeZip({}); }, "holds no document"},
        ContainerCase{"zipHoldingNoXml",
                      [] {
                        // The archive itself is sound, so the refusal comes from the XML parser,
                        // with the same reason as for a plain file that is not XML.
                        return makeZip({{"doc.tvt", "not xml"}});
                      },
                      "syntax error"},
        ContainerCase{"zipBomb",
                      [] {
                        // One byte over the limit, with headers that tell the truth, unlike the
                        // next case.
                        return makeZip({{"doc.tvt", std::string(kMaxDocumentTextBytes + 1, ' ')}});
                      },
                      "inflates beyond"},
        ContainerCase{"zipBombWithLyingSizes", lyingBomb, "inflates beyond"},
        ContainerCase{"nestedTooDeep", [] { return nested(kMaxDocumentDepth + 1); }, "nested deeper"},
        ContainerCase{"nestedVeryDeep", [] { return nested(200000); }, "nested deeper"},
        ContainerCase{"entityBomb", entityBomb, "entity declarations are not accepted"},
        ContainerCase{"externalEntity",
                      [] {
                        return std::string("<!DOCTYPE sorvalinte [<!ENTITY x SYSTEM \"/etc/passwd\">]>") +
                               "<sorvalinte><mapper><name>&x;</name></mapper></sorvalinte>";
                      },
                      "entity declarations are not accepted"}),
    [](const testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.label); });

TEST(ContainerFixtures, AreWhatTheirNamesSay) {
  // Offset 8 of a local header holds the compression method: 0 for stored, 8 for deflated.
  EXPECT_EQ(zipped({.method = wxZIP_METHOD_STORE})[8], '\0') << "method stored";
  EXPECT_EQ(zipped()[8], '\x08') << "method deflated";
  EXPECT_TRUE(makeZip({{"doc.tvt", paddedDocument()}}, {.dataDescriptor = true})[6] & 0x08) << "sizes follow the data";
  // Offset 28 is the length of the extra field: 20 bytes are a 4-byte header and two 8-byte sizes.
  EXPECT_EQ(zipped({.zip64 = true})[28], '\x14') << "a Zip64 extra field in the local header";
  // Without a signature, find would give npos while the cut would keep the whole archive, so the
  // two values differ and the check fails.
  EXPECT_EQ(zipped().find("PK\x01\x02"), withoutCentralDirectory().size());
}

// Of several entries, the one named after the file is read, else the last;
// every entry is read, so damage anywhere refuses the file.
TEST(DocumentText, IsTheEntryNamedAfterTheFileElseTheLastAndNoneWhenAnyIsDamaged) {
  const std::string first = documentText(), second = documentText("", "Other");
  // Each half fits within the limit and the two together exceed it. With a limit of 100, each
  // would have 51 bytes and both 102.
  const std::string half(kMaxDocumentTextBytes / 2 + 1, ' ');
  std::string secondRecordDamaged = makeZip({{"a.tvt", first}, {"b.tvt", second}});
  // The last signature belongs to the second record, so the first one still reads well and the
  // damage shows only if the reader goes on through the directory.
  secondRecordDamaged.replace(secondRecordDamaged.rfind("PK\x01\x02"), 4, "PK\x01\x09");
  // The file's own entry means an exact match of the full entry name: one in a folder or in
  // another case does not count, and the last entry is taken instead.
  const struct {
    const char* label;
    std::string bytes;
    std::optional<std::string> text;  // none: refused
    const char* reason;
  } cases[] = {
      {"plain text", first, first, nullptr},
      {"two entries", makeZip({{"a.tvt", first}, {"b.tvt", second}}), second, nullptr},
      {"the file's own entry first", makeZip({{"doc.tvt", first}, {"b.tvt", second}}), first, nullptr},
      {"the file's own entry in a folder", makeZip({{"old/doc.tvt", first}, {"b.tvt", second}}), second, nullptr},
      {"the file's name in another case", makeZip({{"DOC.tvt", first}, {"b.tvt", second}}), second, nullptr},
      {"a damaged entry after the file's own",
       replaceFirst(makeZip({{"doc.tvt", first}, {"b.tvt", second}}, {.method = wxZIP_METHOD_STORE}), "Other", "Otter"),
       std::nullopt, "archive is damaged"},
      {"a damaged second directory record", secondRecordDamaged, std::nullopt, "archive is damaged"},
      {"entries beyond the limit together", makeZip({{"doc.tvt", half}, {"b.tvt", half}}), std::nullopt,
       "inflates beyond"},
      {"no entry", makeZip({}), std::nullopt, "holds no document"},
  };
  TempFolder folder;
  const std::string path = folder.file("doc.tvt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(path, c.bytes);
    // A new capture for each case, so that its count starts from zero.
    LogCapture log;
    std::string text;
    EXPECT_EQ(readDocumentText(path, text), c.text.has_value());
    if (c.reason)
      EXPECT_EQ(log.count(wxLOG_Error, c.reason), 1);
    else
      EXPECT_EQ(text, *c.text);
  }
}

TEST(IsZipFile, LooksAtTheFirstBytesOnly) {
  TempFolder folder;
  // The strings with a zero byte are given their length, or they would end at the P. The text
  // added after each head makes "P" a file whose second byte is wrong, and the empty head a file
  // without any signature.
  const std::pair<std::string, bool> cases[] = {
      {"PK\x03\x04", true}, {"PK", true}, {std::string("P\0K", 3), true},  {"<?xml", false},
      {"P", false},         {"", false},  {std::string("P\0k", 3), false},
  };
  for (const auto& [head, zip] : cases) {
    writeFile(folder.file("f"), head + "rest");
    EXPECT_EQ(isZipFile(folder.file("f")), zip) << head;
  }
  // A file that cannot be opened is answered with false, not with an exception.
  EXPECT_FALSE(isZipFile(folder.file("missing")));
}

TEST(DocumentFileSize, AFileAboveTheLimitIsNotRead) {
  TempFolder folder;
  std::string path = folder.file("big.tvt");
  // The file starts with a good document. The zero bytes that the resize adds would be no valid
  // XML either, so the logged reason is what shows that the size was the cause.
  writeFile(path, documentText());
  std::filesystem::resize_file(path, kMaxDocumentFileBytes + 1);  // sparse: costs no disk
  LogCapture log;
  EXPECT_FALSE(openDocumentFile(path, "mapper").xml);
  EXPECT_EQ(log.count(wxLOG_Error, path + ": the file is larger than"), 1);
}

}  // namespace
