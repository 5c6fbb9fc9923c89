// One run per folder: a run holds the lock on the current folder from before the
// staging copy to its end, so that two runs never mix their files in one folder.
#pragma once

#include "platform/platform.h"

namespace darvelo {

// The lock of one run, released when it is destroyed (or at the end of the process).
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on the current folder, or goes on unlocked where the file system
  // has no locks. Raises accessDenied when another run holds it, and tooManyFiles
  // when no file handle is free for it, before any file is touched.
  void take();

 private:
  platform::FileHandle handle_ = platform::invalidHandle;
};

}  // namespace darvelo
