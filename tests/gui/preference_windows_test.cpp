#include "gui/app_fixture.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kOxygen = 8;

class PreferenceWindows : public AppTest {
 protected:
  const PreferenceSet& settings() const { return workspace().preferences(); }
  wxWindow& Show(Command command, const std::string& title) {
    Send(command);
    return Window(title);
  }
};

TEST_F(PreferenceWindows, SavedSettingsSurviveARestart) {
  wxWindow& window = Show(Command::Preferences, "Preferences");
  Choose(window, "Crystal Zoom", "150 %");
  Choose(window, "MDSim Position of", "Top");
  Choose(window, "Open with...", "First Step");
  Choose(window, "Display Style:", "Spacefill");
  Choose(window, "Startgeometry:", "600x480");
  Tick(window, "Molecule Show Charge1/2 2");
  Type(window, "Scalefactor for\nAutomatic Bonds", "1,25");
  Slide(window, "Density of Tics:", 5);
  user.paths = {"/opt/espresso", "/opt/abinit"};
  Click(window, "Browse Path to Espresso-Potentials:");
  Click(window, "Browse Path to Abinit-Potentials:");
  ChooseMenu(window, "Options", "Save");
  EXPECT_FALSE(window.IsShown());

  PreferenceSet expected;
  expected.crystal.zoom = 1.5;
  expected.mdsim.keypos = KeyPosition::Top;
  expected.first_step = true;
  expected.display_style = DisplayStyle::SpaceFilling;
  expected.geom = {600, 480};
  expected.molecule.charge2 = true;
  expected.bond_scale = 1.25;
  expected.tics_dens = 5;
  expected.paths = {{PathKind::EspressoPotentials, "/opt/espresso"}, {PathKind::AbinitPotentials, "/opt/abinit"}};
  expected.elements = settings().elements;
  EXPECT_TRUE(settings() == expected);
  Restart();
  expected.elements = settings().elements;
  EXPECT_TRUE(settings() == expected);
  EXPECT_EQ(frame->GetSize().x, 600);
  EXPECT_EQ(Open("examples/water.xyz").Current().display.displayStyle, DrawStyle::Spacefill);
}

TEST_F(PreferenceWindows, ApplyActsAtOnceAndWritesNothing) {
  Open("examples/water.xyz");
  wxWindow& window = Show(Command::Preferences, "Preferences");
  const Colour blue{0, 0, 1};
  user.colours = {blue, blue};
  Click(window, "Background");
  Click(window, "Bond");
  Type(window, "Path to GULP:", "/opt/gulp");
  Slide(window, "Number of Threads:", 4);
  workspace().preferences().elements.Edit(kOxygen).mass = 18;  // as the other window does meanwhile
  ChooseMenu(window, "Options", "Apply");

  EXPECT_EQ(workspace().SceneOf(ViewId::Main).background, blue);
  EXPECT_EQ(record().display.bondColour, blue);
  EXPECT_EQ(settings().FindPath(PathKind::GulpBin), "/opt/gulp");
  EXPECT_EQ(settings().thread_num, 1);
  EXPECT_EQ(settings().elements[kOxygen].mass, 18);
  Restart();
  EXPECT_EQ(settings().FindPath(PathKind::GulpBin), std::nullopt);
}

TEST_F(PreferenceWindows, ReopeningDropsWhatWasNotAppliedAndShowsTheNearestZoom) {
  wxWindow& window = Show(Command::Preferences, "Preferences");
  Type(window, "Font-Size:", "40");
  ChooseMenu(window, "Options", "Close");
  for (const auto& [zoom, entry] :
       std::map<double, const char*>{{0.07, "5 %"}, {0.55, "75 %"}, {1.24, "100 %"}, {1.25, "150 %"}, {9, "500 %"}}) {
    workspace().preferences().molecule.zoom = zoom;
    Send(Command::Preferences);
    EXPECT_EQ(Find<wxChoice>(window, "Molecule Zoom").GetStringSelection(), entry);
  }
  EXPECT_EQ(Find<wxTextCtrl>(window, "Font-Size:").GetValue(), "12");
}

TEST_F(PreferenceWindows, ElementEditsAreAppliedAndSavedSeparately) {
  Open("examples/water.xyz");
  workspace().preferences().elements.Edit(kOxygen).colour = {0.9, 0.5, 0.1};
  const ElementData oxygen = settings().elements[kOxygen];
  wxWindow& window = Show(Command::AtomPreferences, "Atom Preferences");
  // Before a row is taken, Discard is offered and only clears the fields.
  EXPECT_TRUE(Find<wxButton>(window, "Discard Changes").IsEnabled());
  Click(window, "Discard Changes");
  EXPECT_FALSE(Find<wxButton>(window, "Accept Changes").IsEnabled());

  ActivateRow(window, "Elements", kOxygen);
  EXPECT_FALSE(Find<wxButton>(window, "Save").IsEnabled());
  Type(window, "Radius", "0.91234 ");
  Type(window, "Mass", "abc");
  Type(window, "Angle", "");
  Type(window, "Charge", "1-2");  // the file's reader would take it for -1
  user.colours = {{0, 0.5, 1}};
  Click(window, "Color");
  EXPECT_THAT(user.colourStarts, ElementsAre(Colour::FromBytes(229, 127, 25)));
  Click(window, "Accept Changes");
  EXPECT_THAT(user.messages,
              ElementsAre("Illegal value for angle!", "Illegal value for atomic mass!", "Illegal value for atomic charge!"));

  Click(window, "Save");
  EXPECT_EQ(settings().elements[kOxygen], oxygen);
  Click(Show(Command::AtomPreferences, "Atom Preferences"), "Apply");
  EXPECT_EQ(record().elements[kOxygen].radius, 0.91234);

  // The texts are saved as typed, more digits than the list shows included.
  Restart();
  ElementData expected = oxygen;
  expected.radius = 0.91234;
  expected.colour = {0, 0.5, 1};
  EXPECT_EQ(settings().elements[kOxygen], expected);
}

TEST_F(PreferenceWindows, AFailedSaveIsReportedAndStoresNothing) {
  wxWindow& window = Show(Command::Preferences, "Preferences");
  const Path file = frame->preferenceStore().folder() / "defaults_pref";
  std::filesystem::remove(file);
  MakeFolder(file / "in the way");
  Type(window, "Font-Size:", "40");
  Choose(window, "Display Style:", "Lines");
  ChooseMenu(window, "Options", "Save");
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("Can not save default prefs.")));
  EXPECT_TRUE(window.IsShown());
  EXPECT_EQ(settings().print_fontsize, 12);
  EXPECT_EQ(workspace().modes.displayStyle, DrawStyle::BallStick);
}

}  // namespace
}  // namespace osprey
