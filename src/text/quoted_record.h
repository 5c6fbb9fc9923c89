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

#include "failure/run_time_error.h"
#include "text/dialect.h"

namespace darvelo {

// Finds the first line end outside the quote marks of a dialect in the bytes of a
// file handed over one at a time from its start (NULs among them are skipped).
class QuotedLineEndSearch {
 public:
  explicit QuotedLineEndSearch(const Dialect& dialect);
  // Return true when `byte`, the next byte of the file, is an LF or CR outside the
  // quote marks: the first one, as long as the caller stops there.
  bool endsLine(unsigned char byte);

 private:
  enum class State { start, plain, quoted, quoteInQuoted, escapeInQuoted };
  unsigned char separator_;
  unsigned char quoteMark_;
  unsigned char escape_;
  State state_ = State::start;
};

// One record built from the lines the caller reads for it: startRecord, then
// takeLine for its first line and, while it returns true, takeLineEnd and takeLine
// for the next line; endRecord ends it.
class QuotedRecord {
 public:
  // Reads by the separator, the quote mark and the escape byte of `dialect`.
  explicit QuotedRecord(const Dialect& dialect = {});

  void startRecord();
  // Adds the fields of `line`, line `lineNumber` of the file, to the record; return
  // true when a quoted value is still open at its end, so the record goes on with the
  // next line. Raises 5 for a value longer than 32,767 bytes as collected (before the
  // trim), placed at openValuePlace().
  bool takeLine(std::string_view line, std::uint64_t lineNumber);
  // Adds the line end inside the open quoted value, as one LF; raises 5 as takeLine.
  void takeLineEnd() { addToValue("\n"); }
  // Where the open quoted value stands: the line of its opening quote mark and the
  // number of its field in the record.
  TablePlace openValuePlace() const { return {openingLine_, valueEnds_.size() + 1}; }
  // Ends the record: fields() then gives its values.
  void endRecord();

  // The values of the record ended last, in order, at least one; they stay valid
  // until the next startRecord.
  std::span<const std::string_view> fields() const { return fields_; }

 private:
  enum class FieldState { start, plain, quoted, afterQuote };
  void addToValue(std::string_view bytes);
  void endField();

  char separator_;
  char quoteMark_;
  char escape_;
  std::string quotedStops_;             // the bytes a quoted value's run of plain bytes stops at
  bool skipsBlanks_;                    // fields may have leading blanks: the separator is none
  std::string values_;                  // the record's values, one after another
  std::vector<std::size_t> valueEnds_;  // where each value ends in values_
  std::vector<std::string_view> fields_;
  FieldState state_ = FieldState::start;
  std::uint64_t openingLine_ = 0;  // the line of the open quoted value's quote mark
};

}  // namespace darvelo
