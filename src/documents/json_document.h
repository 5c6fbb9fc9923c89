// The machine-readable result of a run (darvelo --json): one JSON document, UTF-8,
// ended by one LF, made at the end of the run from what the run had finished.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/dialect_hint.h"
#include "documents/document_text.h"
#include "documents/name_finding.h"
#include "failure/failure_hint.h"
#include "files/input_file.h"
#include "reference/header_expectation.h"
#include "scan/column_tables.h"
#include "text/code_pages.h"
#include "text/dialect.h"
#include "text/utf16_text.h"

namespace darvelo {

// What a run has finished, step by step: each part stays empty (null in the
// document) until its step has given it.
struct RunRecord {
  std::string file;                                      // sourceArgument
  std::optional<std::string> source;                     // the table's name as typed
  std::optional<std::string> started;                    // the report's Beginn stamps
  std::optional<std::string> ended;                      // the report's Ende stamps
  Dialect dialect;                                       // as the options set it or --auto found it
  std::optional<std::vector<std::string>> found;         // the words --auto found, with --auto
  std::optional<DialectHint> hint;                       // the reading option suggested
  std::optional<int> headerCount;                        // after the first pass
  std::optional<LineRules> lineRules;                    // after the first pass
  std::optional<CodePage> codePage;                      // after the first pass
  std::optional<Utf16Order> utf16Mark;                   // the mark of a UTF-16 table read as UTF-8
  std::optional<std::vector<std::string>> header;        // after the first pass, in column order
  std::optional<ColumnTables> columns;                   // after the scan, names in column order
  std::optional<std::vector<NameFinding>> findings;      // those written so far
  std::optional<std::vector<std::string>> alphabetical;  // after the sort
  std::optional<ExpectedHeaderCheck> expected;           // with --expect alone
};

// Hands the document of a run that ended with exit status `status` to `out`, in
// pieces of a bounded size; `failure` is the first failure or break, nullptr after a
// normal end.
void writeJsonDocument(const RunRecord& record, int status, const FailureDescription* failure,
                       const DocumentSink& out);

}  // namespace darvelo
