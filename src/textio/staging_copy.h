// Stages the table file named on the command line as the work input file: the
// program copies it itself, into a temporary file of the current directory that
// replaces the work input file only when complete. No command interpreter is run.
#pragma once

#include <string_view>

namespace darvelo {

// Copies `source`, the name as the user typed it, over the work input file
// `workInputName` (found case-blind, its spelling kept). Nothing is copied when both
// name the same file. Raises 52 for a name the platform refuses as too long, the open
// codes (53, 76, 75, 70, 57) for the source, 75, 70 or 67 when
// the temporary file cannot be made, 61, 70, 75 or 57 for the copy, and the break request;
// the work input file is then as it was, and no temporary file is left.
void stageWorkInput(std::string_view source, std::string_view workInputName);

}  // namespace darvelo
