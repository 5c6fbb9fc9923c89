/*
 * Checks the HTML page of a set by searching its text for exact fragments and counting them. The
 * sets are built in memory by setOf, adjusted by a test where needed, and turned into one string
 * by pageOf. The searches cover the matrix cells, the escaping of names, the content policy, the
 * summary facts, the marks on single tables and the page's size. Since fragments are matched
 * literally, a change of markup, attribute order or spacing in the page fails these tests.
 */
#include "sets/set_page.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/page_style_and_script.h"

namespace darvelo {
namespace {

using Names = std::vector<std::string>;

std::string pageOf(const SetRecord& set) {
  std::string page;
  writeSetPage(set, [&](std::string_view piece) { page += piece; });
  return page;
}

// A set of one table per header against `reference`, each read to its end with every
// column filled; `failed` more tables that stopped with 62.
SetRecord setOf(const Names& reference, const std::vector<Names>& headers, int failed = 0) {
  // Each header gets a group of its own, even when two are equal: nothing here merges them. Tests
  // that need several tables in one group add them by hand.
  SetRecord set;
  set.reference = {ReferenceOrigin::majority, "t0.csv", reference, 1};
  for (const Names& header : headers) {
    SetTable table;
    table.source = "t" + std::to_string(set.tables.size()) + ".csv";
    table.reading.codePage = CodePage::utf8;
    table.reading.headerCount = static_cast<int>(header.size());
    ColumnTables columns = createTables(static_cast<int>(header.size()));
    // Slot 0 is skipped because columns count from 1. With 4 of 4 rows filled, each column shows
    // as 100.0 % and has the class s10.
    for (std::size_t k = 1; k <= header.size(); ++k) columns.filledCounts[k] = 4;
    columns.dataRowCount = 4;
    table.reading.columns = columns;
    table.group = set.groups.size();
    table.changes = compareHeaders(reference, header);
    // The table's index is taken from the size before the push below, so this line must come
    // first. For the second header it is 1, the same as its group number.
    set.groups.push_back({header, {set.tables.size()}, table.changes});
    set.tables.push_back(table);
  }
  // Failed tables get no group and no columns, so they add to the tables but not to the headers.
  for (int k = 0; k < failed; ++k) {
    SetTable table;
    table.source = "broken" + std::to_string(k) + ".csv";
    table.status = 62;
    table.failure = FailureDescription{false, 62, "Eingabe hinter Dateiende",
                                       "the table has a header line and no data row", {2, 0}};
    set.tables.push_back(table);
    ++set.failedCount;
  }
  return set;
}

// Steps on by one character after a hit, so overlapping hits count too. The search ends by itself,
// as find gives npos for a start past the end.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Each kind of cell by its letter and its class; names escaped; the style sheet and
// no script allowed by the policy.
TEST(SetPage, EachKindOfCellByLetterAndClass) {
  const Names reference = {"Ort", "Straße", "PLZ", "Name", "<b>"};
  // The second header has a name in other case, one spelled otherwise and one renamed. The third
  // moves the last name to the front, lacks PLZ, and adds Fax and a second Ort.
  const SetRecord set = setOf(reference, {reference,
                                          {"ort", "STRASSE", "Postleitzahl", "Name", "<b>"},
                                          {"<b>", "Ort", "Straße", "Name", "Fax", "Ort"}},
                              1);
  const std::string page = pageOf(set);
  // Plain cells are 5 in the first row, 2 in the second (Name and the bracketed name) and 3 in the
  // third (Ort, Straße, Name). The four empty cells are the Fax and second Ort columns in the
  // first two rows.
  const struct {
    std::string cell;
    std::size_t count;
  } cells[] = {
      {"<td class=\"k-present s10\">P</td>", 5 + 2 + 3},
      {"<td class=\"k-case s10\" title=\"ort, column 1, 100.0 % filled\">C</td>", 1},
      {"<td class=\"k-spelling s10\" title=\"STRASSE, column 2, 100.0 % filled\">S</td>", 1},
      {"<td class=\"k-renamed s10\" title=\"Postleitzahl, column 3, 100.0 % filled\">R</td>", 1},
      {"<td class=\"k-missing s0\" title=\"missing\">M</td>", 1},
      {"<td class=\"k-moved s10\" title=\"column 1, moved, 100.0 % filled\">O</td>", 1},
      {"<td class=\"k-extra s10\" title=\"column 5, 100.0 % filled\">A</td>", 1},
      {"<td class=\"k-duplicate s10\" title=\"column 6, 100.0 % filled\">D</td>", 1},
      {"<td></td>", 4},
      {"<th scope=\"col\"><span>&lt;b&gt;</span></th>", 1},
      {"<th scope=\"col\" class=\"extra\"><span>Fax</span></th>", 1},
      {"<th scope=\"col\" class=\"duplicate\"><span>Ort</span></th>", 1},
  };
  // Only the part from the matrix to the list of failed tables is counted, so equal fragments
  // elsewhere on the page do not change the numbers.
  const std::size_t matrix = page.find("<div id=\"matrix\"");
  const std::string cellsPart = page.substr(matrix, page.find("<section id=\"failed\"") - matrix);
  for (const auto& c : cells) EXPECT_EQ(occurrences(cellsPart, c.cell), c.count) << c.cell;
  // The page has bold tags of its own. Their two known uses are subtracted in effect, so one more
  // hit would be the column name written without escaping.
  EXPECT_EQ(occurrences(page, "<b>"), 0u + occurrences(page, "<b>1 table</b>") +
                                          occurrences(page, "<b>broken0.csv</b>"));
  // The policy is computed from both style sheets joined in this order, so the page must use the
  // same text in the same order.
  const std::string styleSheet = std::string(pageStyleSheet) + std::string(setPageStyleSheet);
  EXPECT_NE(page.find("content=\"" + pageContentPolicy(styleSheet, "") + "\""),
            std::string::npos);
  EXPECT_NE(page.find("script-src 'none'"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<li><b>broken0.csv</b>: error 62, Eingabe hinter Dateiende"),
            std::string::npos);
  // The fragment ends before the number of changes, which setOf does not set.
  EXPECT_NE(page.find("4 tables, 3 headers, "), std::string::npos);
}

// The facts in the words of the console's lines: a count of one in the singular, and
// no reference where no table was read.
TEST(SetPage, TheFactsSayWhatTheConsoleSays) {
  const std::string one = pageOf(setOf({"a"}, {{"a"}}));
  for (const char* fact : {"<h1>DARVELO: a set of 1 table</h1>",
                           "<td>the header of 1 of 1 table, the first t0.csv</td>",
                           "<td>1 table, 1 header, 0 changes, 0 failed</td>"}) {
    EXPECT_NE(one.find(fact), std::string::npos) << fact;
  }
  SetRecord unread = setOf({}, {}, 2);
  // Replaces the reference that setOf fills in, with its source t0.csv and one table, by one that
  // stands for no table.
  unread.reference = {ReferenceOrigin::majority, "", {}, 0};
  const std::string none = pageOf(unread);
  for (const char* fact : {"<td>none, no table was read</td>",
                           "<td>2 tables, 0 headers, 0 changes, 2 failed</td>"}) {
    EXPECT_NE(none.find(fact), std::string::npos) << fact;
  }
}

// The table of all tables marks a table read with other words or of another code page
// than most, and counts those among its changes.
TEST(SetPage, TheTableOfAllTablesMarksOtherWordsAndCodePages) {
  const Names header = {"a", "b"};
  SetRecord set = setOf(header, {header, header, header});
  // The flags are set directly, without the comparison of a whole set, so this tests the page
  // alone. The separator is changed as well because the cell shows the words of the dialect.
  set.tables[1].otherDialect = true;
  set.tables[1].reading.dialect.separator = ',';
  set.tables[2].otherCodePage = true;
  set.tables[2].reading.codePage = CodePage::cp1252;
  const std::string page = pageOf(set);
  const std::string mark = " <span class=\"mark other\">not as most</span>";
  // The headers are equal to the reference, so the 1 in the last cell comes from the mark.
  EXPECT_NE(page.find("<td>--sep=," + mark + "</td><td></td><td>1</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>1252" + mark + "</td>"), std::string::npos);
  // Two marks on the whole page: the table that differs in nothing gets none.
  EXPECT_EQ(occurrences(page, mark), 2u);
}

// Rows are groups: 16,383 columns stand in blocks of 256, and many tables of one
// header make one row, so the page grows with the tables' list alone.
TEST(SetPage, SizeFollowsTheColumnsAndTheGroupsNotTheTables) {
  Names wide;
  for (int k = 1; k <= 16383; ++k) wide.push_back("c" + std::to_string(k));
  const std::string widePage = pageOf(setOf(wide, {wide, wide}));
  // 63 full blocks hold 16,128 columns and the remaining 255 need one more, which gives 64.
  EXPECT_EQ(occurrences(widePage, "<div class=\"block\">"), 64u);
  EXPECT_EQ(occurrences(widePage, "<td class=\"k-present s10\">P</td>"), 2u * 16383);
  // The plain cell is 32 bytes long, so 32,766 of them take 1,048,512 bytes. The limit leaves the
  // rest for headings and everything else, and a title on each plain cell would soon use it up.
  EXPECT_LT(widePage.size(), 2'000'000u);

  const Names narrow = {"a", "b", "c"};
  SetRecord many = setOf(narrow, {narrow});
  // Starts at 1 because table 0 exists already, giving 5000 in all. Each copy joins group 0 by the
  // index it is about to get, so the group must be extended before the push.
  for (std::size_t k = 1; k < 5000; ++k) {
    SetTable table = many.tables[0];
    table.source = "t" + std::to_string(k) + ".csv";
    many.groups[0].tables.push_back(many.tables.size());
    many.tables.push_back(table);
  }
  const std::string manyPage = pageOf(many);
  EXPECT_EQ(occurrences(manyPage, "<div class=\"row-head\""), 1u);
  EXPECT_EQ(occurrences(manyPage, "<tr><td>"), 5000u);
  // Allows 200 bytes per table on average, with the style sheets and the matrix included.
  EXPECT_LT(manyPage.size(), 5000u * 200);
}

}  // namespace
}  // namespace darvelo
