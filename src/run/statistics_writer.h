// The body of the statistics file: each column's name, padded to one width, and
// the number of data rows that hold a value in it.
#pragma once

#include "console/line_writer.h"
#include "files/channel_table.h"
#include "scan/column_tables.h"

namespace darvelo {

// Writes the padded name and the count of every column to the statistics channel,
// then closes it. Raises 5 when a padded name would exceed the text limit.
void writeStatistics(LineWriter& writer, ChannelTable& channels, const ColumnTables& tables);

}  // namespace darvelo
