#include "sets/set_findings.h"

#include <algorithm>
#include <map>

namespace darvelo {
namespace {

using Header = std::vector<std::string>;

bool isRead(const SetTable& table) {
  return table.status == 0 && (table.reading.header || table.reading.columns);
}

// Return the value most of `values` hold; on a tie the one met first.
template <typename Value>
std::optional<Value> mostCommon(const std::vector<Value>& values) {
  std::map<Value, std::size_t> counts;
  std::optional<Value> best;
  std::size_t bestCount = 0;
  for (const Value& value : values) {
    const std::size_t count = ++counts[value];
    if (count > bestCount) {
      best = value;
      bestCount = count;
    }
  }
  return best;
}

// Groups the read tables by their header as their code pages read it, in the order of
// their first table. Each header is read once per code page, not once per table.
std::vector<SetGroup> groupsOf(std::vector<SetTable>& tables) {
  std::vector<SetGroup> groups;
  std::map<Header, std::size_t> groupOfHeader;
  std::map<std::pair<CodePage, Header>, std::size_t> groupOfBytes;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    SetTable& table = tables[k];
    if (!isRead(table)) continue;
    const CodePage page = table.reading.codePage.value_or(CodePage::utf8);
    const auto [bytes, bytesAdded] =
        groupOfBytes.try_emplace({page, *readHeader(table.reading)}, groups.size());
    if (bytesAdded) {
      Header header = decodedHeader(table);
      const auto [at, added] = groupOfHeader.try_emplace(header, groups.size());
      if (added) groups.push_back({std::move(header), {}, {}});
      bytes->second = at->second;
    }
    groups[bytes->second].tables.push_back(k);
    table.group = bytes->second;
  }
  return groups;
}

// Largest first; of one size, by their first table (a stable sort keeps that order).
void orderBySize(SetRecord& set) {
  std::vector<std::size_t> order(set.groups.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return set.groups[a].tables.size() > set.groups[b].tables.size();
  });
  std::vector<SetGroup> sorted;
  for (const std::size_t k : order) sorted.push_back(std::move(set.groups[k]));
  set.groups = std::move(sorted);
  for (std::size_t g = 0; g < set.groups.size(); ++g) {
    for (const std::size_t t : set.groups[g].tables) set.tables[t].group = g;
  }
}

SetReference referenceOf(const SetRecord& set, const std::optional<ExpectedHeader>& expected) {
  SetReference reference;
  reference.outOf = set.tables.size();
  if (expected) {
    reference.from = ReferenceOrigin::expect;
    reference.source = expected->source;
    reference.names = expected->names;
    for (const SetGroup& group : set.groups) {
      if (group.header == reference.names) reference.tables = group.tables.size();
    }
    return reference;
  }
  if (set.groups.empty()) return reference;
  // The largest group comes first; of several that large, the one met first.
  const SetGroup& largest = set.groups.front();
  reference.source = set.tables[largest.tables.front()].source;
  reference.names = largest.header;
  reference.tables = largest.tables.size();
  return reference;
}

// The reference position of each of the table's columns, where one pairs with it:
// by the changes that pair names, and else by equal names in order of position.
std::vector<std::optional<std::size_t>> pairedPositions(const Header& reference,
                                                         const Header& header,
                                                         const std::vector<HeaderChange>& changes) {
  std::vector<std::optional<std::size_t>> paired(header.size());
  std::vector<bool> told(header.size(), false);  // by a change: paired, extra or duplicate
  std::vector<bool> taken(reference.size(), false);
  for (const HeaderChange& change : changes) {
    if (change.position) told[*change.position - 1] = true;
    if (!change.position || !change.referencePosition) continue;
    paired[*change.position - 1] = *change.referencePosition - 1;
    taken[*change.referencePosition - 1] = true;
  }
  for (std::size_t p = 0; p < header.size(); ++p) {
    if (told[p]) continue;
    for (std::size_t r = 0; r < reference.size(); ++r) {
      if (!taken[r] && reference[r] == header[p]) {
        paired[p] = r;
        taken[r] = true;
        break;
      }
    }
  }
  return paired;
}

// The reference columns that the tables of the reference header fill.
std::vector<bool> referenceFills(const SetRecord& set) {
  std::vector<bool> filled(set.reference.names.size(), false);
  for (const SetGroup& group : set.groups) {
    if (group.header != set.reference.names) continue;
    for (const std::size_t t : group.tables) {
      // A gathered document may give a table's header without its columns' fills.
      if (!set.tables[t].reading.columns) continue;
      const std::vector<std::uint64_t>& counts = set.tables[t].reading.columns->filledCounts;
      for (std::size_t r = 0; r < filled.size() && r + 1 < counts.size(); ++r) {
        if (counts[r + 1] > 0) filled[r] = true;
      }
    }
  }
  return filled;
}

// The columns of `table` that no data row fills where the reference's tables fill them.
std::vector<HeaderChange> emptiedColumns(const SetTable& table, const Header& header,
                                         const SetRecord& set, const std::vector<bool>& fills,
                                         const std::vector<HeaderChange>& changes) {
  std::vector<HeaderChange> emptied;
  if (!table.reading.columns) return emptied;
  const std::vector<std::uint64_t>& counts = table.reading.columns->filledCounts;
  const std::vector<std::optional<std::size_t>> paired =
      pairedPositions(set.reference.names, header, changes);
  for (std::size_t p = 0; p < header.size() && p + 1 < counts.size(); ++p) {
    if (!paired[p] || !fills[*paired[p]] || counts[p + 1] > 0) continue;
    emptied.push_back({HeaderChangeKind::emptied, header[p], p + 1,
                       set.reference.names[*paired[p]], *paired[p] + 1});
  }
  return emptied;
}

std::vector<HeaderChange> groupChanges(const SetGroup& group, const SetReference& reference,
                                       const std::optional<ExpectedHeader>& expected) {
  std::vector<HeaderChange> changes = compareHeaders(reference.names, group.header);
  if (!expected) return changes;
  return changesBeyond(expected->fieldsMatch, std::move(changes), reference.names.size());
}

// Marks the tables read with other words, or of another code page, than most.
void markOthers(SetRecord& set, bool autoDialect) {
  std::vector<std::vector<std::string>> words;
  std::vector<CodePage> pages;
  for (const SetTable& table : set.tables) {
    if (!isRead(table)) continue;
    if (table.reading.found) words.push_back(*table.reading.found);
    if (table.reading.codePage) pages.push_back(*table.reading.codePage);
  }
  if (autoDialect) set.dialectWords = mostCommon(words);
  set.codePage = mostCommon(pages);
  for (SetTable& table : set.tables) {
    if (!isRead(table)) continue;
    table.otherDialect = set.dialectWords && table.reading.found != set.dialectWords;
    table.otherCodePage = set.codePage && table.reading.codePage != set.codePage;
  }
}

}  // namespace

std::vector<std::string> decodedHeader(const SetTable& table) {
  std::vector<std::string> names;
  const std::optional<std::vector<std::string>> header = readHeader(table.reading);
  if (!header) return names;
  const CodePage page = table.reading.codePage.value_or(CodePage::utf8);
  for (const std::string& name : *header) {
    names.push_back(utf8FromCodePage(page, name));
  }
  return names;
}

SetRecord findSetChanges(std::vector<SetTable> tables,
                         const std::optional<ExpectedHeader>& expected, bool autoDialect) {
  SetRecord set;
  set.tables = std::move(tables);
  set.groups = groupsOf(set.tables);
  orderBySize(set);
  set.reference = referenceOf(set, expected);
  for (SetGroup& group : set.groups) {
    group.changes = groupChanges(group, set.reference, expected);
    set.changeCount += group.changes.size();
  }
  markOthers(set, autoDialect);
  const std::vector<bool> fills = referenceFills(set);
  for (SetTable& table : set.tables) {
    if (!table.group) {
      ++set.failedCount;
      continue;
    }
    table.changes = set.groups[*table.group].changes;
    std::vector<HeaderChange> emptied =
        emptiedColumns(table, set.groups[*table.group].header, set, fills, table.changes);
    set.changeCount += emptied.size() + table.otherDialect + table.otherCodePage;
    std::move(emptied.begin(), emptied.end(), std::back_inserter(table.changes));
  }
  return set;
}

}  // namespace darvelo
