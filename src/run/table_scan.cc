#include "run/table_scan.h"

#include "rules/break_request.h"
#include "rules/run_time_error.h"
#include "rules/text_rules.h"
#include "run/field_splitter.h"
#include "run/parallel_row_scan.h"
#include "run/scan_progress.h"

namespace darvelo {

ColumnTables createTables(int headerCount) {
  if (headerCount > maxHeaderCount) throw RunTimeError(ErrorCode::indexOutOfRange);
  ColumnTables tables;
  tables.headerNames.resize(static_cast<std::size_t>(headerCount) + 1);
  tables.filledCounts.resize(static_cast<std::size_t>(headerCount) + 1);
  return tables;
}

void storeHeaderNames(ChannelTable& channels, LineRules rules, ColumnTables& tables) {
  channels.openInput(inputChannel, workInputName);
  InputFile& input = channels.input(inputChannel);
  input.startReadingBy(rules);
  std::string headerLine;
  input.readLine(headerLine, headerLineNumber);
  FieldSplitter splitter(headerLine);
  std::size_t k = 0;
  for (std::string_view field; splitter.nextField(field);) {
    ++k;
    if (k >= tables.headerNames.size()) throw RunTimeError(ErrorCode::indexOutOfRange);
    tables.headerNames[k] = field;
    if (field.size() > tables.longestNameLength) tables.longestNameLength = field.size();
  }
}

void countDataRow(std::string_view row, std::span<std::uint64_t> filledCounts,
                  std::uint64_t lineNumber) {
  std::size_t k = 0;
  for (;;) {
    ++k;
    const std::size_t separator = row.find(fieldSeparator);
    if (!isEmptyField(row.substr(0, separator))) {
      if (k >= filledCounts.size()) {
        throw RunTimeError(ErrorCode::indexOutOfRange, TablePlace{lineNumber, k});
      }
      ++filledCounts[k];
    }
    if (separator == std::string_view::npos) return;
    row.remove_prefix(separator + 1);
  }
}

namespace {

constexpr std::uint64_t firstDataLine = headerLineNumber + 1;

// A clone's rows are read from its source, whose pages are usually in memory while
// the clone's are not yet: from the offset `input` has reached, by its line rules.
// Return false, leaving the counts alone, when the source changed in the meantime.
bool countFromClonedSource(const ClonedSource& source, const InputFile& input,
                           std::uint64_t dataSize, ColumnTables& tables, ScanProgress& progress) {
  std::vector<std::uint64_t> counts = tables.filledCounts;
  InputFile rows(source.handle(), input.nextOffset(), HandleUse::shared, input.lineRules());
  const std::uint64_t rowCount =
      countRemainingRows(rows, dataSize, firstDataLine + 1, counts, progress);
  if (!source.unchanged()) return false;
  tables.filledCounts = std::move(counts);
  tables.dataRowCount += rowCount;
  return true;
}

}  // namespace

void countFilledFields(ChannelTable& channels, ColumnTables& tables,
                       const ClonedSource& clonedSource) {
  InputFile& input = channels.input(inputChannel);
  std::uint64_t dataSize = 0;
  // An unknown size only costs the parallel slices and the share on the display.
  platform::fileSize(input.handle(), dataSize);
  ScanProgress progress(dataSize);
  checkForBreak();
  // The first data row is read unconditionally: a header line alone raises 62.
  std::string row;
  input.readLine(row, firstDataLine);
  countDataRow(row, tables.filledCounts, firstDataLine);
  tables.dataRowCount = 1;
  const bool fromSource = clonedSource.present() && input.morePending() &&
                          countFromClonedSource(clonedSource, input, dataSize, tables, progress);
  if (!fromSource) {
    tables.dataRowCount +=
        countRemainingRows(input, dataSize, firstDataLine + 1, tables.filledCounts, progress);
  }
  progress.finish();
  channels.closeChannel(inputChannel);
}

void writeStatistics(LineWriter& writer, ChannelTable& channels, const ColumnTables& tables) {
  const std::string padding(tables.longestNameLength + 1, blank);
  for (int k = 1; k <= tables.headerCount(); ++k) {
    const std::string& name = tables.headerNames[static_cast<std::size_t>(k)];
    std::string paddedName = joinText({name, padding});
    paddedName.resize(tables.longestNameLength + 1);
    writer.writeText(statisticsChannel, paddedName, ItemEnding::stayOnLine);
    writer.writeField(statisticsChannel, tables.filledCounts[static_cast<std::size_t>(k)],
                      countField, ItemEnding::endLine);
  }
  channels.closeChannel(statisticsChannel);
}

}  // namespace darvelo
