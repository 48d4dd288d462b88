#include "gui/animation/movie_notebook.h"
#include "gui/app_fixture.h"
#include "gui/widgets/slider_spin.h"

namespace osprey {
namespace {

class DiffractionWindows : public AppTest {
 protected:
  // Where HOMO leads: the stored one, or the orbital below the first of positive energy.
  static int HomoIndexOf(const OrbitalSet& set) {
    if (set.homo) return *set.homo - 1;
    const auto found = std::ranges::find_if(set.orbitals, [](const MolecularOrbital& o) { return o.energy > 0; });
    return static_cast<int>(found - set.orbitals.begin()) - 1;
  }
};

TEST_F(DiffractionWindows, TwoCalculationsMakeTwoPagesAndAFreshWindowHasTheDefaults) {
  Open("examples/rutile.cif");
  Send(Command::XRayDiffraction);
  wxWindow& control = Window("Diffraction Control");
  Click(control, "Calculate");
  Choose(control, "Wavelength:", "Mo (0.709300)");
  Click(control, "Calculate");
  const PropertyBook& book = workspace().propertyBook;
  ASSERT_EQ(book.PageCount(), 2);
  EXPECT_EQ(book.pages[1].item.name, "Diffraction");
  EXPECT_EQ(book.pages[0].item.title, "Diffractogramm");
  EXPECT_TRUE(IsWindowShown("Property"));

  // A wavelength typed by hand; none is refused.
  Choose(control, "Wavelength:", "Manual Input");
  Type(control, "or by hand:", "0");
  Click(control, "Calculate");
  EXPECT_THAT(user.messages.back(), testing::HasSubstr("wavelength"));
  EXPECT_EQ(book.PageCount(), 2);
  // Text that is no number is refused where it was typed, and nothing is computed from it.
  for (const auto& [field, text, message] :
       {std::tuple{"or by hand:", "1.5abc", "Wavelength: \"1.5abc\" is not a number."},
        {"Number of Points:", "4x", "Number of Points: \"4x\" is not a whole number."},
        {"Max 2Theta:", "2*45", "Max 2Theta: \"2*45\" is not a number."}}) {
    Type(control, field, text);
    Click(control, "Calculate");
    EXPECT_EQ(user.messages.back(), message);
    EXPECT_EQ(book.PageCount(), 2);
    Type(control, field, "1");
  }

  Click(control, "Close");
  EXPECT_FALSE(IsWindowShown("Diffraction Control"));
  Send(Command::XRayDiffraction);
  wxWindow& fresh = Window("Diffraction Control");
  EXPECT_EQ(Find<wxChoice>(fresh, "Wavelength:").GetStringSelection(), "Cu (1.540598) ");
  EXPECT_EQ(Find<wxTextCtrl>(fresh, "Max 2Theta:").GetValue(), "90.0");
  EXPECT_FALSE(wxWindow::FindWindowByName("Overlay with actual pattern", &fresh)->IsEnabled());
}

TEST_F(DiffractionWindows, OrbitalControlDrawsTheChosenOrbitalAsLobes) {
  Open("tests/fixtures/molecular/gaussian.out");
  Send(Command::OrbitalControl);
  wxWindow& control = Window("Orbital: ");
  const OrbitalSet& set = record().orbitalSets.at(0);
  ASSERT_GE(set.orbitals.size(), 2u);
  // The default button follows the steps: after HOMO it is LUMO, after LUMO HOMO, after a step that step.
  const auto defaultButton = [&] {
    const wxWindow* item = dynamic_cast<wxTopLevelWindow&>(control).GetDefaultItem();
    return item ? item->GetLabel() : wxString{};
  };
  Click(control, "HOMO");
  EXPECT_EQ(record().orbitalView.index, HomoIndexOf(set));
  EXPECT_EQ(defaultButton(), "LUMO");
  Click(control, "LUMO");
  EXPECT_EQ(defaultButton(), "HOMO");
  Click(control, "Prev");
  EXPECT_EQ(record().orbitalView.index, HomoIndexOf(set));
  EXPECT_EQ(defaultButton(), "Prev");
  const auto lobeSize = [&] {
    double largest = 0;
    for (const AtomRecord& atom : record().atoms) {
      for (const OrbitalShape& shape : atom.Extras().orbitals) largest = std::max(largest, std::abs(shape.c1));
    }
    return largest;
  };
  const double size = lobeSize();
  ASSERT_GT(size, 0);
  Slide(control, "Scale-Factor:", 20);
  EXPECT_NEAR(lobeSize(), 2 * size, 1e-12);
  Slide(control, "Opactity:", 45);
  EXPECT_EQ(record().display.orbitalOpacity, 0.45);
  user.colours.push_back({0.2, 0.4, 0.6});
  Click(control, "Pos.Color");
  EXPECT_EQ(workspace().preferences().surfacecolor, (Colour{0.2, 0.4, 0.6}));

  // A second set of one orbital, as of beta spins: the orbital is brought into it.
  record().orbitalSets.push_back({.orbitals = {record().orbitalSets[0].orbitals[0]}});
  Send(Command::OrbitalControl);
  const int last = static_cast<int>(record().orbitalSets[0].orbitals.size());
  Slide(control, "Orb.Num.:", last);
  EXPECT_EQ(record().orbitalView.index, last - 1);
  EXPECT_EQ(defaultButton(), "Next");
  Click(control, "Next Set");
  EXPECT_EQ(record().orbitalView.set, 1);
  EXPECT_EQ(record().orbitalView.index, 0);
  EXPECT_EQ(Find<SliderSpin>(control, "Orb.-Set:").GetValue(), 2);
  EXPECT_FALSE(wxWindow::FindWindowByName("HOMO", &control)->IsEnabled());
  EXPECT_GT(lobeSize(), 0);

  // A set that a log printed from orbital 31 on shows its orbitals by their numbers.
  record().orbitalSets[0].firstNumber = 31;
  Click(control, "Previous Set");
  Send(Command::OrbitalControl);
  Slide(control, "Orb.Num.:", 32);
  EXPECT_EQ(record().orbitalView.index, 1);
  EXPECT_EQ(Find<SliderSpin>(control, "Orb.Num.:").GetValue(), 32);
}

// A GAMESS-US cation's occupied counts, which the HOMO button follows in each set; without them it says it guesses.
TEST_F(DiffractionWindows, TheHomoButtonTakesEachSetsOccupiedOrbitalsOrSaysItGuesses) {
  Open("tests/fixtures/molecular/gamess_us_uhf.out");
  Send(Command::OrbitalControl);
  wxWindow& control = Window("Orbital: ");
  const auto said = [&] { return Find<wxStaticText>(control, "HOMO/LUMO:").GetLabel().utf8_string(); };
  EXPECT_EQ(said(), "from the file's occupations");
  Click(control, "HOMO");
  EXPECT_EQ(record().orbitalView.index, 1);
  Click(control, "Next Set");
  Click(control, "HOMO");
  EXPECT_EQ(record().orbitalView.index, 0);
  Click(control, "LUMO");
  EXPECT_EQ(record().orbitalView.index, 1);

  Click(control, "Close");
  Open("tests/fixtures/molecular/gamess_us.out");
  Send(Command::OrbitalControl);
  wxWindow& other = Window("Orbital: ");
  EXPECT_EQ(Find<wxStaticText>(other, "HOMO/LUMO:").GetLabel().utf8_string(), "guessed from the energies: the file gives no occupations");
}

TEST_F(DiffractionWindows, MovieNotebookKeepsTheStartAtOrBelowTheStop) {
  FormWindow& window = *new FormWindow{frame, "Movie"};
  MovieSettings settings{.start = 5, .stop = 8};
  BuildMovieNotebook(window.form, settings, 12, 0);
  window.Present();
  Slide(window, "Start Step", 10);
  EXPECT_EQ(settings.stop, 10);
  EXPECT_EQ(Find<SliderSpin>(window, "Stop Step:").GetValue(), 10);
  Slide(window, "Stop Step:", 3);
  EXPECT_EQ(settings.start, 3);
  EXPECT_EQ(Find<SliderSpin>(window, "Start Step").GetValue(), 3);
  // Without modes the vibration page is empty and disabled.
  EXPECT_FALSE(window.form.notebook()->GetPage(1)->IsEnabled());
  Tick(window, "All Bonds Dynamic");
  EXPECT_TRUE(settings.allBondsDynamic);
  window.Destroy();
}

}  // namespace
}  // namespace osprey
