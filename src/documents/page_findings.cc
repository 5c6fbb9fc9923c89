/*
 * Renders the findings as lists grouped by kind and provides the links that lead into them. The
 * limit applies to the whole list in report order, before the grouping, so a kind may be listed in
 * full, in part or only as a count. Items are numbered by their place in the whole list, and a
 * kind with unlisted findings ends in a line with an anchor of its own. The links rely on the same
 * limit and ids as the lists.
 */
#include "documents/page_findings.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "files/work_files.h"

namespace darvelo {
namespace {

std::string_view kindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::duplicate: return "The same name";
    case FindingKind::caseOnly: return "Equal but for letter case";
    case FindingKind::similar: break;
  }
  return "Look alike";
}

std::string_view kindId(FindingKind kind) { return findingKindWord(kind); }

constexpr std::array findingKinds = {FindingKind::duplicate, FindingKind::caseOnly,
                                     FindingKind::similar};

// Reads the column tables without a test, so findings may be written only when the content has
// those tables too.
void columnLink(DocumentText& doc, const PageContent& content, std::size_t column) {
  doc << "<a href=\"#c" << column << "\">";
  writeName(doc, content.columns->headerNames[column], content.page);
  doc << "</a> (col. " << column << ")";
}

void writeFindingGroup(DocumentText& doc, const PageContent& content, FindingKind kind,
                       std::size_t shown) {
  const std::vector<NameFinding>& findings = *content.findings;
  // `shown` must not exceed the number of findings. With 10,050 findings and 10,000 shown, the
  // last 50 are only counted.
  const auto split = findings.begin() + static_cast<std::ptrdiff_t>(shown);
  const auto ofKind = [&](const NameFinding& f) { return f.kind == kind; };
  const auto shownCount =
      static_cast<std::uint64_t>(std::count_if(findings.begin(), split, ofKind));
  const auto hiddenCount = static_cast<std::uint64_t>(std::count_if(split, findings.end(), ofKind));
  if (shownCount + hiddenCount == 0) return;
  doc << "<h3 id=\"" << kindId(kind) << "\">" << kindName(kind) << " (" << shownCount + hiddenCount
      << ")</h3>\n";
  ItemGroups items(
      listGroupSize, [&](std::size_t) { doc << "<div class=\"group\"><ul class=\"findings\">\n"; },
      [&](std::size_t) { doc << "</ul></div>\n"; });
  // The index runs over the whole list, so the ids within a kind may have gaps: findings at index
  // 0 and 3 become f1 and f4, the numbers that openFindingLink uses.
  for (std::size_t k = 0; k < shown; ++k) {
    if (findings[k].kind != kind) continue;
    items.next();
    doc << "<li id=\"f" << k + 1 << "\">";
    columnLink(doc, content, findings[k].first);
    doc << " and ";
    columnLink(doc, content, findings[k].second);
    doc << "</li>\n";
  }
  items.end();
  if (hiddenCount != 0) {
    doc << "<p id=\"more-" << kindId(kind) << "\" class=\"more\">and " << hiddenCount
        << " more \xE2\x80\x94 see " << reportName << "</p>\n";
  }
}

}  // namespace

void writeFindingList(DocumentText& doc, const PageContent& content) {
  doc << "<section id=\"findings\">\n<h2>Findings</h2>\n";
  if (!content.findings) {
    return writeNotReached(doc, "The run stopped before it compared the names.");
  }
  if (content.findings->empty()) {
    doc << "<p>No two names are alike.</p>\n</section>\n";
    return;
  }
  const std::size_t shown = std::min(content.findings->size(), pageFindingLimit);
  for (const FindingKind kind : findingKinds) writeFindingGroup(doc, content, kind, shown);
  doc << "</section>\n";
}

void openFindingLink(DocumentText& doc, std::uint64_t number, FindingKind kind) {
  // Number 10,000 still has its own item; 10,001 does not. A finding past the limit is itself an
  // unlisted one of its kind, so the line linked to below exists.
  if (number <= pageFindingLimit) {
    doc << "<a href=\"#f" << number << "\">";
  } else {
    doc << "<a href=\"#more-" << kindId(kind) << "\">";
  }
}

}  // namespace darvelo
