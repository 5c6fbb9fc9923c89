// The command-line text after the program's name, prepared as one argument: at most
// 126 bytes, leading blanks skipped, cut at the first CR or NUL, "a" to "z" raised.
#pragma once

#include <string>

namespace darvelo {

// Return the prepared text of the arguments, joined by single blanks.
std::string commandTail(int argc, const char* const* argv);

}  // namespace darvelo
