// Texts of the run as HTML text: the names read by the same rule as in the JSON
// document, and nothing in them that a browser could take for markup.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Appends `bytes` as HTML text, fit for an element's content and for a quoted
// attribute value: read as UTF-8 when they are valid UTF-8, otherwise every byte as
// code page 437; "&", "<", ">" and both quote marks as character references, and
// every control byte (0 to 31, 127) as the visible picture of its control character.
void appendHtmlText(std::string& out, std::string_view bytes);

}  // namespace darvelo
