#include "gui/app/application.h"

#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/guard.h"
#include "base/standard_output.h"
#include "base/version.h"
#include "gui/app/osprey_frame.h"
#include "workspace/jobs.h"
#include "workspace/startup.h"

namespace osprey {
namespace {

constexpr int kNoUserFolder = -1;
constexpr int kUsageError = 2;  // as the tools of the shell end on an option they do not know

class osApp : public wxApp {
 public:
  // The toolkit's own would reject the program's options.
  bool OnInit() override { return true; }

  // The toolkit's dialog would block a batch run for ever.
  void OnAssertFailure(const wxChar* file, int line, const wxChar*, const wxChar* condition,
                       const wxChar* message) override {
    wxLogError("%s:%d: %s %s", file, line, condition, message ? message : L"");
  }

  // For a handler that is not under the guard.
  bool OnExceptionInMainLoop() override {
    Guarded([] { throw; });
    return true;
  }
};

std::optional<UserFolders> FindUserFolders() {
  const char* home = std::getenv("HOME");
  std::optional<UserFolders> folders;
  Guarded([&] { folders = MakeUserFolders(home ? home : ""); });
  return folders;
}

// Before the toolkit starts, so that they need no display.
int Answer(const CommandLine& line) {
  using enum CommandLine::Answer;
  if (line.answer == Refusal) {
    std::fprintf(stderr, "wxosprey: %s\n%s", line.refusal.c_str(), UsageText().c_str());
    return kUsageError;
  }
  const std::string text = line.answer == Usage ? UsageText() : "wxosprey " + ProgramVersionText() + "\n";
  return Guarded([&] { WriteToStandardOutput(text); }) ? EXIT_SUCCESS : EXIT_FAILURE;
}

int RunJobOnly(const CommandLine& line) {
  const std::optional<UserFolders> folders = FindUserFolders();
  if (!folders) return kNoUserFolder;
  const PreferenceStore store{folders->preferences};
  return Guarded([&] { WriteToStandardOutput(RunJob(line.steps.back(), store.GetSet())); }) ? EXIT_SUCCESS
                                                                                            : EXIT_FAILURE;
}

int RunWithToolkit(const CommandLine& line) {
  const bool batch = IsBatchRun(line);
  std::optional<StandInUser> nobody;
  if (batch) nobody.emplace();
  const MessageHandler messageBoxes{[](const std::string& text) { ShowMessageBox(wxGetActiveWindow(), text); }};

  const std::optional<UserFolders> folders = FindUserFolders();
  if (!folders) return kNoUserFolder;
  auto* frame = new ospreyFrame{{folders->preferences, batch, line.plainVisual}};
  wxTheApp->SetTopWindow(frame);
  frame->workspace().scene.stereo = line.stereo.has_value();
  frame->workspace().scene.stereoMode = line.stereo.value_or(StereoMode::RedGreen);
  if (batch) {
    RunStartup(line, folders->plugIns, frame->fileOpener());
    return frame->fileOpener().AnythingFailed() ? EXIT_FAILURE : EXIT_SUCCESS;
  }
  frame->Show();
  frame->CallAfter([&] {
    Guarded([&] { RunStartup(line, folders->plugIns, frame->fileOpener()); });
    frame->workspace().Notify(Notice::Redraw);
  });
  return wxTheApp->OnRun();
}

}  // namespace

bool StartToolkit() {
  setenv("GDK_BACKEND", "x11", 1);  // the 3D view is a GLX window
  setenv("NO_AT_BRIDGE", "1", 0);   // without an accessibility bus GTK would complain on standard error
  // Without a message bus the file dialog cannot store its settings, and would say so after every key.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("GSETTINGS_BACKEND", "memory", 0);
  // GDK's own OpenGL, which the view does not use, would load the GL driver when the display opens: with software GL
  // some 50 MB that a batch run never needs. The view loads the driver when it makes its first window.
  const bool glChosen = std::getenv("GDK_GL") != nullptr;
  if (!glChosen) setenv("GDK_GL", "disable", 1);
  wxApp::SetInstance(new osApp);
  char name[] = "wxosprey";
  char* arguments[] = {name, nullptr};
  int count = 1;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  const bool started = wxEntryStart(count, arguments);
  if (!glChosen) unsetenv("GDK_GL");  // read once, at the start; programs that we run choose for themselves
  if (!started) return false;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  std::setlocale(LC_NUMERIC, "C");
  wxInitAllImageHandlers();
  return true;
}

int RunApplication(const std::vector<std::string>& arguments) {
  // Past the file-size limit a write then fails with its reason, which the command shows, in place of ending the
  // program.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine line = ParseCommandLine(arguments);
  if (line.answer != CommandLine::Answer::None) return Answer(line);
  if (line.HasJob()) return RunJobOnly(line);
  if (!StartToolkit()) return EXIT_FAILURE;
  int status = EXIT_FAILURE;
  Guarded([&] { status = RunWithToolkit(line); });
  wxEntryCleanup();
  return status;
}

}  // namespace osprey
