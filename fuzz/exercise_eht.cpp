// The extended-Hueckel engine on a job text, and on a parameter table of its own when the bundle gives one: a run
// must end with ok or with its message, never past the engine's records. Then the import turns the report into
// the window's text and curves, as Apply would.
#include <chrono>

#include "base/error.h"
#include "base/text.h"
#include "fuzz/bundle.h"
#include "fuzz/exercise.h"
#include "fuzz/showing.h"
#include "interfaces/eht/eht_import.h"

namespace osprey {
namespace {

// Enough for a job of some dozen atoms; a larger text is cut, so that a run's time stays in proportion.
constexpr std::size_t kLongestText = 6000;
constexpr auto kLongestRun = std::chrono::seconds{10};

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text.substr(0, kLongestText), '\n')) lines.emplace_back(std::string{line} + "\n");
  return lines;
}

}  // namespace

bool ExerciseEhtJob(std::string_view bundle) {
  std::vector<std::string> job;
  std::optional<EhtParameterTable> parameters;
  for (const BundledFile& file : SplitBundle(bundle)) {
    if (file.name == "parameters") parameters = EhtParameterTable{LinesOf(file.contents)};
    else if (job.empty()) job = LinesOf(file.contents);
  }
  bool inconsistent = false;
  const MessageHandler messages{[&](const std::string& text) { inconsistent |= text == kEhtInconsistentJob; }};
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  EhtResult result;
  try {
    result = RunEhtJob(job, parameters ? *parameters : StandardEhtParameters(),
                       [&](double) { return std::chrono::steady_clock::now() < deadline; });
  } catch (const Cancelled&) {
    return false;
  }
  if (inconsistent) throw std::logic_error{"A job reached past the engine's records."};
  if (!result.ok) return false;
  return Succeeds([&] {
    const EhtImport import = ImportResults(result, true);
    OpenEhtResults(import, Contains(ToUpper(Join(job, "")), "MOLECUL"), PreferenceSet{});
  });
}

}  // namespace osprey
