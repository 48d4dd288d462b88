// What holds for a space group in all its settings: symbols, the number of settings, the free cell constants.
#pragma once

#include <string_view>

#include "base/vector3.h"

namespace osprey {

inline constexpr int kSpaceGroupCount = 230;
// Row 0 is a placeholder; rows 231 to 233 are the bare lattices "BCC", "FCC" and "PCC".
inline constexpr int kLastSpaceGroupRow = 233;

struct SpaceGroupInfo {
  int axisSettingCount = 0;  // 2 for monoclinic and R groups, else 0
  int choiceCount = 1;       // 2 origins or 3 monoclinic cells
  int number = 0;
  int reciprocalSpaceGroup = 0;
  std::string_view symbol;       // "P2_1/c"
  std::string_view schoenflies;  // "C5_2h"
  int freeAxisRatios = 0;
  int freeAngles = 0;
  double defaultAlphaBeta = 0;
  double defaultGamma = 0;
  Vector3 originShift;  // added to coordinates that go from origin 1 to origin 2
  std::string_view firstAxisName;
  std::string_view secondAxisName;
};

// The sign of the number is ignored. Throws when there is no such row.
const SpaceGroupInfo& GetSpaceGroupInfo(int number);

// The symmorphic group of the reciprocal lattice; 0 for anything but the 230 groups.
int GetReciprocalSpaceGroup(int number);

enum class CrystalSystem { Triclinic, Monoclinic, Orthorhombic, Tetragonal, Trigonal, Hexagonal, Cubic };

CrystalSystem CrystalSystemOf(int number);

// One of the seven groups that have both hexagonal and rhombohedral axes.
bool IsRhombohedralGroup(int number);

}  // namespace osprey
