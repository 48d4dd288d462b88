#include "export/vasp_job.h"

#include "base/process.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

constexpr const char* kCompanions[] = {"KPOINTS", "INCAR", "POTCAR"};

// The longest axis gets this many points, and the shorter ones as many more as keep the spacing.
constexpr int kPointsAlongLongest = 4;

std::string DefaultMesh(const CellRecord& cell) {
  // The small addition keeps the longest axis, whose ratio is 1 up to rounding, from falling to 3.
  const auto points = [&](double length) {
    return static_cast<int>(cell.LongestLength() / length * kPointsAlongLongest + 1e-6);
  };
  const CellConstants& k = cell.Constants();
  return Sprintf("%d %d %d", points(k.a), points(k.b), points(k.c));
}

}  // namespace

std::string Kpoints::Text() const {
  return otherKind.value_or(
      Sprintf("%s\n0\n%s\n%s\n%s\n", title, monkhorstPack ? "Monkhorst-Pack" : "Gamma", mesh, shift));
}

Kpoints ReadKpoints(const Path& path, const CellRecord& cell) {
  Kpoints kpoints{.mesh = DefaultMesh(cell)};
  const std::string text = FileExists(path) ? ReadWholeFile(path) : "";
  if (IsBlank(text)) return kpoints;
  const std::vector<std::string_view> lines = Split(text, '\n');
  const auto line = [&](std::size_t index) { return index < lines.size() ? ToUtf8(Trim(lines[index])) : ""; };

  const bool monkhorstPack = StartsWithIgnoringCase(line(2), "M");
  // A count line that holds no number is kept with the rest of the file rather than taken as an automatic mesh.
  if (Tokens{line(1)}.TryInt() != 0 || !(monkhorstPack || StartsWithIgnoringCase(line(2), "G"))) {
    kpoints.otherKind = text;
    return kpoints;
  }
  kpoints.monkhorstPack = monkhorstPack;
  if (!line(0).empty()) kpoints.title = line(0);
  if (!line(3).empty()) kpoints.mesh = line(3);
  if (!line(4).empty()) kpoints.shift = line(4);
  return kpoints;
}

Path JobFolder(const molData& record) { return std::filesystem::absolute(record.source.fileName).parent_path(); }

VaspJob LoadVaspJob(const molData& record) {
  const Path folder = JobFolder(record);
  return {record.source.formatCode == Format::Vasp ? ReadIncar(folder / "INCAR", IncarDamage::Keep) : IncarSettings{},
          ReadKpoints(folder / "KPOINTS", record.cell.value_or(CellRecord{}))};
}

std::vector<std::string> CompanionsPresent(const Path& folder) {
  std::vector<std::string> present;
  for (const char* name : kCompanions) {
    if (std::filesystem::exists(folder / name)) present.emplace_back(name);
  }
  return present;
}

PeriodicContents JobContents(const ExportSource& source, const IncarSettings& incar) {
  return PoscarContents(
      source, {.start = DefaultStartOptions(source.record()), .preserveOrder = incar.FindTag("MAGMOM").has_value()});
}

void SaveVaspJob(const PeriodicContents& contents, const VaspJob& job, const PreferenceSet& preferences,
                 const Path& poscar) {
  const Path folder = poscar.parent_path();
  WriteFileSafely(poscar, FormatPoscar(contents, {}));
  WriteFileSafely(folder / "KPOINTS", job.kpoints.Text());
  WriteIncar(job.incar, folder / "INCAR");
  WritePotcar(RunsOf(contents.atoms), preferences, folder);
}

void SubmitVaspJob(const PreferenceSet& preferences, const Path& folder) {
  const std::optional<std::string> command = preferences.FindPath(PathKind::VaspSubmit);
  if (!command) throw Error{"The command that submits a VASP job is not set in the preferences."};
  // The user's own command line may redirect or go into the background. The folder's name never reaches the shell.
  const bool isProgram = Contains(*command, "/") && FileExists(*command);
  const ProcessResult result = RunProcess({{"/bin/sh", "-c", isProgram ? "\"$0\"" : *command,
                                            isProgram ? std::filesystem::absolute(*command).string() : "sh"},
                                           folder});
  if (result.status != 0) throw Error{"Error in the VaspOut SystemCommand!\n" + ToUtf8(result.errors)};
}

}  // namespace osprey
