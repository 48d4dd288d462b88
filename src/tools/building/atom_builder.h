// Building a molecule atom by atom with the mouse: each double click on an atom picks a reference, and a question asks
// for the distance, angle or dihedral to it. The first atom goes to the origin, the second onto +x, the third into
// the xy plane, and every further one is placed from three references. Each atom becomes a line of the record's
// current Z-matrix.
//
//   AtomBuilder builder;
//   builder.fields.atomType = "C";
//   while (auto question = builder.Pick(record, atomUnderPointer)) builder.Answer(record, AskUser(*question));
#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/mol_data.h"

namespace osprey {

inline constexpr char kAtomTypeText[] = "Couldn't identify the atom type!";
inline constexpr char kPickDistanceText[] = "DoubleClick on existing atom to select atom for distance";

struct BuilderQuestion {
  std::string title;
  std::string text;
  std::string initial;
};

// The texts of the builder's seven fields.
struct AtomBuilderFields {
  std::string atomType;
  std::string distanceAtom, distance;
  std::string angleAtom, angle;
  std::string dihedralAtom, dihedral;
};

class AtomBuilder {
 public:
  AtomBuilderFields fields;
  std::string status = "DoubleClick to select type of first atom";
  int pickStep = 0;               // the reference that the next pick chooses: distance, angle, dihedral
  std::optional<int> editedLine;  // the line loaded for changing, from 0
  std::optional<AtomId> distanceAtom, angleAtom, dihedralAtom;
  double workDistance = 0, workAngle = 0;

  // One double click, on an atom or on none. Gives the question to ask, or none. Throws Error, changing nothing,
  // for an unknown element and for an atom that no line describes.
  std::optional<BuilderQuestion> Pick(molData& record, std::optional<AtomId> picked);
  // The answer to the question that Pick gave. Throws Error for a text that is no number, a distance of 0 or less and
  // an angle outside 0 to 180 degrees: the question stands, and may be answered again.
  void Answer(molData& record, const std::string& text);
  // The question was cancelled: what the pick set before it stays.
  void Cancel();

  bool LineInProgress() const { return pickStep > 0; }
  // Loads a line for changing, giving up a half-built one.
  void LoadLine(const molData& record, int index);
  // Gives the loaded line the values of its open fields and re-places it and every later line.
  void Accept(molData& record);
  // Deletes the loaded line with its atom. Throws Error, changing nothing, when another line refers to it.
  void Delete(molData& record);
  void ClearFields() { fields = {}; }

 private:
  enum class Asking { None, SecondDistance, Distance, Angle, Dihedral };
  void Reset();
  void AddLine(molData& record, ZMatrixLine line);

  Asking asking_ = Asking::None;
  std::optional<AtomId> pending_;  // the atom that the open question is about
  int element_ = 0;                // read at the pick that completes the line
};

// The list's row for a line: "A" its label, "B", "C", "D" the labels of its references, the values in "%f".
std::array<std::string, 7> AtomBuilderRow(const ZMatrix& lines, int index);
// The Z-matrix builder's row: its label, the references' labels, the distance in "%.4f", the angles in "%.2f".
std::array<std::string, 7> ZMatrixBuilderRow(const ZMatrix& lines, int index);

}  // namespace osprey
