#include <gtk/gtk.h>

#include "app_fixture.h"
#include "base/files.h"
#include "base/text.h"

namespace osprey {
namespace {

using testing::ElementsAre;

TEST_F(AppTest, PolyhedraWindowDrawsRemovesAndSetsTheOpacity) {
  OspreyMolecule& rutile = Open("examples/rutile.cif");
  Send(Command::Polyhedra);
  wxWindow& window = Window("Calc Polyhedral");
  EXPECT_EQ(rutile.faceOpacity, 0.6);
  Click(window, "Draw");
  EXPECT_THAT(user.messages, ElementsAre("Please select the central atom type or NONE!"));
  Choose(window, "Center", "Ti");
  Click(window, "Draw");
  EXPECT_EQ(user.messages.back(), "Please select the corner atom type!");
  Choose(window, "Corner", "O");
  Choose(window, "Form:", "Distorted Octahedron");
  Click(window, "Draw");
  EXPECT_EQ(record().triangles.size(), 8u);  // the Ti at the centre: the corner ones lack O outside the cell
  EXPECT_EQ(record().triangles[0].planeIndices[0], 0x104);
  Slide(window, "Opacity value (%)", 29);
  EXPECT_DOUBLE_EQ(rutile.faceOpacity, 0.29);
  Choose(window, "Form:", "Regular Octahedron");
  Click(window, "Draw");  // rutile's TiO6 is distorted: nothing is drawn, and that is said
  EXPECT_EQ(record().triangles.size(), 8u);
  EXPECT_THAT(user.messages.back(), testing::StartsWith("No polyhedron of this form was found."));
  Click(window, "Remove");
  EXPECT_EQ(record().triangles.size(), 8u);  // another form's faces stay
  Choose(window, "Form:", "Distorted Octahedron");
  Click(window, "Remove");
  EXPECT_TRUE(record().triangles.empty());
}

// Draw colours its faces by the boxes, or in the surface colour, whatever Color chose; Make Selected takes that choice.
TEST_F(AppTest, PolyhedraTakeTheChosenColourOnlyWhenMadeFromPicks) {
  OspreyMolecule& rutile = Open("examples/rutile.cif");
  Send(Command::Polyhedra);
  wxWindow& window = Window("Calc Polyhedral");
  Choose(window, "Center", "Ti");
  Choose(window, "Corner", "O");
  Choose(window, "Form:", "Distorted Octahedron");
  const Colour chosen{0.2, 0.8, 0.1}, surface = workspace().preferences().surfacecolor, oxygen = record().elements[8].colour;
  ASSERT_NE(surface, chosen);
  ASSERT_NE(oxygen, surface);
  user.colours = {chosen};
  Click(window, "Color");
  Click(window, "Draw");
  ASSERT_EQ(record().triangles.size(), 8u);
  EXPECT_EQ(record().triangles[0].colour, surface);
  Click(window, "Remove");
  Tick(window, "Use Corner Atom Color", true);
  Click(window, "Draw");
  ASSERT_EQ(record().triangles.size(), 8u);
  EXPECT_EQ(record().triangles[0].colour, oxygen);

  rutile.selectionMode = true;  // in which six and more atoms are picked
  for (const TriangleRecord& face : record().triangles)
    for (const AtomId corner : face.atoms) record().atoms.Find(corner)->picked = true;
  user.colours = {chosen};
  Click(window, "Color");
  Click(window, "Make Selected");
  ASSERT_EQ(record().triangles.size(), 16u);
  EXPECT_EQ(record().triangles.back().colour, chosen);
  EXPECT_EQ(record().triangles.back().planeIndices[0], 0x101);  // any centre
  EXPECT_TRUE(std::ranges::none_of(record().atoms, &AtomRecord::picked));
}

TEST_F(AppTest, ViewControlLooksAlongAndSavesSettingsThatAScriptReadsBack) {
  OspreyMolecule& rutile = Open("examples/rutile.cif");
  record().view.zoom = 2.5;
  Send(Command::ViewControl);
  wxWindow& window = Window("Zoom");
  EXPECT_EQ(Find<SliderSpin>(window, "Zoom (%)").GetValue(), 250);  // the record's value, not the last one set
  Slide(window, "Zoom (%)", 29);
  EXPECT_EQ(record().view.zoom, 0.29);
  EXPECT_EQ(Find<SliderSpin>(window, "Zoom (%)").GetValue(), 29);  // not 28, as 0.29 * 100 cut to a whole number
  Choose(window, "View along: ", "1 1 1");
  EXPECT_NE(record().view.rotation, Quaternion{});
  Slide(window, "Coord.System Size", 37);
  const ViewState saved = record().view;
  const Path file = home.path() / "view.txt";
  user.paths = {file};
  Click(window, "Save Settings");
  record().view = {};
  record().display.coordSystemSize = 10;
  frame->fileOpener().LoadScript(file);
  frame->fileOpener().RunPendingScripts();
  EXPECT_NEAR(record().view.rotation.x, saved.rotation.x, 1e-6);
  EXPECT_NEAR(record().view.rotation.w, saved.rotation.w, 1e-6);
  EXPECT_EQ(record().view.zoom, saved.zoom);
  EXPECT_EQ(record().display.coordSystemSize, 37);

  Click(window, "Shift Origin");
  EXPECT_TRUE(rutile.originInCellCentre);
  EXPECT_EQ(FromWx(Find<wxButton>(window, "Shift Origin").GetLabel()), "Shift Origin into Cellcorner");
}

// The toolkit keeps only what a number may hold, so "****" typed leaves an empty box, which it would read as 0 and the
// box's least value turn into a zoom of 1 %.
TEST_F(AppTest, AZoomTypedAsNoNumberKeepsTheZoomAndSaysSo) {
  Open("examples/rutile.cif");
  record().view.zoom = 2.5;
  Send(Command::ViewControl);
  wxWindow& window = Window("Zoom");
  wxSpinCtrl* box = nullptr;
  for (wxWindow* child : Find<SliderSpin>(window, "Zoom (%)").GetChildren())
    if (auto* found = dynamic_cast<wxSpinCtrl*>(child)) box = found;
  ASSERT_NE(box, nullptr);
  wxSpinCtrl& spin = *box;
  for (const char* text : {"****", "-"}) {
    gtk_entry_set_text(GTK_ENTRY(spin.GetHandle()), text);  // as typed
    const std::string shown = gtk_entry_get_text(GTK_ENTRY(spin.GetHandle()));
    gtk_widget_activate(spin.GetHandle());  // Enter
    Pump();
    EXPECT_EQ(record().view.zoom, 2.5) << text;
    EXPECT_EQ(spin.GetTextValue(), "250");
    ASSERT_FALSE(user.messages.empty()) << text;
    EXPECT_EQ(user.messages.back(), Sprintf("Zoom (%%): \"%s\" is not a whole number.", shown));
  }
  gtk_entry_set_text(GTK_ENTRY(spin.GetHandle()), "40");
  gtk_widget_activate(spin.GetHandle());
  Pump();
  EXPECT_EQ(record().view.zoom, 0.4);
}

// 803 x -5 is written back as 800 x -4; "abc" is refused where it was typed and kept for mending; 99999 is wider than
// any window can be, which would end the program. None is given to the window, which keeps its size.
TEST_F(AppTest, ViewControlRoundsTheFrameSizeAndRefusesOneThatIsNoSize) {
  Open("examples/rutile.cif");
  Send(Command::ViewControl);
  wxWindow& window = Window("Zoom");
  const wxSize before = frame->GetSize();
  for (const auto& [width, height, shownWidth, shownHeight, message] :
       {std::tuple{"803", "-5", "800", "-4", "positive number of pixels"},
        {"abc", "600", "abc", "600", "X: \"abc\" is not a whole number."},
        {"800", "99999", "800", "99996", "at most 32767 pixels"}}) {
    Type(window, "X: ", width);
    Type(window, "Y: ", height);
    Click(window, "Set Size");
    EXPECT_EQ(Find<wxTextCtrl>(window, "X: ").GetValue(), shownWidth);
    EXPECT_EQ(Find<wxTextCtrl>(window, "Y: ").GetValue(), shownHeight);
    EXPECT_THAT(user.messages.back(), testing::HasSubstr(message));
    EXPECT_EQ(frame->GetSize(), before);
  }
  EXPECT_EQ(user.messages.size(), 3U);
}

TEST_F(AppTest, ForceWindowStartsAtTenAndItsBoxesSetTheirFlags) {
  Open("examples/rutile.cif");
  record().display.forceScale = 100;
  Send(Command::ForceScale);
  wxWindow& window = Window("Force");
  EXPECT_EQ(record().display.forceScale, 10);
  Click(window, "Show");
  EXPECT_TRUE(record().display.showForces);
  EXPECT_EQ(FromWx(Find<wxButton>(window, "Show").GetLabel()), "Hide");
  EXPECT_THAT(std::exchange(user.messages, {}), testing::ElementsAre(testing::HasSubstr("no forces")));
  Tick(window, "Y", false);
  EXPECT_FALSE(record().display.forceAxisY);
  Slide(window, "Zoom (%)", 250);
  EXPECT_EQ(record().display.forceScale, 250);

  // One force window for all structures: it hides when another is shown, and opened there it shows that record's
  // scale without setting it to 10.
  Open("examples/water.xyz");
  EXPECT_FALSE(IsWindowShown("Force"));
  record().display.forceScale = 100;
  Send(Command::ForceScale);
  EXPECT_EQ(&Window("Force"), &window);
  EXPECT_EQ(record().display.forceScale, 100);
  EXPECT_EQ(Find<SliderSpin>(window, "Zoom (%)").GetValue(), 100);
  EXPECT_EQ(FromWx(Find<wxButton>(window, "Show").GetLabel()), "Show");
  record().atoms[1].forces.Set(0, {0.1, 0, 0});
  Click(window, "Show");
  EXPECT_TRUE(record().display.showForces);
  EXPECT_THAT(user.messages, testing::IsEmpty());
  EXPECT_EQ(record().source.title, "water.xyz");
  workspace().SelectStructure(0);
  Pump();
  EXPECT_FALSE(IsWindowShown("Force"));
  EXPECT_EQ(record().display.forceScale, 250);
}

TEST_F(AppTest, MomentAndArrowWindowsSetTheAxisTheValuesAndTheChosenTypes) {
  Open("examples/rutile.cif");
  record().values.hasMagmom2 = true;
  Send(Command::MagMomScale);
  wxWindow& moments = Window("Mag.Moments");
  Choose(moments, "Pos/Neg-Orientation", "X");
  EXPECT_EQ(workspace().scene.momentAxis, Axis::X);
  Tick(moments, "Show Value");
  EXPECT_TRUE(record().display.showMomentValues);
  Tick(moments, "Show Value");  // the box sets the flag; it does not invert it
  Tick(moments, "Show Value", false);
  EXPECT_FALSE(record().display.showMomentValues);

  Send(Command::ArrowScale);
  wxWindow& arrows = Window("Arrows");
  Choose(arrows, "Arrows on", "Show on following Atomtypes:");
  Choose(arrows, "Atomtype", "O");
  EXPECT_EQ(workspace().scene.arrowFilter.atoms, ArrowFilter::Atoms::OfElements);
  EXPECT_THAT(workspace().scene.arrowFilter.elements, ElementsAre(8));
  Tick(arrows, "Show only above treshold:");
  Slide(arrows, "treshold", 250);
  EXPECT_DOUBLE_EQ(workspace().scene.arrowFilter.threshold, 2.5);
  Click(arrows, "Show");
  EXPECT_TRUE(record().display.showVibrationArrows);

  // they stay shown, and act on the structure that the view shows
  Open("examples/water.xyz");
  EXPECT_TRUE(IsWindowShown("Mag.Moments"));
  EXPECT_EQ(FromWx(Find<wxButton>(arrows, "Show").GetLabel()), "Show");
  Click(arrows, "Show");
  EXPECT_TRUE(record().display.showVibrationArrows);
  EXPECT_EQ(record().source.title, "water.xyz");
}

// One moment window for all structures: opened on the second one it is the same window, shows that record's scale
// and does not set it to 10 again.
TEST_F(AppTest, TheMomentWindowIsOneForAllStructuresAndKeepsEachRecordsScale) {
  Open("examples/rutile.cif");
  record().values.hasMagmom2 = true;
  Send(Command::MagMomScale);
  wxWindow& moments = Window("Mag.Moments");
  const auto scaleShown = [&] {
    for (wxWindow* child : Find<wxWindow>(moments, "Zoom (%)").GetChildren()) {
      if (auto* spin = dynamic_cast<wxSpinCtrl*>(child)) return spin->GetValue();
    }
    return -1;
  };
  EXPECT_EQ(record().display.magmomScale, 10);
  Open("examples/rock_salt.cif");
  record().values.hasMagmom2 = true;
  record().display.magmomScale = 100;
  Send(Command::MagMomScale);
  int shown = 0;
  for (wxWindow* window : wxTopLevelWindows) shown += window->IsShown() && window->GetLabel() == "Mag.Moments";
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(&Window("Mag.Moments"), &moments);
  EXPECT_EQ(record().display.magmomScale, 100);
  EXPECT_EQ(scaleShown(), 100);
  workspace().SelectStructure(0);
  Pump();
  EXPECT_EQ(scaleShown(), 10);
}

// The arrow window is the program's: closing the structure it was built on, even the last one, keeps the window and
// its settings, and the next structure's scale is not set to 10.
TEST_F(AppTest, TheArrowWindowOutlivesTheStructureItWasBuiltOn) {
  Open("examples/rutile.cif");
  Send(Command::ArrowScale);
  const wxWeakRef<wxWindow> arrows = &Window("Arrows");
  Tick(*arrows, "Show only above treshold:");
  Slide(*arrows, "treshold", 250);
  record().values.hasMagmom2 = true;
  Send(Command::MagMomScale);
  const std::weak_ptr<OspreyMolecule> closed = workspace().KeepAlive(*workspace().Current());
  workspace().CloseStructure(*workspace().Current());
  Pump();
  ASSERT_TRUE(arrows);
  // With no structure left the two windows show nothing, and hold none in memory.
  EXPECT_TRUE(closed.expired());
  EXPECT_FALSE(IsWindowShown("Arrows"));
  EXPECT_FALSE(IsWindowShown("Mag.Moments"));

  Open("examples/rock_salt.cif");
  record().display.arrowScale = 70;
  Send(Command::ArrowScale);
  EXPECT_EQ(&Window("Arrows"), arrows.get());
  EXPECT_EQ(record().display.arrowScale, 70);
  EXPECT_EQ(Find<SliderSpin>(*arrows, "treshold").GetValue(), 250);

  // now it follows rock salt, and outlives that as well
  Open("examples/water.xyz");
  record().display.arrowScale = 30;
  workspace().SelectStructure(0);
  Pump();
  workspace().CloseStructure(*workspace().Current());
  Pump();
  ASSERT_TRUE(arrows);
  Send(Command::ArrowScale);
  EXPECT_EQ(record().source.title, "water.xyz");
  EXPECT_EQ(record().display.arrowScale, 30);
}

TEST_F(AppTest, ModifyAtomHidesTheShellAroundAType) {
  Open("examples/rutile.cif");
  Send(Command::ModifyAtom);
  wxWindow& window = Window("Calc Atom");
  Choose(window, "Atom A", "Ti");
  Choose(window, "Options", "Hide");
  Type(window, "max dr value", "2.5");  // the O around each Ti, not the Ti 2.96 A away along c
  Click(window, "Make");
  int hidden = 0;
  for (const AtomRecord& atom : record().atoms) {
    if (!atom.IsShown(record().Frame())) {
      EXPECT_EQ(atom.element, 8);
      ++hidden;
    }
  }
  EXPECT_GT(hidden, 0);
  Tick(window, "Use Selected Atom as A");
  Click(window, "Make");
  EXPECT_EQ(user.messages.back(), "Select Atom A First!");
  Tick(window, "Use Selected Atom as A", false);
  Send(Command::ModifyAtom);  // opening again chooses no type
  Click(window, "Make");
  EXPECT_EQ(user.messages.back(), "Select Atom Sort A First!\n");
}

// The toolkit selects the first row of a list that takes the focus as its window is shown; these windows must open
// with no type chosen, or Make, Draw and Remove would act on a type that nobody chose.
TEST_F(AppTest, AtomAndBondWindowsOpenWithNoTypeChosen) {
  Open("examples/water.xyz");
  for (const auto& [command, title, list] : {std::tuple{Command::ModifyAtom, "Calc Atom", "Atom A"},
                                             {Command::CalculateBonds, "Calc Bond", "From"}}) {
    for (int opening = 0; opening < 2; ++opening) {
      Send(command);
      Pump();
      wxWindow& window = Window(title);
      EXPECT_EQ(Find<wxListBox>(window, list).GetSelection(), wxNOT_FOUND) << title << " " << opening;
      Choose(window, list, "O");
      Click(window, "Close");
    }
  }
}

TEST_F(AppTest, BondWindowsDrawRemoveAndRefuseDanglingOnAMolecule) {
  Open("examples/water.xyz");
  Send(Command::CalculateBonds);
  wxWindow& bonds = Window("Calc Bond");
  Click(bonds, "Draw");
  EXPECT_EQ(user.messages.back(), "Select Atom Sort A First!\n");
  Click(bonds, "Dangling");
  EXPECT_EQ(user.messages.back(), "Sorry, but the requested operation\nis not possible for this kind of data!");
  Send(Command::AutoBonds);
  wxWindow& automatic = Window("Calc AutoBond");
  Click(automatic, "Remove All");
  EXPECT_TRUE(record().CurrentStep().bonds.empty());
  Click(automatic, "Draw");
  EXPECT_EQ(record().CurrentStep().bonds.size(), 2u);

  user.colours = {Colour{1, 0, 0}};
  Click(bonds, "Set Color");
  Choose(bonds, "From", "O");
  Choose(bonds, "To", "H");
  Tick(bonds, "Set Color for Selected");
  Click(bonds, "Apply Options");
  for (const BondRecord& bond : record().CurrentStep().bonds) EXPECT_EQ(bond.colour, (Colour{1, 0, 0}));
}

// Benzene's six carbons lie at most 2.78 Angstrom apart (para), so every one of their fifteen pairs is in the
// window 0.5 to 3.0.
TEST_F(AppTest, BondWindowMakesAndRemovesLinesBetweenShownAtoms) {
  Open("examples/benzene.mol");
  Send(Command::CalculateBonds);
  wxWindow& bonds = Window("Calc Bond");
  Choose(bonds, "From", "C");
  Choose(bonds, "To", "C");
  const auto carbonBonds = [&](bool lines) {
    int count = 0;
    for (const BondRecord& bond : record().CurrentStep().bonds) {
      const auto carbon = [&](AtomId atom) { return record().atoms.Find(atom)->element == 6; };
      const bool carbons = carbon(bond.atom1) && carbon(bond.atom2);
      count += carbons && bond.style.Has(BondStyle::Line) == lines;
    }
    return count;
  };
  // A distance that is no number draws nothing, and says which field holds it.
  const std::size_t before = record().CurrentStep().bonds.size();
  Type(bonds, "min dist", "abc");
  Click(bonds, "Draw");
  EXPECT_EQ(user.messages.back(), "min dist: \"abc\" is not a number.");
  EXPECT_EQ(record().CurrentStep().bonds.size(), before);
  Type(bonds, "min dist", "0.5");
  Tick(bonds, "Make Lines");
  Click(bonds, "Draw");  // the ring's bonds become lines as well
  EXPECT_EQ(carbonBonds(true), 15);
  EXPECT_EQ(carbonBonds(false), 0);
  Tick(bonds, "Make Lines", false);
  Click(bonds, "Remove");  // an ordinary removal leaves lines alone
  EXPECT_EQ(carbonBonds(true), 15);
  Tick(bonds, "Make Lines");
  Click(bonds, "Remove");
  EXPECT_EQ(carbonBonds(true) + carbonBonds(false), 0);
  EXPECT_EQ(record().CurrentStep().bonds.size(), 6u);  // the C-H bonds
  Click(bonds, "Draw");
  EXPECT_EQ(carbonBonds(true), 15);
}

}  // namespace
}  // namespace osprey
