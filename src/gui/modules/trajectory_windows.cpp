#include "gui/modules/trajectory_windows.h"

#include "base/files.h"
#include "document/osprey_molecule.h"
#include "gui/widgets/progress_window.h"
#include "preferences/elements.h"
#include "tools/trajectory/displacement.h"
#include "tools/trajectory/distance_series.h"
#include "tools/trajectory/distributions.h"
#include "tools/trajectory/radial_distribution.h"
#include "tools/trajectory/spectra.h"

namespace osprey {
namespace {

constexpr int kNumberWidth = 7;  // characters
constexpr int kListRows = 6;

StepWindow AllSteps(const molData& record) { return {1, std::max(1, record.NumberOfSteps()), 1}; }

// The element list of a sort: a row an element of the cell's own atoms, nothing selected at first.
class SortList {
 public:
  void Add(Form& row, const std::string& name, const std::function<const molData&()>& record,
           std::optional<int>& sort) {
    row.Label(name);
    row.List(Binding<int>{[this, &sort, record] { return IndexOf(record(), sort); },
                          [&sort, record](int index) {
                            const std::vector<int> elements = OwnElements(record());
                            sort.reset();
                            if (index >= 0 && index < static_cast<int>(elements.size())) sort = elements[index];
                          }},
             Entries{[record] {
               std::vector<std::string> symbols;
               for (const int element : OwnElements(record())) symbols.emplace_back(ElementSymbol(element));
               return symbols;
             }},
             kListRows)
        .Named(name);
  }

 private:
  static int IndexOf(const molData& record, const std::optional<int>& sort) {
    const std::vector<int> elements = OwnElements(record);
    const auto found = sort ? std::ranges::find(elements, *sort) : elements.end();
    return found == elements.end() ? -1 : static_cast<int>(found - elements.begin());
  }
};

// Returns the Stop Step field.
wxTextCtrl* AddStepFields(Form& form, StepWindow& steps) {
  form.Integer("Start Step", steps.start).Width(kNumberWidth);
  form.Integer("Diff. Step", steps.stride).Width(kNumberWidth);
  return form.Integer("Stop Step", steps.stop).Width(kNumberWidth);
}

void SaveText(wxWindow* parent, const std::string& title, const std::string& text) {
  if (const std::optional<Path> path = AskFileToSave(parent, {.title = title})) WriteFileSafely(*path, text);
}

class RadialWindow : public AnalysisWindow {
 public:
  RadialWindow(wxWindow* parent, const ToolContext& context) : AnalysisWindow{parent, context, "RDF"} {
    Form lists = form.Row();
    const auto shown = [this]() -> const molData& { return record(); };
    Form a = lists.Column(), b = lists.Column();
    SortList{}.Add(a, "Atom A", shown, options_.sortA);
    SortList{}.Add(b, "Atom B", shown, options_.sortB);
    Form grid = form.Grid(2);
    grid.Number("min dist", options_.minDistance, "%.2f").Width(kNumberWidth);
    grid.Number("max dist", options_.maxDistance, "%.2f").Width(kNumberWidth);
    grid.Integer("nr. bins", options_.bins).Width(kNumberWidth);
    AddStepFields(grid, options_.steps);
    grid.Number("min z", options_.zMin, "%.3f").Width(kNumberWidth).EnabledIf([this] { return options_.useZWindow; });
    grid.Number("max z", options_.zMax, "%.3f").Width(kNumberWidth).EnabledIf([this] { return options_.useZWindow; });
    Form checks = form.Row();
    checks.Check("Use Z Dim", options_.useZWindow);
    checks.Check("Save", save_);
    form.Row().Button("Calc It All", [this] { CalcAll(); });
    Form buttons = form.Buttons();
    buttons.Button("Calc It", [this] { Calc(); });
    buttons.Button("Close", [this] { Hide(); });
  }

  void Reset() override {
    const RadialOptions defaults;
    options_.sortA = options_.sortB = std::nullopt;
    options_.minDistance = defaults.minDistance;
    options_.maxDistance = defaults.maxDistance;
    options_.bins = defaults.bins;
    options_.steps = AllSteps(record());
  }

 private:
  void Calc() {
    if (!options_.sortA) throw Error{"Select Atom Sort A First!\n"};
    if (!options_.sortB) throw Error{"Select Atom Sort B First!\n"};
    ProgressWindow progress{this, "RDF"};
    if (save_) {
      const RadialDistribution rdf = ComputeRadialDistribution(record(), options_, progress.progress());
      SaveText(this, "Save RDF", WriteRadialDistributionText(rdf));
    } else {
      context().PlotCurves(PlotRadialDistribution(record(), options_, progress.progress()));
    }
  }
  void CalcAll() {
    ProgressWindow progress{this, "RDF"};
    RadialOptions all = options_;
    all.sortA = all.sortB = std::nullopt;
    context().PlotCurves(PlotAllRadialDistributions(record(), all, progress.progress()));
  }

  RadialOptions options_;
  bool save_ = false;
};

// Angles, or with a fourth sort dihedrals.
class DistributionWindow : public AnalysisWindow {
 public:
  DistributionWindow(wxWindow* parent, const ToolContext& context, bool dihedrals)
      : AnalysisWindow{parent, context, dihedrals ? "DDF" : "ADF"}, dihedrals_{dihedrals} {
    Form lists = form.Row();
    const auto shown = [this]() -> const molData& { return record(); };
    for (int sort = 0; sort < (dihedrals ? 4 : 3); ++sort) {
      Form column = lists.Column();
      SortList{}.Add(column, std::string{"Atom "} + static_cast<char>('A' + sort), shown, options_.sorts[sort]);
    }
    Form grid = form.Grid(2);
    grid.Number("min dist", options_.minDistance, "%.2f").Width(kNumberWidth);
    grid.Number("max dist", options_.maxDistance, "%.2f").Width(kNumberWidth);
    grid.Integer("nr. bins", options_.bins).Width(kNumberWidth);
    AddStepFields(grid, options_.steps);
    form.Row().Check("Save", save_);
    Form buttons = form.Buttons();
    buttons.Button("Calc It", [this] { Calc(); });
    buttons.Button("Close", [this] { Hide(); });
  }

  void Reset() override {
    options_ = {};
    options_.steps = AllSteps(record());
  }

 private:
  void Calc() {
    ProgressWindow progress{this, dihedrals_ ? "DDF" : "ADF"};
    const PropertyItem item = dihedrals_ ? DihedralDistribution(record(), options_, progress.progress())
                                         : AngleDistribution(record(), options_, progress.progress());
    if (save_) {
      SaveText(this, "Save ADF", WriteXyColumns(*item.record.dataSets.front().GetSeries(0, 0)));
    } else {
      context().PlotCurves(item);
    }
  }

  bool dihedrals_;
  DistributionOptions options_;
  bool save_ = false;
};

class DisplacementWindow : public AnalysisWindow {
 public:
  DisplacementWindow(wxWindow* parent, const ToolContext& context) : AnalysisWindow{parent, context, "MSD"} {
    SortList{}.Add(
        form, "Atom A", [this]() -> const molData& { return record(); }, options_.element);
    Form grid = form.Grid(2);
    stopField_ = AddStepFields(grid, options_.steps);
    Form checks = form.Row();
    checks.Check("SquareRoot", options_.squareRoot);
    checks.Check("Save", save_);
    const auto enoughSteps = [this] { return record().NumberOfSteps() >= 2; };
    form.Row().Button("Calc It All", [this] { CalcAll(); }).EnabledIf(enoughSteps);
    Form buttons = form.Buttons();
    buttons.Button("Calc It", [this] { Calc(); }).EnabledIf(enoughSteps);
    buttons.Button("Close", [this] { Hide(); });
    MarkOneStep();
  }

  void Reset() override {
    options_.element.reset();
    options_.steps = AllSteps(record());
    MarkOneStep();
  }

 private:
  // A record of one step has no displacement to measure, and the Stop Step field says so.
  void MarkOneStep() {
    stopField_->SetBackgroundColour(record().NumberOfSteps() < 2 ? *wxRED : wxNullColour);
    stopField_->Refresh();
  }

  void Calc() {
    if (options_.steps.start > options_.steps.stop) throw Error{"Start Step +1  is higher than Stop Step!\n"};
    if (!options_.element) throw Error{"Select Atom Sort A First!\n"};
    ProgressWindow progress{this, "MSD"};
    PropertyItem item = PlotMeanSquareDisplacement(record(), options_, progress.progress());
    if (save_) {
      SaveText(this, "Save MSD", WriteXyColumns(*item.record.dataSets.front().GetSeries(0, 0)));
    } else {
      context().PlotCurves(std::move(item));
    }
  }
  void CalcAll() {
    ProgressWindow progress{this, "MSD"};
    DisplacementOptions all = options_;
    all.element.reset();
    context().PlotCurves(PlotMeanSquareDisplacement(record(), all, progress.progress()));
  }

  wxTextCtrl* stopField_ = nullptr;
  DisplacementOptions options_;
  bool save_ = false;
};

class DistanceWindow : public AnalysisWindow {
 public:
  DistanceWindow(wxWindow* parent, const ToolContext& context) : AnalysisWindow{parent, context, "Dist.+And."} {
    Form grid = form.Grid(2);
    AddStepFields(grid, options_.steps);
    Form checks = form.Row();
    checks.Check("Observe PBC", options_.observePbc);
    checks.Check("Save", unused_).Disabled();
    Form buttons = form.Buttons();
    buttons.Button("Calc It", [this] { Calc(); });
    buttons.Button("Close", [this] { Hide(); });
  }

  void Reset() override { options_.steps = AllSteps(record()); }

 private:
  // The picked atoms from A, the one picked last, to the first empty slot.
  std::vector<int> PickedAtoms() const {
    std::vector<int> atoms;
    for (const AtomRef& pick : context().document().pickedAtoms) {
      if (pick.id == AtomId::None) break;
      const std::optional<int> index = record().atoms.IndexOf(pick.id);
      if (!index) break;
      atoms.push_back(*index);
    }
    return atoms;
  }
  void Calc() { context().PlotCurves(DistanceSeries(record(), PickedAtoms(), options_)); }

  DistanceOptions options_;
  bool unused_ = false;
};

}  // namespace

AnalysisWindow::AnalysisWindow(wxWindow* parent, const ToolContext& context, const std::string& title)
    : FormWindow{parent, title}, context_{context} {}

// GTK selects the first row of a single-choice list that takes the focus with no row selected, which would choose a
// species in the user's place; so the focus starts on a text field, and what the list chose on showing is forgotten.
void AnalysisWindow::Open() {
  Present();
  CallAfter([this] {
    Reset();
    form.Load();
  });
  const std::function<wxWindow*(wxWindow&)> firstField = [&](wxWindow& parent) -> wxWindow* {
    for (wxWindow* child : parent.GetChildren()) {
      if (dynamic_cast<wxTextCtrl*>(child) && child->IsEnabled()) return child;
      if (wxWindow* found = firstField(*child)) return found;
    }
    return nullptr;
  };
  if (wxWindow* field = firstField(*this)) field->SetFocus();
}

AnalysisWindow* MakeAnalysisWindow(TrajectoryAnalysis kind, wxWindow* parent, const ToolContext& context) {
  AnalysisWindow* window = nullptr;
  switch (kind) {
    case TrajectoryAnalysis::Radial: window = new RadialWindow{parent, context}; break;
    case TrajectoryAnalysis::Angles: window = new DistributionWindow{parent, context, false}; break;
    case TrajectoryAnalysis::Dihedrals: window = new DistributionWindow{parent, context, true}; break;
    case TrajectoryAnalysis::Displacement: window = new DisplacementWindow{parent, context}; break;
    case TrajectoryAnalysis::Distances: window = new DistanceWindow{parent, context}; break;
  }
  window->Reset();
  return window;
}

void PlotTensorsOfChoice(wxWindow* parent, const ToolContext& context) {
  const molData& record = context.record();
  if (record.atoms.size() == 0 || record.atoms[0].Extras().tensors.empty()) return;
  int choice = 0;
  FormDialog dialog{parent, "Select Pair"};
  dialog.form.Choice("Atoms:", choice, TensorChoices(record));
  if (dialog.Run("Do It")) context.PlotCurves(TensorSeries(record, choice));
}

}  // namespace osprey
