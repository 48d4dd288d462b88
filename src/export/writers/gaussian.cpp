#include "export/writers/gaussian.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "export/z_matrix_text.h"
#include "geometry/z_matrix.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

std::string LinkLines(const GaussianOptions& options) {
  std::string text;
  if (!options.checkpoint.empty()) text += "%chk=" + options.checkpoint + "\n";
  if (!options.memory.empty()) text += "%mem=" + options.memory + "\n";
  if (!IsBlank(options.processors) && RequireTypedInteger(options.processors, "Processors") >= 2) text += "%nproc=" + options.processors + "\n";
  return text;
}

std::string BasisName(const GaussianOptions& options) {
  if (!options.TakesExtraFunctions()) return options.basis;
  const ExtraFunctions& extra = options.extra;
  std::string name = options.basis;
  name.insert(name.size() - 1, extra.hydrogenDiffuse ? 2 : extra.heavyDiffuse, '+');
  return name.append(extra.hydrogenPolarisation ? 2 : extra.heavyPolarisation, '*');
}

std::string JobKeyword(const GaussianOptions& options) {
  std::vector<std::string> list;
  if (options.geometry == "Restart") list.emplace_back("Restart");
  if (options.transitionState) list.emplace_back("TS");
  if (options.optimiseInZMatrix) list.emplace_back("Z-Matrix");
  if (options.forceConstants != "None") list.emplace_back(options.forceConstants);
  return list.empty() ? options.runType : Sprintf("%s(%s)", options.runType, Join(list, ","));
}

std::string RouteLine(const GaussianOptions& options) {
  std::string text = Sprintf("%s %c%s/%s %s ", options.verbose ? "#P" : "#", options.unrestricted ? 'U' : 'R',
                             options.method, BasisName(options), JobKeyword(options));
  if (options.population != "Default") text += "POP=" + options.population + " ";
  if (options.guess != "None") text += options.guess + " ";
  if (options.fineGrid) text += "Int=FineGrid ";
  if (options.geometry == "Geom=Chk") text += "Geom=Chk ";
  if (options.noVarAcc && options.tightScf) {
    text += "SCF=(NoVarAcc,Tight) ";
  } else if (options.noVarAcc || options.tightScf) {
    text += options.noVarAcc ? "SCF=NoVarAcc " : "SCF=Tight ";
  }
  return text + (options.test ? "TEST \n" : "\n");
}

bool HasStraightAngle(const ZMatrix& lines) {
  constexpr double kMargin = 1;  // degrees
  return std::ranges::any_of(lines, [](const ZMatrixLine& line) {
    return line.angle.reference && (line.angle.value < kMargin || line.angle.value > 180 - kMargin);
  });
}

std::string ZMatrixText(const molData& record, const ZMatrix& lines) {
  const auto label = [&](int index) {
    return Sprintf("%s%d", ElementSymbol(lines[index].elementIndex), record.atoms.Find(lines[index].atom)->number);
  };
  const auto [free, fixed] = DefineVariables(lines, "%s= %f\n");
  const std::string rows = ZMatrixRows(lines, label, label);
  if (lines.size() == 1) return rows;
  return rows + "Variables:\n" + free + (fixed.empty() ? "" : "Constants:\n" + fixed);
}

std::string AtomsText(const molData& record) {
  ExportAtoms atoms = ShownAtoms(record);
  DropGhosts(atoms);
  if (atoms.empty()) throw Error{"There are no atoms to write."};
  std::optional<ZMatrix> lines = ShownZMatrix(record);
  if (!lines) lines = CartesianToZMatrix(record, ZMatrixAtoms::Shown);  // the atoms written
  if (!HasStraightAngle(*lines)) return ZMatrixText(record, *lines);

  std::string text;
  for (const ExportAtom& atom : atoms) {
    const auto [x, y, z] = atom.position;
    text += Sprintf("%s%d %.6f %.6f %.6f\n", atom.symbol(), atom.atom->number, x, y, z);
  }
  return text;
}

}  // namespace

std::string WriteGaussianInput(const ExportSource& source, const GaussianOptions& options) {
  return Sprintf("%s%s\n%s\n%s %s\n%s\n", LinkLines(options), RouteLine(options), TitleLine(options.title),
                 options.charge, options.multiplicity, AtomsText(source.record()));
}

std::string TitleLine(const std::string& title) {
  return title.size() < 2 || IsBlank(title) ? "No title\n" : title + "\n";
}

}  // namespace osprey
