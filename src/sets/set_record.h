// What a run over a set of tables (--each) found, in the order of the tables' paths:
// each table's reading, the reference header, the groups of tables of one header.
// The set's JSON document, its console lines and its page are all written from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/json_document.h"
#include "failure/failure_hint.h"
#include "reference/header_comparison.h"
#include "text/code_pages.h"

namespace darvelo {

struct SetTable {
  std::string source;                         // the path as given or found
  int status = 0;                             // as the single run's
  std::optional<FailureDescription> failure;  // the first failure, when the reading stopped
  // What the single run's document would hold, but for what serves the run's files
  // alone (file, source, stamps, the sorted names); once the scan gave the columns,
  // the header is left out too: it is the columns' names (readHeader gives either).
  RunRecord reading;  // its hint looked for under --strict alone (SetRecord::readingHints)
  std::uint64_t bytes = 0;                    // the table's size, as far as it was read
  // Against the reference: its group's changes, then the columns it empties (emptied,
  // at the table's and the reference's column).
  std::vector<HeaderChange> changes;
  bool otherDialect = false;         // under --auto: read with other words than most tables
  bool otherCodePage = false;        // its code page differs from most tables'
  std::optional<std::size_t> group;  // index into SetRecord::groups; none on failure
};

// Return the names of the table's header line as read (in its code page), or none
// when it was never read.
inline std::optional<std::vector<std::string>> readHeader(const RunRecord& reading) {
  if (reading.header) return reading.header;
  if (!reading.columns) return std::nullopt;
  const std::vector<std::string>& names = reading.columns->headerNames;
  return std::vector<std::string>(names.begin() + 1, names.end());
}

struct SetGroup {
  std::vector<std::string> header;    // UTF-8 names
  std::vector<std::size_t> tables;    // indices into SetRecord::tables, in path order
  std::vector<HeaderChange> changes;  // of its header against the reference
};

enum class ReferenceOrigin { expect, majority };

struct SetReference {
  ReferenceOrigin from = ReferenceOrigin::majority;
  std::string source;              // the --expect FILE, or the first table of that header
  std::vector<std::string> names;  // UTF-8
  std::size_t tables = 0;          // the tables whose header it is
  std::size_t outOf = 0;           // all tables of the set, failed ones too
};

struct SetRecord {
  int status = 0;  // 0, 1 (a table failed; under --strict also a change or finding), 130
  SetReference reference;
  std::vector<SetGroup> groups;  // largest first; of one size, by their first table
  std::vector<SetTable> tables;  // in byte order of their paths
  // The words most tables were read with (under --auto; tie: the first met), and the
  // code page most tables have (none when no table was read).
  std::optional<std::vector<std::string>> dialectWords;
  std::optional<CodePage> codePage;
  // The changes the console tells: each group's once, and each table's emptied
  // columns, other words and other code page.
  std::size_t changeCount = 0;
  std::size_t failedCount = 0;
  // Under --strict: each table's hint of other reading words was looked for, and is
  // told (the run's document's "suggestion"); a table with one fails the set.
  bool readingHints = false;
};

}  // namespace darvelo
