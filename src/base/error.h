// The one way to fail. Library code throws Error with a text meant for the user, or warns through ShowMessage and
// goes on. It never opens a window and never ends the program.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace osprey {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when the user stops long work. Whoever catches it shows nothing.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Cancelled"; }
};

// Hands a warning to the innermost MessageHandler, or writes it to standard error when there is none.
void ShowMessage(const std::string& text);

// Receives this thread's messages for as long as it lives. While it is being called, messages go to the handler
// outside it, so a handler can pass a message on with ShowMessage.
class MessageHandler {
 public:
  explicit MessageHandler(std::function<void(const std::string&)> receive);
  ~MessageHandler();
  MessageHandler(const MessageHandler&) = delete;
  MessageHandler& operator=(const MessageHandler&) = delete;

 private:
  friend void ShowMessage(const std::string& text);
  std::function<void(const std::string&)> receive_;
  MessageHandler* outer_;
};

// Told the fraction done, from 0 to 1; returns false to stop the work. May be empty.
using Progress = std::function<bool(double fraction)>;

// Throws Cancelled when the callback asks for it.
inline void ReportProgress(const Progress& progress, double fraction) {
  if (progress && !progress(fraction)) throw Cancelled{};
}

}  // namespace osprey
