// The column tables of a run: the stored header names, the longest name's length,
// the per-column count of data rows holding a value, and the number of data rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace darvelo {

inline constexpr int maxHeaderCount = 16383;

// Index 0 of both tables is never used; the columns are 1 to headerCount.
struct ColumnTables {
  std::vector<std::string> headerNames;
  std::vector<std::uint64_t> filledCounts;
  std::size_t longestNameLength = 0;
  std::uint64_t dataRowCount = 0;  // every line after the header line, empty ones too
  int headerCount() const { return static_cast<int>(headerNames.size()) - 1; }
};

// Return empty tables for the columns 1 to `headerCount`; raises 9 when
// `headerCount` exceeds 16,383.
ColumnTables createTables(int headerCount);

}  // namespace darvelo
