// Sorts the header names case-blind and lists them in the report and the list file.
// The order is exactly that of the exchange sort: for each i, every later entry j
// whose lower-cased key is smaller is exchanged with entry i; equal keys never are.
// The sort is not stable: an exchange carries entry i's name past others of the same
// key, so names that differ only in case come out in an order of its own. That order
// is in the report and the list file, and every run must keep giving it byte for
// byte: a stable or any other sort would reorder those names.
#pragma once

#include <string>
#include <vector>

#include "console/line_writer.h"

namespace darvelo {

inline constexpr std::string_view listFileHeading = "# =====";

// Reorders the entries 1 to size - 1 of `headerNames`.
void sortHeaderNames(std::vector<std::string>& headerNames);
// Writes the report section and the list file's name lines. Raises 5 when a list
// line would exceed the text limit, after that position's report line.
void writeAlphabeticalList(LineWriter& writer, const std::vector<std::string>& headerNames);

}  // namespace darvelo
