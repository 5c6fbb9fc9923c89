// The run from start to end: banner, staging copy, header count, the output files
// with their heading and closing lines, the table scan, the name comparison, the
// alphabetical list and the summary, then the closing of every file.
#pragma once

#include <cstdint>
#include <string>

#include "run/table_scan.h"
#include "textio/channel_table.h"
#include "textio/console.h"
#include "textio/folder_lock.h"
#include "textio/line_writer.h"

namespace darvelo {

inline constexpr std::string_view versionText = "1.3";
inline constexpr std::string_view reportName = "DARVELO.OUT";
inline constexpr std::string_view statisticsName = "DARVELO.STA";
inline constexpr std::string_view listName = "darvelo.lis";

class HeaderCheckRun {
 public:
  HeaderCheckRun();
  // Runs the whole check for the prepared command-line text and returns the exit
  // status: 0, the code of the first failure, or 130 after a break. An argument that
  // asks for the usage or the version text gets that text alone, and status 0.
  int execute(const std::string& commandTail);

 private:
  void runSteps();
  void showBanner();
  // Shows the lower-cased argument and stages the file it names, looked up as typed.
  void stageSource();
  int countHeaderFields();
  void writeHeadingLines(int headerCount);
  void writeClosingLines();
  void writeStamps(int channel, std::string_view label);

  FolderLock folderLock_;
  Console console_;
  ChannelTable channels_;
  LineWriter writer_;
  std::string commandTail_;  // as typed
  std::string sourceArgument_;
  LineRules lineRules_;
  ClonedSource clonedSource_;
  ColumnTables tables_;
  std::uint64_t findingCount_ = 0;
};

}  // namespace darvelo
