#include "base/text.h"
#include "export/cell_table.h"
#include "export/phonon_setup.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Iron, oxygen, iron; one atom has a negative coordinate.
constexpr const char* kPoscar =
    "x\n1\n4 0 0\n-2 3.5 0\n0 0 5\nFe O Fe\n1 1 1\nDirect\n0.1 0.8 0.1\n0.5 0.5 0.5\n0.3 0.2 0.8\n";

// A potential's element, mass and valence, as VASP's give them before the rest.
std::string Potential(const char* symbol) {
  return Sprintf("  VRHFIN =%s: %s\r\n   POMASS =   1.000; ZVAL   =    1.000    mass and valenz\r\nEnd", symbol,
                 std::string(300, 'x'));
}

struct VaspJobTest : testing::Test {
  TemporaryFolder folder;
  PreferenceSet preferences;
  std::unique_ptr<OspreyMolecule> document = std::move(LoadFile(folder.Write("POSCAR", kPoscar), {}).front());
  ExportSource source{*document, preferences};

  void Save() {
    const VaspJob job = LoadVaspJob(source.record());
    MakeFolder(folder / "new job");
    SaveVaspJob(JobContents(source, job.incar), job, preferences, folder / "new job/POSCAR");
  }
  std::string Saved(const char* name) const { return ReadWholeFile(folder / "new job" / name); }
};

TEST_F(VaspJobTest, ThePotcarFollowsTheCountsLineAndTheMomentsTheirAtoms) {
  preferences.paths[PathKind::VaspPotentials] = folder / "my potentials";
  folder.Write("my potentials/Fe_pv/POTCAR", "iron\n");
  EXPECT_THAT([&] { Save(); }, FailsWith("Could not find POTCAR for O in"));
  EXPECT_FALSE(FileExists(folder / "new job/POTCAR"));

  folder.Write("my potentials/O/POTCAR", "oxygen\n");
  folder.Write("my potentials/O_s/POTCAR", "soft oxygen\n");
  Save();
  EXPECT_THAT(Saved("POSCAR"), HasSubstr("\n Fe O\n 2 1\n"));
  EXPECT_EQ(Saved("POTCAR"), "iron\noxygen\n");
  EXPECT_EQ(Saved("KPOINTS"), "Automatic mesh\n0\nGamma\n5 4 4\n0 0 0\n");

  folder.Write("INCAR", "MAGMOM = 4 0 -4\n");
  Save();
  EXPECT_THAT(Saved("POSCAR"), HasSubstr("\n Fe O Fe\n 1 1 1\n"));
  EXPECT_EQ(Saved("POTCAR"), "iron\noxygen\niron\n");
}

// The files beside the structure belong to it, wherever the program was started; saving names those it replaces.
TEST_F(VaspJobTest, TheJobIsTheStructuresOwn) {
  ASSERT_NE(std::filesystem::current_path(), folder.path());
  folder.Write("INCAR", "NSW = 7\n");
  folder.Write("KPOINTS", "mine\n0\nGamma\n3 3 3\n0 0 0\n");
  const VaspJob job = LoadVaspJob(source.record());
  EXPECT_EQ(job.incar.nsw, 7);
  EXPECT_EQ(job.kpoints.mesh, "3 3 3");

  molData made;
  made.source.fileName = ".";
  EXPECT_EQ(JobFolder(made), std::filesystem::current_path());

  MakeFolder(folder / "new job");
  EXPECT_THAT(CompanionsPresent(folder / "new job"), testing::IsEmpty());
  EXPECT_THAT(CompanionsPresent(folder.path()), ElementsAre("KPOINTS", "INCAR"));
}

TEST_F(VaspJobTest, KpointsSurvive) {
  for (const char* text : {"mine\n0\nMonkhorst-Pack\n2 3 4\n0.5 0 0\n", "path\n20\nLine-mode\nrec\n0 0 0\n0.5 0 0\n",
                           "list\n1\nReciprocal\n0 0 0 1\n", "length\n0\nAuto\n30\n"}) {
    EXPECT_EQ(ReadKpoints(folder.Write("KPOINTS", text), {}).Text(), text);
  }
}

// A count line of "****" is no automatic mesh, and a garbled value keeps its tag as read and the member its default.
TEST_F(VaspJobTest, TextThatIsNoNumberIsKeptAsReadAndNamed) {
  const char* kpoints = "odd\n****\nGamma\n3 3 3\n0 0 0\n";
  EXPECT_EQ(ReadKpoints(folder.Write("KPOINTS", kpoints), {}).Text(), kpoints);

  const char* damaged = "ENCUT = ****\nISIF = abc\nEDIFF = 1E-\nNSW = 5x\nICHARG = 0\nSIGMA = 0.1\n";
  IncarSettings incar = ParseIncar(damaged, "INCAR", IncarDamage::Keep);
  const IncarValues defaults;
  EXPECT_EQ(incar.encut, defaults.encut);
  EXPECT_EQ(incar.isif, defaults.isif);
  EXPECT_EQ(incar.ediff, defaults.ediff);
  EXPECT_EQ(incar.nsw, defaults.nsw);
  EXPECT_EQ(incar.sigma, 0.1);
  std::vector<std::string> unread;
  for (const IncarTag& tag : incar.unreadNumbers) unread.push_back(tag.key + " = " + tag.value);
  EXPECT_THAT(unread, ElementsAre("ENCUT = ****", "ISIF = abc", "EDIFF = 1E-", "NSW = 5x"));
  for (const char* line : {"ENCUT = ****\n", "ISIF = abc\n", "EDIFF = 1E-\n", "NSW = 5x\n", "ICHARG = 0\n"})
    EXPECT_THAT(IncarText(incar), HasSubstr(line));

  incar.icharg = defaults.icharg;  // "Default" leaves the tag out, 0 is written
  incar.encut = 400;
  EXPECT_THAT(IncarText(incar), testing::AllOf(Not(HasSubstr("ICHARG")), HasSubstr("ENCUT = 400\n")));
  IncarSettings fresh = ParseIncar("");
  fresh.icharg = 0;
  EXPECT_THAT(IncarText(fresh), HasSubstr("ICHARG = 0\n"));
}

TEST_F(VaspJobTest, SubmittingRunsInTheFolderWhateverItsName) {
  const Path awkward = folder.Write("a b; touch bad/file", "").parent_path();
  EXPECT_THAT([&] { SubmitVaspJob(preferences, awkward); }, FailsWith("not set"));
  preferences.paths[PathKind::VaspSubmit] = "echo queued > log";
  SubmitVaspJob(preferences, awkward);
  EXPECT_EQ(ReadWholeFile(awkward / "log"), "queued\n");
  preferences.paths[PathKind::VaspSubmit] = "echo no queue >&2; exit 3";
  EXPECT_THAT([&] { SubmitVaspJob(preferences, awkward); }, FailsWith("SystemCommand!\nno queue"));
}

TEST_F(VaspJobTest, EachPhononRunMovesOneCoordinate) {
  EXPECT_THAT([&] { PreparePhononJob(source); }, FailsWith("no suitable INCAR"));
  folder.Write("INCAR", "NSW = 50\nGGA = PS\n");
  folder.Write("POTCAR", Potential("O") + "\n" + Potential("Fe"));
  EXPECT_THAT([&] { WriteSetup(PreparePhononJob(source)); }, FailsWith("is for O Fe, but the POSCARs need Fe O"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pcalc"));

  const std::string potcar = Potential("Fe") + "\n" + Potential("O");
  folder.Write("POTCAR", potcar);
  WriteSetup(PreparePhononJob(source));
  EXPECT_EQ(ReadWholeFile(folder / "pcalc/phonon"),
            "PHONON CALC VER. 2.1.8\nSYM FOUND: RG 1 (Sym: 1_)\nPROGRAM: VASP\nATOMSDISPLACE: 0.01\nATOMSCOUNT: 3\n");
  EXPECT_EQ(ReadWholeFile(folder / "pcalc/Z_3/POTCAR"), potcar);
  EXPECT_THAT(ReadWholeFile(folder / "pcalc/X_1/INCAR"), testing::AllOf(HasSubstr("GGA = PS"), Not(HasSubstr("NSW"))));
  RunPython(R"(
import numpy as np, sys
places = lambda run: np.loadtxt(f'{sys.argv[1]}/pcalc/{run}/POSCAR', skiprows=7)
for atom, axis in np.ndindex(3, 3):
    move = np.zeros((3, 3))
    move[atom, axis] = 0.01
    assert np.allclose(places(f'{"XYZ"[axis]}_{atom + 1}') - places('O_0'), move, atol=1e-9)
)",
            {folder.path()});

  // The axes count from 1: 2 is b, and 0 or 4 moves nothing.
  const std::pair<int, const char*> moves[] = {{2, "\n0.3000000000 0.2100000000 0.8000000000\n0.5"},
                                               {3, "\n0.3000000000 0.2000000000 0.8100000000\n0.5"},
                                               {0, "\n0.3000000000 0.2000000000 0.8000000000\n0.5"},
                                               {4, "\n0.3000000000 0.2000000000 0.8000000000\n0.5"}};
  for (const auto& [axis, expected] : moves) {
    WritePoscarFile(source.record(), folder / "pcalc", 1, axis);
    EXPECT_THAT(ReadWholeFile(folder / "pcalc/POSCAR"), HasSubstr(expected)) << axis;
  }
}

}  // namespace
}  // namespace osprey
