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
// document, one whose keys hold values of another form, or one of a run that was
// interrupted (see refuseBrokenDocument).
std::optional<std::vector<SetTable>> gatheredTables(const std::string& path);

// Raises 62 when the file at `path` is empty, begins as a DARVELO document does (a
// JSON object whose first key is a run's "file" or a set's "kind") but is no valid
// JSON, or holds a document of a run that was interrupted (status 130): the document
// of a shard whose run was killed, cut off or broken stands for none or only some of
// its tables, and passed over as no document it would drop them from the set unseen.
void refuseBrokenDocument(const std::string& path);

}  // namespace darvelo
