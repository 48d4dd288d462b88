#include "export/writers/wien2k.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "export/symmetric_contents.h"
#include "geometry/lattice.h"

namespace osprey {
namespace {

constexpr double kBohrPerAngstrom = 1.88972584;
constexpr int kMostSites = 999;  // the count has three columns

// WIEN2k's centred monoclinic cell has axes of its own.
bool CanWrite(const SpaceGroupSetting& setting) {
  return CrystalSystemOf(setting.number) != CrystalSystem::Monoclinic || CentringTranslations(setting).empty();
}

std::string_view LatticeType(const SpaceGroupSetting& setting) {
  if (IsRhombohedralGroup(setting.number)) return "R";
  const CrystalSystem system = CrystalSystemOf(setting.number);
  if (system == CrystalSystem::Trigonal || system == CrystalSystem::Hexagonal) return "H";
  const std::vector<Vector3> centring = CentringTranslations(setting);
  if (centring.size() != 1) return centring.empty() ? "P" : "F";
  return centring[0].z == 0 ? "CXY" : centring[0].x == 0 ? "CYZ" : centring[0].y == 0 ? "CXZ" : "B";
}

// The orbit without its centring translates. An R lattice takes its positions on rhombohedral axes.
std::vector<Vector3> EquivalentPositions(const SymmetricContents& contents, const std::vector<Vector3>& centring,
                                         const Vector3& site) {
  std::vector<Vector3> positions;
  for (const Vector3& image : contents.Orbit(contents.OnSpecialPosition(site))) {
    const auto isTranslateOf = [&](const Vector3& listed) {
      return std::ranges::any_of(centring, [&](const Vector3& translation) {
        const Vector3 offset = image - listed - translation;
        return (offset - Round(offset)).Length() < 1e-6;
      });
    };
    if (std::ranges::none_of(positions, isTranslateOf)) positions.push_back(image);
  }
  const bool isOnHexagonalAxes = IsRhombohedralGroup(contents.setting().number) && !centring.empty();
  for (Vector3& p : positions) {
    if (isOnHexagonalAxes) p = {p.x + p.z, p.y + p.z - p.x, p.z - p.y};
    p = WrapIntoCell(Snapped(p));
  }
  return positions;
}

std::string AtomBlock(int number, int element, double radius, const std::vector<Vector3>& positions) {
  const auto place = [](const Vector3& p) { return Sprintf(": X=%10.8f Y=%10.8f Z=%10.8f\n", p.x, p.y, p.z); };
  std::string text =
      Sprintf("ATOM=%3d%s          MULT=%2d          ISPLIT= 8\n", number, place(positions[0]), positions.size());
  for (std::size_t i = 1; i < positions.size(); ++i) text += Sprintf("%8d%s", number, place(positions[i]));
  text += Sprintf("%-2s         NPT=  781  R0=0.00010000 RMT=   %7.4f   Z: %i.0\n", ElementSymbol(element), radius,
                  element);
  return text +
         "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
         "                     0.0000000 1.0000000 0.0000000\n"
         "                     0.0000000 0.0000000 1.0000000\n";
}

}  // namespace

std::string WriteWien2kStruct(const ExportSource& source) {
  const SymmetricContents contents = InSecondOrigin(CollectSymmetricContents(source.record(), CanWrite));
  const SpaceGroupSetting& setting = contents.setting();
  CellConstants k = contents.cell.Constants();
  if (IsRhombohedralGroup(setting.number)) {
    if (setting.axisChoice == AxisChoice::Second) k = RhombohedralToHexagonal(k);
    ShowMessage("R lattice: the cell is written on hexagonal axes and the positions on rhombohedral axes, as WIEN2k "
                "reads them; nothing is left to convert.");
  }
  if (std::ssize(contents.sites) > kMostSites) {
    ShowMessage(Sprintf("WIEN2k cannot read more than %d inequivalent atoms.", kMostSites));
  }

  std::string text = Sprintf("wxOsprey Struct File\n%-4sLATTICE,NONEQUIV. ATOMS%3d%d_%s\n", LatticeType(setting),
                             contents.sites.size(), setting.number, ReplaceAll(SettingSymbol(setting), "_", ""));
  text += "MODE OF CALC=RELA unit=ang\n";
  text += Sprintf("%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f\n", k.a * kBohrPerAngstrom, k.b * kBohrPerAngstrom,
                  k.c * kBohrPerAngstrom, k.alpha, k.beta, k.gamma);
  const std::vector<Vector3> centring = CentringTranslations(setting);
  int number = 0;
  for (const ExportAtom& site : contents.sites) {
    text += AtomBlock(++number, site.element(), source.preferences.elements[site.element()].radius,
                      EquivalentPositions(contents, centring, site.fractional));
  }
  return text + "   0      NUMBER OF SYMMETRY OPERATIONS\n";
}

}  // namespace osprey
