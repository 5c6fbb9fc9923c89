#include "text/quoted_record.h"

#include "failure/run_time_error.h"
#include "text/field_splitter.h"
#include "text/text_rules.h"

namespace darvelo {

LineRules decideQuotedLineRules(InputFile& input, const Dialect& dialect) {
  LineRules rules = input.decideLineRules();
  enum class State { start, plain, quoted, quoteInQuoted, escapeInQuoted };
  const unsigned char mark = dialect.quoteMark;
  const unsigned char escape = dialect.escape;
  State state = State::start;
  for (unsigned char byte; input.readByte(byte);) {
    if (byte == nulByte) continue;
    if (state == State::escapeInQuoted) {
      state = State::quoted;
      if (byte == mark || byte == escape) continue;
    }
    if (state == State::quoteInQuoted) {
      if (byte == mark) {
        state = State::quoted;
        continue;
      }
      state = State::plain;
    }
    if (state == State::quoted) {
      if (byte == mark) state = State::quoteInQuoted;
      if (byte == escape) state = State::escapeInQuoted;
    } else if (byte == lfByte || byte == crByte) {
      rules.lfEndsLines = byte == lfByte;
      break;
    } else if (byte == dialect.separator) {
      state = State::start;
    } else if (state == State::start && byte != blank) {
      state = byte == mark ? State::quoted : State::plain;
    }
  }
  input.startReadingBy(rules);
  return rules;
}

QuotedRecordReader::QuotedRecordReader(const Dialect& dialect)
    : separator_(static_cast<char>(dialect.separator)),
      quoteMark_(static_cast<char>(dialect.quoteMark)),
      escape_(static_cast<char>(dialect.escape)),
      quotedStops_(1, quoteMark_),
      skipsBlanks_(separator_ != blank) {
  if (escape_ != 0) quotedStops_ += escape_;
}

std::uint64_t QuotedRecordReader::readRecord(InputFile& input, std::uint64_t firstLine) {
  values_.clear();
  valueEnds_.clear();
  state_ = FieldState::start;
  std::uint64_t lineNumber = firstLine;
  input.readLine(line_, lineNumber);
  takeLine(line_, lineNumber);
  while (state_ == FieldState::quoted) {
    const TablePlace opening{openingLine_, valueEnds_.size() + 1};
    if (input.atEndOfFile()) throw RunTimeError(ErrorCode::inputPastEnd, opening);
    addToValue("\n");
    input.readLine(line_, ++lineNumber);
    takeLine(line_, lineNumber);
  }
  endField();
  fields_.clear();
  std::size_t valueStart = 0;
  for (const std::size_t valueEnd : valueEnds_) {
    fields_.push_back(
        trimSpaces(std::string_view(values_).substr(valueStart, valueEnd - valueStart)));
    valueStart = valueEnd;
  }
  return lineNumber - firstLine + 1;
}

void QuotedRecordReader::takeLine(std::string_view line, std::uint64_t lineNumber) {
  std::size_t k = 0;
  while (k < line.size()) {
    if (state_ == FieldState::start) {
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
      if (paired || escapes) addToValue(line.substr(paired ? stop + 1 : stop, 1));
      if (!paired && !escapes) state_ = FieldState::afterQuote;
      k = stop + (paired ? 2 : 1);
    } else {
      const std::size_t cut = std::min(line.find(separator_, k), line.size());
      addToValue(line.substr(k, cut - k));
      if (cut == line.size()) break;
      endField();
      k = cut + 1;
    }
  }
}

// Only a quoted value can outgrow the limit: any other lies within one line.
void QuotedRecordReader::addToValue(std::string_view bytes) {
  values_.append(bytes);
  const std::size_t valueStart = valueEnds_.empty() ? 0 : valueEnds_.back();
  if (values_.size() - valueStart > maxTextLength) {
    throw RunTimeError(ErrorCode::invalidFunctionCall,
                       TablePlace{openingLine_, valueEnds_.size() + 1});
  }
}

void QuotedRecordReader::endField() {
  valueEnds_.push_back(values_.size());
  state_ = FieldState::start;
}

}  // namespace darvelo
