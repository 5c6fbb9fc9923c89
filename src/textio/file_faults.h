// The run-time error codes of failed file operations, by operation. A write-protected
// medium (70), a device error (57) and a name too long for the platform (52) stop every
// operation with their own codes; a call cut short by a break raises the break request
// instead of a code.
#pragma once

#include "platform/platform.h"

namespace darvelo {

// Return the code for a failed open of an existing file for reading: 76, 70, 75, 57, 52 or 53.
int openInputCode(platform::Fault fault);
// Return the code for a failed open of an existing file for writing: 76, 70, 75, 57, 52 or 67.
int openOutputCode(platform::Fault fault);
// Return the code for a failed creation of a new file: 76, 70, 67, 57, 52 or 75.
int createCode(platform::Fault fault);
// Return the code for a failed read, write or close: 61, 70, 57 or 75.
int transferCode(platform::Fault fault);

}  // namespace darvelo
