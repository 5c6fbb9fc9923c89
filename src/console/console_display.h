// What a terminal that shows UTF-8 gets of the console's bytes: each line that is valid
// UTF-8 (ASCII included) as it is, every other line read as code page 437 and written
// in UTF-8. The run's own bytes, in the files and on any other console, never change.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Return `lines` for a UTF-8 terminal, each line (up to and with its LF, or the rest
// of the text) decided on its own.
std::string utf8Display(std::string_view lines);

}  // namespace darvelo
