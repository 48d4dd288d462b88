#include "gui/app_fixture.h"

namespace osprey {
namespace {

class DiffractionWindows : public AppTest {};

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

  Click(control, "Close");
  EXPECT_FALSE(IsWindowShown("Diffraction Control"));
  Send(Command::XRayDiffraction);
  wxWindow& fresh = Window("Diffraction Control");
  EXPECT_EQ(Find<wxChoice>(fresh, "Wavelength:").GetStringSelection(), "Cu (1.540598) ");
  EXPECT_EQ(Find<wxTextCtrl>(fresh, "Max 2Theta:").GetValue(), "90.0");
  EXPECT_FALSE(wxWindow::FindWindowByName("Overlay with actual pattern", &fresh)->IsEnabled());
}

}  // namespace
}  // namespace osprey
