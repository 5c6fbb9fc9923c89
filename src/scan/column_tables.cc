/*
 * Checks the column count before sizing a run's empty tables by it.
 */
#include "scan/column_tables.h"

#include "failure/run_time_error.h"

namespace darvelo {

ColumnTables createTables(int headerCount) {
  if (headerCount > maxHeaderCount) throw RunTimeError(ErrorCode::indexOutOfRange);
  ColumnTables tables;
  // For 3 columns this makes 4 entries, and headerCount() subtracts one.
  tables.headerNames.resize(static_cast<std::size_t>(headerCount) + 1);
  tables.filledCounts.resize(static_cast<std::size_t>(headerCount) + 1);
  return tables;
}

}  // namespace darvelo
