#include "run/alphabetical_list.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "failure/break_request.h"
#include "files/channel_table.h"
#include "files/work_files.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

// Each entry packs the rank of its key above the entry's original index, so that
// "the key is smaller" is one integer comparison with the rank part alone.
constexpr unsigned indexBits = 14;
constexpr std::uint32_t indexMask = (1u << indexBits) - 1;

std::vector<std::uint32_t> rankedEntries(const std::vector<std::string>& names) {
  const std::size_t count = names.size() - 1;
  std::vector<std::string> keys(count);
  for (std::size_t k = 0; k < count; ++k) keys[k] = lowerCased(names[k + 1]);
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return compareText(keys[a], keys[b]) < 0; });
  std::vector<std::uint32_t> entries(count);
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0 && compareText(keys[order[k - 1]], keys[order[k]]) < 0) ++rank;
    entries[order[k]] = rank << indexBits | order[k];
  }
  return entries;
}

// Entries tested at once for one below the bound, without branches, so that the
// compiler makes a few vector compares of it: a block without an exchange, the
// common case, costs one test. The entries are below 2^28, so the test may compare
// them as signed numbers, which every vector unit can.
constexpr std::size_t blockSize = 16;

bool anyBelow(const std::uint32_t* block, std::uint32_t bound) {
  bool below = false;
  for (std::size_t k = 0; k < blockSize; ++k) {
    below |= static_cast<std::int32_t>(block[k]) < static_cast<std::int32_t>(bound);
  }
  return below;
}

// One step of a pass, without branches: headers whose keys come in long ascending
// runs exchange at nearly every other step, where a branch would be mispredicted.
void exchangeStep(std::uint32_t& entry, std::uint32_t& current) {
  const std::uint32_t candidate = entry;
  const bool smaller = (candidate >> indexBits) < (current >> indexBits);
  entry = smaller ? current : candidate;
  current = smaller ? candidate : current;
}

// The exchange sort itself: entry i keeps the running minimum, and each strictly
// smaller later entry swaps places with it.
void exchangeSort(std::vector<std::uint32_t>& entries) {
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    checkForBreak();
    std::uint32_t current = entries[i];
    std::size_t j = i + 1;
    for (; j + blockSize <= count; j += blockSize) {
      if (!anyBelow(&entries[j], current & ~indexMask)) continue;
      for (std::size_t k = j; k < j + blockSize; ++k) exchangeStep(entries[k], current);
    }
    for (; j < count; ++j) exchangeStep(entries[j], current);
    entries[i] = current;
  }
}

}  // namespace

void sortHeaderNames(std::vector<std::string>& headerNames) {
  if (headerNames.size() < 3) return;
  std::vector<std::uint32_t> entries = rankedEntries(headerNames);
  exchangeSort(entries);
  std::vector<std::string> sorted(headerNames.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    sorted[k + 1] = std::move(headerNames[(entries[k] & indexMask) + 1]);
  }
  headerNames = std::move(sorted);
}

void writeAlphabeticalList(LineWriter& writer, const std::vector<std::string>& headerNames) {
  writer.writeText(reportChannel, "", ItemEnding::endLine);
  writer.writeText(reportChannel, "Alphabetische Liste:", ItemEnding::endLine);
  for (std::size_t k = 1; k < headerNames.size(); ++k) {
    writer.writeField(reportChannel, k, positionField, ItemEnding::stayOnLine);
    writer.writeText(reportChannel, headerNames[k], ItemEnding::endLine);
    writer.writeText(listChannel, joinText({headerNames[k], ": +", headerNames[k]}),
                     ItemEnding::endLine);
  }
}

}  // namespace darvelo
