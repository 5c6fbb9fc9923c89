/*
 * Keeps a break as an atomic flag that the signal handler sets and statementHook later turns into
 * an exception, outside the handler. Neither flag is ever cleared, so a recorded break stays
 * pending at every hook until ignoreBreaks silences it for good.
 */
#include "textio/break_request.h"

#include <atomic>

#include "platform/platform.h"
#include "textio/run_time_error.h"

namespace darvelo {
namespace {
std::atomic<bool> breakRecorded{false};
std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void recordBreak() { breakRecorded.store(true, std::memory_order_relaxed); }
}  // namespace

void watchForBreaks() { platform::installBreakHandlers(recordBreak); }

bool breakPending() {
  return breakRecorded.load(std::memory_order_relaxed) &&
         !stopping.load(std::memory_order_relaxed);
}

void statementHook() {
  if (breakPending()) throw RunTimeError(RunTimeError::breakRequest);
}

void ignoreBreaks() { stopping.store(true, std::memory_order_relaxed); }

}  // namespace darvelo
