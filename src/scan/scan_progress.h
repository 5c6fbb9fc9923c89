// The progress display of a long pass over a file's bytes, the data-row scan or the
// staging copy: once it has run for about a second, one status line on a terminal
// standard error with the share done, the bytes and the rate (a copy from a pipe,
// whose size nobody knows beforehand, shows the bytes and the rate alone), redrawn at
// most ten times a second for a scan and four times for a copy. Nothing at all is
// written when standard error is not a terminal. Use it from one thread.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace darvelo {

// Whether the display may show: a scan among many at once shows none of its own.
enum class ProgressDisplay { onTerminal, none };
// What the bytes done are: read by the scan, or put in place by the staging copy.
enum class ProgressWork { scan, copy };

class ScanProgress {
 public:
  // `totalBytes` is none where the size is not known.
  explicit ScanProgress(std::optional<std::uint64_t> totalBytes,
                        ProgressDisplay display = ProgressDisplay::onTerminal,
                        ProgressWork work = ProgressWork::scan);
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

  std::optional<std::uint64_t> totalBytes_;
  ProgressWork work_;
  std::uint64_t nextLook_;
  bool watching_ = false;
  double startSeconds_ = 0;
  double nextDrawSeconds_ = 0;
};

// Return the display text of `work` after `seconds`: the share, the bytes done and
// the total, and the rate; without a total, the bytes done and the rate.
std::string progressText(ProgressWork work, std::uint64_t bytesDone,
                         std::optional<std::uint64_t> totalBytes, double seconds);

}  // namespace darvelo
