#include "export/povray_preview.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr const char* kSceneName = ".wxosprey.pov";
constexpr const char* kPictureName = ".wxosprey.png";

// A setting that names a file is one word, whatever it holds: Browse puts no quotes around it.
std::vector<std::string> CommandOf(const PreferenceSet& preferences, PathKind kind, std::string_view label) {
  const std::string setting = preferences.FindPath(kind).value_or("");
  std::vector<std::string> words =
      Contains(setting, "/") && FileExists(setting) ? std::vector{setting} : SplitCommand(setting);
  if (words.empty()) throw Error{Sprintf("\"%s\" is not set in the preferences.", label)};
  if (Contains(words[0], "/")) words[0] = std::filesystem::absolute(words[0]);
  return words;
}

void AddSize(std::vector<std::string>& command, const PreferenceSet& preferences, PathKind kind,
             std::string_view option) {
  const std::optional<std::string> setting = preferences.FindPath(kind);
  if (!setting) return;
  const int pixels = ParseInt(*setting).value_or(0);
  if (pixels <= 0) throw Error{Sprintf("\"%s\" is no size for the POV-Ray preview.", *setting)};
  command.push_back(Sprintf("%s%d", option, pixels));
}

std::string LastLines(std::string_view text) {
  constexpr std::size_t kCount = 8;
  const std::vector<std::string_view> lines = Split(Trim(text), '\n');
  return Join({lines.end() - static_cast<std::ptrdiff_t>(std::min(kCount, lines.size())), lines.end()}, "\n");
}

}  // namespace

PovPreview::PovPreview(const std::string& scene, const PreferenceSet& preferences) {
  std::vector<std::string> command = CommandOf(preferences, PathKind::PovrayPath, "Path to POVRAY");
  viewer_ = CommandOf(preferences, PathKind::PpmViewer, "Path to PPM_Viewer");
  command.insert(command.end(), {Sprintf("+I%s", kSceneName), Sprintf("+O%s", kPictureName)});
  // POV-Ray splits its options at blanks once more, unless they are quoted.
  const Path includes = std::filesystem::absolute(preferences.GetPathOfKind(PathKind::PovrayInclude));
  command.insert(command.end(), {Sprintf("+L\"%s\"", includes.string()), "+WL9", "-D", "+GW"});
  AddSize(command, preferences, PathKind::PovrayHeight, "+H");
  AddSize(command, preferences, PathKind::PovrayWidth, "+W");
  command.emplace_back("+FN");

  folder_.Write(kSceneName, ReplaceAll(scene, "'", " "));
  renderer_.emplace(ProcessRequest{command, folder_.path()});
}

bool PovPreview::Poll() {
  if (!renderer_) return true;
  const std::optional<ProcessResult> result = renderer_->Poll();
  if (!result) return false;
  renderer_.reset();
  if (result->status != 0 || !FileExists(Picture())) {
    throw Error{Sprintf("POV-Ray made no picture (status %d).\n%s", result->status, LastLines(result->errors))};
  }
  viewer_.push_back(Picture());
  ChildProcess{{viewer_}}.Detach();
  return true;
}

Path PovPreview::Picture() const { return folder_ / kPictureName; }

}  // namespace osprey
