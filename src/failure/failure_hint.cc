#include "failure/failure_hint.h"

#include <optional>

namespace darvelo {
namespace {

constexpr std::uint64_t maxColumns = 16383;

// A rule holds for its code in its step, or in every step when it names none; the
// first rule that holds gives the words. In them {file} stands for the step's file,
// {input} for the table the passes read (DARVELO.INP in the run), {line} for its
// failing line, {inColumn} for its column,
// {headerCount} for the number of header fields and {skippedLines} for the lines
// before the header line.
struct HintRule {
  ErrorCode code;
  std::optional<RunStep> step;
  std::string_view text;
  // Holds only for a value in quote marks, which a 5 or 62 of the quoted reading
  // places at its field.
  bool inQuotedValue = false;
};

using enum ErrorCode;

constexpr HintRule hintRules[] = {
    {invalidFunctionCall,
     {},
     "the quoted value that opens{inColumn} of {line} is longer than 32,767 bytes",
     true},
    {inputPastEnd,
     {},
     "the quoted value that opens{inColumn} of {line} has no closing quote mark",
     true},
    {invalidFunctionCall, RunStep::starting, "the command line is longer than 32,767 bytes"},
    {invalidFunctionCall, RunStep::firstPass, "{line} is longer than 32,766 bytes"},
    {invalidFunctionCall, RunStep::skippingLines, "{line} is longer than 32,766 bytes"},
    {invalidFunctionCall, RunStep::scan, "{line} is longer than 32,766 bytes"},
    {invalidFunctionCall, RunStep::statistics,
     "a line of DARVELO.STA would be longer than 32,767 bytes"},
    {invalidFunctionCall, RunStep::comparison,
     "a finding line would be longer than 32,767 bytes: two header names are too long"},
    {invalidFunctionCall, {}, "a text would be longer than 32,767 bytes"},
    {overflow, {}, "a number grew past its limit"},
    {outOfMemory, {}, "not enough memory for the read buffers"},
    {indexOutOfRange, RunStep::columnTables,
     "the header line of {input} has {headerCount} columns, more than the 16,383 a table "
     "may have"},
    {indexOutOfRange,
     {},
     "{line} has a value{inColumn}, past the last of the {headerCount} header columns"},
    {outOfTextSpace, {}, "the run ran out of memory"},
    {badFileNameOrNumber, {}, "the name {file} is too long for this system"},
    {fileNotFound, RunStep::staging, "the table {file} was not found"},
    {fileNotFound, {}, "no DARVELO.INP in this folder (name a table: darvelo TABLE)"},
    {fileAlreadyOpen, {}, "{file} is the same file as one the run has open"},
    {deviceIoError, {}, "the device holding {file} reported an error"},
    {diskFull, RunStep::transcoding,
     "the disk is full: no room in this folder for the UTF-8 transcoding of {input}"},
    {diskFull, {}, "the disk is full; the output files hold what was written before"},
    {tooManyFiles, RunStep::folderLock, "no file handle is free to lock this folder"},
    {inputPastEnd, RunStep::firstPass, "{input} is empty: it has no header line"},
    {inputPastEnd, RunStep::skippingLines,
     "{input} has {skippedLines} lines or fewer: no header line follows those --skip drops"},
    {inputPastEnd, RunStep::gathering,
     "{file} holds no whole DARVELO document: it is empty, was cut short, or tells of a "
     "run that was interrupted"},
    {inputPastEnd, {}, "the table has a header line and no data row"},
    {tooManyFiles, {}, "{file} could not be opened: too many open files or a full folder"},
    {accessDenied, RunStep::folderLock, "another run is using this folder"},
    {accessDenied, {}, "{file} is locked or on a read-only file system"},
    {pathFileAccessError, RunStep::inPlace,
     "{file} is a pipe or a device, not a file: a set reads each table where it lies, more "
     "than once (darvelo - checks a pipe alone)"},
    {pathFileAccessError,
     {},
     "{file} cannot be used: access denied, or a folder or link in its place"},
    {pathNotFound, {}, "a folder on the path of {file} does not exist"},
};

constexpr std::string_view unexpectedFailure = "the run stopped with an unexpected failure";

// Return the value of a placeholder's name.
std::string factOf(std::string_view name, const RunContext& context, const TablePlace& place) {
  if (name == "input") return context.inputName;
  if (name == "file") return context.fileName.empty() ? "an output file" : context.fileName;
  if (name == "line") {
    return (place.line ? "line " + groupedDigits(place.line) : "a line") + " of " +
           context.inputName;
  }
  if (name == "inColumn") return place.column ? " in column " + groupedDigits(place.column) : "";
  if (name == "skippedLines") return groupedDigits(context.skippedLines);
  return groupedDigits(context.headerCount);
}

std::string filledIn(std::string_view text, const RunContext& context, const TablePlace& place) {
  std::string words;
  for (std::size_t open; (open = text.find('{')) != std::string_view::npos;) {
    const std::size_t close = text.find('}', open);
    words += text.substr(0, open);
    words += factOf(text.substr(open + 1, close - open - 1), context, place);
    text.remove_prefix(close + 1);
  }
  return words += text;
}

std::string_view ruleText(ErrorCode code, RunStep step, const TablePlace& place) {
  const bool inQuotedValue =
      place.column != 0 && (code == invalidFunctionCall || code == inputPastEnd);
  for (const HintRule& rule : hintRules) {
    if (rule.inQuotedValue && !inQuotedValue) continue;
    if (rule.code == code && (!rule.step || *rule.step == step)) return rule.text;
  }
  return unexpectedFailure;
}

// The place a step knows by itself: a failure of the first pass lies in the header
// line, and too many header fields end at the first column past the limit.
TablePlace placeOf(const RunTimeError& failure, const RunContext& context) {
  TablePlace place = failure.place();
  if (place.line != 0) return place;
  const ErrorCode code = failure.code();
  if (code == invalidFunctionCall && context.step == RunStep::firstPass) place.line = 1;
  if (code == indexOutOfRange && context.step == RunStep::columnTables) place = {1, maxColumns + 1};
  return place;
}

// What the files hold after a break in `step`: the copy replaces DARVELO.INP only once
// it is complete, before any output file is made.
std::string_view breakHint(RunStep step) {
  if (step == RunStep::staging) {
    return "the run was interrupted during the copy: DARVELO.INP is as it was, and no output "
           "file was touched";
  }
  return "the run was interrupted; the output files hold what was written before";
}

}  // namespace

std::string groupedDigits(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
    text += digits[k];
  }
  return text;
}

FailureDescription describeFailure(const RunTimeError& failure, const RunContext& context) {
  FailureDescription description;
  if (failure.isBreak()) {
    description.isBreak = true;
    description.message = breakMessage;
    description.hint = std::string(breakHint(context.step));
    return description;
  }
  description.code = number(failure.code());
  description.message = errorMessage(failure.code());
  description.place = placeOf(failure, context);
  description.hint = filledIn(ruleText(failure.code(), context.step, description.place), context,
                              description.place);
  const bool notFound = failure.code() == fileNotFound || failure.code() == pathNotFound;
  if (notFound && context.step == RunStep::staging) description.hint += context.notFoundAdvice;
  return description;
}

std::string hintLine(const FailureDescription& description) {
  if (description.isBreak) return "darvelo: " + description.hint;
  return "darvelo: error " + std::to_string(description.code) + ": " + description.hint;
}

}  // namespace darvelo
