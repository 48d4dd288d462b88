#include "interfaces/corvid/corvid_input.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

std::string Symbol(int element) { return std::string{ElementSymbol(element)}; }

// In messages, a sort that is no element (a symbol of a Corvid output that no element has) shows as "?".
std::string PairName(int sortA, int sortB) {
  const auto name = [](int sort) { return IsElement(sort) ? Symbol(sort) : std::string{"?"}; };
  return name(sortA) + "-" + name(sortB);
}

// A line without one of its symbols would move every value after it into the wrong column.
void RequireElements(int sortA, int sortB, std::string_view what, std::string_view window) {
  if (IsElement(sortA) && IsElement(sortB)) return;
  throw Error{Sprintf("The %s %s has an atom sort that is no element.\nChoose its sorts under \"%s\", or delete it.",
                      std::string{what}, PairName(sortA, sortB), std::string{window})};
}

// A typed number as Corvid reads it: a decimal comma becomes a point, as in the numbers written here. Other text
// stays as it stands.
std::string Typed(const std::string& text) {
  const std::string pointed = ReplaceAll(Trim(text), ",", ".");
  return Contains(text, ",") && ParseDouble(pointed) ? pointed : text;
}

// Symbols, the type's name and its values, each after one blank.
std::string PotentialLine(const CorvidPotential& potential) {
  const CorvidPotentialKind& kind = CorvidKindOf(potential.type);
  const std::string pair = PairName(potential.sortA, potential.sortB);
  RequireElements(potential.sortA, potential.sortB, "pair", "Interactions");
  if (!kind.Writable()) {
    throw Error{
        Sprintf("The pair %s has the potential type %s, for which no Corvid input line is known.\n"
                "Choose another type for it under \"Interactions\", or delete it.",
                pair, kind.name.empty() ? "NONE" : kind.name)};
  }
  if (potential.params.size() < kind.decimals.size()) {
    throw Error{Sprintf("The %s pair %s has no values. Give them under \"Interactions\".", kind.name, pair)};
  }
  std::string line = Symbol(potential.sortA) + " " + Symbol(potential.sortB) + " " + std::string{kind.name};
  for (std::size_t i = 0; i < kind.decimals.size(); ++i)
    line += " " + FormatNumber(kind.decimals[i], potential.params[i]);
  return line + "\n";
}

std::string Section(std::string_view keyword, const std::string& value) {
  return std::string{keyword} + "\n" + value + "\n";
}

std::string Joined(const std::vector<std::string>& values) {
  std::vector<std::string> typed;
  for (const std::string& value : values) typed.push_back(Typed(value));
  return Join(typed, " ");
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
  for (const CorvidRdf& rdf : *s.rdfs) {
    RequireElements(rdf.sortA, rdf.sortB, "radial distribution", "RDF");
    text += Sprintf("%s %s %.3f %.0f\n", Symbol(rdf.sortA), Symbol(rdf.sortB), rdf.distance, rdf.bins);
  }
  if (s.rdfSave) text += "RDFSAVE\n";
  return text + Section("RDFSTART", Typed(s.rdfStart)) + Section("RDFEND", Typed(s.rdfEnd)) +
         Section("RDFINTERVAL", Typed(s.rdfInterval)) + Section("RDFOUT", Typed(s.rdfPrintout));
}

std::string CoulombSection(const CorvidSettings& s) {
  if (!s.useCoulomb) return "";
  if (s.coulombKind == 0)
    return Section("SIMPLECOULOMB", Joined({s.coulombH, s.coulombK, s.coulombL, s.simpleCutoff}));
  return Section("EWALD3D", Joined({s.ewaldVkmax, s.ewaldAlpha, s.ewaldCutoff}));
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
  return Section("METALLSHIELD", Joined(values));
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

std::string CorvidValueWarning(const CorvidSettings& s) {
  std::vector<std::pair<std::string_view, std::string>> fields{{"Global:", ItemText(kCorvidGlobalItems, s.global)},
                                                               {"Algorithm:", ItemText(kCorvidAlgorithms, s.algorithm)},
                                                               {"Cutoff:", s.cutoff},
                                                               {"Number:", s.stepCount},
                                                               {"Size (ps):", s.stepSize},
                                                               {"Output every Step:", s.outputEvery},
                                                               {"Restart every Step:", s.restartEvery},
                                                               {"X:", s.boxX},
                                                               {"Y:", s.boxY},
                                                               {"Z:", s.boxZ}};
  if (s.rdfs)
    fields.insert(fields.end(), {{"RDF Start:", s.rdfStart},
                                 {"RDF End:", s.rdfEnd},
                                 {"RDF Interval:", s.rdfInterval},
                                 {"RDF Printout:", s.rdfPrintout}});
  if (s.useCoulomb && s.coulombKind == 0)
    fields.insert(fields.end(),
                  {{"H:", s.coulombH}, {"K:", s.coulombK}, {"L:", s.coulombL}, {"Coulomb Cutoff:", s.simpleCutoff}});
  if (s.useCoulomb && s.coulombKind != 0)
    fields.insert(fields.end(), {{"vkmax:", s.ewaldVkmax}, {"alpha:", s.ewaldAlpha}, {"Ewald Cutoff:", s.ewaldCutoff}});
  if (s.metallicShielding) {
    fields.insert(fields.end(), {{"l:", s.shieldL}, {"s:", s.shieldS}, {"zmin:", s.shieldZmin}});
    fields.push_back(s.shieldKind == 0 ? std::pair{std::string_view{"fixed zmax:"}, s.fixedZmax}
                                       : std::pair{std::string_view{"dynamically Steps:"}, s.dynamicSteps});
  }
  std::vector<std::string> faults;
  for (const auto& [label, text] : fields) {
    if (IsBlank(text)) {
      faults.push_back(std::string{label} + " empty");
    } else if (!ParseDouble(Typed(text)) && label != "Algorithm:") {
      faults.push_back(Sprintf("%s \"%s\"", std::string{label}, std::string{Trim(text)}));
    }
  }
  if (faults.empty()) return {};
  return "The input is written, but these values are empty or no numbers, which Corvid cannot read:\n" +
         Join(faults, "\n");
}

std::string WriteCorvidInput(const CorvidSettings& s) {
  std::string text = Section("GLOBAL", ItemText(kCorvidGlobalItems, s.global)) +
                     Section("ALGORITHM", ItemText(kCorvidAlgorithms, s.algorithm)) +
                     Section("CUTOFF", Typed(s.cutoff));
  if (s.potentials) {
    text += Sprintf("INTERACT %d\n", s.potentials->size());
    for (const CorvidPotential& potential : *s.potentials) text += PotentialLine(potential);
  }
  text += Section("NSTEP", Typed(s.stepCount)) + Section("TSTEP", Typed(s.stepSize)) +
          Section("RESTART", Typed(s.restartEvery)) + Section("PRINTSTEP", Typed(s.outputEvery)) +
          Section("BOXSIZE", Joined({s.boxX, s.boxY, s.boxZ})) + Section("VERBOSE", VerboseLine(s));
  text += RdfSection(s) + CoulombSection(s) + ShieldingSection(s);
  text += ChargeSection(s, CorvidChargeState::Maximum, "MAXCHARGE", " %f");
  text += ChargeSection(s, CorvidChargeState::Fixed, "CHARGE", " %.2f");
  return text;
}

}  // namespace osprey
