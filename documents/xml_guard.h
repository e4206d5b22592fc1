#pragma once
// A first pass over a document's XML text that refuses what the toolkit's
// parser would take without bounds: nesting so deep that freeing its tree
// overflows the stack (the node destructor recurses), and entity
// declarations, whose expansion can multiply a small file into gigabytes.

#include <string>

inline constexpr int kMaxDocumentDepth = 256;

// True when the text is well-formed XML within those bounds; otherwise false
// with the reason (and line) in `reason`. Accepts what the toolkit accepts:
// UTF-8 with or without BOM, UTF-16 with BOM and the declared 8-bit encodings.
bool checkXmlText(const std::string& text, std::string& reason);
