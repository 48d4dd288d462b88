// The one way to fail. Library code throws Error with a text meant for the user, or warns through ShowMessage and
// goes on. It never opens a window and never ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace osprey {

// Where in a file a refusal arose.
struct Place {
  std::string file;  // the name without its folder; empty for text in memory
  std::int64_t number = 0;
  std::string_view unit = "line";  // or "byte", in a binary file
};

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // "NAME, line 12: problem", or "Line 12: problem" for text in memory.
  Error(const Place& place, std::string_view problem);

  // Whether the text begins with its file and line, so that whoever passes it on need not add them.
  bool HasPlace() const { return hasPlace_; }

 private:
  bool hasPlace_ = false;
};

// The problem with its place in front, unless it has one already.
std::string Placed(const Place& place, const Error& problem);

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
