// The start of a work input file as detection reads it: its bytes from the first one
// past a UTF-8 byte order mark, up to a bound or the end of the data (a byte 26 or the
// file's end), as the run's input gives them.
#pragma once

#include <cstddef>
#include <string>

#include "files/input_file.h"

namespace darvelo {

struct TableSample {
  std::string bytes;
  bool cut = false;  // the data goes on past the sample
};

// Return the first `limit` bytes of `input` past the mark, or all its data when it holds
// fewer. Raises 70, 75 or 57 as readLine. REQUIRES: nothing has been read yet.
TableSample readTableSample(InputFile& input, std::size_t limit);

}  // namespace darvelo
