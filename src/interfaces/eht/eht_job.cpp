// The extended-Hueckel job text: the head, the geometry (Cartesian, fractional or Z-matrix), the lattice with its end
// atoms, the band path, the electrons, COOP, the orbitals to be written for the surfaces, and the print options.
#include "interfaces/eht/eht_job.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "eht/engine.h"
#include "export/input_cell.h"
#include "preferences/elements.h"
#include "base/typed_numbers.h"

namespace osprey {

namespace {

struct Counts {
  int orbitals = 0;
  int electrons = 0;
  std::vector<std::string> withoutParameters;  // symbols as written, each once
};

// The engine's own count: the shells and valence electrons of the symbol's row in the parameter table. None for an
// element without parameters, which the run refuses.
std::optional<Counts> CountsOfSymbol(std::string_view symbol) {
  EhtRun run;
  std::vector<EhtAtom> atoms(1);
  atoms[0].symbol = std::string{symbol};
  try {
    FillAtomicParms(run, atoms, 1, StandardEhtParameters());
  } catch (const Error&) {
    return std::nullopt;
  }
  if (atoms[0].IsDummy()) return Counts{};
  return Counts{atoms[0].OrbitalCount(), atoms[0].numValence};
}

void Add(Counts& total, std::string_view symbol) {
  const std::optional<Counts> c = CountsOfSymbol(symbol);
  if (!c) {
    if (std::ranges::find(total.withoutParameters, symbol) == total.withoutParameters.end())
      total.withoutParameters.emplace_back(symbol);
    return;
  }
  total.orbitals += c->orbitals;
  total.electrons += c->electrons;
}

std::string AtomLine(int number, std::string_view symbol, const Vector3& p) {
  return Sprintf("%d %s %.6f %.6f %.6f\n", number, std::string{symbol}, p.x, p.y, p.z);
}

struct Composer {
  const molData& record;
  const EhtJobOptions& options;
  const EhtKeptPieces& kept;
  std::vector<std::string> out;
  Counts counts;
  int kPointTotal = 0;
  std::vector<std::string> kPoints;

  void Put(std::string text) { out.push_back(std::move(text)); }

  bool KeepsAtoms() const { return !kept.atomBlock.empty(); }

  // Kept atom lines count by their symbol, the second word; end atoms are not counted.
  void PutKeptAtoms(int realAtoms) {
    int atom = 0;
    for (const std::string& line : kept.atomBlock) {
      Put(line + "\n");
      const auto words = SplitWords(line);
      if (words.size() < 2 || Trim(line).starts_with(";")) continue;
      if (atom++ < realAtoms) Add(counts, words[1]);
    }
  }

  void PutZMatrix() {
    const ZMatrix* matrix = record.CurrentZMatrix();
    if (!matrix) throw Error("The structure has no Z-matrix to write.");
    int number = 0;
    for (const ZMatrixLine& line : *matrix) {
      ++number;
      const std::string symbol{ElementSymbol(line.elementIndex)};
      std::string text = Sprintf("%d %s", number, symbol);
      const auto ref = [](const ZMatrixValue& v) { return v.reference.value_or(0); };
      if (number == 2) text += Sprintf(" %d %f", ref(line.distance), line.distance.value);
      else if (number == 3)
        text += Sprintf(" %d %f %d %f", ref(line.distance), line.distance.value, ref(line.angle), line.angle.value);
      else if (number > 3)
        text += Sprintf(" %d %f %d %f %d %f", ref(line.distance), line.distance.value, ref(line.angle),
                        line.angle.value, ref(line.dihedral), line.dihedral.value);
      Put(text + "\n");
      Add(counts, symbol);
    }
  }

  void Molecule() {
    Put(";Job Type\n");
    Put("molecular\n");
    Put(";Job Action\n");
    Put(options.zMatrix ? "z matrix geometry\n" : "geometry\n");
    Put(";number of atoms\n");
    const int frame = record.Frame();
    if (options.zMatrix) {
      const ZMatrix* matrix = record.CurrentZMatrix();
      if (!matrix) throw Error("The structure has no Z-matrix to write.");
      Put(Sprintf("%d\n", int(matrix->size())));
      PutZMatrix();
    } else {
      Put(Sprintf("%d\n", int(record.atoms.size())));
      if (KeepsAtoms()) {
        PutKeptAtoms(int(record.atoms.size()));
      } else {
        Put("; atoms, coordinates in Angstroms\n");
        int number = 0;
        for (const AtomRecord& atom : record.atoms) {
          Put(AtomLine(++number, ElementSymbol(atom.element), atom.GetPosition(frame)));
          Add(counts, ElementSymbol(atom.element));
        }
      }
    }
    Tail();
  }

  void Lattice() {
    const int d = options.dimension;
    const bool crystal = record.cell.has_value();
    Put(";Job Action\n");
    Put(crystal ? "geometry Crystallographic\n" : "geometry\n");
    std::optional<PeriodicContents> contents;
    if (crystal) contents = CollectInputCell(record);
    const int frame = record.Frame();
    const int n = crystal ? int(contents->atoms.size()) : int(record.atoms.size());
    Put(";number of atoms\n");
    Put(Sprintf("%d\n", n + d));
    if (KeepsAtoms()) {
      PutKeptAtoms(n);
    } else {
      Put("; atoms, coordinates in Angstroms\n");
      if (n == 0) throw Error("The structure has no atoms to write.");
      std::vector<std::pair<std::string, Vector3>> atoms;
      if (crystal)
        for (const ExportAtom& atom : contents->atoms) atoms.emplace_back(std::string{atom.symbol()}, atom.fractional);
      else
        for (const AtomRecord& atom : record.atoms)
          atoms.emplace_back(std::string{ElementSymbol(atom.element)}, atom.GetPosition(frame));
      for (std::size_t i = 0; i < atoms.size(); ++i) {
        Put(AtomLine(int(i) + 1, atoms[i].first, atoms[i].second));
        Add(counts, atoms[i].first);
      }
      // The lattice vectors run from atom 1 to these end atoms: one cell edge away in a crystal, 1 A in a chain or
      // slab given by its atoms alone.
      for (int i = 0; i < d; ++i) {
        Vector3 step;
        step[i] = 1;
        const Vector3 from = crystal ? atoms.front().second : atoms.back().second;
        Put(AtomLine(n + i + 1, atoms.front().first, from + step));
      }
    }
    Put(";Job Type\n");
    Put("lattice\n");
    Put("; dimensionality\n");
    Put(Sprintf("%d\n", d));
    Put("; number of overlaps in each direction\n");
    // The engine reads text that is no number as 0 cells: a crystal whose atoms would not see their neighbours.
    const std::string count{Trim(options.overlaps)};
    const std::optional<int> cells = ParseInt(count);
    if (!cells || *cells < 0)
      throw Error(Sprintf("\"No. Overlaps in each direction:\" takes a whole number of cells, 0 or more, not \"%s\".",
                          count));
    std::vector<std::string> overlaps(d, count);
    Put(Join(overlaps, " ") + "\n");
    Put("; the lattice vectors\n");
    for (int i = 0; i < d; ++i) Put(Sprintf("1 %d\n", n + i + 1));
    if (crystal) {
      const CellConstants& c = contents->cell.Constants();
      Put("\n; the Crystal specs\n");
      Put("Crystal Spec\n");
      Put("; a b c\n");
      Put(Sprintf("%.6f %.6f %.6f\n", c.a, c.b, c.c));
      Put("; alpha beta gamma\n");
      Put(Sprintf("%.6f %.6f %.6f\n\n", c.alpha, c.beta, c.gamma));
    }
    Put("\nnonweighted\n");
    if (options.band) Band();
    Tail();
  }

  void Band() {
    const int points = RequireTypedInteger(options.pointsPerSegment, "Points per segment");
    std::vector<std::string> special;
    Put("band\n");
    for (int k = 0; k < kEhtPathSegments && !options.path[k].empty(); ++k)
      kPointTotal += AddSpecialPoint(options.path[k], points, k + 1, special, kPoints);
    // The engine walks (special points - 1) lines of this many points and keeps every level of each.
    const double levels = (double(std::max<std::size_t>(special.size(), 1)) - 1) * points + 1;
    if (levels * std::max(counts.orbitals, 1) > kEhtMostBandLevels)
      throw Error(Sprintf("No. of k-points: %d points on each of %zu lines for %d orbitals make %.0f levels; a band "
                          "structure takes at most %.0f.",
                          points, special.size() - 1, counts.orbitals, levels * std::max(counts.orbitals, 1),
                          kEhtMostBandLevels));
    // With the DOS the points of the path are the job's k points too, whose wave functions the engine keeps.
    const double kept = kPointTotal * EhtValuesKeptPerKPoint(counts.orbitals, false, false);
    if (options.dos && kept > kEhtMostKPointValues)
      throw Error(Sprintf(
          "No. of k-points: %d points on each of %zu lines make %d k points, whose DOS for %d orbitals "
          "would take %.1f GB; it takes at most %.1f GB.",
          points, special.size() - 1, kPointTotal, counts.orbitals, kept * 8 / 1e9, kEhtMostKPointValues * 8 / 1e9));
    Put(Sprintf("%d\n", points));
    Put(Sprintf("%d\n", int(special.size())));
    for (const std::string& line : special) Put(line + "\n");
    if (options.dos) Put("average properties\n");
  }

  void Tail() {
    const bool lattice = options.system == EhtSystem::Lattice;
    Put("; the number of electrons in our system \n");
    Put("electrons\n");
    Put(kept.electronLine.empty() ? Sprintf("%d\n\n", counts.electrons) : kept.electronLine + "\n\n");
    if (lattice && options.band && options.dos && options.coop && options.coopCount >= 1) {
      const int rows = std::min(options.coopCount, kEhtCoopRows);
      Put("COOP\n");
      Put(Sprintf("; total number of lines here\n%d\n", rows));
      Put("; definitions of the COOPS\n; type  which  contrib1 contrib2  a b c\n");
      for (int r = 0; r < rows; ++r) {
        const EhtCoopRow& row = options.coopRows[r];
        Put(Sprintf("%s %d %d %d 1 0 0\n", row.type, row.which, row.contrib1, row.contrib2));
      }
    }
    const int atoms = int(record.atoms.size());
    int m = counts.orbitals, first = 0;
    if (m > 100) {
      first = m / 2 - 50;
      m = 100;
    }
    if (m > 0 && atoms <= 30) {
      Put(Sprintf("MO Print\n%d\n", m));
      for (int i = 1; i <= m; ++i) Put(Sprintf("%d\n", first + i));
      Put("\n");
    }
    Put("; PRINTING\n");
    Put("print\n");
    if (lattice) Put("distance matrix\n");
    else if (atoms < 30) {
      Put("hamiltonian\n");
      Put("wave function\n");
      Put("overlap matrix\n");
    } else Put("wave function\n");
    Put("end_print\n");
    if (!lattice) return;
    Put("; the k points\n");
    Put("k points\n");
    Put("; the number\n");
    Put(Sprintf("%d\n", kPointTotal));
    Put("; the k points and weights\n");
    for (const std::string& line : kPoints) Put(line + "\n");
  }
};

std::optional<Vector3> LabelPoint(std::string_view label) {
  if (label == "Gamma") return Vector3{0, 0, 0};
  if (label == "X") return Vector3{0.5, 0, 0};
  if (label == "Y") return Vector3{0, 0.5, 0};
  if (label == "Z") return Vector3{0, 0, 0.5};
  if (label == "L") return Vector3{0.5, 0.5, 0.5};
  if (label == "M") return Vector3{0.5, 0.5, 0};
  return std::nullopt;
}

// The labels that a segment from `start` may lead to, in the order of the choice.
std::vector<std::string_view> Continuations(std::string_view start) {
  if (start == "X") return {"M", "L", "Y", "Z", "Gamma"};
  if (start == "Y") return {"M", "L", "X", "Z", "Gamma"};
  if (start == "Z") return {"M", "L", "X", "Y", "Gamma"};
  if (start == "M") return {"X", "Y", "Z", "L", "Gamma"};
  if (start == "L") return {"X", "Y", "Z", "M", "Gamma"};
  if (start == "Gamma") return {"X", "Y", "Z", "L", "M"};
  return {};
}

}  // namespace

EhtKeptPieces FindKeptPieces(const std::vector<std::string>& textLines) {
  EhtKeptPieces kept;
  for (std::size_t i = 0; i < textLines.size(); ++i) {
    const std::string& line = textLines[i];
    if (line.starts_with("electrons")) {
      if (i + 1 < textLines.size()) kept.electronLine = textLines[++i];
    } else if (Contains(line, "; atoms")) {
      kept.atomBlock.push_back(line);
      while (i + 1 < textLines.size() && !Contains(textLines[i + 1], ";")) kept.atomBlock.push_back(textLines[++i]);
      ++i;  // the closing line
    }
  }
  return kept;
}

EhtControlStates EnabledControls(const EhtJobOptions& o) {
  EhtControlStates c;
  const bool lattice = o.system == EhtSystem::Lattice;
  const bool chosen = o.system != EhtSystem::None;
  if (chosen) {
    c.overlaps = true;
    c.input = true;
    c.geometry = o.system == EhtSystem::Molecular;
    c.dimension = lattice;
    c.band = lattice;
    c.kPoints = lattice;
    if (lattice && o.band) {
      c.pathChoices = 1;
      while (c.pathChoices < kEhtPathSegments && !o.path[c.pathChoices - 1].empty()) ++c.pathChoices;
      c.dos = true;
      c.coop = o.dos;
    }
    if (c.coop && o.coop) {
      c.coopCount = true;
      c.coopRows = std::clamp(o.coopCount, 0, kEhtCoopRows);
    }
  }
  c.calc = !Trim(o.overlaps).empty() && (o.system == EhtSystem::Molecular || !o.band || !o.path[0].empty());
  return c;
}

std::vector<std::string> FirstPathSegments() {
  return {"NO", "Gamma -> X", "X -> M", "M -> Y", "Y -> L", "L -> Gamma"};
}

std::vector<std::string> PathSegmentsAfter(const std::string& previous) {
  std::vector<std::string> items{"NO"};
  const std::size_t arrow = previous.find('>');
  if (arrow == std::string::npos) return items;
  const std::string end{Trim(std::string_view{previous}.substr(arrow + 1))};
  for (std::string_view next : Continuations(end)) items.push_back(end + " -> " + std::string{next});
  return items;
}

int AddSpecialPoint(const std::string& segment, int points, int ordinal, std::vector<std::string>& specialPoints,
                    std::vector<std::string>& kPoints) {
  if (points < 2) throw Error(Sprintf("A band segment needs at least 2 k points, not %d.", points));
  if (points > kEhtMostPointsPerLine)
    throw Error(Sprintf("A band segment takes at most %d k points, not %d.", kEhtMostPointsPerLine, points));
  const std::string_view text{segment};
  const std::string_view startLabel = text.substr(0, text.find(' '));
  const std::size_t lastBlank = text.rfind(' ');
  const std::string_view endLabel = lastBlank == text.npos ? text : text.substr(lastBlank + 1);
  const std::optional<Vector3> start = LabelPoint(startLabel), end = LabelPoint(endLabel);
  if (!start || !end) throw Error(Sprintf("The band segment \"%s\" names an unknown point.", segment));
  auto line = [](std::string_view label, const Vector3& p) {
    return Sprintf("%s %.1f %.1f %.1f", std::string{label}, p.x, p.y, p.z);
  };
  if (ordinal == 1) specialPoints.push_back(line(startLabel, *start));
  specialPoints.push_back(line(endLabel, *end));
  const Vector3 step = (*end - *start) / double(points - 1);
  for (int i = ordinal == 1 ? 0 : 1; i < points; ++i) {
    const Vector3 p = *start + step * double(i);
    kPoints.push_back(Sprintf("%f %f %f 1", p.x, p.y, p.z));
  }
  return ordinal == 1 ? points : points - 1;
}

std::vector<std::string> ComposeJob(const molData& record, const EhtJobOptions& options, const EhtKeptPieces& kept) {
  if (options.system == EhtSystem::None) return {};
  if (record.atoms.empty() && kept.atomBlock.empty()) throw Error("The structure has no atoms for a Hueckel job.");
  if (options.system == EhtSystem::Lattice && (options.dimension < 1 || options.dimension > 3))
    throw Error(Sprintf("A lattice has 1, 2 or 3 dimensions, not %d.", options.dimension));
  Composer composer{record, options, kept, {}, {}, 0, {}};
  composer.Put(";Job Title\n");
  composer.Put("TestJob from wxOsprey\n");
  if (options.system == EhtSystem::Molecular) composer.Molecule();
  else composer.Lattice();
  if (const std::vector<std::string>& missing = composer.counts.withoutParameters; !missing.empty())
    ShowMessage(
        Sprintf("There are no extended-Hueckel parameters for the element%s %s: the job counts no electrons "
                "for %s atoms, and Calc will refuse it.",
                missing.size() > 1 ? "s" : "", Join(missing, ", "), missing.size() > 1 ? "their" : "its"));
  return std::move(composer.out);
}

}  // namespace osprey
