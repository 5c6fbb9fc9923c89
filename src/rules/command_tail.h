// The command-line text after the program's name, prepared as one argument: leading
// blanks skipped, cut at the first CR or NUL, its letters as typed. No length limit:
// the run refuses a text longer than a text can be.
#pragma once

#include <string>

namespace darvelo {

// Return the prepared text of the arguments, joined by single blanks.
std::string commandTail(int argc, const char* const* argv);
// Takes the option word "--json", in any letter case, off the front of a prepared
// tail, with the blanks after it, when a blank or the end follows it; true when it
// was there.
bool takeJsonOption(std::string& tail);

}  // namespace darvelo
