#include "readers/espresso/lattice.h"

#include <cmath>

#include "base/constants.h"

namespace osprey {

std::optional<Matrix3> EspressoLattice(int ibrav, const Celldm& celldm) {
  const double a = celldm[0], b = celldm[1] * a, c = celldm[2] * a;
  const auto sine = [](double cosine) { return std::sqrt(std::max(0.0, 1 - cosine * cosine)); };
  switch (ibrav) {
    case 1: return Matrix3{{a, 0, 0}, {0, a, 0}, {0, 0, a}};
    case 2: return Matrix3{{-a / 2, 0, a / 2}, {0, a / 2, a / 2}, {-a / 2, a / 2, 0}};
    case 3: return Matrix3{{a / 2, a / 2, a / 2}, {-a / 2, a / 2, a / 2}, {-a / 2, -a / 2, a / 2}};
    case -3: return Matrix3{{-a / 2, a / 2, a / 2}, {a / 2, -a / 2, a / 2}, {a / 2, a / 2, -a / 2}};
    case 4: return Matrix3{{a, 0, 0}, {-a / 2, a * std::sqrt(3.0) / 2, 0}, {0, 0, c}};
    case 5:
    case -5: {
      const double cosine = celldm[3];
      const double tx = std::sqrt((1 - cosine) / 2), ty = std::sqrt((1 - cosine) / 6),
                   tz = std::sqrt((1 + 2 * cosine) / 3);
      if (ibrav == 5) return Matrix3{{tx, -ty, tz}, {0, 2 * ty, tz}, {-tx, -ty, tz}} * a;
      const double u = tz - 2 * std::sqrt(2.0) * ty, v = tz + std::sqrt(2.0) * ty;
      return Matrix3{{u, v, v}, {v, u, v}, {v, v, u}} * (a / std::sqrt(3.0));
    }
    case 6: return Matrix3{{a, 0, 0}, {0, a, 0}, {0, 0, c}};
    case 7: return Matrix3{{a / 2, -a / 2, c / 2}, {a / 2, a / 2, c / 2}, {-a / 2, -a / 2, c / 2}};
    case 8: return Matrix3{{a, 0, 0}, {0, b, 0}, {0, 0, c}};
    case 9: return Matrix3{{a / 2, b / 2, 0}, {-a / 2, b / 2, 0}, {0, 0, c}};
    case -9: return Matrix3{{a / 2, -b / 2, 0}, {a / 2, b / 2, 0}, {0, 0, c}};
    case 91: return Matrix3{{a, 0, 0}, {0, b / 2, -c / 2}, {0, b / 2, c / 2}};
    case 10: return Matrix3{{a / 2, 0, c / 2}, {a / 2, b / 2, 0}, {0, b / 2, c / 2}};
    case 11: return Matrix3{{a / 2, b / 2, c / 2}, {-a / 2, b / 2, c / 2}, {-a / 2, -b / 2, c / 2}};
    case 12: return Matrix3{{a, 0, 0}, {b * celldm[3], b * sine(celldm[3]), 0}, {0, 0, c}};
    case -12: return Matrix3{{a, 0, 0}, {0, b, 0}, {c * celldm[4], 0, c * sine(celldm[4])}};
    case 13: return Matrix3{{a / 2, 0, -c / 2}, {b * celldm[3], b * sine(celldm[3]), 0}, {a / 2, 0, c / 2}};
    case -13: return Matrix3{{a / 2, -b / 2, 0}, {a / 2, b / 2, 0}, {c * celldm[4], 0, c * sine(celldm[4])}};
    case 14: {
      const double cosAlpha = celldm[3], cosBeta = celldm[4], cosGamma = celldm[5];
      const double sinGamma = sine(cosGamma);
      const double volume = 1 + 2 * cosAlpha * cosBeta * cosGamma - cosAlpha * cosAlpha - cosBeta * cosBeta -
                            cosGamma * cosGamma;
      return Matrix3{{a, 0, 0},
                     {b * cosGamma, b * sinGamma, 0},
                     {c * cosBeta, c * (cosAlpha - cosBeta * cosGamma) / sinGamma,
                      c * std::sqrt(std::max(0.0, volume)) / sinGamma}};
    }
    default: return std::nullopt;
  }
}

Celldm CelldmOfConstants(int ibrav, double a, double b, double c, double cosAB, double cosAC, double cosBC) {
  Celldm celldm{a / kAngstromPerBohr, a > 0 ? b / a : 0, a > 0 ? c / a : 0, 0, 0, 0};
  if (ibrav == 14 || ibrav == 0) {
    celldm[3] = cosBC;
    celldm[4] = cosAC;
    celldm[5] = cosAB;
  } else if (ibrav == -12 || ibrav == -13) {
    celldm[4] = cosAC;
  } else {
    celldm[3] = cosAB;
  }
  return celldm;
}

}  // namespace osprey
