// The progress display of a long data-row scan: once the scan has run for about a
// second, one status line on a terminal standard error with the share of the file
// read, the bytes and the rate, redrawn at most ten times a second. Nothing at all is
// written when standard error is not a terminal. Use it from one thread.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace darvelo {

// Whether the display may show: a scan among many at once shows none of its own.
enum class ProgressDisplay { onTerminal, none };

class ScanProgress {
 public:
  explicit ScanProgress(std::uint64_t totalBytes,
                        ProgressDisplay display = ProgressDisplay::onTerminal);
  ~ScanProgress() { finish(); }
  ScanProgress(const ScanProgress&) = delete;
  ScanProgress& operator=(const ScanProgress&) = delete;

  // Tells how many bytes of the file are done. One comparison unless a quarter of a
  // megabyte has passed since the last look, so it may be called per row or per block.
  void update(std::uint64_t bytesDone) {
    if (bytesDone >= nextLook_) [[unlikely]]
      look(bytesDone);
  }
  // Erases the display for good; the destructor does it too.
  void finish();

 private:
  static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
  void look(std::uint64_t bytesDone);

  std::uint64_t totalBytes_;
  std::uint64_t nextLook_;
  bool watching_ = false;
  double startSeconds_ = 0;
  double nextDrawSeconds_ = 0;
};

// Return the display text: share, bytes done and total, and rate after `seconds`.
std::string scanProgressText(std::uint64_t bytesDone, std::uint64_t totalBytes, double seconds);

}  // namespace darvelo
