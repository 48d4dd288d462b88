// WIEN2k's struct file, which lists every atom of the primitive cell, with the field gradients of the scf file beside
// it.
#include <map>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/lattice.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

// Atoms that are equivalent by symmetry.
struct AtomClass {
  int element = 0;
  std::vector<Vector3> positions;  // fractional
  Matrix3 localAxes;               // of the first atom, as columns
};

struct Operation {
  Matrix3 rotation;
  Vector3 translation;
};

// The zero vector comes first.
std::vector<Vector3> CentringOf(std::string_view type, const TextFileReader& lines) {
  constexpr Vector3 kA{0, 0.5, 0.5}, kB{0.5, 0, 0.5}, kC{0.5, 0.5, 0};
  if (type == "P" || type == "S" || type == "H" || type == "R") return {Vector3{}};
  if (type == "F") return {{}, kA, kB, kC};
  if (type == "B") return {{}, {0.5, 0.5, 0.5}};
  if (type == "CXY") return {{}, kC};
  if (type == "CYZ") return {{}, kA};
  if (type == "CXZ") return {{}, kB};
  lines.Fail("Expected a lattice type");
}

// Numbers in columns of ten may touch, but files edited by hand do not keep to the columns.
template <std::size_t kCount>
std::array<double, kCount> ParseColumns(const TextFileReader& lines, std::string_view text) {
  // Where the words do not give them all, the columns do.
  const std::vector<double> words = Tokens{text}.DoublesUntilWord();
  std::array<double, kCount> values{};
  for (std::size_t i = 0; i < kCount; ++i)
    values[i] = words.size() >= kCount ? words[i] : RequireDouble(lines, Field(text, 10 * i, 10), "A column");
  return values;
}

// The lengths are in bohr whatever the line before says. Positions refer to the conventional cell, except that an R
// lattice has hexagonal constants and rhombohedral positions.
CellRecord ParseCell(const TextFileReader& lines, const std::string& type) {
  const auto [a, b, c, alpha, beta, gamma] = ParseColumns<6>(lines, lines.Line());
  const auto angle = [](double degrees) { return degrees == 0 ? 90 : degrees; };
  const CellConstants constants{a * kAngstromPerBohr, b * kAngstromPerBohr, c * kAngstromPerBohr,
                                angle(alpha),         angle(beta),          angle(gamma)};
  CellRecord cell{BuildLatticeTypeMatrix(type == "H" || type == "R" ? type : "P", constants)};
  cell.latticeLetters = type;
  return cell;
}

Vector3 ReadPosition(TextFileReader& lines) {
  const std::string_view line = lines.Require("the last atom");
  const auto coordinate = [&](std::string_view key) { return RequireFraction(Tokens{After(line, key), "YZ"}.Next()); };
  return {coordinate("X="), coordinate("Y="), coordinate("Z=")};
}

AtomClass ReadAtomClass(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  AtomClass atoms{.positions = {ReadPosition(lines)}};
  lines.Require("the multiplicity");
  const int multiplicity = LineNumbers{lines, After(lines.Line(), "MULT="), {}}.Int("MULT");
  while (std::ssize(atoms.positions) < multiplicity) atoms.positions.push_back(ReadPosition(lines));

  // "Fe1        NPT=  781  R0=0.00005000 RMT=    2.0000   Z: 26.0"; the charge and the radius may be left out.
  const std::string_view line = lines.Require("the name of an atom");
  const auto numberAfter = [&](std::string_view key, std::string_view what) -> std::optional<double> {
    if (!Contains(line, key)) return std::nullopt;
    return LineNumbers{lines, After(line, key), {}}.Double(what);
  };
  const std::optional<double> charge = numberAfter("Z:", "The nuclear charge");
  atoms.element = charge ? ElementOfNumber(context, std::round(*charge)) : context.ElementOf(Field(line, 0, 2));
  if (const std::optional<double> radius = numberAfter("RMT=", "The muffin-tin radius"))
    context.record.secondRadii[atoms.element] = *radius * kAngstromPerBohr;

  for (Vector3& row : atoms.localAxes.rows) {
    const std::string_view text = lines.Require("the local rotation matrix");
    const auto [x, y, z] =
        ParseColumns<3>(lines, Contains(text, ":") ? After(text, ":") : Field(text, 20, text.size()));
    row = {x, y, z};
  }
  return atoms;
}

// Each is three lines of "3I2,F11.8" and one with its number. A file that is not initialised has none.
std::vector<Operation> ReadOperations(TextFileReader& lines) {
  std::vector<Operation> operations;
  if (!lines.SkipTo("NUMBER OF SYMMETRY")) return operations;
  for (int count = LineNumbers{lines}.Int("The count of symmetry operations"); count > 0; --count) {
    Operation& operation = operations.emplace_back();
    for (int row = 0; row < 3; ++row) {
      lines.Require("the last symmetry operation");
      LineNumbers tokens{lines};
      operation.rotation[row] = tokens.Vector("A column of a rotation");
      operation.translation[row] = tokens.Double("A translation");
    }
    lines.Skip(1, "the last symmetry operation");
  }
  return operations;
}

// The tensors of the last cycle in the atoms' local axes, in 1e21 V/m^2, by the number of the class. After the line
// ":EFG001:" come three rows with the tensor on the left and its diagonal form on the right.
std::map<int, Matrix3> ReadFieldGradients(const Path& file) {
  std::map<int, Matrix3> tensors;
  TextFileReader lines{file};
  while (lines.SkipTo(":EFG")) {
    const std::optional<int> number = ParseInt(Before(After(lines.Line(), ":EFG"), ":"));
    Matrix3 tensor;
    int rows = 0;
    while (number && rows < 3 && lines.ReadNextLine() && !lines.Line().starts_with(':')) {
      // Rows of six numbers; the lines of labels between them are passed over.
      const std::vector<double> values = Tokens{lines.Line()}.DoublesUntilWord();
      if (values.size() == 6) tensor[rows++] = {values[0], values[1], values[2]};
    }
    if (rows == 3) tensors[*number] = tensor;
    if (number && rows < 3 && !lines.AtEnd()) lines.Unread();
  }
  return tensors;
}

EfgEntry ArrowsOf(const Matrix3& tensor) {
  const EigenSystem system = SolveSymmetric(tensor);
  EfgEntry entry;
  for (int axis = 0; axis < 3; ++axis) entry.axes[axis] = system.vectors[axis] * system.values[axis];
  std::ranges::stable_sort(entry.axes, {}, &Vector3::Length);
  entry.major = entry.axes[2];
  return entry;
}

// The Cartesian rotation that takes the first atom of a class to the one at `position`.
std::optional<Matrix3> RotationTo(const Vector3& position, const AtomClass& atoms,
                                  const std::vector<Operation>& operations, const std::vector<Vector3>& centring,
                                  const CellRecord& cell) {
  if (position == atoms.positions[0]) return Matrix3::Identity();
  for (const Operation& operation : operations) {
    for (const Vector3& translation : centring) {
      const Vector3 offset = operation.rotation * atoms.positions[0] + operation.translation + translation - position;
      if (offset.DistanceTo(Round(offset)) < 1e-4)
        return cell.Vectors().Transposed() * operation.rotation * cell.Inverse().Transposed();
    }
  }
  return std::nullopt;
}

// The second line may end with the group's number and symbol, straight after the atom count of columns 28 to 30.
int SpaceGroupNumber(const TextFileReader& lines) {
  const std::string_view text = Field(lines.Line(), 30, lines.Line().size());
  if (IsBlank(text)) return 0;
  const std::optional<int> number = Tokens{text, "_"}.TryInt();
  if (!number) lines.Fail(Sprintf("\"%s\" does not begin with the number of a space group", ToUtf8(Trim(text))));
  return *number;
}

void ReadWien2kStructLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  lines.Skip(1, "the title");
  const std::string header{lines.Require("the lattice type")};
  const int groupNumber = SpaceGroupNumber(lines);
  const std::string type{Trim(Field(header, 0, 4))};
  const std::vector<Vector3> centring = CentringOf(type, lines);
  const int classCount = RequireInt(lines, Field(header, 27, 3), "The count of atom classes");
  lines.Skip(1, "the cell");
  lines.Require("the cell");
  const CellRecord cell = ParseCell(lines, type);
  std::vector<AtomClass> classes;
  while (std::ssize(classes) < classCount) classes.push_back(ReadAtomClass(context));
  if (lines.ReadNextLine()) {
    if (Trim(lines.Line()).starts_with("ATOM"))
      lines.Fail(Sprintf("The second line counts %d atoms, but more are listed", classCount));
    lines.Unread();
  }

  const std::optional<Path> scfFile = context.FindCompanion(context.file.filename().replace_extension(".scf"));
  const std::map<int, Matrix3> gradients = scfFile ? ReadFieldGradients(*scfFile) : std::map<int, Matrix3>{};
  const std::vector<Operation> operations = gradients.empty() ? std::vector<Operation>{} : ReadOperations(lines);

  context.SetCell(cell);
  for (int number = 0; const AtomClass& atoms : classes) {
    const auto gradient = gradients.find(++number);
    for (const Vector3& position : atoms.positions) {
      std::vector<EfgEntry> efg;
      if (const auto rotation = RotationTo(position, atoms, operations, centring, cell);
          rotation && gradient != gradients.end()) {
        const Matrix3 axes = *rotation * atoms.localAxes;
        efg.push_back(ArrowsOf(axes * gradient->second * axes.Transposed()));
      }
      for (const Vector3& translation : centring) {
        AtomRecord& atom = context.AddBaseAtom(atoms.element, position + translation);
        if (!efg.empty()) atom.MutableExtras().efg = efg;
      }
    }
  }
  if (!gradients.empty()) context.AddInfo("Electric field gradients found");
  AdoptSpaceGroup(context, groupNumber);
}

}  // namespace

void ReadWien2kStruct(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadWien2kStructLines(context); });
}

}  // namespace osprey
