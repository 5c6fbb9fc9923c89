// Counts the data rows of a large work input file in slices, one thread per usable
// processor: each slice starts right after a line end that the line rules make
// certain (under --quotes: a guessed record start), gets its own counts, and the
// slices are merged in file order, each taken only where the one before it ended and
// counted again otherwise, so counts and failures are exactly those of reading the
// rows one after another.
#pragma once

#include <cstdint>
#include <span>

#include "files/input_file.h"
#include "platform/platform.h"
#include "scan/row_block_scan.h"
#include "scan/scan_progress.h"
#include "text/dialect.h"

namespace darvelo {

// How a scan is cut up: threads, the smallest slice worth a thread, and slices per
// thread (more than one, so that a slow slice does not hold up the rest). A scan on
// one thread reads through mapped windows of `windowBytes` (0: through the buffer),
// which spares it the copy into the buffer. Slices read into buffers: unmapping a
// window interrupts every other thread of the process to drop its stale address
// translations, which costs the slices more than the copy.
struct SlicePlan {
  unsigned threads = platform::usableProcessorCount();
  std::uint64_t minSliceBytes = std::uint64_t{4} << 20;
  unsigned slicesPerThread = 4;
  std::size_t windowBytes = std::size_t{8} << 20;
};

// The data a scan reads: the input from its next byte, the start of a row, to the end
// of the data, and the file's size, 0 when unknown.
struct ScanData {
  InputFile& input;
  std::uint64_t size;
};

// Adds to entries 1 to size - 1 of `into.columns` the counts of the rows of `data`, the
// first line `into.firstLine`, read by the input's line rules and split by `dialect`.
// Return the number of rows. Takes the sequential path for small files and files
// without a safe split point. Raises the failure of the first failing row in file order
// as readLine and countDataRow raise it, placed at its line, and a break request within
// a few milliseconds. Under `dialect`'s quotes the rows are its records.
std::uint64_t countRemainingRows(const ScanData& data, const Dialect& dialect,
                                 const RowCounts& into, ScanProgress& progress,
                                 const SlicePlan& plan = {});

}  // namespace darvelo
