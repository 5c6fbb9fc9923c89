#include "sets/table_paths.h"

#include <algorithm>
#include <array>
#include <optional>

#include "command_line/command_tail.h"
#include "platform/platform.h"
#include "sets/gathered_documents.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

using Found = std::function<bool(const std::string& path, FoundKind kind)>;

bool endsWithCaseBlind(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         lowerCased(name.substr(name.size() - ending.size())) == ending;
}

std::string childPath(const std::string& folder, const std::string& name) {
  if (folder.ends_with('/') || folder.ends_with('\\')) return folder + name;
  return folder + "/" + name;
}

// Walks `folder`; return false once `found` has asked to stop.
bool walkFolder(const std::string& folder, const Found& found) {
  std::optional<std::vector<std::string>> names = platform::directoryEntries(folder);
  // Its reading tells why a folder cannot be listed, where passing it over would tell
  // of an empty folder.
  if (!names) return found(folder, FoundKind::table);
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    const std::string path = childPath(folder, name);
    const platform::EntryKind own = platform::entryKind(path, platform::Links::notFollowed);
    if (own == platform::EntryKind::directory) {
      if (!walkFolder(path, found)) return false;
      continue;
    }
    // A link counts by what it reaches: a file is taken, a folder is not walked.
    const bool file = own == platform::EntryKind::file ||
                      (own == platform::EntryKind::other &&
                       platform::entryKind(path) == platform::EntryKind::file);
    if (!file) continue;
    if (isTableName(name) && !found(path, FoundKind::table)) return false;
    if (mayHoldDocument(name) && !found(path, FoundKind::walkedDocument)) return false;
  }
  return true;
}

bool takeArgument(const std::string& argument, const Found& found);

// Takes a line of the list, its CR dropped; return false once `found` has asked to stop.
bool takeListedPath(std::string& line, const Found& found) {
  if (line.ends_with('\r')) line.pop_back();
  return line.empty() || takeArgument(line, found);
}

// Reads the list on standard input line by line (LF or CR LF ends a line; empty lines
// name nothing); return false once `found` has asked to stop or a break cut the wait.
// A NUL ends a path as a line end does: no path holds one, and find -print0 lists so.
bool takeStandardInputList(const Found& found) {
  std::array<char, 1 << 16> block;
  std::string line;
  for (;;) {
    std::size_t got = 0;
    const platform::Fault fault = platform::readStandardInput(block.data(), block.size(), got);
    if (fault == platform::Fault::interrupted) return false;
    if (fault != platform::Fault::none || got == 0) break;
    for (std::size_t k = 0; k < got; ++k) {
      if (block[k] != '\n' && block[k] != '\0') {
        line += block[k];
        continue;
      }
      if (!takeListedPath(line, found)) return false;
      line.clear();
    }
  }
  return takeListedPath(line, found);
}

bool takeArgument(const std::string& argument, const Found& found) {
  if (platform::entryKind(argument) == platform::EntryKind::directory) {
    return walkFolder(argument, found);
  }
  return found(argument, mayHoldDocument(argument) ? FoundKind::namedDocument : FoundKind::table);
}

}  // namespace

bool isTableName(std::string_view name) {
  constexpr std::string_view endings[] = {".csv", ".tsv", ".tab", ".psv", ".txt"};
  return std::any_of(std::begin(endings), std::end(endings),
                     [&](std::string_view ending) { return endsWithCaseBlind(name, ending); });
}

void findTablePaths(const std::vector<std::string>& arguments, const Found& found) {
  for (const std::string& argument : arguments) {
    const bool goOn = argument == standardInputName ? takeStandardInputList(found)
                                                    : takeArgument(argument, found);
    if (!goOn) return;
  }
}

}  // namespace darvelo
