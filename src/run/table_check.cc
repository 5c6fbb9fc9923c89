/*
 * Runs the check of one table in several passes over the same input. The header pass settles
 * encoding, dialect, line rules and column count; the scan then fills tables_, from which the
 * statistics, name comparison and sorted list are written. Each pass opens the input channel
 * afresh, so the one before must have closed it. context_ follows the current step, while record_
 * gathers results for other forms of output. A table checked in place takes the same path with its
 * output files discarded, but needs locateInPlace first.
 */
#include "run/table_check.h"

#include "dialect/dialect_detection.h"
#include "dialect/dialect_words.h"
#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/file_names.h"
#include "files/work_files.h"
#include "platform/platform.h"
#include "run/alphabetical_list.h"
#include "run/expected_header_check.h"
#include "run/name_comparison.h"
#include "run/statistics_writer.h"
#include "text/code_page_guess.h"
#include "text/code_pages.h"
#include "text/shell_words.h"
#include "text/stamps.h"
#include "text/text_rules.h"
#include "text/utf16_text.h"

namespace darvelo {
namespace {

bool startsWithUtf16Mark(std::string_view bytes) {
  const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
  return utf16MarkOrder({start, bytes.size()}).has_value();
}

}  // namespace

// Without --strict the line appears only when standard error is a terminal, so redirected output
// stays free of it.
void writeEnglishLine(const std::string& line, const RunOptions& options) {
  if (!options.strict && !platform::isTerminal(platform::Stream::error)) return;
  const std::string ended = line + "\r\n";
  platform::writeConsole(platform::Stream::error, ended.data(), ended.size());
}

// recorded_ is set when something beyond the text files needs the results; otherwise names,
// columns and findings are not copied into record_. workInput_ stays empty for a table in place
// until locateInPlace has found its path.
TableCheck::TableCheck(const RunOptions& options, CheckedTable table, ConsoleOutput console,
                       const RowCountingPlan& rows)
    : options_(options),
      table_(table),
      recorded_(table == CheckedTable::inPlace || options.json || options.htmlFile ||
                options.expectFile),
      rows_(rows),
      console_(console),
      channels_(table == CheckedTable::inPlace ? ChannelOutputs::discarded : ChannelOutputs::files),
      writer_(console_, channels_) {
  if (table == CheckedTable::workInput) workInput_.emplace();
}

void TableCheck::nameSource(std::string_view source) {
  sourceArgument_ = lowerCased(source);
  record_.file = sourceArgument_;
  if (!source.empty()) record_.source = std::string(source);
  record_.dialect = options_.dialect;
  context_.skippedLines = options_.dialect.skip;
}

void TableCheck::locateInPlace(std::string_view path) {
  enterStep(RunStep::staging, path);
  context_.inputName = path;
  const ResolvedName table = resolveName(path, NameSpelling::asTyped);
  if (!table.exists) throw RunTimeError(ErrorCode::fileNotFound);
  // A pipe's bytes come once, and the passes read the table more than once. Told before
  // it is opened: a named pipe that no program writes would hold the open for ever.
  if (platform::entryKind(table.path) == platform::EntryKind::other) {
    // Changed before the throw, so that context_ names this step and not staging when the failure
    // is handled.
    enterStep(RunStep::inPlace, path);
    throw RunTimeError(ErrorCode::pathFileAccessError);
  }
  workInput_.emplace(table.path, InputName::found);
  // Opened once while still sought, so that a name that reaches no file (a link to
  // nothing) or none it may read fails as the single run's copy of it fails.
  workInput_->openOn(channels_, inputChannel);
  channels_.closeChannel(inputChannel);
}

void TableCheck::enterStep(RunStep step, std::string_view fileName) {
  context_.step = step;
  context_.fileName = fileName;
}

// A failure to open is met with the output file's name in context_; later failures fall under
// writing.
void TableCheck::openOutput(int channel, std::string_view name) {
  enterStep(RunStep::outputFile, name);
  channels_.openOutput(channel, name);
  enterStep(RunStep::writing);
}

// The order matters: dialect detection must sample the text after any change from UTF-16, and the
// fields can be counted only once the dialect is known.
void TableCheck::checkHeaderLine() {
  readAsUtf16();
  if (options_.autoDialect) findDialect();
  const int headerCount = countHeaderFields();
  record_.headerCount = headerCount;
  record_.lineRules = lineRules_;
  context_.headerCount = static_cast<std::uint64_t>(headerCount);
}

// Statistics and comparison must come before listNames, which sorts the names in place: afterwards
// entry k of the names no longer belongs to entry k of the counts.
void TableCheck::checkTable() {
  checkHeaderLine();
  compareWithExpectedHeader();
  const int headerCount = *record_.headerCount;
  writeHeadingLines(headerCount);
  console_.flush();
  checkForBreak();
  enterStep(RunStep::columnTables);
  tables_ = createTables(headerCount);
  openOutput(listChannel, listName);
  writer_.writeText(listChannel, listFileHeading, ItemEnding::endLine);
  scanRows();
  enterStep(RunStep::statistics);
  writeStatistics(writer_, channels_, tables_);
  compareNames();
  listNames();
  writeClosingLines();
  // The expected header's lines follow the run's own last line.
  if (record_.expected) writeExpectedHeaderLines(writer_, *record_.expected);
}

void TableCheck::compareWithExpectedHeader() {
  if (!record_.expected || !record_.header) return;
  record_.expected->changes = expectedHeaderChanges(record_.expected->expected, *record_.header,
                                                    record_.codePage.value_or(CodePage::cp437));
}

void TableCheck::readAsUtf16() {
  // A page named beside --auto is the user's word on how the table is written.
  const bool named = options_.codePage == CodePage::utf16;
  // --code-page=utf-16 goes on in any case, --auto alone goes on but converts only a marked table,
  // and --auto with --code-page=850 returns here.
  if (!named && (!options_.autoDialect || options_.codePage)) return;
  enterStep(RunStep::transcoding, inputName());
  const Utf16Reading reading = named ? Utf16Reading::always : Utf16Reading::whenMarked;
  // The clone's source holds the UTF-16 bytes, not those the scan reads.
  if (workInput_->readAsUtf16(channels_, inputChannel, reading)) clonedSource_ = ClonedSource();
}

void TableCheck::findDialect() {
  enterStep(RunStep::firstPass, inputName());
  const TableSample sample = readInputSample();
  const DetectedDialect detected =
      detectDialect(sample.bytes, sample.cut, options_.dialect, options_.given);
  // Replaces the dialect for all later passes; the record and the context take the same values, so
  // that they agree with what is read.
  options_.dialect = detected.dialect;
  record_.dialect = detected.dialect;
  context_.skippedLines = detected.dialect.skip;
  const std::vector<std::string>& words = record_.found.emplace(dialectWords(detected.dialect));
  if (table_ == CheckedTable::inPlace) return;
  writeEnglishLine("darvelo: read as " +
                       (words.empty() ? std::string("the default dialect") : shellWords(words)),
                   options_);
}

// Closes the channel again, so the next pass can open it and begin at the table's start.
TableSample TableCheck::readInputSample() {
  workInput_->openOn(channels_, inputChannel);
  TableSample sample = readTableSample(channels_.input(inputChannel), detectionSampleLimit);
  channels_.closeChannel(inputChannel);
  return sample;
}

int TableCheck::countHeaderFields() {
  enterStep(RunStep::firstPass, inputName());
  workInput_->openOn(channels_, inputChannel);
  InputFile& input = channels_.input(inputChannel);
  lineRules_ = decideLineRules(input, options_.dialect);
  if (options_.dialect.skip > 0) {
    enterStep(RunStep::skippingLines, inputName());
    skipLinesBeforeHeader(input, options_.dialect);
  }
  int headerCount = 0;
  std::string headerBytes;
  std::vector<std::string> header;
  readHeaderFields(
      input, options_.dialect,
      [&](std::string_view field) {
        // The count is kept apart from the vector, which stays empty when nothing is recorded.
        ++headerCount;
        if (recorded_) header.emplace_back(field);
      },
      &headerBytes);
  if (recorded_) record_.header = std::move(header);
  const bool transcoded = workInput_->transcoded();
  // Read as bytes, the mark of a UTF-16 table starts its header line, its NULs dropped.
  unreadUtf16Mark_ = !transcoded && !options_.autoDialect && !options_.codePage &&
                     options_.dialect.skip == 0 && startsWithUtf16Mark(headerBytes);
  // A converted table comes first, then the page the user named; only without either is the page
  // guessed from the header's bytes.
  const CodePage page = transcoded          ? CodePage::utf16
                        : options_.codePage ? *options_.codePage
                                            : chooseCodePage(headerBytes);
  record_.codePage = page;
  record_.utf16Mark = workInput_->utf16Mark();
  console_.readTableTextBy(page);
  channels_.closeChannel(inputChannel);
  return headerCount;
}

void TableCheck::scanRows() {
  enterStep(RunStep::scan, inputName());
  const std::uint64_t firstDataLine =
      storeHeaderNames(channels_, *workInput_, lineRules_, options_.dialect, tables_);
  // Read while storeHeaderNames still has the channel open. A fault is not checked, as the count
  // below does not use the size.
  platform::fileSize(channels_.input(inputChannel).handle(), inputBytes_);
  countFilledFields(channels_, options_.dialect, tables_, clonedSource_, firstDataLine, rows_);
  // Copied before listNames sorts, so the record keeps the names in column order beside their
  // counts.
  if (recorded_) record_.columns = tables_;
}

void TableCheck::compareNames() {
  enterStep(RunStep::comparison);
  if (!recorded_) {
    findingCount_ = writeNameComparison(writer_, tables_.headerNames);
    return;
  }
  std::vector<NameFinding>& findings = record_.findings.emplace();
  findingCount_ = writeNameComparison(writer_, tables_.headerNames,
                                      [&](const NameFinding& f) { findings.push_back(f); });
}

void TableCheck::listNames() {
  enterStep(RunStep::list);
  sortHeaderNames(tables_.headerNames);
  if (recorded_) {
    // Skips entry 0, which is no column's name, so the recorded list starts with the first sorted
    // name.
    record_.alphabetical.emplace(tables_.headerNames.begin() + 1, tables_.headerNames.end());
  }
  writeAlphabeticalList(writer_, tables_.headerNames);
}

// Returns the text it wrote, so the record holds the very stamps that stand in the report.
std::string TableCheck::writeStamps(int channel, std::string_view label) {
  const platform::LocalTime date = platform::localTime();
  const platform::LocalTime time = platform::localTime();
  std::string stamps = dateStamp(date) + " " + timeStamp(time);
  writer_.writeText(channel, std::string(label) + stamps, ItemEnding::endLine);
  return stamps;
}

void TableCheck::writeHeadingLines(int headerCount) {
  openOutput(reportChannel, reportName);
  openOutput(statisticsChannel, statisticsName);
  writer_.writeText(reportChannel, "Analyse der Datei " + sourceArgument_, ItemEnding::endLine);
  writer_.writeText(statisticsChannel, "Statistik der Datei " + sourceArgument_,
                    ItemEnding::endLine);
  writer_.writeText(statisticsChannel, "", ItemEnding::endLine);
  record_.started = writeStamps(reportChannel, "Beginn: ");
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  writer_.writeText(reportChannel,
                    "Anzahl der beschrifteten Tabellenkoepfe:", ItemEnding::stayOnLine);
  writer_.writeNumber(reportChannel, headerCount, ItemEnding::endLine);
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  writer_.writeText(consoleTarget, "Heads:", ItemEnding::stayOnLine);
  writer_.writeNumber(consoleTarget, headerCount, ItemEnding::endLine);
}

// Comes after the comparison, which sets findingCount_, the number shown on the console.
void TableCheck::writeClosingLines() {
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  record_.ended = writeStamps(reportChannel, "Ende: ");
  writer_.writeNumber(consoleTarget, static_cast<double>(findingCount_), ItemEnding::stayOnLine);
  writer_.writeText(consoleTarget, "Analog(s).", ItemEnding::endLine);
}

}  // namespace darvelo
