#include "scan/mapped_windows.h"

#include <algorithm>

namespace darvelo {
namespace {

// The bytes past a view's end that block scanners may read.
constexpr std::size_t readAhead = 64;
// Windows start on a multiple of a quarter window, at least the platform's alignment:
// for windows of 8 MB that is 2 MB, where the kernel maps a large page-cache folio
// in one step.
std::size_t stepFor(std::size_t windowBytes) {
  const std::size_t alignment = platform::viewAlignment();
  return std::max(alignment, windowBytes / 4 / alignment * alignment);
}

}  // namespace

MappedWindows::MappedWindows(platform::FileHandle handle, std::uint64_t dataSize,
                             std::size_t windowBytes)
    : handle_(handle),
      dataSize_(dataSize),
      step_(stepFor(windowBytes)),
      windowBytes_(std::max(windowBytes, 2 * step_)) {}

MappedWindows::~MappedWindows() { unmap(); }

void MappedWindows::unmap() {
  if (window_ != nullptr) platform::unmapView(window_, windowSize_);
  window_ = nullptr;
}

bool MappedWindows::covers(std::uint64_t offset) const {
  // The byte before a view's first must be in its window.
  return offset > 0 && offset >= resumeAt_ && offset + readAhead < dataSize_;
}

std::span<const unsigned char> MappedWindows::view(std::uint64_t offset) {
  if (!covers(offset)) return {};
  // Each offset has one window, which holds the byte before it as well.
  const std::uint64_t start = (offset - 1) / step_ * step_;
  if (window_ == nullptr || start != windowStart_) {
    unmap();
    windowStart_ = start;
    windowSize_ = static_cast<std::size_t>(std::min<std::uint64_t>(windowBytes_, dataSize_ - windowStart_));
    window_ = platform::mapView(handle_, windowStart_, windowSize_);
    if (window_ == nullptr) {
      leaveTo(~std::uint64_t{0});
      return {};
    }
  }
  const std::size_t from = static_cast<std::size_t>(offset - windowStart_);
  return {window_ + from, windowSize_ - readAhead - from};
}

}  // namespace darvelo
