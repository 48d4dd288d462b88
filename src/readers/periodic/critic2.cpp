// CRITIC2's report: the atoms of the unit cell and the cell's matrix. Every cube file beside it is offered as a grid.
#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/outline.h"
#include "geometry/steps.h"
#include "readers/molecular/cube.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

// "x y z name", or in later versions "n x y z [species] name Z", up to an empty line.
void ReadAtoms(ReaderContext& context, std::optional<int> count) {
  TextFileReader& lines = context.lines;
  context.record.CurrentStep().baseAtoms.clear();
  std::size_t columns = 0;  // of the first row
  int rows = 0;
  while (lines.ReadNextLine() && !IsBlank(lines.Line())) {
    const std::string_view line = StripComment(lines.Line(), "#");
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;
    // A number cut out of a row would take the next column for a coordinate.
    if (columns == 0) columns = words.size();
    if (words.size() != columns)
      lines.Fail(Sprintf("The atom's row has %d columns, and the first %d", words.size(), columns));
    LineNumbers tokens{lines, line, {}};
    ++rows;
    // Numbered rows: one lost or given twice would give the sites after it other elements.
    if (words.size() >= 5 && Tokens{words[3]}.TryDouble()) RequireRowNumber(lines, tokens.Words().TryInt(), rows);
    const Vector3 fractional = tokens.Vector("A coordinate");
    while (tokens.Words().TryInt()) continue;  // the species number
    context.AddBaseAtom(context.ElementOf(tokens.Word()), fractional);
  }
  if (count && rows != *count) lines.Fail(Sprintf("The cell has %d atoms, and the list %d", *count, rows));
}

// The matrix is printed in the program's working unit, bohr, and the report also states the cell's lengths in
// angstrom. Only when the two show that unit are the vectors converted; without the lengths they stay as printed,
// unless the matrix's heading names bohr, as later versions do: "(xcar = B * xcrys, bohr)".
Matrix3 InAngstrom(const Matrix3& vectors, const std::optional<Vector3>& lengths, bool namedBohr) {
  if (!lengths) return namedBohr ? vectors * kAngstromPerBohr : vectors;
  constexpr double kTolerance = 1e-3;  // relative; the lengths have four decimals
  for (int axis = 0; axis < 3; ++axis) {
    const double stated = (*lengths)[axis], printed = vectors[axis].Length() * kAngstromPerBohr;
    if (!(std::abs(printed - stated) <= kTolerance * stated)) return vectors;
  }
  return vectors * kAngstromPerBohr;
}

void ReadCritic2FileLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::optional<Matrix3> vectors;
  std::optional<Vector3> lengths;  // angstrom
  std::optional<int> atomCount;
  bool namedBohr = false;
  while (lines.ReadNextLine()) {
    if (Contains(lines.Line(), "+ List of atoms in the unit cell (cryst")) {
      ReadAtoms(context, atomCount);
    } else if (Contains(lines.Line(), "Number of atoms in the unit cell:")) {
      atomCount = RequireInt(lines, Trim(After(lines.Line(), ":")), "The atom count");
    } else if (ContainsIgnoringCase(lines.Line(), "crys to car (xcar = B * xcrys")) {
      // xcar = B xcrys: the cell's vectors are the columns.
      namedBohr = Contains(ToLower(lines.Line()), ", bohr)");
      vectors = ReadVectorLines(lines, "the matrix of the cell").Transposed();
    } else if (Contains(lines.Line(), "Lattice parameters (ang):")) {
      lengths = LineNumbers{lines, After(lines.Line(), ":"), {}}.Vector("A lattice parameter");
    }
  }
  if (!vectors) throw Error{"The report has no matrix of the cell."};
  context.SetCell(CellRecord{InAngstrom(*vectors, lengths, namedBohr)});
  FinishCrystal(context);
  AddCubesOfFolder(context, GridType::GaussianCube);
  AddModuleLines(context);
}

}  // namespace

void ReadCritic2File(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadCritic2FileLines(context); });
}

std::vector<IsoDataSet> LoadCritic2Grid(const GridSource& source, const molData&, const Progress& progress) {
  TextFileReader lines{source.file};
  const CubeHeader header = ParseCubeHeader(lines);
  return ReadCubeGridValues(lines, header, progress);
}

void TakeStructureOfCube(const GridSource& source, molData& record) {
  TextFileReader lines{source.file};
  const CubeHeader header = ParseCubeHeader(lines);
  if (header.atoms.empty()) return;
  CellRecord cell{header.box.edges};
  cell.shift = header.box.origin;
  // The cube's atoms take the element, core charge and place of the record's first ones; atoms beyond its list stay.
  std::vector<AtomRecord> atoms;
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.isLatticeImage) atoms.push_back(atom);
  }
  for (std::size_t i = 0; i < header.atoms.size(); ++i) {
    AtomRecord& atom = i < atoms.size() ? atoms[i] : atoms.emplace_back();
    atom.element = header.atoms[i].element;
    atom.coreCharge = header.coreCharges[i];
    atom.SetPosition(record.Frame(), header.atoms[i].position);
  }

  record.cell = std::move(cell);
  record.CurrentStep().baseAtoms.clear();
  record.ReplaceAtoms(std::move(atoms));
  RenumberAtoms(record, {.force = record.bondForce});
  ComputeStructureExtent(record);
}

}  // namespace osprey
