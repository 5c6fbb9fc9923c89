/*
 * Takes the folder lock and notes a refusal before raising 70, so that whoever handles the error
 * can ask about its cause. Faults other than the two tested let the run continue.
 */
#include "textio/folder_lock.h"

#include "platform/platform.h"
#include "textio/run_time_error.h"

namespace darvelo {
namespace {
bool refused = false;
}

void lockWorkFolder() {
  const platform::Fault fault = platform::lockCurrentDirectory();
  if (fault == platform::Fault::noHandles) throw RunTimeError(67);
  if (fault != platform::Fault::sharingViolation) return;
  refused = true;
  throw RunTimeError(folderInUse);
}

bool anotherRunUsesTheFolder() { return refused; }

}  // namespace darvelo
