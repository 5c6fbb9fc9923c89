/*
 * Cuts a line at its separators one call at a time, and cleans each piece by narrowing a view of
 * it.
 */
#include "text/field_splitter.h"

#include "text/text_rules.h"

namespace darvelo {
namespace {

std::string_view withoutEndQuotes(std::string_view field) {
  if (!field.empty() && field.front() == quoteMark) field.remove_prefix(1);
  // A field of one lone quote mark is empty by now, so the test is needed again.
  if (!field.empty() && field.back() == quoteMark) field.remove_suffix(1);
  return field;
}

}  // namespace

bool FieldSplitter::nextField(std::string_view& field) {
  if (finished_) return false;
  const std::size_t separatorPosition = remainingLine_.find(static_cast<char>(dialect_.separator));
  if (separatorPosition == std::string_view::npos) {
    field = cleanField(remainingLine_);
    // Set only when no separator is left, so "a;" gives "a" and then an empty field.
    finished_ = true;
  } else {
    field = cleanField(remainingLine_.substr(0, separatorPosition));
    remainingLine_.remove_prefix(separatorPosition + 1);
  }
  return true;
}

std::string_view cleanField(std::string_view rawField) {
  return trimSpaces(withoutEndQuotes(rawField));
}

bool holdsOnlyBlanks(std::string_view text) {
  return text.find_first_not_of(blank) == std::string_view::npos;
}

}  // namespace darvelo
