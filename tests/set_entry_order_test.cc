// A set's entries come back from the workers in any order: they are ordered by their
// sources, each table once where a document gathered beside it stands for it too.
#include "sets/set_entry_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darvelo {
namespace {

struct Entry {
  const char* source;
  std::size_t metAt;
  bool gathered;
  int tag;  // kept in the status, to tell entries of one source apart
};

std::vector<int> orderedTags(const std::vector<Entry>& entries) {
  std::vector<SetTable> tables;
  std::vector<EntryOrigin> origins;
  for (const Entry& entry : entries) {
    SetTable table;
    table.source = entry.source;
    table.status = entry.tag;
    tables.push_back(std::move(table));
    origins.push_back({entry.metAt, entry.gathered});
  }
  orderSetEntries(tables, origins);
  std::vector<int> tags;
  for (const SetTable& table : tables) tags.push_back(table.status);
  return tags;
}

TEST(SetEntryOrderTest, OrdersBySourceAndKeepsEachTableOnce) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    std::vector<int> tags;
  } cases[] = {
      {"byte order of the sources",
       {{"ex/b.csv", 0, false, 1}, {"ex/B.csv", 1, false, 2}, {"ex/a.csv", 2, false, 3}},
       {2, 3, 1}},
      {"the fresh reading wins over a document's, before or after it",
       {{"ex/a.csv", 3, true, 1}, {"ex/a.csv", 0, false, 2}, {"ex/b.csv", 3, true, 3},
        {"ex/b.csv", 1, false, 4}, {"ex/c.csv", 3, true, 5}},
       {2, 4, 5}},
      {"of two documents the first met",
       {{"ex/a.csv", 7, true, 1}, {"ex/a.csv", 2, true, 2}, {"ex/a.csv", 5, true, 3}},
       {2}},
      {"within one document its first entry",
       {{"ex/a.csv", 4, true, 1}, {"ex/b.csv", 4, true, 2}, {"ex/a.csv", 4, true, 3}},
       {1, 2}},
      {"a path named twice is one table, its first reading",
       {{"ex/a.csv", 6, false, 1}, {"ex/a.csv", 2, false, 2}, {"ex/a.csv", 4, true, 3},
        {"ex/b.csv", 5, false, 4}},
       {2, 4}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(orderedTags(c.entries), c.tags) << c.name;
}

// Many entries in reverse, half of them shadowed by documents: every fresh one once, in order.
TEST(SetEntryOrderTest, ALargeShuffledSetComesBackWhole) {
  std::vector<Entry> entries;
  std::vector<std::string> sources;
  for (int k = 999; k >= 0; --k) sources.push_back("t/" + std::to_string(1000 + k) + ".csv");
  for (std::size_t k = 0; k < sources.size(); ++k) {
    entries.push_back({sources[k].c_str(), k, false, static_cast<int>(1000 - k - 1)});
    if (k % 2 == 0) entries.push_back({sources[k].c_str(), 5000, true, -1});
  }
  std::vector<int> expected(1000);
  for (int k = 0; k < 1000; ++k) expected[static_cast<std::size_t>(k)] = k;
  EXPECT_EQ(orderedTags(entries), expected);
}

}  // namespace
}  // namespace darvelo
