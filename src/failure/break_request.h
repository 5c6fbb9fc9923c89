// The user's break request (interrupt or terminate signal): recorded at any moment,
// acted on only between two steps of the run.
#pragma once

#include <atomic>

namespace darvelo {

namespace detail {
// Set by the signal handler while the run is not stopping; read by the hook below.
extern std::atomic<bool> breakRecorded;
}  // namespace detail

// Starts recording break requests.
void watchForBreaks();
// True while a recorded break request waits to be acted on. One relaxed load, cheap
// enough for the innermost loop of a scan.
inline bool breakPending() { return detail::breakRecorded.load(std::memory_order_relaxed); }
// Raises the break as RunTimeError with the break mark, unless the run is stopping.
void actOnBreak();
// Called at the start of every step: acts on a pending break request.
inline void checkForBreak() {
  if (breakPending()) [[unlikely]]
    actOnBreak();
}
// From now on break requests have no effect: the run is stopping.
void ignoreBreaks();

}  // namespace darvelo
