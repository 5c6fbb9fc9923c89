#include "sets/set_entry_order.h"

#include <algorithm>
#include <numeric>

namespace darvelo {
namespace {

// Return the indices of the entries that stay, in their order; the dropped ones after
// them, so that the whole is a permutation.
std::vector<std::size_t> keptOrder(const std::vector<SetTable>& tables,
                                   const std::vector<EntryOrigin>& origins, std::size_t& kept) {
  std::vector<std::size_t> order(tables.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (const int bytes = tables[a].source.compare(tables[b].source); bytes != 0) return bytes < 0;
    return origins[a].metAt < origins[b].metAt;
  });
  std::vector<std::size_t> staying;
  std::vector<std::size_t> dropped;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first + 1;
    while (end < order.size() && tables[order[end]].source == tables[order[first]].source) ++end;
    // The source's first fresh reading, else its first gathered entry.
    const auto fresh = std::find_if(order.begin() + first, order.begin() + end,
                                    [&](std::size_t k) { return !origins[k].gathered; });
    const std::size_t telling = fresh != order.begin() + end ? *fresh : order[first];
    for (std::size_t at = first; at < end; ++at) {
      const std::size_t k = order[at];
      (k == telling ? staying : dropped).push_back(k);
    }
    first = end;
  }
  kept = staying.size();
  staying.insert(staying.end(), dropped.begin(), dropped.end());
  return staying;
}

// Moves tables[order[k]] to place k for every k, one cycle of the permutation at a time.
void permute(std::vector<SetTable>& tables, std::vector<std::size_t> order) {
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    SetTable held = std::move(tables[start]);
    std::size_t at = start;
    while (order[at] != start) {
      const std::size_t from = order[at];
      tables[at] = std::move(tables[from]);
      order[at] = at;
      at = from;
    }
    tables[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace

void orderSetEntries(std::vector<SetTable>& tables, const std::vector<EntryOrigin>& origins) {
  std::size_t kept = 0;
  permute(tables, keptOrder(tables, origins, kept));
  tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(kept), tables.end());
}

}  // namespace darvelo
