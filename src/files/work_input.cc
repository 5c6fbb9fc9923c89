/*
 * Gives the passes one way to open the work input, whether it is read as it stands or through a
 * UTF-8 copy. readAsUtf16 comes first: it may fill transcoding_ from the file and then frees the
 * channel again. From then on openOn chooses by that handle, which stays open until the destructor
 * closes it.
 */
#include "files/work_input.h"

#include <span>
#include <string>
#include <vector>

#include "failure/break_request.h"
#include "failure/run_time_error.h"
#include "files/file_faults.h"
#include "text/utf16_text.h"

namespace darvelo {
namespace {

constexpr std::size_t transcodingBlockSize = std::size_t{1} << 20;

// A write that comes up short without a fault is raised as a full disk.
void writeAll(platform::FileHandle handle, const std::string& bytes) {
  std::size_t written = 0;
  const platform::Fault fault = platform::writeBlock(handle, bytes.data(), bytes.size(), written);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  if (written < bytes.size()) throw RunTimeError(ErrorCode::diskFull);
}

// Writes the UTF-8 of the UTF-16 file `source` into `target`, block by block, a
// break request acted on between blocks. Return the order its byte order mark named.
std::optional<Utf16Order> transcode(platform::FileHandle source, platform::FileHandle target) {
  std::vector<unsigned char> block(transcodingBlockSize);
  std::string utf8;
  std::optional<Utf16Decoder> decoder;
  std::optional<Utf16Order> markOrder;
  for (std::uint64_t offset = 0;;) {
    checkForBreak();
    std::size_t got = 0;
    const platform::Fault fault =
        platform::readBlockAt(source, block.data(), block.size(), offset, got);
    if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
    const std::span<const unsigned char> bytes(block.data(), got);
    // The first read alone settles the byte order; without a mark, utf16OrderWithoutMark chooses
    // it and markOrder stays empty. An empty file passes here too, so finish always has a decoder.
    if (!decoder) {
      markOrder = utf16MarkOrder(bytes);
      decoder.emplace(markOrder.value_or(utf16OrderWithoutMark(bytes)));
    }
    utf8.clear();
    if (got == 0) {
      decoder->finish(utf8);
      writeAll(target, utf8);
      return markOrder;
    }
    decoder->decode(bytes, utf8);
    writeAll(target, utf8);
    // A read may return less than a block, so the offset moves by what came: 1,500,000 bytes can
    // arrive as 1,048,576, then 451,424, then 0, which ends the loop.
    offset += got;
  }
}

bool startsWithUtf16Mark(platform::FileHandle handle) {
  unsigned char start[2];
  std::size_t got = 0;
  const platform::Fault fault = platform::readBlockAt(handle, start, sizeof start, 0, got);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  // The span covers only the bytes read, so a file of 0 or 1 bytes never exposes the unset rest of
  // the array.
  return utf16MarkOrder(std::span<const unsigned char>(start, got)).has_value();
}

}  // namespace

WorkInput::~WorkInput() {
  if (transcoded()) platform::closeFile(transcoding_);
}

bool WorkInput::readAsUtf16(ChannelTable& channels, int channel, Utf16Reading reading) {
  openFile(channels, channel);
  const platform::FileHandle source = channels.input(channel).handle();
  if (reading == Utf16Reading::always || startsWithUtf16Mark(source)) {
    platform::FileHandle target = platform::invalidHandle;
    const platform::Fault fault = platform::createUnnamedFile(target);
    if (fault != platform::Fault::none) throw RunTimeError(createCode(fault));
    // Stored before the transcoding runs, so that the destructor closes the file also when
    // transcode throws.
    transcoding_ = target;
    utf16Mark_ = transcode(source, transcoding_);
  }
  channels.closeChannel(channel);
  return transcoded();
}

void WorkInput::openOn(ChannelTable& channels, int channel) const {
  if (transcoded()) {
    channels.openInput(channel, transcoding_);
  } else {
    openFile(channels, channel);
  }
}

void WorkInput::openFile(ChannelTable& channels, int channel) const {
  if (kind_ == InputName::found) {
    channels.openFoundInput(channel, name_);
  } else {
    channels.openInput(channel, name_);
  }
}

}  // namespace darvelo
