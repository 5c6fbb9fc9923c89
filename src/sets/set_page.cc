/*
 * Writes a set's record as one HTML page: the facts, the matrix of headers, the failed tables,
 * then a row for each table. SetPage sends everything through one DocumentText, so the order of
 * calls in write() is the order of the page. Paths, names and messages go through doc_.string,
 * writeName or appendHtmlText, while markup and fixed words go out by <<. The matrix is computed
 * whole from the set's groups and then written in slices of columns, and the rows of the last
 * table link back to its row heads by their ids.
 */
#include "sets/set_page.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialect/dialect_words.h"
#include "documents/html_text.h"
#include "documents/page_markup.h"
#include "documents/page_style_and_script.h"
#include "sets/set_console.h"
#include "sets/set_matrix.h"

namespace darvelo {
namespace {

// The letter and class of each kind of cell: the letter tells it without the colour.
struct CellMark {
  std::string_view letter;
  std::string_view kind;  // the class, also the legend's words
};

// The letters have to differ from each other because cellLetters joins them: a renamed column that
// has moved and is emptied in some table reads ROE.
constexpr CellMark presentMark{"P", "present"};
constexpr CellMark caseMark{"C", "case"};
constexpr CellMark spellingMark{"S", "spelling"};
constexpr CellMark renamedMark{"R", "renamed"};
constexpr CellMark missingMark{"M", "missing"};
constexpr CellMark movedMark{"O", "moved"};
constexpr CellMark emptiedMark{"E", "emptied"};
constexpr CellMark extraMark{"A", "extra"};
constexpr CellMark duplicateMark{"D", "duplicate"};

// Built on the same marks as the cells, so the legend's letters and classes cannot drift from the
// matrix.
struct LegendEntry {
  CellMark mark;
  std::string_view meaning;
};

// The meanings go out by << as markup does, so a < or & in one would have to be written as an
// entity.
constexpr LegendEntry legend[] = {
    {presentMark, "the reference's name as it is"},
    {caseMark, "the name in other letter case"},
    {spellingMark, "the name spelt otherwise (accents, \xC3\x9F, umlauts, blanks, _ - .)"},
    {renamedMark, "another name in its place"},
    {missingMark, "no such column"},
    {movedMark, "out of the reference's order"},
    {emptiedMark, "no data row fills it, while the reference's tables do"},
    {extraMark, "a name beyond the reference"},
    {duplicateMark, "a name the header holds twice"},
};

// The default is not reached from cellLetters, which asks only for pairings other than present,
// and writeCell has returned before that for an absent cell.
std::string_view pairingLetter(CellPairing pairing) {
  switch (pairing) {
    case CellPairing::caseOnly: return caseMark.letter;
    case CellPairing::spelling: return spellingMark.letter;
    case CellPairing::renamed: return renamedMark.letter;
    case CellPairing::missing: return missingMark.letter;
    default: return presentMark.letter;
  }
}

// The mark that gives a cell its colour: its pairing, else its move or emptying.
CellMark leadingMark(const MatrixCell& cell, const MatrixColumn& column) {
  // A cell has one colour but may be of several kinds, so the order of the tests decides: a
  // renamed column that also moved is coloured as renamed, and its move shows in the letters and
  // the title.
  switch (cell.pairing) {
    case CellPairing::caseOnly: return caseMark;
    case CellPairing::spelling: return spellingMark;
    case CellPairing::renamed: return renamedMark;
    case CellPairing::missing: return missingMark;
    default: break;
  }
  if (cell.moved) return movedMark;
  if (cell.emptiedTables != 0) return emptiedMark;
  // In a column beyond the reference, present means that the header has the additional name, which
  // is itself the thing to tell.
  if (!column.referencePosition) return column.duplicate ? duplicateMark : extraMark;
  return presentMark;
}

// The letters of every kind a cell is of: the pairing's unless the name is as it is.
std::string cellLetters(const MatrixCell& cell, const MatrixColumn& column) {
  std::string_view pairing;
  if (cell.pairing != CellPairing::present) {
    pairing = pairingLetter(cell.pairing);
  } else if (!column.referencePosition) {
    pairing = column.duplicate ? duplicateMark.letter : extraMark.letter;
  }
  std::string letters(pairing);
  if (cell.moved) letters += movedMark.letter;
  if (cell.emptiedTables != 0) letters += emptiedMark.letter;
  // P stands only where there is nothing else to say: an unchanged name that moved reads O, not
  // PO.
  return letters.empty() ? std::string(presentMark.letter) : letters;
}

// The matrix stands in blocks of columns that the browser lays out only when they
// come into view, so that a page of 16,383 columns opens at once; the style sheet
// gives a block not yet laid out the width of this many columns.
constexpr std::size_t matrixBlockSize = 256;

// Takes thousandths and prints a percentage with one decimal: 666 gives 66.6 %, 5 gives 0.5 %, and
// 1000 gives 100.0 %.
std::string shareText(std::uint64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
}

// What a cell holds in words, as HTML text: the header's own name where it differs,
// its column, the move, the share filled and the tables that leave it empty.
std::string cellTitle(const MatrixCell& cell, std::size_t tables) {
  // Each part is optional, so they are gathered first and joined with commas after, as in "Betrag,
  // column 4, moved, 66.6 % filled, emptied in 2 of 5 tables".
  std::vector<std::string> parts;
  if (cell.pairing == CellPairing::missing) parts.emplace_back("missing");
  // Only the name needs converting to HTML text; the other parts are fixed words and digits. The
  // finished title can therefore go out by <<.
  if (cell.name) appendHtmlText(parts.emplace_back(), *cell.name, CodePage::utf8);
  if (cell.position != 0) parts.push_back("column " + std::to_string(cell.position));
  if (cell.moved) parts.emplace_back("moved");
  if (cell.shareTenths) parts.push_back(shareText(*cell.shareTenths) + " filled");
  if (cell.emptiedTables != 0) {
    parts.push_back("emptied in " + std::to_string(cell.emptiedTables) + " of " +
                    std::to_string(tables) + (tables == 1 ? " table" : " tables"));
  }
  std::string title;
  for (const std::string& part : parts) {
    if (!title.empty()) title += ", ";
    title += part;
  }
  return title;
}

// Writes one page from one record. It keeps the set by reference, and the matrix cells point into
// it as well, so the set must stay in place and unchanged until write() returns.
class SetPage {
 public:
  SetPage(const SetRecord& set, const DocumentSink& out)
      : set_(set), doc_(out, appendHtmlText, appendHtmlText) {}

  void write() {
    // The set's own rules follow the shared ones, so that they win wherever both style the same
    // thing with equal weight.
    const std::string styleSheet = std::string(pageStyleSheet) + std::string(setPageStyleSheet);
    writePageHead(doc_, title(), styleSheet, "");
    doc_ << "<body class=\"set\">\n";
    writeFacts();
    writeMatrix();
    writeFailed();
    writeTables();
    doc_ << "</body>\n</html>\n";
    // Must stay behind the last piece of text, as whatever came after it would have no flush of
    // its own.
    doc_.flush();
  }

 private:
  // Serves both the page's head and its h1, so the two always agree.
  std::string title() const {
    return "a set of " + countedWords(set_.tables.size(), "table", "tables");
  }
  void writeFacts();
  void writeMatrix();
  void writeGroupHeads();
  void writeMatrixBlock(const std::vector<MatrixColumn>& columns,
                        const std::vector<std::vector<MatrixCell>>& rows, std::size_t first,
                        std::size_t end);
  void writeCell(const MatrixCell& cell, const MatrixColumn& column, std::size_t tables);
  void writeFailed();
  void writeTables();
  void writeTableRow(std::size_t index);
  void groupLink(const SetTable& table);
  // Writes reading words, or that they are the default dialect's.
  void writeWords(const std::vector<std::string>& words);

  const SetRecord& set_;
  DocumentText doc_;
};

void SetPage::writeFacts() {
  doc_ << "<header>\n<h1>DARVELO: ";
  doc_.string(title()) << "</h1>\n";
  // findSetChanges counts here the tables that no group took, so this line and the matrix speak of
  // the same division.
  if (set_.failedCount == 0) {
    doc_ << "<p class=\"status\">Every table was read to its end.</p>\n";
  } else {
    doc_ << "<p class=\"status stopped\">" << groupedDigits(set_.failedCount)
         << (set_.failedCount == 1 ? " table" : " tables") << " could not be read.</p>\n";
  }
  doc_ << "</header>\n<section id=\"set\">\n<table class=\"facts\">\n<tbody>\n"
       << "<tr><th scope=\"row\">Reference</th><td>";
  const SetReference& reference = set_.reference;
  const bool expected = reference.from == ReferenceOrigin::expect;
  const std::string heldBy = groupedDigits(reference.tables) + " of " +
                             countedWords(set_.tables.size(), "table", "tables");
  // An expected header is named by its own source, even if few or none of the tables hold it. The
  // next case tests both names and tables, because a header without names that some table holds is
  // still a header and belongs to the last case.
  if (expected) {
    doc_ << "the expected header of ";
    doc_.string(reference.source) << ", held by " << heldBy;
  } else if (reference.names.empty() && reference.tables == 0) {
    // As the console says it: a majority of no tables is no header.
    doc_ << "none, no table was read";
  } else {
    doc_ << "the header of " << heldBy;
    if (!reference.source.empty()) {
      doc_ << ", the first ";
      doc_.string(reference.source);
    }
  }
  doc_ << "</td></tr>\n<tr><th scope=\"row\">Reference names</th><td>"
       << groupedDigits(reference.names.size()) << "</td></tr>\n";
  // Set only when the words were compared under --auto and some read table had found words. An
  // empty list is still a value, and writeWords shows it as the default.
  if (set_.dialectWords) {
    doc_ << "<tr><th scope=\"row\">Most tables read as</th><td>";
    writeWords(*set_.dialectWords);
    doc_ << " (found by --auto)</td></tr>\n";
  }
  if (set_.codePage) {
    doc_ << "<tr><th scope=\"row\">Most tables' code page</th><td>"
         << codePageName(*set_.codePage) << "</td></tr>\n";
  }
  // The totals as the console's last line gives them.
  doc_ << "<tr><th scope=\"row\">Totals</th><td>" << setTotalsText(set_)
       << "</td></tr>\n</tbody>\n</table>\n</section>\n";
}

void SetPage::writeMatrix() {
  doc_ << "<section id=\"headers\">\n<h2>Headers</h2>\n";
  // The return skips the closing tag at the end of this method, so it relies on writeNotReached to
  // end the section.
  if (set_.groups.empty()) return writeNotReached(doc_, "No table was read to its end.");
  doc_ << "<p class=\"legend\">One row per header, with its tables; one column per name. "
          "The darker a cell, the more of the group's data rows fill the column.</p>\n"
          "<ul class=\"cell-legend\">\n";
  // The samples use s10, the shade writeCell gives to a column filled to 95 % or more, so the
  // legend shows each colour at its fullest.
  for (const LegendEntry& entry : legend) {
    doc_ << "<li><span class=\"cell k-" << entry.mark.kind << " s10\">" << entry.mark.letter
         << "</span> " << entry.mark.kind << ": " << entry.meaning << "</li>\n";
  }
  // A div takes no keyboard focus by itself; tabindex 0 puts the matrix in the tab order.
  doc_ << "</ul>\n<div id=\"matrix\" class=\"matrix\" tabindex=\"0\">\n";
  writeGroupHeads();
  const std::vector<MatrixColumn> columns = matrixColumns(set_);
  std::vector<std::vector<MatrixCell>> rows;
  // Rows are pushed in the order of the groups, and writeGroupHeads walks them in that order too,
  // so rows[g], the head g and set_.groups[g] belong together. They are built once, ahead of the
  // blocks, because each block needs a slice of every row.
  for (const SetGroup& group : set_.groups) rows.push_back(matrixRow(set_, group, columns));
  // With 600 columns the blocks are 0 to 255, 256 to 511 and 512 to 599; the minimum cuts the last
  // one short.
  for (std::size_t first = 0; first < columns.size(); first += matrixBlockSize) {
    writeMatrixBlock(columns, rows, first, std::min(columns.size(), first + matrixBlockSize));
  }
  doc_ << "</div>\n</section>\n";
}

void SetPage::writeGroupHeads() {
  doc_ << "<div class=\"heads\"><div class=\"corner\">Header, tables</div>\n";
  for (std::size_t k = 0; k < set_.groups.size(); ++k) {
    const SetGroup& group = set_.groups[k];
    const std::size_t tables = group.tables.size();
    // front() and back() need a group with at least one table, which holds because groupsOf adds a
    // table to each group it creates. Indexes are added in rising order, so these are the first
    // and last in the set's order.
    const std::string& first = set_.tables[group.tables.front()].source;
    const std::string& last = set_.tables[group.tables.back()].source;
    // The id counts from 1 and is the target of groupLink, so both have to number the groups
    // alike.
    doc_ << "<div class=\"row-head\" id=\"g" << std::uint64_t{k + 1} << "\" title=\"";
    doc_.string(first) << (tables > 1 ? " to " : "");
    if (tables > 1) doc_.string(last);
    doc_ << "\"><b>" << groupedDigits(tables) << (tables == 1 ? " table" : " tables") << "</b>";
    // Told by the names and not by the place in the list: with an expected header the group that
    // holds it need not be the largest, and there may be none.
    if (group.header == set_.reference.names) doc_ << " <i>the reference</i>";
    doc_ << (tables > 1 ? ", from " : ": ");
    doc_.string(first);
    if (tables > 1) {
      doc_ << "<br>to ";
      doc_.string(last);
    }
    doc_ << "</div>\n";
  }
  doc_ << "</div>\n";
}

void SetPage::writeMatrixBlock(const std::vector<MatrixColumn>& columns,
                               const std::vector<std::vector<MatrixCell>>& rows,
                               std::size_t first, std::size_t end) {
  // Each block is a table of its own with its own head row. It has a row for every group, even one
  // with only empty cells here, so that the rows of all blocks and the row heads correspond.
  doc_ << "<div class=\"block\"><table><thead><tr>";
  for (std::size_t k = first; k < end; ++k) {
    const MatrixColumn& column = columns[k];
    doc_ << "<th scope=\"col\"";
    if (!column.referencePosition) {
      doc_ << (column.duplicate ? " class=\"duplicate\"" : " class=\"extra\"");
    }
    doc_ << "><span>";
    writeName(doc_, column.name, CodePage::utf8);
    doc_ << "</span></th>";
  }
  doc_ << "</tr></thead>\n<tbody>\n";
  for (std::size_t g = 0; g < rows.size(); ++g) {
    doc_ << "<tr>";
    for (std::size_t k = first; k < end; ++k) {
      writeCell(rows[g][k], columns[k], set_.groups[g].tables.size());
    }
    doc_ << "</tr>\n";
  }
  doc_ << "</tbody></table></div>\n";
}

void SetPage::writeCell(const MatrixCell& cell, const MatrixColumn& column,
                        std::size_t tables) {
  // The empty cell is still written, or the cells after it would slide under the wrong names.
  if (cell.pairing == CellPairing::absent) {
    doc_ << "<td></td>";
    return;
  }
  const CellMark mark = leadingMark(cell, column);
  // Rounds the share to the nearest of the steps 0 to 10: 49 gives 0, 666 gives 7 and 950 gives
  // 10. A column with no known share gets 0, like an empty one.
  const std::uint64_t shade = cell.shareTenths ? (*cell.shareTenths + 50) / 100 : 0;
  doc_ << "<td class=\"k-" << mark.kind << " s" << shade << "\"";
  // A cell as the reference has it says no more than its shade; the others say what.
  if (mark.kind != presentMark.kind) doc_ << " title=\"" << cellTitle(cell, tables) << "\"";
  doc_ << ">" << cellLetters(cell, column) << "</td>";
}

void SetPage::writeFailed() {
  doc_ << "<section id=\"failed\">\n<h2>Failed tables</h2>\n";
  if (set_.failedCount == 0) return writeNotReached(doc_, "No table failed.");
  doc_ << "<ul class=\"failed\">\n";
  for (const SetTable& table : set_.tables) {
    // Goes by the failure itself, since its code, message and hint are what the item shows.
    if (!table.failure) continue;
    const FailureDescription& failure = *table.failure;
    doc_ << "<li><b>";
    doc_.string(table.source) << "</b>: error " << static_cast<std::uint64_t>(failure.code)
                              << ", ";
    doc_.string(failure.message) << " \xE2\x80\x94 ";
    doc_.string(failure.hint);
    // A line of 0 leaves the place out altogether, and a column is told only together with its
    // line.
    if (failure.place.line) {
      doc_ << " (line " << failure.place.line;
      if (failure.place.column) doc_ << ", column " << failure.place.column;
      doc_ << ")";
    }
    doc_ << "</li>\n";
  }
  doc_ << "</ul>\n</section>\n";
}

void SetPage::writeTables() {
  doc_ << "<section id=\"tables\">\n<h2>All tables</h2>\n";
  ItemGroups rows(
      tableGroupSize,
      [&](std::size_t first) {
        // Only the first group carries the head row, whose ten titles must match the cells of
        // writeTableRow in number and order. Later groups are wrapped in a div, so the closing
        // callback has to make the same test for 0.
        doc_ << (first == 0 ? "<table class=\"tables\">\n<thead><tr>"
                              "<th scope=\"col\">No.</th><th scope=\"col\">Table</th>"
                              "<th scope=\"col\">Status</th><th scope=\"col\">Header</th>"
                              "<th scope=\"col\">Columns</th><th scope=\"col\">Data rows</th>"
                              "<th scope=\"col\">Code page</th><th scope=\"col\">Reading</th>"
                              "<th scope=\"col\">Findings</th><th scope=\"col\">Changes</th>"
                              "</tr></thead>\n<tbody>\n"
                            : "<div class=\"group\"><table class=\"tables\"><tbody>\n");
      },
      [&](std::size_t first) {
        doc_ << (first == 0 ? "</tbody></table>\n" : "</tbody></table></div>\n");
      });
  for (std::size_t k = 0; k < set_.tables.size(); ++k) {
    // Comes before each row, because opening and closing the groups around the rows is left to it;
    // end() then finishes the last group.
    rows.next();
    writeTableRow(k);
  }
  rows.end();
  doc_ << "</section>\n";
}

// A table that was not read has no group, and its cell stays empty. Groups are stored from 0 but
// shown from 1, so group 0 links to g1.
void SetPage::groupLink(const SetTable& table) {
  if (!table.group) return;
  const std::uint64_t number = *table.group + 1;
  doc_ << "<a href=\"#g" << number << "\">" << number << "</a>";
}

// Marks a code page or reading words other than most tables have.
constexpr std::string_view otherMark = " <span class=\"mark other\">not as most</span>";

void SetPage::writeWords(const std::vector<std::string>& words) {
  if (words.empty()) {
    doc_ << "<span class=\"missing\">default</span>";
  } else {
    doc_.string(joinedWords(words));
  }
}

void SetPage::writeTableRow(std::size_t index) {
  const SetTable& table = set_.tables[index];
  const RunRecord& reading = table.reading;
  // Every cell is opened and closed even when its value is unknown, so that a table that failed
  // early still lines up with the head row.
  doc_ << "<tr" << (table.failure ? " class=\"stopped\"" : "") << "><td>"
       << std::uint64_t{index + 1} << "</td><td>";
  doc_.string(table.source) << "</td><td>" << static_cast<std::uint64_t>(table.status)
                            << "</td><td>";
  groupLink(table);
  doc_ << "</td><td>";
  if (reading.headerCount) doc_ << static_cast<std::uint64_t>(*reading.headerCount);
  doc_ << "</td><td>";
  if (reading.columns) doc_ << reading.columns->dataRowCount;
  doc_ << "</td><td>";
  if (reading.codePage) doc_ << codePageName(*reading.codePage);
  if (table.otherCodePage) doc_ << otherMark;
  doc_ << "</td><td>";
  // Shows the words of the dialect the table was read with, while the mark after them was decided
  // by comparing the found words.
  writeWords(dialectWords(reading.dialect));
  if (table.otherDialect) doc_ << otherMark;
  doc_ << "</td><td>";
  // Without its columns a table gets an empty cell here rather than a number of findings.
  if (reading.findings && reading.columns) doc_ << std::uint64_t{reading.findings->size()};
  // The two flags add 0 or 1 each. The group's changes are counted in every one of its tables, but
  // only once in the set's changeCount: a group of 3 tables with 2 changes shows 2 in each row and
  // adds 2 to the count, not 6.
  doc_ << "</td><td>"
       << std::uint64_t{table.changes.size() + table.otherDialect + table.otherCodePage}
       << "</td></tr>\n";
}

}  // namespace

void writeSetPage(const SetRecord& set, const DocumentSink& out) { SetPage(set, out).write(); }

}  // namespace darvelo
