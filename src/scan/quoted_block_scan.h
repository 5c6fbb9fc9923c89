// The block path of the data rows under --quotes: whole records taken straight from
// the read buffer where the quote parity of each byte is the quoted reading's state.
// That holds for a regular record: each quote mark that the parity opens directly
// follows a separator, a line start or a quote mark that closes, and each one that
// closes is directly followed by a separator, a line end or a quote mark. Every other
// record goes to the exact reader.
#pragma once

#include <cstdint>
#include <span>

#include "scan/byte_classifiers.h"
#include "scan/row_block_scan.h"
#include "text/dialect.h"

namespace darvelo {

struct RegularRecords {
  const unsigned char* next;  // the start of the record after the last one counted
  std::uint64_t records;
  std::uint64_t linesInValues;  // the line ends inside their quoted values
  bool irregularNext;           // the next record is not for this path
};

// Counts the records of `rows`, the first line `into.firstLine`, read by `dialect`'s
// separator, whose rows `rows.ends` ends (RowEnds::cr or RowEnds::lf) and whose last
// line end stands before `rows.to`, up to the first record that is not regular, holds a
// NUL, a byte 26, a CR right after an LF that the CR rules keep as data, a CR under
// RowEnds::lf, or may be longer than a line can be.
// `into.columns` holds the columns 1 to headerCount and one more entry. Raises 9 for the
// first counted record with a value past the last column, placed at the line where it
// starts and the field's number. REQUIRES: `rows.from` starts a record.
RegularRecords countRegularRecords(const RowBytes& rows, const Dialect& dialect,
                                   const RowCounts& into,
                                   ByteClassifier classifier = ByteClassifier::fastest);

}  // namespace darvelo
