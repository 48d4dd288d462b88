#include "gui/animation/movie_notebook.h"

namespace osprey {
namespace {

constexpr int kMostRepeats = 50;
constexpr int kMostAmplitude = 100;
constexpr int kFewestSteps = 10, kMostSteps = 50;

void AddTrajectoryPage(Form page, MovieSettings& settings, int stepCount) {
  if (stepCount <= 1) return;
  page.Slider("Start Step", settings.start, 1, stepCount).OnChange([&settings] { StartMoved(settings); });
  page.Slider("Stop Step:", settings.stop, 1, stepCount).OnChange([&settings] { StopMoved(settings); });
  page.Check("and backwards also...", settings.backwardsAlso);
}

void AddVibrationPage(Form page, MovieSettings& settings, int modeCount) {
  if (modeCount < 1) return;
  page.Slider("Vibration number:", settings.vibration, 1, modeCount);
  page.Slider("Repeat times:", settings.repeat, 1, kMostRepeats);
  page.Slider("Amplitude scaling:", settings.amplitude, 1, kMostAmplitude);
  page.Number("Max. Amplitude (A):", settings.maxAmplitude, "%.1f");
  page.Spin("Number of steps:", settings.steps, kFewestSteps, kMostSteps);
}

}  // namespace

void BuildMovieNotebook(Form& form, MovieSettings& settings, int stepCount, int modeCount) {
  AddTrajectoryPage(form.Page("Trajectory"), settings, stepCount);
  AddVibrationPage(form.Page("Vibration"), settings, modeCount);
  // The selected page is the kind of film.
  wxNotebook* notebook = form.notebook();
  notebook->GetPage(1)->Enable(modeCount >= 1);
  notebook->SetSelection(0);
  settings.page = MovieSettings::Page::Trajectory;
  notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&settings, notebook](wxBookCtrlEvent& event) {
    settings.page = static_cast<MovieSettings::Page>(notebook->GetSelection());
    event.Skip();
  });
  form.Integer("Frames per Second:", settings.framesPerSecond);
  form.Radio("Quality:", settings.quality, {"Minimum", "Low", "Normal", "High", "Maximum"}).Disabled();
  form.Check("All Bonds Dynamic", settings.allBondsDynamic);
}

}  // namespace osprey
