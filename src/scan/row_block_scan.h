// The block path of the data-row scan: whole rows taken straight from the read
// buffer, their bytes classified 32 or 16 at a time by the byte classifiers (AVX2 where
// the processor has it, else SSE2, else one by one), their fields counted per column.
#pragma once

#include <cstdint>
#include <span>

#include "scan/byte_classifiers.h"
#include "text/dialect.h"

namespace darvelo {

// Rows in memory for a block path: from `from`, the start of a line, up to `to`, their
// rows ended by `ends`. The byte before `from` and the 64 bytes after `to` can be read.
struct RowBytes {
  const unsigned char* from;
  const unsigned char* to;
  RowEnds ends;
};

// Where rows are counted: per-column counts (each function says which entries), the
// first row being line `firstLine` of the file.
struct RowCounts {
  std::span<std::uint64_t> columns;
  std::uint64_t firstLine;
};

// Return the first byte in [from, to) that only the exact line reader may take: a
// NUL, a byte 26, with RowEnds::cr an LF that does not directly follow a CR, with
// RowEnds::lf a CR, or a byte of a row that may be longer than a line can be (rows
// under 32,700 bytes never are); `to` when there is none. REQUIRES: `from` starts a
// line; the byte before it and the 64 bytes after `to` can be read.
const unsigned char* findIrregularByte(const unsigned char* from, const unsigned char* to,
                                       RowEnds ends,
                                       ByteClassifier classifier = ByteClassifier::fastest);

// Return the byte that ends the last line ending in [from, to): its CR (also when an
// LF follows it), or a lone LF where LF ends rows; nullptr when there is none.
// REQUIRES: `from` starts a line.
const unsigned char* findLastLineEnd(const unsigned char* from, const unsigned char* to,
                                     RowEnds ends);

// True where countCleanRows reads each byte once, for the bytes only the exact line
// reader may take and for the counts alike (AVX2 with fast bit gathers). Elsewhere it
// reads a stretch twice, and bytes that change in between (a mapped file cut short
// meanwhile) would be counted unchecked.
bool countsInOnePass();

struct CleanRows {
  const unsigned char* next;  // the start of the row after the last one counted
  std::uint64_t rows;
};

// Counts the rows of `rows`, the first line `into.firstLine`, split by `dialect`, that
// end before `rows.to` and before the first byte findIrregularByte stops at, and returns
// the start of the row after them and their number; `rows.from` and no rows when there
// is none.
// `into.columns` holds the columns 1 to headerCount and one more entry, zero, that
// catches values past the last column. Raises 9 for the first row with a value past the
// last column, placed as countDataRow places it.
CleanRows countCleanRows(const RowBytes& rows, const Dialect& dialect, const RowCounts& into,
                         ByteClassifier classifier = ByteClassifier::fastest);

// Under --quotes, the same for the rows (their ends RowEnds::cr or RowEnds::lf) up to
// the first with a quote mark neither first nor last in its field, or with a separator
// or a line end inside quote marks by their parity from `rows.from`: the rows before it
// read alike by both readings. A failure is placed as the quoted reading places it. Only
// where countsInOnePass(); elsewhere it counts nothing.
CleanRows countPlainlyQuotedRows(const RowBytes& rows, const Dialect& dialect,
                                 const RowCounts& into);

}  // namespace darvelo
