// What the parts of the page share: the run's tables they show, and the markup of a
// name of the table or the mark of an unnamed column, of the end of a section the run
// did not reach, and of the groups that long lists stand in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_text.h"
#include "documents/name_finding.h"
#include "scan/column_tables.h"
#include "text/code_pages.h"

namespace darvelo {

// The column tables and the findings of a run, each null when the run did not reach
// it (the findings come only with the tables they name); `page` reads the names.
struct PageContent {
  const ColumnTables* columns;
  const std::vector<NameFinding>* findings;
  CodePage page;
};

// Writes the page's opening up to its body: the policy that allows `styleSheet` and
// `script` alone (see page_style_and_script.h), the title "DARVELO: " and `title`
// (a text of the run), and the style sheet.
void writePageHead(DocumentText& doc, std::string_view title, std::string_view styleSheet,
                   std::string_view script);
// Writes `name` read by `page`, or the mark "unnamed" for the empty name.
void writeName(DocumentText& doc, const std::string& name, CodePage page);
// Closes a section whose part the run did not reach, saying `what` it did not do.
void writeNotReached(DocumentText& doc, std::string_view what);

// The rows of the column table and the items of the long lists stand in groups that
// the browser lays out only when they come into view, so that a page of 16,383
// columns opens at once.
inline constexpr std::size_t tableGroupSize = 250;
inline constexpr std::size_t listGroupSize = 500;

// Writes the opening markup of a group before its first item and the closing markup
// after its last; both are told the index of the group's first item.
class ItemGroups {
 public:
  using Markup = std::function<void(std::size_t first)>;
  ItemGroups(std::size_t size, Markup open, Markup close);
  // Call before each item.
  void next();
  // Call after the last item.
  void end();

 private:
  std::size_t size_;
  Markup open_;
  Markup close_;
  std::size_t count_ = 0;
};

}  // namespace darvelo
