// Outside programs. They start from an argument vector, never through a shell.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"

namespace osprey {

struct ProcessRequest {
  std::vector<std::string> arguments;  // the first is the program, sought in PATH
  Path folder;                         // its working directory; ours when empty
  std::string input;                   // its standard input
  // "NAME=value" entries set in the child's environment on top of ours; a later entry wins.
  std::vector<std::string> environment;
};

struct ProcessResult {
  int status = 0;  // the exit status, or 128 + the signal that ended it
  std::string output;
  std::string errors;
};

class ChildProcess {
 public:
  explicit ChildProcess(const ProcessRequest& request);  // throws when the program cannot be started
  ~ChildProcess();                                       // ends a child that still runs, unless it was detached
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The result once the child has ended. Does not block, so a window can ask from a timer.
  std::optional<ProcessResult> Poll();
  ProcessResult Wait();
  // Lets the child outlive this object and the program.
  void Detach();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

ProcessResult RunProcess(const ProcessRequest& request);

// What a message box shows of a program's standard error: the last lines, a few kilobytes. When that is not all of it,
// the whole text is written to `keep`, and the text says so (or why it could not be kept).
std::string ErrorsForMessage(std::string_view errors, const Path& keep);

// Splits a command from the settings into words. Quotes keep blanks together; nothing is expanded.
std::vector<std::string> SplitCommand(std::string_view command);

}  // namespace osprey
