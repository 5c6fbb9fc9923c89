/*
 * Keeps one owned block per open channel in an array indexed by channel number, where an empty
 * slot means a closed channel. Opening by name checks the number, settles the path, refuses a file
 * that a named channel already holds, and fills the slot only after the platform has given a
 * handle. Later reads and writes reach their block through one checked lookup, and which member of
 * the block is set tells the channel's mode.
 */
#include "files/channel_table.h"

#include "failure/run_time_error.h"
#include "files/file_faults.h"
#include "files/file_names.h"

namespace darvelo {
namespace {

// Slot 0 of the 256 stays unused, so the channel number is the index itself. This test has to come
// before any indexing of the array.
bool isChannelNumber(int channel) { return channel >= 1 && channel <= 255; }

}  // namespace

// The scan includes the channel about to be opened, so reopening its own file raises 55 until that
// channel is closed. Blocks without a name (discarded outputs, readers of a caller's handle) are
// passed over.
void ChannelTable::refuseSecondOpen(const std::string& fullName) const {
  for (const auto& block : blocks_) {
    if (block && !block->fullName.empty() && platform::sameFile(block->fullName, fullName)) {
      throw RunTimeError(ErrorCode::fileAlreadyOpen);
    }
  }
}

ChannelTable::ChannelBlock& ChannelTable::open(int channel) {
  if (!isChannelNumber(channel) || !blocks_[channel]) {
    throw RunTimeError(ErrorCode::badFileNameOrNumber);
  }
  return *blocks_[channel];
}

void ChannelTable::openInput(int channel, std::string_view name) {
  if (!isChannelNumber(channel)) throw RunTimeError(ErrorCode::badFileNameOrNumber);
  const ResolvedName file = resolveName(name);
  if (!file.exists) throw RunTimeError(ErrorCode::fileNotFound);
  openFoundInput(channel, file.path);
}

void ChannelTable::openFoundInput(int channel, const std::string& path) {
  if (!isChannelNumber(channel)) throw RunTimeError(ErrorCode::badFileNameOrNumber);
  refuseSecondOpen(path);
  platform::FileHandle handle = platform::invalidHandle;
  const platform::Fault fault = platform::openForReading(path, handle);
  if (fault != platform::Fault::none) throw RunTimeError(openInputCode(fault));
  auto block = std::make_unique<ChannelBlock>();
  block->fullName = path;
  block->input = std::make_unique<InputFile>(handle);
  // The slot is filled last, so a failed open leaves the channel as it was.
  blocks_[channel] = std::move(block);
}

void ChannelTable::openInput(int channel, platform::FileHandle handle) {
  if (!isChannelNumber(channel)) throw RunTimeError(ErrorCode::badFileNameOrNumber);
  auto block = std::make_unique<ChannelBlock>();
  block->input = std::make_unique<InputFile>(handle, 0, HandleUse::shared);
  blocks_[channel] = std::move(block);
}

void ChannelTable::openOutput(int channel, std::string_view name) {
  if (!isChannelNumber(channel)) throw RunTimeError(ErrorCode::badFileNameOrNumber);
  if (outputs_ == ChannelOutputs::discarded) {
    blocks_[channel] = std::make_unique<ChannelBlock>();
    blocks_[channel]->discards = true;
    return;
  }
  const ResolvedName file = resolveName(name, NameSpelling::asOutput);
  platform::FileHandle handle = platform::invalidHandle;
  if (file.exists) {
    refuseSecondOpen(file.path);
    const platform::Fault fault = platform::openForWriting(file.path, handle);
    if (fault != platform::Fault::none) throw RunTimeError(openOutputCode(fault));
  } else {
    // No second-open check is needed here, since nothing matched the name.
    const platform::Fault fault = platform::createExclusive(file.path, handle);
    if (fault != platform::Fault::none) throw RunTimeError(createCode(fault));
  }
  auto block = std::make_unique<ChannelBlock>();
  block->fullName = file.path;
  block->output = std::make_unique<OutputFile>(handle);
  blocks_[channel] = std::move(block);
}

InputFile& ChannelTable::input(int channel) {
  ChannelBlock& block = open(channel);
  if (!block.input) throw RunTimeError(ErrorCode::badFileMode);
  return *block.input;
}

void ChannelTable::writeBytes(int channel, std::string_view bytes) {
  ChannelBlock& block = open(channel);
  // Must come before the mode check: a discarding block has no output and would otherwise raise
  // 54.
  if (block.discards) return;
  if (!block.output) throw RunTimeError(ErrorCode::badFileMode);
  block.output->write(bytes);
}

void ChannelTable::closeChannel(int channel) {
  if (!isChannelNumber(channel) || !blocks_[channel]) return;
  // The slot is emptied before the close, so the channel is free even when the close raises.
  std::unique_ptr<ChannelBlock> block = std::move(blocks_[channel]);
  if (block->output) block->output->close();
  if (block->input) block->input->close();
}

int ChannelTable::firstOpenChannel() const {
  for (int channel = 1; channel <= 255; ++channel) {
    if (blocks_[channel]) return channel;
  }
  return 0;
}

}  // namespace darvelo
