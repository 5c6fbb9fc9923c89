/*
 * Renders an HTML section with one row for each column of the table. A pass over the findings
 * first tallies them by column, a pass over the columns then counts the empty and unnamed ones for
 * the legend, and a last pass writes the rows through ItemGroups. Without column tables a notice
 * takes the place of all this and closes the section. Vectors by column are indexed by the column
 * number, which starts at 1, so the loops skip entry 0.
 */
#include "documents/page_column_table.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "documents/page_findings.h"

namespace darvelo {
namespace {

// The share of filled rows in tenths of a percent, rounded down.
std::uint64_t shareTenths(std::uint64_t filled, std::uint64_t rows) {
  // No rows give 0 instead of a division by zero. Multiplying first keeps the fraction: 2 of 3
  // rows give 2000 / 3 = 666, shown as 66.6%.
  return rows == 0 ? 0 : filled * 1000 / rows;
}

// The classes that give a bar the width of `tenths`: its tens, units and tenths.
std::string barClasses(std::uint64_t tenths) {
  // A digit of 0 adds no class: 305 gives "bar t3 d5". A full column has 1000 tenths and gives
  // "bar t10", so the first number can have two digits.
  std::string classes = "bar";
  for (const auto& [prefix, digit] :
       {std::pair{" t", tenths / 100}, std::pair{" u", tenths / 10 % 10},
        std::pair{" d", tenths % 10}}) {
    if (digit != 0) classes += prefix + std::to_string(digit);
  }
  return classes;
}

// Where each column stands in the findings: how many name it, and the first of them
// in report order (1-based; 0 for none).
struct ColumnFindings {
  // All three are indexed by column number. An entry of firstKind means something only where
  // `first` is not 0.
  std::vector<std::uint64_t> counts;
  std::vector<std::uint64_t> first;
  std::vector<FindingKind> firstKind;
};

// `columns` is the number of entries, the unused entry 0 included, so it must be greater than any
// column number in the findings.
ColumnFindings columnFindings(const std::vector<NameFinding>& findings, std::size_t columns) {
  ColumnFindings result{std::vector<std::uint64_t>(columns), std::vector<std::uint64_t>(columns),
                        std::vector<FindingKind>(columns)};
  for (std::size_t k = 0; k < findings.size(); ++k) {
    for (const std::uint16_t column : {findings[k].first, findings[k].second}) {
      // The increment yields the old count, so only the earliest finding sets the link. If the
      // findings at index 0 and 4 name column 7, its count ends at 2 and its first stays 1.
      if (result.counts[column]++ == 0) {
        result.first[column] = k + 1;
        result.firstKind[column] = findings[k].kind;
      }
    }
  }
  return result;
}

void writeColumnRow(DocumentText& doc, const PageContent& content, std::size_t column,
                    const ColumnFindings& found) {
  const ColumnTables& columns = *content.columns;
  const std::string& name = columns.headerNames[column];
  const std::uint64_t filled = columns.filledCounts[column];
  // This id is the target of the links that the findings and the changes of the expected header
  // make to a column.
  doc << "<tr id=\"c" << column << "\"";
  if (filled == 0 || name.empty()) {
    doc << " class=\"" << (filled == 0 ? (name.empty() ? "empty unnamed" : "empty") : "unnamed")
        << "\"";
  }
  // An unnamed column sorts as the empty name, not by its mark.
  doc << "><td>" << column << (name.empty() ? "</td><td data-value=\"\">" : "</td><td>");
  writeName(doc, name, content.page);
  doc << "</td><td>" << filled;
  if (filled == 0) doc << " <span class=\"mark empty\">empty</span>";
  const std::uint64_t tenths = shareTenths(filled, columns.dataRowCount);
  doc << "</td><td><i class=\"" << barClasses(tenths) << "\"></i>" << tenths / 10 << "."
      << tenths % 10 << "%</td><td>";
  if (const std::uint64_t first = found.first[column]) {
    openFindingLink(doc, first, found.firstKind[column]);
    doc << found.counts[column] << "</a>";
  }
  doc << "</td></tr>\n";
}

}  // namespace

void writeColumnTable(DocumentText& doc, const PageContent& content) {
  doc << "<section id=\"columns\">\n<h2>Columns</h2>\n";
  if (!content.columns) {
    return writeNotReached(doc, "The run stopped before it counted the rows of the columns.");
  }
  const ColumnTables& columns = *content.columns;
  const std::vector<std::string>& names = columns.headerNames;
  // Stands in when the names were not compared: the table still comes out, with its findings cells
  // empty.
  const std::vector<NameFinding> none;
  const ColumnFindings found =
      columnFindings(content.findings ? *content.findings : none, names.size());
  std::uint64_t empty = 0;
  std::uint64_t unnamed = 0;
  for (std::size_t column = 1; column < names.size(); ++column) {
    // Each comparison adds 0 or 1. A column that is both empty and unnamed counts in both totals.
    empty += columns.filledCounts[column] == 0;
    unnamed += names[column].empty();
  }
  doc << "<p class=\"legend\">" << empty
      << " <span class=\"mark empty\">empty</span> in every row, " << unnamed
      << " <span class=\"mark unnamed\">unnamed</span>. The headings sort the table.</p>\n";
  // The callbacks get the index of the group's first item, so 0 marks the table with the headings.
  // Later groups have a wrapper around their table; the closing callback makes the same test so
  // that the tags pair up.
  ItemGroups rows(
      tableGroupSize,
      [&](std::size_t first) {
        if (first == 0) {
          doc << "<table id=\"column-table\" class=\"columns\">\n<thead><tr>"
              << "<th scope=\"col\" data-sort=\"number\">No.</th>"
              << "<th scope=\"col\" data-sort=\"name\">Name</th>"
              << "<th scope=\"col\" data-sort=\"number\">Filled</th>"
              << "<th scope=\"col\" data-sort=\"number\">Share</th>"
              << "<th scope=\"col\" data-sort=\"number\">Findings</th></tr></thead>\n<tbody>\n";
        } else {
          doc << "<div class=\"group\"><table class=\"columns\"><tbody>\n";
        }
      },
      [&](std::size_t first) {
        doc << (first == 0 ? "</tbody></table>\n" : "</tbody></table></div>\n");
      });
  for (std::size_t column = 1; column < names.size(); ++column) {
    rows.next();
    writeColumnRow(doc, content, column, found);
  }
  rows.end();
  doc << "</section>\n";
}

}  // namespace darvelo
