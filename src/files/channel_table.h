// The numbered file channels of the run: each open channel carries one file, opened
// for reading or for writing, found by name in the current directory. A table read in
// place writes through channels whose outputs are discarded: the same writes, no file.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "files/input_file.h"
#include "files/output_file.h"

namespace darvelo {

// Whether a channel opened for writing reaches a file or drops every byte.
enum class ChannelOutputs { files, discarded };

class ChannelTable {
 public:
  explicit ChannelTable(ChannelOutputs outputs = ChannelOutputs::files) : outputs_(outputs) {}

  // Opens an existing file for reading. Raises 76, 70, 75, 57 or 53 (by the fault, as
  // file_faults.h maps it), 55 when another channel holds the same file.
  void openInput(int channel, std::string_view name);
  // Opens the file at `path`, a name that resolveName found, as openInput opens it,
  // without looking the name up again: a table read in place opens its file several
  // times. Raises what openInput raises after the look-up.
  void openFoundInput(int channel, const std::string& path);
  // Puts a reader of `handle`, open for reading and staying the caller's, from its
  // first byte on `channel`: for a file that no name reaches. Raises 52 for a channel
  // number out of range.
  void openInput(int channel, platform::FileHandle handle);
  // Opens a file for writing, creating it as spelled when nothing matches the name.
  // Raises 76, 70, 75, 57 or 67 (as file_faults.h maps the fault), 55 as above. With
  // discarded outputs no name is looked up and nothing is opened or raised.
  void openOutput(int channel, std::string_view name);
  // Raises 52 when the channel is not open, 54 when it is open for writing.
  InputFile& input(int channel);
  // Appends bytes; raises 52 when the channel is not open, 54 when it is open for
  // reading, and the write codes of OutputFile.
  void writeBytes(int channel, std::string_view bytes);
  // Frees the channel, then writes out and closes its file, raising what the close
  // raises. A channel that is not open is left alone.
  void closeChannel(int channel);
  // Return the lowest open channel, or 0 when none is open.
  int firstOpenChannel() const;

 private:
  struct ChannelBlock {
    std::string fullName;
    std::unique_ptr<InputFile> input;
    std::unique_ptr<OutputFile> output;
    bool discards = false;  // open for writing, its bytes dropped
  };
  void refuseSecondOpen(const std::string& fullName) const;
  ChannelBlock& open(int channel);

  ChannelOutputs outputs_;
  std::array<std::unique_ptr<ChannelBlock>, 256> blocks_;
};

}  // namespace darvelo
