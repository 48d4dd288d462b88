#include "workspace/startup.h"

#include <algorithm>

#include "base/text.h"
#include "base/typed_numbers.h"
#include "preferences/group_relations_file.h"

namespace osprey {
namespace {

using Step = StartupStep::Kind;

constexpr int kWideRecordVariant = 1;

bool TakesCount(const StartupStep& step) {
  return step.kind == Step::TrajectoryStride || step.kind == Step::TrajectoryStart;
}

// A structure remembers its file as named here. Its companions (INCAR, ...) are found beside it, so the name must still
// hold after a file dialog has moved the working folder.
void RunStep(const StartupStep& step, FileOpener& opener) {
  const Path file = std::filesystem::absolute(step.argument);
  switch (step.kind) {
    case Step::Structure: opener.OpenStructureFile(file); break;
    case Step::Property: opener.OpenPropertyFile(file); break;
    case Step::Property64: opener.OpenPropertyFile(file, kWideRecordVariant); break;
    case Step::Script: opener.LoadScript(step.argument); break;
    case Step::Module: opener.LoadModule(step.argument); break;
    case Step::TrajectoryStride: opener.trajectorySelection.stride = TrajectoryCount(step); break;
    case Step::TrajectoryStart: opener.trajectorySelection.skip = TrajectoryCount(step); break;
    default: break;  // jobs run before any window exists
  }
}

bool IsBatchScript(const StartupStep& step) {
  if (step.kind != Step::Script) return false;
  try {
    return LoadScriptFile(step.argument).Quits();
  } catch (const Error&) {
    // The run that the script was to make cannot happen. Its step says why, and nobody is to wait at a window.
    return true;
  }
}

}  // namespace

UserFolders MakeUserFolders(const Path& home) {
  const Path root = home.string() + "/.wxosprey";
  std::error_code error;
  const bool firstStart = std::filesystem::create_directory(root, error);
  if (!std::filesystem::is_directory(root, error)) {
    throw Error{"Could not generate Pref's folder.\nThats bad, so I'm quitting!"};
  }
  // Absolute, because file dialogs change the working folder.
  const UserFolders folders{absolute(root) / "prefs", absolute(root) / "plugin"};
  std::filesystem::create_directory(folders.preferences, error);
  std::filesystem::create_directory(folders.plugIns, error);
  // Only now: a user who deletes or edits the file later keeps it that way.
  if (firstStart) WriteDefaultGroupRelations(folders.preferences);
  return folders;
}

bool IsBatchRun(const CommandLine& line) { return std::ranges::any_of(line.steps, IsBatchScript); }

void RunStartup(const CommandLine& line, const Path& plugInFolder, FileOpener& opener) {
  // A batch run has no second pass to catch up with, so its scripts must find every module the first time.
  const bool batch = IsBatchRun(line);
  // A count that is no number refuses the command line before anything opens.
  for (const StartupStep& step : line.steps)
    if (TakesCount(step)) TrajectoryCount(step);
  std::vector<StartupStep> steps = line.steps;
  const auto loadsEarly = [&](const StartupStep& step) { return batch && step.kind == Step::Module; };
  const auto later = std::stable_partition(steps.begin(), steps.end(), loadsEarly);
  const auto run = [&](const StartupStep& step) { RunStep(step, opener); };

  std::for_each(steps.begin(), later, run);
  if (batch) opener.LoadGomPlugins(plugInFolder);
  std::for_each(later, steps.end(), run);
  if (!batch) opener.LoadGomPlugins(plugInFolder);
  opener.LoadScriptPlugins(plugInFolder);
  batch ? opener.RunPendingScripts() : opener.RunScripts();
}

}  // namespace osprey
