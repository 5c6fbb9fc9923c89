// A table's header held against a reference header: which names pair up, and how
// the rest differ. Both the set of tables and the expected header use it, so that a
// change reads the same wherever it is told.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darvelo {

enum class HeaderChangeKind {
  caseOnly,   // equal but for letter case
  spelling,   // equal once case, accents, ß, umlauts, blanks, _ - and . are set aside
  renamed,    // the one name left between the same two paired neighbours on both sides
  missing,    // a reference name the table lacks
  extra,      // a table name the reference lacks
  moved,      // paired, but out of the reference's order
  duplicate,  // a name the table holds twice, at its second position
  emptied,    // a column no data row fills while the reference's tables fill it
};

// Return the JSON's word for `kind`: "case", "spelling", "renamed", "missing",
// "extra", "moved", "duplicate" or "emptied".
std::string_view headerChangeWord(HeaderChangeKind kind);

// One change; positions count from 1. `name` and `position` are empty for a missing
// name, `reference` and `referencePosition` for an extra or duplicate one.
struct HeaderChange {
  HeaderChangeKind kind;
  std::optional<std::string> name;
  std::optional<std::size_t> position;
  std::optional<std::string> reference;
  std::optional<std::size_t> referencePosition;
  bool operator==(const HeaderChange&) const = default;
};

// How closely a table must keep to an expected header (a Table Schema's fieldsMatch).
enum class FieldsMatch { exact, equal, subset, superset, partial };

// Return the changes from `reference` to `header`, both UTF-8 names as the run
// trims them, ordered by the table's position (missing names by the reference's).
std::vector<HeaderChange> compareHeaders(const std::vector<std::string>& reference,
                                         const std::vector<std::string>& header);

// Return the changes that `match` does not allow; exact allows none.
std::vector<HeaderChange> changesBeyond(FieldsMatch match, std::vector<HeaderChange> changes);

}  // namespace darvelo
