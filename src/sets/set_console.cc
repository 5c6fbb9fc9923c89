/*
 * Builds the console report of a set as one string and leaves the writing to the caller.
 * `setConsoleText` fixes the order: reference, groups with their changes, remarks on grouped
 * tables, failures of ungrouped ones, a note after a break, totals. Groups and tables refer to
 * each other by index into the same `SetRecord`, so both lists must be in their final order.
 * `referenceLine`, `groupLine` and `failureLine` return one line without its end, while
 * `tableLines` and `hintLines` end their own lines and may return nothing.
 */
#include "sets/set_console.h"

#include "dialect/dialect_hint.h"
#include "dialect/dialect_words.h"
#include "failure/failure_hint.h"
#include "run/failure_stop.h"
#include "reference/header_change_text.h"
#include "text/code_pages.h"

namespace darvelo {
namespace {

constexpr std::string_view lineEnd = "\r\n";

std::string referenceLine(const SetRecord& set) {
  const SetReference& reference = set.reference;
  if (reference.from == ReferenceOrigin::expect) {
    return "reference: the header of " + reference.source + ", held by " +
           groupedDigits(reference.tables) + " of " +
           countedWords(reference.outOf, "table", "tables");
  }
  // Empty names alone do not mean that there is no reference: if tables hold such a header, it is
  // reported like any other.
  if (reference.names.empty() && reference.tables == 0) return "reference: none, no table was read";
  return "reference: the header of " + groupedDigits(reference.tables) + " of " +
         countedWords(reference.outOf, "table", "tables") + " (" + reference.source + ")";
}

// "9 tables from a.csv to b.csv", or "1 table: a.csv".
std::string groupLine(const SetRecord& set, const SetGroup& group) {
  // `front` and `back` need a group with at least one table. For a group of one, both are the same
  // table and only the first is named.
  const std::string& first = set.tables[group.tables.front()].source;
  const std::string& last = set.tables[group.tables.back()].source;
  std::string line = countedWords(group.tables.size(), "table", "tables");
  line += group.tables.size() == 1 ? ": " + first : " from " + first + " to " + last;
  // A group with changes gets no remark here, because `setConsoleText` lists them below its line.
  if (group.header == set.reference.names) {
    line += ", the reference header";
  } else if (group.changes.empty()) {
    line += ", no change the expected header counts";
  }
  return line;
}

// No word list and an empty one read the same.
std::string wordsText(const std::optional<std::vector<std::string>>& words) {
  if (!words || words->empty()) return "the default dialect";
  return joinedWords(*words);
}

std::string codePageText(const std::optional<CodePage>& page) {
  return page ? std::string(codePageName(*page)) : std::string("none");
}

// The lines of a table's own changes: its emptied columns, other words, other page.
std::string tableLines(const SetRecord& set, const SetTable& table) {
  std::string lines;
  // The table must have a group. Its change list starts with as many entries as the group has,
  // already printed under the group, so the loop skips them: with 2 group changes and 3 table
  // changes, only `changes[2]` is printed.
  const std::size_t groupChanges = set.groups[*table.group].changes.size();
  for (std::size_t k = groupChanges; k < table.changes.size(); ++k) {
    lines += table.source + ": " + headerChangeText(table.changes[k]) + std::string(lineEnd);
  }
  if (table.otherDialect) {
    lines += table.source + ": dialect: read as " + wordsText(table.reading.found) +
             " (most tables: " + wordsText(set.dialectWords) + ")" + std::string(lineEnd);
  }
  if (table.otherCodePage) {
    lines += table.source + ": codePage: " + codePageText(table.reading.codePage) +
             " (most tables: " + codePageText(set.codePage) + ")" + std::string(lineEnd);
  }
  return lines;
}

// The words that may read a table the set read wrongly, quoted to paste, as the run
// tells them; under --strict alone, which looks for them.
std::string hintLines(const SetRecord& set, const SetTable& table) {
  if (!set.readingHints || !table.reading.hint) return std::string();
  return table.source + ": " + dialectHintText(*table.reading.hint) + std::string(lineEnd);
}

std::string failureLine(const SetTable& table) {
  const FailureDescription& failure = *table.failure;
  std::string line = table.source + ": error " + std::to_string(failure.code);
  if (failure.place.line > 0) line += " at line " + groupedDigits(failure.place.line);
  if (failure.place.column > 0) line += ", column " + groupedDigits(failure.place.column);
  return line + ": " + failure.hint;
}

}  // namespace

std::string setConsoleText(const SetRecord& set) {
  std::string text = referenceLine(set) + std::string(lineEnd);
  for (const SetGroup& group : set.groups) {
    text += groupLine(set, group) + std::string(lineEnd);
    for (const HeaderChange& change : group.changes) {
      text += "  " + headerChangeText(change) + std::string(lineEnd);
    }
  }
  for (const SetTable& table : set.tables) {
    if (table.group) text += tableLines(set, table) + hintLines(set, table);
  }
  // A second pass puts the failures after all remarks on grouped tables. Taking only ungrouped
  // tables also keeps a hint from appearing twice.
  for (const SetTable& table : set.tables) {
    if (!table.group && table.failure) {
      text += failureLine(table) + std::string(lineEnd) + hintLines(set, table);
    }
  }
  if (set.status == breakExitStatus) {
    text += "interrupted: the totals are those of the tables read before the break" +
            std::string(lineEnd);
  }
  return text + setTotalsText(set) + std::string(lineEnd);
}

std::string countedWords(std::size_t count, std::string_view one, std::string_view many) {
  // Only 1 takes the singular, so a count of zero reads "0 tables".
  return groupedDigits(count) + " " + std::string(count == 1 ? one : many);
}

std::string setTotalsText(const SetRecord& set) {
  return countedWords(set.tables.size(), "table", "tables") + ", " +
         countedWords(set.groups.size(), "header", "headers") + ", " +
         countedWords(set.changeCount, "change", "changes") + ", " +
         groupedDigits(set.failedCount) + " failed";
}

std::string setProgressText(const SetProgress& progress) {
  // The division drops the remainder: 8,900,000 bytes show as 8 MB, and less than a million as 0
  // MB.
  return groupedDigits(progress.done) + " of " + countedWords(progress.found, "table", "tables") +
         ", " + groupedDigits(progress.bytes / 1'000'000) + " MB";
}

}  // namespace darvelo
