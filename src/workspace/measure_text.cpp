#include "workspace/measure_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/constants.h"
#include "base/text.h"
#include "geometry/lattice.h"
#include "geometry/measure.h"
#include "scene/camera.h"
#include "workspace/pick_actions.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

constexpr std::string_view kPlaces = "ABCD";
constexpr std::string_view kRule = "---------------------------";
constexpr std::string_view kNoCoordinates = "    n.a.       n.a.       n.a.       n.a.";

struct MeasuredAtom {
  const molData* record;
  const AtomRecord* atom;
  Vector3 position;  // where it is drawn
};

struct MeasuredPlane {
  Vector3 corner;
  Vector3 normal;  // zero for a face whose corners lie in line: it spans no plane
  bool Spans() const { return normal != Vector3{}; }
};

class Numbers {
 public:
  explicit Numbers(int decimals) : decimals_{std::clamp(decimals, 0, 12)} {}
  std::string operator()(double value) const { return Sprintf("%*.*f", decimals_ + 5, decimals_, value); }
  std::string operator()(const Vector3& v) const { return (*this)(v.x) + " " + (*this)(v.y) + " " + (*this)(v.z); }
  // For a fixed-width font: each letter ends where its column does.
  std::string Header() const {
    const int width = decimals_ + 5;
    return Sprintf("%8s%*s %*s %*s    No.   AT", "", width, "X", width, "Y", width, "Z");
  }

 private:
  int decimals_;
};

std::string SecondLine(const OspreyMolecule& document, const MeasuredAtom& picked, const Numbers& number) {
  const molData& record = *picked.record;
  if (record.cell) return "(frac): " + number(record.cell->ToFractional(ShownPosition(record, *picked.atom)));
  if (document.originShift != Vector3{}) return "(offset):" + number(picked.position + document.originShift).substr(1);
  return Sprintf("(frac):%s", kNoCoordinates);
}

std::vector<std::string> AtomsPage(const OspreyMolecule& document, const std::vector<MeasuredAtom>& atoms,
                                   const Numbers& number) {
  std::vector lines{number.Header()};
  for (std::size_t n = 0; n < kPlaces.size(); ++n) {
    if (n >= atoms.size()) {
      lines.insert(lines.end(),
                   {Sprintf("ATOM %c:%s", kPlaces[n], kNoCoordinates), Sprintf("(frac):%s", kNoCoordinates)});
      continue;
    }
    const AtomRecord& atom = *atoms[n].atom;
    lines.push_back(Sprintf("ATOM %c: %s   %4d (%3d -> %s)", kPlaces[n], number(atoms[n].position), atom.number,
                            atom.element, ElementSymbol(atom.element)));
    lines.push_back(SecondLine(document, atoms[n], number));
  }
  lines.emplace_back(kRule);

  const auto at = [&](int n) { return atoms[n].position; };
  const auto distance = [&](int n) { return number(at(n).DistanceTo(at(n + 1))); };
  const auto angle = [&](int n) { return number(AngleDegrees(at(n), at(n + 1), at(n + 2))); };
  lines.push_back(atoms.size() < 2 ? "d(AB):    n.a." : "d(AB): " + distance(0));
  lines.push_back(atoms.size() < 3 ? "d(BC):    n.a.   <(ABC):  n.a.  "
                                   : "d(BC): " + distance(1) + "  <(ABC): " + angle(0) + "  ");
  lines.push_back(atoms.size() < 4 ? "d(CD):    n.a.   <(BCD):  n.a.      <<(ABCD):  n.a.  -"
                                   : "d(CD): " + distance(2) + "  <(BCD): " + angle(1) +
                                         "  <<(ABCD): " + number(DihedralDegrees(at(0), at(1), at(2), at(3))) + "  -");
  return lines;
}

// Plane 1 and plane 2 keep their places: a face that is gone leaves its place empty, so that the other is not shown
// under its name.
using MeasuredPlanes = std::array<std::optional<MeasuredPlane>, 2>;

std::string NormalLine(const MeasuredPlanes& planes, std::size_t n) {
  if (!planes[n]) return Sprintf("Normal of plane %d: n.a.   n.a.   n.a.  ", n + 1);
  if (!planes[n]->Spans()) return Sprintf("Normal of plane %d: no plane, its atoms lie in line", n + 1);
  // Adding 0 rids a zero of its sign: a face in the xy plane has the normal 0 0 -1, not -0 -0 -1.
  const auto component = [&](int axis) { return SnapToCommonFraction(planes[n]->normal[axis]) + 0.0; };
  return Sprintf("Normal of plane %d: %6.3f %6.3f %6.3f", n + 1, component(0), component(1), component(2));
}

std::vector<std::string> PlanePage(const std::vector<MeasuredAtom>& atoms, const MeasuredPlanes& planes) {
  std::vector<std::string> lines{NormalLine(planes, 0), NormalLine(planes, 1), std::string{kRule},
                                 "Distance to Plane: 1               2     "};
  for (std::size_t n = 0; n < kPlaces.size(); ++n) {
    const auto distance = [&](int p) {
      if (!planes[p]->Spans()) return std::string{"no plane"};
      return Sprintf("%.5f", ProjectPointOntoPlane(atoms[n].position, planes[p]->corner, planes[p]->normal).distance);
    };
    if (n >= atoms.size() || !planes[0]) {
      lines.push_back(Sprintf("ATOM %c:               n.a.             n.a.", kPlaces[n]));
    } else if (!planes[1]) {
      lines.push_back(Sprintf("ATOM %c:           %s             n.a.", kPlaces[n], distance(0)));
    } else {
      lines.push_back(Sprintf("ATOM %c:           %s         %s", kPlaces[n], distance(0), distance(1)));
    }
  }
  lines.emplace_back(kRule);
  if (!planes[0] || !planes[1]) {
    lines.insert(lines.end(), {"Angle between planes: n.a.", "Distance between planecenter: n.a."});
  } else {
    const double angle = AngleBetweenVectors(planes[0]->normal, planes[1]->normal);
    lines.push_back(std::isnan(angle) ? "Angle between planes: no angle, a plane's atoms lie in line"
                                      : Sprintf("Angle between planes: %6.3f", ToDegrees(angle)));
    lines.emplace_back("Distance between planecenter: Still not available!");
  }
  return lines;
}

}  // namespace

MeasureText UpdateMeasureText(const OspreyMolecule& document, int decimals) {
  std::vector<MeasuredAtom> atoms;
  for (const AtomRef& pick : PickedAtoms(document)) {
    const molData& record = document.records[pick.record];
    atoms.push_back({&record, document.FindAtom(pick), PlacementOf(record.view).Apply(ShownPosition(record, pick.id))});
  }
  MeasuredPlanes planes;
  for (std::size_t n = 0; n < std::min(document.pickedFaces.size(), planes.size()); ++n) {
    const FaceRef& face = document.pickedFaces[n];
    const std::optional<Vector3> normal = NormalOf(document, face);
    if (!normal) continue;
    const Placement placement = PlacementOf(document.records[face.record].view);
    planes[n] = MeasuredPlane{placement.Apply(face.corners[0]), placement.rotation * *normal};
  }
  return {AtomsPage(document, atoms, Numbers{decimals}), PlanePage(atoms, planes)};
}

}  // namespace osprey
