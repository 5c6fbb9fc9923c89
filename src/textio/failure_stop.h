// The failure stop: the one place where a RunTimeError is caught. It reports the
// failure (or the break) on the console, lets the run close its files, shows the key
// prompt on an interactive console and decides the exit status. Memory that runs out
// stops the run as run-time error 14.
#pragma once

#include <functional>

#include "textio/console.h"
#include "textio/run_time_error.h"

namespace darvelo {

inline constexpr int breakExitStatus = 130;
inline constexpr int outOfTextSpace = 14;

class FailureStop {
 public:
  explicit FailureStop(Console& console) : console_(console) {}

  // Runs `step`. A RunTimeError it raises, or std::bad_alloc as run-time error 14, is
  // reported at once; from the first one on the run is stopping and break requests
  // have no effect.
  void guard(const std::function<void()>& step);
  // Shows the key prompt after a failure or a break on an interactive console that has
  // not hung up, and returns the exit status: 0, the first failure's code, or 130
  // after a break.
  int finish();

 private:
  void stop(const RunTimeError& failure);
  void report(const RunTimeError& failure);

  Console& console_;
  bool failed_ = false;
  int exitStatus_ = 0;
};

// Return the report line of a run-time error, with its leading and closing CR LF.
std::string failureReport(const RunTimeError& failure);

}  // namespace darvelo
