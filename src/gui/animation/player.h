// What the step player and the mode player share: the timer, its speed, and the recording of pictures.
#pragma once

#include <wx/timer.h>

#include <optional>

#include "gui/app/tool_window.h"

namespace osprey {

struct Features;

class Player : public ToolWindow {
 public:
  Player(const ToolContext& context, int framesPerSecond);

  void OnHide() override { Stop(); }

 protected:
  // Shows the next frame, or returns false when there is none.
  virtual bool Advance() = 0;
  // Whether the play waits where it is: the timer stops, but the play goes on until it is stopped.
  virtual bool Halts() const { return false; }
  // Of the frame shown. A recording ends when the number of its first picture comes round again.
  virtual int PictureNumber() const = 0;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }

  void AddSpeedSlider();
  void AddMovieAndClose();

 private:
  void OnTimer();
  void RecordAndWait();

  wxTimer timer_{this};
  bool playing_ = false;
  int framesPerSecond_;
  int movieChoice_ = 0;
  int movieStart_ = 0;
};

void RegisterStepPlayer(Features& features);
void RegisterModePlayer(Features& features);

}  // namespace osprey
