// CRITIC2's report: the atoms of the unit cell and the cell's matrix. Every cube file beside it is offered as a grid.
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

// "x y z name", up to an empty line.
void ReadAtoms(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  context.record.CurrentStep().baseAtoms.clear();
  while (lines.ReadNextLine() && !IsBlank(lines.Line())) {
    Tokens tokens{StripComment(lines.Line(), "#")};
    if (tokens.AtEnd()) continue;
    const Vector3 fractional = tokens.NextVector();
    context.AddBaseAtom(context.ElementOf(tokens.Next()), fractional);
  }
}

}  // namespace

void ReadCritic2File(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  while (lines.ReadNextLine()) {
    if (Contains(lines.Line(), "+ List of atoms in the unit cell (cryst):")) {
      ReadAtoms(context);
    } else if (Contains(lines.Line(), "Crys to car (xcar = B * xcrys)")) {
      context.SetCell(CellRecord{ReadVectorLines(lines, "the matrix of the cell").Transposed()});
    }
  }
  if (!context.record.cell) throw Error{"The report has no matrix of the cell."};
  FinishCrystal(context);
  AddCubesOfFolder(context, GridType::GaussianCube);
  AddModuleLines(context);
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
  std::vector<AtomRecord> atoms;
  for (std::size_t i = 0; i < header.atoms.size(); ++i)
    atoms.emplace_back(header.atoms[i].element, header.atoms[i].position).coreCharge = header.coreCharges[i];

  record.cell = std::move(cell);
  record.CurrentStep().baseAtoms.clear();
  record.ReplaceAtoms(std::move(atoms));
  RenumberAtoms(record, {.force = record.bondForce});
  ComputeStructureExtent(record);
}

}  // namespace osprey
