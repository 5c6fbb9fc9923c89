/*
 * Turns byte counts into a status line, throttled first by bytes and then by time. `update` enters
 * `look` when the count reaches `nextLook_`; `look` moves that threshold, reads the clock and
 * hands the text from `progressText` to the status line once a draw is due. The value `never` in
 * `nextLook_` switches all of this off, from construction or after `finish`.
 */
#include "scan/scan_progress.h"

#include <algorithm>
#include <cstdio>

#include "console/status_line.h"
#include "platform/platform.h"

namespace darvelo {
namespace {

constexpr std::uint64_t lookStepBytes = std::uint64_t{1} << 18;
constexpr double firstDrawAfterSeconds = 1.0;
// Seconds between draws: a few a second for a copy, which a slow source may hold up
// for long.
constexpr double redrawAfterSeconds(ProgressWork work) {
  return work == ProgressWork::copy ? 0.25 : 0.1;
}

// Whole megabytes, or kilobytes below ten megabytes.
struct Unit {
  std::uint64_t size;
  const char* name;
};
// `progressText` picks one unit from the larger figure, so both amounts in a line share it:
// 9,999,999 bytes show as 9999 KB, 10,000,000 as 10 MB.
Unit unitFor(std::uint64_t totalBytes) {
  return totalBytes < 10'000'000 ? Unit{1'000, "KB"} : Unit{1'000'000, "MB"};
}

}  // namespace

ScanProgress::ScanProgress(std::optional<std::uint64_t> totalBytes, ProgressDisplay display,
                           ProgressWork work)
    : totalBytes_(totalBytes),
      work_(work),
      nextLook_(display == ProgressDisplay::onTerminal &&
                        platform::isTerminal(platform::Stream::error)
                    ? 0
                    : never) {
  if (nextLook_ == never) return;
  watching_ = true;
  startSeconds_ = platform::monotonicSeconds();
  nextDrawSeconds_ = startSeconds_ + firstDrawAfterSeconds;
}

void ScanProgress::look(std::uint64_t bytesDone) {
  // Counted from the bytes done, not the old threshold, so one large block causes one look.
  nextLook_ = bytesDone + lookStepBytes;
  const double now = platform::monotonicSeconds();
  if (now < nextDrawSeconds_) return;
  nextDrawSeconds_ = now + redrawAfterSeconds(work_);
  showStatusLine(progressText(work_, bytesDone, totalBytes_, now - startSeconds_));
}

void ScanProgress::finish() {
  // A scan that never watched has nothing to erase, and leaves the line to others.
  if (!watching_) return;
  // Makes a second call, such as the destructor's after an explicit one, do nothing.
  watching_ = false;
  nextLook_ = never;
  eraseStatusLine();
}

std::string progressText(ProgressWork work, std::uint64_t bytesDone,
                         std::optional<std::uint64_t> totalBytes, double seconds) {
  const char* label = work == ProgressWork::copy ? "Kopiert" : "Gelesen";
  const double rate = seconds > 0 ? static_cast<double>(bytesDone) / seconds / 1e6 : 0;
  char text[96];
  if (!totalBytes) {
    const Unit unit = unitFor(bytesDone);
    std::snprintf(text, sizeof text, "%s: %llu %s (%.0f MB/s)", label,
                  static_cast<unsigned long long>(bytesDone / unit.size), unit.name, rate);
    return text;
  }
  // A file that grew while being read raises its total, which keeps the share at 100 or below.
  const std::uint64_t total = std::max(*totalBytes, bytesDone);
  // An empty total counts as complete and avoids a division by zero. 6,000,000 of 24,000,000 bytes
  // after 2 seconds give 25 %, 6 von 24 MB, 3 MB/s.
  const unsigned share = total == 0 ? 100 : static_cast<unsigned>(bytesDone * 100 / total);
  const Unit unit = unitFor(total);
  std::snprintf(text, sizeof text, "%s: %u %% (%llu von %llu %s, %.0f MB/s)", label, share,
                static_cast<unsigned long long>(bytesDone / unit.size),
                static_cast<unsigned long long>(total / unit.size), unit.name, rate);
  return text;
}

}  // namespace darvelo
