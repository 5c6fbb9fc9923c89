// The header a table is expected to have (--expect=FILE), told by the file's content:
// a Table Schema, a CSV on the Web metadata file, a DARVELO document, or else a table
// whose header line is read with the run's reading words.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "command_line/option_words.h"
#include "reference/header_comparison.h"

namespace darvelo {

struct ExpectedHeader {
  std::string source;              // the FILE as given
  std::vector<std::string> names;  // UTF-8, trimmed as the run trims names
  FieldsMatch fieldsMatch = FieldsMatch::exact;
};

// Return the expected header that `file` holds, with `options` as the reading words
// of a table (and its own --auto); or the usage error's line, without a line end,
// when the file is missing or unreadable, or holds no names.
std::variant<ExpectedHeader, std::string> readExpectedHeader(const std::string& file,
                                                             const RunOptions& options);

}  // namespace darvelo
