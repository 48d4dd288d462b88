#include "gui/widgets/progress_window.h"

#include <wx/progdlg.h>

#include <algorithm>
#include <utility>

#include "gui/widgets/convert.h"
#include "gui/widgets/prompts.h"

namespace osprey {
namespace {

constexpr std::chrono::milliseconds kFirstDelay{500};
constexpr std::chrono::milliseconds kUpdateInterval{100};
constexpr int kSteps = 1000;

}  // namespace

ProgressWindow::ProgressWindow(wxWindow* parent, std::string title, std::string caption)
    : parent_{parent},
      title_{std::move(title)},
      caption_{std::move(caption)},
      nextUpdate_{std::chrono::steady_clock::now() + kFirstDelay} {}

ProgressWindow::~ProgressWindow() = default;

Progress ProgressWindow::progress() {
  return [this](double fraction) { return Report(fraction); };
}

bool ProgressWindow::Report(double fraction) {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextUpdate_ || !UserIsPresent()) return true;
  nextUpdate_ = now + kUpdateInterval;
  if (!dialog_) {
    dialog_ = std::make_unique<wxProgressDialog>(ToWx(caption_), ToWx(title_), kSteps, parent_,
                                                 wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
  }
  // Reaching the last step would close the dialog, although work in several passes goes on.
  return dialog_->Update(fraction > 0 ? static_cast<int>(std::min(fraction * kSteps, kSteps - 1.0)) : 0);
}

}  // namespace osprey
