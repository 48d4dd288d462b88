#include "mm/run/structure.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <unordered_map>

#include "base/numbers.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/z_matrix.h"
#include "mm/engine/setup.h"
#include "mm/forcefield/tripos52_engine.h"
#include "mm/model/perception.h"
#include "mm/run/intcrd.h"
#include "base/typed_numbers.h"

namespace osprey::mm {
namespace {

int Element(const atom* a) { return a->el.GetAtomicNumber(); }

// Whether the nitrogen is the middle one of an azide, R-N=N+=N-: two neighbours, both nitrogens, one of them with
// no other neighbour.
bool AzideMiddle(const atom& n) {
  if (Element(&n) != 7 || n.cr_list.size() != 2) return false;
  int ends = 0;
  for (const connection& c : n.cr_list) {
    if (Element(c.partner) != 7) return false;
    ends += c.partner->cr_list.size() == 1;
  }
  return ends >= 1;
}

constexpr double kIsonitrileReach = 0.122;  // nm: between an isonitrile's N#C, 1.17 A, and a C=N, 1.28

double Length(const atom& a, const atom& b) {
  double sum = 0;
  for (int k = 0; k < 3; ++k) sum += (a.GetCRD(0)[k] - b.GetCRD(0)[k]) * (a.GetCRD(0)[k] - b.GetCRD(0)[k]);
  return std::sqrt(sum);
}

constexpr double kDiazoReach = 0.135;  // nm: between a diazo compound's C=N, 1.30 A, and a diazonium's C-N, 1.39

// Whether the nitrogen is the middle one of a diazo compound or diazonium ion, R2C=N+=N- or Ar-N+#N: two
// neighbours, a carbon and a nitrogen with no other neighbour. Diazomethane's C=N is 1.300 A (microwave spectrum),
// benzenediazonium's C-N 1.385 A (its tetrafluoroborate's crystal structure).
bool DiazoMiddle(const atom& n) {
  if (Element(&n) != 7 || n.cr_list.size() != 2) return false;
  const atom *a = n.cr_list[0].partner, *b = n.cr_list[1].partner;
  if (Element(a) != 6) std::swap(a, b);
  return Element(a) == 6 && Element(b) == 7 && b->cr_list.size() == 1;
}

// Whether a diazo or diazonium nitrogen's carbon is double-bonded to it, as a diazo compound's, by its length.
bool DiazoDouble(const atom& middle) {
  const atom* c = middle.cr_list[Element(middle.cr_list[0].partner) == 6 ? 0 : 1].partner;
  return Length(middle, *c) < kDiazoReach;
}

constexpr double kYlideReach = 0.172;  // nm: between an ylide's P=C, 1.66 A, and a phosphonium's P-C, 1.80

// Whether a phosphorus of four neighbours has a double bond to give: to a neighbour other than carbon and hydrogen
// (the oxygen, sulphur or nitrogen of a phosphate, a phosphine oxide or sulfide, an iminophosphorane), or to a carbon as near as an ylide's P=C
// (Ph3P=CH2 1.66 A, X-ray). A phosphonium's four P-C bonds are single, as tetraphenylphosphonium's 1.80 A.
bool PhosphorusDoubleBond(const atom& p) {
  for (const connection& c : p.cr_list) {
    const int z = Element(c.partner);
    if (z != 1 && z != 6) return true;
    if (z == 6 && Length(p, *c.partner) < kYlideReach) return true;
  }
  return false;
}

// Whether the nitrogen is that of an open-chain N-oxide, R2C=N+(R)-O- or RN=N+(R)-O- (a nitrone, an azoxy
// compound): three neighbours, one of them an oxygen bonded to it alone, the others no such oxygen (a nitro group
// has two), and no bond in a ring. A ring's N-oxide (of pyridine) keeps its ring's bonds as they are.
bool NOxideNitrogen(const atom& n) {
  if (Element(&n) != 7 || n.cr_list.size() != 3) return false;
  int oxygens = 0;
  for (const connection& c : n.cr_list) oxygens += Element(c.partner) == 8 && c.partner->cr_list.size() == 1;
  if (oxygens != 1) return false;
  for (const connection& c : n.cr_list)
    if (BondInRing(*c.link)) return false;
  return true;
}

// A formal charge moves a nitrogen, oxygen or sulphur's valence with it (ammonium 4, alkoxide 1) and takes one
// from a carbon's. A sulphur with three or four neighbours is that of a sulfoxide or sulfone (valence 4 or 6), a
// phosphorus with four that of a phosphate or phosphine oxide (5), or of a phosphonium (4) where
// it has no such bond to give. An azide's nitrogens, which a file without
// charges leaves neutral, take those of R-N=N+=N- (3, 4 and 2): with 3 each they could not all be bonded, and the
// first nitrogen took a double bond from its ring or chain (phenyl azide lost its aromatic ring). So too a diazo
// compound's, R2C=N+=N- (4 and 2), and a diazonium's, Ar-N+#N (4 and 3): the end nitrogen was left with a single
// bond, or the N#N with a double one.
// An open-chain N-oxide's, which a file without charges leaves neutral, take those of N+-O- (4 and 1): a nitrone's
// nitrogen had no valence for its C=N, which a phenyl ring beside it then took, leaving the ring a carbon of single
// bonds.
int Valence(const atom& a) {
  const int q = a.formal_charge;
  const int n = static_cast<int>(a.cr_list.size());
  switch (a.el.GetAtomicNumber()) {
    case 6: return 4 - std::abs(q);
    case 7:
      if (q == 0 && AzideMiddle(a)) return 4;
      if (q == 0 && n == 1 && AzideMiddle(*a.cr_list[0].partner)) return 2;
      if (q == 0 && DiazoMiddle(a)) return 4;
      if (q == 0 && n == 1 && DiazoMiddle(*a.cr_list[0].partner)) return DiazoDouble(*a.cr_list[0].partner) ? 2 : 3;
      if (q == 0 && NOxideNitrogen(a)) return 4;
      return 3 + q;
    case 8: return q == 0 && n == 1 && NOxideNitrogen(*a.cr_list[0].partner) ? 1 : 2 + q;
    case 15: return n == 4 ? (PhosphorusDoubleBond(a) ? 5 : 4) : 3;
    case 16: return (n >= 3 ? 2 * n - 2 : 2) + q;
    default: return 0;
  }
}

// The valence an atom's bonds leave it.
int Spare(const atom& a) {
  int used = 0;
  for (const connection& c : a.cr_list) {
    const int code = c.link->bt.GetValue();
    used += code == kDouble ? 2 : code == kTriple ? 3 : 1;
  }
  return Valence(a) - used;
}

// Raises single bonds made from distances where both atoms have valence to spare: a bond that is the only choice
// of one of its atoms first, then the shortest. Each atom sees only its own few bonds, so this is linear.
void OrderBonds(const std::vector<bond*>& guessed) {
  std::unordered_map<const atom*, int> spare;
  std::unordered_map<const atom*, std::vector<bond*>> own;
  for (bond* b : guessed)
    for (const atom* end : b->atmr) {
      own[end].push_back(b);
      if (!spare.contains(end)) spare[end] = Spare(*end);
    }
  // An isonitrile's end carbon, bonded to its nitrogen alone and as near as a nitrile's (1.17 A against C=N's
  // 1.28), is triple-bonded to it: with the nitrogen's valence of 3 it would be left a C=N.
  for (bond* b : guessed) {
    atom *c = b->atmr[0], *n = b->atmr[1];
    if (c->el.GetAtomicNumber() != 6) std::swap(c, n);
    if (c->el.GetAtomicNumber() != 6 || n->el.GetAtomicNumber() != 7 || c->cr_list.size() != 1 ||
        n->cr_list.size() != 2 || b->bt.GetValue() != kSingle || Length(*c, *n) > kIsonitrileReach)
      continue;
    b->bt = bondtype(kTriple);
    spare[c] = spare[n] = 0;
  }
  auto open = [&](const bond* b) {
    return b->bt.GetValue() != kTriple && spare[b->atmr[0]] > 0 && spare[b->atmr[1]] > 0;
  };
  // The carbon of an amidinium or guanidinium read without its charge: two or more of its neighbours are
  // nitrogens of three bonds with no valence to spare. Its own spare valence is the ion's charge, shared by those
  // nitrogens; its one open bond (benzamidinium's to its ring) is not thereby forced.
  auto cation_centre = [&](const atom* a) {
    if (Element(a) != 6 || a->cr_list.size() != 3) return false;
    int saturated = 0;
    for (const connection& c : a->cr_list)
      saturated += Element(c.partner) == 7 && c.partner->cr_list.size() == 3 && c.partner->formal_charge == 0 &&
                   spare[c.partner] == 0;
    return saturated >= 2;
  };
  // The one open bond of an atom, when it has exactly one.
  auto only_choice = [&](const atom* a) -> bond* {
    if (cation_centre(a)) return nullptr;
    bond* found = nullptr;
    for (bond* b : own[a])
      if (open(b)) {
        if (found) return nullptr;
        found = b;
      }
    return found;
  };
  std::vector<bond*> by_length = guessed;
  std::stable_sort(by_length.begin(), by_length.end(), [](const bond* a, const bond* b) {
    return Length(*a->atmr[0], *a->atmr[1]) < Length(*b->atmr[0], *b->atmr[1]);
  });
  std::vector<const atom*> check;
  for (bond* b : guessed) check.insert(check.end(), {b->atmr[0], b->atmr[1]});
  std::size_t shortest = 0;
  for (;;) {
    bond* chosen = nullptr;
    while (!chosen && !check.empty()) {
      const atom* a = check.back();
      check.pop_back();
      chosen = only_choice(a);
    }
    if (!chosen) {
      while (shortest < by_length.size() && !open(by_length[shortest])) ++shortest;
      if (shortest == by_length.size()) return;
      chosen = by_length[shortest];
    }
    chosen->bt = bondtype(chosen->bt.GetValue() == kSingle ? kDouble : kTriple);
    // Atoms whose choices may have narrowed: the two ends' partners along guessed bonds, and the ends themselves.
    for (atom* end : chosen->atmr) {
      --spare[end];
      for (bond* b : own[end]) check.insert(check.end(), {b->atmr[0], b->atmr[1]});
    }
  }
}

// An ion read without its charge has an odd number of atoms to pair, and one is left without its double bond. The
// ordering may put the last pair across the bond between two rings and leave the odd atom in one of them: a
// flavylium's pyrylium ring and its phenyl, or 2,2'-bipyridinium's two rings, then had an exocyclic C=C each and
// lost their aromatic carbons. Such a double bond between two rings that share no ring is made single again and
// the ordering goes on from there; the change is kept where no more atoms are left unpaired and more atoms stand
// in aromatic rings (a C=C that truly joins two rings, as indigo's, leaves two atoms unpaired and stays).
void UnpairRingLinks(model& m, const std::vector<bond*>& guessed) {
  auto unpaired = [&] {
    std::set<const atom*> left;
    for (const bond* b : guessed)
      for (const atom* end : b->atmr)
        if (Spare(*end) > 0) left.insert(end);
    return left.size();
  };
  std::size_t left = unpaired();
  if (left == 0) return;
  const std::vector<std::vector<atom*>> rings = SmallRings(m);
  std::unordered_map<const atom*, std::set<std::size_t>> ring_of;
  for (std::size_t r = 0; r < rings.size(); ++r)
    for (const atom* a : rings[r]) ring_of[a].insert(r);
  auto aromatic_atoms = [&] {
    std::set<const atom*> atoms;
    for (const auto& ring : AromaticRings(m)) atoms.insert(ring.begin(), ring.end());
    return atoms.size();
  };
  std::size_t aromatic = aromatic_atoms();
  for (bond* link : guessed) {
    if (link->bt.GetValue() != kDouble) continue;
    const auto x = ring_of.find(link->atmr[0]), y = ring_of.find(link->atmr[1]);
    if (x == ring_of.end() || y == ring_of.end() ||
        std::any_of(x->second.begin(), x->second.end(), [&](std::size_t r) { return y->second.contains(r); }))
      continue;
    std::vector<int> before;
    for (const bond* b : guessed) before.push_back(b->bt.GetValue());
    link->bt = bondtype(kSingle);
    std::vector<bond*> others;
    for (bond* b : guessed)
      if (b != link) others.push_back(b);
    OrderBonds(others);
    const std::size_t now_left = unpaired(), now_aromatic = aromatic_atoms();
    if (now_left <= left && now_aromatic > aromatic) {
      left = now_left;
      aromatic = now_aromatic;
      continue;
    }
    for (std::size_t k = 0; k < guessed.size(); ++k) guessed[k]->bt = bondtype(before[k]);
  }
}

// A three-bonded carbon that the ordering and the aromatic rings left with single bonds alone, beside a three-bonded
// nitrogen whose bonds are all single, is an iminium's or amidinium's C=N+, whose charge the file did not give:
// the nearest such nitrogen takes the double bond (an iminium's carbon was typed C.3, its nitrogen N.3). A ring's
// carbon is the ring's, which holds the charge (a 2-aminothiazolium's ring stays aromatic).
void RaiseIminiums(const std::vector<bond*>& guessed) {
  auto all_single = [](const atom* a) {
    return std::all_of(a->cr_list.begin(), a->cr_list.end(),
                       [](const connection& c) { return c.link->bt.GetValue() == kSingle; });
  };
  std::vector<bond*> by_length = guessed;
  std::stable_sort(by_length.begin(), by_length.end(), [](const bond* a, const bond* b) {
    return Length(*a->atmr[0], *a->atmr[1]) < Length(*b->atmr[0], *b->atmr[1]);
  });
  for (bond* b : by_length) {
    atom *c = b->atmr[0], *n = b->atmr[1];
    if (Element(c) != 6) std::swap(c, n);
    if (Element(c) != 6 || Element(n) != 7 || c->cr_list.size() != 3 || n->cr_list.size() != 3 ||
        c->formal_charge != 0 || n->formal_charge != 0 || !all_single(c) || !all_single(n))
      continue;
    b->bt = bondtype(kDouble);
  }
}

// A sulphur or phosphorus oxide that the file gives in its charge-separated form, S+-O- or P+-O- (a sulfone as
// [S+2]([O-])[O-], as some programs write it), has its S=O or P=O: each such bond is made double and its two
// charges cancelled. Typed as written, a sulfone was a thioether with two alkoxide oxygens, S+2 and O-1.
void JoinChargeSeparatedOxides(model& m) {
  for (const auto& x : m.atom_list) {
    if (Element(x.get()) != 15 && Element(x.get()) != 16) continue;
    for (const connection& c : x->cr_list) {
      atom* o = c.partner;
      if (x->formal_charge <= 0) break;
      if (Element(o) != 8 || o->cr_list.size() != 1 || o->formal_charge != -1 || c.link->bt.GetValue() != kSingle)
        continue;
      c.link->bt = bondtype(kDouble);
      --x->formal_charge;
      o->formal_charge = 0;
    }
  }
}

bondtype EngineBondType(BondType type) {
  switch (type) {
    case BondType::Double: return bondtype(kDouble);
    case BondType::Triple: return bondtype(kTriple);
    case BondType::Quadruple: return bondtype(kQuadruple);
    case BondType::Conjugated: return bondtype(kConjugated);
    default: return bondtype(kSingle);
  }
}

}  // namespace

BuiltModel BuildModel(const molData& record, const ElementTable&) {
  BuiltModel built{.engine_model = std::make_unique<model>()};
  model& m = *built.engine_model;
  if (record.cell) ShowMessage("The cell is ignored: the atoms are computed as a free cluster.");
  const int frame = record.Frame();
  std::unordered_map<int, atom*> by_id;
  // A MOL or CML file's charges are formal charges, whole numbers on the atoms that carry them.
  const bool formal = record.values.hasCharge1 && record.values.charge1Name == "Formal charge";
  {
    ChangeBatch batch(m);
    m.atom_list.reserve(record.atoms.size());
    for (const AtomRecord& a : record.atoms) {
      if (a.IsGhost()) continue;
      const Vector3 p = a.GetPosition(frame);
      atom& added = m.AddAtom(atom(element(a.element), Position{float(p.x / 10), float(p.y / 10), float(p.z / 10)},
                                   static_cast<unsigned>(m.GetCRDSetCount())));
      if (const double q = a.GetCharge(frame); formal && std::fabs(q) <= 8)
        added.formal_charge = static_cast<int>(std::lround(q));
      by_id[static_cast<int>(a.id)] = &added;
      built.atoms.push_back(a.id);
    }
    // The bonds the file or the user gave keep their orders. Those the view made from distances follow the
    // element radii of the preferences and may join the far corners of a small ring: when the file gives no
    // bonds, the force field finds its own, limited by each atom's valence, and orders them by the valences.
    if (!record.steps.empty())
      for (const BondRecord& b : record.CurrentStep().bonds) {
        if (static_cast<int>(b.type) <= 0 || b.type == BondType::Hydrogen || !b.shown) continue;
        if (b.dynamic && !record.bondsFromFile) continue;
        auto i = by_id.find(static_cast<int>(b.atom1)), j = by_id.find(static_cast<int>(b.atom2));
        if (i == by_id.end() || j == by_id.end() || i->second == j->second) continue;
        if (std::any_of(i->second->cr_list.begin(), i->second->cr_list.end(),
                        [&](const connection& c) { return c.partner == j->second; }))
          continue;
        m.AddBond(bond(i->second, j->second, EngineBondType(b.type)));
      }
    JoinChargeSeparatedOxides(m);
    std::vector<bond*> guessed;
    if (!record.bondsFromFile) {
      guessed = BondByDistances(m);
      built.bonds_from_distances = static_cast<int>(guessed.size());
      OrderBonds(guessed);
      UnpairRingLinks(m, guessed);
    }
    PerceiveAromaticRings(m);
    if (!record.bondsFromFile) RaiseIminiums(guessed);
    ConjugateDelocalisedGroups(m);
  }
  m.GetCurrentSetup().UpdateSetupInfo();
  return built;
}

EnergyResult CalcEnergy(model& m) {
  m.DoEnergy();
  EnergyResult result;
  engine* e = m.GetCurrentSetup().GetCurrentEngine();
  if (!e) return result;
  result.has_engine = true;
  result.energy = e->energy;
  if (const auto* tripos = dynamic_cast<const eng1_mm_tripos52_bt*>(e)) {
    result.missing = tripos->MissingLines();
    result.default_terms = tripos->DefaultTerms();
    result.terms = static_cast<int>(tripos->bonded.bonds.size() + tripos->bonded.angles.size() +
                                    tripos->bonded.torsions.size());
    result.message = tripos->DefaultsMessage();
  }
  return result;
}

std::string MadeBondsMessage(const molData& record, const BuiltModel& built) {
  int shown = 0;
  if (!record.steps.empty())
    for (const BondRecord& b : record.CurrentStep().bonds) shown += static_cast<int>(b.type) > 0 && b.shown;
  if (built.bonds_from_distances == 0 || shown > 0) return "";
  return Sprintf("The file gives no bonds and the view shows none: the force field made %d bonds of its own from "
                 "distances. Action > Goodies > Calculate Bonds draws bonds in the view.",
                 built.bonds_from_distances);
}

EnergyResult StoreEnergy(molData& record, model& m) {
  const EnergyResult result = CalcEnergy(m);
  if (!result.has_engine || record.steps.empty()) return result;
  record.CurrentStep().energy1 = result.energy;
  record.values.hasEnergy1 = true;
  return result;
}

void AppendFrames(molData& record, const BuiltModel& built, const std::vector<Frame>& frames) {
  if (frames.empty()) return;
  const int from = record.Frame();
  std::unordered_map<int, int> index;
  for (std::size_t k = 0; k < built.atoms.size(); ++k) index[static_cast<int>(built.atoms[k])] = static_cast<int>(k);
  const StepData current = record.CurrentStep();
  // The frames of a run may be moved as a whole (an optimisation puts the first atom at the origin); ghosts, which
  // take no part in the run, follow the centre of the atoms that do, so that they keep their place in the molecule.
  auto centre_of_run = [&](int frame, const Frame* f) {
    Vector3 sum{};
    int count = 0;
    for (const AtomRecord& a : record.atoms)
      if (auto it = index.find(static_cast<int>(a.id)); it != index.end()) {
        const auto& p = f ? f->positions[it->second] : std::array<double, 3>{};
        sum += f ? Vector3{p[0], p[1], p[2]} : a.GetPosition(frame);
        ++count;
      }
    return count ? sum / count : sum;
  };
  int previous = from;
  for (const Frame& f : frames) {
    StepData& step = record.AddStep();
    step = current;
    step.energy1 = f.energy;
    step.temperature = f.temperature;
    const int frame = record.NumberOfSteps() - 1;
    // A frame with a position that is no usable number (a run that blew up) is refused whole: the step goes again,
    // so that no step shows only the atoms placed before the bad one.
    try {
      const Vector3 shift = centre_of_run(frame, &f) - centre_of_run(previous, nullptr);
      for (AtomRecord& a : record.atoms) {
        auto it = index.find(static_cast<int>(a.id));
        if (it == index.end()) {
          a.SetPosition(frame, a.GetPosition(previous) + shift);
          continue;
        }
        const auto& p = f.positions[it->second];
        a.SetPosition(frame, Vector3{p[0], p[1], p[2]});
      }
    } catch (...) {
      record.TruncateSteps(frame);
      record.SelectStep(previous + 1);
      throw;
    }
    previous = frame;
  }
  record.values.hasEnergy1 = true;
  if (record.values.energy1Name.empty()) record.values.energy1Name = "E (kJ/mol)";
  record.stepCount = record.NumberOfSteps();
}

std::optional<std::pair<double, double>> ParseScanRange(const std::string& cell) {
  const std::size_t dash = cell.find('-');
  if (dash == std::string::npos || dash == 0) return std::nullopt;
  const std::optional<double> from = ReadTypedNumber(cell.substr(0, dash)), to = ReadTypedNumber(cell.substr(dash + 1));
  if (!from || !to) return std::nullopt;
  return std::pair{*from, *to};
}

std::optional<ScanRequest> FindScanRange(const std::vector<std::array<std::string, 3>>& cells, ScanRequest request) {
  for (std::size_t v = 1; v < cells.size(); ++v)
    for (std::size_t c = 0; c < 3 && c < v; ++c)
      if (const auto range = ParseScanRange(cells[v][c])) {
        request.line = static_cast<int>(v);
        request.coordinate = static_cast<ScanCoordinate>(c);
        std::tie(request.start, request.end) = *range;
        return request;
      }
  return std::nullopt;
}

std::array<std::string, 3> ScanCells(const ZMatrixLine& line, int row) {
  std::array<std::string, 3> cells;
  if (row >= 1) cells[0] = Sprintf("%.4f", line.distance.value);
  if (row >= 2) cells[1] = Sprintf("%.2f", line.angle.value);
  if (row >= 3) cells[2] = Sprintf("%.2f", line.dihedral.value);
  return cells;
}

void MeasureCurrentZMatrix(molData& record) {
  if (!record.CurrentZMatrix()) return;
  ZMatrix& lines = record.zMatrices[record.currentZMatrix];
  const ZMatrixLine first = lines.empty() ? ZMatrixLine{} : lines[0];
  lines = MeasureZMatrix(record, lines);
  if (!lines.empty()) lines[0] = first;  // the first line's place is left alone
}

void PlaceZMatrixAtoms(molData& record) {
  const ZMatrix* lines = record.CurrentZMatrix();
  if (!lines) return;
  const std::vector<Vector3> positions = ZMatrixToCartesian(*lines);
  std::unordered_map<AtomId, std::size_t> row;
  for (std::size_t i = 0; i < lines->size(); ++i) row[(*lines)[i].atom] = i;
  const int frame = record.Frame();
  for (AtomRecord& a : record.atoms)
    if (auto it = row.find(a.id); it != row.end() && it->second < positions.size())
      a.SetPosition(frame, positions[it->second]);
}

ScanResult ScanEnergy(molData& record, const ElementTable& elements, const ScanRequest& request,
                      const tripos52_tables* tables) {
  const ZMatrix* current = record.CurrentZMatrix();
  if (!current || current->size() < 2) throw Error("Found no Parameter to vary!");
  if (request.steps < 2) throw Error("Number of steps to calc lower than 2 doesn't make sense!");
  if (request.line < 1 || request.line >= static_cast<int>(current->size()) ||
      (request.coordinate == ScanCoordinate::Angle && request.line < 2) ||
      (request.coordinate == ScanCoordinate::Dihedral && request.line < 3))
    throw Error("Found no Parameter to vary!");
  ScanResult result;
  result.axis_label = request.coordinate == ScanCoordinate::Distance ? "Distance (A)"
                      : request.coordinate == ScanCoordinate::Angle  ? "Angle (Deg)"
                                                                     : "Dihedral (Deg)";
  ZMatrix lines = *current;
  std::unordered_map<AtomId, std::size_t> row;
  for (std::size_t i = 0; i < lines.size(); ++i) row[lines[i].atom] = i;
  molData work = record;
  std::set<std::string> logged;
  const auto log = [&](const std::string& text) {
    if (!logged.insert(text).second) return;
    if (request.log) {
      request.log(text);
    } else {
      std::cerr << text << std::endl;
    }
  };
  const double step = (request.end - request.start) / request.steps;
  for (int k = 0; k <= request.steps; ++k) {
    const double value = request.start + k * step;
    ZMatrixLine& line = lines[request.line];
    (request.coordinate == ScanCoordinate::Distance ? line.distance
     : request.coordinate == ScanCoordinate::Angle  ? line.angle
                                                    : line.dihedral).value = value;
    const std::vector<Vector3> positions = ZMatrixToCartesian(lines);
    molData& target = request.visualize ? record : work;
    if (request.visualize) {
      // A copy of the step shown, which is the last new one after the first point: atoms that no line places keep
      // where they are in it.
      const int from = target.Frame();
      StepData copy = target.CurrentStep();
      target.AddStep() = copy;
      for (AtomRecord& a : target.atoms) a.SetPosition(target.Frame(), a.GetPosition(from));
    }
    for (AtomRecord& a : target.atoms)
      if (auto it = row.find(a.id); it != row.end() && it->second < positions.size())
        a.SetPosition(target.Frame(), positions[it->second]);
    BuiltModel built = BuildModel(target, elements);
    built.engine_model->tripos52 = tables;
    built.engine_model->log = log;
    const EnergyResult energy = CalcEnergy(*built.engine_model);
    if (request.visualize) target.CurrentStep().energy1 = energy.energy;
    result.values.push_back(value);
    result.energies.push_back(energy.energy);
  }
  record.zMatrices[record.currentZMatrix] = lines;  // the line keeps the end value
  if (request.visualize) {
    record.values.hasEnergy1 = true;
    record.values.energy1Name = "E(MM)";
  } else {
    // The step shown takes the last point: its geometry and, with it, its energy.
    const int frame = record.Frame();
    for (AtomRecord& a : record.atoms)
      if (row.contains(a.id)) a.SetPosition(frame, work.atoms.Find(a.id)->GetPosition(frame));
    record.CurrentStep().energy1 = result.energies.back();
    record.values.hasEnergy1 = true;
  }
  return result;
}

}  // namespace osprey::mm
