#include "gui/symmetry/symmetry_windows.h"
#include "app_fixture.h"
#include "gui/app/tool_windows.h"
#include "base/files.h"
#include "symmetry/element_search.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(AppTest, SymmetryWindowNamesAMoleculeAndDrawsItsAxes) {
  Open("examples/benzene.mol");
  Send(Command::Symmetry);
  wxWindow& window = Window("Symmetry: ");
  Click(window, "Molecular Symmetry");
  EXPECT_EQ(FromWx(Find<wxStaticText>(window, "Sym.Class (H.-M.) :").GetLabel()), "6/mmm");

  ActivateRow(window, "Sym.Element", 0);
  ActivateRow(window, "Sym.Element", Find<TableView>(window, "Sym.Element").GetItemCount() - 1);  // S6
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("not yet supported")));
  EXPECT_EQ(record().symmetryDisplay.axes.size(), 1);
  Click(window, "Close");
  EXPECT_TRUE(record().symmetryDisplay.axes.empty());
}

// The program does not analyse vibrations: the controls for it are grey, also where the file gives modes.
TEST_F(AppTest, SymmetryWindowOffersNoAnalysisOfVibrations) {
  Open("tests/fixtures/molecular/gaussian.out");
  ASSERT_TRUE(record().HasVibrations());
  Send(Command::Symmetry);
  wxWindow& window = Window("Symmetry: ");
  for (const char* control : {"Vibration Symmetry", "Vib Nr.", "Vib.Freq:"})
    EXPECT_FALSE(Find<wxWindow>(window, control).IsEnabled()) << control;
  EXPECT_TRUE(Find<wxWindow>(window, "Molecular Symmetry").IsEnabled());
}

TEST_F(AppTest, UserPicksOneOfSeveralSettings) {
  user.completeDialog = [](wxDialog& dialog) {
    Choose(dialog, "Settings", "C2/m (12)");
    return true;
  };
  EXPECT_EQ(AskAmongSettings(frame->window(), {"C2 (5)", "C2/m (12)"}), 1);
}

TEST_F(AppTest, FinderSearchesTheEqualizedAtomsAndConvertsThem) {
  OspreyMolecule& salt = Open("examples/rock_salt.cif");
  wxWindow& window = *frame->toolWindows().Open(Command::SymmetryFinder, salt);
  const auto search = [&] {
    Click(window, "Symmetry-based Search");
    return FromWx(Find<wxStaticText>(window, "Suggestion").GetLabel());
  };
  EXPECT_THAT(search(), HasSubstr("Fm-3m (225)"));
  ActivateRow(window, "Sym.Element", 0);
  EXPECT_EQ(record().symmetryDisplay.centres.size(), 1);
  Tick(window, "with lower spacegroup");
  EXPECT_THAT(search(), HasSubstr("F-43m (216)"));
  // A reset forgets the values found; the suggestion stays, and with the box ticked the search goes on below it.
  Click(window, "Reset Atoms");
  EXPECT_EQ(FromWx(Find<wxTextCtrl>(window, "Found Values:").GetValue()), "");
  EXPECT_EQ(FromWx(Find<wxTextCtrl>(window, "Found Atoms").GetValue()), "");
  EXPECT_FALSE(Find<wxButton>(window, "Convert").IsEnabled());
  EXPECT_THAT(search(), testing::AllOf(testing::Not(HasSubstr("(225)")), testing::Not(HasSubstr("(216)"))));
  Tick(window, "with lower spacegroup", false);

  user.completeDialog = [](wxDialog& dialog) {
    Choose(dialog, "From", "Cl");
    Choose(dialog, "To", "Na");
    return true;
  };
  Click(window, "Equalize Atoms");
  EXPECT_THAT(search(), HasSubstr("Pm-3m (221)"));
  Click(window, "Reset Atoms");
  EXPECT_THAT(search(), HasSubstr("(225)"));

  Click(window, "Equalize Atoms");
  search();
  Click(window, "Convert");
  EXPECT_EQ(workspace().MenuLabel(1), "rock_salt.cif.cryst");
  EXPECT_EQ(record().CurrentStep().baseAtoms.size(), 1);
  EXPECT_NEAR(record().cell->Constants().a, salt.Current().cell->Constants().a / 2, 1e-6);
  EXPECT_EQ(salt.Current().CurrentStep().baseAtoms.size(), 2);
  EXPECT_THAT(user.messages, ElementsAre());
}

// The finder searches what is shown: a hidden atom of a crystal read with sites is a vacancy. Equalizing offers the
// structure's elements, also those the finder's atoms no longer have.
TEST_F(AppTest, FinderLeavesOutHiddenAtomsAndOffersEveryElementOfTheStructure) {
  OspreyMolecule& salt = Open("examples/rock_salt.cif");
  const int shown = record().Frame();
  for (AtomRecord& atom : record().atoms) {
    if (atom.element == 11 && atom.IsShown(shown)) {
      atom.SwitchFrameFlags(AtomFlag::Shown, shown, false);
      break;
    }
  }
  wxWindow& window = *frame->toolWindows().Open(Command::SymmetryFinder, salt);
  Click(window, "Symmetry-based Search");
  EXPECT_THAT(FromWx(Find<wxStaticText>(window, "Suggestion").GetLabel()), testing::Not(HasSubstr("(225)")));

  std::vector<std::vector<std::string>> offered;
  user.completeDialog = [&](wxDialog& dialog) {
    const wxListBox& from = Find<wxListBox>(dialog, "From");
    offered.emplace_back();
    for (unsigned row = 0; row < from.GetCount(); ++row) offered.back().push_back(FromWx(from.GetString(row)));
    Choose(dialog, "From", "Cl");
    Choose(dialog, "To", "Na");
    return true;
  };
  Click(window, "Equalize Atoms");
  Click(window, "Equalize Atoms");
  EXPECT_THAT(offered,
              ElementsAre(testing::UnorderedElementsAre("Na", "Cl"), testing::UnorderedElementsAre("Na", "Cl")));
}

TEST_F(AppTest, FinderRowWithoutFigureClearsTheElementDrawnBefore) {
  // Three elements at general places of a triclinic cell: nothing but the identity.
  WriteFileSafely("POSCAR",
                  "P1\n1\n5 0 0\n0.7 6 0\n0.4 0.9 7\nC N O\n1 1 1\nDirect\n.11 .23 .37\n.52 .71 .13\n.83 .34 .62\n");
  OspreyMolecule& crystal = Open(std::filesystem::absolute("POSCAR"));
  wxWindow& window = *frame->toolWindows().Open(Command::SymmetryFinder, crystal);
  Click(window, "Symmetry-based Search");
  EXPECT_THAT(FromWx(Find<wxStaticText>(window, "Suggestion").GetLabel()), HasSubstr("P1 (1)"));
  ASSERT_EQ(Find<TableView>(window, "Sym.Element").GetItemCount(), 1);
  record().symmetryDisplay.centres = {{1, 2, 3}};  // left by an element shown before
  ActivateRow(window, "Sym.Element", 0);            // "No Symmetry Found!"
  EXPECT_THAT(user.messages, ElementsAre(kUnsupportedElement));
  EXPECT_EQ(record().symmetryDisplay, SymmetryDisplay{});
}

}  // namespace
}  // namespace osprey
