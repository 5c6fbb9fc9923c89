// Whether a value read from a table looks like a value of some kind: empty, a number
// (with "." or "," decimals and grouping), a percentage, an amount, a date, a time, a
// URL, an e-mail address or a word without stray quote marks or separators. A reading
// by the wrong dialect leaves pieces that are none of these.
#pragma once

#include <string_view>

namespace darvelo {

// Return true when `value` (blank-trimmed) looks like a value of a known kind.
bool looksLikeValue(std::string_view value);
// Return true when `value` is a time of day, a duration or a clock reading: hours or
// minutes, ":" and two digits, perhaps ":" and two more and a fraction after ".", perhaps
// signed (such as "12:30", "08:00:00", "1:02:03.5", "-00:30", "01:02.5").
bool isClockValue(std::string_view value);
// Return true when `value` (blank-trimmed, tabs at its ends aside) looks like a column's name: a
// word, not a number, a date or an empty value.
bool looksLikeName(std::string_view value);

// The three answers above for one value, worked out together: they share most of the work.
struct CellKinds {
  bool value = false;  // looksLikeValue
  bool name = false;   // looksLikeName
  bool clock = false;  // isClockValue
};
CellKinds cellKindsOf(std::string_view value);

}  // namespace darvelo
