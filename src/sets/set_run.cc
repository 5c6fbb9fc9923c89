#include "sets/set_run.h"

#include <optional>

#include "console/console.h"
#include "console/status_line.h"
#include "documents/page_file.h"
#include "failure/break_request.h"
#include "platform/platform.h"
#include "run/failure_stop.h"
#include "sets/set_console.h"
#include "sets/set_document.h"
#include "sets/set_findings.h"
#include "sets/set_page.h"
#include "sets/set_reading.h"

namespace darvelo {
namespace {

void writeStandardOutput(std::string_view bytes) {
  platform::writeConsole(platform::Stream::output, bytes.data(), bytes.size());
}

// Draws the progress line on a terminal's standard error.
void showProgress(const SetProgress& progress) { showStatusLine(setProgressText(progress)); }

bool hasFinding(const SetTable& table) {
  return table.reading.findings && !table.reading.findings->empty();
}

int exitStatusOf(const SetRecord& set, bool broken, bool strict) {
  if (broken) return breakExitStatus;
  if (set.failedCount > 0) return findingsExitStatus;
  if (!strict) return 0;
  // A check that found nothing to check, such as an export that wrote no file, passes
  // no strict check.
  if (set.tables.empty()) return findingsExitStatus;
  for (const SetTable& table : set.tables) {
    if (!table.changes.empty() || table.otherDialect || table.otherCodePage || hasFinding(table) ||
        table.reading.hint) {
      return findingsExitStatus;
    }
  }
  return 0;
}

}  // namespace

int runOverSet(const RunOptions& options, const std::vector<std::string>& paths,
               const std::optional<ExpectedHeader>& expected) {
  Console console(options.json ? ConsoleOutput::hidden : ConsoleOutput::shown);
  RunContext context;
  // Under --strict a log holds the reason of a page that cannot be written, as the
  // single run's does.
  FailureStop stop(console, context, options.strict ? StopTelling::toldForLog : StopTelling::told);
  std::optional<PageFile> pageFile;
  if (options.htmlFile) {
    context.step = RunStep::outputFile;
    context.fileName = *options.htmlFile;
    stop.guard([&] { pageFile.emplace(*options.htmlFile); });
    if (!pageFile) return stop.finish();
  }
  const bool progressShown = platform::isTerminal(platform::Stream::error);
  SetReading reading = readSetTables(paths, options, [&](const SetProgress& progress) {
    if (progressShown) showProgress(progress);
  });
  eraseStatusLine();
  ignoreBreaks();
  SetRecord set = findSetChanges(std::move(reading.tables), expected, options.autoDialect);
  set.readingHints = options.strict;
  set.status = exitStatusOf(set, reading.broken, options.strict);
  // A break ends the run without a page: it would stand for only some of the tables.
  if (pageFile && !reading.broken) {
    stop.guard([&] { pageFile->write([&](const DocumentSink& out) { writeSetPage(set, out); }); });
    if (stop.firstFailure()) set.status = stop.finish();
  }
  if (options.json) {
    writeSetDocument(set, writeStandardOutput);
  } else {
    // The lines are UTF-8 already: they bypass the console, which reads its own as 437.
    console.flush();
    writeStandardOutput(setConsoleText(set));
  }
  return set.status;
}

}  // namespace darvelo
