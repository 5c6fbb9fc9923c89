// Texts as JSON strings, so a script sees the texts as a person would: the table's
// names read by the table's code page, every other text by one rule.
#pragma once

#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace darvelo {

// Appends `bytes` as a quoted JSON string: read as UTF-8 when they are valid UTF-8,
// otherwise every byte as code page 437; quote marks, backslashes and control bytes
// escaped.
void appendJsonString(std::string& out, std::string_view bytes);
// Appends `bytes` read by `page` as a quoted JSON string, escaped as above.
void appendJsonString(std::string& out, std::string_view bytes, CodePage page);

}  // namespace darvelo
