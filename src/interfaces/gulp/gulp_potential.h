// GULP potentials as the user enters them: the table of kinds, the record of one potential, and its lines in a
// GULP input.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "readers/gulp/gulp_job.h"

namespace osprey {

enum class GulpPotentialOption { MoleculeScope = 1, BondScope = 2, EnergyUnits = 3, CutoffCorrection = 4 };

struct GulpParameter {
  std::string_view label;  // as the editor shows it, with its unit
  bool required = false;
};

// One kind of potential: the editor's form, the list's text and the writer's line follow from it.
struct GulpPotentialKind {
  int bodyCount = 0;
  int kindIndex = 0;
  std::string_view label;    // in the kind list
  std::string_view keyword;  // the editor's name, which opens the list line; empty: no form
  std::vector<GulpParameter> parameters;
  bool hasCutoffs = false;
  std::vector<std::string_view> variants;  // of the variant choice
  std::string_view checkLabel;             // of the check box; empty: none
  std::vector<GulpPotentialOption> options;
  std::string_view rejection;  // the message when a required value is missing
  // The first line: the GULP keyword and its option words. Empty for a kind that has no line in GULP here.
  std::string_view gulpKeyword;

  bool HasForm() const { return !keyword.empty(); }
  bool HasLine() const { return !gulpKeyword.empty(); }
  bool HasOption(GulpPotentialOption option) const;
  // The number of values before the parameters.
  int MarkerCount() const { return static_cast<int>(!variants.empty()) + static_cast<int>(!checkLabel.empty()); }
};

// Every kind, by body count and then kind index, as the dialog's four kind lists show them.
std::span<const GulpPotentialKind> GulpPotentialKinds();
// Throws for a pair that names no kind.
const GulpPotentialKind& GulpKindOf(int bodyCount, int kindIndex);

// What the editor asks of a form, with the variant chosen and the check box as set: which parameter fields it
// leaves open, and which must be filled before it accepts. A closed field is never required.
struct GulpFormRules {
  std::vector<bool> enabled, required;  // by parameter
  bool outerCutoffRequired = false;
};
GulpFormRules GulpFormRulesOf(const GulpPotentialKind& kind, int variant, bool checked);

// A typed number as a GULP input holds it: a decimal comma becomes a point, a fraction such as "1/3" stays. Nothing
// for an empty text or one that is no number.
std::optional<std::string> GulpNumberText(std::string_view typed);
// A variant or switch, as "1 CH": the number of its first word, else 0.
int GulpMarkerNumber(std::string_view marker);

// The line of the dialog's potential list: the keyword and the atom types.
std::string GulpListLine(const GulpPotential& potential);

// The potential's lines in a GULP input: the keyword with its options, then the atom types and the numbers. Nothing
// for a kind without a line; throws Error with the kind's message when a required value is missing.
std::string GulpPotentialLines(const GulpPotential& potential);

}  // namespace osprey
