// Running GULP on an input: the program reads the input from standard input and writes its output to standard
// output, so nothing is written to or removed from the working folder, except "gulp.stderr" with the whole of a
// failed run's standard error when the message shows only its end.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/files.h"
#include "base/process.h"
#include "document/osprey_molecule.h"

namespace osprey {

// A run that failed: the message with GULP's standard error, and what GULP wrote, kept for the user.
class GulpRunFailure : public Error {
 public:
  GulpRunFailure(const std::string& message, std::string partialOutput)
      : Error{message}, output{std::move(partialOutput)} {}
  std::string output;
};

// One run of the program, asked from a timer so that the window stays alive. Destroying it ends the program.
class GulpRun {
 public:
  // Throws Error when no program is set, it does not exist or it cannot be started.
  GulpRun(const Path& program, const std::string& ginText, const Path& folder);
  // The output once GULP has ended; throws GulpRunFailure for a non-zero status or an empty output.
  std::optional<std::string> Poll();

 private:
  std::string name_;
  Path folder_;
  std::unique_ptr<ChildProcess> child_;
};

// Waits for the run, asking `progress` all the while; a false answer ends the program and throws Cancelled.
std::string RunGulp(const Path& program, const std::string& ginText, const Path& folder, const Progress& progress);

// The output as a new structure "GulpInternal_<number>", read by the GULP output reader.
std::unique_ptr<OspreyMolecule> OpenGulpOutput(const std::string& output, const PreferenceSet& preferences, int number);

}  // namespace osprey
