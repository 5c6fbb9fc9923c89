#include "reference/header_comparison.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "reference/name_folding.h"

namespace darvelo {
namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Which name pairs with which, and how; indices count from 0.
class Pairing {
 public:
  Pairing(const std::vector<std::string>& reference, const std::vector<std::string>& header)
      : reference_(reference),
        header_(header),
        partnerOfReference_(reference.size(), none),
        partnerOfName_(header.size(), none),
        changeOfPairing_(header.size(), HeaderChangeKind::extra) {}

  void pairEqualNames();
  void pairByCase();
  void pairBySpelling();
  void pairRenamed();
  std::vector<HeaderChange> changes() const;

 private:
  // Reference indices by a reading of their names, each list in order of position;
  // `next` passes over those that paired since.
  struct Candidates {
    std::vector<std::size_t> indices;
    std::size_t next = 0;
  };
  using CandidatesByReading = std::unordered_map<std::string, Candidates>;

  bool isFreeName(std::size_t index) const {
    return partnerOfName_[index] == none && changeOfPairing_[index] != HeaderChangeKind::duplicate;
  }
  std::size_t firstFree(CandidatesByReading& readings, const std::string& reading) const;
  void pair(std::size_t referenceIndex, std::size_t nameIndex,
            std::optional<HeaderChangeKind> change);
  template <typename Readings>
  void pairByReadings(HeaderChangeKind kind, Readings&& readingsOf);
  std::vector<bool> keptInPlace() const;
  HeaderChange changeOfName(std::size_t index, HeaderChangeKind kind) const;

  const std::vector<std::string>& reference_;
  const std::vector<std::string>& header_;
  std::vector<std::size_t> partnerOfReference_;
  std::vector<std::size_t> partnerOfName_;
  // The change that each table name's pairing, or its lack, makes: none for a pair of
  // equal names; case, spelling or renamed for another pair; else extra or duplicate.
  std::vector<std::optional<HeaderChangeKind>> changeOfPairing_;
};

void Pairing::pair(std::size_t referenceIndex, std::size_t nameIndex,
                   std::optional<HeaderChangeKind> change) {
  partnerOfReference_[referenceIndex] = nameIndex;
  partnerOfName_[nameIndex] = referenceIndex;
  changeOfPairing_[nameIndex] = change;
}

std::size_t Pairing::firstFree(CandidatesByReading& readings, const std::string& reading) const {
  const auto found = readings.find(reading);
  if (found == readings.end()) return none;
  Candidates& candidates = found->second;
  while (candidates.next < candidates.indices.size() &&
         partnerOfReference_[candidates.indices[candidates.next]] != none) {
    ++candidates.next;
  }
  return candidates.next < candidates.indices.size() ? candidates.indices[candidates.next] : none;
}

void Pairing::pairEqualNames() {
  std::unordered_map<std::string_view, Candidates> byName;
  for (std::size_t r = 0; r < reference_.size(); ++r) byName[reference_[r]].indices.push_back(r);
  std::unordered_set<std::string_view> namesMet;
  for (std::size_t t = 0; t < header_.size(); ++t) {
    const auto found = byName.find(header_[t]);
    if (found != byName.end() && found->second.next < found->second.indices.size()) {
      pair(found->second.indices[found->second.next++], t, std::nullopt);
    } else if (namesMet.contains(header_[t])) {
      changeOfPairing_[t] = HeaderChangeKind::duplicate;
    }
    namesMet.insert(header_[t]);
  }
}

// Pairs the free names whose readings meet, each table name in order of position
// with the first free reference name that one of its readings leads to.
template <typename Readings>
void Pairing::pairByReadings(HeaderChangeKind kind, Readings&& readingsOf) {
  CandidatesByReading byReading;
  for (std::size_t r = 0; r < reference_.size(); ++r) {
    if (partnerOfReference_[r] != none) continue;
    for (const std::string& reading : readingsOf(reference_[r])) {
      std::vector<std::size_t>& indices = byReading[reading].indices;
      if (indices.empty() || indices.back() != r) indices.push_back(r);
    }
  }
  if (byReading.empty()) return;
  for (std::size_t t = 0; t < header_.size(); ++t) {
    if (!isFreeName(t)) continue;
    std::size_t best = none;
    for (const std::string& reading : readingsOf(header_[t])) {
      best = std::min(best, firstFree(byReading, reading));
    }
    if (best != none) pair(best, t, kind);
  }
}

void Pairing::pairByCase() {
  pairByReadings(HeaderChangeKind::caseOnly,
                 [](const std::string& name) { return std::vector{caseFolded(name)}; });
}

void Pairing::pairBySpelling() {
  pairByReadings(HeaderChangeKind::spelling, [](const std::string& name) {
    SpellingReadings readings = spellingReadings(name);
    return std::vector{std::move(readings.plain), std::move(readings.umlautsSpelledOut)};
  });
}

// A stretch of free names between two paired neighbours, told by the reference index
// of the pair before it (`none` at the start) and after it (`none` at the end).
// The reference's stretches are found by the pair that opens them, at slotAfter.
struct Stretch {
  std::size_t after = none;
  std::size_t before = none;
  std::size_t freeCount = 0;
  std::size_t lastFree = none;
};

std::size_t slotAfter(std::size_t pairIndex) { return pairIndex == none ? 0 : pairIndex + 1; }

void Pairing::pairRenamed() {
  std::vector<Stretch> referenceStretches(reference_.size() + 1);
  std::size_t opening = none;
  for (std::size_t r = 0; r < reference_.size(); ++r) {
    if (partnerOfReference_[r] != none) {
      referenceStretches[slotAfter(opening)].before = r;
      opening = r;
      referenceStretches[slotAfter(opening)].after = r;
    } else {
      Stretch& stretch = referenceStretches[slotAfter(opening)];
      ++stretch.freeCount;
      stretch.lastFree = r;
    }
  }
  Stretch tableStretch;
  const auto pairLoneNames = [&](std::size_t closing) {
    const Stretch& ref = referenceStretches[slotAfter(tableStretch.after)];
    if (tableStretch.freeCount == 1 && ref.freeCount == 1 && ref.before == closing) {
      pair(ref.lastFree, tableStretch.lastFree, HeaderChangeKind::renamed);
    }
  };
  for (std::size_t t = 0; t < header_.size(); ++t) {
    const std::size_t partner = partnerOfName_[t];
    if (partner != none) {
      pairLoneNames(partner);
      tableStretch = Stretch{partner, none, 0, none};
    } else if (isFreeName(t)) {
      ++tableStretch.freeCount;
      tableStretch.lastFree = t;
    }
  }
  pairLoneNames(none);
}

// Return, for each table name, whether its pair stays in place: the pairs of a
// longest run of increasing reference positions, of all such runs the one of the
// earliest table names.
std::vector<bool> Pairing::keptInPlace() const {
  std::vector<std::size_t> paired;  // table indices of the pairs
  for (std::size_t t = 0; t < header_.size(); ++t) {
    if (partnerOfName_[t] != none) paired.push_back(t);
  }
  // longestFrom[k]: the longest increasing run that starts at paired[k], found from
  // the back as the longest decreasing run that ends there.
  std::vector<std::size_t> longestFrom(paired.size());
  // By length less one, the largest value that ends a decreasing run of that length.
  std::vector<std::size_t> largestLast;
  for (std::size_t k = paired.size(); k-- > 0;) {
    const std::size_t value = partnerOfName_[paired[k]];
    const auto slot = std::lower_bound(largestLast.begin(), largestLast.end(), value,
                                       [](std::size_t end, std::size_t v) { return end > v; });
    longestFrom[k] = static_cast<std::size_t>(slot - largestLast.begin()) + 1;
    if (slot == largestLast.end()) {
      largestLast.push_back(value);
    } else {
      *slot = value;
    }
  }
  std::vector<bool> kept(header_.size(), false);
  std::size_t wanted = largestLast.size();
  std::size_t lastValue = none;
  for (std::size_t k = 0; k < paired.size() && wanted > 0; ++k) {
    const std::size_t value = partnerOfName_[paired[k]];
    if (longestFrom[k] == wanted && (lastValue == none || value > lastValue)) {
      kept[paired[k]] = true;
      lastValue = value;
      --wanted;
    }
  }
  return kept;
}

HeaderChange Pairing::changeOfName(std::size_t index, HeaderChangeKind kind) const {
  HeaderChange change{kind, header_[index], index + 1, std::nullopt, std::nullopt};
  if (const std::size_t partner = partnerOfName_[index]; partner != none) {
    change.reference = reference_[partner];
    change.referencePosition = partner + 1;
  }
  return change;
}

std::vector<HeaderChange> Pairing::changes() const {
  std::vector<HeaderChange> found;
  const std::vector<bool> kept = keptInPlace();
  for (std::size_t t = 0; t < header_.size(); ++t) {
    const bool isPaired = partnerOfName_[t] != none;
    if (changeOfPairing_[t]) found.push_back(changeOfName(t, *changeOfPairing_[t]));
    if (isPaired && !kept[t]) found.push_back(changeOfName(t, HeaderChangeKind::moved));
  }
  for (std::size_t r = 0; r < reference_.size(); ++r) {
    if (partnerOfReference_[r] == none) {
      found.push_back(
          {HeaderChangeKind::missing, std::nullopt, std::nullopt, reference_[r], r + 1});
    }
  }
  return found;
}

bool isAllowed(FieldsMatch match, HeaderChangeKind kind) {
  using enum HeaderChangeKind;
  switch (match) {
    case FieldsMatch::exact: return false;
    case FieldsMatch::equal: return kind == moved;
    case FieldsMatch::subset: return kind == moved || kind == extra;
    case FieldsMatch::superset: return kind == moved || kind == missing;
    case FieldsMatch::partial: return kind != duplicate && kind != emptied;
  }
  return false;
}

// Return true when some reference name pairs with a table name equal to it: one that
// is neither missing nor the reference of a case, spelling or rename.
bool holdsAReferenceName(const std::vector<HeaderChange>& changes, std::size_t referenceSize) {
  using enum HeaderChangeKind;
  const auto unequal = std::count_if(changes.begin(), changes.end(), [](const HeaderChange& c) {
    return c.kind == missing || c.kind == caseOnly || c.kind == spelling || c.kind == renamed;
  });
  return static_cast<std::size_t>(unequal) < referenceSize;
}

}  // namespace

std::string_view headerChangeWord(HeaderChangeKind kind) {
  switch (kind) {
    case HeaderChangeKind::caseOnly: return "case";
    case HeaderChangeKind::spelling: return "spelling";
    case HeaderChangeKind::renamed: return "renamed";
    case HeaderChangeKind::missing: return "missing";
    case HeaderChangeKind::extra: return "extra";
    case HeaderChangeKind::moved: return "moved";
    case HeaderChangeKind::duplicate: return "duplicate";
    case HeaderChangeKind::emptied: return "emptied";
  }
  return "";
}

std::vector<HeaderChange> compareHeaders(const std::vector<std::string>& reference,
                                         const std::vector<std::string>& header) {
  Pairing pairing(reference, header);
  pairing.pairEqualNames();
  pairing.pairByCase();
  pairing.pairBySpelling();
  pairing.pairRenamed();
  return pairing.changes();
}

std::vector<HeaderChange> changesBeyond(FieldsMatch match, std::vector<HeaderChange> changes,
                                        std::size_t referenceSize) {
  if (match == FieldsMatch::partial && !holdsAReferenceName(changes, referenceSize)) {
    return changes;
  }
  std::erase_if(changes, [match](const HeaderChange& c) { return isAllowed(match, c.kind); });
  return changes;
}

}  // namespace darvelo
