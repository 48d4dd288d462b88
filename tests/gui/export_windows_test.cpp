#include <thread>

#include "base/text.h"
#include "gui/app_fixture.h"
#include "workspace/export_table.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(AppTest, ExportSavesTheEditedTextAndApplyWritesAnew) {
  Open("examples/rock_salt.cif");
  Send(Command::ExportCif);
  wxTopLevelWindow& window = Window("CIF Export");
  Tick(window, "Set P1");
  EXPECT_THAT(TextOf(window), HasSubstr("'Fm-3m'"));

  TextAreaOf(window).SetValue(ToWx("# Ångström\n"));
  user.paths = {home / "a b;$(touch x)'.cif", home / "missing/a.cif"};
  Click(window, "Save to File");
  EXPECT_EQ(user.fileRequests.back().suggestion, "rock_salt.cif");  // the extension is not added twice
  EXPECT_EQ(ReadWholeFile(home / "a b;$(touch x)'.cif"), "# Ångström\n");
  Click(window, "Save to File");
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("missing/a.cif")));

  Click(window, "Apply");
  EXPECT_THAT(TextOf(window), HasSubstr("'P1'"));
  EXPECT_THROW(Click(window, "Show Atoms"), std::exception);  // it has no action, so it is grey
}

// The module editor writes nothing, so its Save is grey; a line window holds New Line back until it is finished.
TEST_F(AppTest, ModuleEditorSavesNothingAndWaitsForItsLineWindow) {
  Open("examples/rock_salt.cif");
  Send(Command::ConfigureGenericOutput);
  wxTopLevelWindow& editor = Window("GenericOutput Module");
  EXPECT_THROW(Click(editor, "Save"), std::exception);
  Click(editor, "New Line");
  EXPECT_THROW(Click(editor, "New Line"), std::exception);
  Click(Window("New Line"), "Finish");
  EXPECT_FALSE(IsWindowShown("New Line"));
  Click(editor, "New Line");
  EXPECT_TRUE(IsWindowShown("New Line"));
}

TEST_F(AppTest, EveryExportFormatWritesACrystalAndReplacesTheWindowBefore) {
  Open("examples/rutile.cif");
  for (const ExportFormat& format : ExportFormats()) {
    Send(format.command);
    wxTopLevelWindow& window = Window(std::string{format.title});
    EXPECT_EQ(TextOf(window).empty(), format.firstText == FirstText::OnApply) << format.defaultName;
    Click(window, "Apply");
    EXPECT_NE(TextOf(window), "") << format.defaultName;
  }
  EXPECT_THAT(user.messages, ElementsAre());
  EXPECT_FALSE(IsWindowShown("ADF Export"));
}

TEST_F(AppTest, AFailedExportLeavesNothingToSave) {
  Open("examples/rock_salt.cif");
  Send(Command::ExportCif);
  wxTopLevelWindow& window = Window("CIF Export");
  record().cell.reset();
  Click(window, "Apply");
  EXPECT_THAT(user.messages, ElementsAre("No crystallographic data found!"));
  EXPECT_THROW(Click(window, "Save to File"), std::exception);

  workspace().CloseStructure(*workspace().Current());
  Pump();
  EXPECT_FALSE(IsWindowShown("CIF Export"));
}

TEST_F(AppTest, PreparesAVaspRelaxationFromACif) {
  workspace().preferences().paths[PathKind::VaspPotentials] = home / "potentials";
  home.Write("potentials/Ti_sv/POTCAR", "Ti\n");
  home.Write("potentials/O/POTCAR", "O\n");
  Open("examples/rutile.cif");
  Send(Command::VaspModule);
  wxTopLevelWindow& window = Window("VASP: ");
  Type(window, "NSW:", "40");
  Choose(window, "ISIF:", "3-Vol&Cell");
  Click(window, "Save ALL");
  for (const char* name : {"POSCAR", "POTCAR", "INCAR", "KPOINTS"}) EXPECT_FALSE(FileExists(home / name));

  user.paths = {home.Write("my job/POSCAR", "")};
  Click(window, "Save ALL");
  EXPECT_THAT(user.messages, ElementsAre());
  EXPECT_THAT(ReadWholeFile(home / "my job/POSCAR"), HasSubstr(" Ti O\n 2 4\n"));
  EXPECT_EQ(ReadWholeFile(home / "my job/POTCAR"), "Ti\nO\n");
  EXPECT_THAT(ReadWholeFile(home / "my job/INCAR"), HasSubstr("IBRION = 2\nNSW = 40\nISIF = 3\n"));
  EXPECT_THAT(ReadWholeFile(home / "my job/KPOINTS"), HasSubstr("\n4 4 6\n"));

  // Saving there again asks first; declining leaves the job as it was.
  Type(window, "NSW:", "7");
  user.paths = {home / "my job/POSCAR"};
  Click(window, "Save ALL");
  EXPECT_THAT(user.messages, ElementsAre());
  EXPECT_THAT(ReadWholeFile(home / "my job/INCAR"), HasSubstr("NSW = 40\n"));
  user.paths = {home / "my job/POSCAR"};
  user.confirms = true;
  Click(window, "Save ALL");
  EXPECT_THAT(ReadWholeFile(home / "my job/INCAR"), HasSubstr("NSW = 7\n"));

  workspace().preferences().paths[PathKind::VaspSubmit] = "echo queued > submitted";
  Click(window, "Submit Job");
  EXPECT_EQ(ReadWholeFile(home / "my job/submitted"), "queued\n");
}

TEST_F(AppTest, TheVaspJobKeepsValuesThatItDoesNotOffer) {
  home.Write("INCAR", "ISMEAR = 2\nIBRION = -1\nPREC = Accurate\nEMIN = -5\n");
  Open(home.Write("POSCAR", "x\n1\n3 0 0\n0 3 0\n0 0 3\nPo\n1\nDirect\n0 0 0\n"));
  Send(Command::VaspModule);
  wxTopLevelWindow& window = Window("VASP: ");
  const auto saved = [&] {
    user.paths = {home / "saved"};
    Click(window, "Save INCAR");
    return ReadWholeFile(home / "saved");
  };
  for (const char* line : {"ISMEAR = 2\n", "IBRION = -1\n", "PREC = Accurate\n", "EMIN = -5\n"})
    EXPECT_THAT(saved(), HasSubstr(line));
  Choose(window, "PRECISION:", "High");
  Type(window, "EMIN (for DOSCAR):", "");
  Click(window, "LOBSTER Settings");
  EXPECT_THAT(saved(),
              testing::AllOf(HasSubstr("PREC = High"), HasSubstr("ISYM = -1"), testing::Not(HasSubstr("EMIN"))));
}

TEST_F(AppTest, TheVaspJobRefusesAFieldThatHoldsNoNumberAndNamesATagThatHeldNone) {
  home.Write("INCAR", "ENCUT = ****\nEDIFF = 1E-05\n");
  Open(home.Write("POSCAR", "x\n1\n3 0 0\n0 3 0\n0 0 3\nPo\n1\nDirect\n0 0 0\n"));
  Send(Command::VaspModule);
  wxTopLevelWindow& window = Window("VASP: ");
  // Opening the POSCAR leaves its damaged INCAR out, by line; the job window then names the tag it cannot show.
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("INCAR is left out: INCAR, line 1: ENCUT: \"****\" is not a number."),
                                         HasSubstr("ENCUT = **** is not a number")));
  for (const auto& [field, text] : {std::pair{"EDIFF:", "****"}, {"NSW:", "5x"}, {"EMIN (for DOSCAR):", "abc"}}) {
    Type(window, field, text);
    user.paths = {home / "saved"};
    Click(window, "Save INCAR");
    EXPECT_FALSE(FileExists(home / "saved")) << field;
    EXPECT_THAT(user.messages.back(), HasSubstr(Sprintf("\"%s\" is not a", text)));
    Type(window, field, "7");
  }
  user.paths = {home / "saved"};
  Click(window, "Save INCAR");
  EXPECT_THAT(ReadWholeFile(home / "saved"),
              testing::AllOf(HasSubstr("NSW = 7\n"), HasSubstr("ENCUT = ****\n"), HasSubstr("EDIFF = 7\n"),
                             HasSubstr("EMIN = 7\n")));
}

TEST_F(AppTest, ThePoscarFollowsItsPartnerAndThePotcarTheSavedText) {
  const std::string head = "x\n1\n4 0 0\n0 4 0\n0 0 4\n";
  Open(home.Write("start/POSCAR", head + "Li O\n2 1\nDirect\n0.1 0.1 0.1\n0.3 0.3 0.3\n0.6 0.6 0.6\n"));
  Open(home.Write("end/POSCAR", head + "O Li\n1 2\nDirect\n0.6 0.6 0.6\n0.3 0.3 0.3\n0.1 0.5 0.1\n"));
  for (const std::string symbol : {"Li", "Na", "O"}) home.Write(symbol + "/POTCAR", symbol);
  Send(Command::ExportVasp);
  wxTopLevelWindow& window = Window("VASP Export");
  Choose(window, "Digits in Output:", "3");
  Tick(window, "Synchronize");
  Tick(window, "Make POTCAR");
  Click(window, "Apply");
  EXPECT_THAT(TextOf(window), HasSubstr(" Li O\n 2 1\nDirect\n0.100  0.500  0.100\n0.300  0.300  0.300\n0.600"));

  TextAreaOf(window).SetValue(ToWx(ReplaceAll(TextOf(window), "Li", "Na")));
  user.paths = {home / "end/POSCAR.new"};
  Click(window, "Save to File");
  EXPECT_EQ(ReadWholeFile(home / "end/POTCAR"), "NaO");
}

TEST_F(AppTest, TheGaussianTextFollowsTheOptionsAndIsSavedAsEdited) {
  Open("examples/water.xyz");
  Send(Command::GaussianModule);
  wxTopLevelWindow& window = Window("Gaussian: ");
  Type(window, "Charge:", "1");
  EXPECT_THAT(TextOf(window), HasSubstr("\n1 1\nO1\n"));
  Type(window, "Charge:", "1x");  // refused where typed: the text keeps the charge that read
  EXPECT_THAT(TextOf(window), HasSubstr("\n1 1\nO1\n"));
  Type(window, "%NPROC=", "4cores");
  EXPECT_THAT(TextOf(window), Not(HasSubstr("%nproc")));
  Type(window, "Charge:", "1");
  Type(window, "%NPROC=", "4");
  TextAreaOf(window).SetValue("edited");
  user.paths = {home / "a.com"};
  Click(window, "Save");
  EXPECT_EQ(ReadWholeFile(home / "a.com"), "edited");
  EXPECT_FALSE(IsWindowShown("Gaussian: "));
}

TEST_F(AppTest, ThePovRayPreviewRunsBesideTheWindow) {
  const Path seen = home / "seen";
  MakeFolder(seen);
  workspace().preferences().paths = {{PathKind::PovrayPath, "povray +WT1"},
                                     {PathKind::PpmViewer, "cp -t " + seen.string()},
                                     {PathKind::PovrayWidth, "8"},
                                     {PathKind::PovrayHeight, "8"}};
  Open("examples/water.xyz");
  Send(Command::ExportPovRay);
  wxTopLevelWindow& window = Window("water.xyz.pov Export");
  Tick(window, "Complex format");
  EXPECT_THAT(TextOf(window), HasSubstr("#declare Atom_O = texture"));

  Click(window, "Preview");
  EXPECT_THROW(Click(window, "Preview"), std::exception);
  while (!FileExists(seen / ".wxosprey.png") && user.messages.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
    Pump();
  }
  EXPECT_THAT(user.messages, ElementsAre());
}

TEST_F(AppTest, TheMovieSettingsAskForAFileAndWriteNone) {
  Open("examples/water.xyz");
  user.completeDialog = [](wxDialog&) { return true; };
  user.paths = {home / "movie.mpg"};
  frame->Send(Command::MovieSettings);
  ASSERT_EQ(user.fileRequests.size(), 1);
  EXPECT_FALSE(FileExists(home / "movie.mpg"));
}

}  // namespace
}  // namespace osprey
