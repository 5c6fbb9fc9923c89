#include "sets/set_document.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dialect/dialect_words.h"
#include "documents/json_expected.h"
#include "documents/json_reading.h"
#include "documents/json_text.h"
#include "platform/platform.h"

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

// The tables' entries as writeTable writes them, made on all processors at once: the
// entries of many small tables are most of a set's document and took longer than
// anything else after the reading. They are made a window of pieces at a time, one
// piece per thread, so that the text waiting to be handed on stays small.
class TableTexts {
 public:
  explicit TableTexts(const SetRecord& set)
      : set_(set), threads_(std::max(1u, platform::usableProcessorCount())) {}

  // Return the text of table k. REQUIRES: k grows by one from 0 between calls.
  std::string_view textOf(std::size_t k) {
    if (k == 0 || k == first_ + texts_.size()) makeWindowFrom(k);
    return texts_[k - first_];
  }

 private:
  static constexpr std::size_t pieceSize = 64;  // tables

  void makeWindowFrom(std::size_t first) {
    first_ = first;
    texts_.resize(std::min(threads_ * pieceSize, set_.tables.size() - first));
    made_.assign((texts_.size() + pieceSize - 1) / pieceSize, false);
    std::vector<std::thread> threads;
    try {
      for (std::size_t piece = 1; piece < made_.size(); ++piece) {
        threads.push_back(platform::threadWithoutBreaks([this, piece] { makeOnThread(piece); }));
      }
    } catch (const std::system_error&) {
      // The pieces of threads not had are made below.
    }
    makePiece(0);
    for (std::thread& thread : threads) thread.join();
    // A piece whose thread failed is made again here, where its failure is raised.
    for (std::size_t piece = 1; piece < made_.size(); ++piece) {
      if (!made_[piece]) makePiece(piece);
    }
  }
  // A thread may not throw: its piece stays unmade.
  void makeOnThread(std::size_t piece) {
    try {
      makePiece(piece);
    } catch (...) {
      made_[piece] = false;
    }
  }
  void makePiece(std::size_t piece) {
    const std::size_t begin = piece * pieceSize;
    const std::size_t end = std::min(begin + pieceSize, texts_.size());
    std::size_t k = begin;
    const DocumentSink into = [&](std::string_view bytes) { texts_[k].append(bytes); };
    DocumentText doc(into, appendJsonString, appendJsonString);
    for (; k < end; ++k) {
      texts_[k].clear();
      writeTable(doc, set_, set_.tables[first_ + k]);
      doc.flush();
    }
    made_[piece] = true;
  }

  const SetRecord& set_;
  std::size_t threads_;
  std::size_t first_ = 0;
  std::vector<std::string> texts_;  // of the window's tables
  std::vector<char> made_;          // by piece: a char each, so that threads write apart
};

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
  TableTexts texts(set);
  keys.array(set.tables.size(), [&](std::size_t k) { doc << texts.textOf(k); });
  writeTotals(keys, set);
  doc << "\n}\n";
  doc.flush();
}

}  // namespace darvelo
