/*
 * Reads records whose quoted values may hold separators and line ends. The search takes bytes one
 * by one and tells which line ends are real; the record takes whole lines and gathers their
 * values. A record runs from startRecord through takeLine for each line to endRecord, and takeLine
 * returns true while a quoted value is still open. The values lie end to end in one string, and
 * views of them are made only in endRecord, since an append may move the string.
 */
#include "text/quoted_record.h"

#include "failure/run_time_error.h"
#include "text/field_splitter.h"
#include "text/line_rules.h"
#include "text/text_rules.h"

namespace darvelo {

QuotedLineEndSearch::QuotedLineEndSearch(const Dialect& dialect)
    : separator_(dialect.separator), quoteMark_(dialect.quoteMark), escape_(dialect.escape) {}

bool QuotedLineEndSearch::endsLine(unsigned char byte) {
  // NUL has to leave before the escape test, because an escape of 0 means none and would match it.
  if (byte == nulByte) return false;
  if (state_ == State::escapeInQuoted) {
    state_ = State::quoted;
    if (byte == quoteMark_ || byte == escape_) return false;
  }
  // A quote mark inside quotes closes the value or is the first of a pair, and only this byte
  // tells which. If it closed, the byte is handled below as plain, so a line end here counts.
  if (state_ == State::quoteInQuoted) {
    if (byte == quoteMark_) {
      state_ = State::quoted;
      return false;
    }
    state_ = State::plain;
  }
  if (state_ == State::quoted) {
    if (byte == quoteMark_) state_ = State::quoteInQuoted;
    if (byte == escape_) state_ = State::escapeInQuoted;
  } else if (byte == lfByte || byte == crByte) {
    return true;
  } else if (byte == separator_) {
    // Only at a field's start can a quote mark open a value; in a"b it is data.
    state_ = State::start;
  } else if (state_ == State::start && byte != blank) {
    state_ = byte == quoteMark_ ? State::quoted : State::plain;
  }
  return false;
}

QuotedRecord::QuotedRecord(const Dialect& dialect)
    : separator_(static_cast<char>(dialect.separator)),
      quoteMark_(static_cast<char>(dialect.quoteMark)),
      escape_(static_cast<char>(dialect.escape)),
      quotedStops_(1, quoteMark_),
      skipsBlanks_(separator_ != blank) {
  // Without an escape, 0 must stay out of the stops.
  if (escape_ != 0) quotedStops_ += escape_;
}

void QuotedRecord::startRecord() {
  values_.clear();
  valueEnds_.clear();
  state_ = FieldState::start;
}

void QuotedRecord::endRecord() {
  // The last field has no separator to end it.
  endField();
  fields_.clear();
  std::size_t valueStart = 0;
  for (const std::size_t valueEnd : valueEnds_) {
    fields_.push_back(
        trimSpaces(std::string_view(values_).substr(valueStart, valueEnd - valueStart)));
    valueStart = valueEnd;
  }
}

bool QuotedRecord::takeLine(std::string_view line, std::uint64_t lineNumber) {
  std::size_t k = 0;
  while (k < line.size()) {
    if (state_ == FieldState::start) {
      // Blanks before an opening quote mark are dropped, unless the blank is itself the separator.
      if (skipsBlanks_) k = std::min(line.find_first_not_of(blank, k), line.size());
      if (k == line.size()) break;
      if (line[k] == quoteMark_) {
        state_ = FieldState::quoted;
        openingLine_ = lineNumber;
        ++k;
      } else {
        state_ = FieldState::plain;
      }
    } else if (state_ == FieldState::quoted) {
      const std::size_t stop = std::min(line.find_first_of(quotedStops_, k), line.size());
      addToValue(line.substr(k, stop - k));
      if (stop == line.size()) break;
      // A quote mark before another, or the escape byte before either: the second.
      const bool escapes = line[stop] == escape_;
      const bool paired = stop + 1 < line.size() &&
                          (line[stop + 1] == quoteMark_ || (escapes && line[stop + 1] == escape_));
      // A pair adds its second byte, so a""b gives a"b. An escape before any other byte is kept as
      // data.
      if (paired || escapes) addToValue(line.substr(paired ? stop + 1 : stop, 1));
      if (!paired && !escapes) state_ = FieldState::afterQuote;
      k = stop + (paired ? 2 : 1);
    } else {
      // Also reached after a closing quote mark: "ab"c gives abc.
      const std::size_t cut = std::min(line.find(separator_, k), line.size());
      addToValue(line.substr(k, cut - k));
      if (cut == line.size()) break;
      endField();
      k = cut + 1;
    }
  }
  return state_ == FieldState::quoted;
}

// Only a quoted value can outgrow the limit: any other lies within one line.
void QuotedRecord::addToValue(std::string_view bytes) {
  values_.append(bytes);
  // The current value starts where the last one ended, so earlier fields do not count towards its
  // limit.
  const std::size_t valueStart = valueEnds_.empty() ? 0 : valueEnds_.back();
  if (values_.size() - valueStart > maxTextLength) {
    throw RunTimeError(ErrorCode::invalidFunctionCall, openValuePlace());
  }
}

void QuotedRecord::endField() {
  valueEnds_.push_back(values_.size());
  state_ = FieldState::start;
}

}  // namespace darvelo
