// How the fields of a table are read: the byte that separates them, whether quote marks
// protect what stands between them, and how many lines stand before the header line.
// The default is the one dialect every run without reading options reads.
#pragma once

#include <cstdint>

namespace darvelo {

inline constexpr unsigned char defaultSeparator = ';';

struct Dialect {
  unsigned char separator = defaultSeparator;
  bool quotes = false;
  std::uint32_t skip = 0;  // lines dropped before the header line
  bool operator==(const Dialect&) const = default;
};

}  // namespace darvelo
