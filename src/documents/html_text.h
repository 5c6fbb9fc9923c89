// Texts as HTML text, so that nothing in them can be taken for markup: the table's
// names read by the table's code page, every other text by one rule.
#pragma once

#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace darvelo {

// Appends `bytes` as HTML text, fit for an element's content and for a quoted
// attribute value: read as UTF-8 when they are valid UTF-8, otherwise every byte as
// code page 437; "&", "<", ">" and both quote marks as character references, and
// every control byte (0 to 31, 127) as the visible picture of its control character.
void appendHtmlText(std::string& out, std::string_view bytes);
// Appends `bytes` read by `page` as HTML text, escaped as above.
void appendHtmlText(std::string& out, std::string_view bytes, CodePage page);
// Appends a name read by `page` as appendHtmlText does, with a line break opportunity
// (<wbr>) after each "_", "-" and "." inside it: a long name such as
// "geo_breite_latitude" wraps there, not inside one of its words.
void appendHtmlName(std::string& out, std::string_view bytes, CodePage page);

}  // namespace darvelo
