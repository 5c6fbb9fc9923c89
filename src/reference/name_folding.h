// Header names read loosely, for pairing a table's names with a reference's: under
// letter case alone, or under spelling too. Both readings come from Unicode's own
// data (its simple case folding and canonical decompositions), turned into a table
// at build time. Names are UTF-8; a byte that is no part of a well-formed sequence
// stays as it is, so any bytes can be read.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Return `name` under Unicode's simple case folding (statuses C and S): Ä is ä, Σ
// and ς are σ, ẞ is ß, but ß stays ß.
std::string caseFolded(std::string_view name);

// The readings of a name under which spellings count as one: case folded, accents
// dropped (é is e, whether written as one character or as e and its mark), ß as ss,
// and blanks (tab and the space separators), _, - and . left out. `plain` reads ä ö
// ü as a o u; `umlautsSpelledOut` reads them as ae oe ue and equals `plain` when the
// name has none. Two names are spelled alike when a reading of one equals a reading
// of the other, so Länge is spelled as Lange and as Laenge (but Lange not as Laenge).
struct SpellingReadings {
  std::string plain;
  std::string umlautsSpelledOut;
};

// Return the spelling readings of `name`.
SpellingReadings spellingReadings(std::string_view name);

}  // namespace darvelo
