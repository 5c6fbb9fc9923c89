// The second pass over the work input file: its header line into the stored header
// names, its data rows into the per-column counts and the number of data rows.
#pragma once

#include <cstdint>

#include "rules/channel_table.h"
#include "rules/dialect.h"
#include "run/column_tables.h"
#include "run/staging_copy.h"

namespace darvelo {

// Return the file's line number of the header line: the lines `dialect` skips come
// first.
std::uint64_t headerLineOf(const Dialect& dialect);
// Reads and drops the lines before the header line. Raises what readLine raises: 62
// when the data ends among them, 5 for an over-long one.
void skipLinesBeforeHeader(InputFile& input, const Dialect& dialect);

// Opens the work input file on the input channel, reading it by `rules` (those the
// first pass decided), and stores the fields of its header line, split by `dialect`,
// as the header names; the file stays open after that line.
void storeHeaderNames(ChannelTable& channels, LineRules rules, const Dialect& dialect,
                      ColumnTables& tables);
// Counts the remaining lines of the input channel as data rows split by `dialect`, and
// their number, then closes it; the rows after the first are read from `clonedSource`
// when it is present and stays unchanged. Raises 62 when no data row follows the
// header line, 9 for a value past the last column and 5 for an over-long line, placed
// at the first such row, and the line reader's other codes.
void countFilledFields(ChannelTable& channels, const Dialect& dialect, ColumnTables& tables,
                       const ClonedSource& clonedSource);

}  // namespace darvelo
