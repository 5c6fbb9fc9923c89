// The header comparison on any two headers: the input's lines up to its first NUL
// byte are the reference's names, the lines after it the table's (without a NUL, the
// reference's in reverse order). Every name of either side is accounted for exactly
// once, each change's names stand at its positions and meet as its kind says, the
// pairs left in place keep both orders, and a header against itself has no change.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "reference/header_comparison.h"
#include "reference/name_folding.h"

namespace darvelo {
namespace {

using fuzzing::check;
using Names = std::vector<std::string>;

Names linesOf(std::string_view text) {
  Names names;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    names.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

bool spelledAlike(const std::string& a, const std::string& b) {
  const SpellingReadings x = spellingReadings(a), y = spellingReadings(b);
  return x.plain == y.plain || x.plain == y.umlautsSpelledOut || x.umlautsSpelledOut == y.plain ||
         x.umlautsSpelledOut == y.umlautsSpelledOut;
}

// What each name of a side became, as the changes tell it.
struct Accounts {
  explicit Accounts(std::size_t referenceSize, std::size_t headerSize)
      : reference(referenceSize, unaccounted),
        table(headerSize, unaccounted),
        partner(headerSize, none),
        moved(headerSize, false),
        renamed(headerSize, false) {}
  static constexpr int unaccounted = 0, paired = 1, alone = 2, duplicated = 3;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<int> reference, table;
  std::vector<std::size_t> partner;  // by table index, the reference index
  std::vector<bool> moved;
  std::vector<bool> renamed;  // by table index
};

void checkSides(const HeaderChange& c, const Names& reference, const Names& header) {
  check(c.name.has_value() == c.position.has_value());
  check(c.reference.has_value() == c.referencePosition.has_value());
  if (c.position) {
    check(*c.position >= 1 && *c.position <= header.size());
    check(header[*c.position - 1] == *c.name);
  }
  if (c.referencePosition) {
    check(*c.referencePosition >= 1 && *c.referencePosition <= reference.size());
    check(reference[*c.referencePosition - 1] == *c.reference);
  }
}

void pairUp(Accounts& accounts, std::size_t t, std::size_t r) {
  check(accounts.table[t] == Accounts::unaccounted &&
        accounts.reference[r] == Accounts::unaccounted);
  accounts.table[t] = accounts.reference[r] = Accounts::paired;
  accounts.partner[t] = r;
}

void account(const HeaderChange& c, const Names& header, Accounts& accounts) {
  using enum HeaderChangeKind;
  switch (c.kind) {
    case missing:
      check(!c.position && c.referencePosition);
      check(accounts.reference[*c.referencePosition - 1] == Accounts::unaccounted);
      accounts.reference[*c.referencePosition - 1] = Accounts::alone;
      return;
    case duplicate: {
      check(c.position.has_value());
      const auto earlier = header.begin() + static_cast<std::ptrdiff_t>(*c.position - 1);
      check(std::find(header.begin(), earlier, *c.name) != earlier);
    }
      [[fallthrough]];
    case extra:
      check(c.position && !c.referencePosition);
      check(accounts.table[*c.position - 1] == Accounts::unaccounted);
      accounts.table[*c.position - 1] = c.kind == extra ? Accounts::alone : Accounts::duplicated;
      return;
    case moved: {
      check(c.position && c.referencePosition);
      const std::size_t t = *c.position - 1, r = *c.referencePosition - 1;
      check(!accounts.moved[t]);
      accounts.moved[t] = true;
      if (accounts.table[t] == Accounts::unaccounted) {
        check(*c.name == *c.reference);  // a pair of equal names, told only by its move
        pairUp(accounts, t, r);
      }
      check(accounts.partner[t] == r);
      return;
    }
    case caseOnly:
    case spelling:
    case renamed:
      check(c.position && c.referencePosition && *c.name != *c.reference);
      if (c.kind == caseOnly) check(caseFolded(*c.name) == caseFolded(*c.reference));
      if (c.kind == spelling) check(spelledAlike(*c.name, *c.reference));
      pairUp(accounts, *c.position - 1, *c.referencePosition - 1);
      accounts.renamed[*c.position - 1] = c.kind == renamed;
      return;
    case emptied: check(false);
  }
}

// The names nothing was said of are pairs of equal names that kept their places, so
// they pair in order; then the pairs that did not move keep the reference's order,
// and they are as many as a longest such run can be.
void checkPairsInPlace(const Names& reference, const Names& header, Accounts& accounts) {
  std::vector<std::size_t> silentReference;
  for (std::size_t r = 0; r < reference.size(); ++r) {
    if (accounts.reference[r] == Accounts::unaccounted) silentReference.push_back(r);
  }
  std::size_t next = 0;
  for (std::size_t t = 0; t < header.size(); ++t) {
    if (accounts.table[t] != Accounts::unaccounted) continue;
    check(next < silentReference.size());
    check(header[t] == reference[silentReference[next]]);
    pairUp(accounts, t, silentReference[next++]);
  }
  check(next == silentReference.size());
  std::vector<std::size_t> tails;  // a longest increasing run of all pairs
  std::size_t inPlace = 0, last = 0;
  for (std::size_t t = 0; t < header.size(); ++t) {
    const std::size_t r = accounts.partner[t];
    if (r == Accounts::none) continue;
    const auto slot = std::lower_bound(tails.begin(), tails.end(), r);
    if (slot == tails.end())
      tails.push_back(r);
    else
      *slot = r;
    if (accounts.moved[t]) continue;
    check(inPlace == 0 || r > last);
    last = r;
    ++inPlace;
  }
  check(inPlace == tails.size());
}

// The names between two pairs that are no renames (or an end), by the reference
// indices of those pairs (`none` for an end).
struct Stretch {
  std::size_t after, before;
  std::vector<std::size_t> names;  // free or renamed, by index on that side
};

std::vector<Stretch> stretchesOf(std::size_t size, auto&& anchorPartner, auto&& isFree) {
  std::vector<Stretch> stretches{{Accounts::none, Accounts::none, {}}};
  for (std::size_t k = 0; k < size; ++k) {
    if (const std::size_t partner = anchorPartner(k); partner != Accounts::none) {
      stretches.back().before = partner;
      stretches.push_back({partner, Accounts::none, {}});
    } else if (isFree(k)) {
      stretches.back().names.push_back(k);
    }
  }
  return stretches;
}

// A rename is the one name on each side between the same two neighbours, and every
// such lone pair is a rename.
void checkRenames(const Names& reference, const Names& header, const Accounts& accounts) {
  std::vector<std::size_t> partnerOfReference(reference.size(), Accounts::none);
  std::vector<bool> renamedReference(reference.size(), false);
  for (std::size_t t = 0; t < header.size(); ++t) {
    if (accounts.partner[t] == Accounts::none) continue;
    partnerOfReference[accounts.partner[t]] = t;
    renamedReference[accounts.partner[t]] = accounts.renamed[t];
  }
  const auto tableStretches = stretchesOf(
      header.size(),
      [&](std::size_t t) { return accounts.renamed[t] ? Accounts::none : accounts.partner[t]; },
      [&](std::size_t t) { return accounts.renamed[t] || accounts.table[t] == Accounts::alone; });
  const auto referenceStretches = stretchesOf(
      reference.size(),
      [&](std::size_t r) {
        return renamedReference[r] || partnerOfReference[r] == Accounts::none ? Accounts::none : r;
      },
      [&](std::size_t r) {
        return renamedReference[r] || accounts.reference[r] == Accounts::alone;
      });
  for (const Stretch& inTable : tableStretches) {
    const auto same = std::find_if(
        referenceStretches.begin(), referenceStretches.end(), [&](const Stretch& inReference) {
          return inReference.after == inTable.after && inReference.before == inTable.before;
        });
    const bool lonePair =
        same != referenceStretches.end() && same->names.size() == 1 && inTable.names.size() == 1;
    for (std::size_t t : inTable.names) check(accounts.renamed[t] == lonePair);
    if (lonePair) check(accounts.partner[inTable.names.front()] == same->names.front());
  }
  for (const Stretch& inReference : referenceStretches) {
    for (std::size_t r : inReference.names) {
      if (renamedReference[r]) check(inReference.names.size() == 1);
    }
  }
}

bool isSubsequence(const std::vector<HeaderChange>& part, const std::vector<HeaderChange>& whole) {
  auto at = whole.begin();
  for (const HeaderChange& change : part) {
    at = std::find(at, whole.end(), change);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

void checkComparison(const Names& reference, const Names& header) {
  const std::vector<HeaderChange> changes = compareHeaders(reference, header);
  Accounts accounts(reference.size(), header.size());
  bool missingBegun = false;
  std::size_t lastPosition = 0;
  for (const HeaderChange& c : changes) {
    checkSides(c, reference, header);
    // The table's positions first, in order; then the missing names, in order.
    if (c.kind == HeaderChangeKind::missing && !missingBegun) {
      missingBegun = true;
      lastPosition = 0;
    }
    check(missingBegun == (c.kind == HeaderChangeKind::missing));
    const std::size_t position = missingBegun ? *c.referencePosition : *c.position;
    check(position >= lastPosition);
    lastPosition = position;
    account(c, header, accounts);
  }
  checkPairsInPlace(reference, header, accounts);
  checkRenames(reference, header, accounts);
  check(changesBeyond(FieldsMatch::exact, changes, reference.size()) == changes);
  for (FieldsMatch match :
       {FieldsMatch::equal, FieldsMatch::subset, FieldsMatch::superset, FieldsMatch::partial}) {
    check(isSubsequence(changesBeyond(match, changes, reference.size()), changes));
  }
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const Names reference = linesOf(input.substr(0, cut));
  const Names header = cut == std::string_view::npos ? Names(reference.rbegin(), reference.rend())
                                                     : linesOf(input.substr(cut + 1));
  checkComparison(reference, header);
  check(compareHeaders(reference, reference).empty());
  check(compareHeaders(header, header).empty());
  return 0;
}
