/*
 * Turns the dialect detected in a sample into advice on option words, given only where it would
 * change something. The sample is read again by the found dialect and by the default one, and a
 * differing header, or a reading that gets past the line where the run stopped, earns the hint.
 * The text functions then word it for the user.
 */
#include "dialect/dialect_hint.h"

#include <span>

#include "dialect/dialect_detection.h"
#include "dialect/dialect_words.h"
#include "dialect/sample_lines.h"
#include "dialect/sample_records.h"
#include "text/shell_words.h"

namespace darvelo {
namespace {

SampleLines linesOf(std::string_view sample, bool cut, const Dialect& dialect) {
  // Quote marks can be followed from the first byte only when a record starts there; with lines
  // skipped, the plain rule decides.
  const bool lfEndsLines = dialect.quotes && dialect.skip == 0 ? quotedLfEndsLines(sample, dialect)
                                                               : plainLfEndsLines(sample);
  return splitSampleLines(sample, lfEndsLines, cut, detectionLineLimit);
}

// What a reading by one dialect makes of the sample: its header names, and whether its
// records from the header on reach line `line` with no value past the header's last.
struct SampleOutcome {
  std::vector<std::string> header;
  bool readsLine = false;
};

SampleOutcome outcomeOf(std::string_view sample, bool cut, const Dialect& dialect,
                        std::uint64_t line) {
  SampleOutcome outcome;
  std::uint64_t next = std::uint64_t{dialect.skip} + 1;
  bool fits = true;
  readSampleRecords(linesOf(sample, cut, dialect), dialect,
                    [&](std::span<const std::string_view> fields, std::span<const ValueQuoting>,
                        std::uint32_t lines) {
                      // `next` is the line a record starts on, so this holds for the header alone,
                      // even when its values span lines.
                      if (next == dialect.skip + 1) {
                        outcome.header.assign(fields.begin(), fields.end());
                      } else if (fits && next <= line) {
                        // Trailing empty values do no harm: under 3 names, `a,b,c,,` reaches 3 and
                        // fits, `a,b,c,,d` reaches 5 and does not.
                        fits = reachOf(fields) <= outcome.header.size();
                      }
                      next += lines;
                    });
  // A reading that fails midway leaves `next` at the failing record's first line, so a failure at
  // or before `line` gives false.
  outcome.readsLine = fits && next > line;
  return outcome;
}

}  // namespace

std::optional<DialectHint> dialectHint(std::string_view sample, bool cut, std::uint64_t stopLine) {
  const DetectedDialect detected = detectDialect(sample, cut, Dialect{}, DialectParts{});
  std::vector<std::string> words = dialectWords(detected.dialect);
  // Without a reason no candidate read columns.
  if (words.empty() || detected.reason.empty()) return std::nullopt;
  const SampleOutcome found = outcomeOf(sample, cut, detected.dialect, stopLine);
  const bool otherHeader = found.header != outcomeOf(sample, cut, Dialect{}, 0).header;
  if (!otherHeader && !(stopLine > 0 && found.readsLine)) return std::nullopt;
  return DialectHint{std::move(words), detected.reason};
}

DialectHint utf16Hint() { return {{"--auto"}, "it starts with a UTF-16 byte order mark"}; }

std::string dialectHintText(const DialectHint& hint) {
  std::string text = shellWords(hint.words) + " may read this table";
  if (!hint.reason.empty()) text += ": " + hint.reason;
  return text;
}

std::string dialectHintLine(const DialectHint& hint) { return "darvelo: " + dialectHintText(hint); }

}  // namespace darvelo
