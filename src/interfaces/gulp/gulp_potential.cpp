#include "interfaces/gulp/gulp_potential.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

using Option = GulpPotentialOption;

// How one variant of a kind is written. `head` holds tokens of the keyword line, `fields` those of the line of numbers:
//   F3 / F3?   parameter 3 as "%f", always or only when given      R3   parameter 3 as typed
//   L0?        parameter 0 as an integer, when given                Kk3@3  the word "k3" when parameter 3 is given
//   X1,2       parameters 1 and 2 as typed, both when either is not 0
//   C2         the two-body cutoffs: inner when given, then outer, when outer is given
//   Pc, P7,6   a three-body cutoff pair, minimum (left out unless positive) then maximum: the cutoffs, or parameters
//   Ro         the outer cutoff as typed
struct Layout {
  std::string_view words;  // after the keyword
  std::string_view head;
  std::string_view fields;
};

// The numbers and texts of a potential, by their place in the kind's order.
struct Values {
  const GulpPotentialKind& kind;
  const GulpPotential& potential;

  std::string_view Text(std::size_t index) const {
    return index < potential.values.size() ? std::string_view{potential.values[index]} : std::string_view{};
  }
  int ParameterStart() const { return (kind.hasCutoffs ? 2 : 0) + kind.MarkerCount(); }
  std::string_view Parameter(int index) const { return Text(ParameterStart() + index); }
  std::string_view Name(int index) const {
    return index >= 0 && index < std::ssize(kind.parameters) ? kind.parameters[index].label : "A parameter";
  }
  std::string_view Inner() const { return kind.hasCutoffs ? Text(0) : std::string_view{}; }
  std::string_view Outer() const { return kind.hasCutoffs ? Text(1) : std::string_view{}; }
  int Marker(int which) const { return GulpMarkerNumber(Text((kind.hasCutoffs ? 2 : 0) + which)); }
  int Variant() const { return kind.variants.empty() ? 0 : Marker(0); }
  bool Checked() const { return !kind.checkLabel.empty() && Marker(kind.variants.empty() ? 0 : 1) == 1; }
};

constexpr std::string_view kInner = "inner cutoff (Angs)", kOuter = "outer cutoff (Angs)";

// The editor refuses what is no number, but a potential need not come from it: a value that does not read whole is
// refused by its name, never written as 0 or in part. An empty value stands for 0.
double Number(std::string_view text, std::string_view name) {
  return IsBlank(text) ? 0 : RequireTypedNumber(text, name);
}

bool Given(std::string_view text, std::string_view name) { return std::abs(Number(text, name)) > 1e-7; }

std::string Float(std::string_view text, std::string_view name) { return Sprintf("%f ", Number(text, name)); }
// As typed, but for a decimal comma, which GULP would not read as one.
std::string Raw(std::string_view text, std::string_view name) {
  Number(text, name);
  return GulpNumberText(text).value_or(std::string{Trim(text)}) + " ";
}

std::string Pair3(std::string_view minimum, std::string_view maximum, std::string_view minimumName,
                  std::string_view maximumName) {
  return (Number(minimum, minimumName) > 1e-5 ? Raw(minimum, minimumName) : std::string{}) +
         Raw(maximum, maximumName);
}

std::pair<int, int> TwoIndices(std::string_view text) {
  return {RequireInt(Before(text, ",")), RequireInt(After(text, ","))};
}

std::string Expand(const Values& values, std::string_view tokens) {
  std::string text;
  for (std::string_view token : SplitWords(tokens)) {
    const char code = token.front();
    std::string_view rest = token.substr(1);
    const bool ifGiven = rest.ends_with('?');
    if (ifGiven) rest.remove_suffix(1);
    if (token == "Ro") {
      text += Raw(values.Outer(), kOuter);
    } else if (code == 'F' || code == 'R' || code == 'L') {
      const int index = RequireInt(rest);
      const std::string_view value = values.Parameter(index), name = values.Name(index);
      if (ifGiven && !Given(value, name)) continue;
      text += code == 'F'   ? Float(value, name)
              : code == 'R' ? Raw(value, name)
                            : Sprintf("%d ", RequireTypedInteger(value, name));
    } else if (code == 'K') {
      const int index = RequireInt(After(rest, "@"));
      if (Given(values.Parameter(index), values.Name(index))) text += std::string{Before(rest, "@")} + " ";
    } else if (code == 'X') {
      const auto [first, second] = TwoIndices(rest);
      const auto beyond = [&](int index) { return std::abs(Number(values.Parameter(index), values.Name(index))) > 1e-4; };
      // Both or neither: GULP tells them by their place, so a k3 without a k4 takes a 0 for it.
      const auto orZero = [&](int index) {
        return Trim(values.Parameter(index)).empty() ? "0 " : Raw(values.Parameter(index), values.Name(index));
      };
      if (beyond(first) || beyond(second)) text += orZero(first) + orZero(second);
    } else if (token == "C2") {
      if (Given(values.Outer(), kOuter))
        text += (Given(values.Inner(), kInner) ? Float(values.Inner(), kInner) : "") + Float(values.Outer(), kOuter);
    } else if (token == "Pc") {
      text += Pair3(values.Inner(), values.Outer(), kInner, kOuter);
    } else if (code == 'P') {
      const auto [minimum, maximum] = TwoIndices(rest);
      text += Pair3(values.Parameter(minimum), values.Parameter(maximum), values.Name(minimum), values.Name(maximum));
    }
  }
  return text;
}

std::string ScopeWords(const GulpPotential& potential) {
  static constexpr std::string_view kMolecule[] = {"", "inter", "intra"};
  static constexpr std::string_view kBond[] = {"", "bond", "mol", "x12", "x13", "o14"};
  static constexpr std::string_view kUnits[] = {"", "kcal", "kjmol"};
  static constexpr std::string_view kCorrection[] = {"", "ener", "grad"};
  std::string_view molecule, bond, units, correction;
  for (std::size_t i = 0; i + 1 < potential.options.size(); i += 2) {
    const int value = potential.options[i + 1];
    const auto pick = [&](std::span<const std::string_view> words, std::string_view& word) {
      if (value > 0 && value < std::ssize(words)) word = words[value];
    };
    switch (static_cast<Option>(potential.options[i])) {
      case Option::MoleculeScope: pick(kMolecule, molecule); break;
      case Option::BondScope: pick(kBond, bond); break;
      case Option::EnergyUnits: pick(kUnits, units); break;
      case Option::CutoffCorrection: pick(kCorrection, correction); break;
    }
  }
  std::string words;
  for (const std::string_view word : {molecule, bond, units, correction}) {
    if (!word.empty()) words += std::string{word} + " ";
  }
  return words;
}

struct KindRow {
  GulpPotentialKind kind;
  std::vector<Layout> layouts;  // by variant, or by the check box where there is no variant choice
  std::string_view checkWord;   // on the keyword line when the box is ticked, beside a variant choice
  bool requireNonZero = false;  // a required value must be given, not only typed
};

std::vector<GulpParameter> Parameters(std::initializer_list<std::string_view> labels, std::vector<int> required = {}) {
  std::vector<GulpParameter> parameters;
  for (const std::string_view label : labels) parameters.push_back({label});
  for (const int index : required) parameters[index].required = true;
  return parameters;
}

const std::vector<Option> kUnitsOnly{Option::EnergyUnits};
const std::vector<Option> kTwoBody{Option::EnergyUnits, Option::CutoffCorrection, Option::MoleculeScope,
                                   Option::BondScope};
const std::vector<Option> kManyBody{Option::EnergyUnits, Option::MoleculeScope, Option::BondScope};

// The kind list labels, keywords, parameters and options are the dialog's. Angles are in degrees, as GULP reads them.
const std::vector<KindRow>& KindRows() {
  static const std::vector<KindRow> rows{
      {{1,
        0,
        "spring",
        "spring",
        Parameters({"Parameter K2 (energy/Angs**2)", "Parameter K4 (energy/Angs**4)"}, {0}),
        false,
        {},
        "",
        kUnitsOnly,
        "Spring Potential not possible due to wrong parameters!",
        "spring"},
       {{"", "", "F0 F1?"}},
       "",
       true},
      {{1,
        1,
        "bond order self energy",
        "boselfenergy",
        Parameters({"Parameter Kq (eV)", "Parameter rho (Optional, a.u.)", "Parameter q0 (a.u.)"}, {0}),
        false,
        {},
        "",
        kUnitsOnly,
        "BOSelfenergy Potential not possible due to wrong parameters!",
        "boselfenergy"},
       {{"", "", "F0 F1? F2?"}},
       "",
       true},
      {{1,
        2,
        "breathing shell model",
        "bsm",
        Parameters({"Parameter K (energy*Angs**-2)", "Parameter r0 (Angs)", "Parameter rho (Angs**-1)"}),
        false,
        {"harmonic", "exponential", "single_exponential"},
        "",
        kUnitsOnly,
        "",
        "bsm"},
       {{"", "", "F0 F1"}, {"exponential", "", "F0 F2 F1"}, {"single_exponential", "", "F0 F2 F1"}}},
      {{1,
        3,
        "cosh-spring",
        "cosh-spring",
        Parameters({"Parameter K2 (energy/Angs**2)", "Parameter d (Angs)"}, {0}),
        false,
        {},
        "",
        kUnitsOnly,
        "Cosh-Spring Potential not possible due to wrong parameters!",
        "cosh-spring"},
       {{"", "", "F0 F1"}},
       "",
       true},
      {{1,
        4,
        "uff1",
        "uff1",
        Parameters({"Parameter r (Angs)", "Parameter x (Angs)", "Parameter theta (Angs)", "Parameter zeta (Angs)",
                    "Parameter D (energy)", "Parameter tor (energy)", "Parameter Koop (energy)", "Parameter Chi (energy)",
                    "Parameter Zeff (a.u.)", "Parameter Thetaoop (Angs)"}),
        false,
        {},
        "",
        kUnitsOnly,
        "",
        ""},
       {}},
      {{2,
        0,
        "lennard-jones",
        "Lennard-Jones",
        Parameters({"m", "n", "Parameter epsilon (energy)", "Parameter sigma (Angs)"}, {2, 3}),
        true,
        {},
        "",
        kTwoBody,
        "Lennard-Jones Potentials not possible due to wrong parameters!",
        "lennard"},
       {{"epsilon", "L0? L1?", "F2 F3 C2"}}},
      {{2, 1, "coulomb", "Coulomb", {}, true, {}, "", {Option::MoleculeScope, Option::BondScope}, "", "coulomb"},
       {{"", "", "C2"}}},
      {{2,
        2,
        "buckingham",
        "buckingham",
        Parameters({"Parameter A (energy)", "Parameter rho (Angs)", "Parameter C (energy*Angs**6)"}, {0, 1, 2}),
        true,
        {},
        "",
        kTwoBody,
        "Buckingham Potentials not possible due to wrong parameters!",
        "buckingham"},
       {{"", "", "F0 F1 F2 C2"}}},
      {{2,
        3,
        "general potential",
        "general",
        Parameters({"m", "n", "Parameter A", "Parameter rho", "Parameter C"}, {2, 3, 4}),
        true,
        {},
        "",
        kTwoBody,
        "General Potential is not possible due to wrong parameters(-count)!",
        "general"},
       {{"", "L0? L1?", "F2 F3 F4 C2"}}},
      {{2,
        4,
        "morse",
        "morse",
        Parameters({"Parameter De", "Parameter a", "Parameter r0"}, {0, 1, 2}),
        true,
        {},
        "",
        kTwoBody,
        "Morse Potential is not possible due to wrong parameters(-count)!",
        "morse"},
       {{"", "", "F0 F1 F2 C2"}}},
      {{2,
        5,
        "harmonic",
        "harmonic",
        Parameters({"Parameter r0 (Angs)", "Parameter coul (optional)", "Parameter K2 (energy*Angs**-2)",
                    "Parameter K3 (optional, energy*Angs**-3)", "Parameter K4 (optional, energy*Angs**-4)"},
                   {0, 2}),
        true,
        {},
        "",
        kTwoBody,
        "Harmonic Potential is not possible due to wrong parameters(-count)!",
        "harmonic"},
       {{"", "Kk3@3 Kk4@4", "F2 F3? F4? F0 F1 C2"}}},
      {{2,
        6,
        "stilling-weber two body",
        "sw2",
        Parameters({"Parameter A (energy)", "Parameter rho (Angs)", "Parameter B (Angs**4)", "Parameter Q (a.u.)"}),
        true,
        {},
        "Jiang/Brown Variant",
        kTwoBody,
        "",
        "sw2"},
       {{"", "", "F0 F1 F2 C2"}, {"", "", "F0 F1 F2 F3 C2"}}},
      {{3,
        0,
        "three body",
        "three-body",
        Parameters({"Parameter K (energy*rad**-2)", "Parameter k3 (optional, energy*rad**-3)",
                    "Parameter k4 (optional, energy*rad**-4)", "Parameter theta0 (degrees)", "Parameter rho1 (Angs)",
                    "rho2 (Angs)", "Parameter rmax13", "rmin13 (optional)", "Parameter rmax23", "rmin23 (optional)"}),
        true,
        {"harmonic", "exponential", "vessal", "cosine"},
        "",
        kManyBody,
        "",
        "three"},
       {{"", "", "R0 X1,2 R3 Pc P7,6 P9,8"},
        {"exponential", "", "R0 R3 R4 R5 Ro R6 R8"},
        {"vessal", "", "R0 R3 R4 R5 Ro R6 R8"},
        {"cosine", "", "R0 R3"}}},
      {{3,
        1,
        "exponential",
        "exponential",
        Parameters({"Parameter K (energy)", "Parameter rho1 (Angs**-1)", "Parameter rho2 (Angs**-1)",
                    "Parameter rho3 (Angs**-1)", "Parameter rmax13", "rmin13 (optional)", "Parameter rmax23",
                    "rmin23 (optional)"}),
        true,
        {},
        "",
        kManyBody,
        "",
        "exponential"},
       {{"", "", "R0 R1 R2 R3 Pc P5,4 P7,6"}}},
      {{3,
        2,
        "stilling-weber three body",
        "sw3",
        Parameters({"Parameter K (energy)", "Parameter theta0 (degrees)", "Parameter rho1 (Angs)",
                    "Parameter rho2 (Angs)", "Parameter rmax13", "rmin13 (optional)", "Parameter rmax23",
                    "rmin23 (optional)", "Parameter Q (a.u.)"}),
        true,
        {},
        "Jiang/Brown Variant",
        kManyBody,
        "",
        "sw3"},
       {{"", "", "R0 R1 R2 R3 Pc P5,4 P7,6"}, {"", "", "R0 R1 R2 R3 F8 Pc P5,4 P7,6"}}},
      {{3, 3, "hydrogen-bond", "", {}, false, {}, "", kUnitsOnly, "", ""}, {}},
      {{3, 4, "uff3", "", {}, false, {}, "", kUnitsOnly, "", ""}, {}},
      {{4,
        0,
        "torsion",
        "torsion",
        Parameters({"Parameter K(K1 in esff) (energy)", "Parameter n", "Parameter phi0(K2 in esff)",
                    "Parameter rmax12", "rmax23", "Parameter rmax34", "rmax41"}),
        false,
        {"default", "esff"},
        "Dreiding",
        kManyBody,
        "",
        "torsion"},
       {{"", "", "R0 R1 R2 R3 R4 R5 R6"}, {"esff", "", "R0 R2 R1 R3 R4 R5 R6"}},
       "dreiding"},
      {{4, 1, "uff4", "", {}, false, {}, "", kUnitsOnly, "", ""}, {}},
  };
  return rows;
}

const KindRow& RowOf(int bodyCount, int kindIndex) {
  for (const KindRow& row : KindRows()) {
    if (row.kind.bodyCount == bodyCount && row.kind.kindIndex == kindIndex) return row;
  }
  throw Error{Sprintf("There is no GULP potential of %d bodies and kind %d.", bodyCount, kindIndex)};
}

// "O/core" as a dialog may name a type becomes GULP's "O core".
std::string TypeWords(const GulpPotential& potential) {
  std::string words;
  for (const std::string& type : potential.atomTypes) words += ReplaceAll(Trim(type), "/", " ") + " ";
  return words;
}

std::string WithoutTrailingBlank(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The editor's rules, the first row that fits a kind, its variant (-1: any) and its check box (-1: either), wins.
// Every value that the line writes as typed is required, with the outer cutoff where the line holds it as typed:
// GULP reads the numbers of a line by their places, so an empty one would shift those after it into the wrong
// places. That is why the rmax values of the three-body kinds, rho2 of sw3, phi0 of a torsion and every number of
// the exponential three-body line are required. A Coulomb line holds nothing but its cutoff.
struct FormRule {
  std::string_view keyword;
  int variant, checked;
  std::vector<int> closed, required;
  bool outerCutoff = false;
};

const std::vector<FormRule>& FormRules() {
  static const std::vector<FormRule> rules{
      {"spring", -1, -1, {}, {0, 1}},
      {"boselfenergy", -1, -1, {}, {0, 1, 2}},
      {"bsm", 0, -1, {2}, {0, 1}},  // harmonic: no rho
      {"bsm", -1, -1, {}, {0, 1, 2}},
      {"cosh-spring", -1, -1, {}, {0, 1}},
      {"Lennard-Jones", -1, -1, {}, {0, 1, 2, 3}},
      {"Coulomb", -1, -1, {}, {}, true},
      {"buckingham", -1, -1, {}, {0, 1, 2}},
      {"general", -1, -1, {}, {0, 1, 2, 3, 4}},
      {"morse", -1, -1, {}, {0, 1, 2}},
      {"harmonic", -1, -1, {}, {0, 1, 2, 3, 4}},
      {"sw2", -1, 0, {3}, {0, 1, 2}},  // Q only in the Jiang/Brown variant
      {"sw2", -1, 1, {}, {0, 1, 2, 3}},
      {"three-body", 0, -1, {4, 5}, {0, 3, 6, 8}, true},  // harmonic
      {"three-body", 1, -1, {1, 2, 7, 9}, {0, 3, 4, 5, 6, 8}, true},
      {"three-body", 2, -1, {1, 2, 7, 9}, {0, 3, 4, 5, 6, 8}, true},
      {"three-body", 3, -1, {1, 2, 4, 5, 6, 7, 8, 9}, {0, 3}},  // cosine
      {"exponential", -1, -1, {}, {0, 1, 2, 3, 4, 6}, true},
      {"sw3", -1, 0, {8}, {0, 1, 2, 3, 4, 6}, true},
      {"sw3", -1, 1, {}, {0, 1, 2, 3, 4, 6, 8}, true},
      {"torsion", -1, -1, {}, {0, 1, 2, 3, 4, 5, 6}},
  };
  return rules;
}

}  // namespace

// "1 CB": the number before the marker's word. An empty marker is the first choice.
int GulpMarkerNumber(std::string_view marker) {
  const std::string_view number = Before(Trim(marker), " ");
  return IsBlank(number) ? 0 : RequireTypedInteger(number, "A potential's marker");
}

std::optional<std::string> GulpNumberText(std::string_view typed) {
  const std::string plain = ReplaceAll(Trim(typed), ",", ".");
  const std::size_t slash = plain.find('/');
  if (slash == std::string::npos) return ParseDouble(plain) ? std::optional{plain} : std::nullopt;
  const std::optional<double> denominator = ParseDouble(std::string_view{plain}.substr(slash + 1));
  if (!ParseDouble(std::string_view{plain}.substr(0, slash)) || !denominator || *denominator == 0) return std::nullopt;
  return plain;
}

GulpFormRules GulpFormRulesOf(const GulpPotentialKind& kind, int variant, bool checked) {
  GulpFormRules rules;
  rules.enabled.assign(kind.parameters.size(), true);
  rules.required.assign(kind.parameters.size(), false);
  for (const FormRule& rule : FormRules()) {
    if (rule.keyword != kind.keyword || (rule.variant >= 0 && rule.variant != variant) ||
        (rule.checked >= 0 && rule.checked != static_cast<int>(checked)))
      continue;
    for (const int index : rule.closed) rules.enabled.at(index) = false;
    for (const int index : rule.required) rules.required.at(index) = true;
    rules.outerCutoffRequired = rule.outerCutoff;
    break;
  }
  return rules;
}

bool GulpPotentialKind::HasOption(GulpPotentialOption option) const {
  return std::ranges::find(options, option) != options.end();
}

std::span<const GulpPotentialKind> GulpPotentialKinds() {
  static const std::vector<GulpPotentialKind> kinds = [] {
    std::vector<GulpPotentialKind> all;
    for (const KindRow& row : KindRows()) all.push_back(row.kind);
    return all;
  }();
  return kinds;
}

const GulpPotentialKind& GulpKindOf(int bodyCount, int kindIndex) { return RowOf(bodyCount, kindIndex).kind; }

std::string GulpListLine(const GulpPotential& potential) {
  std::string line{GulpKindOf(potential.bodyCount, potential.kindIndex).keyword};
  for (const std::string& type : potential.atomTypes) line += " " + type;
  return line;
}

std::string GulpPotentialLines(const GulpPotential& potential) {
  const KindRow& row = RowOf(potential.bodyCount, potential.kindIndex);
  if (!row.kind.HasLine() || row.layouts.empty()) return {};
  const Values values{row.kind, potential};
  for (int index = 0; index < std::ssize(row.kind.parameters); ++index) {
    if (!row.kind.parameters[index].required) continue;
    const std::string_view text = values.Parameter(index);
    if (row.requireNonZero ? !Given(text, values.Name(index)) : Trim(text).empty())
      throw Error{std::string{row.kind.rejection}};
  }
  const int choice = row.kind.variants.empty() ? static_cast<int>(values.Checked()) : values.Variant();
  const Layout& layout = row.layouts.at(std::clamp(choice, 0, static_cast<int>(row.layouts.size()) - 1));
  std::string keyword{row.kind.gulpKeyword};
  if (row.kind.variants.empty() && values.Checked()) keyword += "jb";
  std::string head = keyword + " ";
  if (!layout.words.empty()) head += std::string{layout.words} + " ";
  if (!row.checkWord.empty() && values.Checked()) head += std::string{row.checkWord} + " ";
  head += Expand(values, layout.head) + ScopeWords(potential);
  return WithoutTrailingBlank(head) + "\n" +
         WithoutTrailingBlank(TypeWords(potential) + Expand(values, layout.fields)) + "\n";
}

}  // namespace osprey
