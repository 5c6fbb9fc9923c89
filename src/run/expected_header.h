// The header a table is expected to have (--expect=FILE), told by the file's content:
// a JSON object is a Table Schema, a CSV on the Web metadata file or a DARVELO
// document; anything else is a table whose header line is read with the run's
// reading words.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "command_line/option_words.h"
#include "reference/header_expectation.h"

namespace darvelo {

// Return the expected header that `file` holds, with `options` as the reading words
// of a table (and its own --auto); or the usage error's line, without a line end,
// when the file is missing or unreadable, starts as JSON ("{") but is none, is a JSON
// object that is no schema, or holds no names or a field without a name.
//
// `table` is the table being checked, as given, empty when there is no one table: a
// CSV on the Web group's names are those of its table whose url ends in that table's
// file name (compared in any ASCII letter case, the url's %-escapes decoded), else of
// its first table.
std::variant<ExpectedHeader, std::string> readExpectedHeader(const std::string& file,
                                                             const RunOptions& options,
                                                             std::string_view table = {});

}  // namespace darvelo
