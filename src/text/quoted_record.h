// Reading a table whose fields may be quoted: a field whose first byte past its
// leading blanks is the dialect's quote mark runs to the next quote mark that is not
// doubled (a doubled one stands for one), across separators and line ends, and the
// bytes after it up to the next separator or line end are added as they are; any
// other field is taken up to the next separator or line end, quote marks kept. With
// an escape byte, that byte before the quote mark or before itself inside a quoted
// value stands for the byte after it; anywhere else it is a byte like any other. Each
// value is then blank-trimmed. A line end inside a quoted value continues the record
// on the next line and stands in the value as one LF. With a blank as separator, no
// field has leading blanks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/input_file.h"
#include "text/dialect.h"
#include "text/line_rules.h"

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
  explicit QuotedRecordReader(const Dialect& dialect = {});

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
  std::span<const std::string_view> fields() const { return fields_; }

 private:
  enum class FieldState { start, plain, quoted, afterQuote };
  void takeLine(std::string_view line, std::uint64_t lineNumber);
  void addToValue(std::string_view bytes);
  void endField();

  char separator_;
  char quoteMark_;
  char escape_;
  std::string quotedStops_;  // the bytes a quoted value's run of plain bytes stops at
  bool skipsBlanks_;         // fields may have leading blanks: the separator is none
  std::string line_;
  std::string values_;                  // the record's values, one after another
  std::vector<std::size_t> valueEnds_;  // where each value ends in values_
  std::vector<std::string_view> fields_;
  FieldState state_ = FieldState::start;
  std::uint64_t openingLine_ = 0;  // the line of the open quoted value's quote mark
};

}  // namespace darvelo
