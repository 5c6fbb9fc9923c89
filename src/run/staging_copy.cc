#include "run/staging_copy.h"

#include <string>
#include <utility>

#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/file_faults.h"
#include "files/file_names.h"
#include "files/temporary_file.h"
#include "platform/platform.h"
#include "scan/scan_progress.h"

namespace darvelo {
namespace {

// Owns the open handles and the temporary file until the copy is committed.
class TemporaryCopy {
 public:
  ~TemporaryCopy() {
    if (source != platform::invalidHandle) platform::closeFile(source);
    if (target != platform::invalidHandle) platform::closeFile(target);
  }
  void create() { target = file.create(""); }
  void closeBoth() {
    closeOne(source);
    closeOne(target);
  }
  // The source stays open beyond the copy, closed by the returned owner.
  ClonedSource keepSource(const platform::FileVersion& version) {
    return {std::exchange(source, platform::invalidHandle), version};
  }

  platform::FileHandle source = platform::invalidHandle;
  platform::FileHandle target = platform::invalidHandle;
  TemporaryFile file;  // removed, unless committed, once the handles above are closed

 private:
  static void closeOne(platform::FileHandle& handle) {
    if (handle == platform::invalidHandle) return;
    const platform::Fault fault = platform::closeFile(handle);
    handle = platform::invalidHandle;
    if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  }
};

// Asked between the chunks of a copy: shows how far it is on a terminal, and stops it
// once a break is pending.
platform::CopyWatch watchOfCopy(ScanProgress& progress) {
  return [&progress](std::uint64_t copied) {
    progress.update(copied);
    return !breakPending();
  };
}

// Clones the source where the file system can, else copies it; true for a clone. The
// version is taken first, so that a change made during the clone shows.
bool cloneOrCopy(TemporaryCopy& copy, platform::FileVersion& version) {
  if (platform::fileVersion(copy.source, version) == platform::Fault::none &&
      platform::cloneContents(copy.source, copy.target)) {
    return true;
  }
  std::uint64_t size = 0;
  const bool sized = platform::fileSize(copy.source, size) == platform::Fault::none;
  ScanProgress progress(sized ? std::optional(size) : std::nullopt, ProgressDisplay::onTerminal,
                        ProgressWork::copy);
  const platform::Fault copyFault =
      platform::copyContents(copy.source, copy.target, watchOfCopy(progress));
  if (copyFault != platform::Fault::none) throw RunTimeError(transferCode(copyFault));
  return false;
}

}  // namespace

ClonedSource& ClonedSource::operator=(ClonedSource&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(version_, other.version_);
  return *this;
}

ClonedSource::~ClonedSource() {
  if (present()) platform::closeFile(handle_);
}

bool ClonedSource::unchanged() const {
  platform::FileVersion now;
  return platform::fileVersion(handle_, now) == platform::Fault::none && now == version_;
}

ClonedSource stageWorkInput(std::string_view source, std::string_view workInputName) {
  const ResolvedName from = resolveName(source, NameSpelling::asTyped);
  if (!from.exists) throw RunTimeError(ErrorCode::fileNotFound);
  const ResolvedName to = resolveName(workInputName);
  if (to.exists && platform::sameFile(from.path, to.path)) return {};

  TemporaryCopy copy;
  const platform::Fault openFault = platform::openForReading(from.path, copy.source);
  if (openFault != platform::Fault::none) throw RunTimeError(openInputCode(openFault));
  copy.create();
  platform::FileVersion version;
  const bool cloned = cloneOrCopy(copy, version);
  checkForBreak();
  ClonedSource clonedSource = cloned ? copy.keepSource(version) : ClonedSource{};
  copy.closeBoth();
  copy.file.commit(to.path, to.exists);
  return clonedSource;
}

void stageStandardInput(std::string_view workInputName) {
  const ResolvedName to = resolveName(workInputName);
  TemporaryCopy copy;
  copy.create();
  ScanProgress progress(std::nullopt, ProgressDisplay::onTerminal, ProgressWork::copy);
  const platform::Fault fault = platform::copyStandardInput(copy.target, watchOfCopy(progress));
  progress.finish();
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  checkForBreak();
  copy.closeBoth();
  copy.file.commit(to.path, to.exists);
}

}  // namespace darvelo
