// The header a table is expected to have (--expect=FILE) and how the table's header
// keeps to it: told by the run, written by the documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/header_comparison.h"

namespace darvelo {

struct ExpectedHeader {
  std::string source;              // the FILE as given
  std::vector<std::string> names;  // UTF-8, trimmed as the run trims names
  FieldsMatch fieldsMatch = FieldsMatch::exact;
};

// The expected header beside the changes from it to the table's header that its
// fieldsMatch does not allow; none until the table's header is read.
struct ExpectedHeaderCheck {
  ExpectedHeader expected;
  std::optional<std::vector<HeaderChange>> changes;
};

// Return the Table Schema's word for `match`: "exact", "equal", "subset", "superset"
// or "partial".
std::string_view fieldsMatchWord(FieldsMatch match);
// Return the match that `word` names, in those words and their letter case alone.
std::optional<FieldsMatch> fieldsMatchNamed(std::string_view word);

}  // namespace darvelo
