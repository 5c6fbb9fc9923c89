/*
 * Turns a spelled name into a real path by walking it one component at a time from the root or the
 * current directory. Each step looks for a matching entry inside the path found so far, so the
 * result carries the spelling on disk and not the caller's. A missing directory on the way raises
 * an error, while a missing last component is reported through the result, which lets an output be
 * created there.
 */
#include "files/file_names.h"

#include <algorithm>
#include <vector>

#include "failure/run_time_error.h"
#include "platform/platform.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Empty pieces are dropped: "a//b\c" gives "a", "b", "c". The views point into `name`, which must
// outlive them.
std::vector<std::string_view> componentsOf(std::string_view name) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= name.size(); ++k) {
    if (k == name.size() || isSeparator(name[k])) {
      if (k > start) components.push_back(name.substr(start, k - start));
      start = k + 1;
    }
  }
  return components;
}

std::string childPath(const std::string& directory, std::string_view component) {
  if (directory.empty()) return std::string(component);
  if (directory.back() == '/') return directory + std::string(component);
  return directory + "/" + std::string(component);
}

// Whether `path` names an entry; raises 52 when the platform refuses it as too long.
bool entryExists(const std::string& path, platform::Links links = platform::Links::followed) {
  const platform::EntryKind kind = platform::entryKind(path, links);
  if (kind == platform::EntryKind::nameTooLong) throw RunTimeError(ErrorCode::badFileNameOrNumber);
  return kind != platform::EntryKind::missing;
}

// Return the entry of `directory` that matches `component`, or an empty text.
std::string matchingEntry(const std::string& directory, std::string_view component,
                          NameSpelling spelling) {
  const std::string exact = childPath(directory, component);
  // For an output the link itself counts as the entry, so a dangling link is found here instead of
  // falling through to a case-blind match.
  const platform::Links links =
      spelling == NameSpelling::asOutput ? platform::Links::notFollowed : platform::Links::followed;
  if (entryExists(exact, links)) return exact;
  const std::string wanted = lowerCased(component);
  if (spelling == NameSpelling::asTyped) {
    std::string lowered = childPath(directory, wanted);
    if (entryExists(lowered)) return lowered;
  }
  std::vector<std::string> matches;
  // A folder that cannot be listed matches nothing.
  std::vector<std::string> entries =
      platform::directoryEntries(directory).value_or(std::vector<std::string>{});
  for (std::string& entry : entries) {
    if (lowerCased(entry) == wanted) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return {};
  // Directory order is not relied on: of "DATA" and "Data", the former wins because 'A' sorts
  // before 'a'.
  return childPath(directory, *std::min_element(matches.begin(), matches.end()));
}

}  // namespace

ResolvedName resolveName(std::string_view name, NameSpelling spelling) {
  const std::vector<std::string_view> components = componentsOf(name);
  std::string current = !name.empty() && isSeparator(name.front()) ? "/" : "";
  // An empty name becomes ".", and a name of separators alone becomes "/".
  if (components.empty()) return {current.empty() ? "." : current, true};
  for (std::size_t k = 0; k + 1 < components.size(); ++k) {
    std::string next = matchingEntry(current, components[k], spelling);
    if (next.empty() || platform::entryKind(next) != platform::EntryKind::directory) {
      throw RunTimeError(ErrorCode::pathNotFound);
    }
    current = std::move(next);
  }
  std::string last = matchingEntry(current, components.back(), spelling);
  // With a folder "data" on disk and no matching file, "DATA/New.txt" comes back as "data/New.txt"
  // with `exists` false.
  if (last.empty()) return {childPath(current, components.back()), false};
  return {std::move(last), true};
}

}  // namespace darvelo
