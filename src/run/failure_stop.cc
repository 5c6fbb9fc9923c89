/*
 * Catches the failures of a run's steps, tells them and keeps the first one for the exit status.
 * guard() passes a failure to stop(), which describes it, reports it unless quiet and stores it if
 * none is stored yet. finish() comes last, since its key prompt and its result depend on what was
 * stored.
 */
#include "run/failure_stop.h"

#include <cstdio>
#include <new>

#include "failure/break_request.h"
#include "platform/platform.h"

namespace darvelo {
namespace {

// The literal is split because the c after \x81 is a hexadecimal digit and would otherwise become
// part of the escape.
constexpr std::string_view keyPrompt =
    "Beliebige Taste zum Fortsetzen dr\x81"
    "cken";

std::string hex4(unsigned value) {
  // Only the low 16 bits are shown: 10 gives "000A", 0x12345 gives "2345".
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

}  // namespace

std::string failureReport(const RunTimeError& failure) {
  return "\r\n" + errorMessage(failure.code()) +
         " in Zeile Keine Zeilennummer in Modul DARVELO  an Adresse " + hex4(failure.fileHash()) +
         ":" + hex4(failure.lineNumber()) + "\r\n";
}

// hintShown_ is computed from quiet_, so quiet_ must stay declared before it in the class.
FailureStop::FailureStop(Console& console, const RunContext& context, StopTelling telling)
    : console_(console),
      context_(context),
      quiet_(telling == StopTelling::quiet),
      hintShown_(telling == StopTelling::toldForLog ||
                 (!quiet_ && platform::isTerminal(platform::Stream::error))) {}

void FailureStop::guard(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    stop(failure);
  } catch (const std::bad_alloc&) {
    stop(RunTimeError(ErrorCode::outOfTextSpace));
  }
}

bool FailureStop::attemptQuietly(const std::function<void()>& look) {
  try {
    look();
    return true;
  } catch (const RunTimeError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void FailureStop::stop(const RunTimeError& failure) {
  FailureDescription description = describeFailure(failure, context_);
  if (!quiet_) {
    ignoreBreaks();
    report(failure, description);
  }
  // A later failure, such as one while closing files, is still reported but changes neither the
  // status nor the description.
  if (!firstFailure_) {
    exitStatus_ = failure.isBreak() ? breakExitStatus : number(failure.code());
    firstFailure_ = std::move(description);
  }
}

void FailureStop::report(const RunTimeError& failure, const FailureDescription& description) {
  if (failure.isBreak()) {
    platform::discardTypeAhead();
    console_.write(breakMessage);
    console_.flush();
    return;
  }
  console_.write(failureReport(failure));
  console_.flush();
  if (hintShown_) {
    const std::string line = hintLine(description) + "\r\n";
    platform::writeConsole(platform::Stream::error, line.data(), line.size());
  }
}

int FailureStop::finish() {
  console_.flush();
  // After a hang-up nobody is there to press a key.
  if (firstFailure_ && !quiet_ && console_.interactive() && !platform::consoleHungUp()) {
    console_.write("\r\n");
    console_.write(keyPrompt);
    console_.flush();
    platform::awaitKeyPress();
    console_.write("\r\n");
    console_.flush();
  }
  return exitStatus_;
}

}  // namespace darvelo
