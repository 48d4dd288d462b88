// CRITIC2's report: the atoms of the unit cell and the cell's matrix. Every cube file beside it is offered as a grid.
#include "base/text.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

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

void OfferCubeFiles(ReaderContext& context) {
  if (context.file.empty()) return;
  std::error_code problem, ignored;
  std::set<Path> cubes;
  for (const auto& entry : std::filesystem::directory_iterator{context.file.parent_path(), problem}) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".cube") && !name.starts_with('.') && FileExists(entry) && entry.file_size(ignored) > 0)
      cubes.insert(entry);
  }
  if (problem) ShowMessage("Whats wrong with the dir I just read files from?");
  for (const Path& cube : cubes) {
    context.AddGrid({cube, GridType::GaussianCube});
    context.AddInfo(Sprintf("%s-Module", DataSetTypeName(GridType::GaussianCube)));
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
  OfferCubeFiles(context);
}

}  // namespace osprey
