// One table read where it lies, as the run reads its work input, but with no staging
// copy, no work files, no console and no folder lock: what the run's JSON document
// would hold for it, with the same status and failure. A set of tables reads each
// table so, many at once on threads of their own, one per thread or with the parallel
// scan. A break request stays pending for the readings beside it and for the set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command_line/option_words.h"
#include "documents/json_document.h"
#include "failure/failure_hint.h"
#include "run/table_scan.h"

namespace darvelo {

struct TableReading {
  int status = 0;                             // 0, or the first failure's code, or 130
  std::optional<FailureDescription> failure;  // the first failure or break
  RunRecord record;                           // as the run's document has it
  std::uint64_t bytes = 0;                    // the bytes scanned; 0 when it stopped before
};

// How a table read among many at once counts its rows: a large one by the parallel
// scan, a small one on its own thread; without mapped windows (unmapping one stops
// every other thread of the process for a moment) and without a progress display.
RowCountingPlan inPlacePlan();

// Whether a reading looks for the hint of other reading words (reading_hint.h) that the
// run tells after its end: reading the sample once more costs a set of many tables, so
// only one under --strict, which fails such a table, looks for it.
enum class HintSeeking { skipped, sought };

// Return the reading of the table at `path` (as given, looked up as the run looks up
// the table it is named) with the reading words of `options` (--auto finds the
// table's own), its record's hint looked for as `hint` tells; `rows` tells how its
// rows are counted.
TableReading readTableInPlace(const std::string& path, const RunOptions& options,
                              HintSeeking hint = HintSeeking::skipped,
                              const RowCountingPlan& rows = inPlacePlan());

// Return the reading of the header line alone of the table at `path`, found and read
// as readTableInPlace reads it: an expected header's table, whose rows tell nothing of
// its header, is not scanned however large it is.
TableReading readHeaderLineInPlace(const std::string& path, const RunOptions& options);

}  // namespace darvelo
