#include "symmetry/element_catalogue.h"

#include <vector>

#include "base/numbers.h"
#include "base/text.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

using enum ElementWord;

constexpr int kZ = 2;
constexpr Matrix3 kUnit = Matrix3::Identity();
constexpr Vector3 kCellCentre{0.5, 0.5, 0.5};
// Turns about c in a hexagonal cell.
constexpr Matrix3 kSixfold{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}};
constexpr Matrix3 kThreefold = kSixfold * kSixfold;

// Planes and diagonal axes overhang the cell by a quarter on either side.
constexpr double kLow = -0.25;
constexpr double kSpan = 1.5;

// Where axes pierce the plane across them, for the bits 1, 2, 4 and so on.
constexpr std::string_view kTwofoldPlaces =
    "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2 1/4,0 1/3,0 1/4,1/2 1/2,1/4 3/8,1/4 1/4,3/8";
constexpr std::string_view kScrew21Places =
    "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2 3/4,1/4 1/4,0 0,1/4 1/4,1/2 1/2,1/4 1/8,1/2 1/2,1/8 3/8,1/2 1/2,3/8";
constexpr std::string_view kFourfoldPlaces = "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2";
constexpr std::string_view kScrew41Places = "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2 3/4,1/4 1/4,0 0,1/4 1/4,1/2 1/2,1/4";
constexpr std::string_view kScrew42Places = "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2 3/4,1/4";
constexpr std::string_view kScrew43Places = "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2 3/4,1/4 1/4,0 0,1/4 3/4,0 0,3/4";
constexpr std::string_view kInverse4Places = "0,0 1/2,1/2 1/4,1/4 1/2,0 0,1/2 3/4,1/4 1/4,0 0,1/4";
constexpr std::string_view kThreefoldPlaces = "0,0 1/3,2/3 2/3,1/3";
constexpr std::string_view kScrew3Places = "0,0 1/3,2/3 2/3,1/3 1/3,1/3 2/3,2/3 1/3,0 2/3,0";
constexpr std::string_view kInverse3Places = "0,0 1/3,2/3 2/3,1/3 1/2,1/2";

ElementWord Along(ElementWord xWord, int axis) { return static_cast<ElementWord>(static_cast<int>(xWord) + axis); }

// The two other axes, in the order x, y, z.
std::pair<int, int> Across(int axis) { return {axis == 0 ? 1 : 0, axis == 2 ? 1 : 2}; }

Matrix3 Flip(int axis) { return Matrix3::Diagonal(Vector3{1, 1, 1} - kUnit[axis] * 2); }

// The operation that turns or reflects about `point` and then moves by `shift`.
SymmetryElement About(ElementWord word, unsigned bit, const Matrix3& rotation, const Vector3& point,
                      const Vector3& shift = {}) {
  return {word, bit, rotation, point - rotation * point + shift};
}

ElementFigure PlaneFigure(const Vector3& corner, const Vector3& u, const Vector3& v) {
  return {.plane = std::array{corner, corner + u * kSpan, corner + v * kSpan}};
}

ElementFigure PlaneAcross(int axis, double position) {
  const auto [u, v] = Across(axis);
  return PlaneFigure(kUnit[axis] * position + (kUnit[u] + kUnit[v]) * kLow, kUnit[u], kUnit[v]);
}

ElementFigure AxisFigure(const Vector3& start, const Vector3& direction, double length) {
  return {.arrow = Segment{start, start + direction}, .arrowLength = length};
}

struct AxisFamily {
  ElementWord word;
  int axis;
  Matrix3 rotation;
  std::string_view places;
  double screw = 0;
  double centreHeight = 0;  // of a rotoinversion
  unsigned firstBit = 1;
  std::string tag;
  std::string_view name;  // "C2"
  std::string_view suffix;
  std::size_t listedCount = 16;
};

// A place in the catalogue's own texts, as "1/4" or "1/2+1/4", all of which read.
double Coordinate(std::string_view text) { return ReadTypedNumber(text).value_or(0); }

class CatalogueBuilder {
 public:
  std::vector<SymmetryElement> Build() {
    AddInversionCentres();
    AddFourfoldAxes();
    AddTwofoldAxes();
    AddGlidePlanes();
    AddDiagonalPlanes(FdGlide1);
    AddSixfoldAxes();
    AddThreefoldAxes();
    AddFaceDiagonalAxes();
    AddSideDiagonalAxes();
    AddMirrorPlanes();
    AddDiagonalPlanes(DiagMirror);
    return std::move(elements_);
  }

 private:
  void Add(SymmetryElement element, std::string tag = {}, std::string text = {}, const ElementFigure& figure = {}) {
    element.tag = std::move(tag);
    element.text = std::move(text);
    element.figure = figure;
    elements_.push_back(std::move(element));
  }

  void AddAxes(const AxisFamily& family) {
    const auto [u, v] = Across(family.axis);
    const Vector3 direction = kUnit[family.axis];
    const bool hexagonal = family.word >= C3;
    const std::vector<std::string_view> places = SplitWords(family.places);
    for (std::size_t i = 0; i < places.size(); ++i) {
      std::vector<std::string> words{"x", "y", "z"};
      words[u] = Before(places[i], ",");
      words[v] = After(places[i], ",");
      const Vector3 foot = kUnit[u] * Coordinate(words[u]) + kUnit[v] * Coordinate(words[v]);
      const SymmetryElement element = About(family.word, family.firstBit << i, family.rotation,
                                            foot + direction * family.centreHeight, direction * family.screw);
      if (family.tag.empty() || i >= family.listedCount) {
        Add(element);
      } else {
        Add(element, family.tag, Sprintf("%s Rot. (%s)%s", family.name, Join(words, ","), family.suffix),
            AxisFigure(foot - direction * (hexagonal ? 0.25 : 0.5), direction, 1.5));
      }
    }
  }

  void AddInversionCentres() {
    unsigned bit = 1;
    for (const std::string_view place :
         SplitWords("1/2,1/2,1/2 3/8,3/8,3/8 1/4,1/4,1/4 1/4,0,0 0,1/4,0 1/2,0,0 0,1/2,0 1/4,1/2,0 1/4,1/4,1/2")) {
      const std::vector<std::string_view> words = Split(place, ',');
      const Vector3 centre{Coordinate(words[0]), Coordinate(words[1]), Coordinate(words[2])};
      Add(About(Inversion, bit, kUnit * -1, centre), "inv", Sprintf("Inversionszentrum (i %s)", place),
          {.centre = centre});
      bit *= 2;
    }
  }

  void AddFourfoldAxes() {
    for (int axis = 0; axis < 3; ++axis) {
      const Matrix3 turn = QuarterTurn(axis);
      AddAxes({.word = Along(C4x, axis),
               .axis = axis,
               .rotation = turn,
               .places = kFourfoldPlaces,
               .tag = Sprintf("c4%c", "xyz"[axis]),
               .name = "C4",
               .listedCount = axis == kZ ? 5U : 3U});
      AddAxes({Along(C41x, axis), axis, turn, kScrew41Places, 0.25});
      AddAxes({Along(C42x, axis), axis, turn, kScrew42Places, 0.5});
      AddAxes({Along(C43x, axis), axis, turn, kScrew43Places, 0.75});
      AddAxes({Along(C4invX, axis), axis, turn * -1, kInverse4Places, 0, 0.5});
    }
    AddAxes({C4invZShift, kZ, QuarterTurn(kZ) * -1, "1/2,0 0,1/2", 0, 0.25, 1});
    AddAxes({C4invZShift, kZ, QuarterTurn(kZ) * -1, "1/4,0 0,1/4", 0, 0.375, 4});
    AddAxes({C4invZShift, kZ, QuarterTurn(kZ) * -1, "1/4,0 0,1/4", 0, 0.125, 16});
  }

  void AddTwofoldAxes() {
    for (int axis = 0; axis < 3; ++axis) {
      AddAxes({Along(C2x, axis), axis, Flip(axis) * -1, kTwofoldPlaces, 0, 0, 1, Sprintf("c2%c", "xyz"[axis]), "C2"});
    }
    for (int axis = 0; axis < 3; ++axis) {
      const std::string tag = Sprintf("c21%c", "xyz"[axis]);
      AddAxes({Along(C21x, axis), axis, Flip(axis) * -1, kScrew21Places, 0.5, 0, 1, tag, "C21"});
      if (axis == kZ) continue;
      // The same axes as those of the bits 8 and 16.
      AddAxes({Along(C21x, axis), axis, Flip(axis) * -1, "1/2,0", 0.5, 0, 0x4000, tag, "C21", "(1/3)"});
      AddAxes({Along(C21x, axis), axis, Flip(axis) * -1, "0,1/2", 0.5, 0, 0x8000, tag, "C21", "(2/3)"});
    }
  }

  // Four bits: the two axial glides, then n and d.
  void AddGlidesOfPlane(ElementWord word, unsigned bit, int axis, std::string_view position, const std::string& tag) {
    const auto [u, v] = Across(axis);
    const Vector3 point = kUnit[axis] * Coordinate(position);
    const Vector3 diagonal = kUnit[u] + kUnit[v];
    const std::pair<char, Vector3> glides[] = {
        {"abc"[u], kUnit[u] / 2}, {"abc"[v], kUnit[v] / 2}, {'n', diagonal / 2}, {'d', diagonal / 4}};
    for (const auto& [letter, shift] : glides) {
      std::vector<std::string> words{"x", "y", "z"};
      words[axis] = position;
      for (const int inPlane : {u, v}) {
        if (shift[inPlane] != 0) words[inPlane] += letter == 'd' ? "+1/4" : "+1/2";
      }
      ElementFigure figure = PlaneAcross(axis, point[axis]);
      const Vector3 start = letter == 'd' && axis == kZ ? point + Vector3{0.25, 0, 0} : point;
      figure.arrow = Segment{start, start + shift * (letter == 'd' ? 1 : 0.8)};
      Add(About(word, bit, Flip(axis), point, shift), tag,
          Sprintf("Glidemirrorplane %c (%s)", letter, Join(words, ",")), figure);
      bit *= 2;
    }
  }

  void AddGlidePlanes() {
    for (int axis = 0; axis < 3; ++axis) {
      unsigned bit = 1;
      for (const std::string_view position : {"0", "1/4", "1/2", "3/4"}) {
        AddGlidesOfPlane(Along(GlideX, axis), bit, axis, position, Sprintf("glidemirr%d", axis + 1));
        bit *= 16;
      }
    }
    for (int axis = 0; axis < 3; ++axis) AddGlidesOfPlane(GlideEighth, 1U << 4 * axis, axis, "1/8", "glidemirr4");
  }

  void AddMirrorPlanes() {
    unsigned bit = 1;
    for (const char* position : {"1/2", "1/4"}) {
      for (int axis = kZ; axis >= 0; --axis, bit *= 2) {
        std::vector<std::string> words{"x", "y", "z"};
        words[axis] = position;
        Add(About(Mirror, bit, Flip(axis), kUnit[axis] * Coordinate(position)), "mirr",
            Sprintf("Mirrorplane (%s)", Join(words, ",")), PlaneAcross(axis, Coordinate(position)));
      }
    }
  }

  // The six planes through the cell's centre that hold one axis and a face diagonal: as mirrors, or with a glide of
  // half that axis.
  void AddDiagonalPlanes(ElementWord word) {
    struct Plane {
      int axis;
      double sign;  // of the diagonal's second component
      std::string_view name;
    };
    constexpr Plane kPlanes[] = {{2, -1, "-x,y,0"}, {2, 1, "x,y,0"},   {0, -1, "0,y,-z"},
                                 {0, 1, "0,y,z"},   {1, -1, "x,0,-z"}, {1, 1, "x,0,z"}};
    unsigned bit = word == DiagMirror ? 8 : 1;
    for (const auto& [axis, sign, name] : kPlanes) {
      const auto [u, v] = Across(axis);
      Matrix3 reflection = kUnit;
      reflection[u] = kUnit[v] * sign;
      reflection[v] = kUnit[u] * sign;
      const Vector3 diagonal = kUnit[u] + kUnit[v] * sign;
      if (word == DiagMirror) {
        Add(About(word, bit, reflection, kCellCentre), "fmirr", Sprintf("Mirrorplane (%s)", name),
            PlaneFigure(kCellCentre - (diagonal + kUnit[axis]) * (kSpan / 2), diagonal, kUnit[axis]));
      } else {
        Add(About(word, bit, reflection, kCellCentre, kUnit[axis] / 2), "fdglide1", "Some Glidemirrorplane in between");
      }
      bit *= 2;
    }
  }

  void AddSixfoldAxes() {
    for (const int step : {3, 2, 1, 4, 5}) {
      AddAxes({Along(C6, step), kZ, kSixfold, "0,0", step / 6.0, 0, 1, "c6r", Sprintf("C6_%d", step)});
    }
    AddAxes({C6, kZ, kSixfold, "0,0", 0, 0, 1, "c6", "C6"});
    AddAxes({C6inv, kZ, kSixfold * -1, kInverse3Places, 0, 0.5, 1, "c6i", "C-6"});
    AddAxes({C6inv, kZ, kSixfold * -1, kInverse3Places, 0, 0.25, 16, "c6i", "C-6", "(1/4)"});
  }

  void AddThreefoldAxes() {
    AddAxes({C3, kZ, kThreefold, kThreefoldPlaces, 0, 0, 1, "c3", "C3", "", 1});

    constexpr std::pair<Vector3, const char*> kBodyDiagonals[] = {{{1, 1, 1}, "C3 Rot. Diag. (x,y,z)"},
                                                                  {{1, 1, -1}, "C3 Rot. Diag (x,y,-z)"},
                                                                  {{1, -1, 1}, "C3 Rot. Diag (x,-y,z)"},
                                                                  {{1, -1, -1}, "C3 Rot. Diag (x,-y,-z)"}};
    unsigned bit = 8;
    for (const auto& [direction, text] : kBodyDiagonals) {
      Add(About(DiagC3, bit, BodyDiagonalTurn(direction), kCellCentre), "c3r", text,
          AxisFigure(kCellCentre - direction * (kSpan / 2), direction, 2.5));
      bit *= 2;
    }

    AddAxes({C31, kZ, kThreefold, kScrew3Places, 1.0 / 3, 0, 1, "c31", "C31"});
    AddAxes({C32, kZ, kThreefold, kScrew3Places, 2.0 / 3, 0, 1, "c32", "C32"});
    AddAxes({C3inv, kZ, kThreefold * -1, kInverse3Places, 0, 0.5, 1});
    AddAxes({C3inv, kZ, kThreefold * -1, kInverse3Places, 0, 0.25, 16});
  }

  // Twofold axes over the cell's centre, along a + b (sign 1) or a - b. Those halfway up the cell, which cubic and
  // hexagonal crystals have, are named as lines through the cell's edge.
  void AddFaceDiagonalAxes() {
    struct Axis {
      double sign;
      std::string_view height;
      bool listed;
    };
    constexpr Axis kAxes[] = {{1, "1/3", false},  {1, "1/4", false},  {1, "5/12", false}, {1, "1/12", true},
                              {1, "1/6", true},   {-1, "1/3", true},  {-1, "1/4", true},  {-1, "5/12", true},
                              {-1, "1/12", true}, {-1, "1/6", false}, {1, "1/2", true},   {-1, "1/2", true}};
    unsigned bit = 1;
    for (const auto& [sign, height, listed] : kAxes) {
      const Vector3 point{0.5, 0.5, Coordinate(height)};
      const Vector3 direction{1, sign, 0};
      const SymmetryElement element = About(DiagC2, bit, {{0, sign, 0}, {sign, 0, 0}, {0, 0, -1}}, point);
      if (!listed) {
        Add(element);
      } else if (height == "1/2") {
        Add(element, "c2f", sign > 0 ? "C2 Rot. (x,y,1/2)" : "C2 Rot. (x,-y,1/2)",
            AxisFigure(point - direction * (kSpan / 2), direction, 2));
      } else {
        Add(element, "c2f", Sprintf("C2 Rot. (x,%s,%s)", sign > 0 ? "x" : "1-x", height),
            AxisFigure(point - direction * (kSpan / 2), direction, 2));
      }
      bit *= 2;
    }
  }

  // Twofold axes along b + c or b - c (across a), and along a + c or a - c (across b), in the plane through the
  // cell's centre or, for (x,0,z), in the cell's face. They are listed after the axes of the ab plane.
  void AddSideDiagonalAxes() {
    struct Axis {
      int across;
      double sign;  // of the diagonal's component along c
      Vector3 point;
      std::string_view name;
    };
    constexpr Axis kAxes[] = {{0, 1, {0.5, 0.5, 0.5}, "1/2,y,z"},
                              {0, -1, {0.5, 0.5, 0.5}, "1/2,y,-z"},
                              {1, 1, {0.5, 0, 0.5}, "x,0,z"},
                              {1, -1, {0.5, 0.5, 0.5}, "x,1/2,-z"}};
    unsigned bit = 32;
    for (const auto& [across, sign, point, name] : kAxes) {
      const auto [u, v] = Across(across);
      Matrix3 turn;
      turn[across] = -kUnit[across];
      turn[u] = kUnit[v] * sign;
      turn[v] = kUnit[u] * sign;
      const Vector3 direction = kUnit[u] + kUnit[v] * sign;
      Add(About(SideDiagC2, bit, turn, point), "c2f", Sprintf("C2 Rot. (%s)", name),
          AxisFigure(point - direction * (kSpan / 2), direction, 2));
      bit *= 2;
    }
  }

  std::vector<SymmetryElement> elements_;
};

}  // namespace

Matrix3 QuarterTurn(int axis) {
  const auto [u, v] = Across(axis);
  Matrix3 turn = kUnit;
  turn[u] = -kUnit[v];
  turn[v] = kUnit[u];
  return turn;
}

Matrix3 BodyDiagonalTurn(const Vector3& diagonal) {
  constexpr Matrix3 kAbout111{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  const Matrix3 signs = Matrix3::Diagonal(diagonal);
  return signs * kAbout111 * signs;
}

std::span<const SymmetryElement> ElementCatalogue() {
  static const std::vector<SymmetryElement> kCatalogue = CatalogueBuilder{}.Build();
  return kCatalogue;
}

}  // namespace osprey
