// One table read where it lies, as the run reads its work input, but with no staging
// copy, no work files, no console and no folder lock: what the run's JSON document
// would hold for it, with the same status and failure. A set of tables reads each
// table so, many at once on threads of their own, one per thread or with the parallel
// scan. A break request stays pending for the readings beside it and for the set.
#pragma once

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
};

// How a small table, one of many read at once, counts its rows: on its own thread,
// without mapped windows (unmapping one would stop every other reader for a moment),
// without a progress display.
RowCountingPlan smallTablePlan();

// Return the reading of the table at `path` (as given, looked up as the run looks up
// the table it is named) with the reading words of `options` (--auto finds the
// table's own); `rows` tells how its rows are counted (the default: by the parallel
// scan on all processors, without a progress display).
TableReading readTableInPlace(const std::string& path, const RunOptions& options,
                              const RowCountingPlan& rows = {{}, ProgressDisplay::none});

}  // namespace darvelo
