/*
 * Reads a file front to back into a string in blocks of up to 64 KiB, reporting faults as values
 * instead of throwing run-time errors.
 */
#include "files/file_bytes.h"

#include <algorithm>

namespace darvelo {
namespace {

constexpr std::size_t blockSize = std::size_t{1} << 16;

platform::Fault readUpTo(platform::FileHandle handle, std::string& bytes, std::size_t limit) {
  while (bytes.size() < limit) {
    const std::size_t start = bytes.size();
    const std::size_t wanted = std::min(blockSize, limit - start);
    // The string grows first so the platform can read straight into it, then shrinks to what
    // arrived. A limit of 100,000 asks for 65,536 bytes, then 34,464.
    bytes.resize(start + wanted);
    std::size_t got = 0;
    const platform::Fault fault = platform::readBlock(handle, bytes.data() + start, wanted, got);
    bytes.resize(start + got);
    if (fault != platform::Fault::none) return fault;
    if (got == 0) break;
  }
  return platform::Fault::none;
}

}  // namespace

platform::Fault readFileBytes(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  platform::FileHandle handle = platform::invalidHandle;
  if (const platform::Fault fault = platform::openForReading(path, handle);
      fault != platform::Fault::none) {
    return fault;
  }
  const platform::Fault readFault = readUpTo(handle, bytes, limit);
  const platform::Fault closeFault = platform::closeFile(handle);
  // The handle is closed even after a failed read, and the read's fault outranks the close's.
  return readFault != platform::Fault::none ? readFault : closeFault;
}

}  // namespace darvelo
