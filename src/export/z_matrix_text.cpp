#include "export/z_matrix_text.h"

#include "base/text.h"
#include "export/export_atoms.h"
#include "geometry/z_matrix.h"

namespace osprey {

std::optional<ZMatrix> ShownZMatrix(const molData& record) {
  const ZMatrix* lines = record.CurrentZMatrix();
  if (!lines) return std::nullopt;
  std::map<AtomId, int> listed, shown;
  for (int index = 0; index < std::ssize(*lines); ++index) {
    const ZMatrixLine& line = (*lines)[index];
    if (!std::ranges::all_of(ValuesOfRow(*lines, index), [](const ZMatrixValue& v) { return v.reference.has_value(); }))
      return std::nullopt;
    if (line.elementIndex != kGhostElement) listed[line.atom] = line.elementIndex;
  }
  for (const ExportAtom& atom : ShownAtoms(record)) {
    if (!atom.atom->IsGhost()) shown[atom.atom->id] = atom.element();
  }
  return listed == shown ? std::optional{MeasureZMatrix(record, *lines)} : std::nullopt;
}

std::vector<ZMatrixValue> ValuesOfRow(const ZMatrix& lines, int index) {
  std::vector values{lines[index].distance, lines[index].angle, lines[index].dihedral};
  values.resize(std::min(index, 3));
  return values;
}

std::string VariableName(int index, int which) {
  constexpr int kLetters = 26;
  return Sprintf("%c%c%c%d", "RWD"[which], 'A' + index % kLetters, 'A' + index / kLetters % kLetters, index + 1);
}

std::string ZMatrixRows(const ZMatrix& lines, const RowName& label, const RowName& reference) {
  std::string text;
  for (int index = 0; index < std::ssize(lines); ++index) {
    text += label(index);
    for (int which = 0; const ZMatrixValue& value : ValuesOfRow(lines, index)) {
      text += Sprintf(" %s %s%s", reference(*value.reference - 1), VariableName(index, which), which == 0 ? " " : "");
      ++which;
    }
    text += '\n';
  }
  return text;
}

ZMatrixDefinitions DefineVariables(const ZMatrix& lines, std::string_view format) {
  ZMatrixDefinitions definitions;
  for (int index = 0; index < std::ssize(lines); ++index) {
    for (int which = 0; const ZMatrixValue& value : ValuesOfRow(lines, index))
      (value.isStatic ? definitions.fixed : definitions.free) +=
          Sprintf(format, VariableName(index, which++), value.value);
  }
  return definitions;
}

}  // namespace osprey
