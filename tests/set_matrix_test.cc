#include "sets/set_matrix.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

using Names = std::vector<std::string>;

const Names reference = {"Ort", "Straße", "PLZ", "Name"};

// A set of one group per header, each of one table whose columns fill `filled` of
// its 10 data rows; the groups' changes as the comparison gives them.
SetRecord setOf(const std::vector<Names>& headers, std::uint64_t filled = 10) {
  SetRecord set;
  set.reference = {ReferenceOrigin::majority, "a.csv", reference, 1};
  for (const Names& header : headers) {
    SetTable table;
    table.source = "t" + std::to_string(set.tables.size()) + ".csv";
    ColumnTables columns = createTables(static_cast<int>(header.size()));
    for (std::size_t k = 1; k <= header.size(); ++k) columns.filledCounts[k] = filled;
    columns.dataRowCount = 10;
    table.reading.columns = columns;
    table.group = set.groups.size();
    set.groups.push_back({header, {set.tables.size()}, compareHeaders(reference, header)});
    set.tables.push_back(table);
  }
  return set;
}

// What a cell shows: its pairing, a move, the header's column and its own name.
struct Shown {
  CellPairing pairing;
  bool moved;
  std::size_t position;
  std::string name;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> shownRow(const SetRecord& set, std::size_t group) {
  std::vector<Shown> row;
  for (const MatrixCell& cell : matrixRow(set, set.groups[group], matrixColumns(set))) {
    row.push_back({cell.pairing, cell.moved, cell.position, cell.name ? *cell.name : ""});
  }
  return row;
}

// Each kind of change alone, and the names beyond the reference in columns of their
// own after it: the reference's names keep their columns whatever the header's order.
TEST(SetMatrix, EachKindOfChangeInItsReferenceColumn) {
  constexpr auto P = CellPairing::present;
  constexpr auto A = CellPairing::absent;
  const struct {
    Names header;
    std::vector<Shown> row;  // Ort, Straße, PLZ, Name, then Fax and a second Ort
  } cases[] = {
      {reference, {{P, false, 1, ""}, {P, false, 2, ""}, {P, false, 3, ""}, {P, false, 4, ""},
                   {A, false, 0, ""}, {A, false, 0, ""}}},
      {{"ort", "Straße", "PLZ", "Name"},
       {{CellPairing::caseOnly, false, 1, "ort"}, {P, false, 2, ""}, {P, false, 3, ""},
        {P, false, 4, ""}, {A, false, 0, ""}, {A, false, 0, ""}}},
      {{"Ort", "STRASSE", "PLZ", "Name"},
       {{P, false, 1, ""}, {CellPairing::spelling, false, 2, "STRASSE"}, {P, false, 3, ""},
        {P, false, 4, ""}, {A, false, 0, ""}, {A, false, 0, ""}}},
      {{"Ort", "Straße", "Postleitzahl", "Name"},
       {{P, false, 1, ""}, {P, false, 2, ""}, {CellPairing::renamed, false, 3, "Postleitzahl"},
        {P, false, 4, ""}, {A, false, 0, ""}, {A, false, 0, ""}}},
      {{"Ort", "Straße", "Name"},
       {{P, false, 1, ""}, {P, false, 2, ""}, {CellPairing::missing, false, 0, ""},
        {P, false, 3, ""}, {A, false, 0, ""}, {A, false, 0, ""}}},
      {{"Name", "Ort", "Straße", "PLZ"},
       {{P, false, 2, ""}, {P, false, 3, ""}, {P, false, 4, ""}, {P, true, 1, ""},
        {A, false, 0, ""}, {A, false, 0, ""}}},
      {{"Ort", "Straße", "PLZ", "Name", "Fax", "Ort"},
       {{P, false, 1, ""}, {P, false, 2, ""}, {P, false, 3, ""}, {P, false, 4, ""},
        {P, false, 5, ""}, {P, false, 6, ""}}},
  };
  std::vector<Names> headers;
  for (const auto& c : cases) headers.push_back(c.header);
  const SetRecord set = setOf(headers);
  const std::vector<MatrixColumn> columns = matrixColumns(set);
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_EQ(columns[4].name, "Fax");
  EXPECT_FALSE(columns[4].referencePosition || columns[4].duplicate);
  EXPECT_EQ(columns[5].name, "Ort");
  EXPECT_TRUE(columns[5].duplicate);
  EXPECT_EQ(columns[3].referencePosition, 4u);
  for (std::size_t g = 0; g < std::size(cases); ++g) {
    EXPECT_EQ(shownRow(set, g), cases[g].row) << "group " << g;
  }
}

// The shade is the share of the group's data rows that fill the column, over all its
// tables; a table's emptied column is counted on its cell.
TEST(SetMatrix, FillShareOverTheGroupsTablesAndTheEmptiedOnes) {
  SetRecord set = setOf({reference});
  SetTable second = set.tables[0];
  second.source = "t1.csv";
  second.reading.columns->filledCounts = {0, 0, 10, 10, 10};
  second.reading.columns->dataRowCount = 30;
  second.changes = {{HeaderChangeKind::emptied, "Ort", 1, "Ort", 1}};
  set.tables.push_back(second);
  set.groups[0].tables.push_back(1);
  const std::vector<MatrixCell> row = matrixRow(set, set.groups[0], matrixColumns(set));
  EXPECT_EQ(row[0].shareTenths, 250u);  // 10 of 40 rows
  EXPECT_EQ(row[0].emptiedTables, 1u);
  EXPECT_EQ(row[1].shareTenths, 500u);
  EXPECT_EQ(row[1].emptiedTables, 0u);
  set.tables[0].reading.columns.reset();
  set.tables[1].reading.columns.reset();
  EXPECT_FALSE(matrixRow(set, set.groups[0], matrixColumns(set))[0].shareTenths);
}

}  // namespace
}  // namespace darvelo
