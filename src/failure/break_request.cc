#include "failure/break_request.h"

#include "failure/run_time_error.h"
#include "platform/platform.h"

namespace darvelo {

std::atomic<bool> detail::breakRecorded{false};

namespace {
std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void recordBreak() {
  if (!stopping.load(std::memory_order_relaxed)) {
    detail::breakRecorded.store(true, std::memory_order_relaxed);
  }
}
}  // namespace

void watchForBreaks() { platform::installBreakHandlers(recordBreak); }

void actOnBreak() {
  // A request that raced with the start of the stop is dropped here.
  if (stopping.load(std::memory_order_relaxed)) return;
  throw RunTimeError(ErrorCode::breakRequest);
}

void ignoreBreaks() {
  stopping.store(true, std::memory_order_relaxed);
  detail::breakRecorded.store(false, std::memory_order_relaxed);
}

}  // namespace darvelo
