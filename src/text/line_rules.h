// The line rules of a work input file: CR LF or CR alone ends a line; an LF alone,
// and a CR right after such an LF, are data, unless the file's header line makes LF
// a line end as well; NUL bytes are dropped; a byte 26 or the end of the file ends
// the data; a line holds at most 32,766 bytes. A UTF-8 byte order mark at the file's
// start is no part of it. The line reader, the block path and the slice splitter all
// read by these.
#pragma once

#include <cstddef>

namespace darvelo {

inline constexpr unsigned char crByte = 13, lfByte = 10, nulByte = 0;
inline constexpr unsigned char endOfDataByte = 26;
inline constexpr unsigned char byteOrderMarkBytes[] = {0xEF, 0xBB, 0xBF};
inline constexpr std::size_t maxLineLength = 32766;

// How the lines of one work input file are read, decided once from its header line:
// whether a UTF-8 byte order mark at its start is skipped, and whether an LF alone
// ends a line as well.
struct LineRules {
  bool byteOrderMark = false;
  bool lfEndsLines = false;
  bool operator==(const LineRules&) const = default;
};

}  // namespace darvelo
