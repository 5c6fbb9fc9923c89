// A finding of the name comparison: two columns whose names may name one column
// twice, and how they are alike. The comparison gives it; the report, the JSON
// document and the page show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace darvelo {

enum class FindingKind : std::uint8_t {
  duplicate,  // byte for byte the same name; the report's words are those of caseOnly
  caseOnly,   // "identical, only lower/upper differences"
  similar,    // "seems not too different"
};

// A pair of columns, first < second, and what was found about them. The columns fit
// 16 bits: a header has at most 16,383.
struct NameFinding {
  std::uint16_t first;
  std::uint16_t second;
  FindingKind kind;
  bool operator==(const NameFinding&) const = default;
};

// Return the word the JSON document and the page name `kind` by.
constexpr std::string_view findingKindWord(FindingKind kind) {
  switch (kind) {
    case FindingKind::duplicate: return "duplicate";
    case FindingKind::caseOnly: return "case";
    case FindingKind::similar: break;
  }
  return "similar";
}

// Return the kind that findingKindWord names `word`; none for another word.
constexpr std::optional<FindingKind> findingKindNamed(std::string_view word) {
  for (const FindingKind kind :
       {FindingKind::duplicate, FindingKind::caseOnly, FindingKind::similar}) {
    if (findingKindWord(kind) == word) return kind;
  }
  return std::nullopt;
}

}  // namespace darvelo
