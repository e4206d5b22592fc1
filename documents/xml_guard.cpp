/*
 * Runs the text through expat without building a tree, so a refused document costs no nodes. The
 * callbacks share one Guard, passed as user data, which counts the open elements and keeps the
 * reason for a refusal. A refusal stops the parser, which makes the parse call fail like any
 * syntax error, and the caller gets a single reason with its line.
 */
#include "documents/xml_guard.h"

#include <expat.h>
#include <wx/string.h>

#include <memory>

namespace {

struct Guard {
  XML_Parser parser;
  int depth = 0;
  std::string reason;

  void refuse(std::string why) {
    reason = std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }
};

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char**) {
  auto* guard = static_cast<Guard*>(data);
  // The root counts as 1, so 256 nested elements pass and the 257th is refused.
  if (++guard->depth > kMaxDocumentDepth)
    guard->refuse("elements nested deeper than " + std::to_string(kMaxDocumentDepth));
}

void XMLCALL onEnd(void* data, const XML_Char*) { --static_cast<Guard*>(data)->depth; }

void XMLCALL onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                      const XML_Char*, const XML_Char*) {
  static_cast<Guard*>(data)->refuse("entity declarations are not accepted");
}

// The same table the toolkit's parser builds for an encoding expat does not
// know (windows-1252 and the like): one character per byte.
int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  wxCSConv conv(wxString::FromUTF8(name));
  if (!conv.IsOk()) return XML_STATUS_ERROR;
  // Byte 0 is the string terminator in the conversion below, so it is mapped by hand.
  info->map[0] = 0;
  for (int byte = 1; byte < 256; ++byte) {
    const char in[2] = {static_cast<char>(byte), '\0'};
    wchar_t out[2];
    // A result of 2 means one character plus the terminator; anything else marks the byte as
    // invalid with -1.
    info->map[byte] = conv.ToWChar(out, 2, in, 2) == 2 ? static_cast<int>(out[0]) : -1;
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

}  // namespace

bool checkXmlText(const std::string& text, std::string& reason) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) {
    reason = "out of memory";
    return false;
  }
  Guard guard{parser.get(), 0, {}};
  XML_SetUserData(parser.get(), &guard);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetEntityDeclHandler(parser.get(), onEntity);
  XML_SetUnknownEncodingHandler(parser.get(), onUnknownEncoding, nullptr);
  // XML_TRUE marks this as the whole input, so a document cut short fails too.
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK) return true;
  // A refusal has already set its reason; expat's own code would then only say that parsing was
  // aborted.
  if (guard.reason.empty()) guard.reason = XML_ErrorString(XML_GetErrorCode(parser.get()));
  reason = guard.reason + " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get()));
  return false;
}
