/*
 * Collects a record that may span several lines by feeding whole lines to record_ until it wants
 * no more; how lines end is settled beforehand by a search through the file.
 */
#include "files/quoted_record_reader.h"

#include "failure/run_time_error.h"

namespace darvelo {

LineRules decideQuotedLineRules(InputFile& input, const Dialect& dialect) {
  LineRules rules = input.decideLineRules();
  QuotedLineEndSearch search(dialect);
  for (unsigned char byte; input.readByte(byte);) {
    if (search.endsLine(byte)) {
      rules.lfEndsLines = byte == lfByte;
      break;
    }
  }
  input.startReadingBy(rules);
  return rules;
}

std::uint64_t QuotedRecordReader::readRecord(InputFile& input, std::uint64_t firstLine) {
  record_.startRecord();
  std::uint64_t lineNumber = firstLine;
  input.readLine(line_, lineNumber);
  while (record_.takeLine(line_, lineNumber)) {
    if (input.atEndOfFile()) throw RunTimeError(ErrorCode::inputPastEnd, record_.openValuePlace());
    record_.takeLineEnd();
    input.readLine(line_, ++lineNumber);
  }
  record_.endRecord();
  return lineNumber - firstLine + 1;
}

}  // namespace darvelo
