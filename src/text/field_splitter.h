// The one rule that turns a line into fields: a field ends at the next separator of
// the dialect (";" by default) whatever stands around it; one quote mark goes from its
// front, then one from its back, then its outer blanks. Fields are views into the
// line: nothing is copied.
#pragma once

#include <string_view>

#include "text/dialect.h"
#include "text/text_rules.h"

namespace darvelo {

inline constexpr char quoteMark = '"';

class FieldSplitter {
 public:
  FieldSplitter(std::string_view line, const Dialect& dialect)
      : remainingLine_(line), dialect_(dialect) {}

  // Set `field` to the next field, cleaned, and return true; false once the line's
  // last field has been delivered. A line always yields at least one field.
  bool nextField(std::string_view& field);

 private:
  std::string_view remainingLine_;
  Dialect dialect_;
  bool finished_ = false;
};

// Return the raw field without its end quote marks and outer blanks.
std::string_view cleanField(std::string_view rawField);
// Return true when `text` holds blanks only.
bool holdsOnlyBlanks(std::string_view text);

// Return true when the raw field is empty once cleaned, with `mark` as the quote mark:
// a few byte comparisons at its two ends; only a field with a blank at both ends is
// looked through.
inline bool isEmptyField(std::string_view rawField, char mark = quoteMark) {
  std::size_t first = 0;
  std::size_t last = rawField.size();
  if (first != last && rawField[first] == mark) ++first;
  if (first != last && rawField[last - 1] == mark) --last;
  if (first == last) return true;
  if (rawField[first] != blank || rawField[last - 1] != blank) return false;
  return holdsOnlyBlanks(rawField.substr(first, last - first));
}

}  // namespace darvelo
