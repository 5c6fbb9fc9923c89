// The set's findings in English on the console: the reference, each group by size with
// its count, first and last table and its changes, what sets single tables apart
// beyond their names, the tables that failed, and a last line of totals. The progress
// line while the tables are read is drawn on a terminal's standard error.
#pragma once

#include <string>

#include "sets/set_reading.h"
#include "sets/set_record.h"

namespace darvelo {

// Return the lines of `set`, each ended by CR LF, names in UTF-8.
std::string setConsoleText(const SetRecord& set);

// Return the progress line's text: "412 of 1,203 tables, 8 MB".
std::string setProgressText(const SetProgress& progress);

}  // namespace darvelo
