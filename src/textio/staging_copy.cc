/*
 * Copies the source into a newly created temporary file and puts that in the place of the work
 * input file as the last step that can fail. Until then one local object owns both handles and the
 * temporary name, so a throw at any step closes and removes what exists so far.
 */
#include "textio/staging_copy.h"

#include <string>

#include "platform/platform.h"
#include "textio/break_request.h"
#include "textio/file_faults.h"
#include "textio/file_names.h"
#include "textio/run_time_error.h"

namespace darvelo {
namespace {

// Owns the open handles and the temporary file until the copy is committed.
class TemporaryCopy {
 public:
  // Results are ignored here: this also runs while a RunTimeError is unwinding, and a second throw
  // would end the program.
  ~TemporaryCopy() {
    if (source != platform::invalidHandle) platform::closeFile(source);
    if (target != platform::invalidHandle) platform::closeFile(target);
    if (!name.empty()) platform::removeFile(name);
  }
  // Tries the numbers 0 to 100, going on only when the name is taken. The name is stored after
  // success, so the destructor cannot remove a file that was already there.
  void create() {
    for (unsigned attempt = 0;; ++attempt) {
      std::string candidate = platform::temporaryName(attempt);
      const platform::Fault fault = platform::createExclusive(candidate, target);
      if (fault == platform::Fault::none) {
        name = std::move(candidate);
        return;
      }
      if (fault != platform::Fault::exists || attempt == 100) throw RunTimeError(createCode(fault));
    }
  }
  void closeBoth() {
    closeOne(source);
    closeOne(target);
  }

  platform::FileHandle source = platform::invalidHandle;
  platform::FileHandle target = platform::invalidHandle;
  std::string name;

 private:
  static void closeOne(platform::FileHandle& handle) {
    const platform::Fault fault = platform::closeFile(handle);
    // Reset before the throw, so the destructor does not close the same handle again.
    handle = platform::invalidHandle;
    if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  }
};

bool noBreakPending() { return !breakPending(); }

}  // namespace

void stageWorkInput(std::string_view source, std::string_view workInputName) {
  const ResolvedName from = resolveName(source, NameSpelling::asTyped);
  if (!from.exists) throw RunTimeError(53);
  const ResolvedName to = resolveName(workInputName);
  if (to.exists && platform::sameFile(from.path, to.path)) return;

  TemporaryCopy copy;
  const platform::Fault openFault = platform::openForReading(from.path, copy.source);
  if (openFault != platform::Fault::none) throw RunTimeError(openInputCode(openFault));
  copy.create();
  const platform::Fault copyFault = platform::copyContents(copy.source, copy.target, noBreakPending);
  if (copyFault != platform::Fault::none) throw RunTimeError(transferCode(copyFault));
  statementHook();
  // Closing comes before the rename, so a failed close still leaves the old work input file in
  // place.
  copy.closeBoth();
  const platform::Fault renameFault = to.exists ? platform::replaceFile(copy.name, to.path)
                                                : platform::renameFile(copy.name, to.path);
  if (renameFault != platform::Fault::none) throw RunTimeError(transferCode(renameFault));
  // The temporary name is now gone; clearing it stops the destructor from removing it.
  copy.name.clear();
}

}  // namespace darvelo
