#include "gui/export/gulp_potential_editor.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

const std::vector<std::string> kUnits{"Default (eV)", "kcal", "kJ/mol"};
const std::vector<std::string> kCorrections{"Default (none)", "Energy", "Gradient"};
const std::vector<std::string> kMoleculeScopes{"Nothing special", "Potential only between intermolecular atoms",
                                               "Potential only between intramolecular atoms"};
const std::vector<std::string> kBondScopes{"Nothing special",
                                           "Potential only between bonded atoms",
                                           "Potential only between non-bonded atoms",
                                           "Potential only between non-bonded atoms or atoms separated by one bond",
                                           "Potential only between atoms separated by two bonds",
                                           "Potential only between atoms separated by three bonds"};

// The heading of each kind's form, its formula and a note on the defaults, where it has them.
struct KindHeading {
  int bodyCount, kindIndex;
  const char* title;
  const char* formula;
  const char* note;
};
constexpr KindHeading kHeadings[] = {
    {1, 0, "Spring Potential:", "", ""},
    {1, 1, "Bond Order Selfenergy Potential:", "", ""},
    {1, 2, "BSM Potential:", "", ""},
    {1, 3, "Cosh-Spring Potential:", "", ""},
    {1, 4, "UFF1 Potential:", "", ""},
    {2, 0, "Lennard-Jones Potential:", "E=epsilon*((sigma/r)**m - (sigma/r)**n)", "Defaults for m/n are 12/6"},
    {2, 1, "No Parameters to specify here\nDon't forget to check the atomic charges\nin the Element section!", "", ""},
    {2, 2, "Buckingham Potential:", "E=A.exp(-r/rho) - C/r**6", ""},
    {2, 3, "General Potential:", "E=A*exp(-r/rho)/r**m - C/r**n", "Defaults for m/n are 0/6"},
    {2, 4, "Morse Potential:", "E=De*((1-exp(-a/(r-r0)))**2 - 1.0)", ""},
    {2, 5, "Harmonic Potential:", "E= 1/2 K2*(r-r0)**2 + 1/6 K3*(r-r0)**3 + 1/24 K4*(r-r0)**4 -coul*qi*qj/r", ""},
    {2, 6, "Stillinger-Weber Two-Body Potential:", "", ""},
    {3, 0, "Three-Body Potential:", "", ""},
    {3, 1, "Exponential Three-Body Potential:", "", ""},
    {3, 2, "Stilling-Weber Three-Body Potential:", "", ""},
    {4, 0, "Torsion Potential:", "", ""},
};

void AddHeading(Form& form, const GulpPotentialKind& kind) {
  for (const KindHeading& heading : kHeadings) {
    if (heading.bodyCount != kind.bodyCount || heading.kindIndex != kind.kindIndex) continue;
    for (const char* text : {heading.title, heading.formula, heading.note})
      if (*text != 0) form.Label(text);
  }
}

class gulpPotDial : public FormWindow {
 public:
  gulpPotDial(wxWindow* parent, const GulpPotentialKind& kind, ChosenAtomTypes atomTypes, AcceptPotential accept)
      : FormWindow{parent, "Potential Input"},
        kind_{kind},
        atomTypes_{std::move(atomTypes)},
        accept_{std::move(accept)} {
    potential_.bodyCount = kind.bodyCount;
    potential_.kindIndex = kind.kindIndex;
    parameters_.resize(kind.parameters.size());
    AddHeading(form, kind);
    // The types are those of the GULP window when the potential is accepted, so the line follows its choices.
    form.Output("", [this] {
      try {
        return Sprintf("%s between %s", std::string{kind_.keyword}, Join(atomTypes_(), ", "));
      } catch (const Error& problem) {
        return std::string{problem.what()};
      }
    });
    AddFields(form.Group("Parameters"));
    AddOptions(form.Group("Options"));
    form.Output("", [this] { return GulpPotentialProblem(kind_, Compose()).value_or(""); });
    Form buttons = form.Buttons();
    buttons.Button("Accept", [this] { Accept(); }).EnabledIf([this] {
      return !GulpPotentialProblem(kind_, Compose());
    });
    buttons.Button("Cancel", [this] { Destroy(); });
    // Every rule is checked again after every edit.
    form.OnAnyChange([this] { form.Load(); });
  }

 private:
  // The variant above the fields, two fields a row (so that the kinds with a dozen parameters stay low enough for a
  // small screen, and the pairs of a three-body form share their row), then the cutoffs.
  void AddFields(Form group) {
    if (!kind_.variants.empty() || !kind_.checkLabel.empty()) {
      Form variant = group.Row();
      if (!kind_.variants.empty())
        variant.Choice("Variant:", variant_, std::vector<std::string>(kind_.variants.begin(), kind_.variants.end()));
      if (!kind_.checkLabel.empty()) variant.Check(std::string{kind_.checkLabel}, checked_);
    }
    Form fields = group.Grid(4);
    for (std::size_t i = 0; i < kind_.parameters.size(); ++i) {
      fields.Text(std::string{kind_.parameters[i].label} + ":", parameters_[i]).EnabledIf([this, i]() -> bool {
        return GulpFormRulesOf(kind_, variant_, checked_).enabled[i];
      });
    }
    if (kind_.hasCutoffs) {
      Form cutoffs = group.Grid(4);
      cutoffs.Text("outer cutoff (Angs):", outer_);
      // An inner cutoff means something only inside an outer one.
      cutoffs.Text("inner cutoff (Angs):", inner_).EnabledIf([this] {
        return ReadTypedNumber(outer_).value_or(0) > 1e-5;
      });
    }
  }

  void AddOptions(Form options) {
    if (kind_.HasOption(GulpPotentialOption::EnergyUnits))
      options.Choice("Energy Units for Potential:", units_, kUnits);
    if (kind_.HasOption(GulpPotentialOption::CutoffCorrection))
      options.Choice("Correction at Cutoff:", correction_, kCorrections);
    if (kind_.HasOption(GulpPotentialOption::MoleculeScope))
      options.Choice("Molecules:", moleculeScope_, kMoleculeScopes);
    if (kind_.HasOption(GulpPotentialOption::BondScope)) options.Choice("Bonds:", bondScope_, kBondScopes);
  }

  GulpPotential Compose() const {
    GulpPotential potential = potential_;
    if (kind_.hasCutoffs) potential.values = {inner_, outer_};
    if (!kind_.variants.empty()) potential.values.push_back(Sprintf("%d CH", variant_));
    if (!kind_.checkLabel.empty()) potential.values.push_back(Sprintf("%d CB", checked_ ? 1 : 0));
    potential.values.insert(potential.values.end(), parameters_.begin(), parameters_.end());
    potential.valueCount = static_cast<int>(parameters_.size()) + (kind_.hasCutoffs ? 2 : 0);
    const auto add = [&](GulpPotentialOption option, int value, bool always) {
      if (kind_.HasOption(option) && (always || value > 0))
        potential.options.insert(potential.options.end(), {static_cast<int>(option), value});
    };
    add(GulpPotentialOption::EnergyUnits, units_, true);
    add(GulpPotentialOption::CutoffCorrection, correction_, true);
    add(GulpPotentialOption::MoleculeScope, moleculeScope_, false);
    add(GulpPotentialOption::BondScope, bondScope_, false);
    return potential;
  }

  void Accept() {
    GulpPotential potential = Compose();
    if (const std::optional<std::string> problem = GulpPotentialProblem(kind_, potential)) throw Error{*problem};
    // A type that is not chosen would reach the input as the words "not selected".
    potential.atomTypes = atomTypes_();
    accept_(potential);
    Destroy();
  }

  const GulpPotentialKind& kind_;
  ChosenAtomTypes atomTypes_;
  AcceptPotential accept_;
  GulpPotential potential_;
  std::string inner_, outer_;
  int variant_ = 0;
  bool checked_ = false;
  std::vector<std::string> parameters_;
  int units_ = 0, correction_ = 0, moleculeScope_ = 0, bondScope_ = 0;
};

// What is no number would reach the input as 0, or as a word that GULP cannot read.
std::optional<std::string> NotANumber(std::string_view name, std::string_view text) {
  if (IsBlank(text) || GulpNumberText(text)) return std::nullopt;
  return Sprintf("%s is no number: \"%s\".", std::string{name}, std::string{Trim(text)});
}

}  // namespace

std::optional<std::string> GulpPotentialProblem(const GulpPotentialKind& kind, const GulpPotential& potential) {
  // A record that no line would carry could only mislead: such a form can only be cancelled.
  if (!kind.HasLine()) return std::string{"This kind of potential is not written to a GULP input."};
  const auto text = [&](std::size_t place) {
    return place < potential.values.size() ? std::string_view{potential.values[place]} : std::string_view{};
  };
  const std::size_t cutoffs = kind.hasCutoffs ? 2 : 0;
  const int variant = kind.variants.empty() ? 0 : GulpMarkerNumber(text(cutoffs));
  const bool checked = !kind.checkLabel.empty() && GulpMarkerNumber(text(cutoffs + (kind.variants.empty() ? 0 : 1))) == 1;
  const GulpFormRules rules = GulpFormRulesOf(kind, variant, checked);
  const std::size_t start = cutoffs + kind.MarkerCount();
  for (std::size_t i = 0; i < kind.parameters.size(); ++i) {
    if (!rules.enabled[i]) continue;
    const std::string name{Before(kind.parameters[i].label, " (")};
    if (rules.required[i] && IsBlank(text(start + i))) return Sprintf("%s is required.", name);
    if (auto problem = NotANumber(name, text(start + i))) return problem;
  }
  if (!kind.hasCutoffs) return std::nullopt;
  const double outer = ReadTypedNumber(text(1)).value_or(0);  // refused below when it does not read
  // An outer cutoff counts above 1e-5 angstrom, as the inner field shows.
  if (rules.outerCutoffRequired && (IsBlank(text(1)) || (GulpNumberText(text(1)) && outer <= 1e-5)))
    return std::string{"The outer cutoff is required."};
  if (auto problem = NotANumber("The outer cutoff", text(1))) return problem;
  // The inner field is open only inside an outer cutoff.
  if (outer > 1e-5)
    if (auto problem = NotANumber("The inner cutoff", text(0))) return problem;
  if (outer > 1e-5 && ReadTypedNumber(text(0)).value_or(0) > outer)
    return std::string{"The inner cutoff must not exceed the outer one."};
  return std::nullopt;
}

void OpenGulpPotentialEditor(wxWindow* parent, const GulpPotentialKind& kind, ChosenAtomTypes atomTypes,
                             AcceptPotential accept) {
  auto* editor = new gulpPotDial{parent, kind, std::move(atomTypes), std::move(accept)};
  editor->Present();
}

}  // namespace osprey
