// The second pass over the work input file: the column tables, the stored header
// names, the per-column count of data rows holding a value, and the statistics body.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/channel_table.h"
#include "textio/line_writer.h"
#include "textio/staging_copy.h"

namespace darvelo {

inline constexpr int maxHeaderCount = 16383;
inline constexpr std::string_view workInputName = "DARVELO.INP";

// Index 0 of both tables is never used; the columns are 1 to headerCount.
struct ColumnTables {
  std::vector<std::string> headerNames;
  std::vector<std::uint64_t> filledCounts;
  std::size_t longestNameLength = 0;
  std::uint64_t dataRowCount = 0;  // every line after the header line, empty ones too
  int headerCount() const { return static_cast<int>(headerNames.size()) - 1; }
};

// Return empty tables for the columns 1 to `headerCount`; raises 9 when
// `headerCount` exceeds 16,383.
ColumnTables createTables(int headerCount);
// Opens the work input file on the input channel and stores the fields of its first
// line as the header names; the file stays open after that line.
void storeHeaderNames(ChannelTable& channels, ColumnTables& tables);
// Counts the remaining lines of the input channel as data rows, then closes it; the
// rows after the first are read from `clonedSource` when it is present and stays
// unchanged. Raises 62 when no data row follows the header line, 9 for a value past
// the last column, and the line reader's codes.
void countFilledFields(ChannelTable& channels, ColumnTables& tables,
                       const ClonedSource& clonedSource);
// Adds one data row to `filledCounts` (indices 1 to size - 1); raises 9 for a
// non-empty field past the last column.
void countDataRow(std::string_view row, std::span<std::uint64_t> filledCounts);
// Writes the padded name and the count of every column to the statistics channel,
// then closes it. Raises 5 when a padded name would exceed the text limit.
void writeStatistics(LineWriter& writer, ChannelTable& channels, const ColumnTables& tables);

}  // namespace darvelo
