// Which reading option would have read a table that a run without reading options read
// wrongly: told after a stop with 9 at a data row, or after a normal end whose header
// has one name that holds another separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/input_file.h"

namespace darvelo {

struct DialectHint {
  std::string option;  // the option word, such as "--skip=5"
  std::string reason;  // English words on why it may read the table
};

// A row past the header's columns at line `line`, the first such row: the lines before
// it reach no further right than the header allows, so the first line up to it that
// reaches as far as it does is that line itself, and the lines before it are what
// --skip drops. No hint for the header line itself.
std::optional<DialectHint> skipHint(std::uint64_t line);
// A header of one name that holds ",", tab or "|": the most frequent of them, a tie
// going to "," before tab before "|"; no hint when it holds none of them.
std::optional<DialectHint> separatorHint(std::string_view onlyName);
// Return true when the record that starts at line `line` of `input`, the work input
// from its first byte, read by the quoting rules, has no value past the last column of
// the header read so, both as a run with --quotes would read them. Raises what reading
// them raises.
bool fitsHeaderWithQuotes(InputFile& input, std::uint64_t line);
// The hint that the rows from line `line` fit the header when quote marks protect.
DialectHint quotesHint(std::uint64_t line);
// The hint for a UTF-16 table read as bytes: --auto reads it through its transcoding.
DialectHint utf16Hint();
// Return the line for a terminal's standard error, without its line end.
std::string dialectHintLine(const DialectHint& hint);

}  // namespace darvelo
