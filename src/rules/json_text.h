// Texts as JSON strings: one reading rule for every byte string the run holds, so a
// script sees the names as a person would.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Appends `bytes` as a quoted JSON string: read as UTF-8 when they are valid UTF-8,
// otherwise every byte as code page 437; quote marks, backslashes and control bytes
// escaped.
void appendJsonString(std::string& out, std::string_view bytes);

}  // namespace darvelo
