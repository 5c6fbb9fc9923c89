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
// trims them. Names pair in four steps, each among the names not yet paired and,
// where a name could pair with several, in order of position: equal names; then
// names equal under case folding (case); then names spelled alike (spelling, as
// name_folding.h reads them); then, where between the same two paired neighbours
// (or an end of the header) exactly one reference name and one table name are left,
// those two (renamed). A table name left unpaired that the table already holds at
// an earlier position is a duplicate and takes no part after the first step. Other
// names left are missing (of the reference) or extra (of the table). Of the pairs,
// the fewest whose moving leaves the rest in the reference's order are moved; where
// several sets are fewest, the one that keeps the table's earliest names in place.
// A pair may so give two changes: its case, spelling or rename, then its move.
// Order: the changes at a table position in the table's order, then the missing
// names in the reference's order. A header held against itself gives none.
std::vector<HeaderChange> compareHeaders(const std::vector<std::string>& reference,
                                         const std::vector<std::string>& header);

// Return the changes, of those compareHeaders gave against a reference of
// `referenceSize` names, that `match` does not allow, in their order:
// - exact: none is allowed;
// - equal: moved (the same names, in any order; a name paired by case, spelling or
//   rename is still another name);
// - subset: moved and extra (the table may hold more names);
// - superset: moved and missing (the table may hold fewer);
// - partial: every change but a duplicate, so long as the table holds at least one
//   reference name as it is (paired as equal); when it holds none, every change
//   counts.
// A duplicate, or an emptied column, is never allowed.
std::vector<HeaderChange> changesBeyond(FieldsMatch match, std::vector<HeaderChange> changes,
                                        std::size_t referenceSize);

}  // namespace darvelo
