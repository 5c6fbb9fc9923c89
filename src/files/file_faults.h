// The run-time error codes of failed file operations, by operation. A write-protected
// medium (accessDenied), a device error (deviceIoError) and a name too long for the
// platform (badFileNameOrNumber) stop every operation with their own codes; a call cut
// short by a break raises the break request instead of a code.
#pragma once

#include "failure/run_time_error.h"
#include "platform/platform.h"

namespace darvelo {

// Return the code for a failed open of an existing file for reading; fileNotFound by default.
ErrorCode openInputCode(platform::Fault fault);
// Return the code for a failed open of an existing file for writing; tooManyFiles by default.
ErrorCode openOutputCode(platform::Fault fault);
// Return the code for a failed creation of a new file; pathFileAccessError by default.
ErrorCode createCode(platform::Fault fault);
// Return the code for a failed read, write or close; pathFileAccessError by default.
ErrorCode transferCode(platform::Fault fault);

}  // namespace darvelo
