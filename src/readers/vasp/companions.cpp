#include "readers/vasp/companions.h"

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "readers/lobster/lobster.h"
#include "readers/vasp/charges.h"
#include "readers/vasp/phonopy.h"
#include "symmetry/space_group_finder.h"

namespace osprey {

Error NoCoordinatesError(const Path& file, std::string_view kind, std::string_view cause) {
  return Error{
      Sprintf("Thought the file \n<%s>\n is a VASP-%s file,\nbut I could not find a valid set of "
              "coordinates!\nPossible %s",
              ToUtf8(file.string()), kind, cause)};
}

std::string_view RoleOfFile(const Path& path) {
  for (const std::string_view role : {"POSCAR", "CONTCAR", "CHGCAR", "LOCPOT", "ELFCAR", "PARCHG", "AECCAR", "CHG"}) {
    if (Contains(path.filename().string(), role)) return role;
  }
  return {};
}

Path CompanionPath(const Path& path, std::string_view name) {
  const std::string own = path.filename().string();
  for (const std::string_view role : {"POSCAR", "OUTCAR", "CONTCAR"}) {
    if (Contains(own, role)) return path.parent_path() / ReplaceAll(own, role, name);
  }
  return path.parent_path() / name;
}

void ReadPhononCompanions(ReaderContext& context, std::string_view frophoLine) {
  molData& record = context.record;
  const auto readModes = [&](const Path& path, std::string_view infoLine, const auto& read) {
    return TryCompanion(context, path, [&] {
      const std::vector<VibrationSet> sets = read(path);
      record.vibrations.insert(record.vibrations.end(), sets.begin(), sets.end());
      context.AddInfo(Sprintf(infoLine, sets.empty() ? 0 : sets.back().modes.size()));
    });
  };
  const auto eigenvectors = [&](const Path& path) { return ReadPhonopyEigenvectors(path, record); };
  const Path folder = context.file.parent_path();

  readModes(CompanionPath(context.file, "EIGENVECTORS"), frophoLine, eigenvectors);
  for (const char* name : {"EIGENVECTORS.cm", "EIGENVECTORS.mev", "EIGENVECTORS.thz"}) {
    if (readModes(folder / name, "%d PHONOPY Vibrations", eigenvectors)) break;
  }
  // phonopy writes a mesh's eigenvectors only when asked: without them there are frequencies, and no motion to show.
  const auto frequencies = [&](const Path& path) {
    VibrationSet set = ReadPhonopyFrequencies(path, record);
    if (std::ranges::all_of(set.modes, [](const VibrationMode& mode) { return mode.displacements.empty(); })) {
      context.Note(Sprintf("%s holds no eigenvectors: write it with EIGENVECTORS = .TRUE. (or phonopy's --eigvecs) to "
                           "see its modes move. Only its frequencies are read.",
                           ToUtf8(path.filename().string())));
    }
    return std::vector{std::move(set)};
  };
  // phonopy's folder holds the unit cell and its supercells beside the mesh of one cell, which the others pass over.
  const Path mesh = folder / "mesh.yaml";
  if (!record.HasVibrations() && !context.file.empty() && IsUsableFile(mesh) && IsOfAnotherCell(mesh, record)) {
    context.AddInfo("mesh.yaml, of another cell, is not read");
  } else if (!record.HasVibrations()) {
    readModes(mesh, "%d phonopy Vibrations", frequencies);
  }
  const Path thermal = CompanionPath(context.file, "thermal_displacement_matrices.yaml");
  TryCompanion(context, thermal, [&] { ReadThermalDisplacements(thermal, record); });
}

void ReadBaderCompanion(ReaderContext& context) {
  const Path path = context.file.parent_path() / "ACF.dat";
  TryCompanion(context, path, [&] { ReadBaderCharges(path, context.record); });
}

void AddGridsOfFolder(ReaderContext& context, std::string_view role) {
  struct GridFiles {
    std::string_view prefix;
    GridType type;
    std::string_view role;
  };
  // LOBSTER's wave functions follow the ELFCAR and go with it when a single kind is asked for.
  constexpr GridFiles kElfcar{"ELFCAR", GridType::Elfcar, "ELFCAR"};
  constexpr GridFiles kLaterGrids[] = {
      {"CHGCAR", GridType::Chgcar, "CHGCAR"},
      {"LOCPOT", GridType::Locpot, "LOCPOT"},
      {"PARCHG", GridType::Chgcar, "PARCHG"},
      // The all-electron densities that VASP writes with LAECHG (AECCAR0, AECCAR1, AECCAR2), laid out as a CHGCAR.
      {"AECCAR", GridType::Chgcar, "AECCAR"},
      {"CHG", GridType::Chg, "CHG"},
  };
  if (context.file.empty()) return;
  const bool everyKind = role.empty() || role == "POSCAR" || role == "CONTCAR";
  const std::vector<Path> files = FolderEntries(context.file.parent_path());
  const auto addKind = [&](const GridFiles& kind) {
    for (const Path& file : files) {
      const std::string name = file.filename().string();
      const bool named = kind.type == GridType::Chg ? name == kind.prefix : name.starts_with(kind.prefix);
      // A grid file opened under another name, such as "water.CHGCAR", brings its own grid.
      const bool opened = name == context.file.filename() && kind.prefix == RoleOfFile(file);
      if (((named && (everyKind || role == kind.role)) || opened) && IsUsableFile(file))
        context.AddGrid({file, kind.type});
    }
  };
  addKind(kElfcar);
  if (everyKind || role == kElfcar.role) AddLobsterGrids(context, files);
  for (const GridFiles& kind : kLaterGrids) addKind(kind);
  AddModuleLines(context);
}

void AddCountLines(ReaderContext& context) {
  const molData& record = context.record;
  context.AddCountLines(record.atoms.size());
  if (record.mdTimeStep > 1e-10) context.AddInfo(Sprintf("Time Step of %f ps found", record.mdTimeStep));
}

void AddSpaceGroupLines(ReaderContext& context) {
  constexpr int kSmallCell = 20;
  if (context.record.atoms.size() >= kSmallCell) return;
  const int number = FindSpaceGroup(context.record).Setting().number;
  context.AddInfo(Sprintf("Spacegroup: %d", number));
  context.AddInfo(Sprintf("ReciprocalSpacegroup: %d", GetReciprocalSpaceGroup(number)));
}

void FinishVaspRecord(ReaderContext& context, VaspRun run) {
  const Path charges = context.file.parent_path() / "CHARGE.lobster", incar = context.file.parent_path() / "INCAR";
  TryCompanion(context, charges, [&] { ReadLobsterCharges(charges, context.record); });
  TryCompanion(context, incar, [&] { run.incar = ReadIncar(incar); });
  context.record.source.inputSettings = std::move(run);
  context.record.source.formatCode = Format::Vasp;
  context.record.source.dataKind.Set(Kind::Dynamics);
}

}  // namespace osprey
