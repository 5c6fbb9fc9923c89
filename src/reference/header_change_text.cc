/*
 * Joins the kind's word to whichever sides the change carries. The optionals that are set pick the
 * wording, not the kind, so both sides, one or neither are told apart in one place. Positions are
 * printed as given; compareHeaders already counts them from 1.
 */
#include "reference/header_change_text.h"

namespace darvelo {
namespace {

std::string shown(const std::string& name) { return name.empty() ? "\"\"" : name; }

std::string column(std::size_t position) { return "col. " + std::to_string(position); }

std::string referenceColumn(std::size_t position) { return column(position) + " of the reference"; }

// The part after the kind's word, for a change with both sides.
std::string bothSides(const std::string& name, std::size_t position, const std::string& reference,
                      std::size_t referencePosition) {
  if (name == reference) {
    // A moved name can land here: with reference A, B, C and table C, B, A, only C is kept in
    // place, so B is moved yet sits at column 2 on both sides.
    if (position == referencePosition) return shown(name) + " (" + column(position) + ")";
    return shown(name) + " (" + column(position) + ", " + referenceColumn(referencePosition) + ")";
  }
  if (position == referencePosition) {
    return shown(name) + " for " + shown(reference) + " (" + column(position) + ")";
  }
  return shown(name) + " (" + column(position) + ") for " + shown(reference) + " (" +
         referenceColumn(referencePosition) + ")";
}

std::string sides(const HeaderChange& change) {
  // A side counts only with both its name and position, which keeps the dereferences below valid.
  const bool hasName = change.name && change.position;
  const bool hasReference = change.reference && change.referencePosition;
  if (hasName && hasReference) {
    return bothSides(*change.name, *change.position, *change.reference, *change.referencePosition);
  }
  if (hasName) return shown(*change.name) + " (" + column(*change.position) + ")";
  if (hasReference) {
    return shown(*change.reference) + " (" + referenceColumn(*change.referencePosition) + ")";
  }
  // With neither side complete, the line ends after the colon and space.
  return "";
}

}  // namespace

std::string headerChangeText(const HeaderChange& change) {
  // The word is a string_view, which has no operator+ with a literal, hence the std::string.
  return std::string(headerChangeWord(change.kind)) + ": " + sides(change);
}

}  // namespace darvelo
