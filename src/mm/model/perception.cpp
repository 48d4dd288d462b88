#include "mm/model/perception.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <tuple>

#include "base/neighbour_grid.h"

namespace osprey::mm {
namespace {

constexpr double kBondReach = 1.25;      // times the sum of the covalent radii

Vector3 PositionOf(const atom& a) {  // Angstrom
  const float* p = a.GetCRD(0);
  return Vector3{p[0] * 10.0, p[1] * 10.0, p[2] * 10.0};
}

int Z(const atom* a) { return a->el.GetAtomicNumber(); }
int Neighbours(const atom* a) { return static_cast<int>(a->cr_list.size()); }

bond* FindLink(const atom* a, const atom* b) {
  for (const connection& c : a->cr_list)
    if (c.partner == b) return c.link;
  return nullptr;
}

// The pi electrons a ring atom gives, or -1 when it cannot be part of an aromatic ring. A two-bonded oxygen or
// sulphur gives its lone pair, as furan's, or one electron as the cation of a pyrylium or thiopyrylium ring, as
// pyridine's nitrogen does; a two-bonded nitrogen with a negative charge (a tetrazolate's) its lone pair, as
// pyrrole's.
int PiElectrons(const atom* a) {
  const int q = a->formal_charge;
  switch (Z(a)) {
    case 6: return Neighbours(a) == 3 ? 1 - q : -1;
    case 7: return Neighbours(a) == 2 ? 1 - q : Neighbours(a) == 3 ? 2 - q : -1;
    case 8:
    case 16: return Neighbours(a) == 2 ? 2 - q : -1;
    default: return -1;
  }
}

}  // namespace

std::vector<std::vector<atom*>> SmallRings(model& m) {
  std::set<std::vector<atom*>> seen;
  std::vector<std::vector<atom*>> rings;
  std::vector<atom*> path;
  std::function<void(atom*)> walk = [&](atom* here) {
    if (path.size() > 7) return;
    for (const connection& c : here->cr_list) {
      atom* next = c.partner;
      if (next == path.front() && path.size() >= 5) {
        std::vector<atom*> key = path;
        std::sort(key.begin(), key.end());
        if (seen.insert(key).second) rings.push_back(path);
        continue;
      }
      if (path.size() == 7 || std::find(path.begin(), path.end(), next) != path.end()) continue;
      if (PiElectrons(next) < 0) continue;
      path.push_back(next);
      walk(next);
      path.pop_back();
    }
  };
  for (auto& start : m.atom_list) {
    if (PiElectrons(start.get()) < 0) continue;
    path = {start.get()};
    walk(start.get());
  }
  return rings;
}

std::vector<bond*> BondByDistances(model& m) {
  std::vector<Vector3> points;
  double largest = 0;
  for (const auto& a : m.atom_list) {
    points.push_back(PositionOf(*a));
    largest = std::max(largest, CovalentRadius(Z(a.get())));
  }
  std::vector<bond*> made;
  if (largest <= 0) return made;
  // A metal's bonds (those of an element other than H, B, C, N, O, Si, P, S and the halogens) come after every other
  // pair: a water beside a calcium ion keeps both its O-H, where the Ca-O took one of the oxygen's two bonds and left
  // a hydrogen without any.
  struct Candidate {
    bool metal;
    double ratio;
    int i, j;
  };
  auto metal = [](int z) { return MostBonds(z) >= 8; };  // the elements MostBonds does not name
  std::vector<Candidate> candidates;
  const NeighbourGrid grid(points, 2 * largest * kBondReach);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    const double ri = CovalentRadius(Z(m.atom_list[i].get()));
    if (ri <= 0) continue;
    grid.ForEachNear(points[i], [&](const NeighbourGrid::Neighbour& near) {
      if (near.index <= i) return;
      const double reach = ri + CovalentRadius(Z(m.atom_list[near.index].get()));
      const double d = near.offset.Length();
      if (d > 0.1 && d < kBondReach * reach)
        candidates.push_back({metal(Z(m.atom_list[i].get())) || metal(Z(m.atom_list[near.index].get())), d / reach, i,
                              near.index});
    });
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.metal, a.ratio) < std::tie(b.metal, b.ratio);
  });
  for (const Candidate& c : candidates) {
    atom* a = m.atom_list[c.i].get();
    atom* b = m.atom_list[c.j].get();
    // A chlorine, bromine or iodine takes up to four oxygens, as a perchlorate, bromate or periodate does: with one
    // bond, three of a perchlorate's oxygens were left without any.
    auto most = [](const atom* x, const atom* y) {
      const int z = Z(x);
      return (z == 17 || z == 35 || z == 53) && Z(y) == 8 ? 4 : MostBonds(z);
    };
    if (Neighbours(a) >= most(a, b) || Neighbours(b) >= most(b, a) || FindLink(a, b)) continue;
    made.push_back(&m.AddBond(bond(a, b, bondtype(kSingle))));
  }
  return made;
}

std::vector<std::vector<atom*>> AromaticRings(model& m) {
  const std::vector<std::vector<atom*>> small = SmallRings(m);
  // Whether the ring's pi electrons are 6 (or two rings' 10). An ion read without its charge (pyridinium,
  // imidazolium or pyrylium from an XYZ file) has one more or one fewer, and an atom that gives one electron
  // (a three-bonded carbon, a two-bonded nitrogen) is left with single bonds alone, for its valence found no
  // partner: such a ring, none of whose atoms has a formal charge, holds the ion's six or ten.
  auto holds = [](const std::set<const atom*>& atoms, int wanted) {
    int electrons = 0;
    bool charged = false, unpaired = false;
    for (const atom* a : atoms) {
      electrons += PiElectrons(a);
      charged = charged || a->formal_charge != 0;
      if (PiElectrons(a) == 1)
        unpaired = unpaired || std::all_of(a->cr_list.begin(), a->cr_list.end(), [](const connection& c) {
                     return c.link->bt.GetValue() == kSingle;
                   });
    }
    return electrons == wanted || (!charged && unpaired && std::abs(electrons - wanted) == 1);
  };
  // A ring of six pi electrons (the tropylium cation's seven-ring too), or two rings that share one bond and hold ten
  // between them, as naphthalene's: the six-ring of an imidazo[1,2-a]pyridine (zolpidem) or indolizine, whose
  // nitrogen at the fusion gives its lone pair to both rings, has seven of its own, and azulene's five- and
  // seven-ring five and seven. A neutral ring of seven never holds six.
  std::vector<bool> aromatic(small.size());
  for (std::size_t i = 0; i < small.size(); ++i) aromatic[i] = holds({small[i].begin(), small[i].end()}, 6);
  for (std::size_t i = 0; i < small.size(); ++i)
    for (std::size_t j = i + 1; j < small.size(); ++j) {
      if (aromatic[i] && aromatic[j]) continue;
      std::set<const atom*> both(small[i].begin(), small[i].end());
      both.insert(small[j].begin(), small[j].end());
      if (both.size() + 2 == small[i].size() + small[j].size() && holds(both, 10))
        aromatic[i] = aromatic[j] = true;
    }
  std::vector<std::vector<atom*>> rings;
  for (std::size_t i = 0; i < small.size(); ++i)
    if (aromatic[i]) rings.push_back(small[i]);
  std::set<const atom*> in_rings;
  for (const auto& ring : rings) in_rings.insert(ring.begin(), ring.end());
  std::vector<std::vector<atom*>> kept;
  for (const auto& ring : rings) {
    bool exocyclic = false;
    for (const atom* a : ring)
      for (const connection& c : a->cr_list)
        exocyclic = exocyclic || (c.link->bt.GetValue() == kDouble && !in_rings.contains(c.partner));
    if (!exocyclic) kept.push_back(ring);
  }
  return kept;
}

void PerceiveAromaticRings(model& m) {
  for (const auto& ring : AromaticRings(m))
    for (std::size_t i = 0; i < ring.size(); ++i)
      FindLink(ring[i], ring[(i + 1) % ring.size()])->bt = bondtype(kConjugated);
}

void ConjugateDelocalisedGroups(model& m) {
  for (auto& centre : m.atom_list) {
    const atom* x = centre.get();
    // A sulfonate's three S-O bonds, as a carboxylate's two C-O, and the two or more bare oxygens of a phosphate
    // or phosphonate anion.
    if ((Z(x) == 16 || Z(x) == 15) && Neighbours(x) == 4) {
      std::vector<bond*> oxygens;
      for (const connection& c : x->cr_list)
        if (Z(c.partner) == 8 && Neighbours(c.partner) == 1) oxygens.push_back(c.link);
      if (Z(x) == 16 ? oxygens.size() == 3 : oxygens.size() >= 2)
        for (bond* b : oxygens) b->bt = bondtype(kConjugated);
      continue;
    }
    if (Neighbours(x) != 3 || (Z(x) != 6 && Z(x) != 7)) continue;
    std::vector<bond*> oxygens, nitrogens;
    bool others_single = true;  // the bonds to anything but those nitrogens
    for (const connection& c : x->cr_list) {
      if (Z(c.partner) == 8 && Neighbours(c.partner) == 1) oxygens.push_back(c.link);
      if (Z(c.partner) == 7 && Neighbours(c.partner) == 3 && c.link->bt.GetValue() <= kDouble) {
        nitrogens.push_back(c.link);
      } else {
        others_single = others_single && c.link->bt.GetValue() == kSingle;
      }
    }
    if (oxygens.size() == 2) {
      for (bond* b : oxygens) b->bt = bondtype(kConjugated);
    } else if (Z(x) == 6 && others_single && nitrogens.size() >= 2) {
      for (bond* b : nitrogens) b->bt = bondtype(kConjugated);
    }
  }
}

}  // namespace osprey::mm
