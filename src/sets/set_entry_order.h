// The order of a set's entries once the workers are done: byte order of their sources,
// each table once where a document saved among the tables stands for it as well, or
// its path is named twice. A set document met in the walk beside the tables it was
// made from (darvelo --each --json ex > ex/set.json, then darvelo --each ex) would
// else count each of them twice.
#pragma once

#include <cstddef>
#include <vector>

#include "sets/set_record.h"

namespace darvelo {

// Where an entry came from: the place in the walk of the path that gave it, and
// whether it was gathered from a document rather than read fresh.
struct EntryOrigin {
  std::size_t metAt = 0;
  bool gathered = false;
};

// Orders `tables` (`origins[k]` that of tables[k]) by a stable sort on their sources
// and then their place in the walk, so that entries of one document keep its order;
// then keeps one entry per source: its first fresh reading (a path named twice is one
// table, as the set's document gathered again tells it), else its first gathered
// entry. Moves in place: a set of millions of tables is not held twice.
// REQUIRES: origins.size() == tables.size().
void orderSetEntries(std::vector<SetTable>& tables, const std::vector<EntryOrigin>& origins);

}  // namespace darvelo
