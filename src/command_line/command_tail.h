// The command-line text after the program's name, prepared as one argument: leading
// blanks skipped, cut at the first CR or NUL, its letters as typed. No length limit:
// the run refuses a text longer than a text can be.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace darvelo {

// Return the prepared text of the arguments, joined by single blanks.
std::string commandTail(int argc, const char* const* argv);

// The arguments of a run over a set of tables: the leading option words (and a "--"
// that ends them) as a prepared text for takeOptionWords, and each argument after
// them as given, a path. An option word is an argument of its own: one with a blank
// in it, and all after it, are paths.
struct SetArguments {
  std::string optionText;
  std::vector<std::string> paths;
};
SetArguments splitSetArguments(int argc, const char* const* argv);

// The table name that stands for standard input; a table so named is "./-".
inline constexpr std::string_view standardInputName = "-";
// True when the text after the option words, outer blanks trimmed, is that name.
bool namesStandardInput(std::string_view tail);
// The usage error's line (without a line end) for standard input on a terminal, which
// holds no table.
inline constexpr std::string_view terminalInputError =
    "darvelo: - reads the table from standard input, which is a terminal: pipe a table in "
    "(zcat t.csv.gz | darvelo -), or name a table called - as darvelo ./-";

}  // namespace darvelo
