/*
 * Checks the line shown to the user when a run stops. An error carries a code and perhaps a place
 * in the table, while the run's context carries the step, the file in hand and the header count;
 * describeFailure joins the two into a description, and hintLine puts that into words. The first
 * test walks through failures by code and step, the second through a break, which takes the same
 * path but is not described as a failure.
 */
#include "failure/failure_hint.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

// The words follow the code and the step; a rule of its own step wins over the
// code's general one; the place comes from the failure, or from the step that knows
// it; numbers are grouped by thousands.
TEST(FailureHint, WordsAndPlaceByCodeAndStep) {
  const struct {
    int code;
    // The same code reads differently by step: 53 in the first pass suggests naming a table, while
    // in staging it says that the named table was not found.
    RunStep step;
    // Empty at steps that set no file. The columnTables case still names DARVELO.INP in its line.
    std::string_view fileName;
    std::uint64_t headerCount;
    // The place the error itself carries; {} means none. It can change the words as well: 62 in
    // the scan with {7, 3} tells of an open quote, without a place it tells of a table with no
    // data row. In {1000000, 0} the column 0 means that the line as a whole is meant.
    TablePlace raised;
    std::string line;
    TablePlace place;
  } cases[] = {
      {53,
       RunStep::firstPass,
       "DARVELO.INP",
       0,
       {},
       "darvelo: error 53: no DARVELO.INP in this folder (name a table: darvelo TABLE)",
       {}},
      {53,
       RunStep::staging,
       "kunden.csv",
       0,
       {},
       "darvelo: error 53: the table kunden.csv was not found",
       {}},
      {62,
       RunStep::scan,
       "DARVELO.INP",
       4,
       {},
       "darvelo: error 62: the table has a header line and no data row",
       {}},
      {62,
       RunStep::firstPass,
       "DARVELO.INP",
       0,
       {},
       "darvelo: error 62: DARVELO.INP is empty: it has no header line",
       {}},
      // A 5 or 62 of the quoted reading lies at the field where its quote mark opened.
      {62,
       RunStep::scan,
       "DARVELO.INP",
       4,
       {7, 3},
       "darvelo: error 62: the quoted value that opens in column 3 of line 7 of DARVELO.INP "
       "has no closing quote mark",
       {7, 3}},
      {5,
       RunStep::firstPass,
       "DARVELO.INP",
       0,
       {1, 2},
       "darvelo: error 5: the quoted value that opens in column 2 of line 1 of DARVELO.INP is "
       "longer than 32,767 bytes",
       {1, 2}},
      {62,
       RunStep::skippingLines,
       "DARVELO.INP",
       0,
       {},
       "darvelo: error 62: DARVELO.INP has 0 lines or fewer: no header line follows those "
       "--skip drops",
       {}},
      {9,
       RunStep::scan,
       "DARVELO.INP",
       4,
       {1234, 5},
       "darvelo: error 9: line 1,234 of DARVELO.INP has a value in column 5, past the last of "
       "the 4 header columns",
       {1234, 5}},
      {9,
       RunStep::scan,
       "DARVELO.INP",
       2,
       {},
       "darvelo: error 9: a line of DARVELO.INP has a value, past the last of the 2 header "
       "columns",
       {}},
      {9,
       RunStep::columnTables,
       "",
       16384,
       {},
       "darvelo: error 9: the header line of DARVELO.INP has 16,384 columns, more than the "
       "16,383 a table may have",
       {1, 16384}},
      {5,
       RunStep::scan,
       "DARVELO.INP",
       1,
       {1000000, 0},
       "darvelo: error 5: line 1,000,000 of DARVELO.INP is longer than 32,766 bytes",
       {1000000, 0}},
      {5,
       RunStep::starting,
       "",
       0,
       {},
       "darvelo: error 5: the command line is longer than 32,767 bytes",
       {}},
      {5,
       RunStep::firstPass,
       "DARVELO.INP",
       0,
       {},
       "darvelo: error 5: line 1 of DARVELO.INP is longer than 32,766 bytes",
       {1, 0}},
      {5,
       RunStep::comparison,
       "",
       0,
       {},
       "darvelo: error 5: a finding line would be longer than 32,767 bytes: two header names "
       "are too long",
       {}},
      {5,
       RunStep::list,
       "",
       0,
       {},
       "darvelo: error 5: a text would be longer than 32,767 bytes",
       {}},
      {75,
       RunStep::outputFile,
       "DARVELO.STA",
       0,
       {},
       "darvelo: error 75: DARVELO.STA cannot be used: access denied, or a folder or link in "
       "its place",
       {}},
      {76,
       RunStep::closing,
       "",
       0,
       {},
       "darvelo: error 76: a folder on the path of an output file does not exist",
       {}},
      {70,
       RunStep::folderLock,
       "",
       0,
       {},
       "darvelo: error 70: another run is using this folder",
       {}},
      {70,
       RunStep::outputFile,
       "DARVELO.OUT",
       0,
       {},
       "darvelo: error 70: DARVELO.OUT is locked or on a read-only file system",
       {}},
      {61,
       RunStep::closing,
       "",
       0,
       {},
       "darvelo: error 61: the disk is full; the output files hold what was written before",
       {}},
      {100,
       RunStep::scan,
       "",
       0,
       {},
       "darvelo: error 100: the run stopped with an unexpected failure",
       {}},
  };
  for (const auto& c : cases) {
    // The values go by position: step, file name, header count. The name needs the explicit
    // std::string, because a string_view does not convert to one by itself.
    const RunContext context{c.step, std::string(c.fileName), c.headerCount};
    const FailureDescription description =
        describeFailure(RunTimeError(ErrorCode{c.code}, c.raised), context);
    EXPECT_EQ(hintLine(description), c.line) << c.code;
    EXPECT_EQ(description.code, c.code);
    EXPECT_FALSE(description.isBreak);
    // The message depends on the code alone, not on step or place, so it is compared with
    // errorMessage rather than with a text per case.
    EXPECT_EQ(description.message, errorMessage(ErrorCode{c.code}));
    // Line and column are compared apart, so a failed check shows which of the two is off.
    EXPECT_EQ(description.place.line, c.place.line) << c.line;
    EXPECT_EQ(description.place.column, c.place.column) << c.line;
  }
}

// A break tells what the files hold: during the copy, nothing was replaced or made.
TEST(FailureHint, BreakIsNoFailure) {
  const std::pair<RunStep, std::string> cases[] = {
      {RunStep::scan,
       "darvelo: the run was interrupted; the output files hold what was written before"},
      {RunStep::staging,
       "darvelo: the run was interrupted during the copy: DARVELO.INP is as it was, and no "
       "output file was touched"},
  };
  for (const auto& [step, line] : cases) {
    // Only the step is set, so the words for a break must come out right without a file name or
    // header count from the context.
    RunContext context;
    context.step = step;
    const FailureDescription description =
        describeFailure(RunTimeError(ErrorCode::breakRequest), context);
    EXPECT_TRUE(description.isBreak);
    // A break has code 0 although it is raised with an ErrorCode of its own, so a caller has to
    // look at isBreak and cannot take 0 for a run that went through.
    EXPECT_EQ(description.code, 0);
    EXPECT_EQ(description.message, "*Unterbrochen*");
    // The line has no "error N:" part, unlike those of the failures above.
    EXPECT_EQ(hintLine(description), line);
  }
}

}  // namespace
}  // namespace darvelo
