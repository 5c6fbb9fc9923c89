// The check of one table, step by step, as every run reads it: the UTF-16 transcoding,
// --auto's detection, the header count and code page, the heading lines, the scan,
// the statistics, the name comparison, the sorted names and the closing lines. The run
// checks its staged copy so, writing its files and console; a table read in place is
// checked by the very same steps, its outputs discarded and its console hidden, so
// that a set of tables reads each one as the run would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command_line/option_words.h"
#include "console/console.h"
#include "console/line_writer.h"
#include "documents/json_document.h"
#include "failure/failure_hint.h"
#include "files/channel_table.h"
#include "files/table_sample.h"
#include "files/work_input.h"
#include "run/staging_copy.h"
#include "run/table_scan.h"
#include "scan/column_tables.h"

namespace darvelo {

// Which table the check reads: the run's DARVELO.INP, or a table where it lies.
enum class CheckedTable { workInput, inPlace };

// Writes `line` and a line end to standard error when that is a terminal, or under
// --strict whatever it is, so that a log (a CI job's) holds it.
void writeEnglishLine(const std::string& line, const RunOptions& options);

class TableCheck {
 public:
  // `console` is the run's choice; a table in place has a hidden one. `rows` tells how
  // the data rows are counted.
  TableCheck(const RunOptions& options, CheckedTable table, ConsoleOutput console,
             const RowCountingPlan& rows = {});

  // Sets the table's name as typed (empty for none): the record's file and source and
  // the heading lines' name.
  void nameSource(std::string_view source);
  // The work input is a clone of this source (see countFilledFields).
  void readRowsFrom(ClonedSource source) { clonedSource_ = std::move(source); }
  // For a table in place: finds the table that `path` names as the run finds the table
  // it stages. Raises 53 when nothing matches, 76 and 52 as resolveName raises them,
  // the codes of ChannelTable::openInput when it cannot be opened, and 75 when it is
  // no regular file (a pipe or a device).
  void locateInPlace(std::string_view path);
  // Runs the steps from the transcoding to the closing lines.
  void checkTable();
  // Runs the steps up to the header line's count and names alone: the transcoding,
  // --auto's detection and the first pass.
  void checkHeaderLine();
  // Return the sample of the input that detection reads; raises what the reads raise.
  TableSample readInputSample();

  Console& console() { return console_; }
  ChannelTable& channels() { return channels_; }
  LineWriter& writer() { return writer_; }
  RunContext& context() { return context_; }
  RunRecord& record() { return record_; }
  const RunOptions& options() const { return options_; }
  // The findings of the name comparison.
  std::uint64_t findingCount() const { return findingCount_; }
  // The size of the input the scan read (its transcoding's for a UTF-16 table); 0
  // before the scan or when unknown.
  std::uint64_t inputBytes() const { return inputBytes_; }
  // A UTF-16 table was read as bytes: its mark started the header line.
  bool unreadUtf16Mark() const { return unreadUtf16Mark_; }
  void enterStep(RunStep step, std::string_view fileName = {});

 private:
  // Under --auto or --code-page=utf-16, has a UTF-16 table read through its transcoding.
  void readAsUtf16();
  // Under --auto: finds the dialect's parts not given from the input's sample.
  void findDialect();
  int countHeaderFields();
  // With an expected header in the record (--expect): the changes from it.
  void compareWithExpectedHeader();
  void writeHeadingLines(int headerCount);
  void scanRows();
  void compareNames();
  void listNames();
  void writeClosingLines();
  // Return the stamps written after the label.
  std::string writeStamps(int channel, std::string_view label);
  void openOutput(int channel, std::string_view name);
  const std::string& inputName() const { return workInput_->name(); }

  RunOptions options_;
  CheckedTable table_;
  bool recorded_;  // the record is kept for the document or the page
  RowCountingPlan rows_;
  Console console_;
  ChannelTable channels_;
  LineWriter writer_;
  RunContext context_;
  RunRecord record_;
  std::string sourceArgument_;  // lower-cased
  std::optional<WorkInput> workInput_;
  ClonedSource clonedSource_;
  LineRules lineRules_;
  bool unreadUtf16Mark_ = false;
  ColumnTables tables_;
  std::uint64_t findingCount_ = 0;
  std::uint64_t inputBytes_ = 0;
};

}  // namespace darvelo
