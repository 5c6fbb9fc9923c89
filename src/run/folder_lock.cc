/*
 * Keeps the lock's handle from take() until destruction; closing the handle releases the lock, and
 * an object that holds none closes nothing.
 */
#include "run/folder_lock.h"

#include "failure/run_time_error.h"

namespace darvelo {

FolderLock::~FolderLock() {
  if (handle_ != platform::invalidHandle) platform::closeFile(handle_);
}

void FolderLock::take() {
  const platform::Fault fault = platform::lockCurrentDirectory(handle_);
  if (fault == platform::Fault::noHandles) throw RunTimeError(ErrorCode::tooManyFiles);
  if (fault == platform::Fault::sharingViolation) throw RunTimeError(ErrorCode::accessDenied);
}

}  // namespace darvelo
