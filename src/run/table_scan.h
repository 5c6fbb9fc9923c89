// The second pass over the work input file: its header line into the stored header
// names, its data rows into the per-column counts and the number of data rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/channel_table.h"
#include "files/work_input.h"
#include "run/staging_copy.h"
#include "scan/column_tables.h"
#include "scan/parallel_row_scan.h"
#include "scan/scan_progress.h"
#include "text/dialect.h"

namespace darvelo {

// Return the file's line number of the header line: the lines `dialect` skips come
// first.
std::uint64_t headerLineOf(const Dialect& dialect);
// Reads and drops the lines before the header line. Raises what readLine raises: 62
// when the data ends among them, 5 for an over-long one.
void skipLinesBeforeHeader(InputFile& input, const Dialect& dialect);
// Return the line rules of the file as `dialect` decides them: under --quotes
// without skipped lines by the first line end outside quote marks. Reading starts
// again at the file's first line. REQUIRES: nothing has been read yet.
LineRules decideLineRules(InputFile& input, const Dialect& dialect);
// Reads the header from the input's next byte, the header line, by `dialect`: that
// line split by the field rule, or under --quotes the record that starts there; gives
// each field to `takeField` in order and returns the line after the header. Stores in
// `headerBytes`, when given, the line as read, under --quotes the values joined by
// the separator. Raises what readLine and QuotedRecordReader::readRecord raise.
std::uint64_t readHeaderFields(InputFile& input, const Dialect& dialect,
                               const std::function<void(std::string_view)>& takeField,
                               std::string* headerBytes = nullptr);

// Opens the work input on the input channel, reading it by `rules` (those the first
// pass decided), and stores the fields of its header, read by `dialect`, as the header
// names; the input stays open after the header. Return the line of the first data row.
std::uint64_t storeHeaderNames(ChannelTable& channels, const WorkInput& workInput, LineRules rules,
                               const Dialect& dialect, ColumnTables& tables);
// How the data rows are counted: the parallel scan's slices, and its progress display.
// A table read among many at once counts on its own thread and shows no display.
struct RowCountingPlan {
  SlicePlan slices;
  ProgressDisplay display = ProgressDisplay::onTerminal;
};

// Counts the remaining lines of the input channel as data rows read by `dialect`
// (under --quotes its records), the first at line `firstDataLine`, and their number,
// then closes it; the rows after the first are read from `clonedSource` when it is
// present and stays unchanged. Raises 62 when no data row follows the header, 9 for a
// value past the last column and 5 for an over-long line, placed at the first such
// row, and the line reader's other codes.
void countFilledFields(ChannelTable& channels, const Dialect& dialect, ColumnTables& tables,
                       const ClonedSource& clonedSource, std::uint64_t firstDataLine,
                       const RowCountingPlan& plan = {});

}  // namespace darvelo
