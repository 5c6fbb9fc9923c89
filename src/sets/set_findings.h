// What a set of tables shows once every table is read: the reference header (the
// expected one, or the one most tables have), the groups of tables of one header,
// each table's changes against the reference, and what sets a table apart beyond its
// names: a column it empties, other reading words, another code page.
#pragma once

#include <optional>
#include <vector>

#include "reference/header_expectation.h"
#include "sets/set_record.h"

namespace darvelo {

// Return the set's record of `tables` (in byte order of their paths): names are
// compared as their tables' code pages read them; with `expected` its names are the
// reference, and only the changes its fieldsMatch does not allow count; the words are
// compared under `autoDialect` alone. The status is left to the run.
SetRecord findSetChanges(std::vector<SetTable> tables,
                         const std::optional<ExpectedHeader>& expected, bool autoDialect);

// Return the names of `table`'s header as its code page reads them, in UTF-8; empty
// when its header was never read.
std::vector<std::string> decodedHeader(const SetTable& table);

}  // namespace darvelo
