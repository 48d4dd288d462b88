// The extended-Hueckel engine's report ("#EHT_OUTPUT version: 3"): the atoms, the lattice of a chain, slab or crystal,
// the energy, the orbitals with their occupations and coefficients, and the parameter and orbital block from which
// orbital surfaces are drawn. The engine writes text in pieces, so the report is first joined and split into lines.
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "preferences/elements.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

struct ReportAtom {
  std::string symbol;
  Vector3 position;
};

// "   3 C  1.390000 0.000000 0.000000" or, from a Z-matrix, "0003 C    1.3900 ...". Numbers are decimal.
std::optional<ReportAtom> AtomLine(std::string_view line) {
  const auto words = SplitWords(line);
  if (words.size() < 5 || !ParseInt(words[0])) return std::nullopt;
  const auto x = ParseDouble(words[2]), y = ParseDouble(words[3]), z = ParseDouble(words[4]);
  if (!x || !y || !z) return std::nullopt;
  return ReportAtom{ToUpper(words[1]), {*x, *y, *z}};
}

// One parsed orbital label: "C(  1) 2px" is atom 0, code 21.
struct OrbitalLabel {
  int atom = 0;
  std::optional<int> code;  // none for f orbitals
};

std::optional<int> KindOf(std::string_view kind) {
  static constexpr std::array<std::pair<std::string_view, int>, 9> kKinds{{{"s", 0},
                                                                           {"px", 1},
                                                                           {"py", 2},
                                                                           {"pz", 3},
                                                                           {"z2", 5},
                                                                           {"dx2y2", 6},
                                                                           {"dxy", 7},
                                                                           {"dxz", 8},
                                                                           {"dyz", 9}}};
  for (const auto& [name, code] : kKinds)
    if (kind == name) return code;
  return std::nullopt;
}

// The labels of a line, each with the offset just behind it.
std::vector<std::pair<OrbitalLabel, std::size_t>> Labels(std::string_view line) {
  std::vector<std::pair<OrbitalLabel, std::size_t>> labels;
  for (std::size_t open = line.find('('); open != line.npos; open = line.find('(', open + 1)) {
    const std::size_t close = line.find(')', open);
    if (close == line.npos) break;
    const std::optional<int> atom = ParseInt(Trim(line.substr(open + 1, close - open - 1)));
    std::size_t at = close + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t digits = at;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    std::size_t end = digits;
    while (end < line.size() && line[end] != ' ') ++end;
    const std::optional<int> n = ParseInt(line.substr(at, digits - at));
    if (!atom || !n) continue;
    // Atoms count from 1 and shells from 1 to 7; other numbers name nothing that a term could belong to.
    const std::optional<int> kind = *n >= 1 && *n <= 7 ? KindOf(line.substr(digits, end - digits)) : std::nullopt;
    OrbitalLabel label{*atom >= 1 ? *atom - 1 : -1, kind ? std::optional<int>{10 * *n + *kind} : std::nullopt};
    labels.emplace_back(label, end);
  }
  return labels;
}

class EhtReportReader {
 public:
  explicit EhtReportReader(ReaderContext& context) : context_{context} {
    std::string text;
    while (context.lines.ReadNextLine()) {
      text += context.lines.Line();
      text += '\n';
    }
    for (std::string_view line : Split(text, '\n')) lines_.emplace_back(line);
  }

  void Read() {
    ReadAtoms();
    if (atoms_.empty()) throw Error("The extended-Hueckel report lists no atoms.");
    ReadLattice();
    RefineCrystalPositions();
    ReadOrbitals();
    ReadMoBlock();
    Store();
  }

 private:
  // The atoms that follow a marker: an optional count line, then atom lines.
  std::vector<ReportAtom> AtomsAfter(std::size_t at) const {
    std::vector<ReportAtom> atoms;
    for (++at; at < lines_.size(); ++at) {
      const std::optional<ReportAtom> atom = AtomLine(lines_[at]);
      if (!atom) break;
      atoms.push_back(*atom);
    }
    return atoms;
  }

  std::optional<std::size_t> Last(std::string_view marker) const {
    for (std::size_t i = lines_.size(); i-- > 0;)
      if (Contains(lines_[i], marker)) return i;
    return std::nullopt;
  }

  void ReadAtoms() {
    std::optional<int> count;
    for (std::size_t i = 0; i + 1 < lines_.size() && !count; ++i)
      if (Contains(lines_[i], "# NUMBER OF ATOMS:")) count = ParseInt(Trim(lines_[i + 1]));
    // The cell's own positions come first; fragments print theirs after them.
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < lines_.size() && !best; ++i)
      if (Contains(lines_[i], "# ATOMIC POSITIONS")) best = i;
    bool walsh = false;
    for (std::string_view marker : {"# Positions of atoms from Z-matrix", "# Positions of atoms from crystal coordinates",
                                    "Atomic positions this Walsh Step"}) {
      const std::optional<std::size_t> at = Last(marker);
      if (at && (!best || *at > *best)) {
        best = at;
        walsh = marker.starts_with("Atomic positions");
        fromCrystal_ = marker.ends_with("crystal coordinates");
      }
    }
    if (count && *count < 0) throw Error(Sprintf("The report gives %d as its \"# NUMBER OF ATOMS\".", *count));
    if (!best) return;
    atoms_ = AtomsAfter(*best);
    if (count && atoms_.size() > std::size_t(*count)) atoms_.resize(*count);
    if (!walsh) AddFragments();
  }

  // "#Fragment Centered at atom n" (from 0), then the fragment's own positions, put about that atom.
  void AddFragments() {
    const std::size_t own = atoms_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!Contains(lines_[i], "#Fragment Centered at atom")) continue;
      const std::optional<int> centre = ParseInt(Trim(After(lines_[i], "atom")));
      if (!centre || *centre < 0 || *centre >= int(own))
        throw Error(Sprintf("A fragment of the report is centred on atom %d, which is not there.", centre.value_or(-1)));
      std::size_t at = i + 1;
      while (at < lines_.size() && !Contains(lines_[at], "# ATOMIC POSITIONS") && !Contains(lines_[at], "Z-Matrix"))
        ++at;
      if (at == lines_.size() || Contains(lines_[at], "Z-Matrix")) continue;
      for (ReportAtom atom : AtomsAfter(at)) {
        atom.position += atoms_[*centre].position;
        atoms_.push_back(atom);
      }
    }
  }

  // The file's place of lines_[index], which holds the file's lines as they are.
  Place PlaceOf(std::size_t index) const { return context_.PlaceOfLine(static_cast<std::int64_t>(index) + 1); }

  // Every word of `text`, a part of lines_[index], each of which must be a number: one that is none would move the
  // numbers after it into other columns.
  std::vector<double> Numbers(std::size_t index, std::string_view text, std::string_view what) const {
    std::vector<double> values;
    for (const std::string_view word : SplitWords(text)) values.push_back(Number(index, word, what));
    return values;
  }

  double Number(std::size_t index, std::string_view word, std::string_view what) const {
    const std::optional<double> value = ParseDouble(word);
    if (!value) throw Error{PlaceOf(index), NumberRefusal(what, word)};
    return *value;
  }

  double EnergyOf(std::size_t index) const {
    return Number(index, Tokens{After(lines_[index], ":")}.Next(), "The energy of the report");
  }

  void ReadLattice() {
    const std::optional<std::size_t> at = Last("#Dimensionality:");
    if (!at) return;
    const std::string_view given = Trim(After(lines_[*at], ":"));
    const std::optional<int> dimension = ParseInt(Tokens{given}.Next());
    if (!dimension) throw Error{PlaceOf(*at), NumberRefusal("The dimensionality of the report", given, true)};
    dimension_ = std::clamp(*dimension, 0, 3);
    if (dimension_ == 0) return;
    std::vector<Vector3> vectors;
    for (std::size_t i = *at + 1; i < lines_.size() && int(vectors.size()) < dimension_; ++i) {
      const std::string_view line = Trim(lines_[i]);
      if (!line.starts_with("(")) continue;
      const std::vector<double> v = Numbers(i, After(line, ")"), "A coordinate of a lattice vector");
      if (v.size() < 3) throw Error(Sprintf("A lattice vector of the report is cut off: \"%s\".", std::string{line}));
      vectors.push_back({v[0], v[1], v[2]});
    }
    if (int(vectors.size()) < dimension_) throw Error("The report announces more lattice vectors than it gives.");
    printedVectors_ = vectors;
    lattice_ = CompletedLattice(vectors);
  }

  // Positions from crystal coordinates are printed with four decimals, the fractions they come from with six and the
  // lattice vectors with six: where the fractions along the lattice vectors alone give the position (a crystal, or
  // a chain or slab whose atoms lie on its lattice), they replace the printed Cartesian values.
  void RefineCrystalPositions() {
    if (!fromCrystal_ || !lattice_) return;
    const std::optional<std::size_t> at = Last("# Crystallographic coordinates of atoms:");
    if (!at) return;
    const std::vector<ReportAtom> fractions = AtomsAfter(*at);
    const std::size_t count = std::min(fractions.size(), atoms_.size());
    for (std::size_t i = 0; i < count; ++i) {
      const Vector3& f = fractions[i].position;
      bool onLattice = true;
      for (int k = dimension_; k < 3; ++k) onLattice = onLattice && f[k] == 0;
      if (!onLattice || fractions[i].symbol != atoms_[i].symbol) continue;
      Vector3 p;
      for (int k = 0; k < dimension_; ++k) p += printedVectors_[k] * f[k];
      // A fraction that does not give the printed position (to its four decimals) is not used.
      if (p.DistanceTo(atoms_[i].position) < 2e-4) atoms_[i].position = p;
    }
  }

  // A chain or slab gets perpendicular vectors of 10 A in place of those it lacks.
  static Matrix3 CompletedLattice(std::vector<Vector3> v) {
    constexpr double kSpare = 10;
    if (v.size() == 1) {
      const Vector3 a = v[0].Normalized();
      const Vector3 axis = std::abs(a.x) < 0.9 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
      v.push_back(a.Cross(axis).Normalized() * kSpare);
    }
    if (v.size() == 2) v.push_back(v[0].Cross(v[1]).Normalized() * kSpare);
    return Matrix3{v[0], v[1], v[2]};
  }

  void ReadOrbitals() {
    const std::optional<std::size_t> table = Last("Energies (in eV)  and Occupation Numbers");
    if (!table) return;
    for (std::size_t i = *table + 1; i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      const std::size_t arrow = line.find(":--->");
      if (arrow == line.npos) break;
      // "1:--->  -34.0181  [2.000 Electrons]"
      MolecularOrbital orbital;
      orbital.energy = Number(i, Tokens{line.substr(arrow + 5)}.Next(), "The energy of an orbital");
      set_.orbitals.push_back(orbital);
      occupations_.push_back(std::abs(Number(i, Tokens{After(line, "[")}.Next(), "The occupation of an orbital")));
    }
    if (const auto energy = Last("Total_Energy:")) energy_ = EnergyOf(*energy);
    else if (const auto average = Last("#Average Energy:")) energy_ = EnergyOf(*average);
    for (std::size_t k = 0; k < occupations_.size(); ++k)
      if (occupations_[k] > 1e-6) set_.homo = int(k) + 1;
    if (set_.homo && *set_.homo < int(set_.orbitals.size())) set_.lumo = *set_.homo + 1;
    ReadCoefficients();
  }

  // "***> REAL:" then blocks of columns: with MOs in rows each block is headed by orbital labels, with AOs in rows by
  // MO numbers. The block ends at an empty line.
  void ReadCoefficients() {
    const std::optional<std::size_t> real = Last("***> REAL:");
    if (!real) return;
    std::size_t i = *real + 1;
    if (i >= lines_.size()) return;
    const bool moRows = Contains(lines_[i], "(");
    std::vector<OrbitalLabel> aoColumns;
    std::vector<int> moColumns;
    for (; i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      if (Trim(line).empty() || Trim(line).starts_with(";") || Trim(line).starts_with("#")) break;
      const auto labels = Labels(line);
      if (moRows && !labels.empty()) {
        aoColumns.clear();
        for (const auto& [label, end] : labels) aoColumns.push_back(label);
      } else if (moRows) {
        const std::vector<double> values = Numbers(i, line, "A coefficient");
        if (values.empty()) continue;
        for (std::size_t c = 0; c + 1 < values.size() && c < aoColumns.size(); ++c)
          AddTerm(MoIndex(values[0]), aoColumns[c], values[c + 1]);
      } else if (labels.empty()) {
        moColumns.clear();
        for (double v : Numbers(i, line, "The number of an orbital")) moColumns.push_back(MoIndex(v));
      } else {
        const std::vector<double> values = Numbers(i, line.substr(labels.front().second), "A coefficient");
        for (std::size_t c = 0; c < values.size() && c < moColumns.size(); ++c)
          AddTerm(moColumns[c], labels.front().first, values[c]);
      }
    }
  }

  // An orbital's number (from 1) as an index, or -1 when it names none of the listed orbitals.
  int MoIndex(double number) const {
    return number >= 1 && number <= double(set_.orbitals.size()) ? int(number) - 1 : -1;
  }

  void AddTerm(int mo, const OrbitalLabel& label, double coefficient) {
    if (mo < 0 || mo >= int(set_.orbitals.size()) || !label.code || coefficient == 0) return;
    if (label.atom < 0 || label.atom >= int(atoms_.size())) return;
    set_.orbitals[mo].terms.push_back({label.atom, *label.code, coefficient});
  }

  // "#begin_parms" to the end of the orbital blocks. Above 100 orbitals the blocks are picked by the descriptors.
  void ReadMoBlock() {
    const std::optional<std::size_t> begin = Last("#begin_parms");
    if (!begin) return;
    for (std::size_t i = *begin; i < lines_.size(); ++i) {
      moLines_.push_back(lines_[i] + "\n");
      if (Contains(lines_[i], "#end_mo")) lastMoLine_ = moLines_.size();
    }
    moLines_.resize(lastMoLine_);
  }

  void Store() {
    molData& record = context_.record;
    record.source.formatCode = Format::Eht;
    std::vector<AtomSite> sites;
    for (const ReportAtom& atom : atoms_) {
      const int element = atom.symbol.starts_with("&") ? 0 : context_.ElementOf(atom.symbol);
      sites.push_back({element, atom.position});
    }
    if (lattice_) {
      record.source.dataKind = Kind::Crystal;
      CellRecord cell{*lattice_};
      context_.SetCell(cell);
      for (const AtomSite& site : sites) context_.AddBaseAtom(site.element, cell.ToFractional(site.position));
    } else {
      record.source.dataKind = Kind::Molecule;
      context_.AddStep(sites);
    }
    if (energy_) {
      record.CurrentStep().energy1 = *energy_;
      record.values.hasEnergy1 = true;
      record.values.energy1Name = "Energy (eV)";
    }
    if (!lattice_ && !set_.orbitals.empty()) record.orbitalSets.push_back(std::move(set_));
    if (!lattice_) record.moLines = std::move(moLines_);
    context_.AddCountLines(atoms_.size());
  }

  ReaderContext& context_;
  std::vector<std::string> lines_;
  std::vector<ReportAtom> atoms_;
  int dimension_ = 0;
  std::optional<Matrix3> lattice_;
  std::vector<Vector3> printedVectors_;
  bool fromCrystal_ = false;
  OrbitalSet set_;
  std::vector<double> occupations_;
  std::optional<double> energy_;
  std::vector<std::string> moLines_;
  std::size_t lastMoLine_ = 0;
};

}  // namespace

void ReadEhtOutput(ReaderContext& context) { EhtReportReader{context}.Read(); }

}  // namespace osprey
