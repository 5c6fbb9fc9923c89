/*
 * Translates platform faults into run-time error codes, one function for each kind of operation.
 * Each first gives a pending break the chance to raise, then takes the codes shared by all
 * operations, then its own switch. The defaults also catch Fault::none, so callers must ask only
 * after a real failure.
 */
#include "textio/file_faults.h"

#include "textio/break_request.h"

namespace darvelo {

using platform::Fault;

namespace {

// The hardware conditions, whatever the operation; 0 for any other fault.
int hardwareCode(Fault fault) {
  switch (fault) {
    case Fault::writeProtected: return 70;
    case Fault::hardware: return 57;
    case Fault::nameTooLong: return 52;
    default: return 0;
  }
}

// A call that a break cut short: the break request is acted on at once.
void actOnInterruption(Fault fault) {
  // statementHook returns when no break is pending or the run is already stopping; the interrupted
  // call then gets the default code of its operation, 75 for a transfer.
  if (fault == Fault::interrupted) statementHook();
}

}  // namespace

int openInputCode(Fault fault) {
  actOnInterruption(fault);
  if (const int code = hardwareCode(fault)) return code;
  switch (fault) {
    case Fault::pathNotFound: return 76;
    case Fault::sharingViolation: return 70;
    case Fault::accessDenied:
    case Fault::isDirectory: return 75;
    default: return 53;
  }
}

int openOutputCode(Fault fault) {
  actOnInterruption(fault);
  if (const int code = hardwareCode(fault)) return code;
  switch (fault) {
    case Fault::pathNotFound: return 76;
    case Fault::sharingViolation: return 70;
    case Fault::accessDenied:
    case Fault::isDirectory: return 75;
    default: return 67;
  }
}

int createCode(Fault fault) {
  actOnInterruption(fault);
  if (const int code = hardwareCode(fault)) return code;
  switch (fault) {
    // A new file's own name need not exist, so "not found" is taken as a missing folder.
    case Fault::notFound:
    case Fault::pathNotFound: return 76;
    case Fault::diskFull:
    case Fault::noHandles: return 67;
    default: return 75;
  }
}

int transferCode(Fault fault) {
  actOnInterruption(fault);
  if (const int code = hardwareCode(fault)) return code;
  switch (fault) {
    // A full disk is 61 here but 67 in createCode.
    case Fault::diskFull: return 61;
    case Fault::sharingViolation: return 70;
    default: return 75;
  }
}

}  // namespace darvelo
