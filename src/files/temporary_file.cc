/*
 * Uses name_ as the mark of a file still to be cleaned up: create sets it once the file exists,
 * commit clears it once the rename succeeded, and the destructor removes what it still names.
 */
#include "files/temporary_file.h"

#include <utility>

#include "failure/run_time_error.h"
#include "files/file_faults.h"

namespace darvelo {
namespace {
// Names taken by earlier runs that were killed are skipped up to this many.
constexpr unsigned lastAttempt = 100;
}  // namespace

TemporaryFile::~TemporaryFile() {
  if (!name_.empty()) platform::removeFile(name_);
}

platform::FileHandle TemporaryFile::create(const std::string& folder) {
  for (unsigned attempt = 0;; ++attempt) {
    std::string candidate = folder + platform::temporaryName(attempt);
    platform::FileHandle handle = platform::invalidHandle;
    const platform::Fault fault = platform::createExclusive(candidate, handle);
    if (fault == platform::Fault::none) {
      name_ = std::move(candidate);
      return handle;
    }
    // Only a taken name leads to another try; attempts run from 0 to 100, so the 101st taken name
    // raises.
    if (fault != platform::Fault::exists || attempt == lastAttempt) {
      throw RunTimeError(createCode(fault));
    }
  }
}

void TemporaryFile::commit(const std::string& target, bool targetExists) {
  const platform::Fault fault =
      targetExists ? platform::replaceFile(name_, target) : platform::renameFile(name_, target);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  // Reached only after a successful rename; a failed one keeps the name for the destructor.
  name_.clear();
}

}  // namespace darvelo
