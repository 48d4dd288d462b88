// The program's arguments. Files, scripts and modules take effect in the order in which they are given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scene/scene_options.h"

namespace osprey {

struct StartupStep {
  enum class Kind {
    Structure,
    Property,          // -p
    Property64,        // -p64: written with 64-bit record marks
    Script,            // -s
    Module,            // -gom
    TrajectoryStride,  // -f
    TrajectoryStart,   // -b
    // A job ends the program, so it is always the last step.
    DiffractionJob,    // -x
    SymmetryJob,       // -c
    QuietSymmetryJob,  // -r
  };

  Kind kind;
  std::string argument;

  bool operator==(const StartupStep&) const = default;
};

struct CommandLine {
  // What is answered before anything opens, and without a display. The first such argument decides.
  enum class Answer {
    None,
    Usage,    // -h, --help
    Version,  // --version
    Refusal,  // an option that the program does not know, one without its argument, a count that is no number
  };

  bool plainVisual = false;  // -d: the views ask for no particular OpenGL attributes
  std::optional<StereoMode> stereo;
  std::vector<StartupStep> steps;
  Answer answer = Answer::None;
  std::string refusal;  // with Refusal: what is wrong, as "option -c needs a file"

  bool HasJob() const;
};

// Without the program's name. "--" ends the options: what follows are files, whatever their names. An option that
// lacks its argument in last place, and a count of -b or -f that is no number, are refused as an unknown option is.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The number of -b or -f. Throws Error when it is no whole number, or a stride below 1.
int TrajectoryCount(const StartupStep& step);

// What -h prints: the options, briefly.
std::string UsageText();

}  // namespace osprey
