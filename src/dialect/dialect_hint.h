// Which option words would read a table that a run without reading options read
// wrongly: the dialect detection finds in the table's sample, when it differs from the
// default and reads another header, or reads past the line where the run stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darvelo {

struct DialectHint {
  std::vector<std::string> words;  // the option words, such as {"--sep=,", "--quotes"}
  std::string reason;              // English words on why they may read the table
};

// Return the hint for the table whose sample (as detectDialect takes it) is `sample`,
// read by the default dialect; `stopLine` is the line where that run stopped, 0 when
// it ended normally. None when the dialect found is the default, or reads the same
// header and does not read past `stopLine` within the sample.
std::optional<DialectHint> dialectHint(std::string_view sample, bool cut, std::uint64_t stopLine);
// The hint for a UTF-16 table read as bytes: --auto reads it through its transcoding.
DialectHint utf16Hint();
// Return the words quoted to paste, then why they may read the table (when the hint
// holds a reason: one gathered from a document holds its words alone).
std::string dialectHintText(const DialectHint& hint);
// Return the line for standard error, without its line end.
std::string dialectHintLine(const DialectHint& hint);

}  // namespace darvelo
