/*
 * Checks the attribute, child and text helpers on small wxXmlNode trees, some built by hand and
 * some parsed from a string. Each reading test puts a recognisable value in the target first,
 * because the getters report through their return value whether they wrote to it. A failed read
 * must therefore show twice: as false, and as a target still holding its old value. The last test
 * goes the other way and inspects the nodes that the adding helpers append to a parent.
 */
#include "documents/xml_attributes.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "tests/documents/element_round_trip.h"

namespace {
struct NumberCase {
  const char* value;
  bool isNumber;
  int expected;  // when a number
};

// What a file may hold in an integer attribute, and what it reads as.
const NumberCase kNumberCases[] = {
    {"12", true, 12},
    {"-1", true, -1},
    {"+7", true, 7},
    {"007", true, 7},
    {"", true, 0},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"4294967297", false, 0},
    {" 7", false, 0},
    {"7 ", false, 0},
    {"\t7", false, 0},
    {"abc", false, 0},
    {"7abc", false, 0},
    {"1e3", false, 0},
    {"0x10", false, 0},
    {"1.5", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"--1", false, 0},
    {"+-1", false, 0},
    {"-+1", false, 0},
};

// The attribute is named "chan" in each element built here, so a test that asks for "vol" gets the
// missing-attribute case.
wxXmlNode elementWith(const std::string& value) {
  wxXmlNode element(wxXML_ELEMENT_NODE, "note");
  element.AddAttribute("chan", wxString::FromUTF8(value));
  return element;
}
}  // namespace

TEST(XmlAttributes, IntegerAttributesTakeSignAndDigitsWithinThirtyTwoBits) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    wxXmlNode element = elementWith(c.value);
    // 55 is no row's expected value, so a rejected text such as "2147483648" that still wrote
    // something, even a clamped or wrapped number, would show.
    int target = 55;
    EXPECT_EQ(getLongAttr(&element, "chan", target), c.isNumber);
    EXPECT_EQ(target, c.isNumber ? c.expected : 55);
  }
}

TEST(XmlAttributes, FlagsAreOneOnlyForOneAndReadLikeIntegers) {
  // An integer other than 1 still counts as present and stores 0: "2" gives true and 0. Text that
  // is no integer gives false and leaves the starting 7, which neither flag value could be
  // mistaken for.
  const struct {
    const char* value;
    bool present;
    std::uint8_t expected;
  } cases[] = {{"1", true, 1}, {"0", true, 0},  {"2", true, 0},    {"-1", true, 0},
               {"", true, 0},  {"+1", true, 1}, {"yes", false, 7}, {" 1", false, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    wxXmlNode element = elementWith(c.value);
    std::uint8_t target = 7;
    EXPECT_EQ(getBoolAttr(&element, "chan", target), c.present);
    EXPECT_EQ(target, c.expected);
  }
}

TEST(XmlAttributes, MissingAttributesAndNullElementsLeaveTargets) {
  wxXmlNode element = elementWith("3");
  int number = 9;
  std::uint8_t flag = 9;
  std::string text = "kept";
  EXPECT_FALSE(getLongAttr(&element, "vol", number));
  EXPECT_FALSE(getLongAttr(nullptr, "chan", number));
  EXPECT_FALSE(getBoolAttr(nullptr, "chan", flag));
  EXPECT_FALSE(getStringAttr(&element, "vol", text));
  EXPECT_FALSE(getStringAttr(nullptr, "chan", text));
  readNodeText(nullptr, text);
  EXPECT_EQ(number, 9);
  EXPECT_EQ(flag, 9);
  EXPECT_EQ(text, "kept");
  // The same element and target now succeed, so the failures above come from the missing name and
  // the null element.
  EXPECT_TRUE(getStringAttr(&element, "chan", text));
  EXPECT_EQ(text, "3");
}

TEST(XmlAttributes, ChildrenAreFoundByExactNameAmongElementsOnly) {
  auto document =
      parsedText("<r>text<name>a</name><Name>b</Name><other/><name><![CDATA[c<d]]></name><empty/><name>e</name></r>");
  ASSERT_TRUE(document);
  const wxXmlNode* root = document->GetRoot();
  std::string text;
  const wxXmlNode* first = findChildElement(root, "name");
  readNodeText(first, text);
  EXPECT_EQ(text, "a");
  // The search passes over "Name", which differs only in case, and "other". The CDATA content
  // arrives with its "<" as plain text.
  const wxXmlNode* second = findNextSiblingElement(first, "name");
  readNodeText(second, text);
  EXPECT_EQ(text, "c<d");
  const wxXmlNode* third = findNextSiblingElement(second, "name");
  readNodeText(third, text);
  EXPECT_EQ(text, "e");
  EXPECT_EQ(findNextSiblingElement(third, "name"), nullptr);
  // Parsed text nodes carry the toolkit's own name "text".
  EXPECT_EQ(findChildElement(root, "text"), nullptr);
  EXPECT_EQ(findChildElement(nullptr, "name"), nullptr);
  EXPECT_EQ(findNextSiblingElement(nullptr, "name"), nullptr);
  // An element that exists but has no content clears the target, here from "e" to "", whereas a
  // null element leaves it alone.
  readNodeText(findChildElement(root, "empty"), text);
  EXPECT_EQ(text, "");
}

TEST(XmlAttributes, TextElementsAreAppendedInCallOrderAndEmptyTextsAddNothing) {
  wxXmlNode parent(wxXML_ELEMENT_NODE, "chord");
  addNameElement(&parent, "first");
  // The empty text must leave no node at all: "comment" is expected directly after "name", with
  // nothing behind it.
  addTextElement(&parent, "", "skipped");
  addTextElement(&parent, "second é", "comment");
  const wxXmlNode* child = parent.GetChildren();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetName(), "name");
  EXPECT_EQ(child->GetNodeContent(), "first");
  child = child->GetNext();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetName(), "comment");
  EXPECT_EQ(child->GetNodeContent().utf8_string(), "second é");
  EXPECT_EQ(child->GetNext(), nullptr);
}
