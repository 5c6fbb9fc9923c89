#include "sets/set_document.h"

#include <cstdint>

#include "documents/json_expected.h"
#include "documents/json_reading.h"
#include "documents/json_text.h"

namespace darvelo {
namespace {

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

void writeTable(DocumentText& doc, const SetTable& table) {
  doc << "{\n";
  JsonKeys keys(doc, "      ");
  keys.key("source").string(table.source);
  JsonReading reading(keys, table.reading);
  reading.status(table.status);
  reading.error(table.failure ? &*table.failure : nullptr);
  reading.dialect();
  reading.codePage();
  reading.header();
  reading.headerCount();
  reading.dataRows();
  reading.columns();
  reading.findings();
  writeChanges(keys, table.changes);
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
  keys.array(set.tables.size(), [&](std::size_t k) { writeTable(doc, set.tables[k]); });
  writeTotals(keys, set);
  doc << "\n}\n";
  doc.flush();
}

}  // namespace darvelo
