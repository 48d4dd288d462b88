// Opens files into the workspace, and keeps the scripts that run on each of them and the generic output modules.
// Every function that returns a bool has reported its own failure; a failed opening leaves the workspace as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "loader/load_file.h"
#include "workspace/script.h"

namespace osprey {

class OfAnotherKind;

class FileOpener {
 public:
  FileOpener(Workspace& workspace, WorkspaceHost& host) : workspace_{workspace}, host_{host} {}

  // A file with the name of a property file opens as OpenPropertyFile opens it, unless it lacks the headings of the
  // kind that its name gives: then its content decides.
  bool OpenStructureFile(const Path& path);
  // Into the current structure; as a structure of its own while there is none.
  bool OpenPropertyFile(const Path& path, int variant = 0);
  // Always as a structure of its own. Runs no script.
  bool OpenPropertyFileAs(const Path& path, PropertyType type, int variant);
  // For text that the program made. Structures keep the loader's name when `name` is empty.
  bool OpenTextAsNewStructure(const std::vector<std::string>& lines, Format format, const std::string& name);
  bool OpenTextAsStructureOrProperty(const std::vector<std::string>& lines, const std::string& name, PropertyType type);

  bool LoadScript(const Path& path);
  bool LoadModule(const Path& path);
  // All "*.gom" or "*.scr" files of the folder, by name.
  void LoadGomPlugins(const Path& folder);
  void LoadScriptPlugins(const Path& folder);
  const std::vector<GomEntry>& modules() const { return modules_; }

  // All queued scripts, or those that have not run since the last file was opened.
  bool RunScripts();
  bool RunPendingScripts();

  // A file that did not open, or a script line that failed each time it ran: a script runs on every file, and a line
  // that has nothing to work on in one run may do its work in the next.
  bool AnythingFailed() const;

  TrajectorySelection trajectorySelection;

 private:
  // Shows what went wrong; Attempt also counts it as a failure of the run.
  bool Report(const std::function<void()>& action);
  bool Attempt(const std::function<void()>& action);
  void Register(std::unique_ptr<OspreyMolecule> document, std::string label);
  void AddPropertyDocument(const Path& path, PropertyType type, int variant, std::string label);
  void AddPropertyFile(const Path& path, int variant);
  void AddStructures(const Path& path, const OfAnotherKind* refusal);

  Workspace& workspace_;
  WorkspaceHost& host_;
  std::vector<ScriptEntry> scripts_;
  std::vector<GomEntry> modules_;
  enum class LineOutcome { NotRun, Failed, Done };
  void NoteScriptRun(std::size_t first, std::size_t failedScript, std::size_t failedLine);

  std::size_t scriptsRun_ = 0;
  std::vector<std::vector<LineOutcome>> lineOutcomes_;  // of each script's lines, over all its runs
  bool anythingFailed_ = false;
};

}  // namespace osprey
