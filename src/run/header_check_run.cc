#include "run/header_check_run.h"

#include "run/alphabetical_list.h"
#include "run/field_splitter.h"
#include "run/name_comparison.h"
#include "run/program_information.h"
#include "textio/break_request.h"
#include "textio/failure_stop.h"
#include "textio/run_time_error.h"
#include "textio/stamps.h"
#include "textio/staging_copy.h"
#include "textio/text_rules.h"

namespace darvelo {

HeaderCheckRun::HeaderCheckRun() : writer_(console_, channels_) {}

int HeaderCheckRun::execute(const std::string& commandTail) {
  commandTail_ = commandTail;
  sourceArgument_ = lowerCased(trimSpaces(commandTail));
  if (const std::optional<std::string> information = requestedInformation(sourceArgument_)) {
    console_.write(*information);
    return 0;
  }
  FailureStop stop(console_);
  stop.guard([&] { runSteps(); });
  while (const int channel = channels_.firstOpenChannel()) {
    stop.guard([&] { channels_.closeChannel(channel); });
  }
  return stop.finish();
}

void HeaderCheckRun::runSteps() {
  console_.clearScreen();
  showBanner();
  // The argument is a text like any other.
  if (commandTail_.size() > maxTextLength) throw RunTimeError(5);
  folderLock_.take();
  if (!sourceArgument_.empty()) stageSource();
  const int headerCount = countHeaderFields();
  writeHeadingLines(headerCount);
  console_.flush();
  statementHook();
  tables_ = createTables(headerCount);
  channels_.openOutput(listChannel, listName);
  writer_.writeText(listChannel, listFileHeading, ItemEnding::endLine);
  storeHeaderNames(channels_, lineRules_, tables_);
  countFilledFields(channels_, tables_, clonedSource_);
  writeStatistics(writer_, channels_, tables_);
  findingCount_ = compareHeaderNames(writer_, tables_.headerNames);
  sortHeaderNames(tables_.headerNames);
  writeAlphabeticalList(writer_, tables_.headerNames);
  writeClosingLines();
  statementHook();  // the final close is a step too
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
  statementHook();
  clonedSource_ = stageWorkInput(trimSpaces(commandTail_), workInputName);
}

int HeaderCheckRun::countHeaderFields() {
  channels_.openInput(inputChannel, workInputName);
  InputFile& input = channels_.input(inputChannel);
  lineRules_ = input.decideLineRules();
  std::string headerLine;
  input.readLine(headerLine, headerLineNumber);
  int headerCount = 0;
  FieldSplitter splitter(headerLine);
  for (std::string_view field; splitter.nextField(field);) ++headerCount;
  channels_.closeChannel(inputChannel);
  return headerCount;
}

void HeaderCheckRun::writeStamps(int channel, std::string_view label) {
  const platform::LocalTime date = platform::localTime();
  const platform::LocalTime time = platform::localTime();
  writer_.writeText(channel, std::string(label) + dateStamp(date) + " " + timeStamp(time),
                    ItemEnding::endLine);
}

void HeaderCheckRun::writeHeadingLines(int headerCount) {
  channels_.openOutput(reportChannel, reportName);
  channels_.openOutput(statisticsChannel, statisticsName);
  writer_.writeText(reportChannel, "Analyse der Datei " + sourceArgument_, ItemEnding::endLine);
  writer_.writeText(statisticsChannel, "Statistik der Datei " + sourceArgument_,
                    ItemEnding::endLine);
  writer_.writeText(statisticsChannel, "", ItemEnding::endLine);
  writeStamps(reportChannel, "Beginn: ");
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  writer_.writeText(reportChannel, "Anzahl der beschrifteten Tabellenkoepfe:",
                    ItemEnding::stayOnLine);
  writer_.writeNumber(reportChannel, headerCount, ItemEnding::endLine);
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  writer_.writeText(consoleTarget, "Heads:", ItemEnding::stayOnLine);
  writer_.writeNumber(consoleTarget, headerCount, ItemEnding::endLine);
}

void HeaderCheckRun::writeClosingLines() {
  writer_.writeText(reportChannel, "", ItemEnding::endLine);
  writeStamps(reportChannel, "Ende: ");
  writer_.writeNumber(consoleTarget, static_cast<double>(findingCount_), ItemEnding::stayOnLine);
  writer_.writeText(consoleTarget, "Analog(s).", ItemEnding::endLine);
}

}  // namespace darvelo
