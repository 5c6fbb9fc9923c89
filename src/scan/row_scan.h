// Counts data rows straight from an input file's read buffer, or from mapped windows
// of its file: whole clean rows by the block path, every row that holds a byte needing
// the exact line rules (NUL, byte 26, a lone LF under the CR rules, a row that does not
// fit the buffer) by readLine and countDataRow. The input's line rules decide which
// bytes end rows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "files/input_file.h"
#include "scan/mapped_windows.h"
#include "text/dialect.h"

namespace darvelo {

// Called before each block with the offset of the next unread byte; return false to
// stop the scan there.
using BlockHook = std::function<bool(std::uint64_t nextOffset)>;

// The rows a scan has counted, the first of them line `firstLine` of the file, and
// the line ends inside their quoted values, each of which adds a line to its row.
struct RowTally {
  std::uint64_t firstLine = 0;
  std::uint64_t rows = 0;
  std::uint64_t linesInValues = 0;
  std::uint64_t nextLine() const { return firstLine + rows + linesInValues; }
};

// The stretch a scan reads: from the input's next byte (the start of a row), the rows
// that start before `end`, `beforeBlock` called before each block. With `windows` over
// the input's file, clean rows are read from them where they cover the file, and the
// rest through the input.
struct RowSlice {
  InputFile& input;
  std::uint64_t end;
  const BlockHook& beforeBlock;
  MappedWindows* windows = nullptr;
};

// Counts the rows of `slice` to the end of the data, split by `dialect`, into `counts`
// and `tally`. `counts` holds the columns 1 to headerCount and one more entry, zero,
// that takes values past the last column. Raises what readLine and countDataRow raise,
// for the first failing row in file order, placed by `tally`. Return false when
// `beforeBlock` stopped the scan.
bool countRows(const RowSlice& slice, const Dialect& dialect, std::span<std::uint64_t> counts,
               RowTally& tally);
// Which records countQuotedRows takes: all, or the regular ones up to the first that
// is not (see quoted_block_scan.h).
enum class QuotedRecords { all, regularOnly };

// The same for the records of the quoted reading by `dialect`'s separator, each read
// whole before it is counted: its 5 or 62 comes before its 9, and a 9 is placed at the
// line where the record starts. With QuotedRecords::regularOnly, return false at the
// first record that is not regular, before it.
bool countQuotedRows(const RowSlice& slice, const Dialect& dialect, std::span<std::uint64_t> counts,
                     RowTally& tally, QuotedRecords which = QuotedRecords::all);

}  // namespace darvelo
