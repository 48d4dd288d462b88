#include "readers/vasp/phonopy.h"

#include <algorithm>
#include <cmath>

#include "base/line_numbers.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"

namespace osprey {
namespace {

// Of the line read last, or of `line`, a part of it.
double NumberAfterColon(const TextFileReader& lines, std::string_view line, std::string_view what) {
  return LineNumbers{lines, After(line, ":"), {}}.Double(what);
}
LineNumbers InBrackets(const TextFileReader& lines) { return LineNumbers{lines, After(lines.Line(), "["), ",]"}; }

// For each atom a heading, then x, y and z on a line each. phonopy's YAML numbers the headings ("- # atom 2") and
// writes each row in brackets: a heading or a row lost or repeated would give the atoms after it the rows of others.
std::vector<Vector3> ReadDisplacements(TextFileReader& lines, const molData& record, bool numbered) {
  std::vector<Vector3> displacements;
  for (const AtomRecord& atom : record.atoms) {
    const std::string_view heading = lines.Require("the end of an eigenvector");
    const int atomNumber = static_cast<int>(displacements.size()) + 1;
    if (numbered && Tokens{After(heading, "# atom")}.TryInt() != atomNumber)
      lines.Fail(Sprintf("The eigenvector's heading of atom %d is \"%s\"", atomNumber, std::string{Trim(heading)}));
    Vector3 vector;
    for (int axis = 0; axis < 3; ++axis) {
      const std::string_view line = lines.Require("the end of an eigenvector");
      // phonopy's row is "[ real, imaginary ]": with one of them lost, the imaginary part would be taken for the real.
      vector[axis] = Contains(line, "[") ? InBrackets(lines).Exactly(2, "A displacement")[0]
                                         : LineNumbers{lines}.Double("A displacement");
    }
    const double mass = atom.GetMass(record.elements);
    displacements.push_back(mass > 0 ? vector / std::sqrt(mass) : vector);
  }
  // The file may be that of another cell than the structure's.
  if (lines.ReadNextLine()) {
    if (Contains(lines.Line(), "# atom")) lines.Fail("The eigenvectors have more atoms than the structure");
    if (numbered && Trim(lines.Line()).starts_with("- ["))
      lines.Fail(Sprintf("The eigenvector has more than three rows for atom %d", displacements.size()));
    lines.Unread();
  }
  return displacements;
}

std::size_t StructureAtoms(const molData& record) {
  return static_cast<std::size_t>(std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage));
}

VibrationSet& CurrentSet(std::vector<VibrationSet>& sets, const FrequencyFactors& factors) {
  return sets.empty() ? sets.emplace_back(VibrationSet{.name = "Vibset", .factors = factors}) : sets.back();
}

// The eigenvalues are in eV / (angstrom^2 amu): their root times kTerahertzPerVaspUnit is in THz.
std::vector<VibrationSet> ReadFrophoLayout(TextFileReader& lines, const molData& record) {
  constexpr FrequencyFactors factors{kTerahertzPerVaspUnit / kTerahertzPerWavenumber,
                                     kTerahertzPerVaspUnit * kMilliEvPerTerahertz, kTerahertzPerVaspUnit};
  std::vector<VibrationSet> sets;
  while (lines.ReadNextLine()) {
    const std::string_view line = lines.Line();
    if (Contains(line, "point:")) sets.push_back({.name = ToUtf8(line), .factors = factors});
    if (!Contains(line, "eigenfunction:")) continue;
    const double eigenvalue = NumberAfterColon(lines, After(line, ":"), "The eigenvalue");
    const int number = Tokens{line, ":"}.TryInt().value_or(0);
    CurrentSet(sets, factors)
        .modes.push_back({.number = number,
                          .frequency = std::copysign(std::sqrt(std::abs(eigenvalue)), eigenvalue),
                          .intensity = 1,
                          .displacements = ReadDisplacements(lines, record, false)});
  }
  return sets;
}

// One set a q-point, with the frequencies as printed. Of a mesh (mesh.yaml), more than 20 q-points give the first; and
// as phonopy writes every band of every q-point it counts, a q-point of another number of modes than three an atom,
// or fewer q-points than its count, lost some.
std::vector<VibrationSet> ReadYamlLayout(TextFileReader& lines, const molData& record, bool isMesh) {
  constexpr int kManyPoints = 20;
  std::vector<VibrationSet> sets;
  bool onlyFirst = false;
  std::optional<double> pointCount;
  const auto requireAllModes = [&] {
    const std::size_t modes = 3 * StructureAtoms(record);
    if (isMesh && !sets.empty() && sets.back().modes.size() != modes)
      lines.Fail(Sprintf("q-point %d has %d modes, the %d atoms have %d", sets.size(), sets.back().modes.size(),
                         StructureAtoms(record), modes));
  };
  while (lines.ReadNextLine()) {
    const std::string_view line = lines.Line();
    if (Contains(line, "nqpoint:")) {
      pointCount = NumberAfterColon(lines, line, "nqpoint");
      onlyFirst = isMesh && *pointCount > kManyPoints;
    } else if (line.starts_with("natom:")) {
      // The modes of another cell (the primitive one, or the unit cell beside a supercell) would move other atoms.
      const int atoms = LineNumbers{lines, After(line, ":"), {}}.Int("natom");
      if (atoms < 0 || static_cast<std::size_t>(atoms) != StructureAtoms(record))
        lines.Fail(Sprintf("The modes are of %d atoms, the structure has %d", atoms, StructureAtoms(record)));
    } else if (Contains(line, "q-position:")) {
      if (isMesh && !pointCount) lines.Fail("The modes give no count of their q-points (nqpoint) before the first");
      requireAllModes();
      if (onlyFirst && !sets.empty()) return sets;
      sets.push_back({.name = ToUtf8(line), .factors = kFromTerahertz});
    } else if (Contains(line, "frequency:")) {
      std::vector<VibrationMode>& modes = CurrentSet(sets, kFromTerahertz).modes;
      modes.push_back({.number = static_cast<int>(modes.size()) + 1,
                       .frequency = NumberAfterColon(lines, line, "The frequency"),
                       .intensity = 1});
    } else if (Contains(line, "eigenvector:") && !sets.empty() && !sets.back().modes.empty()) {
      // A mode's second eigenvector is the next mode's, whose frequency was lost.
      if (!sets.back().modes.back().displacements.empty())
        lines.Fail(Sprintf("Mode %d has a second eigenvector", sets.back().modes.size()));
      sets.back().modes.back().displacements = ReadDisplacements(lines, record, true);
    } else if (Contains(line, "# atom")) {
      lines.Fail("The rows of an eigenvector stand without its heading (eigenvector:)");
    }
  }
  requireAllModes();
  if (isMesh && !onlyFirst && pointCount && static_cast<double>(sets.size()) != *pointCount)
    lines.Fail(Sprintf("The file ends after %d of its %g q-points", sets.size(), *pointCount));
  return sets;
}

void ConvertToTerahertz(VibrationSet& set, double factor, const std::string& printedUnit) {
  for (VibrationMode& mode : set.modes) {
    mode.frequency *= factor;
    mode.name = printedUnit;
  }
}

// Three rows below "- # atom 1", or "- [ xx, yy, zz, yz, xz, xy ] # atom 1".
TensorRecord ReadTensor(TextFileReader& lines) {
  if (Contains(lines.Line(), "- # atom")) {
    TensorRecord tensor;
    for (Vector3& row : tensor.rows) {
      lines.Require("the end of a matrix");
      row = InBrackets(lines).Vector("A component of the matrix");
    }
    return tensor;
  }
  LineNumbers tokens = InBrackets(lines);
  const Vector3 diagonal = tokens.Vector("A component of the matrix"), off = tokens.Vector("A component of the matrix");
  return {{diagonal.x, off.z, off.y}, {off.z, diagonal.y, off.x}, {off.y, off.x, diagonal.z}};
}

}  // namespace

std::vector<VibrationSet> ReadPhonopyEigenvectors(const Path& path, const molData& record) {
  TextFileReader lines{path};
  const std::string_view first = lines.Require("the first mode");
  const bool isFropho = Contains(first, "point:") && !Contains(first, "nqpoint:");
  lines.Rewind();
  std::vector<VibrationSet> sets;
  if (isFropho) {
    sets = ReadFrophoLayout(lines, record);
  } else {
    const std::string name = path.filename().string();
    const auto [unit, factor] = Contains(name, "mev")   ? std::pair{"mev", 1 / kMilliEvPerTerahertz}
                                : Contains(name, "thz") ? std::pair{"THz", 1.0}
                                : Contains(name, "cm")  ? std::pair{"cm-1", kTerahertzPerWavenumber}
                                                        : std::pair{"ukwn", kTerahertzPerVaspUnit};
    sets = ReadYamlLayout(lines, record, false);
    for (VibrationSet& set : sets) ConvertToTerahertz(set, factor, unit);
  }
  // A file that gives no mode is not shown as sets of none, and leaves the files of the other units their turn.
  if (std::ranges::all_of(sets, [](const VibrationSet& set) { return set.modes.empty(); })) {
    lines.Fail("it gives no phonon modes");
  }
  return sets;
}

// The file does not give its unit. phonopy writes THz unless it is given another conversion factor, so THz it is, and
// the set's name says so.
VibrationSet ReadPhonopyFrequencies(const Path& path, const molData& record) {
  TextFileReader lines{path};
  VibrationSet all{.name = ToUtf8(path.filename().string()) + ", frequencies in THz", .factors = kFromTerahertz};
  for (VibrationSet& set : ReadYamlLayout(lines, record, true))
    std::ranges::move(set.modes, std::back_inserter(all.modes));
  // A file that gives no mode is not shown as a set of none.
  if (all.modes.empty()) lines.Fail("it gives no phonon modes");
  for (int number = 0; VibrationMode & mode : all.modes) mode.number = ++number;
  ConvertToTerahertz(all, 1, "THz");
  return all;
}

bool IsOfAnotherCell(const Path& path, const molData& record) {
  TextFileReader lines{path};
  while (lines.ReadNextLine() && !lines.Line().starts_with("phonon:")) {
    if (!lines.Line().starts_with("natom:")) continue;
    const std::optional<int> atoms = Tokens{After(lines.Line(), ":")}.TryInt();
    return atoms && *atoms >= 0 && static_cast<std::size_t>(*atoms) != StructureAtoms(record);
  }
  return false;
}

void ReadThermalDisplacements(const Path& path, molData& record) {
  std::vector<std::vector<TensorRecord>> tensors(record.atoms.size());
  const std::size_t structureAtoms = StructureAtoms(record);
  std::size_t atomCount = 0, next = 0;
  bool counted = false;
  // phonopy follows each temperature's Cartesian matrices with those on the cell's axes (displacement_matrices_cif),
  // numbered alike: those are no atom's Cartesian matrix.
  bool cartesian = false;
  std::vector<double> temperatures;
  TextFileReader lines{path};
  // Each temperature gives every atom its matrix; an atom without one would take another temperature's.
  // So do those on the cell's axes, where a temperature has them: without, a file cut inside them would read as whole.
  std::optional<std::size_t> onAxes;  // the matrices on the cell's axes read of the temperature, after their heading
  bool axesGiven = false;             // the temperatures before had them, so this one must too
  const auto requireAxes = [&] {
    if (axesGiven && !temperatures.empty() && !onAxes)
      lines.Fail(Sprintf("The matrices at %g K lack those on the cell's axes that the others have", temperatures.back()));
    axesGiven |= onAxes.has_value();
  };
  const auto requireWholeBlock = [&] {
    if (!temperatures.empty() && next < atomCount) {
      lines.Fail(Sprintf("The matrices at %g K end after %d of the %d atoms", temperatures.back(), next, atomCount));
    }
    if (!temperatures.empty() && onAxes && *onAxes < atomCount) {
      lines.Fail(Sprintf("The matrices on the cell's axes at %g K end after %d of the %d atoms", temperatures.back(),
                         *onAxes, atomCount));
    }
  };
  while (lines.ReadNextLine()) {
    const std::string_view line = lines.Line();
    if (Contains(line, "natom:")) {
      atomCount = std::max(0, LineNumbers{lines, After(line, ":"), {}}.Int("natom"));
      // The file may be that of another cell than the structure's, whose atoms would take the matrices of others.
      if (atomCount != structureAtoms)
        lines.Fail(Sprintf("The matrices are of %d atoms, the structure has %d", atomCount, structureAtoms));
      counted = true;
    } else if (Contains(line, "temperature:")) {
      // Without the count, no temperature could be told to reach every atom.
      if (!counted) lines.Fail("The matrices give no count of their atoms (natom) before their first temperature");
      requireWholeBlock();
      requireAxes();
      temperatures.push_back(NumberAfterColon(lines, line, "The temperature"));
      next = 0;
      onAxes.reset();
      cartesian = true;
    } else if (Trim(line) == "displacement_matrices_cif:") {
      requireWholeBlock();
      if (onAxes) lines.Fail(Sprintf("The matrices at %g K are given twice on the cell's axes", temperatures.back()));
      cartesian = false;
      onAxes = 0;
    } else if (Trim(line) == "displacement_matrices:") {
      cartesian = true;
    } else if (temperatures.empty() && (Contains(line, "- # atom") || Contains(line, "] # atom"))) {
      // The first temperature's line lost: its matrices would be passed over, and the file begin at the next.
      lines.Fail("A matrix stands before the first temperature");
    } else if (cartesian && (Contains(line, "- # atom") || Contains(line, "] # atom"))) {
      // Each row is numbered: a row lost or repeated would give the atoms after it the matrices of others, and the
      // rows of a temperature whose line was lost would be taken for more atoms of the one before.
      if (next == atomCount)
        lines.Fail(Sprintf("The matrices at %g K hold more than their %d atoms", temperatures.back(), atomCount));
      const std::optional<int> number = Tokens{After(line, "# atom")}.TryInt();
      if (number != static_cast<int>(next + 1))
        lines.Fail(Sprintf("The matrix of atom %d at %g K is numbered \"%s\"", next + 1, temperatures.back(),
                           std::string{Trim(After(line, "# atom"))}));
      const TensorRecord tensor = ReadTensor(lines);
      if (next < tensors.size()) tensors[next].push_back(tensor);
      ++next;
    } else if (!cartesian && onAxes && (Contains(line, "- # atom") || Contains(line, "] # atom"))) {
      if (*onAxes == atomCount)
        lines.Fail(Sprintf("The matrices on the cell's axes at %g K hold more than their %d atoms",
                           temperatures.back(), atomCount));
      if (Tokens{After(line, "# atom")}.TryInt() != static_cast<int>(*onAxes + 1))
        lines.Fail(Sprintf("The matrix on the cell's axes of atom %d at %g K is numbered \"%s\"", *onAxes + 1,
                           temperatures.back(), std::string{Trim(After(line, "# atom"))}));
      ReadTensor(lines);
      ++*onAxes;
    }
  }
  requireWholeBlock();
  requireAxes();
  if (temperatures.empty()) lines.Fail("The file holds no temperature's matrices");
  for (int i = 0; i < record.atoms.size(); ++i) {
    if (!tensors[i].empty() || record.atoms[i].HasExtras())
      record.atoms[i].MutableExtras().tensors = std::move(tensors[i]);
  }
  record.tensorTemperatures = std::move(temperatures);
}

}  // namespace osprey
