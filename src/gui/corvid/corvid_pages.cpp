#include "gui/corvid/corvid_pages.h"

#include <algorithm>
#include <limits>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/typed_numbers.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

// An empty field stands for 0, as it always has; other text must read as a number.
double NumberOrZero(const std::string& text, const std::string& name) {
  return IsBlank(text) ? 0 : RequireTypedNumber(text, name);
}

// What `selected` holds besides a row: nothing being edited, or a new entry being made.
constexpr int kNothing = -10;
constexpr int kNew = -1;

std::string Symbol(int element) { return std::string{ElementSymbol(element)}; }

// Two lists of the atom sorts side by side, from which "NEW" takes a pair. The interaction and RDF windows share it.
class SortPairPicker {
 public:
  void AddTo(Form row, const CorvidSettings& settings) {
    const auto symbols = [&settings] {
      std::vector<std::string> names;
      for (const int element : settings.sorts) names.push_back(Symbol(element));
      return names;
    };
    for (auto [heading, pick] : {std::pair{"Atom A", &a_}, std::pair{"Atom B", &b_}}) {
      Form column = row.Column();
      column.Label(heading);
      column.List(*pick, symbols, 6).Named(heading).Width(6);
    }
  }

  // The elements picked; none, after saying which is missing.
  std::optional<std::pair<int, int>> Take(const CorvidSettings& settings) const {
    const auto inRange = [&](int pick) { return pick >= 0 && pick < std::ssize(settings.sorts); };
    if (!inRange(a_)) return ShowMessage("Select Atom Sort A First!\n"), std::nullopt;
    if (!inRange(b_)) return ShowMessage("Select Atom Sort B First!\n"), std::nullopt;
    return std::pair{settings.sorts[a_], settings.sorts[b_]};
  }

  void Clear() { a_ = b_ = -1; }

 private:
  int a_ = -1, b_ = -1;
};

bool SamePair(int a, int b, const std::pair<int, int>& pair) {
  return (a == pair.first && b == pair.second) || (a == pair.second && b == pair.first);
}

// Pair potentials: pick two sorts, press NEW, choose a type, fill its fields, Accept. A row double-clicked is edited.
class InteractionPage : public CorvidPage {
 public:
  InteractionPage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts)
      : CorvidPage{parent, "Interaction", settings, std::move(refreshSorts)} {
    Form top = form.Row();
    picker_.AddTo(top, settings);
    top.Column().Button("NEW", [this] { New(); });
    table_ = form.Table({.columns = {{"A", 4}, {"B", 4}, {"Type", 10}},
                         .rowCount = [this] { return Count(); },
                         .cell = [this](int row, int column) { return Cell(row, column); },
                         .visibleRows = 6})
                 .Named("Pairs")
                 .OnEnter([this] { Activate(); });
    Form buttons = form.Buttons();
    buttons.Button("Delete", [this] { Delete(); });
    buttons.Button("Close", [this] { Hide(); });

    Form edit = form.Group("Edit");
    Form choice = edit.Row();
    std::vector<std::string> names;
    for (const CorvidPotentialKind& kind : CorvidPotentialKinds()) {
      if (kind.offered) names.emplace_back(kind.name);
    }
    choice.Choice("Type:", type_, names).OnChange([this] { fields_ = {}; });
    choice.Button("Accept", [this] { Accept(); });
    // Fields are numbered down the columns. Their labels change with the type, so each is as wide as the longest
    // label of any type, and the window, laid out for the first type, holds them all.
    std::size_t widest = 0;
    for (const CorvidPotentialKind& kind : CorvidPotentialKinds())
      for (const std::string_view label : kind.labels) widest = std::max(widest, label.size());
    Form grid = edit.Grid(6);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        const int field = 3 * column + row + 1;
        grid.Output("", [this, field] { return std::string{Kind().labels[field - 1]}; }).Width(static_cast<int>(widest));
        grid.Text("", NumberText(fields_[field - 1], Sprintf("Parameter %d", field), false, true)).Named(Sprintf("Parameter %d", field)).Width(8).EnabledIf([this, field] {
          return std::ranges::find(Kind().fields, field) != Kind().fields.end();
        });
      }
    }
  }

  void Refresh() override {
    picker_.Clear();
    CorvidPage::Refresh();
  }

 private:
  int Count() const { return settings.potentials ? static_cast<int>(settings.potentials->size()) : 0; }

  std::string Cell(int row, int column) const {
    const CorvidPotential& potential = settings.potentials->at(row);
    if (column == 0) return Symbol(potential.sortA);
    if (column == 1) return Symbol(potential.sortB);
    const auto code = static_cast<std::size_t>(potential.type);
    return code < CorvidPotentialKinds().size() ? std::string{CorvidPotentialKinds()[code].listName} : "";
  }

  const CorvidPotentialKind& Kind() const {
    const auto& kinds = CorvidPotentialKinds();
    return type_ >= 0 && type_ < std::ssize(kinds) ? kinds[type_] : kinds[0];
  }

  // A refused pick forgets the pair taken before, which an Accept would otherwise add again unasked.
  void New() {
    selected_ = kNew;
    newPair_ = picker_.Take(settings);
  }

  void Activate() {
    const std::optional<int> row = table_->SelectedRow();
    if (!row || *row >= Count()) return;
    selected_ = *row;
    const CorvidPotential& potential = settings.potentials->at(*row);
    type_ = static_cast<int>(potential.type);
    fields_ = {};
    const CorvidPotentialKind& kind = Kind();
    if (potential.params.size() >= kind.fields.size()) {
      for (std::size_t i = 0; i < kind.fields.size(); ++i) fields_[kind.fields[i] - 1] = Sprintf("%f", potential.params[i]);
    }
    form.Load();
  }

  std::vector<double> ReadParams(const CorvidPotentialKind& kind) const {
    std::vector<double> params;
    for (const int field : kind.fields)
      params.push_back(NumberOrZero(fields_[field - 1], Sprintf("Parameter %d", field)));
    return params;
  }

  void Accept() {
    const CorvidPotentialKind& kind = Kind();
    const auto type = static_cast<CorvidPotentialType>(type_);
    if (selected_ == kNew) {
      if (!newPair_) return ShowMessage("Pick Atom Sort A and B and press NEW first!\n");
      if (settings.potentials && std::ranges::any_of(*settings.potentials, [&](const CorvidPotential& each) {
            return SamePair(each.sortA, each.sortB, *newPair_) && each.type == type;
          }))
        return ShowMessage("Potential Type for Atoms already exist!\n");
      if (!settings.potentials) settings.potentials.emplace();
      settings.potentials->push_back({newPair_->first, newPair_->second, type, ReadParams(kind)});
    } else if (selected_ >= 0 && selected_ < Count()) {
      CorvidPotential& potential = settings.potentials->at(selected_);
      potential.type = type;
      if (!kind.fields.empty()) potential.params = ReadParams(kind);  // other types keep their old values
    } else {
      return;
    }
    Clear();
    Refresh();
  }

  void Delete() {
    if (selected_ < 0 || selected_ >= Count()) return;
    settings.potentials->erase(settings.potentials->begin() + selected_);
    Clear();
    form.Load();
  }

  void Clear() {
    selected_ = kNothing;
    type_ = 0;
    fields_ = {};
  }

  SortPairPicker picker_;
  std::optional<std::pair<int, int>> newPair_;
  TableView* table_ = nullptr;
  int selected_ = kNothing;
  int type_ = 0;
  std::array<std::string, 9> fields_;
};


// The temperature control and the temperature program, whose rows stand by descending step. Neither is written to
// the input, which has no keywords for them.
class TemperaturePage : public CorvidPage {
 public:
  TemperaturePage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts)
      : CorvidPage{parent, "Temperatur", settings, std::move(refreshSorts)} {
    Form scaling = form.Row();
    scaling.Number("Temperature:", settings.scaleTemperature, "%.3f");
    scaling.Text("TStep:", {[this] { return Sprintf("%d", this->settings.scaleEvery); },
                            [this](const std::string& text) { this->settings.scaleEvery = Steps(text, "TStep"); }})
        .Width(6);
    scaling.Number("TDiff:", settings.scaleTempDiff, "%.1f");
    form.Label("Scaling Method");
    form.Radio("Method", settings.scalingMethod, {"hard", "soft"}, 2);
    form.Check("Use Temp.Program", settings.useProgram);

    Form program = form.Group("Temperature Program");
    Form rows = program.Row();
    table_ = rows.Table({.columns = {{"Step", 10}, {"Temp", 10}},
                         .rowCount = [this] { return static_cast<int>(this->settings.program.size()); },
                         .cell = [this](int row, int column) { return Cell(row, column); },
                         .visibleRows = 6})
                 .Named("Program")
                 .OnEnter([this] { Activate(); });
    Form buttons = rows.Column();
    buttons.Button("New", [this] { New(); });
    buttons.Button("Delete", [this] { Delete(); });
    buttons.Button("Accept", [this] { Accept(); });
    Form edit = program.Row();
    const auto editing = [this] { return editing_; };
    edit.Text("Step", NumberText(stepText_, "Step", true, true)).Width(8).EnabledIf(editing);
    edit.Text("Temperatur", NumberText(temperatureText_, "Temperatur", false, true)).Width(8).EnabledIf(editing);
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void Refresh() override {
    stepText_.clear();
    temperatureText_.clear();
    editing_ = false;
    selected_ = kNew;
    CorvidPage::Refresh();
  }

 private:
  // A count of steps must read whole: "2*0.05", "1,5" or "" is refused by the field's name, never taken in part or
  // as 0.
  static std::int64_t Steps(const std::string& text, const std::string& name) {
    const std::optional<int> steps = ReadTypedInteger(text);
    if (!steps) throw RefusedText{NotANumberMessage(name, text, true)};
    return *steps;
  }

  std::string Cell(int row, int column) const {
    const CorvidTemperatureRow& entry = settings.program.at(row);
    return column == 0 ? Sprintf("%d", entry.step) : Sprintf("%.3f", entry.temperature);
  }

  void Activate() {
    const std::optional<int> row = table_->SelectedRow();
    if (!row || *row >= std::ssize(settings.program)) return;
    selected_ = *row;
    stepText_ = Sprintf("%d", settings.program[*row].step);
    temperatureText_ = Sprintf("%.3f", settings.program[*row].temperature);
    editing_ = true;
    form.Load();
  }

  // A new row is appended in its place; it replaces no row that was activated before.
  void New() {
    selected_ = kNew;
    stepText_.clear();
    temperatureText_.clear();
    editing_ = true;
    form.Load();
  }

  void Delete() {
    if (selected_ < 0 || selected_ >= std::ssize(settings.program)) return;
    settings.program.erase(settings.program.begin() + selected_);
    Refresh();
  }

  void Accept() {
    if (!editing_) return;
    // The field refuses what is no whole number; a New leaves it empty, which is none either.
    const std::optional<int> typed = ReadTypedInteger(stepText_);
    if (!typed) return ShowMessage(NotANumberMessage("Step", stepText_, true));
    const std::int64_t step = *typed;
    const double temperature = NumberOrZero(temperatureText_, "Temperatur");
    if (step < 0 || step > std::numeric_limits<std::int32_t>::max() || temperature <= -0.0001) {
      Refresh();
      return ShowMessage("A row of the temperature program needs a step of 0 or more and a temperature of 0 or more.");
    }
    if (selected_ >= 0 && selected_ < std::ssize(settings.program))
      settings.program.erase(settings.program.begin() + selected_);
    InsertTemperatureRow(settings.program, {step, temperature});
    Refresh();
  }

  TableView* table_ = nullptr;
  int selected_ = kNew;
  bool editing_ = true;
  std::string stepText_, temperatureText_;
};

// A charge for each atom sort: a double click on its row, a value, "Maxcharge" or not, and Accept. Charges belong to
// elements, so they stay with theirs when the sorts change.
class ChargePage : public CorvidPage {
 public:
  ChargePage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts)
      : CorvidPage{parent, "Charges", settings, std::move(refreshSorts)} {
    Form top = form.Row();
    table_ = top.Table({.columns = {{"Atom", 5}, {"Charge", 8}, {"Max?", 5}},
                        .rowCount = [this] { return static_cast<int>(this->settings.sorts.size()); },
                        .cell = [this](int row, int column) { return Cell(row, column); },
                        .visibleRows = 6})
                 .Named("Charges")
                 .OnEnter([this] { Activate(); });
    Form buttons = top.Column();
    buttons.Button("Close", [this] { Hide(); });
    buttons.Button("Delete", [this] { Delete(); });
    buttons.Button("Accept", [this] { Accept(); });
    Form edit = form.Group("Edit").Row();
    edit.Output("", [this] { return element_ ? Symbol(*element_) : std::string{}; }).Named("Atom");
    edit.Text("Charge:", NumberText(chargeText_, "Charge", false, true)).Width(7).EnabledIf([this] { return element_.has_value(); });
    edit.Check("Maxcharge", maximum_);
  }

 private:
  std::string Cell(int row, int column) const {
    const int element = settings.sorts.at(row);
    const CorvidCharge charge = settings.ChargeOf(element);
    if (column == 0) return Symbol(element);
    if (column == 1) return charge.state == CorvidChargeState::None ? "" : Sprintf("%.2f", charge.charge);
    return charge.state == CorvidChargeState::Maximum ? "x" : "";
  }

  void Activate() {
    const std::optional<int> row = table_->SelectedRow();
    if (!row || *row >= std::ssize(settings.sorts)) return;
    element_ = settings.sorts[*row];
    const CorvidCharge charge = settings.ChargeOf(*element_);
    chargeText_ = Sprintf("%.2f", charge.charge);
    maximum_ = charge.state == CorvidChargeState::Maximum;
    Refresh();
  }

  void Accept() {
    if (!element_) return;
    settings.charges[*element_] = {maximum_ ? CorvidChargeState::Maximum : CorvidChargeState::Fixed,
                                   NumberOrZero(chargeText_, "Charge")};
    Clear();
  }

  void Delete() {
    if (!element_) return;
    settings.charges.erase(*element_);
    Clear();
  }

  void Clear() {
    element_.reset();
    chargeText_.clear();
    Refresh();
  }

  TableView* table_ = nullptr;
  std::optional<int> element_;  // the one being edited
  std::string chargeText_;
  bool maximum_ = false;
};

// Radial distributions: pick two sorts, NEW, a distance and a number of bins, Accept; and when the run samples them.
class RdfPage : public CorvidPage {
 public:
  RdfPage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts)
      : CorvidPage{parent, "RDF Calc", settings, std::move(refreshSorts)} {
    Form top = form.Row();
    picker_.AddTo(top, settings);
    Form side = top.Column();
    side.Button("NEW", [this] { New(); });
    side.Button("Close", [this] { Hide(); });
    table_ = form.Table({.columns = {{"A", 4}, {"B", 4}, {"Dist", 8}, {"Nbin", 6}},
                         .rowCount = [this] { return Count(); },
                         .cell = [this](int row, int column) { return Cell(row, column); },
                         .visibleRows = 6})
                 .Named("RDF Pairs")
                 .OnEnter([this] { Activate(); });

    Form edit = form.Group("Edit");
    Form buttons = edit.Row();
    buttons.Button("Delete", [this] { Delete(); });
    buttons.Button("Accept", [this] { Accept(); });
    Form values = edit.Row();
    const auto editing = [this] { return selected_ >= kNew; };
    values.Text("Dist:", NumberText(distText_, "Dist", false, true)).Width(7).EnabledIf(editing);
    values.Text("Nbin:", NumberText(binsText_, "Nbin", false, true)).Width(7).EnabledIf(editing);

    Form sampling = form.Group("Sampling");
    Form grid = sampling.Grid(4);
    grid.Text("Start:", settings.rdfStart).Width(7);
    grid.Text("Interval:", settings.rdfInterval).Width(7);
    grid.Text("End:", settings.rdfEnd).Width(7);
    grid.Text("Printout:", settings.rdfPrintout).Width(7);
    sampling.Check("Save in File", settings.rdfSave);
  }

  void Refresh() override {
    picker_.Clear();
    CorvidPage::Refresh();
  }

 private:
  int Count() const { return settings.rdfs ? static_cast<int>(settings.rdfs->size()) : 0; }

  std::string Cell(int row, int column) const {
    const CorvidRdf& rdf = settings.rdfs->at(row);
    switch (column) {
      case 0: return Symbol(rdf.sortA);
      case 1: return Symbol(rdf.sortB);
      case 2: return Sprintf("%.3f", rdf.distance);
      default: return Sprintf("%.0f", rdf.bins);
    }
  }

  // The fields keep what they hold, for the new pair. A refused pick changes nothing: neither the row in the edit
  // nor the pair taken last, which an Accept would otherwise add again.
  void New() {
    const auto pair = picker_.Take(settings);
    if (!pair) return;
    selected_ = kNew;
    newPair_ = pair;
    Refresh();
  }

  void Activate() {
    const std::optional<int> row = table_->SelectedRow();
    if (!row || *row >= Count()) return;
    selected_ = *row;
    distText_ = Sprintf("%f", settings.rdfs->at(*row).distance);
    binsText_ = Sprintf("%f", settings.rdfs->at(*row).bins);
    form.Load();
  }

  void Accept() {
    const double distance = NumberOrZero(distText_, "Dist"), bins = NumberOrZero(binsText_, "Nbin");
    CorvidRdf* rdf = nullptr;
    if (selected_ == kNew) {
      if (!newPair_) return ShowMessage("Pick Atom Sort A and B and press NEW first!\n");
      if (settings.rdfs && std::ranges::any_of(*settings.rdfs, [&](const CorvidRdf& each) {
            return SamePair(each.sortA, each.sortB, *newPair_);
          }))
        return ShowMessage("RDF Type for Atoms exist already!\n");
      if (!settings.rdfs) settings.rdfs.emplace();
      rdf = &settings.rdfs->emplace_back(CorvidRdf{newPair_->first, newPair_->second});
    } else if (selected_ >= 0 && selected_ < Count()) {
      rdf = &settings.rdfs->at(selected_);
    } else {
      return;
    }
    rdf->distance = distance;
    rdf->bins = bins;
    Clear();
  }

  void Delete() {
    if (selected_ < 0 || selected_ >= Count()) return;
    settings.rdfs->erase(settings.rdfs->begin() + selected_);
    Clear();
  }

  void Clear() {
    selected_ = kNothing;
    distText_.clear();
    binsText_.clear();
    Refresh();
  }

  SortPairPicker picker_;
  std::optional<std::pair<int, int>> newPair_;
  TableView* table_ = nullptr;
  int selected_ = kNothing;
  std::string distText_, binsText_;
};

}  // namespace

CorvidPage::CorvidPage(wxWindow* parent, const std::string& title, CorvidSettings& settings,
                       std::function<void()> refreshSorts)
    : FormWindow{parent, title}, settings{settings}, refreshSorts_{std::move(refreshSorts)} {}

void CorvidPage::Refresh() {
  refreshSorts_();
  form.Load();
}

CorvidPage* MakeInteractionPage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts) {
  return new InteractionPage{parent, settings, std::move(refreshSorts)};
}

CorvidPage* MakeTemperaturePage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts) {
  return new TemperaturePage{parent, settings, std::move(refreshSorts)};
}

CorvidPage* MakeChargePage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts) {
  return new ChargePage{parent, settings, std::move(refreshSorts)};
}

CorvidPage* MakeRdfPage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts) {
  return new RdfPage{parent, settings, std::move(refreshSorts)};
}

}  // namespace osprey
