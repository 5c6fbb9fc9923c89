// The failure stop: the one place where a RunTimeError is caught. It reports the
// failure (or the break) on the console, with its hint line on a terminal's (or a
// log's) standard error, lets the run close its files, shows the key prompt on an interactive
// console and decides the exit status. Memory that runs out stops the run as run-time error 14. A
// table read among others has a quiet stop of its own: it tells nothing, and since the other tables
// are still being read, a break stays pending for them.
#pragma once

#include <functional>
#include <optional>

#include "console/console.h"
#include "failure/failure_hint.h"
#include "failure/run_time_error.h"

namespace darvelo {

// The exit status after a break, as a shell gives it to a program stopped by an interrupt.
inline constexpr int breakExitStatus = 130;

// Whether the stop tells the failure and ends the run's breaks, or only records it.
// Told, the hint line goes to a terminal's standard error, or for a log (under
// --strict) to standard error whatever it is.
enum class StopTelling { told, toldForLog, quiet };

class FailureStop {
 public:
  // `context` is read when a failure is described.
  FailureStop(Console& console, const RunContext& context, StopTelling telling = StopTelling::told);

  // Runs `step`. A RunTimeError it raises, or std::bad_alloc as run-time error 14, is
  // reported at once; from the first one on the run is stopping and break requests
  // have no effect.
  void guard(const std::function<void()>& step);
  // Runs a look at the table after the run's steps, whose failure changes nothing of
  // the run: it is neither reported nor the exit status. Return false when it raised.
  bool attemptQuietly(const std::function<void()>& look);
  // Shows the key prompt (never when quiet) after a failure or a break on an interactive
  // console that has not hung up, and returns the exit status: 0, the first failure's code, or 130
  // after a break.
  int finish();
  // The first failure or break, described; nullptr while there is none.
  const FailureDescription* firstFailure() const {
    return firstFailure_ ? &*firstFailure_ : nullptr;
  }

 private:
  void stop(const RunTimeError& failure);
  void report(const RunTimeError& failure, const FailureDescription& description);

  Console& console_;
  const RunContext& context_;
  bool quiet_;
  bool hintShown_;
  std::optional<FailureDescription> firstFailure_;
  int exitStatus_ = 0;
};

// Return the report line of a run-time error, with its leading and closing CR LF.
std::string failureReport(const RunTimeError& failure);

}  // namespace darvelo
