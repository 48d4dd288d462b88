// Damages real files one number or one line at a time and tells whether each copy still reads soundly.
//
//   damage_check [--seed N] [--most N] [--contexts N] [--count] [--companion NAME] [--known FILE] [--listed FILE]
//                [--quiet | --verbose] FILE_OR_FOLDER ...
//
// For every line that holds numbers, one number is changed to "****" (what Fortran prints for a value too wide for
// its field), "abc" or "1.2.3", or cut out; such lines are also cut short, removed and repeated, and the file is cut
// inside one. Every other line that is not blank (a heading, a keyword, a closing line) is removed and repeated, and
// the file is cut after it. Each copy is opened as a batch run opens a file, beside the same neighbours as the
// original, and what it holds (atoms, cell, steps, charges, forces, vibrations, orbitals, curves and grids) is compared
// with what the clean file gives. Three outcomes are sound: the copy is refused with a message, a message says what was
// left out, or the copy holds exactly what the clean file holds. A copy that gives a message and also holds something
// else is counted apart ("said, and changed"), so that a message about one thing cannot hide a change of another from
// whoever reads the figures; `--verbose` prints them. Any other outcome is a finding, printed with the damage that
// caused it; then the exit status is 1. A clean file that is refused or gives a message is a finding too: the files are
// taken to be sound; but one of no format that the program reads (no reader fits its name and lines, as
// real_files_check tells) is only counted ("no reader").
// `--most` bounds the copies of one file (a seeded choice among all of them), so that a bounded, repeatable sample can
// run in CI; `--verbose` prints the outcome of every copy, `--quiet` only the findings. `--known` names a list of
// damages that some formats cannot tell from a sound file, and of clean files that no reader takes or that are
// incomplete by nature (fuzz/damage_known.txt): those are counted apart and are no finding. `--listed` names
// fuzz/real_files.txt, whose clean files listed as refused, said or of no reader, each with why, are set aside too.
// `--contexts N` keeps the damages of the first and last N lines of each context (a line with the shapes of the lines
// around it, numbers aside), and of the first and last N numbers of each line, so that a file of millions of numbers
// gives the copies of every kind of line it holds in a bounded time; the copies passed over are counted. `--count`
// prints how many copies each file gives, and reads none. `--companion NAME` damages the file of that name beside each
// one given (a POTCAR, an INCAR, an ACF.dat) in its place, and opens the one given clean beside each copy; a file
// without it is a finding, as a root that is not at hand.
#include <fnmatch.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <ranges>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/numbers.h"
#include "base/text.h"
#include "fuzz/clean_open.h"
#include "fuzz/exercise.h"
#include "loader/load_grid.h"
#include "preferences/preference_set.h"
#include "readers/native/archive.h"

namespace osprey {
namespace {

// The grids of a record that are compared; further ones would repeat the work.
constexpr int kMostGrids = 3;

// Names of text that a damaged title, label or comment may change without harm, and of the place of an atom in its
// file, which a repeated line moves.
const std::set<std::string, std::less<>> kTextOnly{"title",    "commentLine", "comment",  "name",
                                                   "fileName", "symbolText",  "infoText", "fileIndex"};

// The numbers kept of a read, in an order that does not depend on the folder it was read from.
struct Snapshot {
  std::vector<std::string> records;  // the record's tree as text: atoms, cell, steps and their values
  std::vector<std::vector<VibrationSet>> vibrations;
  std::vector<std::vector<OrbitalSet>> orbitals;
  std::vector<std::vector<PropertyRecord>> curves;
  std::vector<std::vector<std::string>> grids;
  // A grid is loaded only when it is shown, so one that does not load (a companion file of another kind, say) leaves
  // the file open: its refusal is kept, and for a copy it counts as the copy's refusal unless the clean file gives it
  // too.
  std::vector<std::string> gridRefusals;

  // The first kind of data that differs, or nothing.
  std::string Difference(const Snapshot& other) const {
    if (records.size() != other.records.size()) return "the number of structures";
    for (std::size_t k = 0; k < records.size(); ++k) {
      if (records[k] != other.records[k]) return FirstDifference(records[k], other.records[k]);
      if (vibrations[k] != other.vibrations[k]) return "the vibrations";
      if (orbitals[k] != other.orbitals[k]) return "the orbitals";
      if (curves[k] != other.curves[k]) return "the curves";
      if (grids[k] != other.grids[k]) return "the grids";
    }
    return {};
  }

  // The line of the copy where the trees part, and the clean file's.
  static std::string FirstDifference(const std::string& copy, const std::string& clean) {
    const std::size_t at = std::ranges::mismatch(copy, clean).in1 - copy.begin();
    return Sprintf("the structure, at \"%s\" (clean \"%s\")", LineAt(copy, at), LineAt(clean, at));
  }

  // The line that holds `at`, or that ends there, at most 80 characters of it.
  static std::string LineAt(const std::string& text, std::size_t at) {
    const std::size_t before = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    const std::size_t end = std::min(text.find('\n', start), text.size());
    return text.substr(start, std::min<std::size_t>(80, end - start));
  }
};

void TreeText(const XmlNode& node, std::string& out) {
  if (kTextOnly.contains(node.name)) return;
  out += node.name;
  if (node.text.empty()) {
    out += '\n';
    for (const XmlNode& child : node.children) TreeText(child, out);
  } else {
    out += ' ';
    out += node.text;
    out += '\n';
  }
}

// The grid pages that are compared: the file's own grid first, since a damage of its values shows there alone.
std::vector<const SurfacePage*> PagesToCompare(const molData& record, const Path& path) {
  std::vector<const SurfacePage*> pages;
  for (const SurfacePage& page : record.surfacePages) pages.push_back(&page);
  std::ranges::stable_partition(
      pages, [&](const SurfacePage* page) { return page->source.file.filename() == path.filename(); });
  if (pages.size() > kMostGrids) pages.resize(kMostGrids);
  return pages;
}

Snapshot Take(const Documents& documents, const Path& path) {
  Snapshot snapshot;
  for (const auto& document : documents) {
    for (const molData& record : document->records) {
      std::string text;
      TreeText(native::RecordToTree(record), text);
      snapshot.records.push_back(std::move(text));
      snapshot.vibrations.push_back(record.vibrations);
      snapshot.orbitals.push_back(record.orbitalSets);
      auto& curves = snapshot.curves.emplace_back();
      for (const PropertyItem& item : record.properties) curves.push_back(item.record);
      auto& grids = snapshot.grids.emplace_back();
      for (const SurfacePage* page : PagesToCompare(record, path)) {
        std::vector<IsoDataSet> loaded;
        try {
          loaded = LoadVolumetricData(page->source, record);
        } catch (const Error& refusal) {
          grids.push_back("refused " + page->source.file.filename().string());
          snapshot.gridRefusals.push_back(refusal.what());
        }
        for (const IsoDataSet& grid : loaded) {
          const std::string_view bytes{reinterpret_cast<const char*>(grid.values.data()),
                                       grid.values.size() * sizeof(double)};
          // The box too: a grid read beside another file, whose atoms that file gives, shows a damage of its
          // origin or axes there alone.
          std::string box = Sprintf(" layout %d", static_cast<int>(grid.layout));
          if (grid.box) {
            for (const Vector3& row : {grid.box->origin, grid.box->edges.rows[0], grid.box->edges.rows[1],
                                       grid.box->edges.rows[2]})
              box += Sprintf(" %.9g %.9g %.9g", row[0], row[1], row[2]);
          }
          grids.push_back(Sprintf("%s %d %d %d %x%s", grid.name, grid.countA, grid.countB, grid.countC,
                                  std::hash<std::string_view>{}(bytes), box));
        }
      }
    }
  }
  return snapshot;
}

struct Outcome {
  enum Kind { Refused, Said, Unchanged, Changed, Failed } kind;
  std::string detail;
  std::string format;  // as FormatReadAs gives it, for a copy that was read
};

// Reads the file and keeps what it holds and every message shown meanwhile. A message that the clean file gives too
// says nothing of the damage, nor does a grid that does not load for it either; `clean` is nothing for the clean file.
Outcome Read(const Path& path, const PreferenceSet& preferences, Snapshot& snapshot, std::vector<std::string>& messages,
             const std::vector<std::string>& cleanMessages = {}, const Snapshot* clean = nullptr) {
  const MessageHandler keep{[&](const std::string& text) { messages.push_back(text); }};
  std::string format;
  try {
    const Documents documents = OpenAsBatch(path, {}, preferences);
    format = FormatReadAs(path, documents);
    snapshot = Take(documents, path);
  } catch (const Cancelled&) {
    return {Outcome::Refused, "cancelled"};
  } catch (const Error& error) {
    return {Outcome::Refused, error.what()};
  } catch (const std::exception& error) {
    return {Outcome::Failed, std::string{"a fault: "} + error.what()};
  }
  for (const std::string& refusal : snapshot.gridRefusals) {
    if (clean && std::ranges::find(clean->gridRefusals, refusal) == clean->gridRefusals.end())
      return {Outcome::Refused, "a grid: " + refusal, format};
  }
  for (const std::string& message : messages)
    if (std::ranges::find(cleanMessages, message) == cleanMessages.end()) return {Outcome::Said, message, format};
  return {Outcome::Unchanged, {}, format};
}

// One change to one line, kept small so that a large file's many damages take little room; Apply makes the text.
struct Damage {
  // RemoveEvery and RepeatEvery change every line of the same text as `line`: a heading lost or doubled at each place.
  enum Kind { Replace, Remove, Repeat, EndInside, RemoveEvery, RepeatEvery } kind;
  std::size_t line;     // from 0
  std::string changed;  // the line's new text, for Replace and EndInside
  std::string description;
  std::string what;  // "stars", "abc", "1.2.3", "cut", "cut short", "removed", "repeated" or "cut inside"
};

std::string Apply(const std::vector<std::string>& lines, const Damage& damage) {
  const bool every = damage.kind == Damage::RemoveEvery || damage.kind == Damage::RepeatEvery;
  std::string out;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (every && lines[n] == lines[damage.line]) {
      if (damage.kind == Damage::RepeatEvery) out += lines[n] + '\n' + lines[n] + '\n';
      continue;
    }
    if (n != damage.line || every) {
      out += lines[n] + '\n';
      continue;
    }
    if (damage.kind == Damage::Replace || damage.kind == Damage::EndInside) out += damage.changed + '\n';
    if (damage.kind == Damage::Repeat) out += lines[n] + '\n' + lines[n] + '\n';
    if (damage.kind == Damage::EndInside) break;
  }
  return out;
}

// Where the whitespace-separated words of a line start and end.
std::vector<std::pair<std::size_t, std::size_t>> Words(std::string_view line) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && IsSpace(line[p])) ++p;
    const std::size_t start = p;
    while (p < line.size() && !IsSpace(line[p])) ++p;
    if (p > start) words.emplace_back(start, p);
  }
  return words;
}

// Where the number in a word lies, also with the punctuation of a list, a tag, an attribute or an uncertainty around it
// ("1.5,", "<r>1.0</r>", "x3=\"1.0\"", "0.2514(3)"); nothing for a word that is text, such as the label "Si124".
std::optional<std::pair<std::size_t, std::size_t>> NumberIn(std::string_view word) {
  std::size_t first = 0, last = word.size();
  if (word.starts_with('<')) first = std::min(word.size(), word.find('>') + 1);
  if (const std::size_t equals = word.rfind('='); equals != word.npos && equals >= first) first = equals + 1;
  if (const std::size_t tag = word.find('<', first); tag != word.npos) last = tag;
  const auto opening = [&](char c) { return std::string_view{"([{'\""}.find(c) != std::string_view::npos; };
  const auto closing = [&](char c) { return std::string_view{",;:)]}'\"/>"}.find(c) != std::string_view::npos; };
  while (first < last && opening(word[first])) ++first;
  while (last > first && closing(word[last - 1])) --last;
  if (const std::size_t open = word.find('(', first); open != word.npos && open > first && open < last) last = open;
  if (first >= last || !ParseDouble(word.substr(first, last - first))) return std::nullopt;
  return std::pair{first, last};
}

bool HoldsNumber(std::string_view line) {
  return std::ranges::any_of(Words(line), [&](const auto& word) {
    return NumberIn(line.substr(word.first, word.second - word.first)).has_value();
  });
}

// The damages of the lines whose `kept` is true (of every line when `kept` is empty); `add` takes each. With `each`,
// of a line's numbers only the first and last `each` are damaged: the columns between are alike.
template <typename Add>
void EachDamage(const std::vector<std::string>& lines, const std::vector<bool>& kept, int each, Add add) {
  // Of each line that holds no number, where it first stands and at how many places.
  std::unordered_map<std::string_view, std::pair<std::size_t, int>> headings;
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (!HoldsNumber(lines[n])) headings.try_emplace(lines[n], n, 0).first->second.second++;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (!kept.empty() && !kept[n]) continue;
    const std::string& line = lines[n];
    const std::string where = "line " + std::to_string(n + 1);
    const auto words = Words(line);
    std::size_t count = 0;
    if (each > 0)
      for (const auto& [start, end] : words)
        count += NumberIn(std::string_view{line}.substr(start, end - start)) ? 1 : 0;
    bool numbers = false;
    std::size_t k = 0;
    for (const auto& [start, end] : words) {
      const std::string word = line.substr(start, end - start);
      const auto number = NumberIn(word);
      if (!number) continue;
      numbers = true;
      const std::size_t place = k++;
      if (each > 0 && place >= static_cast<std::size_t>(each) && place + each < count) continue;
      const std::size_t from = start + number->first, to = start + number->second;
      const std::pair<const char*, std::string> changes[] = {
          {"stars", std::string(to - from, '*')}, {"abc", "abc"}, {"1.2.3", "1.2.3"}, {"cut", ""}};
      for (const auto& [name, replacement] : changes) {
        const bool wholeWord = from == start && to == end;
        // A cut number takes the blank before it along, so that the columns after it move up.
        const std::size_t cutFrom = replacement.empty() && wholeWord && start > 0 ? start - 1 : from;
        add(Damage{Damage::Replace, n, line.substr(0, cutFrom) + replacement + line.substr(to),
                   Sprintf("%s: \"%s\" %s", where, word, name), name});
      }
    }
    if (!numbers) {
      // A heading, a keyword or a closing line: lost, doubled, or the last line of a file cut after it; and one that
      // stands at several places, such as a step's heading, lost or doubled at all of them at once.
      if (words.empty()) continue;
      add(Damage{Damage::Remove, n, {}, where + " removed", "removed"});
      add(Damage{Damage::Repeat, n, {}, where + " repeated", "repeated"});
      add(Damage{Damage::EndInside, n, line, "cut after " + where, "cut inside"});
      if (const auto& [first, places] = headings.at(line); places > 1 && first == n) {
        const std::string all = Sprintf("the %d lines like %s", places, where);
        add(Damage{Damage::RemoveEvery, n, {}, all + " removed", "removed"});
        add(Damage{Damage::RepeatEvery, n, {}, all + " repeated", "repeated"});
      }
      continue;
    }
    // Whole words, the later half gone.
    const std::string shortened = words.size() < 2 ? "" : line.substr(0, words[(words.size() + 1) / 2 - 1].second);
    add(Damage{Damage::Replace, n, shortened, where + " cut short", "cut short"});
    add(Damage{Damage::Remove, n, {}, where + " removed", "removed"});
    add(Damage{Damage::Repeat, n, {}, where + " repeated", "repeated"});
    add(Damage{Damage::EndInside, n, shortened, "cut inside " + where, "cut inside"});
    // A file that ends right after a whole row: an atom's last line, a table's last row.
    if (n + 1 < lines.size()) add(Damage{Damage::EndInside, n, line, "cut after " + where, "cut inside"});
  }
}

// A line with its numbers and digits as "#" and its blanks as one: the lines of a table or a grid share one shape.
std::string Shape(std::string_view line) {
  std::string shape;
  for (const auto& [start, end] : Words(line)) {
    std::string_view word = line.substr(start, end - start);
    std::string kept{word};
    if (const auto number = NumberIn(word))
      kept = std::string{word.substr(0, number->first)} + "#" + std::string{word.substr(number->second)};
    if (!shape.empty()) shape += ' ';
    for (std::size_t k = 0; k < kept.size(); ++k)
      if (!IsDigit(kept[k]) || shape.empty() || shape.back() != '#') shape += IsDigit(kept[k]) ? '#' : kept[k];
  }
  return shape;
}

// The lines that are the first or last `each` of the lines like them: a line is like another when it, the line before
// and the line after have the shapes of theirs. The damages of a line deep inside a long table or grid repeat those of
// its neighbours, which the file's readers treat alike; those at a table's first and last rows, at a heading and at the
// first and last blocks of the file are kept, so a file of millions of numbers gives the copies of every kind of line
// it holds.
std::vector<bool> LinesOfEachContext(const std::vector<std::string>& lines, int each) {
  std::vector<std::string> shapes;
  shapes.reserve(lines.size());
  for (const std::string& line : lines) shapes.push_back(Shape(line));
  std::map<std::string, std::vector<std::size_t>> alike;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& before = n > 0 ? shapes[n - 1] : "^";
    const std::string& after = n + 1 < lines.size() ? shapes[n + 1] : "$";
    alike[before + '\n' + shapes[n] + '\n' + after].push_back(n);
  }
  std::vector<bool> kept(lines.size(), false);
  for (const auto& [context, numbers] : alike)
    for (std::size_t k = 0; k < numbers.size(); ++k)
      if (k < static_cast<std::size_t>(each) || k + each >= numbers.size()) kept[numbers[k]] = true;
  // A heading is damaged at every place it stands: a reader may take a step's heading otherwise at one step than at
  // another, and headings are few beside the rows.
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (!HoldsNumber(lines[n])) kept[n] = true;
  return kept;
}

// A folder that holds the neighbours of `original` as links and a copy of it that can be overwritten; a companion
// named is a copy too, and one in a folder beside it ("01/OUTCAR") lies in a folder of links of its own, so that no
// copy is written through a link.
class Workbench {
 public:
  explicit Workbench(const Path& original, const Path& companion = {}) : copy_{folder_ / original.filename()} {
    const Path from = std::filesystem::absolute(original).parent_path();
    const Path inner = companion.has_parent_path() ? *companion.begin() : Path{};
    Link(from, folder_.path(), {original.filename(), inner.empty() ? companion : inner});
    if (!inner.empty()) {
      std::filesystem::create_directories(folder_ / companion.parent_path());
      Link(from / companion.parent_path(), folder_ / companion.parent_path(), {companion.filename()});
    }
  }
  const Path& Put(std::string_view text) const {
    folder_.Write(copy_.filename(), text);
    return copy_;
  }
  // The companion's text, beside the copy.
  void PutBeside(const Path& name, std::string_view text) const { folder_.Write(name, text); }

 private:
  // Links every entry of `from` but those named into `to`.
  static void Link(const Path& from, const Path& to, std::initializer_list<Path> except) {
    for (const auto& entry : std::filesystem::directory_iterator{from}) {
      if (std::ranges::find(except, entry.path().filename()) != except.end()) continue;
      std::error_code ignored;
      std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), to / entry.path().filename(), ignored);
    }
  }

  TemporaryFolder folder_;
  Path copy_;
};

struct Tally {
  int copies = 0, refused = 0, said = 0, saidAndChanged = 0, unchanged = 0, untellable = 0, findings = 0;
  int files = 0, cleanFiles = 0, setAside = 0, noReader = 0, cleanFindings = 0;  // of the clean files
  long long alike = 0;  // copies passed over as like those kept (--contexts)

  void Add(const Tally& other) {
    copies += other.copies, refused += other.refused, said += other.said, saidAndChanged += other.saidAndChanged;
    unchanged += other.unchanged, untellable += other.untellable, findings += other.findings;
    files += other.files, cleanFiles += other.cleanFiles, setAside += other.setAside, noReader += other.noReader;
    cleanFindings += other.cleanFindings, alike += other.alike;
  }
};

// The damages of a clean file itself, for the list of what cannot be told.
constexpr std::string_view kRefusedClean = "refused clean", kSaidClean = "said clean";

// A damage that cannot be told from a sound file of some format, such as a row removed from a table without a count;
// or a clean file that no reader takes or that is incomplete by nature, refused or said as it stands.
struct Untellable {
  std::string files;  // a pattern of file names, as "*.cif", or with a "/" of paths, as "*/AlN-vas/vasprun.xml"
  std::vector<std::string>
      formats;       // patterns of the names of the formats the clean file may be read as, as "ABINIT IN"
  std::string what;  // as Damage::what, or kRefusedClean or kSaidClean
  // The layout, where a damage can be told at most lines and not at some: the damaged line of the clean file (for a
  // cut, its last whole line) and the line after it must match these, where given.
  std::optional<std::regex> at, before;
  std::string why;
};

// "cut inside at /Normal termination/ before /Initial command/": the damage, then where it stands.
Untellable ParseDamage(std::string_view field, const Path& path) {
  static const std::regex form{R"(^(.*?)(?:\s+at\s+/(.*?)/)?(?:\s+before\s+/(.*?)/)?$)"};
  std::match_results<std::string_view::const_iterator> parts;
  if (!std::regex_match(field.begin(), field.end(), parts, form) || parts[1].length() == 0)
    throw Error{Sprintf("%s: \"%s\" is no damage", path.string(), field)};
  Untellable entry;
  entry.what = parts[1].str();
  static const std::set<std::string, std::less<>> kinds{
      "stars", "abc", "1.2.3", "cut", "cut short", "removed", "repeated", "cut inside", "refused clean", "said clean"};
  if (!kinds.contains(entry.what)) throw Error{Sprintf("%s: \"%s\" is no damage", path.string(), field)};
  try {
    if (parts[2].matched) entry.at.emplace(parts[2].str());
    if (parts[3].matched) entry.before.emplace(parts[3].str());
  } catch (const std::regex_error&) {
    throw Error{Sprintf("%s: \"%s\" holds a pattern that does not read", path.string(), field)};
  }
  return entry;
}

// Lines "file pattern | formats | damage | why", parted by " | "; "#" begins a comment. The formats, split by commas,
// are patterns of the loader's names of formats, as FormatReadAs gives them: the entry holds only for a file read as
// one of them, since a file name such as "*.out" is shared by programs that can tell a damage and programs that
// cannot. A refused clean file was read as no format, so its entry gives "-" there.
std::vector<Untellable> ReadUntellable(const Path& path) {
  std::vector<Untellable> list;
  const std::string text = ReadWholeFile(path);
  for (const std::string_view line : Split(text, '\n')) {
    if (IsBlank(line) || Trim(line).starts_with('#')) continue;
    // The fields are parted by " | ", so that a layout's pattern may hold "|" of its own.
    std::vector<std::string_view> fields;
    for (std::string_view rest = line;;) {
      const std::size_t bar = rest.find(" | ");
      fields.push_back(rest.substr(0, bar));
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 3);
    }
    if (fields.size() != 4 || IsBlank(fields[1]) || IsBlank(fields[3]))
      throw Error{Sprintf("%s: \"%s\" is not \"file pattern | format | damage | why\"", path.string(), line)};
    Untellable entry = ParseDamage(Trim(fields[2]), path);
    entry.files = Trim(fields[0]);
    for (const std::string_view format : Split(fields[1], ',')) entry.formats.emplace_back(Trim(format));
    entry.why = Trim(fields[3]);
    list.push_back(std::move(entry));
  }
  return list;
}

// The clean files that fuzz/real_files.txt lists as refused, said or of no reader, each with why: "root:path |
// outcome | why", the path perhaps a pattern. A file is one of them where its own path ends with the listed one.
struct Listed {
  std::string files;  // "*/" and the listed path
  std::string outcome, why;
};

std::vector<Listed> ReadListed(const Path& path) {
  std::vector<Listed> list;
  const std::string text = ReadWholeFile(path);
  for (const std::string_view line : Split(text, '\n')) {
    if (IsBlank(line) || Trim(line).starts_with('#')) continue;
    const std::vector<std::string_view> fields = Split(line, '|');
    if (fields.size() != 3 || Trim(fields[0]).find(':') == std::string_view::npos) continue;
    const std::string outcome{Trim(fields[1])};
    if (outcome == "refused" || outcome == "said" || outcome == "no reader")
      list.push_back({"*/" + std::string{After(Trim(fields[0]), ":")}, outcome, std::string{Trim(fields[2])}});
  }
  return list;
}

struct Options {
  int most = 0;
  int contexts = 0;  // the first and last so many lines of each context, or 0 for every line
  bool count = false, quiet = false, verbose = false;
  Path companion;  // the file beside each one given that is damaged in its place, which is opened clean
  std::vector<Untellable> untellable;
  std::vector<Listed> listed;
};

// The list's entry for a clean file refused or said as it stands: an exact path before any pattern, as the list reads.
const Listed* ListedAs(const Options& options, const Path& path, bool refused) {
  const std::string name = path.generic_string();
  const Listed* found = nullptr;
  for (const Listed& entry : options.listed) {
    if (fnmatch(entry.files.c_str(), name.c_str(), 0) != 0) continue;
    const bool exact = entry.files.find_first_of("*?[", 1) == std::string::npos;
    if (exact || !found) found = &entry;
    if (exact) break;
  }
  if (!found || (found->outcome == "said") == refused) return nullptr;
  return found;
}

// The entry for this damage of a file whose clean copy was read as `format`; "-" stands for no format. `line` and
// `next` are the damaged line of the clean file and the one after it, for the entries that name a layout.
const Untellable* CannotBeTold(const Options& options, const Path& path, std::string_view format, std::string_view what,
                               std::string_view line = {}, std::string_view next = {}) {
  const std::string formatName = format.empty() ? "-" : std::string{format};
  for (const Untellable& entry : options.untellable) {
    // A pattern with a "/" names one file of the samples by its path; one without, files by their name.
    const std::string name =
        entry.files.find('/') == std::string::npos ? path.filename().string() : path.generic_string();
    const auto fits = [&](const std::string& format) { return fnmatch(format.c_str(), formatName.c_str(), 0) == 0; };
    const auto matches = [](const std::optional<std::regex>& pattern, std::string_view text) {
      return !pattern || std::regex_search(text.begin(), text.end(), *pattern);
    };
    if (entry.what == what && fnmatch(entry.files.c_str(), name.c_str(), 0) == 0 &&
        std::ranges::any_of(entry.formats, fits) && matches(entry.at, line) && matches(entry.before, next))
      return &entry;
  }
  return nullptr;
}

// The lines that an entry's layout is held to: the damaged line and the one after it; for a cut, the last line the
// copy holds whole and the first it lacks or holds cut.
std::pair<std::string_view, std::string_view> PlaceOf(const std::vector<std::string>& lines, const Damage& damage) {
  std::size_t at = damage.line;
  if (damage.kind == Damage::EndInside && damage.changed != lines[at]) {
    if (at == 0) return {{}, lines[0]};
    --at;
  }
  return {lines[at], at + 1 < lines.size() ? std::string_view{lines[at + 1]} : std::string_view{}};
}

void CheckFile(const Path& path, const Options& options, std::minstd_rand& random, Tally& tally) {
  const int most = options.most;
  const bool quiet = options.quiet, verbose = options.verbose;
  static const PreferenceSet preferences;
  const std::string clean = ReadWholeFile(path);
  if (clean.find('\0') != std::string::npos) return;  // binary files are the fuzzers' work
  const Path companion = options.companion.empty() ? Path{} : path.parent_path() / options.companion;
  if (!companion.empty() && !FileExists(companion)) {
    // A companion named for a file that has none is a root that is not at hand: a finding, not a file passed over.
    std::printf("FINDING %s: no %s beside it\n", path.c_str(), options.companion.c_str());
    ++tally.findings;
    return;
  }
  const std::string companionClean = companion.empty() ? std::string{} : ReadWholeFile(companion);
  const Workbench bench{path, options.companion};
  if (!companion.empty()) bench.PutBeside(options.companion, companionClean);
  Snapshot original;
  std::vector<std::string> cleanMessages;
  const Outcome first = Read(bench.Put(clean), preferences, original, cleanMessages);
  ++tally.files;
  // A file of no format that the program reads (a JSON, a picture) is rightly refused, and its copies too.
  if (first.kind == Outcome::Refused && OpenClean(bench.Put(clean), preferences).kind == CleanOpen::NoReader) {
    ++tally.noReader;
    if (!quiet) std::printf("%s: no reader takes it\n", path.c_str());
    return;
  }
  const bool refused = first.kind == Outcome::Refused || first.kind == Outcome::Failed;
  if (refused || first.kind == Outcome::Said) {
    const std::string_view what = refused ? kRefusedClean : kSaidClean;
    const Untellable* known = first.kind != Outcome::Failed ? CannotBeTold(options, path, first.format, what) : nullptr;
    const Listed* listed = first.kind != Outcome::Failed && !known ? ListedAs(options, path, refused) : nullptr;
    if (known || listed) {
      ++tally.setAside;
      if (!quiet)
        std::printf("%s: %s, as listed: %s\n", path.c_str(), std::string{what}.c_str(),
                    known ? known->why.c_str() : listed->why.c_str());
    } else {
      ++tally.cleanFindings;
      std::printf("FINDING %s: %s (%s): %s\n", path.c_str(), std::string{what}.c_str(),
                  first.format.empty() ? "no format" : first.format.c_str(), first.detail.c_str());
      std::fflush(stdout);
    }
    if (refused) return;
  } else {
    ++tally.cleanFiles;
  }
  std::vector<std::string> lines;
  for (const std::string_view line : Split(companion.empty() ? clean : companionClean, '\n')) lines.emplace_back(line);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  const std::vector<bool> kept =
      options.contexts > 0 ? LinesOfEachContext(lines, options.contexts) : std::vector<bool>{};
  long long all = 0, chosen = 0;
  EachDamage(lines, {}, 0, [&](const Damage&) { ++all; });
  std::vector<Damage> damages;
  EachDamage(lines, kept, options.contexts, [&](Damage damage) {
    ++chosen;
    if (options.count) return;
    if (most <= 0 || std::ssize(damages) < most) return damages.push_back(std::move(damage));
    // A seeded sample that holds `most` damages at a time, not all of them: a file of long rows has millions.
    if (const long long slot = std::uniform_int_distribution<long long>{0, chosen - 1}(random); slot < most)
      damages[slot] = std::move(damage);
  });
  if (options.count) {
    std::printf("%s: %lld copies, %lld of them at the lines of each context\n", path.c_str(), all, chosen);
    return;
  }
  tally.alike += all - chosen;
  Tally here;
  for (const Damage& damage : damages) {
    Snapshot read;
    std::vector<std::string> messages;
    const Path& opened = companion.empty() ? bench.Put(Apply(lines, damage)) : bench.Put(clean);
    if (!companion.empty()) bench.PutBeside(options.companion, Apply(lines, damage));
    Outcome outcome = Read(opened, preferences, read, messages, cleanMessages, &original);
    ++here.copies;
    std::string difference;
    if (outcome.kind == Outcome::Unchanged || outcome.kind == Outcome::Said) difference = read.Difference(original);
    if (outcome.kind == Outcome::Unchanged) {
      if (difference.empty()) {
        ++here.unchanged;
        continue;
      }
      outcome = {Outcome::Changed, "another " + difference + ", unsaid"};
    }
    const bool changedToo = outcome.kind == Outcome::Said && !difference.empty();
    if (changedToo) outcome.detail = "said \"" + outcome.detail + "\", and holds another " + difference;
    if (verbose) std::printf("%s, %s: %s\n", path.c_str(), damage.description.c_str(), outcome.detail.c_str());
    if (outcome.kind == Outcome::Refused) ++here.refused;
    if (outcome.kind == Outcome::Said) ++(changedToo ? here.saidAndChanged : here.said);
    const auto [line, next] = PlaceOf(lines, damage);
    // What a companion cannot tell is listed by its own name, with the format of the file opened beside it.
    if (outcome.kind == Outcome::Changed &&
        CannotBeTold(options, companion.empty() ? path : companion, first.format, damage.what, line, next)) {
      ++here.untellable;
      continue;
    }
    if (outcome.kind == Outcome::Changed || outcome.kind == Outcome::Failed) {
      ++here.findings;
      std::printf("FINDING %s, %s: %s\n", path.c_str(), damage.description.c_str(), outcome.detail.c_str());
      std::fflush(stdout);
    }
  }
  if (!quiet)
    std::printf(
        "%s (%s): %d copies, %d refused, %d said, %d said and changed, %d unchanged, %d cannot be told, "
        "%d findings\n",
        path.c_str(), first.format.c_str(), here.copies, here.refused, here.said, here.saidAndChanged, here.unchanged,
        here.untellable, here.findings);
  tally.Add(here);
}

std::vector<Path> FilesOf(const std::vector<Path>& roots) {
  std::vector<Path> files;
  for (const Path& root : roots) {
    if (!std::filesystem::is_directory(root)) {
      files.push_back(root);
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator{root}) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && !name.starts_with('.') && name != "README.md" && name != "expected.json" &&
          name != "check")
        files.push_back(entry.path());
    }
  }
  std::ranges::sort(files);
  return files;
}

int Main(int count, char** arguments) {
  unsigned seed = 1;
  Options options;
  std::vector<Path> roots;
  for (int k = 1; k < count; ++k) {
    const std::string argument = arguments[k];
    if (argument == "--seed" && k + 1 < count) {
      seed = static_cast<unsigned>(RequireInt(arguments[++k]));
    } else if (argument == "--most" && k + 1 < count) {
      options.most = RequireInt(arguments[++k]);
    } else if (argument == "--known" && k + 1 < count) {
      options.untellable = ReadUntellable(arguments[++k]);
    } else if (argument == "--listed" && k + 1 < count) {
      options.listed = ReadListed(arguments[++k]);
    } else if (argument == "--contexts" && k + 1 < count) {
      options.contexts = RequireInt(arguments[++k]);
    } else if (argument == "--companion" && k + 1 < count) {
      options.companion = arguments[++k];
    } else if (argument == "--count") {
      options.count = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--verbose") {
      options.verbose = true;
    } else {
      roots.emplace_back(argument);
    }
  }
  if (roots.empty()) {
    std::fprintf(stderr,
                 "usage: damage_check [--seed N] [--most N] [--contexts N] [--count] [--companion NAME] [--known FILE] "
                 "[--listed FILE] "
                 "[--quiet | --verbose] "
                 "FILE_OR_FOLDER ...\n");
    return 2;
  }
  std::minstd_rand random{seed};
  Tally tally;
  for (const Path& file : FilesOf(roots)) CheckFile(file, options, random, tally);
  std::printf("clean files: %d, read clean %d, set aside as listed %d, no reader %d, refused or said unlisted %d\n",
              tally.files, tally.cleanFiles, tally.setAside, tally.noReader, tally.cleanFindings);
  std::printf(
      "damaged copies: %d, refused %d, said %d, said and changed %d, unchanged %d, cannot be told %d, other %d\n",
      tally.copies, tally.refused, tally.said, tally.saidAndChanged, tally.unchanged, tally.untellable, tally.findings);
  if (options.contexts > 0) std::printf("passed over as like those kept: %lld\n", tally.alike);
  return tally.findings == 0 && tally.cleanFindings == 0 ? 0 : 1;
}

}  // namespace
}  // namespace osprey

int main(int count, char** arguments) {
  try {
    return osprey::Main(count, arguments);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "damage_check: %s\n", error.what());
    return 2;
  }
}
