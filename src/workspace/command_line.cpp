#include "workspace/command_line.h"

#include <map>

namespace osprey {
namespace {

using enum StartupStep::Kind;

const std::map<std::string, StereoMode> kStereoOptions{{"-rg", StereoMode::RedGreen}, {"-rb", StereoMode::RedBlue},
                                                       {"-rc", StereoMode::RedCyan},  {"-gr", StereoMode::GreenRed},
                                                       {"-br", StereoMode::BlueRed},  {"-cr", StereoMode::CyanRed}};

const std::map<std::string, StartupStep::Kind> kOptionsWithArgument{
    {"-x", DiffractionJob}, {"-c", SymmetryJob}, {"-r", QuietSymmetryJob}, {"-p64", Property64},   {"-p", Property},
    {"-s", Script},         {"-gom", Module},    {"-f", TrajectoryStride}, {"-b", TrajectoryStart}};

}  // namespace

bool CommandLine::HasJob() const { return !steps.empty() && steps.back().kind >= DiffractionJob; }

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (argument == "-d") line.plainVisual = true;
    if (const auto stereo = kStereoOptions.find(argument); stereo != kStereoOptions.end()) line.stereo = stereo->second;
  }
  for (auto argument = arguments.begin(); argument != arguments.end() && !line.HasJob(); ++argument) {
    if (const auto option = kOptionsWithArgument.find(*argument); option != kOptionsWithArgument.end()) {
      if (++argument == arguments.end()) break;
      line.steps.push_back({option->second, *argument});
    } else if (!argument->starts_with('-')) {
      line.steps.push_back({Structure, *argument});
    }
  }
  return line;
}

}  // namespace osprey
