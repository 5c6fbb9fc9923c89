/*
 * Writes the outcome of a header check as JSON, streaming each piece straight into the document.
 * The object for the expectation is opened and closed by hand, while a nested JsonKeys places its
 * keys at a deeper indent. Each change becomes a one-line object, written as one item of the array
 * that this nested writer lays out.
 */
#include "documents/json_expected.h"

#include <cstdint>

namespace darvelo {
namespace {

// The names of a comparison are UTF-8 already, whatever page the table was read by.
void writeName(DocumentText& doc, const std::optional<std::string>& name) {
  if (name) {
    doc.name(*name, CodePage::utf8);
  } else {
    doc << "null";
  }
}

void writePosition(DocumentText& doc, const std::optional<std::size_t>& position) {
  if (position) {
    doc << std::uint64_t{*position};
  } else {
    doc << "null";
  }
}

}  // namespace

void writeHeaderChange(DocumentText& doc, const HeaderChange& change) {
  doc << "{\"kind\": \"" << headerChangeWord(change.kind) << "\", \"name\": ";
  writeName(doc, change.name);
  doc << ", \"position\": ";
  writePosition(doc, change.position);
  doc << ", \"reference\": ";
  writeName(doc, change.reference);
  doc << ", \"referencePosition\": ";
  writePosition(doc, change.referencePosition);
  doc << "}";
}

void writeExpectedKey(JsonKeys& top, const ExpectedHeaderCheck& check) {
  const ExpectedHeader& expected = check.expected;
  DocumentText& doc = top.doc();
  top.key("expected") << "{\n";
  // A fresh JsonKeys has no key before it, so its first key gets no comma. Its four blanks are one
  // step inside the two before the closing brace below.
  JsonKeys keys(doc, "    ");
  keys.key("source").string(expected.source);
  keys.key("names");
  keys.array(expected.names.size(),
             [&](std::size_t k) { doc.name(expected.names[k], CodePage::utf8); });
  keys.key("fieldsMatch") << "\"" << fieldsMatchWord(expected.fieldsMatch) << "\"";
  keys.key("changes");
  // Changes that were never worked out give null, while a comparison that found none gives an
  // empty array, so a reader can tell the two apart.
  if (check.changes) {
    const std::vector<HeaderChange>& changes = *check.changes;
    keys.array(changes.size(), [&](std::size_t k) { writeHeaderChange(doc, changes[k]); });
  } else {
    doc << "null";
  }
  doc << "\n  }";
}

}  // namespace darvelo
