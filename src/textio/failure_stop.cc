/*
 * Runs the steps of the run, reports each failure at once and remembers the first for the exit
 * status. guard may run further steps after a failure, such as closing files; their failures are
 * reported as well but leave the status alone. finish belongs at the end, since it may wait for a
 * key.
 */
#include "textio/failure_stop.h"

#include <cstdio>
#include <new>

#include "platform/platform.h"
#include "textio/break_request.h"

namespace darvelo {
namespace {

constexpr std::string_view breakMessage = "*Unterbrochen*";
// The literal is split because a hex escape swallows all hex digits that follow, and the "c" is
// one.
constexpr std::string_view keyPrompt = "Beliebige Taste zum Fortsetzen dr\x81" "cken";

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

}  // namespace

std::string failureReport(const RunTimeError& failure) {
  return "\r\n" + errorMessage(failure.code()) +
         " in Zeile Keine Zeilennummer in Modul DARVELO  an Adresse " +
         hex4(failure.moduleAddress()) + ":" + hex4(failure.stepAddress()) + "\r\n";
}

void FailureStop::guard(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    stop(failure);
  } catch (const std::bad_alloc&) {
    stop(RunTimeError(outOfTextSpace));
  }
}

void FailureStop::stop(const RunTimeError& failure) {
  // Comes first, so that a pending break cannot raise again from statementHook in the closing
  // steps.
  ignoreBreaks();
  report(failure);
  if (!failed_) exitStatus_ = failure.isBreak() ? breakExitStatus : failure.code();
  failed_ = true;
}

void FailureStop::report(const RunTimeError& failure) {
  if (failure.isBreak()) {
    platform::discardTypeAhead();
    console_.write(breakMessage);
  } else {
    console_.write(failureReport(failure));
  }
  console_.flush();
}

int FailureStop::finish() {
  console_.flush();
  // After a hang-up nobody is there to press a key.
  if (failed_ && console_.interactive() && !platform::consoleHungUp()) {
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
