// A workspace with a host that only takes notes.
#pragma once

#include "support/test_support.h"
#include "workspace/file_opener.h"

namespace osprey {

struct RecordingHost : WorkspaceHost {
  std::string output;
  std::vector<std::string> calls;

  void RunWithProgress(const std::string&, const std::function<void(const Progress&)>& work) override { work({}); }
  void ShowRecentLines(const std::string& title, const std::string& reason, const std::vector<std::string>&) override {
    ShowMessage(reason);
    calls.push_back(title);
  }
  void Print(std::string_view text) override { output += text; }
  void SavePicture(OspreyMolecule&, const Path& path, PictureFormat) override { calls.push_back(path); }
  void SaveGenericOutput(const GomEntry& module) override { calls.push_back("save " + module.title); }
  std::optional<std::string> RunWindowLine(std::string_view word, std::string_view rest) override {
    if (word != "prop") return std::nullopt;
    if (rest == "exhaust") throw std::bad_alloc{};
    calls.emplace_back(rest);
    return rest.starts_with("frob") ? "no such thing" : "";
  }
  void Quit() override { calls.emplace_back("quit"); }
};

class WorkspaceTest : public testing::Test {
 protected:
  OspreyMolecule& Open(const Path& path) {
    if (!opener.OpenStructureFile(path.is_absolute() ? path : SourcePath(path))) throw Error{messages.texts.at(0)};
    return *workspace.Current();
  }
  molData& record() const { return *workspace.CurrentRecord(); }

  TemporaryFolder folder;
  CapturedMessages messages;
  PreferenceSet preferences;
  Workspace workspace{preferences};
  RecordingHost host;
  FileOpener opener{workspace, host};
};

}  // namespace osprey
