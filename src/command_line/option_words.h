// The option words that lead the command-line text: --json, the reading options
// --quotes (or --quotes=C), --escape=C, --sep=C, --skip=N and --auto, --code-page=NAME,
// --html=FILE, --expect=FILE, --strict and --each, in any order and letter case, each
// at most once; "--" ends them. What follows them is the table's name, or under --each
// the paths of the tables, each an argument of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "text/code_pages.h"
#include "text/dialect.h"

namespace darvelo {

// The exit status of a run whose option words are wrong.
inline constexpr int usageErrorStatus = 2;
// The exit status of a run under --strict that ended normally with a finding, or with
// a hint that other reading words may read the table.
inline constexpr int findingsExitStatus = 1;

struct RunOptions {
  bool json = false;
  Dialect dialect;
  DialectParts given;                   // the parts the reading options set, whatever their values
  bool autoDialect = false;             // --auto: the run finds the parts not given
  std::optional<CodePage> codePage;     // else the run chooses it from the header line
  std::optional<std::string> htmlFile;  // the value as typed
  std::optional<std::string> expectFile;  // the value as typed: the header the table must have
  bool strict = false;  // findings, hints and changes end a normal run with findingsExitStatus
  bool each = false;    // the arguments after the options are tables' paths
  bool optionsEnded = false;            // "--" ended them: what follows names a table
  std::vector<std::string> typedWords;  // the option words as typed, in their order
};

// Takes the option words off the front of a prepared command-line text, with the
// blanks after each, into `options`. Return the usage error's line (without a line
// end) for an unknown option-like word, an option given twice, a value it does not
// take, or a separator, quote mark and escape byte not all different; `tail` and
// `options` are then of no use.
std::optional<std::string> takeOptionWords(std::string& tail, RunOptions& options);

// Return the words for a table that was not found by `name`, as typed, when the name
// holds an option word after a blank or a word such as -x: they tell that options go
// before the table's name, with the command line that puts them there after the
// `leading` option words, such as "; options go before the table's name: darvelo
// --strict --json kunden.csv". Empty otherwise.
std::string misplacedOptionsAdvice(std::string_view name,
                                   const std::vector<std::string>& leading = {});

// Return the like words for a path of a set that was not found, as given: an option
// word of this program or a word such as -x, which the user meant before the paths.
std::string misplacedPathAdvice(std::string_view path, const std::vector<std::string>& leading);

}  // namespace darvelo
