// The tables of a set read on all processors at once: the paths, as the walk finds
// them, go to workers that each read one table in place at a time (a large one by the
// parallel scan) with buffers of their own, or gather the tables of a DARVELO
// document, and give back a small summary per table; the summaries come back in byte
// order of their paths, whichever thread was faster. A
// break stops the walk and the workers, and the tables done by then are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command_line/option_words.h"
#include "sets/set_record.h"

namespace darvelo {

struct SetProgress {
  std::size_t found = 0;    // tables found so far
  std::size_t done = 0;     // of them read
  std::uint64_t bytes = 0;  // the bytes of those read
};

struct SetReading {
  std::vector<SetTable> tables;  // in byte order of their paths
  bool broken = false;           // a break stopped the reading
};

// Reads every table that `arguments` reach (table_paths.h) with the reading words of
// `options`. Calls `progress` about ten times a second while the tables are read, on
// a thread of its own, and once at the end on the calling thread.
SetReading readSetTables(const std::vector<std::string>& arguments, const RunOptions& options,
                         const std::function<void(const SetProgress&)>& progress);

}  // namespace darvelo
