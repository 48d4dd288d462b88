#include "spacegroup/space_group_table.h"

#include <cstdlib>
#include <iterator>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr SpaceGroupInfo kSpaceGroupTable[] = {
#include "space_group_table.inc"
};
static_assert(std::size(kSpaceGroupTable) == kLastSpaceGroupRow + 1);

bool HasRow(int number) { return number >= -kLastSpaceGroupRow && number <= kLastSpaceGroupRow; }

}  // namespace

const SpaceGroupInfo& GetSpaceGroupInfo(int number) {
  if (!HasRow(number)) throw Error{Sprintf("There is no space group %d.", number)};
  return kSpaceGroupTable[std::abs(number)];
}

int GetReciprocalSpaceGroup(int number) { return HasRow(number) ? GetSpaceGroupInfo(number).reciprocalSpaceGroup : 0; }

CrystalSystem CrystalSystemOf(int number) {
  const int group = GetSpaceGroupInfo(number).number;
  if (group <= 2) return CrystalSystem::Triclinic;
  if (group <= 15) return CrystalSystem::Monoclinic;
  if (group <= 74) return CrystalSystem::Orthorhombic;
  if (group <= 142) return CrystalSystem::Tetragonal;
  if (group <= 167) return CrystalSystem::Trigonal;
  return group <= 194 ? CrystalSystem::Hexagonal : CrystalSystem::Cubic;
}

bool IsRhombohedralGroup(int number) { return HasRow(number) && GetSpaceGroupInfo(number).symbol.starts_with('R'); }

}  // namespace osprey
