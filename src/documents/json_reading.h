// The keys of a table's reading in a JSON document, each written by one writer, so
// that a table reads alike in the single run's document and in a set's: its status,
// error, dialect, code page, header, counts, columns and findings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "documents/document_text.h"
#include "documents/json_document.h"
#include "failure/failure_hint.h"

namespace darvelo {

// The keys of one JSON object, one a line at an indent, each after the one before.
class JsonKeys {
 public:
  // `indent` is the keys' indentation; an array value's items go one step (two
  // blanks) deeper and its closing bracket at the keys'.
  JsonKeys(DocumentText& doc, std::string_view indent);

  // Writes the separator from the key before, the indent and `"name": `, and
  // returns the document for the value.
  DocumentText& key(std::string_view name);
  // Writes an array of `count` items, one a line, item k written by itemAt(k).
  template <typename ItemAt>
  void array(std::size_t count, ItemAt itemAt);

  DocumentText& doc() { return doc_; }

 private:
  DocumentText& doc_;
  std::string indent_;
  bool first_ = true;
};

// Writes the keys of `record` that the run's step gave, null for a step not reached.
class JsonReading {
 public:
  JsonReading(JsonKeys& keys, const RunRecord& record);

  void source();
  void status(int status);
  // `failure` is the first failure or break, nullptr after a normal end.
  void error(const FailureDescription* failure);
  void suggestion();
  void headerCount();
  void dataRows();
  void lfEndsLines();
  void byteOrderMark();
  void dialect();
  void codePage();
  void header();
  void columns();
  void findings();
  void alphabetical();

 private:
  void nameArray(const std::vector<std::string>& names);

  JsonKeys& keys_;
  DocumentText& doc_;
  const RunRecord& record_;
  CodePage page_;  // the first pass gives the code page before any name is read
};

template <typename ItemAt>
void JsonKeys::array(std::size_t count, ItemAt itemAt) {
  if (count == 0) {
    doc_ << "[]";
    return;
  }
  doc_ << "[\n";
  for (std::size_t k = 0; k < count; ++k) {
    doc_ << indent_ << "  ";
    itemAt(k);
    doc_ << (k + 1 < count ? ",\n" : "\n");
  }
  doc_ << indent_ << "]";
}

}  // namespace darvelo
