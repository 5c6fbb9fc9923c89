// What a run over a set of tables (--each) found, in the order of the tables' paths:
// each table's reading, the reference header, the groups of tables of one header.
// The set's JSON document, its console lines and its page are all written from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "documents/json_document.h"
#include "failure/failure_hint.h"
#include "reference/header_comparison.h"

namespace darvelo {

struct SetTable {
  std::string source;                         // the path as given or found
  int status = 0;                             // as the single run's
  std::optional<FailureDescription> failure;  // the first failure, when the reading stopped
  RunRecord reading;                          // what the single run's document would hold
  std::vector<HeaderChange> changes;          // against the reference
  std::optional<std::size_t> group;           // index into SetRecord::groups; none on failure
};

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
};

struct SetRecord {
  int status = 0;
  SetReference reference;
  std::vector<SetGroup> groups;  // largest first
  std::vector<SetTable> tables;  // in byte order of their paths
  std::size_t changeCount = 0;
  std::size_t failedCount = 0;
};

}  // namespace darvelo
