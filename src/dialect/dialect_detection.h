// Finds the dialect a table is written in from a bounded sample of its first bytes:
// the separator, the quote mark, the escape and the lines before the header line.
// Each candidate reads the sample as the run would; the reading whose records most
// often have one common number of fields (more than one), and whose values most often
// look like values of some kind, wins; among readings that tie, the one of fewest
// option words. A reading that cuts clock values or keeps the table's quote mark in its
// values loses; a quoted table of one column beats a reading that cuts its values; a block
// of "#" lines at the start is skipped. The cost is bounded by the sample, whatever the
// table's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/dialect.h"

namespace darvelo {

// The most of the work input file that detection reads from its start: its first 256 KiB,
// of which it scores the first 512 lines; all of it tells whether a backslash escapes.
inline constexpr std::size_t detectionSampleLimit = std::size_t{1} << 18;
inline constexpr std::size_t detectionLineLimit = 512;

struct DetectedDialect {
  Dialect dialect;     // the parts given kept as given
  std::string reason;  // English words on why, such as "then 97 % of the rows have 5 fields"
  std::uint32_t commonFieldCount = 0;  // the number of fields most records have
  double commonShare = 0;              // the share of the records from the header on that have it
};

// Return the dialect that reads `sample` best, keeping the parts of `given` that
// `givenParts` names. When no candidate reads two columns or more, the table is one
// column: read by the usual separator most of its lines hold (the default on a tie, and
// for an empty sample), past a comment block at its start, with an empty reason. `sample` is the start of the table after any byte order mark; `cut`
// says the table goes on past it (a record cut there is not held against a candidate).
DetectedDialect detectDialect(std::string_view sample, bool cut, const Dialect& given,
                              const DialectParts& givenParts);

}  // namespace darvelo
