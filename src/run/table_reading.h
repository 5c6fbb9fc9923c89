// One table read where it lies, as the run reads its work input, but with no staging
// copy, no work files and no console: what the run's JSON document would hold for it,
// with the same status and failure. A set of tables reads each table so, one per
// thread or with the parallel scan.
#pragma once

#include <optional>
#include <string>

#include "command_line/option_words.h"
#include "documents/json_document.h"
#include "failure/failure_hint.h"

namespace darvelo {

struct TableReading {
  int status = 0;                             // 0, or the first failure's code, or 130
  std::optional<FailureDescription> failure;  // the first failure or break
  RunRecord record;                           // as the run's document has it
};

// Return the reading of the table at `path` (as given) with the reading words of
// `options` (--auto finds the table's own).
TableReading readTableInPlace(const std::string& path, const RunOptions& options);

}  // namespace darvelo
