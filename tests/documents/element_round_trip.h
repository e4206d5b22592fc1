#pragma once
// Writing an element into real XML text and reading it back, as a document
// load would.

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/element_table.h"
#include "tests/documents/stored_fields.h"

// The document text with what `write` puts under the root.
inline std::string documentText(const std::function<void(wxXmlNode* root)>& write) {
  wxXmlDocument document;
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "sorvalinte");
  document.SetRoot(root);
  write(root);
  wxStringOutputStream out;
  document.Save(out);
  return out.GetString().utf8_string();
}

// The document text with `record` written under the root.
template <typename R>
std::string writtenText(const ElementDescription<R>& description, const R& record, const ElementContext& context = {}) {
  return documentText([&](wxXmlNode* root) { writeElement(root, description, record, context); });
}

inline std::unique_ptr<wxXmlDocument> parsedText(const std::string& text) {
  wxStringInputStream in(wxString::FromUTF8(text));
  auto document = std::make_unique<wxXmlDocument>();
  if (!document->Load(in)) return nullptr;
  return document;
}

// Reads the element of `description` under the root of `text` into `record`.
template <typename R>
void readText(const std::string& text, const ElementDescription<R>& description, R& record,
              const ElementContext& context = {}) {
  auto document = parsedText(text);
  ASSERT_TRUE(document) << text;
  readElement(findChildElement(document->GetRoot(), description.name), description, record, context);
}

// The element of `description` under the root of `text`, or null.
inline const wxXmlNode* elementIn(const wxXmlDocument& document, const std::string& name) {
  return findChildElement(document.GetRoot(), name);
}

inline std::vector<std::string> attributeNames(const wxXmlNode* element) {
  std::vector<std::string> names;
  for (const wxXmlAttribute* a = element->GetAttributes(); a; a = a->GetNext())
    names.push_back(a->GetName().utf8_string());
  return names;
}

inline std::vector<std::string> childNames(const wxXmlNode* element) {
  std::vector<std::string> names;
  for (const wxXmlNode* c = element->GetChildren(); c; c = c->GetNext()) names.push_back(c->GetName().utf8_string());
  return names;
}

// Every field of the table shows in the written element: the record under
// test leaves nothing at its default.
template <typename R>
void expectEveryFieldWritten(const ElementDescription<R>& description, const wxXmlNode* element) {
  for (const Field<R>& field : description.fields) {
    if (field.when == WriteWhen::never) continue;
    SCOPED_TRACE(field.name);
    if (field.type == FieldType::child || field.type == FieldType::textElement) {
      EXPECT_NE(findChildElement(element, field.name), nullptr);
    } else if (field.type != FieldType::content) {
      EXPECT_TRUE(element->HasAttribute(field.name));
    }
  }
}

// Write, read into a fresh record, compare, and write again unchanged.
template <typename R>
void expectRoundTrip(const ElementDescription<R>& description, const R& record, R fresh = R{},
                     const ElementContext& context = {}) {
  std::string text = writtenText(description, record, context);
  auto document = parsedText(text);
  ASSERT_TRUE(document);
  const wxXmlNode* element = elementIn(*document, description.name);
  ASSERT_NE(element, nullptr);
  expectEveryFieldWritten(description, element);
  readElement(element, description, fresh, context);
  expectSame(record, fresh);
  EXPECT_EQ(writtenText(description, fresh, context), text);
}
