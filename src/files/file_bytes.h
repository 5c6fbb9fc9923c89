// The bytes of a file read at once, for the files a run reads beside its table (an
// expected header, a gathered document), without the channels and their failures.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace darvelo {

// Replace `bytes` with the first `limit` bytes of the file at `path` (as the
// platform takes it), or all of them. Return the fault of the open, a read or the
// close; `bytes` then holds what was read before it.
platform::Fault readFileBytes(const std::string& path, std::string& bytes,
                              std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace darvelo
