/*
 * Writes one line per column from the finished tables, counting from 1 because entry 0 belongs to
 * no column.
 */
#include "run/statistics_writer.h"

#include <string>

#include "files/work_files.h"
#include "text/text_rules.h"

namespace darvelo {

void writeStatistics(LineWriter& writer, ChannelTable& channels, const ColumnTables& tables) {
  const std::string padding(tables.longestNameLength + 1, blank);
  for (int k = 1; k <= tables.headerCount(); ++k) {
    const std::string& name = tables.headerNames[static_cast<std::size_t>(k)];
    // With a longest name of 5, "ab" gets 6 blanks and is cut to 6 characters, so a blank always
    // precedes the count.
    std::string paddedName = joinText({name, padding});
    paddedName.resize(tables.longestNameLength + 1);
    writer.writeText(statisticsChannel, paddedName, ItemEnding::stayOnLine);
    writer.writeField(statisticsChannel, tables.filledCounts[static_cast<std::size_t>(k)],
                      countField, ItemEnding::endLine);
  }
  channels.closeChannel(statisticsChannel);
}

}  // namespace darvelo
