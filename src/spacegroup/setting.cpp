#include "spacegroup/setting.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "spacegroup/record.h"

namespace osprey {
namespace {

constexpr int kChoiceWeight = 1000;
constexpr int kAxisWeight = 10000;

struct AxisPermutation {
  std::string_view name;
  Matrix3 fromStandard;  // acts on coordinates
};

constexpr AxisPermutation kPermutations[] = {
    {"", Matrix3::Identity()},
    {"cab", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
    {"bca", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    {"bao", {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
    {"oba", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
    {"aob", {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
};

struct SymbolRow {
  std::string_view symbol;
  int key;
  std::string_view axisSetting;

  SpaceGroupSetting Setting() const {
    SpaceGroupSetting setting = SpaceGroupSetting::FromKey(key);
    setting.axisSetting = axisSetting;
    return setting;
  }
};

// The first symbol of a setting is the one shown.
constexpr SymbolRow kSpaceGroupSymbolTable[] = {
#include "space_group_symbols.inc"
};

Matrix3 PermutationOf(const SpaceGroupSetting& setting) {
  const auto* found = std::ranges::find(kPermutations, setting.axisSetting, &AxisPermutation::name);
  return found == std::end(kPermutations) ? Matrix3::Identity() : found->fromStandard;
}

std::vector<SymOp> Sorted(std::vector<SymOp> operations) {
  std::ranges::sort(operations);
  operations.erase(std::unique(operations.begin(), operations.end()), operations.end());
  return operations;
}

std::size_t OperationCount(const SpaceGroupRecord& record) {
  return record.operations.size() * (record.centrosymmetric ? 2 : 1) *
         (record.translations.size() - kCellCornerCount + 1);
}

std::string SymbolKey(std::string_view symbol) {
  std::string key = ToUpper(symbol);
  std::erase_if(key, [](char c) { return IsSpace(c) || c == '_'; });
  return key;
}

std::optional<SpaceGroupSetting> FindSymbol(std::string_view key) {
  for (const SymbolRow& row : kSpaceGroupSymbolTable) {
    if (SymbolKey(row.symbol) == key) return row.Setting();
  }
  return std::nullopt;
}

// A symbol whose last character picks the origin or the axes.
std::optional<SpaceGroupSetting> FindQualifiedSymbol(std::string_view key) {
  const char qualifier = key.back();
  key.remove_suffix(1);
  if (key.ends_with(':')) key.remove_suffix(1);
  std::optional<SpaceGroupSetting> setting = FindSymbol(key);
  if (!setting) return std::nullopt;
  if (IsRhombohedralGroup(setting->number) && (qualifier == 'H' || qualifier == 'R')) {
    setting->axisChoice = qualifier == 'R' ? AxisChoice::Second : AxisChoice::Standard;
  } else if (HasTwoOrigins(*setting) && Contains("1S2Z", {&qualifier, 1})) {
    setting->originChoice = qualifier == '1' || qualifier == 'S' ? 1 : 2;
  } else {
    return std::nullopt;
  }
  return setting;
}

}  // namespace

int SpaceGroupSetting::Key() const {
  const int choice = originChoice == 2 || originChoice == 3 ? originChoice - 1 : 0;
  return number + kChoiceWeight * choice + (axisChoice == AxisChoice::Second ? kAxisWeight : 0);
}

SpaceGroupSetting SpaceGroupSetting::FromKey(int key) {
  return {key % kChoiceWeight, key % kAxisWeight / kChoiceWeight + 1,
          key >= kAxisWeight ? AxisChoice::Second : AxisChoice::Standard};
}

bool SettingExists(const SpaceGroupSetting& setting) {
  return setting.number >= 0 && setting.number <= kLastSpaceGroupRow && FindSpaceGroupRecord(setting.Key());
}

bool HasTwoOrigins(const SpaceGroupSetting& setting) { return GetSpaceGroupInfo(setting.number).choiceCount == 2; }

SpaceGroupSetting NextOriginChoice(SpaceGroupSetting setting) {
  ++setting.originChoice;
  // A key knows no fourth choice, so a count must say where the choices end.
  if (setting.originChoice > GetSpaceGroupInfo(setting.number).choiceCount || !SettingExists(setting)) {
    setting.originChoice = 1;
  }
  return setting;
}

bool HasRhombohedralAxes(const SpaceGroupSetting& setting) {
  return IsRhombohedralGroup(setting.number) && setting.axisChoice == AxisChoice::Second;
}

std::vector<SpaceGroupSetting> AllSettings() {
  std::vector<SpaceGroupSetting> settings;
  for (const SpaceGroupRecord& record : SpaceGroupRecords()) {
    const SpaceGroupSetting setting = SpaceGroupSetting::FromKey(record.key);
    if (setting.number >= 1 && setting.number <= kSpaceGroupCount) settings.push_back(setting);
  }
  return settings;
}

std::vector<SymOp> AllOperations(const SpaceGroupSetting& setting) {
  std::vector<SymOp> centrings{SymOp{}};
  for (const Vector3& vector : CentringTranslations(setting)) {
    centrings.push_back(SymOp::From(Matrix3::Identity(), vector).value());
  }
  const bool centrosymmetric = IsCentrosymmetric(setting);
  std::vector<SymOp> operations;
  for (const SymOp& listed : ListedOperations(setting)) {
    for (const SymOp& centring : centrings) operations.push_back(centring * listed);
    if (!centrosymmetric) continue;
    for (const SymOp& centring : centrings) operations.push_back(centring * listed.Negated());
  }
  return operations;
}

std::vector<SymOp> ListedOperations(const SpaceGroupSetting& setting) {
  std::vector<SymOp> operations = GetSpaceGroupRecord(setting).operations;
  const Matrix3 permutation = PermutationOf(setting);
  if (permutation == Matrix3::Identity()) return operations;
  const SymOp forth = SymOp::From(permutation).value();
  const SymOp back = SymOp::From(permutation.Transposed()).value();
  for (SymOp& operation : operations) operation = forth * operation * back;
  return operations;
}

bool IsCentrosymmetric(const SpaceGroupSetting& setting) { return GetSpaceGroupRecord(setting).centrosymmetric; }

std::vector<Vector3> CentringTranslations(const SpaceGroupSetting& setting) {
  std::vector<Vector3> centrings;
  for (const Vector3& standard : std::span{GetSpaceGroupRecord(setting).translations}.subspan(kCellCornerCount)) {
    const Vector3 permuted = PermutationOf(setting) * standard;
    centrings.push_back(permuted - Floor(permuted));
  }
  return centrings;
}

Vector3 OriginShift(const SpaceGroupSetting& setting) {
  return PermutationOf(setting) * GetSpaceGroupInfo(setting.number).originShift;
}

std::optional<int> UniqueAxis(const SpaceGroupSetting& setting) {
  if (CrystalSystemOf(setting.number) != CrystalSystem::Monoclinic) return std::nullopt;
  const Vector3 axis = PermutationOf(setting).Column(setting.axisChoice == AxisChoice::Second ? 2 : 1);
  return axis.x != 0 ? 0 : axis.y != 0 ? 1 : 2;
}

std::string SettingSymbol(const SpaceGroupSetting& setting) {
  // Symbols are tabulated for origin 2.
  SpaceGroupSetting tabulated = setting;
  if (HasTwoOrigins(setting)) tabulated.originChoice = 2;
  const std::vector<SymOp> operations = Sorted(AllOperations(tabulated));
  for (const SymbolRow& row : kSpaceGroupSymbolTable) {
    if (row.key % kChoiceWeight == setting.number && Sorted(AllOperations(row.Setting())) == operations) {
      return std::string{row.symbol};
    }
  }
  return std::string{GetSpaceGroupInfo(setting.number).symbol};
}

std::optional<SpaceGroupSetting> ParseSpaceGroupText(std::string_view text) {
  const std::string key = SymbolKey(text);
  if (key.empty()) return std::nullopt;
  if (const std::optional<int> number = ParseInt(SplitWords(text).front())) {
    if (*number < 1 || *number > kLastSpaceGroupRow) return std::nullopt;
    return SpaceGroupSetting{*number};
  }
  const std::optional<SpaceGroupSetting> setting = FindSymbol(key);
  return setting ? setting : FindQualifiedSymbol(key);
}

std::optional<SpaceGroupSetting> FindSettingOfOperations(std::span<const SymOp> operations) {
  const std::vector<SymOp> wanted = Sorted({operations.begin(), operations.end()});
  std::vector<SpaceGroupSetting> candidates = AllSettings();
  std::erase_if(candidates,
                [&](const auto& setting) { return OperationCount(GetSpaceGroupRecord(setting)) != wanted.size(); });
  for (const AxisPermutation& permutation : kPermutations) {
    for (SpaceGroupSetting setting : candidates) {
      if (!permutation.name.empty() && CrystalSystemOf(setting.number) > CrystalSystem::Orthorhombic) break;
      setting.axisSetting = permutation.name;
      if (Sorted(AllOperations(setting)) == wanted) return setting;
    }
  }
  return std::nullopt;
}

}  // namespace osprey
