#include <wx/notebook.h>

#include <deque>

#include "app_fixture.h"
#include "geometry/measure.h"
#include "geometry/z_matrix.h"
#include "gui/app/tool_windows.h"
#include "gui/building/building_windows.h"
#include "gui/building/view_picks.h"
#include "gui/widgets/table_view.h"

namespace osprey {
namespace {

using testing::IsEmpty;

class BuilderTest : public AppTest {
 protected:
  // Answers the questions in turn with these texts, by typing into the question's field.
  void Answer(std::deque<std::string> texts) {
    answers = std::move(texts);
    user.completeDialog = [this](wxDialog& dialog) {
      if (answers.empty()) return false;
      for (wxWindow* child : dialog.GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child)) field->SetValue(ToWx(answers.front()));
      }
      questions.push_back(FromWx(dialog.GetTitle()));
      answers.pop_front();
      return true;
    };
  }
  // A double click in the view, on the atom at that index or on empty space.
  void DoubleClick(std::optional<int> atom) {
    auto* builder = dynamic_cast<ViewPickReceiver*>(frame->toolWindows().Find(Command::AtomBuilder));
    ASSERT_NE(builder, nullptr);
    builder->OnViewPick(atom ? std::optional{record().atoms[*atom].id} : std::nullopt, {100, 100});
    Pump();
  }
  double Distance(int a, int b) const {
    return record().atoms[a].GetPosition(0).DistanceTo(record().atoms[b].GetPosition(0));
  }

  std::deque<std::string> answers;
  std::vector<std::string> questions;
};

TEST_F(BuilderTest, EthanolIsBuiltAtomByAtomWithDoubleClicks) {
  Send(Command::NewMolecule);
  wxWindow& window = Window("New Molecule");
  EXPECT_TRUE(workspace().modes.atomBuilding);
  Type(window, "Actual New Atom:", "C");
  DoubleClick({});
  Answer({"1.52"});
  // While the second atom's distance is asked, the window names the atom that it is measured from.
  std::string measuredFrom;
  const auto answer = user.completeDialog;
  user.completeDialog = [&](wxDialog& dialog) {
    measuredFrom = FromWx(Find<wxTextCtrl>(window, "Distance to Atom").GetValue());
    return answer(dialog);
  };
  DoubleClick({});
  user.completeDialog = answer;
  EXPECT_EQ(measuredFrom, "C1");
  Type(window, "Actual New Atom:", "O");
  Answer({"1.43", "109.5"});
  DoubleClick(1);
  DoubleClick(0);
  Type(window, "Actual New Atom:", "H");
  const std::vector<std::array<int, 3>> references{{2, 1, 0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {1, 0, 2}, {1, 0, 2}};
  const std::vector<std::string> dihedrals{"180", "60", "180", "300", "120", "240"};
  for (int h = 0; h < 6; ++h) {
    Answer({h == 0 ? "0.96" : "1.09", h == 0 ? "108.5" : "110", dihedrals[h]});
    for (const int atom : references[h]) DoubleClick(atom);
  }
  ASSERT_EQ(record().atoms.size(), 9);
  EXPECT_NEAR(Distance(0, 1), 1.52, 1e-9);
  EXPECT_NEAR(Distance(1, 2), 1.43, 1e-9);
  EXPECT_NEAR(AngleDegrees(record().atoms[2].GetPosition(0), record().atoms[1].GetPosition(0),
                           record().atoms[0].GetPosition(0)),
              109.5, 1e-9);
  EXPECT_NEAR(Distance(3, 2), 0.96, 1e-9);
  EXPECT_EQ(Find<TableView>(window, "Lines").GetItemCount(), 9);
  EXPECT_THAT(user.messages, IsEmpty());
  EXPECT_FALSE(record().CurrentStep().bonds.empty());

  // A line that others use is not deleted; one that none uses is.
  ActivateRow(window, "Lines", 2);
  Click(window, "Delete");
  EXPECT_EQ(record().atoms.size(), 9);
  ActivateRow(window, "Lines", 8);
  Click(window, "Delete");
  EXPECT_EQ(record().atoms.size(), 8);
  ASSERT_EQ(user.messages.size(), 1);

  Click(window, "Finish");
  EXPECT_FALSE(IsWindowShown("New Molecule"));
  EXPECT_FALSE(workspace().modes.atomBuilding);
}

TEST_F(BuilderTest, HydrogenPeroxideIsTypedAndItsDihedralChanged) {
  Send(Command::NewZMatrix);
  wxWindow& window = Window("Z-Matrix: ");
  const auto line = [&](const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [name, text] : fields) Type(window, name, text);
    Click(window, "Accept");
  };
  line({{"Atomtype:", "O"}});
  line({{"Atomtype:", "O"}, {"Distance", "1.475"}});
  line({{"Atomtype:", "H"}, {"Distance from", "O1"}, {"Distance", "0.95"}, {"Angle from", "O2"}, {"Angle", "94.8"}});
  line({{"Atomtype:", "H"},
        {"Distance from", "O2"},
        {"Distance", "0.95"},
        {"Angle from", "O1"},
        {"Angle", "94.8"},
        {"Dihedral from", "H3"},
        {"Dihedral", "111.5"}});
  EXPECT_THAT(user.messages, IsEmpty());
  ASSERT_EQ(record().atoms.size(), 4);
  const auto dihedral = [&] {
    const auto at = [&](int i) { return record().atoms[i].GetPosition(0); };
    return DihedralDegrees(at(3), at(1), at(0), at(2));
  };
  EXPECT_NEAR(dihedral(), 111.5, 1e-9);

  // A loaded line marks its atom and its three references in the view, each field in the colour of its mark.
  const auto colours = [&] {
    std::vector<wxColour> shown;
    for (const char* name : {"Atomtype:", "Distance from", "Angle from", "Dihedral from"})
      shown.push_back(Find<wxTextCtrl>(window, name).GetBackgroundColour());
    return shown;
  };
  const std::vector<wxColour> unmarked = colours();
  OspreyMolecule& document = *workspace().Current();
  ActivateRow(window, "Lines", 3);
  EXPECT_EQ(FromWx(Find<wxTextCtrl>(window, "Dihedral").GetValue()), "111.5000");
  EXPECT_THAT(colours(), testing::ElementsAre(*wxRED, *wxGREEN, *wxBLUE, wxColour(255, 0, 255)));
  EXPECT_THAT(document.pickColourOn, testing::Each(true));
  EXPECT_EQ(document.pickedAtoms[3].id, record().atoms[2].id);
  Type(window, "Dihedral", "180");
  Find<wxTextCtrl>(window, "Dihedral").SetFocus();
  Click(window, "Accept");
  EXPECT_NEAR(dihedral(), 180, 1e-9);
  EXPECT_EQ(wxWindow::FindFocus(), &Find<wxTextCtrl>(window, "Atomtype:"));  // the next line starts there
  EXPECT_EQ(colours(), unmarked);
  EXPECT_THAT(document.pickColourOn, testing::Each(false));

  // The second line has only a distance atom to mark.
  ActivateRow(window, "Lines", 1);
  EXPECT_EQ(colours()[1], *wxGREEN);
  EXPECT_EQ(colours()[2], unmarked[2]);
  EXPECT_THAT(document.pickColourOn, testing::ElementsAre(true, true, false, false));
  user.confirms = true;  // to leave that line unchanged

  ActivateRow(window, "Lines", 0);
  EXPECT_EQ(FromWx(Find<wxStaticText>(window, "Distance label").GetLabel()), "X-Pos:");
  Click(window, "Delete");
  EXPECT_EQ(record().atoms.size(), 4);
  EXPECT_EQ(user.messages.size(), 1);

  // The editor opens on the builder's command, its "Change" buttons do nothing, and "Close" ends it.
  bool editorShown = false;
  const std::size_t messages = user.messages.size();
  user.completeDialog = [&](wxDialog& dialog) {
    editorShown = FromWx(dialog.GetTitle()) == "Z-Matrix Editor";
    for (const char* row : {"Distance from", "Angle from", "Dihedral from"}) Click(dialog, row + std::string{" Change"});
    Click(dialog, "Close");
    return false;
  };
  wxCommandEvent command{wxEVT_BUTTON, kZMatrixEditorCommand};
  window.ProcessWindowEvent(command);
  EXPECT_TRUE(editorShown);
  EXPECT_EQ(user.messages.size(), messages);
}

// Enter in a field presses the "Accept" of the page shown, and the atom type is typed first.
TEST_F(BuilderTest, EachPageAcceptsWithEnter) {
  Open(SourcePath("examples/water.xyz"));
  record().zMatrices = {ZMatrix{}, ZMatrix{}};
  record().currentZMatrix = 0;
  Send(Command::ModuleDialog);
  auto& window = dynamic_cast<wxTopLevelWindow&>(Window("Z-Matrix: "));
  wxWindow* ancestor = &Find<wxTextCtrl>(window, "Atomtype:");
  while (ancestor && !dynamic_cast<wxNotebook*>(ancestor)) ancestor = ancestor->GetParent();
  ASSERT_NE(ancestor, nullptr);
  auto& notebook = dynamic_cast<wxNotebook&>(*ancestor);
  ASSERT_EQ(notebook.GetPageCount(), 2);
  const auto defaultOf = [&](int page) {
    const wxWindow* item = window.GetDefaultItem();
    return item && item->GetLabel() == "Accept" && notebook.GetPage(page)->IsDescendant(const_cast<wxWindow*>(item));
  };
  EXPECT_TRUE(defaultOf(0));
  notebook.SetSelection(1);
  Pump();
  EXPECT_TRUE(defaultOf(1));
  EXPECT_EQ(wxWindow::FindFocus(), &Find<wxTextCtrl>(*notebook.GetPage(1), "Atomtype:"));
}

TEST_F(BuilderTest, ModuleDialogShowsTheZMatrixOfAGaussianFile) {
  Open(SourcePath("examples/water.xyz"));
  Send(Command::ModuleDialog);
  wxWindow& builder = Window("Z-Matrix: ");
  EXPECT_EQ(Find<TableView>(builder, "Lines").GetItemCount(), 3);

  // A dragged atom changes the values of its lines.
  const ZMatrix before = record().zMatrices[record().currentZMatrix];
  record().atoms[2].MutableExtras().displacement = {0.1, 0.2, 0.05};
  dynamic_cast<ViewPickReceiver&>(builder).OnAtomMoved(record().atoms[2].id);
  const ZMatrix& after = record().zMatrices[record().currentZMatrix];
  EXPECT_NE(after[2].distance.value, before[2].distance.value);
  const std::vector<Vector3> rebuilt = ZMatrixToCartesian(after);
  EXPECT_NEAR(rebuilt[2].DistanceTo(rebuilt[0]),
              ShownPosition(record(), record().atoms[2]).DistanceTo(ShownPosition(record(), record().atoms[0])), 1e-9);
}

// Of a molecule read from another program's file only the builder shows. An empty Z-matrix of more than 99 atoms
// stays empty, and no builder opens.
TEST_F(BuilderTest, ModuleDialogOfAMoleculeWithoutGaussianControlsIsTheBuilder) {
  Open(SourcePath("examples/water.xyz"));
  Send(Command::ModuleDialog);
  Pump();
  EXPECT_FALSE(IsWindowShown("QC: "));
  EXPECT_TRUE(IsWindowShown("Z-Matrix: "));

  OspreyMolecule& big = Open(SourcePath("examples/water.xyz"));
  for (int i = 0; i < 147; ++i) record().AddAtom(1, {2.0 * i, 5, 5});
  record().zMatrices = {ZMatrix{}};
  record().currentZMatrix = 0;
  Send(Command::ModuleDialog);
  Pump();
  EXPECT_TRUE(big.Current().zMatrices[0].empty());
  EXPECT_FALSE(IsWindowShown("Z-Matrix: "));
}

TEST_F(BuilderTest, MethylAndPhenylFromTheShippedFileMakeToluene) {
  Send(Command::NewZMatrix);
  wxWindow& window = Window("Z-Matrix: ");
  user.paths = {SourcePath("examples/fragments.frag")};
  Click(window, "Open Frag.");
  TableView& fragments = Find<TableView>(window, "Fragments");
  ASSERT_EQ(fragments.GetItemCount(), 11);
  ActivateRow(window, "Fragments", 0);  // methyl
  EXPECT_EQ(FromWx(Find<wxTextCtrl>(window, "Atomtype:").GetValue()), "C1");
  for (int atom = 0; atom < 4; ++atom) Click(window, "Accept");
  ASSERT_EQ(record().atoms.size(), 4);

  ActivateRow(window, "Fragments", 7);  // phenyl, whose first atoms are attached by hand
  EXPECT_EQ(FromWx(Find<wxTextCtrl>(window, "Atomtype:").GetValue()), "C5");
  EXPECT_EQ(wxWindow::FindFocus(), &Find<wxTextCtrl>(window, "Distance from"));
  const auto type = [&](const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [name, text] : fields) Type(window, name, text);
    Click(window, "Accept");
  };
  type({{"Distance from", "C1"},
        {"Distance", "1.51"},
        {"Angle from", "H2"},
        {"Angle", "109.47"},
        {"Dihedral from", "H3"},
        {"Dihedral", "120"}});
  EXPECT_EQ(FromWx(Find<wxTextCtrl>(window, "Distance from").GetValue()), "C5");
  type({{"Angle from", "C1"}, {"Angle", "120"}, {"Dihedral from", "H2"}, {"Dihedral", "90"}});
  type({{"Dihedral from", "C1"}, {"Dihedral", "180"}});
  for (int atom = 3; atom < 11; ++atom) Click(window, "Accept");
  EXPECT_THAT(user.messages, IsEmpty());
  ASSERT_EQ(record().atoms.size(), 15);
  EXPECT_NEAR(Distance(0, 4), 1.51, 1e-9);
  EXPECT_NEAR(Distance(4, 5), 1.395248, 1e-5);
  EXPECT_NEAR(Distance(4, 7), 2 * 1.395248, 1e-4);  // para carbons
}

}  // namespace
}  // namespace osprey
