#include "symmetry/standard_cell.h"

extern "C" {
#include <spglib.h>
}

#include <cmath>
#include <memory>

#include "geometry/lattice.h"

namespace osprey {
namespace {

using Dataset = std::unique_ptr<SpglibDataset, decltype(&spg_free_dataset)>;

// No crystal has planes of lattice points closer than this. spglib finds nothing in far thinner cells, and crashes
// in some.
constexpr double kThinnestCell = 0.25;  // angstrom

bool IsThin(const CellRecord& cell) {
  for (int axis = 0; axis < 3; ++axis) {
    if (1 / cell.Inverse().Column(axis).Length() < kThinnestCell) return true;
  }
  return false;
}

template <class Number>
Vector3 ToVector(const Number (&v)[3]) {
  return {1.0 * v[0], 1.0 * v[1], 1.0 * v[2]};
}

template <class Number>
Matrix3 ToMatrix(const Number (&m)[3][3]) {
  return {ToVector(m[0]), ToVector(m[1]), ToVector(m[2])};
}

// The same lattice points in a Niggli-reduced cell, and the atoms in its fractional coordinates. spglib measures its
// accuracy in the cell it is given, and for a long, oblique cell it can ask for gigabytes for the standard cell of a
// few atoms; in the reduced cell it does not. The given cell when the reduction fails.
CellContent Reduced(const CellContent& content) {
  const std::optional<Matrix3> vectors = NiggliReduced(content.cell.Vectors());
  if (!vectors) return content;
  CellContent reduced{content.cell, content.atoms};
  reduced.cell.SetVectors(*vectors);
  const std::optional<Matrix3> toReduced = Invert3x3(reduced.cell.Vectors().Transposed());
  if (!toReduced) return content;
  Matrix3 fromGiven = *toReduced * content.cell.Vectors().Transposed();
  for (Vector3& row : fromGiven.rows) row = {std::round(row.x), std::round(row.y), std::round(row.z)};
  for (AtomRecord& atom : reduced.atoms) atom.SetPosition(0, WrapIntoCell(fromGiven * atom.GetPosition(0)));
  return reduced;
}

// spglib holds lattice vectors as columns.
Dataset AskSpglib(const CellContent& content, double accuracy) {
  const int count = static_cast<int>(content.atoms.size());
  double lattice[3][3];
  const auto positions = std::make_unique<double[][3]>(count);
  for (int axis = 0; axis < 3; ++axis) {
    for (int vector = 0; vector < 3; ++vector) lattice[axis][vector] = content.cell.Vectors()[vector][axis];
    for (int atom = 0; atom < count; ++atom) positions[atom][axis] = content.atoms[atom].GetPosition(0)[axis];
  }
  return {spg_get_dataset(lattice, positions.get(), AtomTypes(content.atoms).data(), count, accuracy),
          spg_free_dataset};
}

std::optional<SpaceGroupSetting> SettingOfHallNumber(int hallNumber) {
  constexpr int kMostOperations = 192;
  int rotations[kMostOperations][3][3];
  double translations[kMostOperations][3];
  std::vector<SymOp> operations(spg_get_symmetry_from_database(rotations, translations, hallNumber));
  for (std::size_t i = 0; i < operations.size(); ++i) {
    operations[i] = SymOp::From(ToMatrix(rotations[i]), ToVector(translations[i])).value();
  }
  return FindSettingOfOperations(operations);
}

// Tensors and arrows stay behind: the atom may stand for any of its images, and the cell is turned.
AtomRecord WithoutDirections(const AtomRecord& source, const Vector3& position) {
  AtomRecord atom{source.element, position};
  atom.label = source.label;
  atom.siteClass = source.siteClass;
  atom.occupancy = source.occupancy;
  if (source.Extras().mass) atom.MutableExtras().mass = source.Extras().mass;
  atom.kind = source.kind;
  for (const AtomValue kind : kAtomValues) {
    if (source.Values(kind).Covers(0)) atom.SetValue(kind, 0, source.GetValue(kind, 0));
  }
  return atom;
}

}  // namespace

std::optional<Matrix3> NiggliReduced(const Matrix3& vectors) {
  double lattice[3][3];
  for (int axis = 0; axis < 3; ++axis) {
    for (int vector = 0; vector < 3; ++vector) lattice[axis][vector] = vectors[vector][axis];
  }
  constexpr double kReductionAccuracy = 1e-5;  // relative to the lengths
  if (!spg_niggli_reduce(lattice, kReductionAccuracy)) return std::nullopt;
  const Matrix3 reduced = ToMatrix(lattice).Transposed();
  return reduced.Determinant() * vectors.Determinant() < 0 ? reduced * -1 : reduced;
}

std::optional<SpaceGroupSuggestion> FindStandardCell(const CellContent& given, double accuracy) {
  if (IsThin(given.cell)) return std::nullopt;
  const CellContent content = Reduced(given);
  const Dataset found = AskSpglib(content, accuracy);
  if (!found) return std::nullopt;
  const std::optional<SpaceGroupSetting> setting = SettingOfHallNumber(found->hall_number);
  const std::optional<Matrix3> toGiven = Invert3x3(ToMatrix(found->transformation_matrix));
  if (!setting || !toGiven) return std::nullopt;

  SpaceGroupSuggestion suggestion{.isStandardCell = true};
  const Matrix3 toCartesian = content.cell.Vectors().Transposed() * *toGiven;
  suggestion.toStructure = Matrix4::Affine(toCartesian, toCartesian * -ToVector(found->origin_shift));
  suggestion.content.cell.SetVectors(ToMatrix(found->std_lattice).Transposed());
  suggestion.content.cell.setting = *setting;

  std::vector<int> sourceOfPrimitive(found->n_atoms);
  for (int atom = found->n_atoms - 1; atom >= 0; --atom) sourceOfPrimitive[found->mapping_to_primitive[atom]] = atom;
  for (int atom = 0; atom < found->n_std_atoms; ++atom) {
    const AtomRecord& source = content.atoms[sourceOfPrimitive[found->std_mapping_to_primitive[atom]]];
    suggestion.content.atoms.push_back(WithoutDirections(source, WrapIntoCell(ToVector(found->std_positions[atom]))));
  }
  return suggestion;
}

}  // namespace osprey
