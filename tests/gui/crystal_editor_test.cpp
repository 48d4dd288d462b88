#include "gui/app_fixture.h"
#include "tools/crystal/crystal_commands.h"

namespace osprey {
namespace {

class CrystalEditor : public AppTest {
 protected:
  static void Enter(wxWindow& page, const std::string& name, const std::string& text) {
    Type(page, name, text);
    wxTextCtrl& field = Find<wxTextCtrl>(page, name);
    wxCommandEvent enter{wxEVT_TEXT_ENTER, field.GetId()};
    field.ProcessWindowEvent(enter);
    Pump();
  }
  // As Tab does: the focus leaves the field.
  static void Leave(wxWindow& page, const std::string& name, const std::string& text) {
    Type(page, name, text);
    wxTextCtrl& field = Find<wxTextCtrl>(page, name);
    wxFocusEvent left{wxEVT_KILL_FOCUS, field.GetId()};
    left.SetEventObject(&field);
    field.ProcessWindowEvent(left);
    Pump();
  }
  static int DistinctAtoms(const molData& crystal) {
    return static_cast<int>(MakeP1Structure(crystal, false).CurrentStep().baseAtoms.size());
  }
};

TEST_F(CrystalEditor, RockSaltIsTypedInSavedAndExpanded) {
  Send(Command::NewCrystal);
  wxWindow& blank = Window("NewCrystal");
  EXPECT_ANY_THROW(Click(blank, "ADD"));
  Enter(blank, "Space Group", "f m -3 m");
  Enter(blank, "a", "5.64");
  Enter(blank, "Atom line", "Na 0 0 0");
  Enter(blank, "Atom line", "Br 1/2 1/2 1/2");
  ActivateRow(blank, "Sites", 1);
  Enter(blank, "Atom line", "Cl 0.5 0.5 0.5");
  EXPECT_EQ(Find<wxTextCtrl>(blank, "Space Group").GetValue(), "225 Fm-3m");
  EXPECT_EQ(Find<wxStaticText>(blank, "Origin").GetLabel(), "1");  // a group of one origin shows it too
  EXPECT_FALSE(Find<wxButton>(blank, "Convert").IsEnabled());
  EXPECT_EQ(DistinctAtoms(record()), 8);
  EXPECT_EQ(record().CurrentStep().baseAtoms.at(1).element, 17);

  const Path file = std::filesystem::absolute("salt.osp");
  user.paths = {file};
  Send(Command::Save);
  Send(Command::Close);
  Open(file);
  Send(Command::ModuleDialog);
  wxWindow& editor = Window(record().source.title);
  for (const char* field : {"X Mult to", "Y Mult to", "Z Mult to"}) Type(editor, field, "2");
  Click(editor, "Make");
  Click(editor, "Convert to P1");
  EXPECT_EQ(record().CurrentStep().baseAtoms.size(), 64);
  EXPECT_THAT(user.messages, testing::IsEmpty());
}

// Tab enters the group and the constants as Enter does, so ADD is ready; the atom line itself waits for Enter or ADD.
TEST_F(CrystalEditor, TabEntersTheGroupAndTheLattice) {
  Send(Command::NewCrystal);
  wxWindow& blank = Window("NewCrystal");
  EXPECT_FALSE(Find<wxButton>(blank, "ADD").IsEnabled());
  EXPECT_FALSE(Find<wxButton>(blank, "ADD").GetToolTipText().empty());
  Leave(blank, "Space Group", "225");
  EXPECT_EQ(Find<wxTextCtrl>(blank, "Space Group").GetValue(), "225 Fm-3m");
  Leave(blank, "a", "5.64");
  EXPECT_TRUE(Find<wxButton>(blank, "ADD").IsEnabled());
  Leave(blank, "Atom line", "Na 0 0 0");
  EXPECT_TRUE(record().CurrentStep().baseAtoms.empty());
  Click(blank, "ADD");
  EXPECT_EQ(DistinctAtoms(record()), 4);
  EXPECT_THAT(user.messages, testing::IsEmpty());
}

// What the page cannot take is named, and a range refused with "Make" is shown no longer.
TEST_F(CrystalEditor, RefusedInputIsNamedAndNotLeftOnShow) {
  Send(Command::NewCrystal);
  wxWindow& page = Window("NewCrystal");
  Enter(page, "Space Group", "P2_1/c");
  for (const auto& [field, text, message] : {std::tuple{"a", "-5", "length a"}, {"a", "5", ""}, {"b", "6", ""},
                                             {"c", "7", ""}, {"beta", "200", "angle beta"}}) {
    user.messages.clear();
    Enter(page, field, text);
    EXPECT_THAT(user.messages, testing::AllOf(testing::SizeIs(*message ? 1 : 0), testing::Each(testing::HasSubstr(message))))
        << field << " " << text;
  }
  EXPECT_FALSE(Find<wxButton>(page, "ADD").IsEnabled());
  Enter(page, "beta", "100");
  user.messages.clear();
  Enter(page, "Atom line", "Fe 0.1");
  EXPECT_THAT(user.messages, testing::ElementsAre(testing::HasSubstr("no atom line")));
  EXPECT_EQ(Find<wxTextCtrl>(page, "Atom line").GetValue(), "Fe 0.1");  // kept, to be put right
  Enter(page, "Atom line", "Fe 0.1 0.2 0.3");
  ASSERT_EQ(record().CurrentStep().baseAtoms.size(), 1);

  user.messages.clear();
  for (const char* field : {"X Mult to", "Y Mult to", "Z Mult to"}) Type(page, field, "10000");
  Click(page, "Make");
  EXPECT_THAT(user.messages, testing::ElementsAre(testing::HasSubstr("too large")));
  EXPECT_EQ(Find<wxTextCtrl>(page, "X Mult to").GetValue(), "1.0000");
  Enter(page, "Space Group", "P-1");
  EXPECT_EQ(user.messages.size(), 1);
  EXPECT_EQ(Find<wxTextCtrl>(page, "Space Group").GetValue(), "2 P-1");
}

TEST_F(CrystalEditor, SwitchesAxesAndUndoesAnOriginSwitch) {
  Send(Command::NewCrystal);
  wxWindow& editor = Window("NewCrystal");
  Choose(editor, "Space groups", "166 R-3m");
  Enter(editor, "a", "4.546");
  Enter(editor, "c", "11.862");
  Enter(editor, "Atom line", "Bi 0 0 0.2339");
  EXPECT_EQ(DistinctAtoms(record()), 6);
  Choose(editor, "Unique Axis", "rhomb.");
  EXPECT_EQ(DistinctAtoms(record()), 2);
  Choose(editor, "Unique Axis", "hexa.");
  EXPECT_EQ(DistinctAtoms(record()), 6);

  Enter(editor, "Space Group", "227");
  const std::vector<AtomRecord> sites = record().CurrentStep().baseAtoms;
  user.confirms = true;
  Click(editor, "Convert");
  EXPECT_NE(record().CurrentStep().baseAtoms, sites);
  Send(Command::Undo);
  EXPECT_EQ(record().CurrentStep().baseAtoms, sites);
  EXPECT_EQ(Find<wxStaticText>(editor, "Origin").GetLabel(), "1");
}

TEST_F(CrystalEditor, AFurtherCrystalHasItsOwnRecordAndKeepsTheDocumentOpen) {
  Send(Command::NewCrystal);
  Click(Window("NewCrystal"), "Close");
  EXPECT_EQ(workspace().Count(), 0);
  Pump();

  Send(Command::NewCrystal);
  wxWindow& editor = Window("NewCrystal");
  Click(editor, "Add Crystal");
  wxWindow& page = *Find<wxNotebook>(editor, "notebook").GetPage(1);
  Enter(page, "Space Group", "Im-3m");
  Enter(page, "a", "2.87");
  Enter(page, "Atom line", "Fe 0 0 0");
  Enter(page, "Y Rot", "30");
  const auto& records = workspace().Current()->records;
  EXPECT_TRUE(records.at(0).atoms.empty());
  EXPECT_EQ(DistinctAtoms(records.at(1)), 2);
  EXPECT_EQ(records[1].view.crystalRotation.y, 30);
  // The view makes room for a crystal where its shift puts it, by Enter in a shift field and by "Make".
  const Extent unshifted = workspace().Current()->TotalExtent();
  Enter(page, "X Shift", "5");
  EXPECT_NEAR(workspace().Current()->TotalExtent().max.x - unshifted.max.x, 5, 1e-9);
  Type(page, "X Shift", "8");
  Click(page, "Make");
  EXPECT_NEAR(workspace().Current()->TotalExtent().max.x - unshifted.max.x, 8, 1e-9);
  Click(editor, "Close");
  EXPECT_EQ(workspace().Count(), 1);
}

// A further crystal's shift fields count at "Make" and "Convert" as at Enter; its rotation fields only at Enter. The
// first crystal has no such fields, and keeps a shift given in the view.
TEST_F(CrystalEditor, MakeAndConvertPlaceAFurtherCrystalByItsShiftFields) {
  Send(Command::NewCrystal);
  wxWindow& editor = Window("NewCrystal");
  Enter(editor, "Space Group", "Pm-3m");
  Enter(editor, "a", "3");
  Enter(editor, "Atom line", "Po 0 0 0");
  Click(editor, "Add Crystal");
  wxWindow& page = *Find<wxNotebook>(editor, "notebook").GetPage(1);
  Enter(page, "Space Group", "227");
  Enter(page, "a", "5.43");
  Enter(page, "Atom line", "Si 0 0 0");
  auto& records = workspace().Current()->records;
  Type(page, "X Rot", "30");
  Type(page, "X Shift", "3");
  Click(page, "Make");
  EXPECT_EQ(records[1].view.positionShift, (Vector3{3, 0, 0}));
  EXPECT_EQ(records[1].view.crystalRotation, Vector3{});
  Type(page, "Y Shift", "4");
  user.confirms = false;
  Click(page, "Convert");
  EXPECT_EQ(Find<wxStaticText>(page, "Origin").GetLabel(), "2");
  EXPECT_EQ(records[1].view.positionShift, (Vector3{3, 4, 0}));
  EXPECT_EQ(records[1].view.crystalRotation, Vector3{});

  records[0].view.positionShift = {0, 0, 2};  // as dragging the first crystal in the view does
  Click(*Find<wxNotebook>(editor, "notebook").GetPage(0), "Make");
  EXPECT_EQ(records[0].view.positionShift, (Vector3{0, 0, 2}));
  EXPECT_THAT(user.messages, testing::IsEmpty());
}

// One Undo takes back the whole strip, hidden atoms and retied bonds, and leaves the measurement made before it.
TEST_F(CrystalEditor, OneUndoTakesBackStripCell) {
  OspreyMolecule& salt = Open("examples/rock_salt.cif");
  const auto shown = [&] {
    return std::ranges::count_if(record().atoms, [&](const AtomRecord& atom) { return atom.IsShown(record().Frame()); });
  };
  salt.PushMeasureUndo();
  record().distanceMarks.push_back(BondRecord{record().atoms[0].id, record().atoms[1].id});
  const long before = shown();
  const std::vector<BondRecord> bonds = record().CurrentStep().bonds;
  Send(Command::Amorphize);
  Click(Window("ReRange Module"), "Strip Cell");
  ASSERT_EQ(shown(), 8);
  Send(Command::Undo);
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(record().CurrentStep().bonds.size(), bonds.size());
  EXPECT_EQ(record().distanceMarks.size(), 1U);
  EXPECT_TRUE(Item(Command::Undo).IsEnabled());
}

// The window opens on "Close"; a resolved half-occupied site keeps half of its four spots, and Undo takes it back.
TEST_F(CrystalEditor, OccupationResolvesAHalfSiteAndUndoes) {
  Open("examples/rock_salt.cif");
  for (AtomRecord& site : record().CurrentStep().baseAtoms) {
    if (site.element == 17) site.occupancy = 0.5;
  }
  const std::size_t sites = record().CurrentStep().baseAtoms.size();
  Send(Command::ModuleDialog);
  Click(Window(record().source.title), "Occupation");
  wxWindow& window = Window("Occupation");
  EXPECT_EQ(wxWindow::FindFocus(), &Find<wxButton>(window, "Close"));
  Click(window, "Resolve");
  const auto count = [&](int element) {
    return std::ranges::count(record().CurrentStep().baseAtoms, element, &AtomRecord::element);
  };
  EXPECT_EQ(count(11), 4);
  EXPECT_EQ(count(17), 2);
  Send(Command::Undo);
  EXPECT_EQ(record().CurrentStep().baseAtoms.size(), sites);
  EXPECT_THAT(user.messages, testing::IsEmpty());
}

// A plane without faces, such as (0 0 0), leaves nothing to colour: Color says so and asks for no colour.
TEST_F(CrystalEditor, ColorOnAPlaneListWithoutFacesIsRefused) {
  Open("examples/rock_salt.cif");
  Send(Command::Planes);
  wxWindow& planes = Window("Planes: ");
  for (const char* index : {"h:", "k:", "l:"}) Type(planes, index, "0");
  Click(planes, "Make");
  ASSERT_TRUE(record().planeFaces.empty());
  user.colours = {Colour{0, 0, 1}};
  Click(planes, "Color");
  EXPECT_THAT(user.messages, testing::ElementsAre("No aktive plane selected!"));
  EXPECT_EQ(user.colours.size(), 1u);
  Type(planes, "h:", "1");
  Click(planes, "Make");
  ASSERT_FALSE(record().planeFaces.empty());
  Click(planes, "Color");
  EXPECT_EQ(record().planeFaces.front().colour, (Colour{0, 0, 1}));
}

// A POSCAR gives the atoms of its cell and no sites: widening the range repeats them, and (1 1 1), which widens
// nothing, keeps them.
TEST_F(CrystalEditor, GenerateSupercellKeepsTheAtomsOfACrystalReadAsAtoms) {
  const TemporaryFolder folder;
  Open(folder.Write("POSCAR", "MoS2\n1\n3.18 0 0\n-1.59 2.754 0\n0 0 11.19\nMo S\n1 2\nDirect\n"
                              "0 0 0.5\n0.6667 0.3333 0.6425\n0.6667 0.3333 0.3575\n"));
  const auto shown = [&] {
    return std::ranges::count_if(record().atoms, [&](const AtomRecord& atom) { return atom.IsShown(record().Frame()); });
  };
  const auto count = shown();
  Send(Command::Planes);
  wxWindow& planes = Window("Planes: ");
  Click(planes, "Make");
  Click(planes, "Generate Supercell");
  EXPECT_THAT(user.messages, testing::ElementsAre("Supercell /1 1 1/ not yet supported. Sorry!"));
  EXPECT_EQ(shown(), count);
  for (const char* index : {"h:", "k:"}) Type(planes, index, "0");
  Click(planes, "Make");
  Click(planes, "Generate Supercell");
  EXPECT_EQ(record().cell->range.Width(), (Vector3{1, 1, 2}));
  EXPECT_EQ(std::ranges::count(record().atoms, false, &AtomRecord::isLatticeImage), 3);
  EXPECT_GT(shown(), count);
}

}  // namespace
}  // namespace osprey
