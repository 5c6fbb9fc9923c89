// Reading the records of an input file whose fields may be quoted: its lines read by
// the input file, their fields by the quoted record's rules (quoted_record.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/input_file.h"
#include "text/dialect.h"
#include "text/line_rules.h"
#include "text/quoted_record.h"

namespace darvelo {

// Return the rules of the file as decideLineRules does, with one difference: the
// first line end outside the quote marks of `dialect` decides, an LF alone giving LF
// line ends and a CR the CR rules; without one, decideLineRules' rule holds. Reading
// starts again at the header line by them. Raises what decideLineRules raises.
// REQUIRES: nothing has been read yet; the header is the file's first line.
LineRules decideQuotedLineRules(InputFile& input, const Dialect& dialect = {});

class QuotedRecordReader {
 public:
  // Reads by the separator, the quote mark and the escape byte of `dialect`.
  explicit QuotedRecordReader(const Dialect& dialect = {}) : record_(dialect) {}

  // Reads the record that starts at the input's next byte, line `firstLine` of the
  // file, and returns the number of lines it takes. Each line is read whole by
  // readLine before its fields are looked at, so readLine's failures of a line come
  // first: 62 when no byte is left, 5 for a line over 32,766 bytes (placed at that
  // line). Raises 5 for a value longer than 32,767 bytes as collected (before the
  // trim) and 62 for a quoted value still open at the end of the data, both placed at
  // the line of its opening quote mark and the number of its field in the record.
  std::uint64_t readRecord(InputFile& input, std::uint64_t firstLine);

  // The values of the record read last, in order, at least one; they stay valid until
  // the next readRecord.
  std::span<const std::string_view> fields() const { return record_.fields(); }

 private:
  QuotedRecord record_;
  std::string line_;
};

}  // namespace darvelo
