#include "symmetry/identification.h"

#include <algorithm>

namespace osprey {
namespace {

using enum ElementWord;

struct Mask {
  ElementWord word = Inversion;
  unsigned bits = 0;
};

struct Extras {
  char letterIs = 0;
  char letterIsNot = 0;
  Mask forbidden;
  std::string_view rewrites;  // pairs of lattice letters: "IP" turns I into P
  bool secondOrigin = false;
};

struct Rule {
  std::string_view symbol;
  int number;
  Mask required[24];
  Extras extras;
};

constexpr Rule kRules[] = {
#include "space_group_rules.inc"
};

bool Fits(const Rule& rule, const SymmetryResult& result) {
  const auto isSet = [&](const Mask& mask) { return (result.Bits(mask.word) & mask.bits) == mask.bits; };
  const Extras& extras = rule.extras;
  return result.systems.contains(CrystalSystemOf(rule.number)) && std::ranges::all_of(rule.required, isSet) &&
         (result.Bits(extras.forbidden.word) & extras.forbidden.bits) == 0 &&
         (extras.letterIs == 0 || extras.letterIs == result.latticeLetter) &&
         extras.letterIsNot != result.latticeLetter;
}

char Rewritten(char letter, std::string_view rewrites) {
  for (; !rewrites.empty(); rewrites.remove_prefix(2)) {
    if (rewrites[0] == letter) return rewrites[1];
  }
  return letter;
}

}  // namespace

void IdentifySpaceGroup(int upperGroupLimit, SymmetryResult& result) {
  for (const Rule& rule : kRules) {
    if ((upperGroupLimit != 0 && rule.number >= upperGroupLimit) || !Fits(rule, result)) continue;
    result.symbol = rule.symbol;
    result.latticeLetter = Rewritten(result.latticeLetter, rule.extras.rewrites);
    result.secondOrigin = rule.extras.secondOrigin;
    return;
  }
  result.symbol = result.Bits(Inversion) != 0 ? "-1" : "1";
}

}  // namespace osprey
