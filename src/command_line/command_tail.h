// The command-line text after the program's name, prepared as one argument: leading
// blanks skipped, cut at the first CR or NUL, its letters as typed. No length limit:
// the run refuses a text longer than a text can be.
#pragma once

#include <string>

namespace darvelo {

// Return the prepared text of the arguments, joined by single blanks.
std::string commandTail(int argc, const char* const* argv);

}  // namespace darvelo
