#include "tools/building/present_atoms_z_matrix.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/measure.h"

namespace osprey {
namespace {

using Neighbours = std::vector<std::vector<int>>;  // by atom index, ascending

Neighbours BondedAtoms(const molData& record) {
  std::unordered_map<AtomId, int> indexOf;
  for (int i = 0; i < record.atoms.size(); ++i) indexOf[record.atoms[i].id] = i;
  Neighbours bonded(record.atoms.size());
  for (const BondRecord& bond : record.CurrentStep().bonds) {
    const auto one = indexOf.find(bond.atom1), two = indexOf.find(bond.atom2);
    if (one == indexOf.end() || two == indexOf.end() || one->second == two->second) continue;
    bonded[one->second].push_back(two->second);
    bonded[two->second].push_back(one->second);
  }
  for (std::vector<int>& list : bonded) std::ranges::sort(list);
  return bonded;
}

// The lowest-indexed atom before `before` that is bonded to `atom` and is none of `other`.
std::optional<int> FirstBondedBefore(const Neighbours& bonded, int atom, int before, std::array<int, 2> other = {-1, -1}) {
  for (int partner : bonded[atom]) {
    if (partner >= before) break;
    if (partner != other[0] && partner != other[1]) return partner;
  }
  return std::nullopt;
}

// References (atom indices) of the atom at `index`, the k-th present one, along the bonds.
std::array<int, 3> AlongBonds(const Neighbours& bonded, int index) {
  const int a = FirstBondedBefore(bonded, index, index).value_or(index - 1);
  const int b = FirstBondedBefore(bonded, a, index, {a, a}).value_or(index - 2 == a ? index - 1 : index - 2);
  std::optional<int> c = FirstBondedBefore(bonded, b, index, {a, b});
  for (int scan = index - 1; !c && scan >= 0; --scan) {
    if (scan != a && scan != b) c = scan;
  }
  return {a, b, c.value_or(0)};
}

}  // namespace

void BuildShownAtomsZMatrix(molData& record, ZMatrixReferences choice) {
  const int frame = record.Frame();
  const bool withBonds = choice == ZMatrixReferences::AlongBonds && !record.CurrentStep().bonds.empty();
  const Neighbours bonded = withBonds ? BondedAtoms(record) : Neighbours{};
  std::unordered_map<int, int> lineOfAtom;  // atom index to line number, from 1
  std::vector<int> present;                 // atom indices, in order
  ZMatrix lines;
  for (int index = 0; index < record.atoms.size(); ++index) {
    const AtomRecord& atom = record.atoms[index];
    if (!atom.IsShown(frame)) continue;
    present.push_back(index);
    lineOfAtom[index] = static_cast<int>(present.size());
    ZMatrixLine& line = lines.emplace_back(ZMatrixLine{.elementIndex = atom.element, .atom = atom.id});
    const std::size_t k = present.size();
    if (k == 1) continue;
    std::array<int, 3> references{};
    if (k <= 3) {
      references = {present[k - 2], present[0], present[0]};
    } else {
      references = withBonds ? AlongBonds(bonded, index) : std::array{present[2], present[1], present[0]};
    }
    const int needed = k == 2 ? 1 : k == 3 ? 2 : 3;
    bool found = true;
    for (int r = 0; r < needed; ++r) found = found && lineOfAtom.contains(references[r]);
    if (!found) continue;
    const auto at = [&](int r) { return record.atoms[references[r]].GetPosition(frame); };
    const Vector3 position = atom.GetPosition(frame);
    line.distance = {.value = position.DistanceTo(at(0)), .reference = lineOfAtom[references[0]]};
    if (needed >= 2) line.angle = {.value = AngleDegrees(position, at(0), at(1)), .reference = lineOfAtom[references[1]]};
    if (needed == 3) {
      line.dihedral = {.value = DihedralDegrees(position, at(0), at(1), at(2)),
                       .reference = lineOfAtom[references[2]]};
    }
  }
  record.currentZMatrix = static_cast<int>(record.zMatrices.size());
  record.zMatrices.push_back(std::move(lines));
}

}  // namespace osprey
