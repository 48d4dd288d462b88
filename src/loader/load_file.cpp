#include "loader/load_file.h"

#include <filesystem>
#include <new>
#include <optional>

#include "base/text.h"
#include "geometry/translations.h"
#include "loader/finish_record.h"
#include "loader/format_table.h"
#include "readers/reader_context.h"

namespace osprey {
namespace {

constexpr std::size_t kDeepestScriptNesting = 3;
constexpr int kMostScripts = 20;

struct LoadRequest {
  TextFileReader& lines;
  const PreferenceSet& preferences;
  const Progress& progress;
  TrajectorySelection selection;
  std::vector<Path> openScripts;                              // through which this file is being opened
  std::shared_ptr<int> scriptsRun = std::make_shared<int>();  // counted over all that the first file opens
};

Documents LoadFirstThatReads(const std::vector<const FormatRule*>& rules, const LoadRequest& request);

Documents LoadFileOfScript(const Path& path, const LoadRequest& script) {
  std::vector<Path> openScripts = script.openScripts;
  openScripts.push_back(script.lines.GetFileName());
  const auto isThisFile = [&](const Path& open) {
    std::error_code ignored;
    return std::filesystem::equivalent(open, path, ignored);
  };
  if (openScripts.size() > kDeepestScriptNesting || std::ranges::any_of(openScripts, isThisFile))
    throw Error{"The scripts open one another without end."};
  TextFileReader lines = OpenInputFile(path);
  return LoadFirstThatReads(DetectFormats(path, lines), {lines, script.preferences, script.progress, script.selection,
                                                         std::move(openScripts), script.scriptsRun});
}

// A file that does not open is reported, and the others open all the same.
Documents LoadFilesOfScript(const std::vector<Path>& paths, const LoadRequest& script) {
  if (++*script.scriptsRun > kMostScripts) throw Error{"The scripts open one another too often."};
  Documents documents;
  std::vector<std::string> problems;
  for (const Path& path : paths) {
    try {
      std::ranges::move(LoadFileOfScript(path, script), std::back_inserter(documents));
    } catch (const Error& problem) {
      if (problems.empty() || problems.back() != problem.what()) problems.emplace_back(problem.what());
    }
  }
  if (documents.empty()) throw Error{problems.front()};
  std::ranges::for_each(problems, ShowMessage);
  return documents;
}

void NameRecord(molData& record, const FormatRule& rule, const Path& file, int ordinal) {
  SourceInfo& source = record.source;
  source.fileName = file.empty() ? "." : file;
  source.title = file.empty() ? "Intern-Generiert" : ToUtf8(file.filename().string());
  if (ordinal > 1) source.title += Sprintf("_%d", ordinal);
  if (!source.infoText.starts_with(rule.typeName)) source.infoText.insert(0, rule.typeName);
  source.formatCode = rule.format;
  source.dataKind.Set(rule.kind);
  if (source.dataKind.IsEmpty()) source.dataKind = record.cell ? Kind::Crystal : Kind::Molecule;
}

Documents ReadAs(const FormatRule& rule, const LoadRequest& request) {
  if (!rule.read) throw Error{Sprintf("The format %s is recognised but not supported.", Trim(rule.typeName))};
  request.lines.Rewind();
  ReaderContext context{request.lines, request.preferences, request.progress};
  context.selection = request.selection;
  rule.read(context);
  if (!context.HasData()) throw Error{Sprintf("Read as %s, the file holds no atoms.", Trim(rule.typeName))};
  if (!context.filesToOpen.empty()) return LoadFilesOfScript(context.filesToOpen, request);

  Documents documents;
  if (context.savedDocument) {
    for (molData& record : context.savedDocument->records) NameRecord(record, rule, context.file, 1);
    documents.push_back(std::move(context.savedDocument));
  }
  context.BeginNextStructure();
  for (molData& record : context.earlierStructures) {
    NameRecord(record, rule, context.file, static_cast<int>(documents.size()) + 1);
    documents.push_back(FinishDocument(std::move(record), request.preferences));
  }
  return documents;
}

// The warnings of an attempt count only if it succeeds.
Documents Attempt(const FormatRule& rule, const LoadRequest& request) {
  std::vector<std::string> warnings;
  Documents documents;
  {
    const MessageHandler holdBack{[&](const std::string& text) { warnings.push_back(text); }};
    documents = ReadAs(rule, request);
  }
  for (const std::string& warning : warnings) ShowMessage(warning);
  return documents;
}

// "12 MB": the size of a file in the unit that suits it.
std::string SizeText(std::uintmax_t bytes) {
  if (bytes < 1024) return Sprintf("%d bytes", bytes);
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double size = bytes / 1024.0;
  std::size_t unit = 0;
  for (; size >= 1024 && unit + 1 < std::size(units); ++unit) size /= 1024;
  return Sprintf(size < 10 ? "%.1f %s" : "%.0f %s", size, units[unit]);
}

}  // namespace

std::string NeedsMoreMemory(const Path& file) {
  std::error_code error;
  const std::uintmax_t bytes = file.empty() ? 0 : std::filesystem::file_size(file, error);
  const std::string name = file.empty() ? "The text" : "The file " + ToUtf8(file.string());
  if (file.empty() || error) return name + " needs more memory than the program may use.";
  return Sprintf("%s (%s) needs more memory than the program may use.", name, SizeText(bytes));
}

namespace {

// A refusal of the file whatever its format, so that no other reader is tried: the message names the file.
Error RefusalOfTheFile(const Path& file, const Error& problem) {
  return Error{file.empty() ? std::string{problem.what()} : Sprintf("%s: %s", ToUtf8(file.string()), problem.what())};
}

Documents LoadFirstThatReads(const std::vector<const FormatRule*>& rules, const LoadRequest& request) {
  const Path file = request.lines.GetFileName();
  TextFileReader::Position stop = request.lines.Tell();
  std::string reason;
  std::optional<std::string> lastLine;  // read by the reader that failed first
  std::exception_ptr unforeseen;
  for (const FormatRule* rule : rules) {
    try {
      return Attempt(*rule, request);
    } catch (const Cancelled&) {
      throw;
    } catch (const std::bad_alloc&) {
      // Another format would not fit either, and a file that is too large for memory is not an unknown one.
      throw Error{NeedsMoreMemory(file)};
    } catch (const TooLargeToShow& problem) {
      throw RefusalOfTheFile(file, problem);
    } catch (const SelectionBeyondFile& problem) {
      throw RefusalOfTheFile(file, problem);
    } catch (const std::exception& problem) {
      const bool own = dynamic_cast<const Error*>(&problem) != nullptr;
      if (!own) unforeseen = std::current_exception();
      if (!reason.empty()) continue;
      // A library's own text ("vector::_M_range_check: ...") says nothing to the user; it is the reader's fault.
      reason = own ? Sprintf("\n%s", problem.what())
                   : Sprintf("\nThe reader of %s files failed on it without saying why, a fault of the program.",
                             std::string{Trim(rule->typeName)});
      stop = request.lines.Tell();
      lastLine = request.lines.Line();
    }
  }
  request.lines.Seek(stop);
  const std::string name = file.empty() ? "." : ToUtf8(file.string());
  std::vector<std::string> recent = request.lines.GetRecentLines();
  // Of text, its refusal shows the one line last read, as no file is there to look into.
  if (file.empty() && (lastLine || !recent.empty())) recent = {lastLine.value_or(recent.back())};
  LoadFailure failure{"Can't recognize input file. Please check the file " + name + "!" + reason,
                      file.empty() ? "ERROR: appr. last 20 Lines" : "ERROR: app. last 20 Lines", std::move(recent)};
  failure.unforeseen = unforeseen;
  throw failure;
}

}  // namespace

Documents LoadFile(const Path& path, const PreferenceSet& preferences, const Progress& progress,
                   const TrajectorySelection& selection) {
  TextFileReader lines = OpenInputFile(path);
  return LoadFirstThatReads(DetectFormats(path, lines), {lines, preferences, progress, selection});
}

Documents OspreyMoleculeFromText(const std::vector<std::string>& lines, const PreferenceSet& preferences, Format hint) {
  TextFileReader reader = TextFileReader::FromLines(lines);
  std::vector<const FormatRule*> rules = DetectFormats({}, reader);
  const std::span<const FormatRule> table = FormatTable();
  const auto hinted = std::ranges::find(table, hint, &FormatRule::format);
  if (hint != Format::None && hinted != table.end()) rules.insert(rules.begin(), &*hinted);
  return LoadFirstThatReads(rules, {reader, preferences, {}});
}

}  // namespace osprey
