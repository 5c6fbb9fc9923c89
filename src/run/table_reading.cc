/*
 * Turns one run of a table check into a returned value. Both entry points pass a TableCheck member
 * function to one helper, which names the source, then locates the table and runs those steps
 * under a guard. Leftover channels are closed next, and only then are hint, status, failure and
 * record gathered.
 */
#include "run/table_reading.h"

#include "run/failure_stop.h"
#include "run/reading_hint.h"
#include "run/table_check.h"

namespace darvelo {

RowCountingPlan inPlacePlan() {
  RowCountingPlan plan;
  plan.slices.windowBytes = 0;
  plan.display = ProgressDisplay::none;
  return plan;
}

namespace {

// Reads the table at `path` through `steps` of the check.
TableReading readInPlace(const std::string& path, const RunOptions& options, HintSeeking hint,
                         const RowCountingPlan& rows, void (TableCheck::*steps)()) {
  TableCheck check(options, CheckedTable::inPlace, ConsoleOutput::hidden, rows);
  check.nameSource(path);
  // A set's paths follow its options: an option word among them came too late.
  if (options.each && !options.optionsEnded) {
    check.context().notFoundAdvice = misplacedPathAdvice(path, options.typedWords);
  }
  // Works on the check's own console and context, so the check is declared first and outlives it.
  FailureStop stop(check.console(), check.context(), StopTelling::quiet);
  stop.guard([&] {
    check.locateInPlace(path);
    (check.*steps)();
  });
  check.enterStep(RunStep::closing);
  ChannelTable& channels = check.channels();
  while (const int channel = channels.firstOpenChannel()) {
    // Each close has a guard of its own, so one failure does not keep the later channels from
    // their turn.
    stop.guard([&] { channels.closeChannel(channel); });
  }
  // Must come before the record is moved out below, or the hint would be lost.
  if (hint == HintSeeking::sought) check.record().hint = readingOptionHint(check, stop);
  TableReading reading;
  reading.status = stop.finish();
  if (const FailureDescription* failure = stop.firstFailure()) reading.failure = *failure;
  reading.record = std::move(check.record());
  reading.bytes = check.inputBytes();
  return reading;
}

}  // namespace

TableReading readTableInPlace(const std::string& path, const RunOptions& options, HintSeeking hint,
                              const RowCountingPlan& rows) {
  return readInPlace(path, options, hint, rows, &TableCheck::checkTable);
}

// No rows are scanned, so `bytes` stays 0 even on success; `status` tells the outcome.
TableReading readHeaderLineInPlace(const std::string& path, const RunOptions& options) {
  return readInPlace(path, options, HintSeeking::skipped, inPlacePlan(),
                     &TableCheck::checkHeaderLine);
}

}  // namespace darvelo
