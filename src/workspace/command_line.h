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
  bool plainVisual = false;  // -d: the views ask for no particular OpenGL attributes
  std::optional<StereoMode> stereo;
  std::vector<StartupStep> steps;

  bool HasJob() const;
};

// Without the program's name. Unknown options, and an option that lacks its argument, are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace osprey
