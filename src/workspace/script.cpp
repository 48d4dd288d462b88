#include "workspace/script.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <typeinfo>

#include "base/error.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "tools/diffraction/powder_pattern.h"
#include "workspace/powder_pages.h"

namespace osprey {
namespace {

const std::map<std::string_view, DrawStyle> kStyles{{"lines", DrawStyle::Lines},
                                                    {"ballstick", DrawStyle::BallStick},
                                                    {"modballstick", DrawStyle::ModBallStick},
                                                    {"spacefill", DrawStyle::Spacefill}};

const std::map<std::string, bool DisplayState::*> kSwitches{{"symbols", &DisplayState::showSymbols},
                                                            {"csymbols", &DisplayState::showCSymbols},
                                                            {"numbers", &DisplayState::showNumbers},
                                                            {"coord", &DisplayState::showCoordSystem},
                                                            {"key", &DisplayState::showKey}};

// A line indented by blanks or tabs is read as if it were not: "  quit" must end a batch run that it made, not leave it
// waiting without a window.
std::string_view Unindented(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view{} : line.substr(start);
}

struct Interpreter {
  Workspace& workspace;
  OspreyMolecule& document;
  std::span<const GomEntry> modules;
  WorkspaceHost& host;
  ScriptWords words;
  // What the run's own diffraction window holds: its settings, and the last pattern computed.
  diffract::PowderOptions diffraction;
  std::optional<diffract::PowderPattern> pattern;

  // Why the line was passed over, when a window says so.
  std::string Run(std::string_view line);
  void Diffract();
  void Set();
  void SetBond();
  void SetAutoBonds();
  void SetRotation();
  void SetZoom();
  void Show();
  void Save();
  const GomEntry* NamedModule();
};

std::string Interpreter::Run(std::string_view line) {
  words = {Unindented(line)};
  const std::string command = words.NextLowerCase();
  if (command == "set") {
    Set();
  } else if (command == "print") {
    if (const GomEntry* module = NamedModule()) host.Print(WriteGomFile(document.Current(), *module));
  } else if (command == "save") {
    Save();
  } else if (command == "clear") {
    if (words.rest == "bond") RemoveDynamicBonds(document.Current().CurrentStep().bonds);
  } else if (command == "quit") {
    host.Quit();
  } else if (command == "show") {
    Show();
  } else if (command == "diffract") {
    Diffract();
  } else {
    return host.RunWindowLine(command, words.rest).value_or("");
  }
  return {};
}

// "diffract set Mo", "diffract count 9000", "diffract do", "diffract print", "diffract allprint"
void Interpreter::Diffract() {
  const std::string_view subcommand = words.Next();
  if (subcommand == "set") {
    const auto tube = std::ranges::find(diffract::kTubes, words.rest, &diffract::XRayTube::symbol);
    if (tube != diffract::kTubes.end()) diffraction.wavelength = tube->wavelength;
  } else if (subcommand == "count") {
    if (!IsBlank(words.rest)) {
      // The window takes a count below 1 for its default; a script that gives one means something else.
      const int points = RequireTypedInteger(words.rest, "N");
      if (points < 1) throw Error{Sprintf("N: a pattern has 1 point or more, not %d.", points)};
      diffraction.points = points;
    }
  } else if (subcommand == "do") {
    const bool first = !pattern;
    pattern = diffract::ComputePowderPattern(document.Current(), diffraction);
    AddPowderPatternPage(workspace, document, *pattern, first);
  } else if (subcommand == "print" && pattern) {
    host.Print(diffract::PowderListing(*pattern));
  } else if (subcommand == "allprint" && pattern) {
    host.Print(diffract::BroadenedPowderListing(*pattern));
  }
}

void Interpreter::Set() {
  const std::string subject = words.NextLowerCase();
  if (subject == "colour" && words.NextLowerCase() == "background") {
    const double red = words.NextNumber("R"), green = words.NextNumber("G"), blue = words.NextNumber("B");
    for (const auto& [name, value] : {std::pair{"R", red}, {"G", green}, {"B", blue}}) {
      if (value < 0 || value > 1) throw Error{Sprintf("%s: %g is not from 0 to 1.", name, value)};
    }
    workspace.Background(workspace.currentView()) = {red, green, blue};
  } else if (subject == "display" && words.NextLowerCase() == "style") {
    if (kStyles.contains(words.rest)) document.SetDisplayStyle(kStyles.at(words.rest));
  } else if (subject == "bond") {
    SetBond();
  } else if (subject == "auto" && words.NextLowerCase() == "bond") {
    SetAutoBonds();
  } else if (subject == "quat") {
    SetRotation();
  } else if (subject == "zoom") {
    SetZoom();
  }
}

void Interpreter::SetBond() {
  molData& record = document.Current();
  const int first = words.NextInteger("A");
  const int second = words.NextInteger("B");
  // A bond that is not made would leave a batch run's picture without it, unsaid.
  const int count = static_cast<int>(record.atoms.size());
  for (const int atom : {first, second}) {
    if (atom < 1 || atom > count) throw Error{Sprintf("There is no atom %d: the structure has %d.", atom, count)};
  }
  if (first == second) throw Error{Sprintf("Atom %d cannot be bonded to itself.", first)};
  ToggleBond(record, {record.atoms[first - 1].id, record.atoms[second - 1].id}, ToggleMode::AddOnly);
}

void Interpreter::SetAutoBonds() {
  const std::optional<int> first = ElementIndexOfSymbol(words.Next());
  const std::optional<int> second = ElementIndexOfSymbol(words.Next());
  if (!first || !second) return;
  const double least = words.NextNumber("MIN");
  BondElementPairsByDistance(document.Current(), {.elementA = *first,
                                                  .elementB = *second,
                                                  .minDistance = least,
                                                  .maxDistance = words.NextNumber("MAX"),
                                                  .mode = ToggleMode::AddOnly});
}

void Interpreter::SetRotation() {
  ViewState& view = document.Current().view;
  const double x = words.NextNumber("X"), y = words.NextNumber("Y"), z = words.NextNumber("Z");
  view.rotation = {x, y, z, words.NextNumber("W")};
  view.savedRotation = view.rotation;
}

void Interpreter::SetZoom() {
  // All are read before any is set, so that a refused line changes nothing.
  const double zoom = words.NextNumber("ZOOM"), angle = words.NextNumber("ANGLE"), size = words.NextNumber("SIZE");
  const bool axes = words.NextInteger("AXES") != 0;
  molData& record = document.Current();
  record.view.zoom = zoom;
  record.view.viewDistance = angle;
  record.display.coordSystemSize = size;
  record.display.showCoordSystem = axes;
}

void Interpreter::Show() {
  const auto found = kSwitches.find(words.NextLowerCase());
  if (found != kSwitches.end()) document.Current().display.*found->second = words.rest == "true";
}

void Interpreter::Save() {
  const auto picture = std::ranges::find(kPictureFormats, words.rest, &PictureFormatInfo::scriptWord);
  if (picture != kPictureFormats.end()) {
    Path path = document.Current().source.fileName;
    host.SavePicture(document, path.replace_extension(picture->extension), picture->format);
  } else if (const GomEntry* module = NamedModule()) {
    host.SaveGenericOutput(*module);
  }
}

// export gom "title"
const GomEntry* Interpreter::NamedModule() {
  if (words.NextLowerCase() != "export" || words.NextLowerCase() != "gom") return nullptr;
  const std::string_view title = Before(After(words.rest, "\""), "\"");
  const auto module = std::ranges::find(modules, title, &GomEntry::title);
  // A title mistyped would otherwise write nothing, and a batch run would end as if it had written the file.
  if (module == modules.end()) throw Error{Sprintf("No generic output module is titled \"%s\".", title)};
  return &*module;
}

}  // namespace

std::string_view ScriptWords::Next() {
  const std::string_view word = Before(rest, " ");
  rest = After(rest, " ");
  return word;
}

std::string ScriptWords::NextLowerCase() { return ToLower(Next()); }

double ScriptWords::NextNumber(std::string_view what) { return RequireTypedNumber(Next(), what); }

int ScriptWords::NextInteger(std::string_view what) { return RequireTypedInteger(Next(), what); }

bool ScriptEntry::Quits() const {
  return std::ranges::any_of(lines,
                             [](const std::string& line) { return ScriptWords{Unindented(line)}.NextLowerCase() == "quit"; });
}

ScriptEntry ReadScript(TextFileReader& lines) {
  ScriptEntry script{lines.GetFileName()};
  while (lines.ReadNextLine()) script.lines.push_back(ToUtf8(lines.Line()));
  // An empty file is a script without lines, not one of a single empty line.
  if (script.lines.size() == 1 && script.lines.front().empty() && !lines.LineIsComplete()) script.lines.clear();
  return script;
}

ScriptEntry LoadScriptFile(const Path& path) {
  TextFileReader lines{path};
  return ReadScript(lines);
}

void RunScript(const ScriptEntry& script, Workspace& workspace, std::span<const GomEntry> modules,
               WorkspaceHost& host) {
  std::size_t linesDone = 0;
  RunScript(script, workspace, modules, host, linesDone);
}

void RunScript(const ScriptEntry& script, Workspace& workspace, std::span<const GomEntry> modules, WorkspaceHost& host,
               std::size_t& linesDone) {
  if (!workspace.Current()) return;
  const std::shared_ptr<OspreyMolecule> document = workspace.KeepAlive(*workspace.Current());
  Interpreter interpreter{workspace, *document, modules, host};
  // Named as a reader names the line of a file it refuses.
  const std::string name = ToUtf8(script.fileName.filename().string());
  const auto place = [&] { return Sprintf("%s %d", name.empty() ? "Line" : name + ", line", linesDone + 1); };
  for (linesDone = 0; linesDone < script.lines.size(); ++linesDone) {
    try {
      const std::string passedOver = interpreter.Run(script.lines[linesDone]);
      // Not a failure: a script written for one page may hold lines that another page has no use for. But a typo
      // is then seen.
      if (!passedOver.empty()) std::fprintf(stderr, "%s: passed over: %s.\n", place().c_str(), passedOver.c_str());
    } catch (const Error& error) {
      if (typeid(error) != typeid(Error)) throw;  // a file that failed to load is named by its own
      throw Error{Sprintf("%s: %s", place(), error.what())};
    } catch (const std::bad_alloc&) {
      throw Error{Sprintf("%s: \"%s\" needs more memory than the program may use, on %d atoms.", place(),
                          Unindented(script.lines[linesDone]), document->Current().atoms.size())};
    }
  }
}

}  // namespace osprey
