// The second pass over the work input file: the column tables, the stored header
// names, the per-column count of data rows holding a value, and the statistics body.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/channel_table.h"
#include "rules/line_writer.h"
#include "run/staging_copy.h"
#include "run/work_files.h"

namespace darvelo {

inline constexpr int maxHeaderCount = 16383;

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
inline constexpr std::uint64_t headerLineNumber = 1;

// Opens the work input file on the input channel, reading it by `rules` (those the
// first pass decided), and stores the fields of its header line as the header names;
// the file stays open after that line.
void storeHeaderNames(ChannelTable& channels, LineRules rules, ColumnTables& tables);
// Counts the remaining lines of the input channel as data rows, and their number,
// then closes it; the rows after the first are read from `clonedSource` when it is
// present and stays unchanged. Raises 62 when no data row follows the header line, 9
// for a value past the last column and 5 for an over-long line, placed at the first
// such row, and the line reader's other codes.
void countFilledFields(ChannelTable& channels, ColumnTables& tables,
                       const ClonedSource& clonedSource);
// Adds one data row, line `lineNumber` of the file, to `filledCounts` (indices 1 to
// size - 1); raises 9 for a non-empty field past the last column, placed at that
// line and the field's column.
void countDataRow(std::string_view row, std::span<std::uint64_t> filledCounts,
                  std::uint64_t lineNumber = 0);
// Writes the padded name and the count of every column to the statistics channel,
// then closes it. Raises 5 when a padded name would exceed the text limit.
void writeStatistics(LineWriter& writer, ChannelTable& channels, const ColumnTables& tables);

}  // namespace darvelo
