#include "run/header_check_run.h"

#include "command_line/command_tail.h"
#include "dialect/dialect_hint.h"
#include "documents/html_report.h"
#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/work_files.h"
#include "platform/platform.h"
#include "run/failure_stop.h"
#include "run/program_information.h"
#include "run/reading_hint.h"
#include "run/staging_copy.h"
#include "text/text_rules.h"

namespace darvelo {

HeaderCheckRun::HeaderCheckRun(const RunOptions& options, std::optional<ExpectedHeader> expected)
    : options_(options),
      jsonDocument_(options.json),
      check_(options, CheckedTable::workInput,
             jsonDocument_ ? ConsoleOutput::hidden : ConsoleOutput::shown) {
  if (expected) check_.record().expected = ExpectedHeaderCheck{std::move(*expected), std::nullopt};
}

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
      check_.console().write(*information);
    }
    return 0;
  }
  check_.nameSource(source);
  // Under --strict the English lines are for a log too, such as a CI job's.
  FailureStop stop(check_.console(), check_.context(),
                   options_.strict ? StopTelling::toldForLog : StopTelling::told);
  stop.guard([&] { runSteps(); });
  check_.enterStep(RunStep::closing);
  ChannelTable& channels = check_.channels();
  while (const int channel = channels.firstOpenChannel()) {
    stop.guard([&] { channels.closeChannel(channel); });
  }
  suggestReadingOption(stop);
  // A break ends the run without a page: there is nothing the page could stand for.
  const FailureDescription* failure = stop.firstFailure();
  if (pageFile_ && !(failure && failure->isBreak)) stop.guard([&] { writePage(failure); });
  int status = stop.finish();
  // Under --strict a finding, a table the run may have read wrongly or a change from the
  // expected header fails a normal end for a script.
  const bool misread = check_.record().hint.has_value();
  const std::optional<ExpectedHeaderCheck>& expected = check_.record().expected;
  const bool changed = expected && expected->changes && !expected->changes->empty();
  if (options_.strict && status == 0 && (check_.findingCount() > 0 || misread || changed)) {
    status = findingsExitStatus;
  }
  if (jsonDocument_) writeDocument(status, stop.firstFailure());
  return status;
}

void HeaderCheckRun::runSteps() {
  check_.console().clearScreen();
  showBanner();
  // The argument is a text like any other.
  if (commandTail_.size() > maxTextLength) throw RunTimeError(ErrorCode::invalidFunctionCall);
  check_.enterStep(RunStep::folderLock);
  folderLock_.take();
  if (options_.htmlFile) {
    check_.enterStep(RunStep::outputFile, *options_.htmlFile);
    pageFile_.emplace(*options_.htmlFile);
  }
  if (!sourceArgument_.empty()) stageSource();
  check_.checkTable();
  checkForBreak();  // the final close is a step too
}

void HeaderCheckRun::writeDocument(int status, const FailureDescription* failure) {
  writeJsonDocument(check_.record(), status, failure, writeStandardOutput);
}

void HeaderCheckRun::writePage(const FailureDescription* failure) {
  check_.enterStep(RunStep::outputFile, *options_.htmlFile);
  const int status = failure ? failure->code : 0;
  pageFile_->write([&](const DocumentSink& out) {
    writeHtmlReport(check_.record(), check_.options(), status, failure, out);
  });
}

void HeaderCheckRun::suggestReadingOption(FailureStop& stop) {
  RunRecord& record = check_.record();
  record.hint = readingOptionHint(check_, stop);
  if (!record.hint) return;
  // On one terminal the hint follows the console's last line, not the other way round.
  check_.console().flush();
  writeEnglishLine(dialectHintLine(*record.hint), options_);
}

void HeaderCheckRun::writeStandardOutput(std::string_view bytes) {
  platform::writeConsole(platform::Stream::output, bytes.data(), bytes.size());
}

void HeaderCheckRun::showBanner() {
  LineWriter& writer = check_.writer();
  writer.writeText(consoleTarget, "DARVELO - CSV-table checking.", ItemEnding::endLine);
  writer.writeText(consoleTarget, attributionLine(), ItemEnding::endLine);
  writer.writeText(consoleTarget, "https://darvelo.invalid/", ItemEnding::endLine);
}

void HeaderCheckRun::stageSource() {
  LineWriter& writer = check_.writer();
  writer.writeText(consoleTarget, "", ItemEnding::endLine);
  writer.writeText(consoleTarget, "Datei: " + sourceArgument_, ItemEnding::endLine);
  check_.console().flush();
  checkForBreak();
  if (fromStandardInput_) {
    check_.enterStep(RunStep::staging, "standard input");
    stageStandardInput(workInputName);
    return;
  }
  check_.enterStep(RunStep::staging, sourceArgument_);
  const std::string_view typed = trimSpaces(commandTail_);
  // After "--" the words are the name the user meant.
  if (!options_.optionsEnded) {
    check_.context().notFoundAdvice = misplacedOptionsAdvice(typed, options_.typedWords);
  }
  check_.readRowsFrom(stageWorkInput(typed, workInputName));
}

}  // namespace darvelo
