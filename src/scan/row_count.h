// One data row counted field by field: the exact rule that the block path and the
// parallel slices must match, and that they fall back to for a row they cannot take.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text/dialect.h"

namespace darvelo {

// Adds one data row, line `lineNumber` of the file, split by `dialect` (its quote mark
// the one fieldQuoteMark gives), to
// `filledCounts` (indices 1 to size - 1); raises 9 for a non-empty field past the last
// column, placed at that line and the field's column.
void countDataRow(std::string_view row, const Dialect& dialect,
                  std::span<std::uint64_t> filledCounts, std::uint64_t lineNumber = 0);
// The same for a record's values as the quoted reading gives them, the record
// starting at line `lineNumber`.
void countDataValues(std::span<const std::string_view> values,
                     std::span<std::uint64_t> filledCounts, std::uint64_t lineNumber);

}  // namespace darvelo
