#include "run/table_scan.h"

#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/quoted_record_reader.h"
#include "files/work_files.h"
#include "scan/parallel_row_scan.h"
#include "scan/row_count.h"
#include "scan/scan_progress.h"
#include "text/field_splitter.h"

namespace darvelo {

std::uint64_t headerLineOf(const Dialect& dialect) { return std::uint64_t{dialect.skip} + 1; }

void skipLinesBeforeHeader(InputFile& input, const Dialect& dialect) {
  std::string line;
  for (std::uint64_t lineNumber = 1; lineNumber < headerLineOf(dialect); ++lineNumber) {
    input.readLine(line, lineNumber);
  }
}

LineRules decideLineRules(InputFile& input, const Dialect& dialect) {
  if (dialect.quotes && dialect.skip == 0) return decideQuotedLineRules(input, dialect);
  return input.decideLineRules();
}

std::uint64_t readHeaderFields(InputFile& input, const Dialect& dialect,
                               const std::function<void(std::string_view)>& takeField,
                               std::string* headerBytes) {
  const std::uint64_t headerLine = headerLineOf(dialect);
  std::string line;
  if (dialect.quotes) {
    QuotedRecordReader reader(dialect);
    const std::uint64_t lines = reader.readRecord(input, headerLine);
    for (const std::string_view& field : reader.fields()) {
      if (&field != &reader.fields().front()) line += static_cast<char>(dialect.separator);
      line += field;
      takeField(field);
    }
    if (headerBytes) *headerBytes = std::move(line);
    return headerLine + lines;
  }
  input.readLine(line, headerLine);
  FieldSplitter splitter(line, dialect);
  for (std::string_view field; splitter.nextField(field);) takeField(field);
  if (headerBytes) *headerBytes = std::move(line);
  return headerLine + 1;
}

std::uint64_t storeHeaderNames(ChannelTable& channels, const WorkInput& workInput, LineRules rules,
                               const Dialect& dialect, ColumnTables& tables) {
  workInput.openOn(channels, inputChannel);
  InputFile& input = channels.input(inputChannel);
  input.startReadingBy(rules);
  skipLinesBeforeHeader(input, dialect);
  std::size_t k = 0;
  return readHeaderFields(input, dialect, [&](std::string_view field) {
    ++k;
    if (k >= tables.headerNames.size()) throw RunTimeError(ErrorCode::indexOutOfRange);
    tables.headerNames[k] = field;
    if (field.size() > tables.longestNameLength) tables.longestNameLength = field.size();
  });
}

namespace {

// What counting the rows after the first reads and writes: the work input file and its
// size, how its rows are read, the tables their counts go to, the progress shown, the
// slices.
struct RowCounting {
  ScanData data;
  const Dialect& dialect;
  ColumnTables& tables;
  ScanProgress& progress;
  const SlicePlan& slices;
};

// A clone's rows are read from its source, whose pages are usually in memory while
// the clone's are not yet: from the offset the input has reached, by its line rules,
// the first at line `firstLine`. Return false, leaving the counts alone, when the source
// changed in the meantime.
bool countFromClonedSource(const ClonedSource& source, const RowCounting& counting,
                           std::uint64_t firstLine) {
  const InputFile& input = counting.data.input;
  ColumnTables& tables = counting.tables;
  std::vector<std::uint64_t> counts = tables.filledCounts;
  InputFile rows(source.handle(), input.nextOffset(), HandleUse::shared, input.lineRules());
  const std::uint64_t rowCount =
      countRemainingRows({rows, counting.data.size}, counting.dialect, {counts, firstLine},
                         counting.progress, counting.slices);
  if (!source.unchanged()) return false;
  tables.filledCounts = std::move(counts);
  tables.dataRowCount += rowCount;
  return true;
}

// Counts the data row at line `line`; return the line after it.
std::uint64_t countFirstDataRow(InputFile& input, const Dialect& dialect, std::uint64_t line,
                                ColumnTables& tables) {
  if (dialect.quotes) {
    QuotedRecordReader reader(dialect);
    const std::uint64_t lines = reader.readRecord(input, line);
    countDataValues(reader.fields(), tables.filledCounts, line);
    return line + lines;
  }
  std::string row;
  input.readLine(row, line);
  countDataRow(row, dialect, tables.filledCounts, line);
  return line + 1;
}

}  // namespace

void countFilledFields(ChannelTable& channels, const Dialect& dialect, ColumnTables& tables,
                       const ClonedSource& clonedSource, std::uint64_t firstDataLine,
                       const RowCountingPlan& plan) {
  InputFile& input = channels.input(inputChannel);
  std::uint64_t dataSize = 0;
  // An unknown size only costs the parallel slices and the share on the display.
  platform::fileSize(input.handle(), dataSize);
  ScanProgress progress(dataSize, plan.display);
  checkForBreak();
  // The first data row is read unconditionally: a header alone raises 62.
  const std::uint64_t nextLine = countFirstDataRow(input, dialect, firstDataLine, tables);
  tables.dataRowCount = 1;
  const RowCounting counting{{input, dataSize}, dialect, tables, progress, plan.slices};
  const bool fromSource = clonedSource.present() && input.morePending() &&
                          countFromClonedSource(clonedSource, counting, nextLine);
  if (!fromSource) {
    tables.dataRowCount += countRemainingRows(
        counting.data, dialect, {tables.filledCounts, nextLine}, progress, plan.slices);
  }
  progress.finish();
  channels.closeChannel(inputChannel);
}

}  // namespace darvelo
