// A progress bar with a Cancel button, which appears only once the work has proved slow.
//
//   ProgressWindow window{this, "Reading CHGCAR"};
//   LoadGrid(path, window.progress());
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "base/error.h"

class wxProgressDialog;
class wxWindow;

namespace osprey {

class ProgressWindow {
 public:
  // `title` is the message; `caption` the title bar.
  ProgressWindow(wxWindow* parent, std::string title, std::string caption = "wxOsprey");
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Valid while this object lives.
  Progress progress();

 private:
  bool Report(double fraction);

  wxWindow* parent_;
  std::string title_;
  std::string caption_;
  std::chrono::steady_clock::time_point nextUpdate_;
  std::unique_ptr<wxProgressDialog> dialog_;
};

}  // namespace osprey
