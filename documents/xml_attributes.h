#pragma once
// The small operations every element reader and writer is built with. Texts
// are UTF-8 on our side; null elements read nothing.

#include <cstdint>
#include <string>

class wxXmlNode;

// The first child element named exactly `name`, or null (also for a null
// element).
const wxXmlNode* findChildElement(const wxXmlNode* element, const std::string& name);
// The next sibling element after `node` named exactly `name`, or null.
const wxXmlNode* findNextSiblingElement(const wxXmlNode* node, const std::string& name);

// The content of the element's first text or CDATA child, empty when it has
// none; a null element leaves `target` as it is.
void readNodeText(const wxXmlNode* element, std::string& target);

// Reads an optional sign followed by decimal digits that fit in 32 bits; the
// empty value reads as 0. Anything else, or no such attribute, leaves
// `target` as it is and returns false.
bool getLongAttr(const wxXmlNode* element, const std::string& name, int& target);
bool getStringAttr(const wxXmlNode* element, const std::string& name, std::string& target);
// Read as getLongAttr; a present number stores 1 for 1 and 0 for any other.
bool getBoolAttr(const wxXmlNode* element, const std::string& name, std::uint8_t& target);

// Appends a child element `name` holding `text`, after the parent's other
// children; an empty text adds nothing.
void addTextElement(wxXmlNode* parent, const std::string& text, const std::string& name);
void addNameElement(wxXmlNode* parent, const std::string& text);

// Appends an empty child element; the caller fills it.
wxXmlNode* appendElement(wxXmlNode* parent, const std::string& name);
void setAttribute(wxXmlNode* element, const std::string& name, const std::string& value);
void setIntAttribute(wxXmlNode* element, const std::string& name, int value);
// Appends `text` as the element's content; an empty text adds nothing.
void setElementText(wxXmlNode* element, const std::string& text);
