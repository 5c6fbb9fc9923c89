#include "scan/parallel_row_scan.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/file_faults.h"
#include "scan/quoted_block_scan.h"
#include "scan/row_block_scan.h"
#include "scan/row_scan.h"
#include "text/field_splitter.h"
#include "text/line_rules.h"

namespace darvelo {
namespace {

constexpr std::uint64_t noSliceEnd = ~std::uint64_t{0};
constexpr std::size_t splitSearchSize = std::size_t{1} << 16;
constexpr std::size_t searchAlignment = 64;
// The bytes after a slice's target whose quote marks guess whether it starts inside a
// quoted value: a few dozen rows tell, and the guessing runs before the slices do.
constexpr std::size_t quoteGuessSize = std::size_t{1} << 12;

// A worker's reader, made at its first slice and lent to each slice it takes.
using SliceReader = std::optional<InputFile>;

struct Slice {
  std::uint64_t begin = 0;
  std::uint64_t end = noSliceEnd;
  std::vector<std::uint64_t> counts;
  // The line numbers of a slice's rows are not known on its worker: its failure is
  // raised again, placed, where the merge reaches it.
  RowTally tally;
  std::atomic<std::uint64_t> bytesDone{0};
  // Where the slice's last row ended: the next slice is taken only when it starts there.
  std::uint64_t stoppedAt = 0;
  // Written by the slice's worker before it takes the next slice.
  bool finished = false;
  bool dataEnded = false;
};

using AlignedBlock = std::unique_ptr<unsigned char[], void (*)(void*)>;

// What every step of a scan reads: its data, how the rows are read, where its progress
// shows and how it is cut up.
struct Scan {
  ScanData data;
  const Dialect& dialect;
  ScanProgress& progress;
  const SlicePlan& plan;
};

// Whether byte i of `block` (i > 0) is a quote mark that the guesses take as one: an
// escape byte right before it is taken to stand for it, as it mostly does.
bool guessedQuoteMark(std::span<const unsigned char> block, std::size_t i, const Dialect& dialect) {
  return block[i] == dialect.quoteMark && (dialect.escape == 0 || block[i - 1] != dialect.escape);
}

// The quote marks of `block` after its first byte out of place when the second is
// read as inside a quoted value or not: one that opens must follow a separator, a line
// end or a quote mark, and one that closes must be followed by one.
std::size_t misplacedQuoteMarks(std::span<const unsigned char> block, const Dialect& dialect,
                                bool inside) {
  const auto bounds = [&](unsigned char byte) {
    return byte == dialect.separator || byte == lfByte || byte == crByte ||
           byte == dialect.quoteMark;
  };
  std::size_t misplaced = 0;
  for (std::size_t i = 1; i + 1 < block.size(); ++i) {
    if (!guessedQuoteMark(block, i, dialect)) continue;
    misplaced += inside ? !bounds(block[i + 1]) : !bounds(block[i - 1]);
    inside = !inside;
  }
  return misplaced;
}

// Under the CR rules, a CR whose byte before is neither an LF (which could make it
// data) nor a NUL (which could hide such an LF) ends a line whatever came before it;
// under the LF rules every CR and every LF does. Under --quotes only such a line end
// outside quote marks counts, the first byte read taken as inside one when that puts
// fewer quote marks out of place. Return the start of the line after the first such
// line end at or after `from`, or 0 when none is near; `block` holds splitSearchSize
// bytes.
std::uint64_t certainLineStartAfter(platform::FileHandle handle, std::uint64_t from,
                                    bool lfEndsLines, const Dialect& dialect,
                                    unsigned char* block) {
  std::size_t got = 0;
  const platform::Fault fault =
      platform::readBlockAt(handle, block, splitSearchSize, from - 1, got);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  const std::span<const unsigned char> sample(block, std::min(got, quoteGuessSize));
  const bool quotes = dialect.quotes;
  bool inside = quotes && misplacedQuoteMarks(sample, dialect, true) <
                              misplacedQuoteMarks(sample, dialect, false);
  const std::span<const unsigned char> read(block, got);
  for (std::size_t i = 1; i + 1 < got; ++i) {
    if (quotes && guessedQuoteMark(read, i, dialect)) inside = !inside;
    if (inside) continue;
    if (lfEndsLines && block[i] == lfByte) return from + i;
    const bool certainCr =
        block[i] == crByte && (lfEndsLines || (block[i - 1] != lfByte && block[i - 1] != nulByte));
    if (certainCr) return from + i + (block[i + 1] == lfByte ? 1 : 0);
  }
  return 0;
}

// Return the slice starts from `start`, at least two, or none for the sequential path.
// Under --quotes each start is guessed from the bytes after its target alone; the
// merge takes a slice only where the one before it ended, and counts again where a
// guess was wrong.
std::vector<std::uint64_t> sliceStarts(const Scan& scan) {
  const InputFile& input = scan.data.input;
  const std::uint64_t dataSize = scan.data.size;
  const SlicePlan& plan = scan.plan;
  const std::uint64_t start = input.nextOffset();
  const std::uint64_t bytes = dataSize > start ? dataSize - start : 0;
  const std::uint64_t wanted =
      std::min<std::uint64_t>(std::uint64_t{plan.threads} * plan.slicesPerThread,
                              bytes / std::max<std::uint64_t>(plan.minSliceBytes, 1));
  if (plan.threads < 2 || wanted < 2) return {};
  const AlignedBlock block(
      static_cast<unsigned char*>(platform::allocateAligned(splitSearchSize, searchAlignment)),
      platform::freeAligned);
  if (!block) throw RunTimeError(ErrorCode::outOfMemory);
  std::vector<std::uint64_t> starts{start};
  for (std::uint64_t t = 1; t < wanted; ++t) {
    const std::uint64_t target = start + bytes / wanted * t;
    if (target <= starts.back()) continue;
    const std::uint64_t lineStart = certainLineStartAfter(
        input.handle(), target, input.lineRules().lfEndsLines, scan.dialect, block.get());
    if (lineStart > starts.back() && lineStart < dataSize) starts.push_back(lineStart);
  }
  if (starts.size() < 2) return {};
  return starts;
}

// Counts the rows of `slice`; returns early, leaving it unfinished, when `keepGoing`
// says so before a block.
void countSlice(const Scan& scan, SliceReader& reader, Slice& slice,
                const std::function<bool()>& keepGoing) {
  const InputFile& input = scan.data.input;
  if (reader) {
    reader->restartAt(slice.begin);
  } else {
    reader.emplace(input.handle(), slice.begin, HandleUse::shared, input.lineRules());
  }
  const BlockHook hook = [&](std::uint64_t next) {
    slice.bytesDone.store(next - slice.begin, std::memory_order_relaxed);
    return keepGoing();
  };
  const RowSlice rows{*reader, slice.end, hook};
  slice.finished = scan.dialect.quotes ? countQuotedRows(rows, scan.dialect, slice.counts,
                                                         slice.tally, QuotedRecords::regularOnly)
                                       : countRows(rows, scan.dialect, slice.counts, slice.tally);
  slice.dataEnded = !reader->morePending();
  slice.stoppedAt = reader->nextOffset();
}

void lowerTo(std::atomic<std::size_t>& value, std::size_t bound) {
  std::size_t current = value.load();
  while (bound < current && !value.compare_exchange_weak(current, bound)) {}
}

// A slice that fails or meets the end of the data makes every later one unneeded:
// the workers leave those alone. A worker may not throw: its failing slice stays
// unfinished, and the merge reads it again on the calling thread, where the rows'
// line numbers are known and the failure is raised at its line.
void runSlice(const Scan& scan, SliceReader& reader, Slice& slice, std::size_t index,
              std::atomic<std::size_t>& lastNeeded) {
  try {
    countSlice(scan, reader, slice, [&] { return !breakPending() && index <= lastNeeded.load(); });
  } catch (...) {
    // The slice stays unfinished.
    lowerTo(lastNeeded, index);
  }
  if (slice.dataEnded) lowerTo(lastNeeded, index);
}

void runSlices(const Scan& scan, std::vector<Slice>& slices) {
  const std::uint64_t start = scan.data.input.nextOffset();
  std::atomic<std::size_t> nextSlice{0};
  std::atomic<std::size_t> lastNeeded{slices.size() - 1};
  const unsigned workers =
      std::min<unsigned>(scan.plan.threads, static_cast<unsigned>(slices.size()));
  platform::runThreads(
      workers,
      [&](unsigned) {
        SliceReader reader;
        for (std::size_t i = nextSlice++; i < slices.size(); i = nextSlice++) {
          if (breakPending() || i > lastNeeded.load()) return;
          runSlice(scan, reader, slices[i], i, lastNeeded);
        }
      },
      [&] {
        std::uint64_t done = start;
        for (const Slice& slice : slices) done += slice.bytesDone.load(std::memory_order_relaxed);
        scan.progress.update(done);
      });
}

bool sequentialHook(std::uint64_t nextOffset, ScanProgress& progress) {
  checkForBreak();
  progress.update(nextOffset);
  return true;
}

// Counts from `input`'s next byte, line `into.firstLine`, on this thread, up to the
// first row that ends at or after `end`, or to the end of the data, into entries 1 to
// size - 1 of `into.columns`; return the tally.
RowTally countSequentially(const Scan& scan, InputFile& input, std::uint64_t end,
                           const RowCounts& into) {
  std::vector<std::uint64_t> counts(into.columns.size() + 1);
  RowTally tally{into.firstLine};
  const BlockHook hook = [&](std::uint64_t next) { return sequentialHook(next, scan.progress); };
  std::optional<MappedWindows> windows;
  if (scan.plan.windowBytes > 0 && countsInOnePass()) {
    windows.emplace(input.handle(), scan.data.size, scan.plan.windowBytes);
  }
  const RowSlice rows{input, end, hook, windows ? &*windows : nullptr};
  if (scan.dialect.quotes) {
    countQuotedRows(rows, scan.dialect, counts, tally);
  } else {
    countRows(rows, scan.dialect, counts, tally);
  }
  for (std::size_t k = 1; k < into.columns.size(); ++k) into.columns[k] += counts[k];
  return tally;
}

}  // namespace

std::uint64_t countRemainingRows(const ScanData& data, const Dialect& dialect,
                                 const RowCounts& into, ScanProgress& progress,
                                 const SlicePlan& plan) {
  const Scan scan{data, dialect, progress, plan};
  InputFile& input = data.input;
  const std::span<std::uint64_t> filledCounts = into.columns;
  const std::vector<std::uint64_t> starts =
      input.morePending() ? sliceStarts(scan) : std::vector<std::uint64_t>{};
  if (starts.empty()) return countSequentially(scan, input, noSliceEnd, into).rows;
  std::vector<Slice> slices(starts.size());
  for (std::size_t i = 0; i < slices.size(); ++i) {
    slices[i].begin = starts[i];
    if (i + 1 < starts.size()) slices[i].end = starts[i + 1];
    // One entry more than the columns takes the values past the last column.
    slices[i].counts.resize(filledCounts.size() + 1);
  }
  runSlices(scan, slices);
  checkForBreak();
  RowTally total{into.firstLine};
  std::uint64_t at = input.nextOffset();
  for (const Slice& slice : slices) {
    if (at >= slice.end) continue;
    if (!slice.finished || slice.begin != at) {
      // Left by a failure, by a break request that the run then dropped, or started
      // by a wrong guess: its rows go one by one here, where a failure is raised at
      // its line, up to the first row that reaches the next slice.
      InputFile rest(input.handle(), at, HandleUse::shared, input.lineRules());
      const RowTally counted =
          countSequentially(scan, rest, slice.end, {filledCounts, total.nextLine()});
      total.rows += counted.rows;
      total.linesInValues += counted.linesInValues;
      if (!rest.morePending()) break;
      at = rest.nextOffset();
      continue;
    }
    for (std::size_t k = 1; k < filledCounts.size(); ++k) filledCounts[k] += slice.counts[k];
    total.rows += slice.tally.rows;
    total.linesInValues += slice.tally.linesInValues;
    if (slice.dataEnded) break;
    at = slice.stoppedAt;
  }
  return total.rows;
}

}  // namespace darvelo
