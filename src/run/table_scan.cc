#include "run/table_scan.h"

#include "rules/break_request.h"
#include "rules/field_splitter.h"
#include "rules/run_time_error.h"
#include "run/work_files.h"
#include "scan/parallel_row_scan.h"
#include "scan/row_count.h"
#include "scan/scan_progress.h"

namespace darvelo {

std::uint64_t headerLineOf(const Dialect& dialect) { return std::uint64_t{dialect.skip} + 1; }

void skipLinesBeforeHeader(InputFile& input, const Dialect& dialect) {
  std::string line;
  for (std::uint64_t lineNumber = 1; lineNumber < headerLineOf(dialect); ++lineNumber) {
    input.readLine(line, lineNumber);
  }
}

void storeHeaderNames(ChannelTable& channels, LineRules rules, const Dialect& dialect,
                      ColumnTables& tables) {
  channels.openInput(inputChannel, workInputName);
  InputFile& input = channels.input(inputChannel);
  input.startReadingBy(rules);
  skipLinesBeforeHeader(input, dialect);
  std::string headerLine;
  input.readLine(headerLine, headerLineOf(dialect));
  FieldSplitter splitter(headerLine, dialect);
  std::size_t k = 0;
  for (std::string_view field; splitter.nextField(field);) {
    ++k;
    if (k >= tables.headerNames.size()) throw RunTimeError(ErrorCode::indexOutOfRange);
    tables.headerNames[k] = field;
    if (field.size() > tables.longestNameLength) tables.longestNameLength = field.size();
  }
}

namespace {

// A clone's rows are read from its source, whose pages are usually in memory while
// the clone's are not yet: from the offset `input` has reached, by its line rules.
// Return false, leaving the counts alone, when the source changed in the meantime.
bool countFromClonedSource(const ClonedSource& source, const InputFile& input,
                           const Dialect& dialect, std::uint64_t dataSize, std::uint64_t firstLine,
                           ColumnTables& tables,
                           ScanProgress& progress) {
  std::vector<std::uint64_t> counts = tables.filledCounts;
  InputFile rows(source.handle(), input.nextOffset(), HandleUse::shared, input.lineRules());
  const std::uint64_t rowCount =
      countRemainingRows(rows, dialect, dataSize, firstLine, counts, progress);
  if (!source.unchanged()) return false;
  tables.filledCounts = std::move(counts);
  tables.dataRowCount += rowCount;
  return true;
}

}  // namespace

void countFilledFields(ChannelTable& channels, const Dialect& dialect, ColumnTables& tables,
                       const ClonedSource& clonedSource) {
  const std::uint64_t firstDataLine = headerLineOf(dialect) + 1;
  InputFile& input = channels.input(inputChannel);
  std::uint64_t dataSize = 0;
  // An unknown size only costs the parallel slices and the share on the display.
  platform::fileSize(input.handle(), dataSize);
  ScanProgress progress(dataSize);
  checkForBreak();
  // The first data row is read unconditionally: a header line alone raises 62.
  std::string row;
  input.readLine(row, firstDataLine);
  countDataRow(row, dialect, tables.filledCounts, firstDataLine);
  tables.dataRowCount = 1;
  const bool fromSource = clonedSource.present() && input.morePending() &&
                          countFromClonedSource(clonedSource, input, dialect, dataSize,
                                                firstDataLine + 1, tables, progress);
  if (!fromSource) {
    tables.dataRowCount += countRemainingRows(input, dialect, dataSize, firstDataLine + 1,
                                              tables.filledCounts, progress);
  }
  progress.finish();
  channels.closeChannel(inputChannel);
}

}  // namespace darvelo
