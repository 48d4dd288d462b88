#include "interfaces/corvid/corvid_input.h"

#include "base/error.h"
#include "base/text.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

std::string Symbol(int element) { return std::string{ElementSymbol(element)}; }

std::string PairName(int sortA, int sortB) { return Symbol(sortA) + "-" + Symbol(sortB); }

// Symbols, the type's name and its values, each after one blank.
std::string PotentialLine(const CorvidPotential& potential) {
  const CorvidPotentialKind& kind = CorvidKindOf(potential.type);
  const std::string pair = PairName(potential.sortA, potential.sortB);
  if (!kind.Writable()) {
    throw Error{Sprintf("The pair %s has the potential type %s, for which no Corvid input line is known.\n"
                        "Choose another type for it under \"Interactions\", or delete it.",
                        pair, kind.name.empty() ? "NONE" : kind.name)};
  }
  if (potential.params.size() < kind.decimals.size()) {
    throw Error{Sprintf("The %s pair %s has no values. Give them under \"Interactions\".", kind.name, pair)};
  }
  std::string line = Symbol(potential.sortA) + " " + Symbol(potential.sortB) + " " + std::string{kind.name};
  for (std::size_t i = 0; i < kind.decimals.size(); ++i) line += " " + FormatNumber(kind.decimals[i], potential.params[i]);
  return line + "\n";
}

std::string Section(std::string_view keyword, const std::string& value) {
  return std::string{keyword} + "\n" + value + "\n";
}

std::string VerboseLine(const CorvidSettings& s) {
  std::string line;
  const std::pair<bool, const char*> words[]{
      {s.verboseGeneral, "general "}, {s.verboseAlgorithm, "algorithm "}, {s.verboseForce, "force "},
      {s.verboseCharge, "charge "},   {s.verboseProperty, "property "},   {s.verboseEwald, "ewald "},
      {s.verboseEverything, "everything "}};
  for (const auto& [ticked, word] : words) {
    if (ticked) line += word;
  }
  return line + "0";
}

std::string RdfSection(const CorvidSettings& s) {
  if (!s.rdfs) return "";
  std::string text = Sprintf("RDFDATA %d\n", s.rdfs->size());
  for (const CorvidRdf& rdf : *s.rdfs)
    text += Sprintf("%s %s %.3f %.0f\n", Symbol(rdf.sortA), Symbol(rdf.sortB), rdf.distance, rdf.bins);
  if (s.rdfSave) text += "RDFSAVE\n";
  return text + Section("RDFSTART", s.rdfStart) + Section("RDFEND", s.rdfEnd) + Section("RDFINTERVAL", s.rdfInterval) +
         Section("RDFOUT", s.rdfPrintout);
}

std::string CoulombSection(const CorvidSettings& s) {
  if (!s.useCoulomb) return "";
  if (s.coulombKind == 0)
    return Section("SIMPLECOULOMB", Join({s.coulombH, s.coulombK, s.coulombL, s.simpleCutoff}, " "));
  return Section("EWALD3D", Join({s.ewaldVkmax, s.ewaldAlpha, s.ewaldCutoff}, " "));
}

// l, s and zmin, then the zmax: a fixed value, or "dynamic" and the steps between its updates.
std::string ShieldingSection(const CorvidSettings& s) {
  if (!s.metallicShielding) return "";
  std::vector<std::string> values{s.shieldL, s.shieldS, s.shieldZmin};
  if (s.shieldKind == 0) {
    values.push_back(s.fixedZmax);
  } else {
    values.insert(values.end(), {"dynamic", s.dynamicSteps});
  }
  return Section("METALLSHIELD", Join(values, " "));
}

// MAXCHARGE lists the sorts with a maximum charge ("%f"), CHARGE those with a fixed one ("%.2f").
std::string ChargeSection(const CorvidSettings& s, CorvidChargeState state, std::string_view keyword,
                          std::string_view format) {
  std::string lines;
  int count = 0;
  for (const int element : s.sorts) {
    const CorvidCharge charge = s.ChargeOf(element);
    if (charge.state != state) continue;
    ++count;
    lines += Symbol(element) + Sprintf(format, charge.charge) + "\n";
  }
  return count == 0 ? "" : Sprintf("%s %d\n", keyword, count) + lines;
}

std::string ItemText(const std::vector<std::string>& items, int index) {
  return index >= 0 && index < std::ssize(items) ? items[index] : "";
}

}  // namespace

std::string WriteCorvidInput(const CorvidSettings& s) {
  std::string text = Section("GLOBAL", ItemText(kCorvidGlobalItems, s.global)) +
                     Section("ALGORITHM", ItemText(kCorvidAlgorithms, s.algorithm)) + Section("CUTOFF", s.cutoff);
  if (s.potentials) {
    text += Sprintf("INTERACT %d\n", s.potentials->size());
    for (const CorvidPotential& potential : *s.potentials) text += PotentialLine(potential);
  }
  text += Section("NSTEP", s.stepCount) + Section("TSTEP", s.stepSize) + Section("RESTART", s.restartEvery) +
          Section("PRINTSTEP", s.outputEvery) + Section("BOXSIZE", Join({s.boxX, s.boxY, s.boxZ}, " ")) +
          Section("VERBOSE", VerboseLine(s));
  text += RdfSection(s) + CoulombSection(s) + ShieldingSection(s);
  text += ChargeSection(s, CorvidChargeState::Maximum, "MAXCHARGE", " %f");
  text += ChargeSection(s, CorvidChargeState::Fixed, "CHARGE", " %.2f");
  return text;
}

}  // namespace osprey
