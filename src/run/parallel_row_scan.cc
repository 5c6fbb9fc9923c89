#include "run/parallel_row_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "run/row_scan.h"
#include "textio/break_request.h"
#include "textio/file_faults.h"
#include "textio/run_time_error.h"

namespace darvelo {
namespace {

constexpr unsigned char cr = 13, lf = 10, nul = 0;
constexpr std::uint64_t noSliceEnd = ~std::uint64_t{0};
constexpr std::size_t splitSearchSize = std::size_t{1} << 16;
constexpr std::size_t searchAlignment = 64;

// A worker's reader, made at its first slice and lent to each slice it takes.
using SliceReader = std::optional<InputFile>;

struct Slice {
  std::uint64_t begin = 0;
  std::uint64_t end = noSliceEnd;
  std::vector<std::uint64_t> counts;
  std::atomic<std::uint64_t> bytesDone{0};
  // Written by the slice's worker before its outcome becomes ready.
  bool finished = false;
  bool dataEnded = false;
  // The slice's failure travels in its outcome to the merge.
  std::packaged_task<void(SliceReader&)> task;
  std::future<void> outcome;
};

using AlignedBlock = std::unique_ptr<unsigned char[], void (*)(void*)>;

// A CR whose byte before is neither an LF (which could make it data) nor a NUL (which
// could hide such an LF) ends a line whatever came before it. Return the start of the
// line after the first such CR at or after `from`, or 0 when none is near; `block`
// holds splitSearchSize bytes.
std::uint64_t certainLineStartAfter(platform::FileHandle handle, std::uint64_t from,
                                    unsigned char* block) {
  std::size_t got = 0;
  const platform::Fault fault =
      platform::readBlockAt(handle, block, splitSearchSize, from - 1, got);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  for (std::size_t i = 1; i + 1 < got; ++i) {
    if (block[i] == cr && block[i - 1] != lf && block[i - 1] != nul) {
      return from + i + (block[i + 1] == lf ? 1 : 0);
    }
  }
  return 0;
}

// Return the slice starts from `start`, at least two, or none for the sequential path.
std::vector<std::uint64_t> sliceStarts(platform::FileHandle handle, std::uint64_t start,
                                       std::uint64_t dataSize, const SlicePlan& plan) {
  const std::uint64_t bytes = dataSize > start ? dataSize - start : 0;
  const std::uint64_t wanted =
      std::min<std::uint64_t>(std::uint64_t{plan.threads} * plan.slicesPerThread,
                              bytes / std::max<std::uint64_t>(plan.minSliceBytes, 1));
  if (plan.threads < 2 || wanted < 2) return {};
  const AlignedBlock block(
      static_cast<unsigned char*>(platform::allocateAligned(splitSearchSize, searchAlignment)),
      platform::freeAligned);
  if (!block) throw RunTimeError(7);
  std::vector<std::uint64_t> starts{start};
  for (std::uint64_t t = 1; t < wanted; ++t) {
    const std::uint64_t target = start + bytes / wanted * t;
    if (target <= starts.back()) continue;
    const std::uint64_t lineStart = certainLineStartAfter(handle, target, block.get());
    if (lineStart > starts.back() && lineStart < dataSize) starts.push_back(lineStart);
  }
  if (starts.size() < 2) return {};
  return starts;
}

// Counts the rows of `slice`; returns early, leaving it unfinished, when `keepGoing`
// says so before a block.
void countSlice(platform::FileHandle handle, SliceReader& reader, Slice& slice,
                const std::function<bool()>& keepGoing) {
  if (reader) {
    reader->restartAt(slice.begin);
  } else {
    reader.emplace(handle, slice.begin, HandleUse::shared);
  }
  slice.finished = countRows(*reader, slice.end, slice.counts, [&](std::uint64_t next) {
    slice.bytesDone.store(next - slice.begin, std::memory_order_relaxed);
    return keepGoing();
  });
  slice.dataEnded = !reader->morePending();
}

void lowerTo(std::atomic<std::size_t>& value, std::size_t bound) {
  std::size_t current = value.load();
  while (bound < current && !value.compare_exchange_weak(current, bound)) {
  }
}

// A slice that fails or meets the end of the data makes every later one unneeded:
// the workers leave those alone.
void runSlice(platform::FileHandle handle, SliceReader& reader, Slice& slice, std::size_t index,
              std::atomic<std::size_t>& lastNeeded) {
  struct Outcome {
    const Slice& slice;
    std::size_t index;
    std::atomic<std::size_t>& lastNeeded;
    ~Outcome() {
      if (!slice.finished || slice.dataEnded) lowerTo(lastNeeded, index);
    }
  } outcome{slice, index, lastNeeded};
  countSlice(handle, reader, slice, [&] { return !breakPending() && index <= lastNeeded.load(); });
}

void runSlices(platform::FileHandle handle, std::vector<Slice>& slices, unsigned threads,
               std::uint64_t start, ScanProgress& progress) {
  std::atomic<std::size_t> nextSlice{0};
  std::atomic<std::size_t> lastNeeded{slices.size() - 1};
  for (std::size_t i = 0; i < slices.size(); ++i) {
    slices[i].task = std::packaged_task<void(SliceReader&)>(
        [&, i](SliceReader& reader) { runSlice(handle, reader, slices[i], i, lastNeeded); });
    slices[i].outcome = slices[i].task.get_future();
  }
  const unsigned workers = std::min<unsigned>(threads, static_cast<unsigned>(slices.size()));
  platform::runThreads(
      workers,
      [&](unsigned) {
        SliceReader reader;
        for (std::size_t i = nextSlice++; i < slices.size(); i = nextSlice++) {
          if (breakPending() || i > lastNeeded.load()) return;
          slices[i].task(reader);
        }
      },
      [&] {
        std::uint64_t done = start;
        for (const Slice& slice : slices) done += slice.bytesDone.load(std::memory_order_relaxed);
        progress.update(done);
      });
}

bool sequentialHook(std::uint64_t nextOffset, ScanProgress& progress) {
  statementHook();
  progress.update(nextOffset);
  return true;
}

// Counts from `input`'s next byte to the end of the data on this thread.
void countSequentially(InputFile& input, std::span<std::uint64_t> filledCounts,
                       ScanProgress& progress) {
  std::vector<std::uint64_t> counts(filledCounts.size() + 1);
  countRows(input, noSliceEnd, counts,
            [&](std::uint64_t next) { return sequentialHook(next, progress); });
  for (std::size_t k = 1; k < filledCounts.size(); ++k) filledCounts[k] += counts[k];
}

}  // namespace

void countRemainingRows(InputFile& input, std::uint64_t dataSize,
                        std::span<std::uint64_t> filledCounts, ScanProgress& progress,
                        const SlicePlan& plan) {
  const std::uint64_t start = input.nextOffset();
  const std::vector<std::uint64_t> starts = input.morePending()
                                                ? sliceStarts(input.handle(), start, dataSize, plan)
                                                : std::vector<std::uint64_t>{};
  if (starts.empty()) return countSequentially(input, filledCounts, progress);
  std::vector<Slice> slices(starts.size());
  for (std::size_t i = 0; i < slices.size(); ++i) {
    slices[i].begin = starts[i];
    if (i + 1 < starts.size()) slices[i].end = starts[i + 1];
    // One entry more than the columns takes the values past the last column.
    slices[i].counts.resize(filledCounts.size() + 1);
  }
  runSlices(input.handle(), slices, plan.threads, start, progress);
  statementHook();
  for (Slice& slice : slices) {
    if (slice.outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      slice.outcome.get();
    }
    if (!slice.finished) {
      // Left by a break request that the run then dropped: the rest goes one by one.
      InputFile rest(input.handle(), slice.begin, HandleUse::shared);
      return countSequentially(rest, filledCounts, progress);
    }
    for (std::size_t k = 1; k < filledCounts.size(); ++k) filledCounts[k] += slice.counts[k];
    if (slice.dataEnded) return;
  }
}

}  // namespace darvelo
