#include "text/quoted_record.h"

#include "text/field_splitter.h"
#include "failure/run_time_error.h"
#include "text/text_rules.h"

namespace darvelo {

LineRules decideQuotedLineRules(InputFile& input, unsigned char separator) {
  LineRules rules = input.decideLineRules();
  enum class State { start, plain, quoted, quoteInQuoted };
  State state = State::start;
  for (unsigned char byte; input.readByte(byte);) {
    if (byte == nulByte) continue;
    if (state == State::quoteInQuoted) {
      if (byte == quoteMark) {
        state = State::quoted;
        continue;
      }
      state = State::plain;
    }
    if (state == State::quoted) {
      if (byte == quoteMark) state = State::quoteInQuoted;
    } else if (byte == lfByte || byte == crByte) {
      rules.lfEndsLines = byte == lfByte;
      break;
    } else if (byte == separator) {
      state = State::start;
    } else if (state == State::start && byte != blank) {
      state = byte == quoteMark ? State::quoted : State::plain;
    }
  }
  input.startReadingBy(rules);
  return rules;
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
    fields_.push_back(trimSpaces(std::string_view(values_).substr(valueStart, valueEnd - valueStart)));
    valueStart = valueEnd;
  }
  return lineNumber - firstLine + 1;
}

void QuotedRecordReader::takeLine(std::string_view line, std::uint64_t lineNumber) {
  std::size_t k = 0;
  while (k < line.size()) {
    if (state_ == FieldState::start) {
      k = std::min(line.find_first_not_of(blank, k), line.size());
      if (k == line.size()) break;
      if (line[k] == quoteMark) {
        state_ = FieldState::quoted;
        openingLine_ = lineNumber;
        ++k;
      } else {
        state_ = FieldState::plain;
      }
    } else if (state_ == FieldState::quoted) {
      const std::size_t mark = std::min(line.find(quoteMark, k), line.size());
      addToValue(line.substr(k, mark - k));
      if (mark == line.size()) break;
      const bool doubled = mark + 1 < line.size() && line[mark + 1] == quoteMark;
      if (doubled) addToValue(line.substr(mark, 1));
      if (!doubled) state_ = FieldState::afterQuote;
      k = mark + (doubled ? 2 : 1);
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
