/*
 * Writes an HTML section that states which header was expected and then ends in one of three ways:
 * a notice that the table's header was not read, a sentence that nothing differs, or a list of the
 * changes. Each way closes the section itself, which is why the function can return early.
 */
#include "documents/page_expected_header.h"

#include <cstdint>

#include "reference/header_change_text.h"

namespace darvelo {

void writeExpectedHeaderSection(DocumentText& doc, const ExpectedHeaderCheck& check,
                                const PageContent& content) {
  const ExpectedHeader& expected = check.expected;
  doc << "<section id=\"expected\">\n<h2>Expected header</h2>\n<p>";
  doc.string(expected.source) << ": " << std::uint64_t{expected.names.size()}
                              << " names, fieldsMatch " << fieldsMatchWord(expected.fieldsMatch)
                              << ".</p>\n";
  if (!check.changes) {
    return writeNotReached(doc, "The run stopped before it read the table's header.");
  }
  const std::vector<HeaderChange>& changes = *check.changes;
  if (changes.empty()) {
    doc << "<p>The header is as expected.</p>\n</section>\n";
    return;
  }
  doc << "<ul class=\"findings\">\n";
  for (const HeaderChange& change : changes) {
    doc << "<li class=\"" << headerChangeWord(change.kind) << "\">";
    // The text of a change is UTF-8 already; reading it by the table's page would garble letters
    // outside ASCII.
    doc.name(headerChangeText(change), CodePage::utf8);
    // The column row is there once the scan has stored the names.
    if (change.position && content.columns) {
      // The target is the id of the column's row in the column table: position 12 links to c12.
      doc << " <a href=\"#c" << std::uint64_t{*change.position} << "\">(col. "
          << std::uint64_t{*change.position} << ")</a>";
    }
    doc << "</li>\n";
  }
  doc << "</ul>\n</section>\n";
}

}  // namespace darvelo
