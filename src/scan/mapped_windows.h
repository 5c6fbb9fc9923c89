// A work input file seen through read-only windows mapped one after another, so that
// block scanners read its page-cache data without a copy into a buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace darvelo {

class MappedWindows {
 public:
  // Windows of about `windowBytes` over the first `dataSize` bytes of the file.
  MappedWindows(platform::FileHandle handle, std::uint64_t dataSize, std::size_t windowBytes);
  ~MappedWindows();
  MappedWindows(const MappedWindows&) = delete;
  MappedWindows& operator=(const MappedWindows&) = delete;

  // Whether view(offset) may give bytes: `offset` is neither the file's first byte, nor
  // near the end of the data, nor left to the buffered reader, and no window has failed
  // to map.
  bool covers(std::uint64_t offset) const;
  // The bytes from `offset` up to 64 before the end of a window that holds them; the
  // byte before the first and the 64 bytes after the last can be read. Empty where
  // covers(offset) is false or the window cannot be mapped.
  std::span<const unsigned char> view(std::uint64_t offset);
  // Leaves the bytes before `offset` to the buffered reader.
  void leaveTo(std::uint64_t offset) { resumeAt_ = std::max(resumeAt_, offset); }

 private:
  void unmap();

  platform::FileHandle handle_;
  std::uint64_t dataSize_;
  std::size_t step_;
  std::size_t windowBytes_;
  const unsigned char* window_ = nullptr;
  std::uint64_t windowStart_ = 0;
  std::size_t windowSize_ = 0;
  std::uint64_t resumeAt_ = 0;
};

}  // namespace darvelo
