#include "interfaces/gulp/run_gulp.h"

#include <chrono>
#include <thread>

#include "base/text.h"
#include "loader/finish_record.h"
#include "readers/gulp/gulp.h"

namespace osprey {
namespace {

// A long standard error is cut for the message, and kept whole beside the run.
std::string Explained(const std::string& message, const std::string& errors, const Path& folder) {
  const std::string said = ErrorsForMessage(errors, std::filesystem::absolute(folder / "gulp.stderr"));
  return said.empty() ? message : message + "\nGULP says:\n" + said;
}

}  // namespace

GulpRun::GulpRun(const Path& program, const std::string& ginText, const Path& folder) {
  if (program.empty() || program == ".")  // "." is what the preferences give for a path that is not set
    throw Error{"No GULP program is set: give it as \"Path to GULP:\" in the preferences."};
  name_ = ToUtf8(program.string());
  folder_ = folder;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(program, ignored))
    throw Error{Sprintf("The GULP program \"%s\" does not exist.", name_)};
  try {
    child_ = std::make_unique<ChildProcess>(ProcessRequest{{program.string()}, folder, ginText});
  } catch (const Error& problem) {
    throw Error{Sprintf("GULP (\"%s\") could not be started: %s", name_, problem.what())};
  }
}

std::optional<std::string> GulpRun::Poll() {
  std::optional<ProcessResult> result = child_->Poll();
  if (!result) return std::nullopt;
  if (result->status != 0)
    throw GulpRunFailure{Explained(Sprintf("GULP ended with status %d.", result->status), result->errors, folder_),
                         std::move(result->output)};
  if (IsBlank(result->output))
    throw GulpRunFailure{Explained("GULP wrote no output.", result->errors, folder_), std::move(result->output)};
  return std::move(result->output);
}

std::string RunGulp(const Path& program, const std::string& ginText, const Path& folder, const Progress& progress) {
  GulpRun run{program, ginText, folder};
  for (;;) {
    if (std::optional<std::string> output = run.Poll()) return std::move(*output);
    ReportProgress(progress, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::unique_ptr<OspreyMolecule> OpenGulpOutput(const std::string& output, const PreferenceSet& preferences,
                                               int number) {
  TextFileReader lines = TextFileReader::FromText(output);
  ReaderContext context{lines, preferences};
  ReadGulpOutput(context);
  molData record = std::move(context.record);
  record.source.formatCode = Format::Gulp;
  record.source.title = Sprintf("GulpInternal_%d", number);
  record.source.infoText = "GULP\n" + record.source.infoText;
  return FinishDocument(std::move(record), preferences);
}

}  // namespace osprey
