#include "sets/set_document.h"

#include <cstdint>

#include "dialect/dialect_words.h"
#include "documents/json_expected.h"
#include "documents/json_reading.h"
#include "documents/json_text.h"

namespace darvelo {
namespace {

using Words = std::vector<std::string>;

// The set's own names are UTF-8 already, whatever page each table was read by.
void writeName(DocumentText& doc, const std::string& name) { doc.name(name, CodePage::utf8); }

void writeChanges(JsonKeys& keys, const std::vector<HeaderChange>& changes) {
  keys.key("changes");
  keys.array(changes.size(), [&](std::size_t k) { writeHeaderChange(keys.doc(), changes[k]); });
}

void writeNames(JsonKeys& keys, std::string_view key, const std::vector<std::string>& names) {
  keys.key(key);
  keys.array(names.size(), [&](std::size_t k) { writeName(keys.doc(), names[k]); });
}

void writeReference(JsonKeys& top, const SetReference& reference) {
  DocumentText& doc = top.doc();
  top.key("reference") << "{\n";
  JsonKeys keys(doc, "    ");
  keys.key("from") << (reference.from == ReferenceOrigin::expect ? "\"expect\"" : "\"majority\"");
  keys.key("source").string(reference.source);
  writeNames(keys, "names", reference.names);
  keys.key("tables") << std::uint64_t{reference.tables};
  doc << "\n  }";
}

void writeGroup(DocumentText& doc, const SetRecord& set, const SetGroup& group) {
  doc << "{\n";
  JsonKeys keys(doc, "      ");
  writeNames(keys, "header", group.header);
  keys.key("tables") << std::uint64_t{group.tables.size()};
  for (const auto& [key, index] : {std::pair{"first", group.tables.front()},
                                   std::pair{"last", group.tables.back()}}) {
    keys.key(key).string(set.tables[index].source);
  }
  writeChanges(keys, group.changes);
  doc << "\n    }";
}

// A change beyond the names: what the table has, `name`, against what most tables
// have, `reference`, at no position.
void writeReadingChange(DocumentText& doc, std::string_view kind, std::string_view name,
                        std::string_view reference) {
  doc << "{\"kind\": \"" << kind << "\", \"name\": ";
  doc.string(name) << ", \"position\": null, \"reference\": ";
  doc.string(reference) << ", \"referencePosition\": null}";
}

std::string_view pageName(const std::optional<CodePage>& page) {
  return page ? codePageName(*page) : std::string_view();
}

// The table's changes: its header's and emptied columns, then its other words and its
// other code page.
void writeTableChanges(JsonKeys& keys, const SetRecord& set, const SetTable& table) {
  const std::size_t count = table.changes.size();
  keys.key("changes");
  keys.array(count + table.otherDialect + table.otherCodePage, [&](std::size_t k) {
    if (k < count) return writeHeaderChange(keys.doc(), table.changes[k]);
    if (k == count && table.otherDialect) {
      return writeReadingChange(keys.doc(), "dialect",
                                joinedWords(table.reading.found.value_or(Words{})),
                                joinedWords(set.dialectWords.value_or(Words{})));
    }
    writeReadingChange(keys.doc(), "codePage", pageName(table.reading.codePage),
                       pageName(set.codePage));
  });
}

void writeTable(DocumentText& doc, const SetRecord& set, const SetTable& table) {
  doc << "{\n";
  JsonKeys keys(doc, "      ");
  keys.key("source").string(table.source);
  JsonReading reading(keys, table.reading);
  reading.status(table.status);
  reading.error(table.failure ? &*table.failure : nullptr);
  if (set.readingHints) reading.suggestion();
  reading.dialect();
  reading.codePage();
  reading.header();
  reading.headerCount();
  reading.dataRows();
  reading.columns();
  reading.findings();
  writeTableChanges(keys, set, table);
  keys.key("group");
  if (table.group) {
    doc << std::uint64_t{*table.group};
  } else {
    doc << "null";
  }
  doc << "\n    }";
}

void writeTotals(JsonKeys& top, const SetRecord& set) {
  top.key("totals") << "{\"tables\": " << std::uint64_t{set.tables.size()}
                    << ", \"headers\": " << std::uint64_t{set.groups.size()}
                    << ", \"changes\": " << std::uint64_t{set.changeCount}
                    << ", \"failed\": " << std::uint64_t{set.failedCount} << "}";
}

}  // namespace

void writeSetDocument(const SetRecord& set, const DocumentSink& out) {
  DocumentText doc(out, appendJsonString, appendJsonString);
  doc << "{\n";
  JsonKeys keys(doc, "  ");
  keys.key("kind") << "\"set\"";
  keys.key("status") << static_cast<std::uint64_t>(set.status);
  writeReference(keys, set.reference);
  keys.key("groups");
  keys.array(set.groups.size(), [&](std::size_t k) { writeGroup(doc, set, set.groups[k]); });
  keys.key("tables");
  keys.array(set.tables.size(), [&](std::size_t k) { writeTable(doc, set, set.tables[k]); });
  writeTotals(keys, set);
  doc << "\n}\n";
  doc.flush();
}

}  // namespace darvelo
