/*
 * Explains a failure in words, from its code, the step it happened in and the place in the table.
 * describeFailure settles the place first because the rule texts read it, then hintOf searches the
 * rule table from the top. A break skips both the place and the table. hintLine puts the finished
 * hint behind the program's name and, for an error, its code.
 */
#include "textio/failure_hint.h"

#include <optional>

namespace darvelo {
namespace {

// The text of the rule for code 9 spells this number out, so the two must change together.
constexpr std::uint64_t maxColumns = 16383;
// Only line() uses this constant; the other texts that name the file contain the name themselves.
constexpr std::string_view workInput = "DARVELO.INP";

// Return `value` with a comma between groups of three digits: 1234 gives "1,234".
std::string grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes in where the digits still to come are a multiple of three: in 16383 that is at
    // k = 2, giving "16,383". The test for k > 0 keeps 123 from starting with a comma.
    if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
    text += digits[k];
  }
  return text;
}

// Holds references only, so it must not outlive the context and the place. describeFailure builds
// it as a temporary that lasts for the one hintOf call.
struct HintFacts {
  const RunContext& context;
  const TablePlace& place;

  std::string file() const { return context.fileName.empty() ? "an output file" : context.fileName; }
  // "line 1,234 of DARVELO.INP", or "a line of DARVELO.INP" when the line is not known.
  std::string line() const {
    const std::string of = " of " + std::string(workInput);
    return place.line ? "line " + grouped(place.line) + of : "a line" + of;
  }
};

using HintText = std::string (*)(const HintFacts&);

// A rule holds for its code in its step, or in every step when it names none; the
// first rule that holds gives the words.
struct HintRule {
  int code;
  std::optional<RunStep> step;
  // A plain function pointer, so the lambdas in the table cannot capture anything and learn all
  // they need from HintFacts.
  HintText text;
};

// The order matters: a rule without a step must follow the rules for the same code that name one,
// or it would hide them. Code 62 in the first pass speaks of an empty file; in any other step it
// falls to the next rule, about a table without data rows.
const HintRule hintRules[] = {
    {5, RunStep::staging, [](const HintFacts&) -> std::string {
       return "the table name is longer than 105 bytes";
     }},
    {5, RunStep::firstPass, [](const HintFacts& f) { return f.line() + " is longer than 32,766 bytes"; }},
    {5, RunStep::scan, [](const HintFacts& f) { return f.line() + " is longer than 32,766 bytes"; }},
    {5, RunStep::statistics, [](const HintFacts&) -> std::string {
       return "a line of DARVELO.STA would be longer than 32,767 bytes";
     }},
    {5, RunStep::comparison, [](const HintFacts&) -> std::string {
       return "a finding line would be longer than 32,767 bytes: two header names are too long";
     }},
    {5, {}, [](const HintFacts&) -> std::string { return "a text would be longer than 32,767 bytes"; }},
    {6, {}, [](const HintFacts&) -> std::string { return "a number grew past its limit"; }},
    {7, {}, [](const HintFacts&) -> std::string { return "not enough memory for the read buffers"; }},
    {9, {}, [](const HintFacts& f) -> std::string {
       if (f.context.headerCount > maxColumns) {
         return "the header line of DARVELO.INP has " + grouped(f.context.headerCount) +
                " columns, more than the 16,383 a table may have";
       }
       // Column 0 stands for an unknown column and leaves these words out.
       const std::string column = f.place.column ? " in column " + grouped(f.place.column) : "";
       return f.line() + " has a value" + column + ", past the last of the " +
              grouped(f.context.headerCount) + " header columns";
     }},
    {14, {}, [](const HintFacts&) -> std::string { return "the run ran out of memory"; }},
    {52, {}, [](const HintFacts& f) { return "the name " + f.file() + " is not a usable file name here"; }},
    {53, RunStep::staging, [](const HintFacts& f) { return "the table " + f.file() + " was not found"; }},
    {53, {}, [](const HintFacts&) -> std::string {
       return "no DARVELO.INP in this folder (name a table: darvelo TABLE)";
     }},
    {55, {}, [](const HintFacts& f) { return f.file() + " is the same file as one the run has open"; }},
    {57, {}, [](const HintFacts& f) { return "the device holding " + f.file() + " reported an error"; }},
    {61, {}, [](const HintFacts&) -> std::string {
       return "the disk is full; the output files hold what was written before";
     }},
    {62, RunStep::firstPass, [](const HintFacts&) -> std::string {
       return "DARVELO.INP is empty: it has no header line";
     }},
    {62, {}, [](const HintFacts&) -> std::string { return "the table has a header line and no data row"; }},
    {67, {}, [](const HintFacts& f) {
       return f.file() + " could not be opened: too many open files or a full folder";
     }},
    {70, {}, [](const HintFacts& f) { return f.file() + " is locked or on a read-only file system"; }},
    {75, {}, [](const HintFacts& f) {
       return f.file() + " cannot be used: access denied, or a folder or link in its place";
     }},
    {76, {}, [](const HintFacts& f) { return "a folder on the path of " + f.file() + " does not exist"; }},
};

std::string hintOf(int code, const HintFacts& facts) {
  for (const HintRule& rule : hintRules) {
    if (rule.code == code && (!rule.step || *rule.step == facts.context.step)) return rule.text(facts);
  }
  return "the run stopped with an unexpected failure";
}

// The place a step knows by itself: a failure of the first pass lies in the header
// line, and too many header fields end at the first column past the limit.
TablePlace placeOf(const RunTimeError& failure, const RunContext& context) {
  TablePlace place = failure.place();
  // A line the failure carries itself wins over anything worked out below.
  if (place.line != 0) return place;
  if (failure.code() == 5 && context.step == RunStep::firstPass) place.line = 1;
  // The place is the first column over the limit, 16,384, however many more the header has.
  if (failure.code() == 9 && context.headerCount > maxColumns) place = {1, maxColumns + 1};
  return place;
}

}  // namespace

FailureDescription describeFailure(const RunTimeError& failure, const RunContext& context) {
  FailureDescription description;
  if (failure.isBreak()) {
    // Returns before a code is stored, which is why hintLine has to test isBreak before it prints
    // one.
    description.isBreak = true;
    description.message = breakMessage;
    description.hint = "the run was interrupted; the output files hold what was written before";
    return description;
  }
  description.code = failure.code();
  description.message = errorMessage(failure.code());
  description.place = placeOf(failure, context);
  // The facts refer to description.place, so the line above must have filled it.
  description.hint = hintOf(failure.code(), HintFacts{context, description.place});
  return description;
}

std::string hintLine(const FailureDescription& description) {
  if (description.isBreak) return "darvelo: " + description.hint;
  return "darvelo: error " + std::to_string(description.code) + ": " + description.hint;
}

}  // namespace darvelo
