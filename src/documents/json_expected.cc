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

// Writes an array of `count` items one a line, one level below the expected key's.
template <typename ItemAt>
void writeItems(DocumentText& doc, std::size_t count, ItemAt itemAt) {
  if (count == 0) {
    doc << "[]";
    return;
  }
  doc << "[\n";
  for (std::size_t k = 0; k < count; ++k) {
    doc << "      ";
    itemAt(k);
    doc << (k + 1 < count ? ",\n" : "\n");
  }
  doc << "    ]";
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

void writeExpectedKey(DocumentText& doc, const ExpectedHeaderCheck& check) {
  const ExpectedHeader& expected = check.expected;
  doc << ",\n  \"expected\": {\n    \"source\": ";
  doc.string(expected.source) << ",\n    \"names\": ";
  writeItems(doc, expected.names.size(),
             [&](std::size_t k) { doc.name(expected.names[k], CodePage::utf8); });
  doc << ",\n    \"fieldsMatch\": \"" << fieldsMatchWord(expected.fieldsMatch)
      << "\",\n    \"changes\": ";
  if (check.changes) {
    const std::vector<HeaderChange>& changes = *check.changes;
    writeItems(doc, changes.size(), [&](std::size_t k) { writeHeaderChange(doc, changes[k]); });
  } else {
    doc << "null";
  }
  doc << "\n  }";
}

}  // namespace darvelo
