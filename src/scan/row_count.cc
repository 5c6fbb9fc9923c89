/*
 * Raises a 1-based column's count for each field that is not empty, entry 0 staying untouched; a
 * row that throws leaves its earlier fields counted.
 */
#include "scan/row_count.h"

#include "failure/run_time_error.h"
#include "text/field_splitter.h"

namespace darvelo {

void countDataRow(std::string_view row, const Dialect& dialect,
                  std::span<std::uint64_t> filledCounts, std::uint64_t lineNumber) {
  const auto separatorByte = static_cast<char>(dialect.separator);
  const auto mark = static_cast<char>(fieldQuoteMark(dialect));
  std::size_t k = 0;
  for (;;) {
    ++k;
    const std::size_t separator = row.find(separatorByte);
    // In the last field `separator` is npos, so substr takes all that remains: "a,,b" split at
    // commas raises columns 1 and 3.
    if (!isEmptyField(row.substr(0, separator), mark)) {
      if (k >= filledCounts.size()) {
        throw RunTimeError(ErrorCode::indexOutOfRange, TablePlace{lineNumber, k});
      }
      ++filledCounts[k];
    }
    // Must precede remove_prefix: npos + 1 wraps to 0 and the loop would never end.
    if (separator == std::string_view::npos) return;
    row.remove_prefix(separator + 1);
  }
}

void countDataValues(std::span<const std::string_view> values,
                     std::span<std::uint64_t> filledCounts, std::uint64_t lineNumber) {
  for (std::size_t k = 1; k <= values.size(); ++k) {
    // Skipped before the bounds test, so surplus empty values never throw.
    if (values[k - 1].empty()) continue;
    if (k >= filledCounts.size()) {
      throw RunTimeError(ErrorCode::indexOutOfRange, TablePlace{lineNumber, k});
    }
    ++filledCounts[k];
  }
}

}  // namespace darvelo
