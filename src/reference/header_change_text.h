// The English line that tells one header change, the same on the set's console and
// under an expected header: the kind's word, the table's name and column, and the
// reference's name and column, said once where they are the same.
#pragma once

#include <string>

#include "reference/header_comparison.h"

namespace darvelo {

// Return the line of `change`, in UTF-8 as its names are, without a line end. An
// empty name shows as "". The shapes:
//   missing: PLZ (col. 3 of the reference)
//   extra: Land (col. 7)
//   duplicate: Ort (col. 6)
//   case: plz for PLZ (col. 3)                       (both at one column)
//   renamed: Strasse (col. 5) for Straße (col. 4 of the reference)
//   moved: Ort (col. 2, col. 5 of the reference)     (one name at two columns)
std::string headerChangeText(const HeaderChange& change);

}  // namespace darvelo
