// The set's findings from its tables' readings: the reference by majority (a tie goes
// to the header met first) or by the expected header, the groups by size, the
// columns a table empties (found through the pairing, so a moved column counts), and
// the words and code pages that set a table apart.
#include "sets/set_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darvelo {
namespace {

using Names = std::vector<std::string>;

// A read table of these names, filled counts per column (0: no data row fills it).
SetTable readTable(std::string source, const Names& names, std::vector<std::uint64_t> fills,
                   CodePage page = CodePage::utf8, Names words = {}) {
  SetTable table;
  table.source = std::move(source);
  ColumnTables columns = createTables(static_cast<int>(names.size()));
  for (std::size_t k = 0; k < names.size(); ++k) {
    columns.headerNames[k + 1] = names[k];
    columns.filledCounts[k + 1] = fills[k];
  }
  table.reading.columns = std::move(columns);
  table.reading.headerCount = static_cast<int>(names.size());
  table.reading.codePage = page;
  table.reading.found = std::move(words);
  return table;
}

SetTable failedTable(std::string source) {
  SetTable table;
  table.source = std::move(source);
  table.status = 53;
  return table;
}

TEST(SetFindings, OnATieTheHeaderMetFirstIsTheReference) {
  std::vector<SetTable> tables = {
      readTable("a.csv", {"x", "y"}, {1, 1}), readTable("b.csv", {"x", "z"}, {1, 1}),
      readTable("c.csv", {"x", "z"}, {1, 1}), readTable("d.csv", {"x", "y"}, {1, 1}),
      failedTable("e.csv")};
  const SetRecord set = findSetChanges(std::move(tables), std::nullopt, false);
  EXPECT_EQ(set.reference.names, (Names{"x", "y"}));
  EXPECT_EQ(set.reference.source, "a.csv");
  EXPECT_EQ(set.reference.tables, 2u);
  EXPECT_EQ(set.reference.outOf, 5u);
  ASSERT_EQ(set.groups.size(), 2u);
  EXPECT_EQ(set.groups[0].tables, (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(set.groups[1].tables, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(set.tables[1].group, 1u);
  EXPECT_EQ(set.tables[4].group, std::nullopt);
  EXPECT_EQ(set.failedCount, 1u);
  EXPECT_EQ(set.changeCount, 1u);  // the second group's rename, once
}

TEST(SetFindings, AColumnIsEmptiedWhereItsPairIsFilledByTheReferencesTables) {
  std::vector<SetTable> tables = {
      readTable("a.csv", {"id", "PLZ", "Ort"}, {2, 2, 0}),
      readTable("b.csv", {"id", "PLZ", "Ort"}, {2, 2, 0}),
      readTable("c.csv", {"id", "PLZ", "Ort"}, {2, 0, 0}),       // PLZ emptied, Ort never filled
      readTable("d.csv", {"PLZ", "id", "Ort"}, {0, 2, 0}),       // PLZ moved, then emptied
      readTable("e.csv", {"id", "plz", "Ort", "x"}, {2, 0, 0, 0}),  // plz by case, x extra
  };
  const SetRecord set = findSetChanges(std::move(tables), std::nullopt, false);
  const HeaderChange plz{HeaderChangeKind::emptied, "PLZ", 2, "PLZ", 2};
  EXPECT_EQ(set.tables[2].changes, std::vector<HeaderChange>{plz});
  const std::vector<HeaderChange>& moved = set.tables[3].changes;
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back(), (HeaderChange{HeaderChangeKind::emptied, "PLZ", 1, "PLZ", 2}));
  EXPECT_EQ(set.tables[4].changes.back(),
            (HeaderChange{HeaderChangeKind::emptied, "plz", 2, "PLZ", 2}));
}

// A gathered document may hold a table's header without its columns' fills: it joins
// its header's group, tells nothing of fills, and the fills of the others still count.
TEST(SetFindings, ATableWithAHeaderAndNoColumnsJoinsItsGroupWithoutFills) {
  SetTable headerOnly;
  headerOnly.source = "a.json";
  headerOnly.reading.header = Names{"id", "PLZ"};
  headerOnly.reading.codePage = CodePage::utf8;
  std::vector<SetTable> tables = {headerOnly, readTable("b.csv", {"id", "PLZ"}, {2, 2}),
                                  readTable("c.csv", {"id", "PLZ"}, {2, 0})};
  const SetRecord set = findSetChanges(std::move(tables), std::nullopt, false);
  ASSERT_EQ(set.groups.size(), 1u);
  EXPECT_EQ(set.groups[0].tables.size(), 3u);
  EXPECT_TRUE(set.tables[0].changes.empty());
  const HeaderChange plz{HeaderChangeKind::emptied, "PLZ", 2, "PLZ", 2};
  EXPECT_EQ(set.tables[2].changes, std::vector<HeaderChange>{plz});
}

TEST(SetFindings, OtherWordsAndAnotherCodePageAreTold) {
  const Names header = {"Stra\xc3\x9f" "e"};
  std::vector<SetTable> tables = {
      readTable("a.csv", header, {1}), readTable("b.csv", header, {1}),
      readTable("c.csv", header, {1}, CodePage::utf8, {"--sep=,"}),
      readTable("d.csv", {"Stra\xdf" "e"}, {1}, CodePage::cp1252)};
  const SetRecord set = findSetChanges(std::move(tables), std::nullopt, true);
  EXPECT_EQ(set.groups.size(), 1u);  // the 1252 name reads as the UTF-8 one
  EXPECT_EQ(set.dialectWords, Names{});
  EXPECT_EQ(set.codePage, CodePage::utf8);
  const std::vector<bool> otherWords = {set.tables[0].otherDialect, set.tables[1].otherDialect,
                                        set.tables[2].otherDialect, set.tables[3].otherDialect};
  EXPECT_EQ(otherWords, (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(set.tables[3].otherCodePage);
  EXPECT_FALSE(set.tables[2].otherCodePage);
  EXPECT_EQ(set.changeCount, 2u);
  // Without --auto the words are not compared.
  std::vector<SetTable> again = {readTable("a.csv", header, {1}),
                                 readTable("c.csv", header, {1}, CodePage::utf8, {"--sep=,"})};
  EXPECT_FALSE(findSetChanges(std::move(again), std::nullopt, false).tables[1].otherDialect);
}

TEST(SetFindings, TheExpectedHeaderIsTheReferenceAndItsMatchFiltersTheChanges) {
  std::vector<SetTable> tables = {readTable("a.csv", {"id", "x"}, {1, 1}),
                                  readTable("b.csv", {"id"}, {1}),
                                  readTable("c.csv", {"id"}, {1})};
  const ExpectedHeader expected{"schema.json", {"id"}, FieldsMatch::subset};
  const SetRecord set = findSetChanges(std::move(tables), expected, false);
  EXPECT_EQ(set.reference.from, ReferenceOrigin::expect);
  EXPECT_EQ(set.reference.source, "schema.json");
  EXPECT_EQ(set.reference.tables, 2u);
  for (const SetTable& table : set.tables) EXPECT_TRUE(table.changes.empty()) << table.source;
}

}  // namespace
}  // namespace darvelo
