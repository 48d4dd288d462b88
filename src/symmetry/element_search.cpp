#include "symmetry/element_search.h"

#include "base/error.h"
#include "symmetry/identification.h"

namespace osprey {
namespace {

std::set<CrystalSystem> AllowedSystems(const SymmetryTest& test) {
  using enum CrystalSystem;
  // The metric allows a system when it allows that system's most symmetric primitive group.
  constexpr std::pair<CrystalSystem, int> kHolohedries[] = {{Triclinic, 2},    {Monoclinic, 10}, {Orthorhombic, 47},
                                                            {Tetragonal, 123}, {Trigonal, 164},  {Hexagonal, 191},
                                                            {Cubic, 221}};
  std::set<CrystalSystem> systems;
  for (const auto& [system, group] : kHolohedries) {
    const auto fits = [&](const SymOp& operation) { return test.PreservesMetric(operation.Rotation()); };
    if (std::ranges::all_of(ListedOperations({group}), fits)) systems.insert(system);
  }
  return systems;
}

char LatticeLetter(const SymmetryTest& test) {
  const auto repeats = [&](const Vector3& translation) { return test.Holds(Matrix3::Identity(), translation); };
  const bool a = repeats({0, 0.5, 0.5});
  const bool b = repeats({0.5, 0, 0.5});
  if (a && b) return 'F';
  if (repeats({0.5, 0.5, 0.5})) return 'I';
  if (a || b) return a ? 'A' : 'B';
  if (repeats({0.5, 0.5, 0})) return 'C';
  return repeats({2.0 / 3, 1.0 / 3, 1.0 / 3}) ? 'R' : 'P';
}

TriangleRecord Translucent(const std::array<Vector3, 3>& corners) {
  TriangleRecord triangle;
  triangle.vertices = corners;
  triangle.opacity = 0.5;
  triangle.normal = (corners[1] - corners[0]).Cross(corners[2] - corners[0]).Normalized();
  triangle.vertexNormals.fill(triangle.normal);
  return triangle;
}

}  // namespace

SymmetryResult SearchSymmetryElements(const CellContent& content, double accuracy, int upperGroupLimit) {
  const SymmetryTest test{content, accuracy};
  SymmetryResult result{.systems = AllowedSystems(test), .latticeLetter = LatticeLetter(test)};
  for (const SymmetryElement& element : ElementCatalogue()) {
    if (!test.Holds(element.rotation, element.translation)) continue;
    result.Bits(element.word) |= element.bit;
    // The diagonal glide planes share one row.
    const bool repeated = !result.elements.empty() && result.elements.back().text == element.text;
    if (!element.text.empty() && !repeated) result.elements.push_back(element);
  }
  if (result.elements.empty()) result.elements.push_back({.tag = "NO", .text = "No Symmetry Found!"});

  IdentifySpaceGroup(upperGroupLimit, result);
  result.fullSymbol = result.latticeLetter + result.symbol;
  if (!ParseSpaceGroupText(result.fullSymbol)) result.fullSymbol = 'P' + result.symbol;
  return result;
}

SymmetryDisplay ShowSymmetryElement(const SymmetryElement& element, const Matrix4& toCartesian) {
  const ElementFigure& figure = element.figure;
  const auto place = [&](const Vector3& fractional) { return toCartesian.TransformPoint(fractional); };
  SymmetryDisplay display;
  if (figure.centre) display.centres.push_back(place(*figure.centre));
  if (figure.plane) {
    const auto& [corner, u, v] = *figure.plane;
    display.planes = {Translucent({place(corner), place(u), place(v)}),
                      Translucent({place(u), place(u + v - corner), place(v)})};
  }
  if (figure.arrow) {
    Segment arrow{place(figure.arrow->from), place(figure.arrow->to)};
    const double lengthC = toCartesian.Linear().Column(2).Length();
    if (figure.arrowLength) arrow.to = arrow.from + (arrow.to - arrow.from).WithLength(*figure.arrowLength * lengthC);
    display.axes.push_back(arrow);
  }
  if (display == SymmetryDisplay{}) throw Error{kUnsupportedElement};
  return display;
}

}  // namespace osprey
