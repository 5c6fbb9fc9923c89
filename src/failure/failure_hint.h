// A failure in plain words: what a run-time error or a break means for this run and
// where it lies, told once for both the hint line on a terminal's standard error and
// the "error" of the --json document. The run keeps a RunContext up to date so that
// the words can name the step, the file and the header count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/run_time_error.h"

namespace darvelo {

inline constexpr std::string_view breakMessage = "*Unterbrochen*";

// The steps whose failures read differently; a new one goes here and into the
// hint table of failure_hint.cc.
enum class RunStep {
  starting,
  folderLock,     // taking the lock on the current folder
  staging,        // copying the named table to DARVELO.INP
  firstPass,      // counting the header fields of DARVELO.INP
  transcoding,    // writing the UTF-8 transcoding of a UTF-16 DARVELO.INP
  skippingLines,  // dropping the lines before the header line, then reading it
  outputFile,     // opening or creating an output file
  writing,        // writing heading lines
  columnTables,
  scan,  // storing the names and counting the data rows
  statistics,
  comparison,
  list,
  closing,
  gathering,  // reading a DARVELO document that stands for tables of a set
  inPlace,    // telling that a table read where it lies is a file: it is read more than once
};

// What the run is doing: the step, the file that step opens or reads (empty when it
// has none of its own), the header count once the first pass has counted it, the
// lines the reading options drop before the header line, the table's name, and the
// words that end the hint when the table to stage, or a folder on its way, is not found.
struct RunContext {
  RunStep step = RunStep::starting;
  std::string fileName;
  std::uint64_t headerCount = 0;
  std::uint32_t skippedLines = 0;         // the lines before the header line
  std::string inputName = "DARVELO.INP";  // the table the passes read, as the words name it
  std::string notFoundAdvice = {};        // such as "; options go before the table's name: ..."
};

struct FailureDescription {
  bool isBreak = false;
  int code = 0;         // the run-time error's code; 0 for a break
  std::string message;  // the failure report's message, or breakMessage
  std::string hint;     // English words; file names as the run holds them
  TablePlace place;     // the line and column in the table, 0 where not known
};

// Return `value` with a comma between groups of three digits, as the English words
// write numbers: 1234 gives "1,234".
std::string groupedDigits(std::uint64_t value);

// Return the description of `failure` raised during `context`.
FailureDescription describeFailure(const RunTimeError& failure, const RunContext& context);
// Return the line for a terminal's standard error, without its line end:
// "darvelo: error 9: " and the hint, or "darvelo: " and the hint after a break.
std::string hintLine(const FailureDescription& description);

}  // namespace darvelo
