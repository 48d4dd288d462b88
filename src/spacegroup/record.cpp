#include "spacegroup/record.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

struct RecordRow {
  int key;
  std::string_view centrings;  // a letter each, in the order in which images are made: F is "ABC"
  bool centrosymmetric;
  std::string_view operations;
  std::string_view generalConditions;
};

constexpr RecordRow kRecordRows[] = {
#include "space_group_records.inc"
};

struct TextRow {
  int key;
  std::vector<std::string> SpaceGroupRecord::*list;
  std::string_view entries;
};

constexpr auto kSpecial = &SpaceGroupRecord::specialConditions;
constexpr auto kBounds = &SpaceGroupRecord::asymmetricUnit;
constexpr auto kKPoints = &SpaceGroupRecord::specialKPoints;

constexpr TextRow kTextRows[] = {
#include "space_group_texts.inc"
#include "space_group_special_conditions.inc"
};

constexpr std::pair<char, Vector3> kCentrings[] = {{'A', {0, 0.5, 0.5}},
                                                   {'B', {0.5, 0, 0.5}},
                                                   {'C', {0.5, 0.5, 0}},
                                                   {'I', {0.5, 0.5, 0.5}},
                                                   {'R', {1.0 / 3, 2.0 / 3, 2.0 / 3}},
                                                   {'R', {2.0 / 3, 1.0 / 3, 1.0 / 3}}};

std::vector<std::string> Entries(std::string_view list) {
  if (list.empty()) return {};
  const std::vector<std::string_view> entries = Split(list, ';');
  return {entries.begin(), entries.end()};
}

int CubicZoneClass(int number) {
  if (number < 196 || number > kSpaceGroupCount) return 0;
  return number <= 206 ? 2 : 1;
}

SpaceGroupRecord BuildRecord(const RecordRow& row) {
  SpaceGroupRecord record;
  record.key = row.key;
  record.translations = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const char centring : row.centrings) {
    for (const auto& [letter, vector] : kCentrings) {
      if (letter == centring) record.translations.push_back(vector);
    }
  }
  record.centrosymmetric = row.centrosymmetric;
  record.cubicZoneClass = CubicZoneClass(SpaceGroupSetting::FromKey(row.key).number);
  for (const std::string_view text : Split(row.operations, ';'))
    record.operations.push_back(CompileSymOp(text).value());
  record.generalConditions = Entries(row.generalConditions);
  for (const TextRow& texts : kTextRows) {
    if (texts.key == row.key) record.*texts.list = Entries(texts.entries);
  }
  // The triclinic, monoclinic, orthorhombic and tetragonal settings without bounds keep the form of the bound lines
  // without their bounds.
  const int number = SpaceGroupSetting::FromKey(row.key).number;
  if (record.asymmetricUnit.empty() && number >= 1 && number <= 142)
    record.asymmetricUnit = {" <= x <= ", " <= y <= ", " <= z <= ", ""};
  return record;
}

}  // namespace

std::vector<SpaceGroupRecord> BuildSpaceGroupList() {
  std::vector<SpaceGroupRecord> records;
  for (const RecordRow& row : kRecordRows) records.push_back(BuildRecord(row));
  return records;
}

std::span<const SpaceGroupRecord> SpaceGroupRecords() {
  static const std::vector<SpaceGroupRecord> kRecords = BuildSpaceGroupList();
  return kRecords;
}

const SpaceGroupRecord* FindSpaceGroupRecord(int key) {
  const std::span<const SpaceGroupRecord> records = SpaceGroupRecords();
  const auto found = std::ranges::find(records, key, &SpaceGroupRecord::key);
  return found == records.end() ? nullptr : &*found;
}

const SpaceGroupRecord& GetSpaceGroupRecord(const SpaceGroupSetting& setting) {
  if (!SettingExists(setting)) {
    throw Error{Sprintf("Couldn't find specified spacegroup symmetries!\nPlease report the following number: %d",
                        setting.Key())};
  }
  return *FindSpaceGroupRecord(setting.Key());
}

}  // namespace osprey
