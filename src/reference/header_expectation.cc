/*
 * Translates FieldsMatch to its word and back through one shared table, so both directions agree
 * as long as a new enumerator also gets its pair there.
 */
#include "reference/header_expectation.h"

#include <array>
#include <utility>

namespace darvelo {
namespace {

constexpr std::array fieldsMatchWords = {
    std::pair{FieldsMatch::exact, std::string_view("exact")},
    std::pair{FieldsMatch::equal, std::string_view("equal")},
    std::pair{FieldsMatch::subset, std::string_view("subset")},
    std::pair{FieldsMatch::superset, std::string_view("superset")},
    std::pair{FieldsMatch::partial, std::string_view("partial")},
};

}  // namespace

std::string_view fieldsMatchWord(FieldsMatch match) {
  for (const auto& [value, word] : fieldsMatchWords) {
    if (value == match) return word;
  }
  // An enumerator without a pair ends here as an empty view, not as an error.
  return {};
}

std::optional<FieldsMatch> fieldsMatchNamed(std::string_view word) {
  for (const auto& [value, name] : fieldsMatchWords) {
    if (name == word) return value;
  }
  return std::nullopt;
}

}  // namespace darvelo
