// The run from start to end: banner, staging copy, header count, the output files
// with their heading and closing lines, the table scan, the name comparison, the
// alphabetical list and the summary, then the closing of every file. With the JSON
// document as its output, the console is hidden and standard output gets the
// document alone. With a page to write, the page's file is checked before the first
// output is written, and the page is written after the files are closed, but not after
// a break.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command_line/option_words.h"
#include "console/console.h"
#include "console/line_writer.h"
#include "dialect/dialect.h"
#include "documents/json_document.h"
#include "documents/page_file.h"
#include "failure/failure_hint.h"
#include "files/channel_table.h"
#include "files/table_sample.h"
#include "files/work_files.h"
#include "files/work_input.h"
#include "run/failure_stop.h"
#include "run/folder_lock.h"
#include "run/staging_copy.h"
#include "scan/column_tables.h"

namespace darvelo {

inline constexpr std::string_view versionText = "1.3";

class HeaderCheckRun {
 public:
  explicit HeaderCheckRun(const RunOptions& options = {});
  // Runs the whole check for the prepared command-line text and returns the exit
  // status: 0, the code of the first failure, or 130 after a break; under --strict 1
  // after a normal end with a finding or with a hint of other reading words. An argument that asks
  // for the usage or the version text, unless "--" ended the options, gets that text alone, and
  // status 0.
  int execute(const std::string& commandTail);

 private:
  void runSteps();
  void showBanner();
  // Shows the lower-cased argument and stages the file it names, looked up as typed,
  // or standard input for "-".
  void stageSource();
  // Under --auto or --code-page=utf-16, has a UTF-16 table read through its transcoding.
  void readAsUtf16();
  int countHeaderFields();
  void writeHeadingLines(int headerCount);
  void writeClosingLines();
  // Return the stamps written after the label.
  std::string writeStamps(int channel, std::string_view label);
  void enterStep(RunStep step, std::string_view fileName = {});
  void openOutput(int channel, std::string_view name);
  void compareNames();
  void writeDocument(int status, const FailureDescription* failure);
  void writePage(const FailureDescription* failure);
  // Under --auto: finds the dialect's parts not given from the work input's sample.
  void findDialect();
  // Return the sample of the work input that detection reads.
  TableSample readWorkInputSample();
  // Tells the option words that may read a table this run read wrongly.
  void suggestReadingOption(FailureStop& stop);
  std::optional<DialectHint> readingOptionHint(FailureStop& stop);
  static void writeStandardOutput(std::string_view bytes);
  // Writes an English line to a terminal's standard error, or under --strict to any.
  void writeStandardError(const std::string& line) const;

  RunOptions options_;
  bool jsonDocument_;
  bool recorded_;  // the record is kept for the document or the page
  FolderLock folderLock_;
  Console console_;
  ChannelTable channels_;
  LineWriter writer_;
  std::string commandTail_;  // as typed
  std::string sourceArgument_;
  bool fromStandardInput_ = false;  // the table is read from standard input
  LineRules lineRules_;
  ClonedSource clonedSource_;
  WorkInput workInput_;
  bool unreadUtf16Mark_ = false;  // a UTF-16 table read as bytes
  ColumnTables tables_;
  std::uint64_t findingCount_ = 0;
  RunContext context_;
  RunRecord record_;
  std::optional<PageFile> pageFile_;  // once checked
};

}  // namespace darvelo
