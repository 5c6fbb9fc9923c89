#include "files/file_faults.h"

#include <optional>

#include "failure/break_request.h"

namespace darvelo {

using platform::Fault;

namespace {

// The hardware conditions, whatever the operation; nothing for any other fault.
std::optional<ErrorCode> hardwareCode(Fault fault) {
  switch (fault) {
    case Fault::writeProtected: return ErrorCode::accessDenied;
    case Fault::hardware: return ErrorCode::deviceIoError;
    case Fault::nameTooLong: return ErrorCode::badFileNameOrNumber;
    default: return std::nullopt;
  }
}

// A call that a break cut short: the break request is acted on at once.
void actOnInterruption(Fault fault) {
  if (fault == Fault::interrupted) checkForBreak();
}

// Opening an existing file for reading or for writing: they differ only in the code of
// every other fault.
ErrorCode openCode(Fault fault, ErrorCode otherFault) {
  actOnInterruption(fault);
  if (const auto code = hardwareCode(fault)) return *code;
  switch (fault) {
    case Fault::pathNotFound: return ErrorCode::pathNotFound;
    case Fault::sharingViolation: return ErrorCode::accessDenied;
    case Fault::accessDenied:
    case Fault::isDirectory: return ErrorCode::pathFileAccessError;
    default: return otherFault;
  }
}

}  // namespace

ErrorCode openInputCode(Fault fault) { return openCode(fault, ErrorCode::fileNotFound); }

ErrorCode openOutputCode(Fault fault) { return openCode(fault, ErrorCode::tooManyFiles); }

ErrorCode createCode(Fault fault) {
  actOnInterruption(fault);
  if (const auto code = hardwareCode(fault)) return *code;
  switch (fault) {
    case Fault::notFound:
    case Fault::pathNotFound: return ErrorCode::pathNotFound;
    case Fault::diskFull:
    case Fault::noHandles: return ErrorCode::tooManyFiles;
    default: return ErrorCode::pathFileAccessError;
  }
}

ErrorCode transferCode(Fault fault) {
  actOnInterruption(fault);
  if (const auto code = hardwareCode(fault)) return *code;
  switch (fault) {
    case Fault::diskFull: return ErrorCode::diskFull;
    case Fault::sharingViolation: return ErrorCode::accessDenied;
    default: return ErrorCode::pathFileAccessError;
  }
}

}  // namespace darvelo
