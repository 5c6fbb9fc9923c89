// DARVELO documents among the paths of a set (--each): a run's JSON document stands
// for its table and a set's for all of its tables, so that documents made elsewhere
// (single runs or sets over shards) gather into one set as if their tables were read
// here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sets/set_record.h"

namespace darvelo {

// Return true when `path` ends in ".json", in any letter case: a file that may hold a
// document.
bool mayHoldDocument(std::string_view path);

// Return the tables that the DARVELO document at `path` tells of, in its order, each
// with its source (the document's own path for a run on the work input already
// there), status, failure and reading as the document has them, the alphabetical
// names left out as a set leaves them, and a run's failure hint naming the table where
// it named the run's staged copy (DARVELO.INP), as a set's reading does. Their bytes
// are not known (0); the changes, the group and the other-dialect and other-code-page
// marks are left to the set. Nullopt when the file cannot be read or holds no DARVELO
// document, or one whose keys hold values of another form: it is then read as a table.
std::optional<std::vector<SetTable>> gatheredTables(const std::string& path);

}  // namespace darvelo
