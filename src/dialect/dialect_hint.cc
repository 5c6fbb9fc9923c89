#include "dialect/dialect_hint.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "files/input_file.h"
#include "text/quoted_record.h"

namespace darvelo {

std::optional<DialectHint> skipHint(std::uint64_t line) {
  if (line < 2) return std::nullopt;
  return DialectHint{"--skip=" + std::to_string(line - 1),
                     "line " + std::to_string(line) + " may be its header line"};
}

std::optional<DialectHint> separatorHint(std::string_view onlyName) {
  struct Candidate {
    char separator;
    std::string_view word;
    std::string_view shown;
  };
  constexpr std::array<Candidate, 3> candidates{
      Candidate{',', ",", "\",\""}, Candidate{'\t', "tab", "the tab"}, Candidate{'|', "|", "\"|\""}};
  const Candidate* best = nullptr;
  std::size_t bestCount = 0;
  for (const Candidate& candidate : candidates) {
    const auto count =
        static_cast<std::size_t>(std::count(onlyName.begin(), onlyName.end(), candidate.separator));
    if (count > bestCount) {
      best = &candidate;
      bestCount = count;
    }
  }
  if (!best) return std::nullopt;
  return DialectHint{"--sep=" + std::string(best->word),
                     "its one header name holds " + std::string(best->shown) + " " +
                         std::to_string(bestCount) + " times"};
}

namespace {

// Return the number of the last field that holds a value, 0 when none does.
std::size_t reachOf(std::span<const std::string_view> fields) {
  std::size_t reach = fields.size();
  while (reach > 0 && fields[reach - 1].empty()) --reach;
  return reach;
}

}  // namespace

bool fitsHeaderWithQuotes(InputFile& input, std::uint64_t line) {
  decideQuotedLineRules(input);
  QuotedRecordReader reader;
  const std::uint64_t headerLines = reader.readRecord(input, 1);
  const std::size_t headerCount = reader.fields().size();
  if (line <= headerLines) return false;
  std::string skipped;
  for (std::uint64_t lineNumber = headerLines + 1; lineNumber < line; ++lineNumber) {
    input.readLine(skipped, lineNumber);
  }
  reader.readRecord(input, line);
  return reachOf(reader.fields()) <= headerCount;
}

DialectHint quotesHint(std::uint64_t line) {
  return {"--quotes", "line " + std::to_string(line) +
                          " fits the header when quote marks protect what they hold"};
}

DialectHint utf16Hint() { return {"--auto", "it starts with a UTF-16 byte order mark"}; }

std::string dialectHintLine(const DialectHint& hint) {
  return "darvelo: " + hint.option + " may read this table: " + hint.reason;
}

}  // namespace darvelo
