// The run over a set of tables (darvelo --each PATH...): every table its paths reach
// read in place, the reference and each table's changes found, told on the console
// (or, with --json, as the set's document on standard output) and on the set's page,
// and the exit status. Nothing of the current folder is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/option_words.h"
#include "reference/header_expectation.h"

namespace darvelo {

// The usage errors' lines (without a line end) of --each without a path, with an
// empty one (an unset shell variable, most often), and of a path list on a terminal
// standard input.
inline constexpr std::string_view noPathError =
    "darvelo: --each takes the paths of tables or folders (darvelo --each exports/)";
inline constexpr std::string_view emptyPathError =
    "darvelo: --each takes the paths of tables or folders, and an empty word names none";
inline constexpr std::string_view terminalPathListError =
    "darvelo: - reads the paths of tables from standard input, which is a terminal: pipe a "
    "list in (find . -name '*.csv' | darvelo --each -)";

// Runs over the tables that `paths` reach with the words of `options`, `expected` the
// reference when --expect gave one, and returns the exit status: 0; 1 when a table
// failed, under --strict also when a table differs from the reference, has a
// finding or has a reading hint; 130 after a break, which writes no page, and with --json a document of the
// tables done so far. A page file that cannot be written stops the run before any
// table is read, or fails it after, with the code and report of the single run's.
int runOverSet(const RunOptions& options, const std::vector<std::string>& paths,
               const std::optional<ExpectedHeader>& expected);

}  // namespace darvelo
