/*
 * Lays a set's compared headers out as a grid: matrixColumns fixes the columns, and matrixRow
 * fills one group's cells for them. A row takes three passes whose order matters: the group's
 * changes set pairings and positions, names no change placed then take the header positions left
 * free, and the fills are summed by those positions last. Cell k stands for columns[k], and the
 * reference names come first, so an index below their count is also a reference index. Cells may
 * point at names inside the group's changes, so the set must outlive them unchanged.
 */
#include "sets/set_matrix.h"

#include <map>
#include <utility>

namespace darvelo {
namespace {

bool beyondReference(HeaderChangeKind kind) {
  return kind == HeaderChangeKind::extra || kind == HeaderChangeKind::duplicate;
}

using ColumnKey = std::pair<std::string, bool>;  // a name beyond the reference, duplicate

// Kinds that tell no other pairing fall to present; a move is kept apart as a flag and never gets
// here.
CellPairing pairingOf(HeaderChangeKind kind) {
  switch (kind) {
    case HeaderChangeKind::caseOnly: return CellPairing::caseOnly;
    case HeaderChangeKind::spelling: return CellPairing::spelling;
    case HeaderChangeKind::renamed: return CellPairing::renamed;
    case HeaderChangeKind::missing: return CellPairing::missing;
    default: return CellPairing::present;
  }
}

// The cells a group's own changes tell; the reference's names left present.
std::vector<MatrixCell> changedCells(const SetRecord& set, const SetGroup& group,
                                     const std::vector<MatrixColumn>& columns) {
  // Keyed by name and duplicate together, since a name may be extra in one group's header and a
  // duplicate in another's, each with its own column.
  std::map<ColumnKey, std::size_t> beyond;
  for (std::size_t k = set.reference.names.size(); k < columns.size(); ++k) {
    beyond.emplace(ColumnKey{columns[k].name, columns[k].duplicate}, k);
  }
  std::vector<MatrixCell> cells(columns.size());
  for (std::size_t k = 0; k < set.reference.names.size(); ++k) {
    cells[k].pairing = CellPairing::present;
  }
  for (const HeaderChange& change : group.changes) {
    MatrixCell* cell = nullptr;
    if (beyondReference(change.kind)) {
      // at() throws for a name without a column, so `columns` must come from matrixColumns on this
      // same set.
      cell = &cells[beyond.at({*change.name, change.kind == HeaderChangeKind::duplicate})];
      cell->pairing = CellPairing::present;
    } else if (change.referencePosition) {
      cell = &cells[*change.referencePosition - 1];
    } else {
      continue;
    }
    // A move leaves the pairing alone, so a column both renamed and moved keeps both, whichever
    // change comes first.
    if (change.kind == HeaderChangeKind::moved) {
      cell->moved = true;
    } else if (!beyondReference(change.kind)) {
      cell->pairing = pairingOf(change.kind);
    }
    if (change.position) cell->position = *change.position;
    if (change.name && change.reference && *change.name != *change.reference) {
      cell->name = &*change.name;
    }
  }
  return cells;
}

// Gives each reference name the header kept as it is the first of its equal names
// that no change took, in order of position, as the comparison pairs them.
void placePresentNames(const SetRecord& set, const SetGroup& group,
                       std::vector<MatrixCell>& cells) {
  // Cells without a place mark slot 0, which no column uses as positions count from 1.
  std::vector<bool> taken(group.header.size() + 1);
  for (const MatrixCell& cell : cells) taken[cell.position] = true;
  std::map<std::string, std::vector<std::size_t>> free;
  // Runs backwards so that back() is the lowest free position: for a header a, b, a the list of a
  // is 3, 1, and 1 is given first.
  for (std::size_t p = group.header.size(); p >= 1; --p) {
    if (!taken[p]) free[group.header[p - 1]].push_back(p);
  }
  for (std::size_t k = 0; k < set.reference.names.size(); ++k) {
    MatrixCell& cell = cells[k];
    if (cell.pairing != CellPairing::present || cell.position != 0) continue;
    std::vector<std::size_t>& positions = free[set.reference.names[k]];
    if (positions.empty()) continue;
    cell.position = positions.back();
    positions.pop_back();
  }
}

// The filled share of each cell's column over the group's tables read to their end,
// and the tables whose emptied change names it.
void countFills(const SetRecord& set, const SetGroup& group, std::vector<MatrixCell>& cells) {
  std::vector<std::size_t> cellAt(group.header.size() + 1, cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (cells[k].position != 0) cellAt[cells[k].position] = k;
  }
  std::vector<std::uint64_t> filled(group.header.size() + 1);
  std::uint64_t rows = 0;
  bool counted = false;
  for (const std::size_t index : group.tables) {
    const SetTable& table = set.tables[index];
    for (const HeaderChange& change : table.changes) {
      if (change.kind != HeaderChangeKind::emptied) continue;
      // Where neither position is known, the fallback comes to cells.size(), which the check below
      // takes as no cell.
      const std::size_t cell = change.position && *change.position < cellAt.size()
                                   ? cellAt[*change.position]
                                   : change.referencePosition.value_or(cells.size() + 1) - 1;
      if (cell < cells.size()) ++cells[cell].emptiedTables;
    }
    if (!table.reading.columns) continue;
    const ColumnTables& columns = *table.reading.columns;
    counted = true;
    rows += columns.dataRowCount;
    for (std::size_t p = 1; p < filled.size() && p < columns.filledCounts.size(); ++p) {
      filled[p] += columns.filledCounts[p];
    }
  }
  // The share stays unset when no table's columns were counted, which differs from a share of 0.
  if (!counted) return;
  for (MatrixCell& cell : cells) {
    if (cell.position == 0) continue;
    // Division rounds down: 2 filled of 3 rows gives 666, and 1999 of 2000 gives 999, not 1000.
    cell.shareTenths = rows == 0 ? 0 : filled[cell.position] * 1000 / rows;
  }
}

}  // namespace

std::vector<MatrixColumn> matrixColumns(const SetRecord& set) {
  std::vector<MatrixColumn> columns;
  for (std::size_t k = 0; k < set.reference.names.size(); ++k) {
    columns.push_back({set.reference.names[k], k + 1, false});
  }
  std::map<ColumnKey, bool> met;
  for (const SetGroup& group : set.groups) {
    for (const HeaderChange& change : group.changes) {
      if (!beyondReference(change.kind)) continue;
      const bool duplicate = change.kind == HeaderChangeKind::duplicate;
      // The emplace succeeds only for the first group with this key, so later groups share its
      // column.
      if (met.emplace(ColumnKey{*change.name, duplicate}, true).second) {
        columns.push_back({*change.name, std::nullopt, duplicate});
      }
    }
  }
  return columns;
}

std::vector<MatrixCell> matrixRow(const SetRecord& set, const SetGroup& group,
                                  const std::vector<MatrixColumn>& columns) {
  std::vector<MatrixCell> cells = changedCells(set, group, columns);
  placePresentNames(set, group, cells);
  countFills(set, group, cells);
  return cells;
}

}  // namespace darvelo
