// The Z-matrix builder's check of a line's fields: the silent preview that opens the rows one after the other, and
// the check with messages, which is one table of tests run in order.
#include <array>
#include <functional>

#include "base/numbers.h"
#include "base/text.h"
#include "geometry/z_matrix.h"
#include "tools/building/z_matrix_editing.h"

namespace osprey {
namespace {

struct Reading {
  AtomLabel atom, distanceAtom, angleAtom, dihedralAtom;
  std::optional<int> a, b, c;  // the lines that the three references name, from 1
  double distance = 0;
  double angle = -100;  // -100 before line 3, -1000 when empty
  bool dihedralEmpty = true;
  double dihedral = 0;
  // Typed, but no number: "1O9.5" would otherwise be read as 1 and "abc" as 0.
  bool distanceGarbled = false, angleGarbled = false, dihedralGarbled = false;
};

bool Garbled(const std::string& text) { return !IsBlank(text) && !ParseDouble(ReplaceAll(text, ",", ".")); }

// An empty field is 0; one that is garbled is flagged as such, and its value is not used.
double FieldNumber(const std::string& text) { return ParseDouble(ReplaceAll(text, ",", ".")).value_or(0); }

bool Named(const AtomLabel& label) { return label.number.value_or(0) >= 1; }
bool Same(const AtomLabel& one, const AtomLabel& other) {
  return one.element == other.element && one.number == other.number;
}

// A label names the page's line of that number when the line has its element and its atom exists.
std::optional<int> Resolve(const molData& record, const ZMatrix& lines, const AtomLabel& label) {
  if (!label.element || !Named(label) || *label.number > std::ssize(lines)) return std::nullopt;
  const ZMatrixLine& line = lines[*label.number - 1];
  if (line.elementIndex != *label.element || !record.atoms.Find(line.atom)) return std::nullopt;
  return label.number;
}

Reading Read(const molData& record, const ZMatrix& lines, int index, const LineFields& fields) {
  Reading r;
  r.atom = ParseAtomLabel(fields.atom, index);
  r.distanceAtom = ParseAtomLabel(fields.distanceAtom, index);
  r.angleAtom = ParseAtomLabel(fields.angleAtom, index);
  r.dihedralAtom = ParseAtomLabel(fields.dihedralAtom, index);
  r.a = Resolve(record, lines, r.distanceAtom);
  r.b = Resolve(record, lines, r.angleAtom);
  r.c = Resolve(record, lines, r.dihedralAtom);
  r.distance = FieldNumber(fields.distance);
  if (index >= 2) r.angle = Trim(fields.angle).empty() ? -1000 : FieldNumber(fields.angle);
  r.dihedralEmpty = Trim(fields.dihedral).empty();
  r.dihedral = FieldNumber(fields.dihedral);
  r.distanceGarbled = Garbled(fields.distance);
  r.angleGarbled = Garbled(fields.angle);
  r.dihedralGarbled = Garbled(fields.dihedral);
  return r;
}

// An empty distance takes the sum of the two radii, an absurd angle the reference's angle from the element table.
void FillDefaults(const molData& record, const ZMatrix& lines, int index, LineFields& fields) {
  const Reading r = Read(record, lines, index, fields);
  if (r.distance < 1e-5 && !r.distanceGarbled && r.distanceAtom.element && r.atom.element) {
    fields.distance =
        Sprintf("%f", record.elements[*r.distanceAtom.element].radius + record.elements[*r.atom.element].radius);
  }
  if (index >= 2 && !Trim(fields.angle).empty() && !r.angleGarbled && (r.angle < 1e-4 || r.angle > 180) && r.b) {
    fields.angle = Sprintf("%f", record.elements[lines[*r.b - 1].elementIndex].angle);
  }
}

struct Test {
  std::function<bool(const Reading&)> fails;
  std::function<std::string(const LineFields&)> message;
  std::optional<LineField> field;
  int firstIndex = 0;
  int lastIndex = 1 << 30;
  std::string LineFields::*reference = nullptr;  // of a test that a label names an earlier atom
  bool answersAccept = false;                    // "Accept" is left open to give its message
};

std::function<std::string(const LineFields&)> Says(std::string text) {
  return [text](const LineFields&) { return text; };
}
std::function<std::string(const LineFields&)> NotFound(std::string LineFields::*label) {
  return [label](const LineFields& fields) { return "Could not find Atom " + fields.*label + "!"; };
}

bool AngleOutside(double angle, double above) { return angle <= -1e-5 || angle >= above; }

const std::vector<Test>& Tests() {
  using R = const Reading&;
  static const std::vector<Test> tests{
      {[](R r) { return !r.atom.element; }, Says("Please give me a valid atomic symbol for atom 1!"), LineField::Atom},
      {[](R r) { return !r.distanceAtom.element; }, Says("Please give me a valid atomic symbol for atom 2!"),
       LineField::DistanceAtom, 1},
      {[](R r) { return !r.a; }, NotFound(&LineFields::distanceAtom), LineField::DistanceAtom, 1, 1 << 30,
       &LineFields::distanceAtom},
      {[](R r) { return Same(r.distanceAtom, r.atom); }, Says("Atom 1 and 2 should differ!"), LineField::Atom, 1, 1},
      {[](R r) { return r.distanceGarbled; }, Says("Please give a number!"), LineField::Distance, 0, 1 << 30, nullptr,
       true},
      // lines 1 and 2 give coordinates and the bond's direction in these fields
      {[](R r) { return r.angleGarbled; }, Says("Please give a number!"), LineField::Angle, 0, 1, nullptr, true},
      {[](R r) { return r.dihedralGarbled; }, Says("Please give a number!"), LineField::Dihedral, 0, 2, nullptr, true},
      {[](R r) { return r.distance <= 0.001; }, Says("The distance should be larger the 0!"), LineField::Distance, 1},
      {[](R r) { return !r.angleAtom.element; }, Says("Please give me a valid atomic symbol for atom 3!"),
       LineField::AngleAtom, 2},
      {[](R r) { return !r.b; }, NotFound(&LineFields::angleAtom), LineField::AngleAtom, 2, 1 << 30,
       &LineFields::angleAtom},
      {[](R r) { return r.angleGarbled; }, Says("Please give a number!"), LineField::Angle, 3, 1 << 30, nullptr, true},
      {[](R r) { return AngleOutside(r.angle, 180.00001); }, Says("The angle should be between 0 and 180!"),
       LineField::Angle, 3},
      {[](R r) { return !r.dihedralAtom.element; }, Says("Please give me a valid atomic symbol for atom 4!"),
       LineField::DihedralAtom, 3},
      {[](R r) { return !r.c; }, NotFound(&LineFields::dihedralAtom), std::nullopt, 3, 1 << 30,
       &LineFields::dihedralAtom},
      {[](R r) { return Same(r.distanceAtom, r.atom); }, Says("Atom 1 and 2 should differ!"), LineField::DistanceAtom,
       2},
      {[](R r) { return Same(r.angleAtom, r.atom); }, Says("Atom 1 and 3 should differ!"), LineField::AngleAtom, 2},
      {[](R r) { return Same(r.dihedralAtom, r.atom); }, Says("Atom 1 and 4 should differ!"), LineField::DihedralAtom,
       3},
      {[](R r) { return r.a == r.b; }, Says("Atom 2 and 3 should differ!"), LineField::AngleAtom, 2},
      {[](R r) { return r.a == r.c; }, Says("Atom 2 and 4 should differ!"), LineField::DihedralAtom, 3},
      {[](R r) { return r.b == r.c; }, Says("Atom 3 and 4 should differ!"), LineField::DihedralAtom, 3},
      {[](R r) { return r.angleGarbled; }, Says("Please give a number!"), LineField::Angle, 2, 2, nullptr, true},
      {[](R r) { return AngleOutside(r.angle, 180.0001); }, Says("The angle should be between 0 and 180!"),
       LineField::Angle, 2, 2},
      {[](R r) { return r.dihedralGarbled; }, Says("Please give a number!"), LineField::Dihedral, 3, 1 << 30, nullptr,
       true},
      {[](R r) { return r.dihedralEmpty || std::abs(r.dihedral) >= 360.0001; },
       Says("The dieder angle should be between -360 and 360!"), LineField::Dihedral, 3},
  };
  return tests;
}

bool Distinct(std::optional<int> a, std::optional<int> b, std::optional<int> c = {}) {
  return a && b && a != b && (!c || (a != c && b != c));
}

// The preview: opens the angle row once the distance part holds, and from line 4 the dihedral row once the angle
// part holds.
bool Preview(const Reading& r, int index, int& stage) {
  const bool distancePart =
      r.atom.element && r.distanceAtom.element && Named(r.distanceAtom) && r.distance > 0.001 && !r.distanceGarbled;
  if (index == 0) return r.atom.element.has_value();
  if (!distancePart) return false;
  if (index == 1) return true;
  stage = std::max(stage, 1);
  const bool anglePart = r.angleAtom.element && Named(r.angleAtom) && !r.angleGarbled;
  if (index == 2) return anglePart && r.angle > -1e-5 && r.angle < 180.0001 && Distinct(r.a, r.b);
  if (!(anglePart && r.angle > -1e-5 && r.angle < 180.00001)) return false;
  stage = std::max(stage, 2);
  if (!(r.dihedralAtom.element && Named(r.dihedralAtom)) || r.dihedralEmpty || r.dihedralGarbled) return false;
  if (std::abs(r.dihedral) >= 360.0001) return false;
  return r.c && Distinct(r.a, r.b, r.c);
}

}  // namespace

LineCheck CheckLine(const molData& record, int page, int index, const LineFields& fields, CheckMode mode, int stage) {
  const ZMatrix& lines = record.zMatrices.at(page);
  LineCheck check{.stage = stage, .fields = fields};
  if (mode == CheckMode::Defaults) FillDefaults(record, lines, index, check.fields);
  const Reading r = Read(record, lines, index, check.fields);
  const Test* failing = nullptr;
  for (const Test& test : Tests()) {
    if (index < test.firstIndex || index > test.lastIndex || !test.fails(r)) continue;
    failing = &test;
    break;
  }
  if (mode == CheckMode::Preview) {
    check.acceptable = Preview(r, index, check.stage);
    // A label with its number typed that names no earlier atom: "Accept" is left open to say so.
    const auto hasNumber = [&](const std::string& label) { return std::ranges::any_of(label, IsDigit); };
    check.answersAccept =
        check.acceptable ||
        (failing && (failing->answersAccept || (failing->reference && hasNumber(fields.*failing->reference))));
    return check;
  }
  if (failing) {
    check.problem = failing->message(check.fields);
    check.field = failing->field;
    return check;
  }
  check.acceptable = index < 2 || (index == 2 ? Distinct(r.a, r.b) : Distinct(r.a, r.b, r.c));
  return check;
}

ZMatrixLine MakeLine(const molData& record, int page, int index, const LineFields& fields,
                     const ZMatrixLine* previous) {
  const ZMatrix& lines = record.zMatrices.at(page);
  const Reading r = Read(record, lines, index, fields);
  ZMatrixLine line = previous ? *previous : ZMatrixLine{};
  line.elementIndex = ElementIndexOfSymbol(fields.atom).value_or(-1);
  const auto set = [](ZMatrixValue& value, double number, std::optional<int> reference, bool isStatic) {
    value = {.value = number, .reference = reference, .isStatic = isStatic};
  };
  set(line.distance, r.distance, index >= 1 ? (index == 1 ? std::optional{1} : r.a) : std::nullopt,
      fields.distanceStatic);
  set(line.angle, FieldNumber(fields.angle), index >= 2 ? r.b : std::nullopt, fields.angleStatic);
  set(line.dihedral, index >= 3 ? StoredDihedral(r.dihedral) : r.dihedral, index >= 3 ? r.c : std::nullopt,
      fields.dihedralStatic);
  return line;
}

LineFields FieldsOfLine(const ZMatrix& lines, int index) {
  const ZMatrixLine& line = lines.at(index);
  const auto label = [&](const ZMatrixValue& value) {
    return value.reference ? LineLabel(lines, *value.reference) : "";
  };
  return {.atom = LineLabel(lines, index + 1),
          .distanceAtom = label(line.distance),
          .distance = Sprintf("%.4f", line.distance.value),
          .angleAtom = label(line.angle),
          .angle = Sprintf("%.4f", line.angle.value),
          .dihedralAtom = label(line.dihedral),
          .dihedral = Sprintf("%.4f", line.dihedral.value),
          .distanceStatic = line.distance.isStatic,
          .angleStatic = line.angle.isStatic,
          .dihedralStatic = line.dihedral.isStatic};
}

}  // namespace osprey
