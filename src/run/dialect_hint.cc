/*
 * Builds suggestions for a command-line option that may make a table readable, each an option
 * paired with its reason, which dialectHintLine joins into one message.
 */
#include "run/dialect_hint.h"

#include <algorithm>
#include <array>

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
    // The strict comparison drops separators that do not occur and lets the earlier candidate win
    // a tie: "a,b|c" counts one comma and one bar, so the comma is suggested.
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

DialectHint quotesHint(std::uint64_t line) {
  return {"--quotes", "line " + std::to_string(line) +
                          " fits the header when quote marks protect what they hold"};
}

std::string dialectHintLine(const DialectHint& hint) {
  return "darvelo: " + hint.option + " may read this table: " + hint.reason;
}

}  // namespace darvelo
