// What a terminal that shows UTF-8 gets of the console's bytes: each line that is valid
// UTF-8 (ASCII included) as it is, every other line read as code page 437 and written
// in UTF-8. The run's own bytes, in the files and on any other console, never change.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Return true when `text` is well-formed UTF-8: no overlong form, no surrogate, nothing
// above U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view text);
// Return `text` read as code page 437, in UTF-8. Bytes 0 to 127 stay as they are, so
// the control bytes keep their meaning.
std::string utf8FromCodePage437(std::string_view text);
// Return `lines` for a UTF-8 terminal, each line (up to and with its LF, or the rest
// of the text) decided on its own.
std::string utf8Display(std::string_view lines);

}  // namespace darvelo
