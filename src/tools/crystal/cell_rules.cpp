#include "tools/crystal/cell_rules.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

constexpr int kAlpha = AngleConstant(0);
constexpr int kGamma = AngleConstant(2);
constexpr double kSmallestConstant = 0.001;

}  // namespace

bool IsFreeConstant(const SpaceGroupSetting& setting, int constant) {
  if (HasRhombohedralAxes(setting)) return constant == 0 || constant == kAlpha;
  switch (CrystalSystemOf(setting.number)) {
    case CrystalSystem::Triclinic: return true;
    case CrystalSystem::Monoclinic: return constant < kAlpha || constant - kAlpha == UniqueAxis(setting);
    case CrystalSystem::Orthorhombic: return constant < kAlpha;
    case CrystalSystem::Cubic: return constant == 0;
    default: return constant == 0 || constant == 2;
  }
}

CellConstants ImposeCrystalSystem(CellConstants constants, const SpaceGroupSetting& setting) {
  const CrystalSystem system = CrystalSystemOf(setting.number);
  const bool hexagonal = system == CrystalSystem::Trigonal || system == CrystalSystem::Hexagonal;
  for (int index = 0; index < std::ssize(kCellConstants); ++index) {
    if (IsFreeConstant(setting, index)) continue;
    constants.*kCellConstants[index] = index < kAlpha                 ? constants.a
                                       : HasRhombohedralAxes(setting) ? constants.alpha
                                       : hexagonal && index == kGamma ? 120
                                                                      : 90;
  }
  return constants;
}

std::optional<int> FirstMissingConstant(const CellConstants& constants) {
  for (int index = 0; index < std::ssize(kCellConstants); ++index) {
    const double value = constants.*kCellConstants[index];
    if (!(value > kSmallestConstant) || (index >= kAlpha && value >= 180)) return index;
  }
  return std::nullopt;
}

CellRecord WithConstants(CellRecord cell, const CellConstants& constants) {
  if (constants == cell.Constants()) return cell;
  const CellRecord standard{cell.Constants()};
  if (standard.Vectors() == cell.Vectors()) {
    cell.SetConstants(constants);
  } else {
    cell.SetVectors(BuildCellMatrix(constants) * standard.Inverse() * cell.Vectors());
  }
  return cell;
}

std::optional<std::string> FullMonoclinicSymbol(const SpaceGroupSetting& setting) {
  if (CrystalSystemOf(setting.number) != CrystalSystem::Monoclinic) return std::nullopt;
  SpaceGroupSetting standardAxes = setting;
  standardAxes.axisSetting.clear();
  std::string symbol = SettingSymbol(standardAxes);
  // Axes exchanged against those of the cell choice ("I 1 2/c 1" is cell choice 3 with a and c exchanged) have a
  // symbol of their own, which the cell choice's would contradict.
  if (symbol != SettingSymbol(setting)) return std::nullopt;
  // "P2_1/c" states the unique axis b only by leaving it out; "P112_1/a" already names axis c.
  if (symbol.size() > 1 && symbol[1] != '1') symbol = symbol.substr(0, 1) + "1" + symbol.substr(1) + "1";
  const std::optional<SpaceGroupSetting> named = ParseSpaceGroupText(symbol);
  if (!named || named->number != setting.number || named->originChoice != setting.originChoice ||
      named->axisChoice != setting.axisChoice) {
    return std::nullopt;
  }
  return symbol;
}

std::string SpaceGroupText(const SpaceGroupSetting& setting) {
  std::string symbol = SettingSymbol(setting);
  const std::optional<std::string> full = FullMonoclinicSymbol(setting);
  if (!full) return Sprintf("%d %s", setting.number, symbol);
  if (symbol == *full) symbol = GetSpaceGroupInfo(setting.number).symbol;  // "P2_1/c (P112_1/a)"
  return Sprintf("%d %s (%s)", setting.number, symbol, *full);
}

SpaceGroupSetting RequireSpaceGroup(std::string_view text) {
  // The full symbol in parentheses that SpaceGroupText adds says nothing more.
  if (const std::size_t open = text.find(" ("); open != std::string_view::npos && Trim(text).ends_with(')')) {
    text = text.substr(0, open);
  }
  std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(text);
  Tokens words{text};
  if (setting && ParseInt(words.Next())) {
    const std::optional<SpaceGroupSetting> named = ParseSpaceGroupText(words.Rest());
    if (named && named->number == setting->number) setting = named;
  }
  if (!setting || setting->number < 1 || setting->number > kSpaceGroupCount) {
    throw Error{"Illegal Spacegroup String or -number!\nNumber must be between 1 and 230!"};
  }
  return *setting;
}

}  // namespace osprey
