#include "workspace/command_line.h"

#include <map>
#include <string_view>

#include "base/error.h"
#include "base/text.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

using enum StartupStep::Kind;

const std::map<std::string, StereoMode> kStereoOptions{{"-rg", StereoMode::RedGreen}, {"-rb", StereoMode::RedBlue},
                                                       {"-rc", StereoMode::RedCyan},  {"-gr", StereoMode::GreenRed},
                                                       {"-br", StereoMode::BlueRed},  {"-cr", StereoMode::CyanRed}};

const std::map<std::string, StartupStep::Kind> kOptionsWithArgument{
    {"-x", DiffractionJob}, {"-c", SymmetryJob}, {"-r", QuietSymmetryJob}, {"-p64", Property64},   {"-p", Property},
    {"-s", Script},         {"-gom", Module},    {"-f", TrajectoryStride}, {"-b", TrajectoryStart}};

const std::map<std::string, CommandLine::Answer> kAnswers{{"-h", CommandLine::Answer::Usage},
                                                          {"--help", CommandLine::Answer::Usage},
                                                          {"--version", CommandLine::Answer::Version}};

constexpr std::string_view kEndOfOptions = "--";

// What an option's argument is, for "option -c needs a file".
std::string_view ArgumentOf(StartupStep::Kind kind) {
  switch (kind) {
    case Script: return "a script";
    case Module: return "a module";
    case TrajectoryStride:
    case TrajectoryStart: return "a number";
    default: return "a file";
  }
}

// The options that take no argument are read first, from every argument up to "--".
void ReadSwitches(const std::vector<std::string>& arguments, CommandLine& line) {
  for (auto argument = arguments.begin(); argument != arguments.end() && *argument != kEndOfOptions; ++argument) {
    if (*argument == "-d") line.plainVisual = true;
    if (const auto stereo = kStereoOptions.find(*argument); stereo != kStereoOptions.end())
      line.stereo = stereo->second;
  }
}

}  // namespace

bool CommandLine::HasJob() const { return !steps.empty() && steps.back().kind >= DiffractionJob; }

int TrajectoryCount(const StartupStep& step) {
  const bool stride = step.kind == TrajectoryStride;
  const int count = RequireTypedInteger(step.argument, stride ? "-f" : "-b");
  // The reader takes a stride below 1 for every record and a negative start for none skipped; one typed so is a
  // mistake to say, not to read as 1 or 0.
  if (stride && count < 1) throw Error{Sprintf("-f: the stride is 1 or more (1 takes every record), not %d.", count)};
  if (!stride && count < 0)
    throw Error{Sprintf("-b: the records to skip are 0 or more (0 skips none), not %d.", count)};
  return count;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  ReadSwitches(arguments, line);
  bool options = true;
  for (auto argument = arguments.begin(); argument != arguments.end() && !line.HasJob(); ++argument) {
    if (!options || !argument->starts_with('-')) {
      line.steps.push_back({Structure, *argument});
    } else if (*argument == kEndOfOptions) {
      options = false;
    } else if (const auto option = kOptionsWithArgument.find(*argument); option != kOptionsWithArgument.end()) {
      const auto refuse = [&](std::string refusal) {
        line.answer = CommandLine::Answer::Refusal;
        line.refusal = std::move(refusal);
        return line;
      };
      if (std::next(argument) == arguments.end())
        return refuse(Sprintf("option %s needs %s", option->first, std::string{ArgumentOf(option->second)}));
      const StartupStep step{option->second, *++argument};
      if (step.kind == TrajectoryStride || step.kind == TrajectoryStart) {
        try {
          TrajectoryCount(step);
        } catch (const Error& problem) {
          return refuse(problem.what());
        }
      }
      line.steps.push_back(step);
    } else if (const auto answer = kAnswers.find(*argument); answer != kAnswers.end()) {
      line.answer = answer->second;
      return line;
    } else if (*argument != "-d" && !kStereoOptions.contains(*argument)) {
      line.answer = CommandLine::Answer::Refusal;
      line.refusal = Sprintf("unknown option \"%s\"", *argument);
      return line;
    }
  }
  return line;
}

std::string UsageText() {
  return R"(Usage: wxosprey [options] [--] [files]
Files, scripts and modules take effect in the order in which they are given.

  FILE              open a structure, or a property file that its name gives away (DOSCAR, COHPCAR, ...)
  -p FILE           add a property file to the structure opened before it
  -p64 FILE         the same, for 64-bit LMTO files
  -s SCRIPT         run the script on every file that follows; a line "quit" makes a batch run without windows
  -gom MODULE       load a generic output module
  -b N              skip the first N records of the DL_POLY histories that follow
  -f N              read every N-th record of the DL_POLY histories that follow
  -rg -rb -rc -gr -br -cr
                    stereo for red-green, red-blue, red-cyan, green-red, blue-red or cyan-red glasses
  -d                ask for no particular OpenGL visual
  -c FILE           print the file's space group beside the one that its atoms have, and end
  -r FILE           the same search, without output
  -x FILE           make the file's powder pattern as the powder window would, show nothing, and end
  --                end the options: what follows are files, even if their names begin with "-"
  -h, --help        print this text, and end
  --version         print the version, and end

-c, -r and -x end the command line: what follows them is not read, and the files before them are not opened.
)";
}

}  // namespace osprey
