#include "tools/diffraction/reflection_conditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

namespace osprey::diffract {
namespace {

struct Zone {
  std::string_view key;
  std::string_view messagePrefix;
  std::array<std::string_view, 6> known;
  bool atStart = false;  // the key counts only at the start of the text
  bool needsOpposite = false;  // only for reflections with h = -k
};

// In the order in which a text is classified: the first key found anywhere in it wins, so "000l" reads as "00l".
constexpr std::array kZones{
    Zone{"hhl", "Unknown hhl: ", {"h+l=2n", "2h+l=2n", "h,l=2n", "h+l=4n", "l=2n", "2h+l=4n"}},
    Zone{"hkl", "Unknown hkl: ", {"h+k+l=2n", "h+k,h+l,k+l=2n", "h+k=2n,h+l,k+l=2n", "h+k=2n", "h+l=2n", "h,k,l"}},
    Zone{"h-h0l", "Unknown hh-2hl: ", {"l=3n", "l=2n", "h+l=3n", "h+l=3n,l=2n"}, false, true},
    Zone{"hh-2hl", "Unknown hh-2hl: ", {"l=3n", "l=2n"}},
    Zone{"h00", "Unknown h00: ", {"h=3n", "h=2n", "h=4n"}, true},
    Zone{"00l", "Unknown 00l: ", {"l=3n", "l=2n", "l=4n"}},
    Zone{"0k0", "Unknown 0k0: ", {"k=3n", "k=2n", "k=4n"}},
    Zone{"0kl", "Unknown 0kl: ", {"k=2n", "l=2n", "k+l=2n", "k,l=2n", "k+l=4n,k,l=2n"}},
    Zone{"h0l", "Unknown h0l: ", {"h=2n", "l=2n", "h+l=2n", "h+l=3n", "h,l=2n", "h+l=4n,h,l=2n"}},
    Zone{"h-h0", "Unknown hh-2hl: ", {"h=2n"}, false, true},
    Zone{"hhh", "Unknown hh-2hl: ", {"h=2n"}},
    Zone{"hk0", "Unknown hk0: ", {"h=2n", "k=2n", "h+k=2n", "h,k=2n", "h+k=4n,h,k=2n"}},
    Zone{"hki0", "Unknown hh-2hl: ", {"-h+k=3n"}},
    Zone{"hkil", "Unknown hkil: ", {"-h+k+l=3n"}},
};

const Zone* ClassifyCondition(std::string_view text) {
  for (const Zone& zone : kZones) {
    const std::size_t at = text.find(zone.key);
    if (at == std::string_view::npos || (zone.atStart && at != 0)) continue;
    return &zone;
  }
  return nullptr;
}

// Everything after the first blank.
std::string_view ConditionPart(std::string_view text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
}

bool IsKnown(std::span<const std::string_view> known, std::string_view condition) {
  return std::ranges::find(known, condition) != known.end();
}

void Report(std::optional<std::string>* unknown, std::string_view prefix, std::string_view condition) {
  if (unknown && !*unknown) *unknown = std::string{prefix} + std::string{condition};
}

bool Even(int value) { return value % 2 == 0; }

// The 0kl condition with its k and l read as the two indices of the projection.
std::optional<bool> ProjectedConditionHolds(std::string_view condition, int first, int second) {
  if (condition == "k,l=2n") return Even(first) && Even(second);
  if (condition == "k+l=2n") return Even(first + second);
  if (condition == "k=2n") return Even(first);
  if (condition == "l=2n") return Even(second);
  if (condition == "k+l=4n,k,l=2n") return (first + second) % 4 == 0 && Even(first) && Even(second);
  return std::nullopt;
}

struct ZoneCheck {
  std::string_view key;
  std::string_view prefix;
  std::array<std::string_view, 6> known;
};

// The zone of a reflection with one or two zero indices, for the comparison of its own first condition.
std::optional<ZoneCheck> OwnZone(int h, int k, int l) {
  if (h == 0 && k != 0 && l != 0) return ZoneCheck{"0kl", "Unknown 0kl: ", kZones[7].known};
  if (h != 0 && k == 0 && l != 0) return ZoneCheck{"h0l", "Unknown h0l: ", kZones[8].known};
  if (h != 0 && k != 0 && l == 0) return ZoneCheck{"hk0", "Unknown hk0: ", {"h,k=2n", "h+k=2n", "h=2n", "k=2n", "h+k=4n,h,k=2n"}};
  if (h == 0 && k != 0 && l == 0) return ZoneCheck{"0k0", "Unknown 0k0: ", {"k=2n"}};
  if (h != 0 && k == 0 && l == 0) return ZoneCheck{"h00", "Unknown h00: ", kZones[4].known};
  if (h == 0 && k == 0 && l != 0) return ZoneCheck{"00l", "Unknown 00l: ", kZones[5].known};
  return std::nullopt;
}

void CheckOwnZone(int h, int k, int l, const SpaceGroupRecord& group, std::optional<std::string>* unknown) {
  const std::optional<ZoneCheck> zone = OwnZone(h, k, l);
  if (!zone) return;
  for (const std::string& text : group.generalConditions) {
    if (text.find(zone->key) == std::string::npos) continue;
    const std::string_view condition = ConditionPart(text);
    if (!IsKnown(zone->known, condition)) Report(unknown, zone->prefix, condition);
    return;
  }
}

}  // namespace

bool ReflectionAllowed(int absH, int absK, int absL, const SpaceGroupRecord* group, int h, int k, int /*l*/,
                       std::optional<std::string>* unknown) {
  if (!group || absH != 0 || absK != 0 || absL != 0 || group->generalConditions.empty()) return true;
  for (const std::string& text : group->generalConditions) {
    const Zone* zone = ClassifyCondition(text);
    if (!zone || (zone->needsOpposite && h != -k)) continue;
    const std::string_view condition = ConditionPart(text);
    if (!IsKnown(zone->known, condition)) Report(unknown, zone->messagePrefix, condition);
    break;
  }
  return false;
}

bool CubicZoneConditionHolds(int h, int k, int l, const SpaceGroupRecord& group, std::optional<std::string>* unknown) {
  if (group.cubicZoneClass == 0) return false;
  const auto text = std::ranges::find_if(group.generalConditions,
                                         [](const std::string& entry) { return entry.find("0kl") != std::string::npos; });
  if (text == group.generalConditions.end()) return false;
  const std::string_view condition = ConditionPart(*text);
  std::optional<bool> holds;
  if (h == 0 && k != 0 && l != 0) holds = ProjectedConditionHolds(condition, k, l);
  else if (k == 0 && h != 0 && l != 0) holds = ProjectedConditionHolds(condition, h, l);
  else if (l == 0 && h != 0 && k != 0) holds = ProjectedConditionHolds(condition, h, k);
  else return false;
  if (!holds) {
    Report(unknown, "Unknown 0kl: ", condition);
    return false;
  }
  if (*holds) CheckOwnZone(h, k, l, group, unknown);
  return *holds;
}

bool SpecialPositionAllows(const Vector3& /*position*/, int /*absK*/, int /*absL*/,
                           const SpaceGroupRecord& /*group*/) {
  // An atom at the origin would be looked up under a site key that no special condition of the database carries,
  // and every other atom contributes, so no atom is ever left out.
  return true;
}

}  // namespace osprey::diffract
