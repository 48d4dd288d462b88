#include "tools/diffraction/reflection_conditions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "base/text.h"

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

// An index expression of a condition: "h", "k+l", "-h+k", "2h+l".
std::optional<int> IndexSum(std::string_view text, int h, int k, int l) {
  if (text.empty()) return std::nullopt;
  int sum = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    int sign = 1;
    if (text[at] == '+' || text[at] == '-') sign = text[at++] == '-' ? -1 : 1;
    int factor = 0;
    bool digits = false;
    while (at < text.size() && IsDigit(text[at])) {
      factor = factor * 10 + (text[at++] - '0');
      digits = true;
    }
    if (at == text.size()) return std::nullopt;
    const char letter = text[at++];
    const int index = letter == 'h' ? h : letter == 'k' ? k : letter == 'l' ? l : 0;
    if (letter != 'h' && letter != 'k' && letter != 'l') return std::nullopt;
    sum += sign * (digits ? factor : 1) * index;
  }
  return sum;
}

// "h,k+l=2n", "h=2n+1", "h+k=4n,h,k=2n": the expressions before each "=" share the modulus that follows it.
std::optional<bool> ConditionHolds(std::string_view condition, int h, int k, int l) {
  std::vector<int> pending;
  bool holds = true;
  for (const std::string_view item : Split(condition, ',')) {
    const std::size_t equals = item.find('=');
    const std::optional<int> value = IndexSum(item.substr(0, equals), h, k, l);
    if (!value) return std::nullopt;
    pending.push_back(*value);
    if (equals == std::string_view::npos) continue;
    const std::string_view rule = item.substr(equals + 1);  // "2n", "4n", "2n+1"
    const std::size_t n = rule.find('n');
    if (n == std::string_view::npos || n == 0 || (n + 1 < rule.size() && rule[n + 1] != '+')) return std::nullopt;
    const std::string_view modulusText = rule.substr(0, n);
    const std::string_view remainderText = n + 1 < rule.size() ? rule.substr(n + 2) : std::string_view{"0"};
    if (!std::ranges::all_of(modulusText, IsDigit) || remainderText.empty() ||
        !std::ranges::all_of(remainderText, IsDigit) || modulusText.size() > 2 || remainderText.size() > 2)
      return std::nullopt;
    const int modulus = std::stoi(std::string{modulusText});
    const int remainder = std::stoi(std::string{remainderText});
    if (modulus == 0) return std::nullopt;
    for (const int sum : pending) holds = holds && ((sum % modulus) + modulus) % modulus == remainder;
    pending.clear();
  }
  if (!pending.empty()) return std::nullopt;
  return holds;
}

// Whether the reflection belongs to the class of a condition; nothing for a class that this system does not know.
std::optional<bool> InClass(std::string_view name, int h, int k, int l) {
  if (name.size() != 3) return std::nullopt;
  bool inside = true;
  for (int axis = 0; axis < 3; ++axis) {
    const int index = axis == 0 ? h : axis == 1 ? k : l;
    if (name[axis] == '0') inside = inside && index == 0;
    else if (name[axis] != "hkl"[axis]) return std::nullopt;
  }
  return inside;
}

// The fixed coordinates of a position; a free letter leaves its coordinate open.
using SitePattern = std::array<std::optional<double>, 3>;

// "(0.0,y,0.25)", as the entry starts.
std::string_view SiteText(std::string_view entry) { return entry.substr(0, entry.find(' ')); }

std::optional<SitePattern> ReadSite(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
  const std::vector<std::string_view> coordinates = Split(text.substr(1, text.size() - 2), ',');
  if (coordinates.size() != 3) return std::nullopt;
  SitePattern pattern;
  for (int axis = 0; axis < 3; ++axis) {
    std::string_view coordinate = coordinates[axis];
    if (coordinate.starts_with('-')) coordinate.remove_prefix(1);
    if (coordinate == "x" || coordinate == "y" || coordinate == "z") continue;
    double value = 0;
    const auto [end, error] = std::from_chars(coordinate.data(), coordinate.data() + coordinate.size(), value);
    if (coordinate.empty() || error != std::errc{} || end != coordinate.data() + coordinate.size()) return std::nullopt;
    pattern[axis] = coordinates[axis].starts_with('-') ? -value : value;
  }
  return pattern;
}

// Every operation of the group with its inversion and centrings, so that the images of a position form its orbit.
std::vector<SymOp> GroupImages(const SpaceGroupRecord& group) {
  std::vector<Vector3> centrings{{0, 0, 0}};
  for (std::size_t index = kCellCornerCount; index < group.translations.size(); ++index)
    centrings.push_back(group.translations[index]);
  std::vector<SymOp> images;
  for (const SymOp& op : group.operations) {
    for (const SymOp& listed : group.centrosymmetric ? std::vector{op, op.Negated()} : std::vector{op}) {
      for (const Vector3& centring : centrings) {
        if (const std::optional<SymOp> image = SymOp::From(listed.Rotation(), listed.Translation() + centring))
          images.push_back(*image);
      }
    }
  }
  if (images.empty()) images.push_back(SymOp{});
  return images;
}

bool OnSite(const Vector3& position, const SitePattern& pattern, std::span<const SymOp> images) {
  constexpr double kTolerance = 0.0001;
  return std::ranges::any_of(images, [&](const SymOp& op) {
    const Vector3 image = op.Apply(position);
    for (int axis = 0; axis < 3; ++axis) {
      if (!pattern[axis]) continue;
      const double offset = image[axis] - *pattern[axis];
      if (std::abs(offset - std::round(offset)) > kTolerance) return false;
    }
    return true;
  });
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

bool SpecialPositionAllows(const Vector3& position, int h, int k, int l, const SpaceGroupRecord& group,
                           std::optional<std::string>* unknown) {
  const std::vector<SymOp> images = GroupImages(group);
  const std::vector<std::string>& entries = group.specialConditions;
  for (std::size_t first = 0; first < entries.size();) {
    const std::string_view site = SiteText(entries[first]);
    std::size_t end = first + 1;
    while (end < entries.size() && SiteText(entries[end]) == site) ++end;
    const std::optional<SitePattern> pattern = ReadSite(site);
    if (!pattern) {
      Report(unknown, "Unknown position: ", site);
    } else if (OnSite(position, *pattern, images)) {
      bool applies = false;
      bool holds = false;
      for (std::size_t entry = first; entry < end; ++entry) {
        const std::vector<std::string_view> words = SplitWords(entries[entry]);
        const std::optional<bool> inClass = words.size() == 3 ? InClass(words[1], h, k, l) : std::nullopt;
        const std::optional<bool> condition = words.size() == 3 ? ConditionHolds(words[2], h, k, l) : std::nullopt;
        if (!inClass || !condition) {
          Report(unknown, Sprintf("Unknown %s: ", words.size() > 1 ? words[1] : site),
                 words.size() > 2 ? words[2] : std::string_view{});
          continue;
        }
        if (!*inClass) continue;
        applies = true;
        holds = holds || *condition;
      }
      if (applies && !holds) return false;
    }
    first = end;
  }
  return true;
}

}  // namespace osprey::diffract
