// The matrix of a set's page: one row per group of tables of one header, one column
// per reference name and per name some group has beyond it, and in each cell how the
// group's header holds that name and how full the groups' tables keep its column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sets/set_record.h"

namespace darvelo {

struct MatrixColumn {
  std::string name;                            // UTF-8
  std::optional<std::size_t> referencePosition;  // from 1; none for a name beyond it
  bool duplicate = false;                      // a name a header holds twice, its second
};

// How a group's header holds a column's name.
enum class CellPairing {
  absent,     // a name beyond the reference that this header lacks
  present,    // the reference's name as it is, or a name beyond it that the header has
  caseOnly,
  spelling,
  renamed,
  missing,
};

struct MatrixCell {
  CellPairing pairing = CellPairing::absent;
  bool moved = false;
  const std::string* name = nullptr;  // the header's own name where it differs
  std::size_t position = 0;           // the header's column, from 1; 0 for none
  std::size_t emptiedTables = 0;      // the group's tables that leave it empty
  std::optional<std::uint64_t> shareTenths;  // of the group's data rows filled, in 1/1000
};

// Return the columns: the reference's names in order, then each name beyond it as
// the groups (largest first) meet it.
std::vector<MatrixColumn> matrixColumns(const SetRecord& set);

// Return the cells of `group` for `columns`.
std::vector<MatrixCell> matrixRow(const SetRecord& set, const SetGroup& group,
                                  const std::vector<MatrixColumn>& columns);

}  // namespace darvelo
