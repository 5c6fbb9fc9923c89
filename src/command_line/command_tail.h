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

// Return the arguments after the leading option words (and a "--" that ends them),
// each as given: the paths of a run over a set of tables. The option words are those
// that takeOptionWords takes from the prepared text. REQUIRES: that text's option
// words are right.
std::vector<std::string> argumentsAfterOptions(int argc, const char* const* argv);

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
