#include "tools/building/atom_builder.h"

#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "tools/building/z_matrix_editing.h"

namespace osprey {
namespace {

constexpr char kPickAngleText[] = "DoubleClick on existing atom to select second atom for angle";
constexpr char kPickDihedralText[] = "DoubleClick on existing atom to select third atom for dihedral";

std::string Label(const molData& record, AtomId id) {
  const AtomRecord* atom = record.atoms.Find(id);
  return atom ? Sprintf("%s%d", ElementSymbol(atom->element), atom->number) : "";
}

int KnownElement(const std::string& symbol) {
  const std::optional<int> element = ElementIndexOfSymbol(symbol);
  if (element.value_or(kGhostElement) == kGhostElement) throw Error{kAtomTypeText};
  return *element;
}

ZMatrix& CurrentLines(molData& record) {
  EnsureZMatrix(record);
  return record.zMatrices[record.currentZMatrix];
}

// The line that describes the atom, from 1: only such an atom can be a reference.
int LineNumberOf(molData& record, AtomId atom) {
  const std::optional<int> line = LineOfAtom(CurrentLines(record), atom);
  if (!line) throw Error{"This atom belongs to no line of the Z-matrix, so nothing can be placed from it!"};
  return *line + 1;
}

double ReadNumber(const std::string& text) {
  const std::optional<double> value = ParseDouble(Trim(text));
  if (!value) throw Error{"Please give a number!"};
  return *value;
}

double ReadDistance(const std::string& text) {
  const double value = ReadNumber(text);
  if (value <= 0) throw Error{"The distance should be larger the 0!"};
  return value;
}

// A bond angle beyond 180 degrees would be stored as typed but built as its complement to 360.
double ReadAngle(const std::string& text) {
  const double value = ReadNumber(text);
  if (value < 0 || value > 180) throw Error{"The angle should be between 0 and 180!"};
  return value;
}

BuilderQuestion Question(const molData& record, const char* title, const char* text, AtomId about,
                         const char* initial) {
  return {title, text + Label(record, about), initial};
}

BuilderQuestion DistanceQuestion(const molData& record, AtomId about) {
  return Question(record, "Setting the distance", "Distance to ", about, "1.5");
}

}  // namespace

void AtomBuilder::Reset() {
  distanceAtom = angleAtom = dihedralAtom = std::nullopt;
  pickStep = 0;
  status = kPickDistanceText;
}

void AtomBuilder::AddLine(molData& record, ZMatrixLine line) {
  line.elementIndex = element_;
  AppendLine(record, record.currentZMatrix, std::move(line), {}, LinePlacement::FirstAtomsOnX);
}

std::optional<BuilderQuestion> AtomBuilder::Pick(molData& record, std::optional<AtomId> picked) {
  const int lines = static_cast<int>(CurrentLines(record).size());
  asking_ = Asking::None;
  if (lines == 0) {
    element_ = KnownElement(fields.atomType);
    AddLine(record, {});
    Reset();
    BuildBonds(record);
    return std::nullopt;
  }
  if (lines == 1) {
    element_ = KnownElement(fields.atomType);
    const AtomId first = CurrentLines(record)[0].atom;
    fields.distanceAtom = Label(record, first);
    asking_ = Asking::SecondDistance;
    return DistanceQuestion(record, first);
  }
  if (lines == 2 && pickStep == 0) KnownElement(fields.atomType);
  if (!picked) return std::nullopt;
  if (picked == distanceAtom || picked == angleAtom) {
    Reset();
    if (lines >= 3) fields.distanceAtom = fields.distance = fields.angleAtom = fields.angle = "";
    return std::nullopt;
  }
  LineNumberOf(record, *picked);
  if (pickStep == 0) KnownElement(fields.atomType);
  const bool completes = (lines == 2 && pickStep == 1) || pickStep == 2;
  if (completes) element_ = KnownElement(fields.atomType);
  pending_ = picked;
  if (pickStep == 0) {
    asking_ = Asking::Distance;
    return DistanceQuestion(record, *picked);
  }
  if (pickStep == 1) {
    asking_ = Asking::Angle;
    return Question(record, "Setting the Angle", "Angle to ", *picked, "60");
  }
  dihedralAtom = picked;
  asking_ = Asking::Dihedral;
  return Question(record, "Setting the Dihed", "Dihed to ", *picked, "40");
}

void AtomBuilder::Answer(molData& record, const std::string& text) {
  const Asking asking = asking_;
  if (asking == Asking::None) return;
  const double value =
      asking == Asking::SecondDistance || asking == Asking::Distance ? ReadDistance(text)
      : asking == Asking::Angle                                      ? ReadAngle(text)
                                                                     : ReadNumber(text);
  asking_ = Asking::None;
  if (asking == Asking::SecondDistance) {
    fields.distanceAtom.clear();
    AddLine(record, {.distance = {.value = value, .reference = 1}});
    Reset();
  } else if (asking == Asking::Distance) {
    workDistance = value;
    distanceAtom = pending_;
    fields.distanceAtom = Label(record, *pending_);
    fields.distance = Sprintf("%f", value);
    pickStep = 1;
    status = kPickAngleText;
  } else if (asking == Asking::Angle && CurrentLines(record).size() == 2) {
    AddLine(record, {.distance = {.value = workDistance, .reference = LineNumberOf(record, *distanceAtom)},
                     .angle = {.value = value, .reference = LineNumberOf(record, *pending_)}});
    fields.distanceAtom = fields.distance = "";
    Reset();
  } else if (asking == Asking::Angle) {
    workAngle = value;
    angleAtom = pending_;
    fields.angleAtom = Label(record, *pending_);
    fields.angle = Sprintf("%f", value);
    pickStep = 2;
    status = kPickDihedralText;
  } else {
    const bool straight = std::abs(workAngle - 180) < 0.01;
    AddLine(record, {.distance = {.value = workDistance, .reference = LineNumberOf(record, *distanceAtom)},
                     .angle = {.value = straight ? 180 : workAngle, .reference = LineNumberOf(record, *angleAtom)},
                     .dihedral = {.value = straight ? 0 : StoredDihedral(value),
                                  .reference = LineNumberOf(record, *dihedralAtom)}});
    fields.distanceAtom = fields.distance = fields.angleAtom = fields.angle = "";
    Reset();
  }
  BuildBonds(record);
}

void AtomBuilder::Cancel() { asking_ = Asking::None; }

void AtomBuilder::LoadLine(const molData& record, int index) {
  const ZMatrix& lines = record.zMatrices.at(record.currentZMatrix);
  const ZMatrixLine& line = lines.at(index);
  pickStep = 0;
  asking_ = Asking::None;
  editedLine = index;
  ClearFields();
  distanceAtom = angleAtom = dihedralAtom = std::nullopt;
  fields.atomType = ElementSymbol(line.elementIndex);
  const auto load = [&](const ZMatrixValue& value, std::optional<AtomId>& atom, std::string& label, std::string& text) {
    if (!value.reference || *value.reference < 1 || *value.reference > std::ssize(lines)) return;
    const ZMatrixLine& referenced = lines[*value.reference - 1];
    atom = referenced.atom;
    label = ElementSymbol(referenced.elementIndex);
    text = Sprintf("%f", value.value);
  };
  if (index >= 1) load(line.distance, distanceAtom, fields.distanceAtom, fields.distance);
  if (index >= 2) load(line.angle, angleAtom, fields.angleAtom, fields.angle);
  if (index >= 3) load(line.dihedral, dihedralAtom, fields.dihedralAtom, fields.dihedral);
  status = kPickDistanceText;
}

void AtomBuilder::Accept(molData& record) {
  if (!editedLine) return;
  const int index = *editedLine;
  ZMatrixLine line = CurrentLines(record).at(index);
  if (index >= 1) line.distance.value = ReadDistance(fields.distance);
  if (index >= 2) line.angle.value = ReadAngle(fields.angle);
  if (index >= 3) line.dihedral.value = StoredDihedral(ReadNumber(fields.dihedral));
  ChangeLine(record, record.currentZMatrix, index, line, LinePlacement::FirstAtomsOnX);
  editedLine.reset();
  ClearFields();
  distanceAtom = angleAtom = dihedralAtom = std::nullopt;
}

void AtomBuilder::Delete(molData& record) {
  if (!editedLine) return;
  DeleteLine(record, record.currentZMatrix, *editedLine);
  editedLine.reset();
  ClearFields();
  distanceAtom = angleAtom = dihedralAtom = std::nullopt;
  BuildBonds(record);
}

std::array<std::string, 7> AtomBuilderRow(const ZMatrix& lines, int index) {
  const ZMatrixLine& line = lines.at(index);
  std::array<std::string, 7> row{LineLabel(lines, index + 1)};
  const auto put = [&](int column, const ZMatrixValue& value) {
    if (!value.reference) return;
    row[column] = LineLabel(lines, *value.reference);
    row[column + 1] = Sprintf("%f", value.value);
  };
  if (index >= 1) put(1, line.distance);
  if (index >= 2) put(3, line.angle);
  if (index >= 3) put(5, line.dihedral);
  return row;
}

std::array<std::string, 7> ZMatrixBuilderRow(const ZMatrix& lines, int index) {
  const ZMatrixLine& line = lines.at(index);
  std::array<std::string, 7> row{LineLabel(lines, index + 1)};
  row[2] = Sprintf("%.4f", line.distance.value);
  if (index <= 1) row[4] = Sprintf("%.2f", line.angle.value);
  if (index <= 2) row[6] = Sprintf("%.2f", line.dihedral.value);
  const auto put = [&](int column, const ZMatrixValue& value, const char* format) {
    if (!value.reference) return false;
    row[column] = LineLabel(lines, *value.reference);
    row[column + 1] = Sprintf(format, value.value);
    return true;
  };
  if (index >= 1 && put(1, line.distance, "%.4f") && index >= 2 && put(3, line.angle, "%.2f") && index >= 3) {
    put(5, line.dihedral, "%.2f");
  }
  return row;
}

}  // namespace osprey
