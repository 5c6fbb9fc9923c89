// The run over a set of tables (darvelo --each PATH...): every table its paths reach
// read in place, the reference and each table's changes found, told on the console
// (or, with --json, as the set's document on standard output) and on the set's page,
// and the exit status. Nothing of the current folder is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_line/option_words.h"

namespace darvelo {

// The usage errors' lines (without a line end) of --each without a path, and of a
// path list on a terminal standard input.
inline constexpr std::string_view noPathError =
    "darvelo: --each takes the paths of tables or folders (darvelo --each exports/)";
inline constexpr std::string_view terminalPathListError =
    "darvelo: - reads the paths of tables from standard input, which is a terminal: pipe a "
    "list in (find . -name '*.csv' | darvelo --each -)";

// Runs over the tables that `paths` reach with the words of `options` and returns
// the exit status: 0; 1 when a table failed, under --strict also when a table differs
// from the reference or has a finding; 2 for an --expect file that holds no header
// (its line on standard error, nothing else done); 130 after a break, which writes no
// page, and with --json a document of the tables done so far.
int runOverSet(const RunOptions& options, const std::vector<std::string>& paths);

}  // namespace darvelo
