// The run from start to end: banner, folder lock, staging copy, the table's check
// (table_check.h: the header count, the output files with their heading and closing
// lines, the table scan, the name comparison, the alphabetical list and the summary),
// then the closing of every file. With the JSON document as its output, the console
// is hidden and standard output gets the document alone. With a page to write, the page's file is
// checked before the first output is written, and the page is written after the files are closed,
// but not after a break.
#pragma once

#include <optional>
#include <string>

#include "command_line/option_words.h"
#include "documents/json_document.h"
#include "documents/page_file.h"
#include "reference/header_expectation.h"
#include "run/failure_stop.h"
#include "run/folder_lock.h"
#include "run/table_check.h"

namespace darvelo {

inline constexpr std::string_view versionText = "1.3";

class HeaderCheckRun {
 public:
  // With `expected` (--expect), the table's header is held against it as well.
  explicit HeaderCheckRun(const RunOptions& options = {},
                          std::optional<ExpectedHeader> expected = std::nullopt);
  // Runs the whole check for the prepared command-line text and returns the exit
  // status: 0, the code of the first failure, or 130 after a break; under --strict 1
  // after a normal end with a finding, a hint of other reading words or a change from the
  // expected header. An argument that asks for the usage or the version text, unless "--"
  // ended the options, gets that text alone, and status 0.
  int execute(const std::string& commandTail);

 private:
  void runSteps();
  void showBanner();
  // Shows the lower-cased argument and stages the file it names, looked up as typed,
  // or standard input for "-".
  void stageSource();
  void writeDocument(int status, const FailureDescription* failure);
  void writePage(const FailureDescription* failure);
  // Tells the option words that may read a table this run read wrongly.
  void suggestReadingOption(FailureStop& stop);
  static void writeStandardOutput(std::string_view bytes);

  RunOptions options_;
  bool jsonDocument_;
  FolderLock folderLock_;
  TableCheck check_;
  std::string commandTail_;  // as typed
  std::string sourceArgument_;
  bool fromStandardInput_ = false;    // the table is read from standard input
  std::optional<PageFile> pageFile_;  // once checked
};

}  // namespace darvelo
