#include "gui/animation/player.h"

#include "base/guard.h"
#include "workspace/movie_frames.h"

namespace osprey {
namespace {

constexpr int kMostFramesPerSecond = 20;
constexpr int kMillisecondsPerSecond = 1000;

}  // namespace

Player::Player(const ToolContext& context, int framesPerSecond)
    : ToolWindow{context}, framesPerSecond_{framesPerSecond} {
  Bind(wxEVT_TIMER, form.Handler([this] { OnTimer(); }));
}

void Player::Play() {
  Stop();
  movieStart_ = PictureNumber();
  RecordAndWait();
}

void Player::Stop() {
  playing_ = false;
  timer_.Stop();
}

void Player::OnTimer() {
  if (!playing_) return;
  if (Halts()) return timer_.Stop();
  const bool completed = Guarded([this] {
    if (!Advance() || (MovieFormatForChoice(movieChoice_) && PictureNumber() == movieStart_)) return Stop();
    RecordAndWait();
  });
  if (!completed) Stop();
}

// The interval runs from the end of a frame's work, which leaves time to paint however slow the frames are.
void Player::RecordAndWait() {
  if (const auto format = MovieFormatForChoice(movieChoice_)) {
    context().SavePicture(MovieFrameName(PictureNumber(), *format), *format);
  }
  playing_ = true;
  timer_.StartOnce(kMillisecondsPerSecond / framesPerSecond_);
}

void Player::AddSpeedSlider() { form.Slider("Speed (fps)", framesPerSecond_, 1, kMostFramesPerSecond); }

void Player::AddMovieAndClose() {
  Form row = form.Buttons();
  row.Choice("", movieChoice_, MovieChoices()).Named("Make Movie").EnabledIf([this] { return !playing_; });
  row.Button("Close", [this] { Hide(); });
}

}  // namespace osprey
