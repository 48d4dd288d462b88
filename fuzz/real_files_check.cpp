// Opens every real file at hand as a batch run does and holds the outcome to a committed list, so that a reader that
// comes to refuse or warn about a sound file shows.
//
//   real_files_check [--list FILE] [--write] [--verbose] [--dump FOLDER] NAME=FOLDER ...
//
// Each NAME=FOLDER is a root of real files, such as samples=../shared/samples; a root that is not at hand, or a file
// that the list gives under it and that is not there, fails. The list (fuzz/real_files.txt) holds lines "name:path | outcome | why", the path relative to its
// root and perhaps a pattern ("pymatgen:*.json"); an exact path comes before any pattern, and of the patterns the first
// that fits. The outcomes are "clean" (opens without a message; why, "read as NAME", names the format it is read as),
// "said" (opens with a message; why begins with a part of it in double quotes), "refused" (a reader refuses it as it
// stands) and "no reader" (no reader takes a file of its name and lines); all but "clean" give why. A file listed clean
// that no longer opens clean or is read as another format, one listed said that no longer opens or says something else,
// and any fault end in exit status 1, each named. `--write` prints the list as the files now open, to be edited into
// the committed one. `--dump FOLDER` writes beside it, for each file, what it opened as: the outcome, its messages and
// each record's tree as the native archive holds it and a summary of each grid of the file's own (GridText), so
// that two builds can be compared file by file with `diff -r` and the grids checked against another reader.
#include <fnmatch.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/xml.h"
#include "fuzz/clean_open.h"
#include "loader/load_grid.h"
#include "readers/native/archive.h"

namespace osprey {
namespace {

struct Expected {
  std::string root, path;  // path: relative to the root, or a pattern of such paths
  CleanOpen::Kind kind;
  std::string why;
  std::string format;  // of a clean file whose why is "read as NAME"
  std::string said;    // of a said file: the part of its why in double quotes, which one of its messages holds
};

// The part of a said file's message that begins its why, in double quotes, which the message may hold too: the why
// runs to its last double quote, and what follows it says why in words without any.
std::optional<std::string> Quoted(std::string_view why) {
  const std::size_t close = why.rfind('"');
  if (!why.starts_with('"') || close < 2) return std::nullopt;
  return std::string{why.substr(1, close - 1)};
}

std::optional<CleanOpen::Kind> KindOfName(std::string_view name) {
  for (const CleanOpen::Kind kind : {CleanOpen::Clean, CleanOpen::Said, CleanOpen::Refused, CleanOpen::NoReader}) {
    if (name == KindName(kind)) return kind;
  }
  return std::nullopt;
}

std::vector<Expected> ReadList(const Path& path) {
  std::vector<Expected> list;
  const std::string text = ReadWholeFile(path);
  int number = 0;
  for (const std::string_view line : Split(text, '\n')) {
    ++number;
    if (IsBlank(line) || Trim(line).starts_with('#')) continue;
    const std::vector<std::string_view> fields = Split(line, '|');
    const std::string_view where = fields.empty() ? "" : Trim(fields[0]);
    std::optional<CleanOpen::Kind> kind;
    if (fields.size() >= 2) kind = KindOfName(Trim(fields[1]));
    const std::string why = fields.size() == 3 ? std::string{Trim(fields[2])} : "";
    if (fields.size() < 2 || fields.size() > 3 || where.find(':') == where.npos || !kind ||
        (*kind != CleanOpen::Clean && why.empty()))
      throw Error{Sprintf("%s, line %d: \"%s\" is not \"root:path | outcome | why\"", path.string(), number, line)};
    Expected entry{std::string{Before(where, ":")}, std::string{After(where, ":")}, *kind, why};
    if (*kind == CleanOpen::Clean && why.starts_with("read as ")) entry.format = Trim(After(why, "read as "));
    if (*kind == CleanOpen::Said) {
      const std::optional<std::string> said = Quoted(why);
      if (!said)
        throw Error{
            Sprintf("%s, line %d: the why of a said file begins with a part of its message in double quotes: "
                    "\"%s\"",
                    path.string(), number, line)};
      entry.said = *said;
    }
    list.push_back(std::move(entry));
  }
  return list;
}

bool IsPattern(std::string_view path) { return path.find_first_of("*?[") != path.npos; }

const Expected* Find(const std::vector<Expected>& list, const std::map<std::string, const Expected*>& exact,
                     const std::string& root, const std::string& path) {
  if (const auto found = exact.find(root + ":" + path); found != exact.end()) return found->second;
  for (const Expected& entry : list) {
    if (entry.root == root && IsPattern(entry.path) && fnmatch(entry.path.c_str(), path.c_str(), 0) == 0) return &entry;
  }
  return nullptr;
}

// The files under a root, sorted, by their paths relative to it. A link is named as it stands under the root, not as
// its target, so that a dump of it stays inside the dump's folder.
std::vector<std::string> FilesUnder(const Path& folder) {
  std::vector<std::string> files;
  const Path root = folder.lexically_normal().filename().empty() ? folder.lexically_normal().parent_path()
                                                                   : folder.lexically_normal();
  for (const auto& entry : std::filesystem::recursive_directory_iterator{folder}) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.starts_with('.'))
      files.push_back(entry.path().lexically_normal().lexically_relative(root).generic_string());
  }
  std::ranges::sort(files);
  return files;
}

std::string OneLine(std::string text) {
  std::ranges::replace(text, '\n', ' ');
  return text.size() > 400 ? text.substr(0, 400) + "..." : text;
}

// Why the file does not open as listed, or nothing when it does.
std::optional<std::string> Failure(const Expected* expected, const CleanOpen& open) {
  if (open.kind == CleanOpen::Failed) return "a fault";
  if (!expected) return std::nullopt;
  if (expected->kind == CleanOpen::Clean && open.kind != CleanOpen::Clean) return "not clean";
  if (expected->kind == CleanOpen::Clean && !expected->format.empty() && open.format != expected->format)
    return "read as " + open.format + ", not as " + expected->format;
  if (expected->kind != CleanOpen::Said) return std::nullopt;
  if (open.kind != CleanOpen::Clean && open.kind != CleanOpen::Said) return "it no longer opens";
  const auto says = [&](const std::string& message) { return Contains(message, expected->said); };
  if (open.kind == CleanOpen::Said && std::ranges::none_of(open.messages, says))
    return "no message says \"" + expected->said + "\"";
  return std::nullopt;
}

void TreeText(const XmlNode& node, int depth, std::string& out) {
  out.append(2 * depth, ' ');
  out += node.name;
  if (!node.text.empty()) out += " " + node.text;
  out += '\n';
  for (const XmlNode& child : node.children) TreeText(child, depth + 1, out);
}

// A loaded grid in a line that an independent reader can check: its name, counts, box (origin and the three edges, in
// the atoms' coordinates) and values, these as their sum, their extremes and two sums weighted by the place of each
// in the file's order (first axis slowest, counted from 1): by the place itself, which a value read far from its
// place changes, and by the place modulo 7 plus 1, which two neighbours read in each other's places change too.
std::string GridText(const IsoDataSet& grid) {
  double sum = 0, byPlace = 0, byPlaceMod7 = 0;
  std::int64_t place = 0;
  for (int i = 0; i < grid.countA; ++i) {
    for (int j = 0; j < grid.countB; ++j) {
      for (int k = 0; k < grid.countC; ++k) {
        const double value = grid.At(i, j, k);
        ++place;
        sum += value;
        byPlace += static_cast<double>(place) * value;
        byPlaceMod7 += static_cast<double>(place % 7 + 1) * value;
      }
    }
  }
  const GridBox box = grid.box.value_or(GridBox{});  // none: the grid spans the record's cell, printed as zeros
  const Vector3 o = box.origin;
  const Matrix3& e = box.edges;
  return Sprintf(
      "grid %s | %d %d %d | %.9g %.9g %.9g | %.9g %.9g %.9g | %.9g %.9g %.9g | %.9g %.9g %.9g | %.17g %.17g "
      "%.17g %.17g %.17g\n",
      grid.name, grid.countA, grid.countB, grid.countC, o.x, o.y, o.z, e[0].x, e[0].y, e[0].z, e[1].x, e[1].y, e[1].z,
      e[2].x, e[2].y, e[2].z, sum, grid.minValue, grid.maxValue, byPlace, byPlaceMod7);
}

// The grids of the record's pages that come from the file itself, as they load when first shown, and Elk's plots,
// which no reader opens alone but only beside the input or report of their run.
std::string GridsText(const molData& record, const Path& file) {
  std::string text;
  for (const SurfacePage& page : record.surfacePages) {
    if (page.source.file.filename() != file.filename() && page.source.type != GridType::Elk) continue;
    try {
      for (const IsoDataSet& grid : LoadVolumetricData(page.source, record)) text += GridText(grid);
    } catch (const Error& refusal) {
      text += Sprintf("grid refused: %s\n", refusal.what());
    }
  }
  return text;
}

// What `--dump` writes of one file.
std::string DumpText(const CleanOpen& open, const Path& file) {
  std::string text = Sprintf("%s | %s\n", KindName(open.kind), open.format.c_str());
  for (const std::string& message : open.messages) text += "message: " + message + "\n";
  if (open.kind == CleanOpen::Refused || open.kind == CleanOpen::Failed) text += "refusal: " + open.detail + "\n";
  for (const auto& document : open.documents) {
    for (const molData& record : document->records) {
      TreeText(native::RecordToTree(record), 0, text);
      text += GridsText(record, file);
    }
  }
  return text;
}

int Main(int count, char** arguments) {
  Path listPath, dumpFolder;
  bool write = false, verbose = false;
  std::vector<std::pair<std::string, Path>> roots;
  for (int k = 1; k < count; ++k) {
    const std::string argument = arguments[k];
    if (argument == "--list" && k + 1 < count) {
      listPath = arguments[++k];
    } else if (argument == "--write") {
      write = true;
    } else if (argument == "--verbose") {
      verbose = true;
    } else if (argument == "--dump" && k + 1 < count) {
      dumpFolder = arguments[++k];
    } else if (argument.find('=') != argument.npos) {
      roots.emplace_back(std::string{Before(argument, "=")}, Path{std::string{After(argument, "=")}});
    } else {
      roots.clear();
      break;
    }
  }
  if (roots.empty() || (listPath.empty() && !write)) {
    std::fprintf(stderr, "usage: real_files_check [--list FILE] [--write] [--verbose] [--dump FOLDER] NAME=FOLDER ...\n");
    return 2;
  }
  const std::vector<Expected> list = listPath.empty() ? std::vector<Expected>{} : ReadList(listPath);
  std::map<std::string, const Expected*> exact;
  for (const Expected& entry : list) {
    if (!IsPattern(entry.path)) exact.emplace(entry.root + ":" + entry.path, &entry);
  }
  static const PreferenceSet preferences;
  std::map<CleanOpen::Kind, int> counts;
  int failing = 0, unlisted = 0;
  for (const auto& [root, folder] : roots) {
    // A root that is named is to be checked: one that is missing fails, as a file of it that is missing does.
    if (!std::filesystem::is_directory(folder)) {
      ++failing;
      std::printf("FAILS %s: %s is not at hand\n", root.c_str(), folder.c_str());
      continue;
    }
    std::set<std::string> seen;
    for (const std::string& path : FilesUnder(folder)) {
      seen.insert(path);
      const CleanOpen open = OpenClean(folder / path, preferences);
      ++counts[open.kind];
      const std::string name = root + ":" + path;
      if (!dumpFolder.empty()) {
        const Path dump = dumpFolder / root / (path + ".txt");
        std::filesystem::create_directories(dump.parent_path());
        WriteFileSafely(dump, DumpText(open, folder / path));
      }
      const std::string detail = open.kind == CleanOpen::Clean  ? "read as " + open.format
                                 : open.kind == CleanOpen::Said ? "\"" + OneLine(open.detail) + "\""
                                                                : OneLine(open.detail);
      if (write) {
        std::printf("%s | %s%s%s\n", name.c_str(), KindName(open.kind), detail.empty() ? "" : " | ", detail.c_str());
        continue;
      }
      const Expected* expected = Find(list, exact, root, path);
      const bool opens = open.kind == CleanOpen::Clean || open.kind == CleanOpen::Said;
      if (const std::optional<std::string> failure = Failure(expected, open)) {
        ++failing;
        std::printf("FAILS %s: listed %s, now %s (%s): %s\n", name.c_str(), expected ? KindName(expected->kind) : "-",
                    KindName(open.kind), failure->c_str(), detail.c_str());
      } else if (!expected) {
        ++unlisted;
        std::printf("not listed: %s | %s | %s\n", name.c_str(), KindName(open.kind), detail.c_str());
      } else if (expected->kind != open.kind && (opens || verbose)) {
        std::printf("%s: listed %s, now %s: %s\n", name.c_str(), KindName(expected->kind), KindName(open.kind),
                    detail.c_str());
      } else if (verbose) {
        std::printf("%s: %s, read as %s\n", name.c_str(), KindName(open.kind), open.format.c_str());
      }
      std::fflush(stdout);
    }
    for (const Expected& entry : list) {
      if (entry.root == root && !IsPattern(entry.path) && !seen.contains(entry.path)) {
        ++failing;
        std::printf("FAILS %s:%s: listed, but not under %s\n", root.c_str(), entry.path.c_str(), folder.c_str());
      }
    }
  }
  std::printf("real files: clean %d, said %d, refused %d, no reader %d, fault %d; unlisted %d, failing %d\n",
              counts[CleanOpen::Clean], counts[CleanOpen::Said], counts[CleanOpen::Refused],
              counts[CleanOpen::NoReader], counts[CleanOpen::Failed], unlisted, failing);
  return failing == 0 ? 0 : 1;
}

}  // namespace
}  // namespace osprey

int main(int count, char** arguments) {
  try {
    return osprey::Main(count, arguments);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "real_files_check: %s\n", error.what());
    return 2;
  }
}
