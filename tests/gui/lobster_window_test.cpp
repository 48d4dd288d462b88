#include "base/text.h"
#include "gui/app_fixture.h"

namespace osprey {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// A run folder whose name a shell would split, with a stub for LOBSTER that tells where and how it was started.
TEST_F(AppTest, LobsterEditsSavesRunsAndDrawsAnIcohpBond) {
  const Path folder = home / "run dir; touch x";
  MakeFolder(folder);
  for (const char* name : {"POSCAR", "ICOHPLIST.lobster"})
    std::filesystem::copy_file(FixturePath(Path{"lobster/rocksalt"} / name), folder / name);
  TemporaryFolder bin;
  const Path stub = bin.Write("my lobster", "#!/bin/sh\necho \"$PWD $OMP_NUM_THREADS\" > started\nexit 1\n");
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  workspace().preferences().paths[PathKind::LobsterBin] = stub.string();
  std::filesystem::copy_file(FixturePath("lobster/lobsterin"), folder / "lobsterin");

  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  wxTopLevelWindow& window = Window("LOBSTER");
  EXPECT_THAT(TextOf(window), HasSubstr("! a comment LOBSTER skips\nCOHPstartEnergy -10.5"));  // as loaded
  Tick(window, "DensityofEnergy");
  EXPECT_THAT(TextOf(window), HasSubstr("gaussianSmearingWidth 0.05\n\n"));  // written anew
  Tick(window, "gaussianSmearingWidth:", false);
  EXPECT_THAT(TextOf(window), Not(HasSubstr("gaussianSmearingWidth")));

  Click(window, "Save");
  EXPECT_EQ(ReadWholeFile(folder / "lobsterin"), TextOf(window));
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("Saved as ")));

  // A number field that holds no number is refused where it was typed.
  Type(window, "COHPsteps:", "1-2e");
  Click(window, "Save");
  EXPECT_THAT(user.messages.back(), HasSubstr("COHPsteps: \"1-2e\" is not a whole number."));
  Type(window, "COHPsteps:", "400");

  Slide(window, "No. of Threads for LOBSTER:", 3);
  user.confirms = false;
  Click(window, "Run LOBSTER");
  EXPECT_EQ(ReadWholeFile(folder / "started"), std::filesystem::canonical(folder).string() + " 3\n");
  EXPECT_THAT(user.messages.back(), HasSubstr("exit status 1"));
  EXPECT_EQ(std::filesystem::current_path(), home.path());

  Click(window, "Open ICOHPLIST");
  wxTopLevelWindow& viewer = Window("ICOHPLIST.lobster-File");
  ActivateRow(viewer, "ICOHP pairs", 4);
  ASSERT_EQ(record().CurrentStep().bonds.size(), 1u);
  const BondRecord& bond = record().CurrentStep().bonds[0];
  const double length =
      record().atoms.Find(bond.atom1)->GetPosition(0).DistanceTo(record().atoms.Find(bond.atom2)->GetPosition(0));
  EXPECT_NEAR(length, 4.89391, 1e-4);
  EXPECT_EQ(Find<TableView>(viewer, "ICOHP pairs").GetColumnCount(), 7);

  // A list of an older LOBSTER, without translations, has no column for them but one for the bonds averaged.
  Click(viewer, "Close");
  home.Write("run dir; touch x/ICOHPLIST.lobster",
             "  COHP#  atomMU  atomNU     distance          ICOHP(eF) avg. over # bonds  for spin  1\n"
             "      1     Na1     Cl5      2.82550           -0.30000                 2\n");
  Click(window, "Open ICOHPLIST");
  TableView& older = Find<TableView>(Window("ICOHPLIST.lobster-File"), "ICOHP pairs");
  ASSERT_EQ(older.GetColumnCount(), 7);
  wxListItem heading;
  heading.SetMask(wxLIST_MASK_TEXT);
  older.GetColumn(4, heading);
  EXPECT_EQ(heading.GetText().utf8_string(), "ICOHP(eF) avg. over # bonds");
  older.GetColumn(5, heading);
  EXPECT_EQ(heading.GetText().utf8_string(), "# bonds");
  EXPECT_EQ(older.GetItemText(0, 5).utf8_string(), "2");
  EXPECT_EQ(older.GetItemText(0, 4).utf8_string(), "-0.30000");
  EXPECT_EQ(older.GetItemText(0, 6).utf8_string(), "for spin 1");  // the spin, also where "eF" is no word of its own

  // One that gives no bond counts has no column for them, and heads its values with its own words.
  Click(Window("ICOHPLIST.lobster-File"), "Close");
  home.Write("run dir; touch x/ICOHPLIST.lobster",
             "COHP# atomMU atomNU distance ICOHP(at) eF for spin 1\n1 Ga1 Sb2 2.6 -1.5\n");
  Click(window, "Open ICOHPLIST");
  TableView& plain = Find<TableView>(Window("ICOHPLIST.lobster-File"), "ICOHP pairs");
  ASSERT_EQ(plain.GetColumnCount(), 6);
  plain.GetColumn(4, heading);
  EXPECT_EQ(heading.GetText().utf8_string(), "ICOHP(at) eF");
  EXPECT_EQ(plain.GetItemText(0, 5).utf8_string(), "for spin 1");
}

// The chooser lists the wave functions by file name; a function along a line opens as a plot. The lobsterin's tabs
// show as blanks.
TEST_F(AppTest, LobsterDoesNotSaveAValueReadThatIsNoNumber) {
  const Path folder = home / "run";
  MakeFolder(folder);
  std::filesystem::copy_file(FixturePath("lobster/rocksalt/POSCAR"), folder / "POSCAR");
  const std::string read = "COHPstartEnergy ****\nCOHPsteps 400\n";
  WriteFileSafely(folder / "lobsterin", read);
  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  Click(Window("LOBSTER"), "Save");
  EXPECT_THAT(user.messages, ElementsAre("COHPstartEnergy: \"****\" is not a number."));
  EXPECT_EQ(ReadWholeFile(folder / "lobsterin"), read);
}

// A folder where the lobsterin belongs is no lobsterin of default settings: the window says so, and Save names it.
TEST_F(AppTest, LobsterSaysThatItsLobsterinIsAFolder) {
  const Path folder = home / "run";
  MakeFolder(folder / "lobsterin");
  std::filesystem::copy_file(FixturePath("lobster/rocksalt/POSCAR"), folder / "POSCAR");
  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  EXPECT_THAT(user.messages, ElementsAre(AllOf(HasSubstr((folder / "lobsterin").string()), HasSubstr("is a folder"))));
  user.messages.clear();
  Click(Window("LOBSTER"), "Save");
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr((folder / "lobsterin").string())));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "lobsterin"));
}

// What was typed stays as typed, to be refused by the keyword's name: no filter of keys makes "2*0.05" 20.05 or empties
// "abc", which would leave its keyword out unsaid.
TEST_F(AppTest, LobsterNumberFieldsKeepWhatWasTypedAndRefuseIt) {
  const Path folder = home / "run";
  MakeFolder(folder);
  std::filesystem::copy_file(FixturePath("lobster/rocksalt/POSCAR"), folder / "POSCAR");
  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  wxTopLevelWindow& window = Window("LOBSTER");
  for (const auto& [field, keyword] : {std::pair{"COHPstartEnergy:", "COHPstartEnergy"},
                                       {"COHPendEnergy:", "COHPendEnergy"}, {"COHPsteps:", "COHPsteps"},
                                       {"smearing width", "gaussianSmearingWidth"}}) {
    wxTextCtrl& entry = Find<wxTextCtrl>(window, field);
    EXPECT_EQ(entry.GetValidator(), nullptr) << field;
    for (const char* text : {"2*0.05", "abc"}) {
      Type(window, field, text);
      EXPECT_EQ(entry.GetValue().utf8_string(), text);
      // The preview shows what Save writes, which is nothing: not the value before.
      EXPECT_EQ(TextOf(window),
                Sprintf("Save writes nothing while a field is refused:\n%s: \"%s\" is not a %snumber.\n", keyword, text,
                        std::string_view{keyword} == "COHPsteps" ? "whole " : ""));
      user.messages.clear();
      Click(window, "Save");
      EXPECT_THAT(user.messages, ElementsAre(HasSubstr(Sprintf("%s: \"%s\" is not", keyword, text)))) << field;
    }
    Type(window, field, "");
  }
}

TEST_F(AppTest, LobsterWaveFunctionChooserOpensTheChosenFile) {
  const Path folder = home / "run";
  MakeFolder(folder);
  std::filesystem::copy_file(FixturePath("lobster/rocksalt/POSCAR"), folder / "POSCAR");
  home.Write("run/PAWWaveFunctionPlotOf_1", "#lobster Spin 1 Kpoint 1 band 1 2\n0 0 0 0 1 9\n0 0 1 0.5 -0.25 9\n");
  home.Write("run/lobsterin", "COHPstartEnergy\t-10\nmyOption\t3\n");
  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  EXPECT_EQ(TextOf(Window("LOBSTER")), "COHPstartEnergy -10\nmyOption 3\n");
  EXPECT_EQ(Find<wxTextCtrl>(Window("LOBSTER"), "COHPstartEnergy:").GetValue(), "-10");
  // The bond fields are labelled by what the chosen kind of line makes of them, and greyed with their labels.
  const auto bondField = [&](int field) {
    wxWindow& window = Window("LOBSTER");
    const wxStaticText& label = Find<wxStaticText>(window, Sprintf("bond label %d", field));
    const bool enabled = Find<wxTextCtrl>(window, Sprintf("bond field %d", field)).IsEnabled();
    EXPECT_EQ(label.IsEnabled(), enabled) << field;
    return std::pair{label.GetLabel().utf8_string(), enabled};
  };
  EXPECT_EQ(bondField(1), std::pair(std::string{"Atomnumber A:"}, false));
  Choose(Window("LOBSTER"), "Bonds:", "cohpGenerator");
  EXPECT_EQ(bondField(1), std::pair(std::string{"Min.Distance:"}, true));
  EXPECT_EQ(bondField(3), std::pair(std::string{"Atomtype A:"}, true));
  Choose(Window("LOBSTER"), "Bonds:", "cohpBetween");
  EXPECT_EQ(bondField(2), std::pair(std::string{"Atomnumber B:"}, true));
  EXPECT_EQ(bondField(4), std::pair(std::string{}, false));
  // The Experts page holds its switches in two columns of its own order, not in the lobsterin's writing order.
  const auto column = [&](const char* first) {
    std::vector<std::string> labels;
    for (const wxSizerItem* item : Find<wxCheckBox>(Window("LOBSTER"), first).GetContainingSizer()->GetChildren())
      if (item->GetWindow()) labels.push_back(item->GetWindow()->GetLabel().utf8_string());
    return labels;
  };
  EXPECT_THAT(column("autoRotate"), ElementsAre("autoRotate", "kSpaceCOHP", "realspaceOverlap", "writeBasisFunctions",
                                                "writeMatricesToFile", "RMSp"));
  EXPECT_THAT(column("onlyReadVasprun.xml"),
              ElementsAre("onlyReadVasprun.xml", "noMemoryMappedFiles", "useOriginalTetrahedronMethod",
                          "saveProjectionToFile", "loadProjectionFromFile", "realspaceHamiltonian"));
  user.completeDialog = [](wxDialog& chooser) {
    EXPECT_EQ(Find<TableView>(chooser, "Filename").GetItemText(0).utf8_string(), "PAWWaveFunctionPlotOf_1");
    ActivateRow(chooser, "Filename", 0);
    return true;
  };
  Click(Window("LOBSTER"), "Open WAVEFunc");
  EXPECT_EQ(workspace().propertyBook.pages.size(), 1u);
}

// Of three files chosen the second does not read: its message ends the opening, and the third stays closed.
TEST_F(AppTest, LobsterWaveFunctionsStopOpeningAtAFileThatDoesNotRead) {
  const Path folder = home / "run";
  MakeFolder(folder);
  std::filesystem::copy_file(FixturePath("lobster/rocksalt/POSCAR"), folder / "POSCAR");
  const std::string line = "#lobster Spin 1 Kpoint 1 band 1 2\n0 0 0 0 1 9\n0 0 1 0.5 -0.25 9\n";
  home.Write("run/PAWWaveFunctionPlotOf_1", line);
  home.Write("run/PAWWaveFunctionPlotOf_2", "#lobster Spin 1 Kpoint 1 band 1 2\nx y z\n");
  home.Write("run/PAWWaveFunctionPlotOf_3", line);
  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  user.completeDialog = [](wxDialog& chooser) {
    TableView& files = Find<TableView>(chooser, "Filename");
    for (int row = 0; row < 3; ++row) files.Select(row);
    return true;
  };
  Click(Window("LOBSTER"), "Open WAVEFunc");
  Pump();
  EXPECT_EQ(workspace().propertyBook.pages.size(), 1u);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_THAT(user.messages[0], testing::HasSubstr("PAWWaveFunctionPlotOf_2, line 2: A coordinate \"x\" is not a number"));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// A density of a plot line beyond the choice's items is shown, and saved, as the lobsterin gave it.
TEST_F(AppTest, LobsterKeepsAPlotDensityBeyondTheListedOnes) {
  const Path folder = home / "run";
  MakeFolder(folder);
  std::filesystem::copy_file(FixturePath("lobster/rocksalt/POSCAR"), folder / "POSCAR");
  home.Write("run/lobsterin", "printPAWRealSpaceWavefunction kpoint 1 atom 1 atom 2 pointsPerAngstrom 20\n");
  Open(folder / "POSCAR");
  Send(Command::LobsterModule);
  wxTopLevelWindow& window = Window("LOBSTER");
  EXPECT_EQ(Find<wxChoice>(window, "points per angstrom").GetStringSelection(), "20");
  Click(window, "Apply");
  EXPECT_THAT(TextOf(window), HasSubstr("pointsPerAngstrom 20\n"));
  Choose(window, "points per angstrom", "5");
  EXPECT_THAT(TextOf(window), HasSubstr("pointsPerAngstrom 5\n"));
  EXPECT_EQ(Find<wxChoice>(window, "points per angstrom").GetCount(), 10u);
}

}  // namespace
}  // namespace osprey
