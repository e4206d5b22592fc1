/*
 * Moves values between wxXmlNode trees and the program's UTF-8 strings and integers. The lookups
 * share one walk along sibling nodes. The number reader is built on the string reader and the
 * boolean reader on the number reader, so a missing attribute fails the same way in each and
 * leaves the target alone. The writers append at the end, which keeps the document in the order of
 * the calls.
 */
#include "documents/xml_attributes.h"

#include <wx/xml/xml.h>

#include <charconv>

namespace {
bool isElementNamed(const wxXmlNode* node, const std::string& name) {
  return node->GetType() == wxXML_ELEMENT_NODE && node->GetName().utf8_string() == name;
}

const wxXmlNode* firstNamed(const wxXmlNode* node, const std::string& name) {
  for (; node; node = node->GetNext())
    if (isElementNamed(node, name)) return node;
  return nullptr;
}

// The toolkit's own conversion skips leading spaces and takes 64 bits, so a
// value the file never meant ("  7", "4294967297") would pass.
bool parseDecimal(const std::string& text, int& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  // A sign with no digit after it, such as "-", has length 1 equal to signLength and is refused.
  std::size_t signLength = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (signLength == text.size()) return false;
  // from_chars stops at the first character it can't use, so without this check "12x" would read
  // as 12, and "+-5" as -5 once the plus is skipped.
  for (std::size_t i = signLength; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // from_chars takes a minus sign but no plus.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  int parsed = 0;
  // Digits alone can still overflow: "4294967297" gives an out-of-range error here, and value is
  // not written.
  if (std::from_chars(first, text.data() + text.size(), parsed).ec != std::errc()) return false;
  value = parsed;
  return true;
}
}  // namespace

const wxXmlNode* findChildElement(const wxXmlNode* element, const std::string& name) {
  return element ? firstNamed(element->GetChildren(), name) : nullptr;
}

// The walk starts after `node`, so passing each result back in visits the matching siblings once
// each and ends on null.
const wxXmlNode* findNextSiblingElement(const wxXmlNode* node, const std::string& name) {
  return node ? firstNamed(node->GetNext(), name) : nullptr;
}

void readNodeText(const wxXmlNode* element, std::string& target) {
  if (element) target = element->GetNodeContent().utf8_string();
}

bool getLongAttr(const wxXmlNode* element, const std::string& name, int& target) {
  std::string text;
  return getStringAttr(element, name, text) && parseDecimal(text, target);
}

bool getStringAttr(const wxXmlNode* element, const std::string& name, std::string& target) {
  wxString value;
  if (!element || !element->GetAttribute(wxString::FromUTF8(name), &value)) return false;
  target = value.utf8_string();
  return true;
}

bool getBoolAttr(const wxXmlNode* element, const std::string& name, std::uint8_t& target) {
  // The number goes through a local, so failed parsing leaves target alone; an empty attribute
  // reads as 0 and stores 0.
  int value = 0;
  if (!getLongAttr(element, name, value)) return false;
  target = value == 1 ? 1 : 0;
  return true;
}

void addTextElement(wxXmlNode* parent, const std::string& text, const std::string& name) {
  if (text.empty()) return;
  setElementText(appendElement(parent, name), text);
}

void addNameElement(wxXmlNode* parent, const std::string& text) { addTextElement(parent, text, "name"); }

wxXmlNode* appendElement(wxXmlNode* parent, const std::string& name) {
  // The constructor that takes the parent would put the child first.
  auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, wxString::FromUTF8(name));
  // The parent owns the child from here and deletes it with itself; the pointer returned is only
  // for filling it in.
  parent->AddChild(element);
  return element;
}

void setAttribute(wxXmlNode* element, const std::string& name, const std::string& value) {
  element->AddAttribute(wxString::FromUTF8(name), wxString::FromUTF8(value));
}

void setIntAttribute(wxXmlNode* element, const std::string& name, int value) {
  setAttribute(element, name, std::to_string(value));
}

void setElementText(wxXmlNode* element, const std::string& text) {
  if (!text.empty()) element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), wxString::FromUTF8(text)));
}
