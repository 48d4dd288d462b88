#include "workspace/file_opener.h"

#include <algorithm>
#include <utility>

#include "base/guard.h"
#include "base/text.h"
#include "loader/load_property.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

std::vector<Path> FilesWithExtension(const Path& folder, std::string_view extension) {
  std::vector<Path> files;
  std::error_code missingFolder;
  for (const auto& entry : std::filesystem::directory_iterator{folder, missingFolder}) {
    if (entry.path().extension() == extension && FileExists(entry.path())) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

std::string Numbered(const std::string& name, std::size_t index) {
  return index == 0 ? name : Sprintf("%s_%d", name, index + 1);
}

std::string ReadingTitle(const Path& path) { return "Reading " + path.filename().string(); }

}  // namespace

bool FileOpener::Report(const std::function<void()>& action) {
  return Guarded([&] {
    try {
      action();
    } catch (const LoadFailure& failure) {
      host_.ShowRecentLines(failure.title, failure.what(), failure.recentLines);
      throw Cancelled{};
    }
  });
}

bool FileOpener::Attempt(const std::function<void()>& action) {
  const bool done = Report(action);
  anythingFailed_ |= !done;
  return done;
}

void FileOpener::Register(std::unique_ptr<OspreyMolecule> document, std::string label) {
  OspreyMolecule& added = workspace_.Add(std::move(document), std::move(label));
  scriptsRun_ = 0;
  // The plots of a VASP run come with every such file, so they wait until they are asked for.
  const SourceInfo& source = added.Current().source;
  const bool incidental = source.formatCode == Format::Vasp && source.propertyCode == 0;
  if (!HasPropertyPages(workspace_, added)) return;
  if (!incidental) return workspace_.Notify(Notice::PropertyAdded, &added);
  // A vasprun.xml that holds bands or densities of states shows the dialog that offers them.
  if (source.infoText.starts_with("VASP-XML-File")) workspace_.Notify(Notice::PlotsWaiting, &added);
}

bool FileOpener::OpenStructureFile(const Path& path) {
  return Attempt([&] {
    if (!IsPropertyFileName(path)) return AddStructures(path, nullptr);
    try {
      AddPropertyFile(path, 0);
    } catch (const OfAnotherKind& refusal) {
      AddStructures(path, &refusal);
    }
  });
}

// `refusal`: of the property file that the name made of it, whose kind's headings it lacks.
void FileOpener::AddStructures(const Path& path, const OfAnotherKind* refusal) {
  Documents documents;
  host_.RunWithProgress(ReadingTitle(path), [&](const Progress& progress) {
    documents = refusal ? LoadFileOfAnotherKind(path, *refusal, workspace_.preferences(), progress, trajectorySelection)
                        : LoadFile(path, workspace_.preferences(), progress, trajectorySelection);
  });
  std::map<Path, std::size_t> structuresOfFile;  // those of a VMD script come from other files
  for (std::unique_ptr<OspreyMolecule>& document : documents) {
    const Path file = document->Current().source.fileName;
    const Path& name = file.filename() == path.filename() ? path : file;
    Register(std::move(document), Numbered(name.string(), structuresOfFile[file]++));
    RunScripts();
  }
}

void FileOpener::AddPropertyDocument(const Path& path, PropertyType type, int variant, std::string label) {
  std::unique_ptr<OspreyMolecule> document;
  host_.RunWithProgress(ReadingTitle(path), [&](const Progress& progress) {
    document = LoadPropertyFile(path, type, workspace_.preferences(), {variant, progress});
  });
  Register(std::move(document), std::move(label));
}

bool FileOpener::OpenPropertyFile(const Path& path, int variant) {
  return Attempt([&] { AddPropertyFile(path, variant); });
}

void FileOpener::AddPropertyFile(const Path& path, int variant) {
  const PropertyType type = PropertyTypeOfFile(path);
  if (OspreyMolecule* document = workspace_.Current()) {
    host_.RunWithProgress(ReadingTitle(path), [&](const Progress& progress) {
      LoadProperty(*document, path, type, {variant, progress});
    });
    workspace_.Notify(Notice::PropertyAdded, document);
  } else {
    AddPropertyDocument(path, type, variant, path.string());
  }
  RunScripts();
}

bool FileOpener::OpenPropertyFileAs(const Path& path, PropertyType type, int variant) {
  return Attempt([&] { AddPropertyDocument(path, type, variant, path.filename().string()); });
}

bool FileOpener::OpenTextAsNewStructure(const std::vector<std::string>& lines, Format format, const std::string& name) {
  return Attempt([&] {
    Documents documents = OspreyMoleculeFromText(lines, workspace_.preferences(), format);
    for (std::size_t index = 0; index < documents.size(); ++index) {
      SourceInfo& source = documents[index]->Current().source;
      if (!name.empty()) {
        source.title = Numbered(name, index);
        source.fileName = name;
      }
      std::string label = source.title;
      Register(std::move(documents[index]), std::move(label));
    }
  });
}

bool FileOpener::OpenTextAsStructureOrProperty(const std::vector<std::string>& lines, const std::string& name,
                                               PropertyType type) {
  return Attempt([&] {
    if (OspreyMolecule* document = workspace_.Current()) {
      LoadPropertyFromText(*document, lines, type, name);
      workspace_.Notify(Notice::PropertyAdded, document);
    } else {
      Register(MakePropertyDocument(ReadPropertyText(lines, type, name), workspace_.preferences()), name);
    }
    RunScripts();
  });
}

bool FileOpener::LoadScript(const Path& path) {
  if (OspreyMolecule* document = workspace_.Current()) document->spinning = false;
  return Attempt([&] { scripts_.push_back(LoadScriptFile(path)); });
}

bool FileOpener::LoadModule(const Path& path) {
  return Attempt([&] {
    if (std::optional<GomEntry> module = LoadGomFile(path)) modules_.push_back(std::move(*module));
  });
}

void FileOpener::LoadGomPlugins(const Path& folder) {
  for (const Path& file : FilesWithExtension(folder, ".gom")) LoadModule(file);
}

void FileOpener::LoadScriptPlugins(const Path& folder) {
  for (const Path& file : FilesWithExtension(folder, ".scr")) LoadScript(file);
}

bool FileOpener::RunScripts() {
  scriptsRun_ = 0;
  return RunPendingScripts();
}

bool FileOpener::RunPendingScripts() {
  if (!workspace_.Current() || scriptsRun_ == scripts_.size()) return true;
  const std::size_t first = std::exchange(scriptsRun_, scripts_.size());
  std::size_t script = first;
  std::size_t line = 0;
  const bool done = Report([&] {
    for (; script < scripts_.size(); ++script) {
      line = 0;
      RunScript(scripts_[script], workspace_, modules_, host_, line);
    }
  });
  NoteScriptRun(first, script, line);
  workspace_.Notify(Notice::Changed, workspace_.Current());
  return done;
}

// Lines before the failed one have done their work; those after it did not run.
void FileOpener::NoteScriptRun(std::size_t first, std::size_t failedScript, std::size_t failedLine) {
  lineOutcomes_.resize(scripts_.size());
  for (std::size_t script = first; script < scripts_.size() && script <= failedScript; ++script) {
    std::vector<LineOutcome>& outcomes = lineOutcomes_[script];
    outcomes.resize(scripts_[script].lines.size(), LineOutcome::NotRun);
    const std::size_t done = script < failedScript ? outcomes.size() : failedLine;
    std::fill_n(outcomes.begin(), done, LineOutcome::Done);
    if (script == failedScript && failedLine < outcomes.size() && outcomes[failedLine] == LineOutcome::NotRun)
      outcomes[failedLine] = LineOutcome::Failed;
  }
}

bool FileOpener::AnythingFailed() const {
  const auto failed = [](const std::vector<LineOutcome>& outcomes) {
    return std::ranges::count(outcomes, LineOutcome::Failed) > 0;
  };
  return anythingFailed_ || std::ranges::any_of(lineOutcomes_, failed);
}

}  // namespace osprey
