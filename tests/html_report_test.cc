#include "documents/html_report.h"

#include <gtest/gtest.h>

#include <string>

#include "dialect/dialect_words.h"
#include "documents/page_findings.h"

namespace darvelo {
namespace {

std::string pageOf(const RunRecord& record, int status = 0,
                   const FailureDescription* failure = nullptr) {
  std::string page;
  writeHtmlReport(record, RunOptions{}, status, failure,
                  [&](std::string_view piece) { page += piece; });
  return page;
}

// A finished run of `columns` names with `findingCount` findings of columns 1 and 2.
RunRecord finishedRun(std::size_t columns, std::size_t findingCount) {
  RunRecord record;
  record.file = "t.csv";
  record.headerCount = static_cast<int>(columns);
  ColumnTables& tables = record.columns.emplace(createTables(static_cast<int>(columns)));
  tables.dataRowCount = 3;
  for (std::size_t column = 1; column <= columns; ++column) {
    tables.headerNames[column] = "Spalte" + std::to_string(column);
    tables.filledCounts[column] = column % 4;
  }
  record.findings.emplace(findingCount, NameFinding{1, 2, FindingKind::similar});
  record.alphabetical.emplace(tables.headerNames.begin() + 1, tables.headerNames.end());
  return record;
}

// The page grows with the columns, one row and one list item each, and the findings
// past the limit are counted, not listed.
TEST(HtmlReport, SizeFollowsTheColumnsAndStopsAtTheFindingLimit) {
  const std::size_t small = pageOf(finishedRun(2000, 0)).size();
  const std::size_t twice = pageOf(finishedRun(4000, 0)).size();
  const std::size_t fixed = 2 * small - twice;  // the head, style and script
  EXPECT_NEAR(static_cast<double>(twice - fixed) / static_cast<double>(small - fixed), 2.0, 0.05);

  const std::string atLimit = pageOf(finishedRun(3, pageFindingLimit));
  const std::string past = pageOf(finishedRun(3, pageFindingLimit + 1));
  const std::string farPast = pageOf(finishedRun(3, 50 * pageFindingLimit));
  EXPECT_EQ(atLimit.find("more \xE2\x80\x94"), std::string::npos);
  EXPECT_NE(past.find("<p id=\"more-similar\" class=\"more\">and 1 more \xE2\x80\x94 see "
                      "DARVELO.OUT</p>"),
            std::string::npos);
  EXPECT_NE(farPast.find(">and 490000 more \xE2\x80\x94"), std::string::npos);
  EXPECT_LT(farPast.size() - past.size(), 32u);  // a few more digits, no more items
}

// A failure's words are texts of the run like the names: a file name in the hint
// cannot open markup.
TEST(HtmlReport, FailureWithItsPlaceAndHintAsText) {
  RunRecord record;
  record.file = "<b>.csv";
  record.headerCount = 4;
  FailureDescription failure;
  failure.code = 9;
  failure.message =
      "Index au\xE1"
      "erhalb des Bereichs";
  failure.hint = "line 7 of DARVELO.INP has a value in column 5, past <b>.csv's columns";
  failure.place = {7, 5};
  const std::string page = pageOf(record, 9, &failure);
  for (const std::string_view part : {
           "<p class=\"status stopped\">The run stopped with error 9.</p>",
           "<h2>Error 9: Index außerhalb des Bereichs</h2>",
           "<p class=\"hint\">line 7 of DARVELO.INP has a value in column 5, past "
           "&lt;b&gt;.csv&#39;s columns</p>",
           "<p>In line 7 of DARVELO.INP (the header line is 1), column 5.</p>",
           "<title>DARVELO: &lt;b&gt;.csv</title>",
           "The run stopped before it counted the rows of the columns.",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// The reading words: those --auto found apart from those given, escaped as the run's
// texts are.
TEST(HtmlReport, ReadingWordsGivenAndFound) {
  const struct {
    Dialect dialect;
    DialectParts given;
    bool found;
    std::string_view shown;
  } cases[] = {
      {Dialect{}, DialectParts{}, false, "none: the default dialect"},
      {Dialect{.separator = '<', .skip = 2}, DialectParts{.skip = true}, false,
       "--sep=&lt; --skip=2 (given)"},
      {Dialect{}, DialectParts{}, true, "none found by --auto"},
      {Dialect{.separator = '<', .quotes = true}, DialectParts{.separator = true}, true,
       "--sep=&lt; (given), --quotes (found by --auto)"},
      {Dialect{.separator = ',', .skip = 3}, DialectParts{}, true,
       "--sep=, --skip=3 (found by --auto)"},
      {Dialect{.quotes = true, .escape = '\\'}, DialectParts{.quotes = true, .escape = true}, true,
       "--quotes --escape=\\ (given), none found by --auto"},
  };
  for (const auto& c : cases) {
    RunRecord record;
    record.dialect = c.dialect;
    if (c.found) record.found = dialectWords(c.dialect);
    RunOptions options;
    options.given = c.given;
    std::string page;
    writeHtmlReport(record, options, 0, nullptr, [&](std::string_view piece) { page += piece; });
    const std::string expected =
        "<tr><th scope=\"row\">Reading words</th><td>" + std::string(c.shown) + "</td></tr>";
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
}

// A UTF-16 page that no --code-page named came from the table's byte order mark.
TEST(HtmlReport, CodePageOfAUtf16TableFoundByItsMark) {
  RunRecord record;
  record.codePage = CodePage::utf16;
  EXPECT_NE(pageOf(record).find("<td>utf-16, by its UTF-16 byte order mark</td>"),
            std::string::npos);
}

}  // namespace
}  // namespace darvelo
