// A new file made beside the one it is to replace and renamed over it only when
// complete, so that the file it replaces is never seen half-written. Until it is
// committed, its name is removed when it goes out of scope.
#pragma once

#include <string>

#include "platform/platform.h"

namespace darvelo {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the file in `folder` (empty, or ending with a separator) under a name of
  // this process and returns its handle, open for reading and writing and owned by the
  // caller. Raises 75, 70 or 67 as file_faults.h maps the create's fault.
  platform::FileHandle create(const std::string& folder);
  // Renames the file, whose handle is closed, over `target`, which `targetExists`
  // tells. Raises the transfer codes of file_faults.h; the file is then removed.
  void commit(const std::string& target, bool targetExists);

 private:
  std::string name_;
};

}  // namespace darvelo
