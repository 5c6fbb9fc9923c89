// Finds the dialect a table is written in from a bounded sample of its first bytes:
// the separator, the quote mark, the escape and the lines before the header line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialect/dialect.h"

namespace darvelo {

// The most of the work input file that detection reads, from its start.
inline constexpr std::size_t detectionSampleLimit = std::size_t{1} << 20;

struct DetectedDialect {
  Dialect dialect;     // the parts given kept as given
  std::string reason;  // English words on why, such as "then 97 % of the lines have 5 fields"
};

// Return the dialect that reads `sample` best, keeping the parts of `given` that
// `givenParts` names; the default dialect when no candidate reads it better, and for
// an empty or header-only sample. `sample` is the start of the table after any byte
// order mark, cut anywhere (a cut record is not held against a candidate).
DetectedDialect detectDialect(std::string_view sample, const Dialect& given,
                              const DialectParts& givenParts);

}  // namespace darvelo
