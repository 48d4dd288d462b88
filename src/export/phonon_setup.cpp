#include "export/phonon_setup.h"

#include "base/text.h"
#include "base/version.h"
#include "readers/vasp/poscar.h"
#include "symmetry/space_group_finder.h"

namespace osprey {
namespace {

constexpr double kMove = 0.01;  // of a lattice vector

std::string SymmetryText(const molData& record) {
  const int group = FindSpaceGroup(record).Setting().number;
  const std::string_view symbol = GetSpaceGroupInfo(group).schoenflies;
  return Sprintf("RG %d (Sym: %s_%s)", group, symbol.substr(0, 1), After(symbol, "_"));
}

void WriteDisplacedPoscar(PeriodicContents contents, const PoscarLayout& layout, const Path& folder, int atom,
                          int axis) {
  if (atom >= 0 && atom < std::ssize(contents.atoms) && axis >= 0 && axis < 3)
    contents.atoms[atom].fractional[axis] += kMove;
  WriteFileSafely(folder / "POSCAR", FormatPoscar(contents, layout));
}

// These POSCARs name no species, so VASP would not notice the wrong ones.
void CheckPotcar(const Path& path, std::span<const Species> runs) {
  std::vector<std::string> given, needed;
  for (const VaspSpecies& species : ReadPotcarSpecies(path)) given.push_back(species.symbol);
  for (const Species& run : runs) needed.emplace_back(ElementSymbol(run.element));
  if (!given.empty() && given != needed)
    throw Error{Sprintf("The POTCAR is for %s, but the POSCARs need %s.", Join(given, " "), Join(needed, " "))};
}

}  // namespace

PhononJob PreparePhononJob(const ExportSource& source) {
  const molData& record = source.record();
  PhononJob job{.folder = JobFolder(record)};
  if (!FileExists(job.folder / "INCAR"))
    throw Error{
        "Sorry, no suitable INCAR file found in the current directory!\nBut I need it for the next calculations!"};
  job.incar = ReadIncar(job.folder / "INCAR");
  job.incar.nsw = 0;
  job.contents = JobContents(source, job.incar);
  job.symmetry = SymmetryText(record);
  job.setupText = Sprintf(
      "PHONON CALC VER. %s\nSYM FOUND: %s\nPROGRAM: %s\nATOMSDISPLACE: %g\nATOMSCOUNT: %d\n", ProgramVersionText(),
      job.symmetry, record.source.formatCode == Format::Vasp ? "VASP" : "UNKNOWN!", kMove, job.contents.atoms.size());
  return job;
}

void WriteSetup(const PhononJob& job) {
  std::map<std::string, std::string> shared{{"INCAR", IncarText(job.incar)}};
  for (const char* name : {"POTCAR", "KPOINTS"}) {
    if (FileExists(job.folder / name)) shared[name] = ReadWholeFile(job.folder / name);
  }
  if (shared.contains("POTCAR")) CheckPotcar(job.folder / "POTCAR", RunsOf(job.contents.atoms));

  const Path root = job.folder / "pcalc";
  const auto writeRun = [&](const std::string& name, int atom, int axis) {
    MakeFolder(root / name);
    WriteDisplacedPoscar(job.contents, PlainPoscarLayout(), root / name, atom, axis);
    for (const auto& [file, text] : shared) WriteFileSafely(root / name / file, text);
  };
  writeRun("O_0", -1, 0);
  for (int atom = 0; atom < std::ssize(job.contents.atoms); ++atom) {
    for (int axis = 0; axis < 3; ++axis) writeRun(Sprintf("%c_%d", "XYZ"[axis], atom + 1), atom, axis);
  }
  WriteFileSafely(root / "phonon", job.setupText);
}

void WritePoscarFile(const molData& record, const Path& folder, int displacedAtom, int axis) {
  PeriodicContents contents = CollectInputCell(record);
  SortBySpecies(contents.atoms, SpeciesOf(contents.atoms));
  PoscarLayout layout = PlainPoscarLayout();
  layout.separator = std::string{" "};
  WriteDisplacedPoscar(std::move(contents), layout, folder, displacedAtom, axis - 1);
}

}  // namespace osprey
