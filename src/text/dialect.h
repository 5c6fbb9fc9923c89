// How the fields of a table are read: the byte that separates them, whether quote marks
// protect what stands between them (and which byte is the quote mark, and which byte
// escapes it inside a quoted value), and how many lines stand before the header line.
// The default is the one dialect every run without reading options reads.
#pragma once

#include <cstdint>

namespace darvelo {

inline constexpr unsigned char defaultSeparator = ';';
inline constexpr unsigned char defaultQuoteMark = '"';

struct Dialect {
  unsigned char separator = defaultSeparator;
  bool quotes = false;
  std::uint32_t skip = 0;                      // lines dropped before the header line
  unsigned char quoteMark = defaultQuoteMark;  // read only with quotes
  unsigned char escape = 0;                    // 0: none; read only with quotes
  bool operator==(const Dialect&) const = default;
};

// The quote mark that the field rule strips from a field's ends: the dialect's under
// quotes (where the rule reads the fields that hold no quoted separator or line end),
// else the default one.
inline unsigned char fieldQuoteMark(const Dialect& dialect) {
  return dialect.quotes ? dialect.quoteMark : defaultQuoteMark;
}

// Which parts of a dialect the option words set; --auto finds the others.
struct DialectParts {
  bool separator = false;
  bool quotes = false;  // --quotes or --quotes=C: the quoting and its mark
  bool escape = false;
  bool skip = false;
  bool any() const { return separator || quotes || escape || skip; }
  bool operator==(const DialectParts&) const = default;
};

}  // namespace darvelo
