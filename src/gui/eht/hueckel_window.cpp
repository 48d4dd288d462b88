// The Hueckel window only edits EhtJobOptions and the job text; interfaces/eht composes, runs and imports. After an
// import the window moves to the new structure: its state travels in the new record's input settings.
#include "gui/eht/hueckel_window.h"

#include <utility>

#include "base/text.h"
#include "gui/app/tool_windows.h"
#include "interfaces/eht/eht_import.h"
#include "interfaces/eht/eht_job.h"

namespace osprey {
namespace {

// What the window holds between its controls and a run.
struct HueckelState {
  EhtJobOptions options;
  std::string input;
  std::string composed;  // the job as the controls last wrote it
  std::string unwritten;  // why the controls as they stand write no job, told at Calc
  std::string output;
  bool calc = true;
  bool apply = false;
  std::array<int, 3> lastMain{-1, -1, -1};  // system, geometry and dimension at the last write
};

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

std::vector<std::string> AtomNumbers(int count) {
  std::vector<std::string> numbers;
  for (int i = 1; i <= count; ++i) numbers.push_back(Sprintf("%d", i));
  return numbers;
}

class HueckelWindow : public ToolWindow {
 public:
  explicit HueckelWindow(const ToolContext& context) : ToolWindow{context} {
    // Until a system type is chosen the controls write no job, and the box shows none.
    if (const auto* moved = std::any_cast<HueckelState>(&record().source.inputSettings)) state_ = *moved;
    EhtJobOptions& o = state_.options;
    Form top = form.Row();
    Form system = top.Column();
    system.Choice("Systemtype:", o.system, {"select please", "molecular", "lattice"});
    system.Choice("Geom.Def.:", o.zMatrix, GeometryEntries()).EnabledIf([this] { return Enabled().geometry; });
    system.Choice("Latticedimensions:", CountedFrom(1, o.dimension), {"1", "2", "3"})
        .EnabledIf([this] { return Enabled().dimension; });
    system.Text("No. Overlaps in each direction:", NumberText(o.overlaps, "No. Overlaps in each direction", true)).Width(6).EnabledIf([this] {
      return Enabled().overlaps;
    });
    AddCoopControls(top.Column());
    AddPathControls(top.Column());
    Form texts = form.Row();
    texts.TextArea(state_.input, 44, 12).Named("Input").EnabledIf([this] { return Enabled().input; }).OnChange([this] {
      state_.apply = false;
      state_.calc = Enabled().calc;
      state_.unwritten.clear();
      typed_ = true;
    });
    texts.OutputArea([this] { return state_.output; }, 48, 12).Named("Output");
    Form buttons = form.Buttons();
    buttons.Button("Close", [this] { Hide(); });
    buttons.Button("Calc", [this] { Calc(); }).EnabledIf([this] { return state_.calc; });
    buttons.Button("Apply", [this] { Apply(); }).EnabledIf([this] { return state_.apply; });
    // What the user types is the job as it stands: only a change of a control writes it anew.
    form.OnAnyChange([this] {
      if (!std::exchange(typed_, false)) Rewrite();
    });
    if (state_.lastMain[0] < 0) Rewrite();
  }

 private:
  EhtControlStates Enabled() const { return EnabledControls(state_.options); }

  Entries GeometryEntries() const {
    return Entries{[this]() -> std::vector<std::string> {
      if (record().CurrentZMatrix()) return {"geometry", "z matrix geometry"};
      return {"geometry"};
    }};
  }

  void AddCoopControls(Form column) {
    EhtJobOptions& o = state_.options;
    Form checks = column.Row();
    checks.Check("Band", o.band).EnabledIf([this] { return Enabled().band; });
    checks.Check("DOS", o.dos).EnabledIf([this] { return Enabled().dos; });
    bool fmo = false;
    checks.Check("FMO", Binding<bool>{[fmo] { return fmo; }, [](bool) {}}).Disabled();
    column.Check("COOP", o.coop).EnabledIf([this] { return Enabled().coop; });
    column.Choice("No. of COOPs:", o.coopCount, {"0", "1", "2", "3", "4"})
        .EnabledIf([this] { return Enabled().coopCount; });
    Form grid = column.Grid(4);
    for (const char* title : {"COOP Type", "Which", "Contrib 1", "Contrib 2"}) grid.Label(title);
    const int atoms = int(record().atoms.size());
    for (int r = 0; r < kEhtCoopRows; ++r) {
      EhtCoopRow& row = o.coopRows[r];
      auto enabled = [this, r] { return r < Enabled().coopRows; };
      grid.Choice("", Among(row.type, {"ATOM", "H-ATOM", "ORB", "H-ORB"}), {"ATOM", "H-ATOM", "ORB", "H-ORB"})
          .EnabledIf(enabled);
      grid.Choice("", row.which, {"0", "1", "2", "3"}).EnabledIf(enabled);
      grid.Choice("", CountedFrom(1, row.contrib1), AtomNumbers(atoms)).EnabledIf(enabled);
      grid.Choice("", CountedFrom(1, row.contrib2), AtomNumbers(atoms)).EnabledIf(enabled);
    }
  }

  void AddPathControls(Form column) {
    EhtJobOptions& o = state_.options;
    column.Text("No. of k-points:", NumberText(o.pointsPerSegment, "No. of k-points", true)).Width(6).EnabledIf([this] { return Enabled().kPoints; });
    column.Label("Points in rec. Space:");
    for (int k = 0; k < kEhtPathSegments; ++k) {
      auto items = [this, k] {
        return k == 0 ? FirstPathSegments() : PathSegmentsAfter(state_.options.path[k - 1]);
      };
      const Binding<int> index{[this, k, items] {
                                 const std::vector<std::string> all = items();
                                 const auto found = std::find(all.begin(), all.end(), state_.options.path[k]);
                                 return found == all.end() ? 0 : int(found - all.begin());
                               },
                               [this, k, items](int i) {
                                 const std::vector<std::string> all = items();
                                 state_.options.path[k] = i > 0 && i < int(all.size()) ? all[i] : "";
                                 for (int later = k + 1; later < kEhtPathSegments; ++later)
                                   state_.options.path[later].clear();
                               }};
      // As wide as the longest segment, so that a choice filled later is not cut to "...".
      const std::string step = Sprintf("%d->", k + 1);
      column.Row(step).Choice("", index, Entries{items}).Named(step).Width(12).EnabledIf([this, k] {
        return k < Enabled().pathChoices;
      });
    }
  }

  // Every change but an edit of the text writes the job anew, keeping the edited atoms and electrons unless the
  // system, the geometry or the dimension changed.
  void Rewrite() {
    const EhtJobOptions& o = state_.options;
    const std::array<int, 3> main{int(o.system), int(o.zMatrix), o.dimension};
    const bool keep = main == state_.lastMain && !state_.input.empty();
    state_.lastMain = main;
    state_.apply = false;
    state_.calc = Enabled().calc;
    if (o.system == EhtSystem::None) return;
    const EhtKeptPieces kept = keep ? FindKeptPieces(TextLines(state_.input)) : EhtKeptPieces{};
    // A number on its way, such as the 1 of 100 k points, would otherwise stop the typing with a message box at
    // every key; the text keeps the last job written until the controls write one again.
    try {
      state_.input = state_.composed = Join(ComposeJob(record(), o, kept), "");
      state_.unwritten.clear();
    } catch (const Error& error) {
      state_.unwritten = error.what();
    }
  }

  void Calc() {
    if (!state_.unwritten.empty()) throw Error(state_.unwritten);
    if (Trim(state_.input).empty()) {
      if (state_.options.system == EhtSystem::None)
        throw Error("There is no job to run yet: choose the \"Systemtype:\", which writes it.");
      throw Error("The job is empty: there is nothing to run.");
    }
    // Only the band path gives the written lattice job k points; those of a typed job are the engine's to judge.
    const EhtJobOptions& o = state_.options;
    if (o.system == EhtSystem::Lattice && !o.band && state_.input == state_.composed)
      throw Error("A lattice job needs k points: tick \"Band\" and choose the path under \"Points in rec. Space:\" "
                  "(\"No. of k-points:\" gives the points of each segment), or type a \"k points\" block or "
                  "\"K POINTS AUTO\" with a mesh into the job.");
    std::vector<std::string> lines;
    for (const std::string& line : TextLines(state_.input))
      if (!line.empty()) lines.push_back(line + "\n");
    result_ = RunEhtJob(lines, StandardEhtParameters(), {});
    state_.output.clear();
    state_.apply = result_.ok;
    if (result_.ok) {
      state_.output = ImportResults(result_, false).shownText;
      state_.calc = false;
    }
    form.Load();
  }

  void Apply() {
    state_.apply = false;
    const bool molecular = state_.options.system == EhtSystem::Molecular;
    const EhtImport import = ImportResults(result_, Enabled().dos && state_.options.dos);
    std::unique_ptr<OspreyMolecule> document = OpenEhtResults(import, molecular, context().preferences());
    molData& record = document->Current();
    record.source.inputSettings = state_;
    if (!record.moLines.empty() && !record.orbitalSets.empty()) {
      record.orbitalView.form = OrbitalView::Form::Surface;
      record.orbitalView.index = std::max(record.orbitalSets[0].homo.value_or(1) - 1, 0);
    }
    const bool orbitals = !record.orbitalSets.empty();
    const std::string title = record.source.title.empty() ? "Hueckel" : record.source.title;
    form.Load();
    Hide();
    const ToolContext& here = context();
    here.AddDocument(std::move(document), title);
    here.Send(Command::Hueckel);
    if (orbitals) here.Send(Command::OrbitalControl);
  }

  HueckelState state_;
  EhtResult result_;
  bool typed_ = false;  // the edit being handled is one of the job text
};

bool HasAtomsForJob(const molData& record) { return !record.atoms.empty(); }

}  // namespace

void RegisterHueckelWindow(ToolWindows& windows) {
  windows.Add({.command = Command::Hueckel, .title = "Hueckel: ", .when = HasAtomsForJob, .make = Make<HueckelWindow>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
