// The set's findings in English on the console: the reference, each group by size with
// its count, first and last table and its changes, what sets single tables apart
// beyond their names, the tables that failed, and a last line of totals. The progress
// line while the tables are read is drawn on a terminal's standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sets/set_reading.h"
#include "sets/set_record.h"

namespace darvelo {

// Return the lines of `set`, each ended by CR LF, names in UTF-8.
std::string setConsoleText(const SetRecord& set);

// Return the count and the word that fits it: "1 table", "1,203 tables".
std::string countedWords(std::size_t count, std::string_view one, std::string_view many);

// Return the last line's text, without its line end: "120 tables, 3 headers, 12
// changes, 1 failed".
std::string setTotalsText(const SetRecord& set);

// Return the progress line's text: "412 of 1,203 tables, 8 MB".
std::string setProgressText(const SetProgress& progress);

}  // namespace darvelo
