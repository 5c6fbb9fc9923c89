/*
 * Gathers written bytes in a 64 KiB buffer and passes them to the platform whenever it is full and
 * once more at the close. An existing file's old content is cut off at a write-out, not at the
 * open. A failed write-out closes the file before raising its error.
 */
#include "files/output_file.h"

#include "failure/run_time_error.h"
#include "files/file_faults.h"

namespace darvelo {
namespace {
constexpr std::size_t bufferSize = std::size_t{1} << 16;
}

OutputFile::OutputFile(platform::FileHandle handle) : handle_(handle) {
  buffer_.reserve(bufferSize);
}

// Buffered bytes are not written here and a close fault is ignored; callers that need either must
// call close() first.
OutputFile::~OutputFile() {
  if (handle_ != platform::invalidHandle) platform::closeFile(handle_);
}

void OutputFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = bufferSize - buffer_.size();
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    buffer_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (buffer_.size() == bufferSize) writeOut();
  }
}

void OutputFile::writeOut() {
  if (handle_ == platform::invalidHandle) return;
  platform::Fault fault = platform::Fault::none;
  // This runs even with an empty buffer, so closing an output that received nothing still empties
  // the file.
  if (truncatePending_) {
    fault = platform::truncateToZero(handle_);
    truncatePending_ = false;
  }
  std::size_t written = 0;
  if (fault == platform::Fault::none) {
    fault = platform::writeBlock(handle_, buffer_.data(), buffer_.size(), written);
  }
  // A short write without a fault counts as a full disk.
  if (fault == platform::Fault::none && written == buffer_.size()) {
    buffer_.clear();
    return;
  }
  platform::closeFile(handle_);
  handle_ = platform::invalidHandle;
  buffer_.clear();
  throw RunTimeError(fault == platform::Fault::none ? ErrorCode::diskFull : transferCode(fault));
}

void OutputFile::close() {
  // Must come first, while the handle is still valid.
  writeOut();
  if (handle_ == platform::invalidHandle) return;
  const platform::FileHandle handle = handle_;
  handle_ = platform::invalidHandle;
  const platform::Fault fault = platform::closeFile(handle);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
}

}  // namespace darvelo
