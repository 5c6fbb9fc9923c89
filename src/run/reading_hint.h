// The hint of other reading words for a table that a check read with none of them:
// the run tells it after its end, and a set under --strict keeps it for each table,
// so that both find it in one way.
#pragma once

#include <optional>

#include "dialect/dialect_hint.h"
#include "run/failure_stop.h"
#include "run/table_check.h"

namespace darvelo {

// Return the hint for the table `check` read, `stop` its run's failure stop, once its
// channels are closed: --auto for a UTF-16 table read as bytes; else, when no reading
// word and no --auto was given and the header was read, what dialectHint finds in the
// table's sample against the line where the run stopped. None after a break, a failure
// at no line, or when the sample cannot be read.
std::optional<DialectHint> readingOptionHint(TableCheck& check, FailureStop& stop);

}  // namespace darvelo
