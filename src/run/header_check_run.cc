#include "run/header_check_run.h"

#include "command_line/command_tail.h"
#include "dialect/dialect_detection.h"
#include "dialect/dialect_words.h"
#include "documents/html_report.h"
#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/table_sample.h"
#include "platform/platform.h"
#include "run/alphabetical_list.h"
#include "run/failure_stop.h"
#include "run/name_comparison.h"
#include "run/program_information.h"
#include "run/staging_copy.h"
#include "run/statistics_writer.h"
#include "run/table_scan.h"
#include "text/code_pages.h"
#include "text/field_splitter.h"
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

HeaderCheckRun::HeaderCheckRun(const RunOptions& options)
    : options_(options),
      jsonDocument_(options.json),
      recorded_(options.json || options.htmlFile),
      console_(jsonDocument_ ? ConsoleOutput::hidden : ConsoleOutput::shown),
      writer_(console_, channels_) {}

int HeaderCheckRun::execute(const std::string& commandTail) {
  commandTail_ = commandTail;
  const std::string_view source = trimSpaces(commandTail_);
  sourceArgument_ = lowerCased(source);
  fromStandardInput_ = namesStandardInput(source);
  const std::optional<std::string> information =
      options_.optionsEnded ? std::nullopt : requestedInformation(sourceArgument_);
  if (information) {
    // Asked for with --json too, the text is the answer: there is no run to describe.
    if (jsonDocument_) {
      writeStandardOutput(*information);
    } else {
      console_.write(*information);
    }
    return 0;
  }
  record_.file = sourceArgument_;
  if (!source.empty()) record_.source = std::string(source);
  record_.dialect = options_.dialect;
  context_.skippedLines = options_.dialect.skip;
  // Under --strict the English lines are for a log too, such as a CI job's.
  FailureStop stop(console_, context_, options_.strict ? HintLines::always : HintLines::onTerminal);
  stop.guard([&] { runSteps(); });
  enterStep(RunStep::closing);
  while (const int channel = channels_.firstOpenChannel()) {
    stop.guard([&] { channels_.closeChannel(channel); });
  }
  suggestReadingOption(stop);
  // A break ends the run without a page: there is nothing the page could stand for.
  const FailureDescription* failure = stop.firstFailure();
  if (pageFile_ && !(failure && failure->isBreak)) stop.guard([&] { writePage(failure); });
  int status = stop.finish();
  // Under --strict a finding, or a table the run may have read wrongly, fails a normal
  // end for a script.
  const bool misread = record_.hint.has_value();
  if (options_.strict && status == 0 && (findingCount_ > 0 || misread)) {
    status = findingsExitStatus;
  }
  if (jsonDocument_) writeDocument(status, stop.firstFailure());
  return status;
}

void HeaderCheckRun::runSteps() {
  console_.clearScreen();
  showBanner();
  // The argument is a text like any other.
  if (commandTail_.size() > maxTextLength) throw RunTimeError(ErrorCode::invalidFunctionCall);
  enterStep(RunStep::folderLock);
  folderLock_.take();
  if (options_.htmlFile) {
    enterStep(RunStep::outputFile, *options_.htmlFile);
    pageFile_.emplace(*options_.htmlFile);
  }
  if (!sourceArgument_.empty()) stageSource();
  readAsUtf16();
  if (options_.autoDialect) findDialect();
  const int headerCount = countHeaderFields();
  record_.headerCount = headerCount;
  record_.lineRules = lineRules_;
  context_.headerCount = static_cast<std::uint64_t>(headerCount);
  writeHeadingLines(headerCount);
  console_.flush();
  checkForBreak();
  enterStep(RunStep::columnTables);
  tables_ = createTables(headerCount);
  openOutput(listChannel, listName);
  writer_.writeText(listChannel, listFileHeading, ItemEnding::endLine);
  enterStep(RunStep::scan, workInputName);
  const std::uint64_t firstDataLine =
      storeHeaderNames(channels_, workInput_, lineRules_, options_.dialect, tables_);
  countFilledFields(channels_, options_.dialect, tables_, clonedSource_, firstDataLine);
  if (recorded_) record_.columns = tables_;
  enterStep(RunStep::statistics);
  writeStatistics(writer_, channels_, tables_);
  compareNames();
  enterStep(RunStep::list);
  sortHeaderNames(tables_.headerNames);
  if (recorded_) {
    record_.alphabetical.emplace(tables_.headerNames.begin() + 1, tables_.headerNames.end());
  }
  writeAlphabeticalList(writer_, tables_.headerNames);
  writeClosingLines();
  checkForBreak();  // the final close is a step too
}

void HeaderCheckRun::enterStep(RunStep step, std::string_view fileName) {
  context_.step = step;
  context_.fileName = fileName;
}

void HeaderCheckRun::openOutput(int channel, std::string_view name) {
  enterStep(RunStep::outputFile, name);
  channels_.openOutput(channel, name);
  enterStep(RunStep::writing);
}

void HeaderCheckRun::compareNames() {
  enterStep(RunStep::comparison);
  if (!recorded_) {
    findingCount_ = writeNameComparison(writer_, tables_.headerNames);
    return;
  }
  std::vector<NameFinding>& findings = record_.findings.emplace();
  findingCount_ = writeNameComparison(writer_, tables_.headerNames,
                                      [&](const NameFinding& f) { findings.push_back(f); });
}

void HeaderCheckRun::writeDocument(int status, const FailureDescription* failure) {
  writeJsonDocument(record_, status, failure, writeStandardOutput);
}

void HeaderCheckRun::writePage(const FailureDescription* failure) {
  enterStep(RunStep::outputFile, *options_.htmlFile);
  const int status = failure ? failure->code : 0;
  pageFile_->write(
      [&](const DocumentSink& out) { writeHtmlReport(record_, options_, status, failure, out); });
}

void HeaderCheckRun::findDialect() {
  enterStep(RunStep::firstPass, workInputName);
  const TableSample sample = readWorkInputSample();
  const DetectedDialect detected =
      detectDialect(sample.bytes, sample.cut, options_.dialect, options_.given);
  options_.dialect = detected.dialect;
  record_.dialect = detected.dialect;
  context_.skippedLines = detected.dialect.skip;
  const std::vector<std::string>& words = record_.found.emplace(dialectWords(detected.dialect));
  writeStandardError("darvelo: read as " +
                     (words.empty() ? std::string("the default dialect") : shellWords(words)));
}

TableSample HeaderCheckRun::readWorkInputSample() {
  workInput_.openOn(channels_, inputChannel);
  TableSample sample = readTableSample(channels_.input(inputChannel), detectionSampleLimit);
  channels_.closeChannel(inputChannel);
  return sample;
}

std::optional<DialectHint> HeaderCheckRun::readingOptionHint(FailureStop& stop) {
  if (unreadUtf16Mark_) return utf16Hint();
  // Only a run that read the header line can have read it wrongly.
  if (options_.given.any() || options_.autoDialect || !record_.headerCount) return std::nullopt;
  const FailureDescription* failure = stop.firstFailure();
  if (failure && failure->isBreak) return std::nullopt;
  const std::uint64_t stopLine = failure ? failure->place.line : 0;
  if (failure && stopLine == 0) return std::nullopt;
  std::optional<DialectHint> hint;
  stop.attemptQuietly([&] {
    const TableSample sample = readWorkInputSample();
    hint = dialectHint(sample.bytes, sample.cut, stopLine);
  });
  return hint;
}

void HeaderCheckRun::suggestReadingOption(FailureStop& stop) {
  record_.hint = readingOptionHint(stop);
  if (!record_.hint) return;
  // On one terminal the hint follows the console's last line, not the other way round.
  console_.flush();
  writeStandardError(dialectHintLine(*record_.hint));
}

void HeaderCheckRun::writeStandardError(const std::string& line) const {
  if (!options_.strict && !platform::isTerminal(platform::Stream::error)) return;
  const std::string ended = line + "\r\n";
  platform::writeConsole(platform::Stream::error, ended.data(), ended.size());
}

void HeaderCheckRun::writeStandardOutput(std::string_view bytes) {
  platform::writeConsole(platform::Stream::output, bytes.data(), bytes.size());
}

void HeaderCheckRun::showBanner() {
  writer_.writeText(consoleTarget, "DARVELO - CSV-table checking.", ItemEnding::endLine);
  writer_.writeText(consoleTarget, attributionLine(), ItemEnding::endLine);
  writer_.writeText(consoleTarget, "https://darvelo.invalid/", ItemEnding::endLine);
}

void HeaderCheckRun::stageSource() {
  writer_.writeText(consoleTarget, "", ItemEnding::endLine);
  writer_.writeText(consoleTarget, "Datei: " + sourceArgument_, ItemEnding::endLine);
  console_.flush();
  checkForBreak();
  if (fromStandardInput_) {
    enterStep(RunStep::staging, "standard input");
    stageStandardInput(workInputName);
    return;
  }
  enterStep(RunStep::staging, sourceArgument_);
  const std::string_view typed = trimSpaces(commandTail_);
  // After "--" the words are the name the user meant.
  if (!options_.optionsEnded) context_.notFoundAdvice = misplacedOptionsAdvice(typed);
  clonedSource_ = stageWorkInput(typed, workInputName);
}

void HeaderCheckRun::readAsUtf16() {
  // A page named beside --auto is the user's word on how the table is written.
  const bool named = options_.codePage == CodePage::utf16;
  if (!named && (!options_.autoDialect || options_.codePage)) return;
  enterStep(RunStep::transcoding, workInputName);
  const Utf16Reading reading = named ? Utf16Reading::always : Utf16Reading::whenMarked;
  // The clone's source holds the UTF-16 bytes, not those the scan reads.
  if (workInput_.readAsUtf16(channels_, inputChannel, reading)) clonedSource_ = ClonedSource();
}

int HeaderCheckRun::countHeaderFields() {
  enterStep(RunStep::firstPass, workInputName);
  workInput_.openOn(channels_, inputChannel);
  InputFile& input = channels_.input(inputChannel);
  lineRules_ = decideLineRules(input, options_.dialect);
  if (options_.dialect.skip > 0) {
    enterStep(RunStep::skippingLines, workInputName);
    skipLinesBeforeHeader(input, options_.dialect);
  }
  int headerCount = 0;
  std::string headerBytes;
  std::vector<std::string> header;
  readHeaderFields(
      input, options_.dialect,
      [&](std::string_view field) {
        ++headerCount;
        if (recorded_) header.emplace_back(field);
      },
      &headerBytes);
  if (recorded_) record_.header = std::move(header);
  const bool transcoded = workInput_.transcoded();
  // Read as bytes, the mark of a UTF-16 table starts its header line, its NULs dropped.
  unreadUtf16Mark_ = !transcoded && !options_.autoDialect && !options_.codePage &&
                     options_.dialect.skip == 0 && startsWithUtf16Mark(headerBytes);
  const CodePage page = transcoded          ? CodePage::utf16
                        : options_.codePage ? *options_.codePage
                                            : chooseCodePage(headerBytes);
  record_.codePage = page;
  console_.readTableTextBy(page);
  channels_.closeChannel(inputChannel);
  return headerCount;
}

std::string HeaderCheckRun::writeStamps(int channel, std::string_view label) {
  const platform::LocalTime date = platform::localTime();
  const platform::LocalTime time = platform::localTime();
  std::string stamps = dateStamp(date) + " " + timeStamp(time);
  writer_.writeText(channel, std::string(label) + stamps, ItemEnding::endLine);
  return stamps;
}

void HeaderCheckRun::writeHeadingLines(int headerCount) {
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

void HeaderCheckRun::writeClosingLines() {
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  record_.ended = writeStamps(reportChannel, "Ende: ");
  writer_.writeNumber(consoleTarget, static_cast<double>(findingCount_), ItemEnding::stayOnLine);
  writer_.writeText(consoleTarget, "Analog(s).", ItemEnding::endLine);
}

}  // namespace darvelo
