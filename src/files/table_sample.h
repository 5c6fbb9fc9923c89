// The start of a work input file as detection reads it: its bytes from the first one
// past a UTF-8 byte order mark, up to a bound or the end of the data (a byte 26 or the
// file's end), as the run's input gives them.
#pragma once

#include <cstddef>
#include <string>

#include "files/input_file.h"

namespace darvelo {

// Return at most `limit` bytes of `input` from its start past the mark. Raises 70, 75
// or 57 as readLine. REQUIRES: nothing has been read yet.
std::string readTableSample(InputFile& input, std::size_t limit);

}  // namespace darvelo
