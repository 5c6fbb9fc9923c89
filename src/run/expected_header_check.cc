/*
 * Holds a table's header against the expected one and tells the outcome on the console. The
 * comparison yields the list of disallowed changes; the writer reads that list from the check and
 * compares nothing itself.
 */
#include "run/expected_header_check.h"

#include "reference/header_change_text.h"

namespace darvelo {

std::vector<HeaderChange> expectedHeaderChanges(const ExpectedHeader& expected,
                                                const std::vector<std::string>& header,
                                                CodePage page) {
  std::vector<std::string> names;
  names.reserve(header.size());
  // The header's names are converted by the run's code page first, because the expected names and
  // the lines written later are UTF-8.
  for (const std::string& name : header) names.push_back(utf8FromCodePage(page, name));
  return changesBeyond(expected.fieldsMatch, compareHeaders(expected.names, names),
                       expected.names.size());
}

void writeExpectedHeaderLines(LineWriter& writer, const ExpectedHeaderCheck& check) {
  const ExpectedHeader& expected = check.expected;
  const std::vector<HeaderChange>& changes = *check.changes;
  std::string line = "Expected header of " + expected.source;
  if (expected.fieldsMatch != FieldsMatch::exact) {
    line += " (fieldsMatch " + std::string(fieldsMatchWord(expected.fieldsMatch)) + ")";
  }
  if (changes.empty()) {
    line += ": no change";
  } else {
    // One change reads "1 change", two read "2 changes".
    line += ": " + std::to_string(changes.size()) + (changes.size() == 1 ? " change" : " changes");
  }
  writer.writeText(consoleTarget, line, ItemEnding::endLine);
  for (const HeaderChange& change : changes) {
    writer.writeText(consoleTarget, "  " + headerChangeText(change), ItemEnding::endLine);
  }
}

}  // namespace darvelo
