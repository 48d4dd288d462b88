#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "mm/engine/boundary.h"
#include "mm/engine/setup1_mm.h"

namespace osprey::mm {
namespace {

atom& Add(model& m, int z, float x, float y = 0, float z_ = 0) {
  return m.AddAtom(atom(element(z), Position{x, y, z_}, static_cast<unsigned>(m.GetCRDSetCount())));
}

TEST(EngineElement, TableAndCharacters) {
  EXPECT_EQ(element("C").GetAtomicNumber(), 6);
  EXPECT_FLOAT_EQ(element("C").GetVDWRadius(), 0.17f);
  EXPECT_FLOAT_EQ(element("C").GetAtomicMass(), 12.011f);
  EXPECT_EQ(element("c").GetAtomicNumber(), -1);
  EXPECT_EQ(element("Uun").GetAtomicNumber(), 110);
  EXPECT_EQ(element("Du").GetAtomicNumber(), -1);
  EXPECT_STREQ(element(111).GetSymbol(), "Du");
  EXPECT_FLOAT_EQ(element(0).GetAtomicMass(), -1.0f);
  element e(110);
  e.Next();
  EXPECT_EQ(e.GetAtomicNumber(), 1);
  e.Previous();
  EXPECT_EQ(e.GetAtomicNumber(), 110);
  EXPECT_EQ(bondtype('%').GetValue(), -1);
  std::ostringstream out;
  out << bondtype(4) << " " << bondtype();
  EXPECT_EQ(out.str(), "quadruple ???");
  EXPECT_EQ(bondtype(4).GetSymbol1(), '%');
  EXPECT_EQ(bondtype(4).GetSymbol2(), 'Q');
  EXPECT_EQ(bondtype().GetSymbol1(), '-');
  bondtype t(3);
  t.Next();
  EXPECT_EQ(t.GetValue(), 0);
  t.Previous();
  EXPECT_EQ(t.GetValue(), 3);
}

TEST(EngineAtom, SetsCopiesAndIds) {
  atom a(element(6), Position{0.1f, 0.2f, 0.3f}, 3);
  EXPECT_FLOAT_EQ(a.GetCRD(2)[1], 0.2f);
  a.SetCRD(-1, 1, 1, 1);
  EXPECT_FLOAT_EQ(a.GetCRD(0)[0], 1.0f);
  EXPECT_FLOAT_EQ(a.GetCRD(2)[2], 1.0f);
  EXPECT_THROW(a.GetCRD(3), Error);
  EXPECT_THROW(atom(element(6), std::nullopt, 0), Error);
  EXPECT_DOUBLE_EQ(atom(element()).mass, -1.0);
  a.index = 4;
  a.id = {0, 1, 5};
  atom copy(a);
  EXPECT_EQ(copy.index, 4);
  EXPECT_EQ(copy.owner, nullptr);
  atom other(element(1));
  other.id = {0, 2, 0};
  EXPECT_TRUE(a.CompareIds(other));
  EXPECT_FALSE(other.CompareIds(a));
  EXPECT_FALSE(a.CompareIds(copy));
  atom b(element(1));
  EXPECT_TRUE(bond(&a, &b, bondtype(1)) == bond(&b, &a, bondtype(2)));
  chain_info chain(1, 4);
  EXPECT_EQ(chain.sequence1.size(), 5u);
  EXPECT_EQ(chain.sequence3.size(), 5u);
}

TEST(EngineModel, RemovingAnAtomTakesItsBondsAndConstraints) {
  model m;
  atom& a = Add(m, 6, 0);
  atom& b = Add(m, 6, 0.15f);
  atom& c = Add(m, 1, 0.25f);
  m.AddBond(bond(&a, &b, bondtype(1)));
  m.AddBond(bond(&b, &c, bondtype(1)));
  DistanceConstraint dc(&a, &b);
  m.AddConstraint(dc);
  DistanceConstraint reversed(&b, &a);
  reversed.type = 2;
  reversed.maxdist = 0.2f;
  m.AddConstraint(reversed);
  ASSERT_EQ(m.constr_D_list.size(), 1u);
  EXPECT_EQ(m.constr_D_list[0].type, 2);
  EXPECT_THROW(m.AddBond(bond(&a, &a, bondtype(1))), Error);
  EXPECT_THROW(m.AddConstraint(DistanceConstraint(&a, &a)), Error);
  m.RemoveAtom(1);
  EXPECT_EQ(m.GetAtomCount(), 2u);
  EXPECT_EQ(m.GetBondCount(), 0u);
  EXPECT_TRUE(m.constr_D_list.empty());
  EXPECT_EQ(m.atom_list[0]->index, 0);
  EXPECT_EQ(m.atom_list[1]->index, 1);
  EXPECT_TRUE(a.cr_list.empty() && c.cr_list.empty());
}

TEST(EngineModel, GroupsFollowTheFirstAtomAndSortStably) {
  model m;
  atom& o1 = Add(m, 8, 0);
  atom& o2 = Add(m, 8, 1);
  atom& h1a = Add(m, 1, 0.1f);
  atom& h2a = Add(m, 1, 1.1f);
  atom& h1b = Add(m, 1, -0.1f);
  atom& h2b = Add(m, 1, 0.9f);
  for (auto [x, y] : {std::pair{&o1, &h1a}, {&o2, &h2a}, {&o1, &h1b}, {&o2, &h2b}}) m.AddBond(bond(x, y, bondtype(1)));
  m.UpdateGroups();
  EXPECT_EQ(o1.id[0], 0);
  EXPECT_EQ(h1b.id[0], 0);
  EXPECT_EQ(o2.id[0], 1);
  EXPECT_EQ(m.nmol, 2);
  m.SortGroupsPlain();
  std::vector<atom*> order;
  for (auto& a : m.atom_list) order.push_back(a.get());
  EXPECT_EQ(order, (std::vector<atom*>{&o1, &h1a, &h1b, &o2, &h2a, &h2b}));
  EXPECT_EQ(m.atom_list[3]->index, 3);
  EXPECT_EQ(m.GetRangeInModel(0, 1).first, 3u);
  EXPECT_TRUE(m.GetRangeInModel(1, 3).empty());
  m.SortGroups(false);
  ASSERT_TRUE(m.ref_civ.has_value());
  EXPECT_TRUE(m.ref_civ->empty());
  m.RemoveBond(0);
  EXPECT_FALSE(m.IsGroupsClean());
  EXPECT_FALSE(m.ref_civ.has_value());
  model fresh;
  EXPECT_THROW(fresh.SortGroupsPlain(), Error);
}

TEST(EngineSetup, TablesAndHiddenAtoms) {
  model m;
  atom& o = Add(m, 8, 0);
  atom& h1 = Add(m, 1, 0.1f);
  atom& h2 = Add(m, 1, 0, 0.1f);
  m.AddBond(bond(&o, &h1, bondtype(1)));
  m.AddBond(bond(&o, &h2, bondtype(1)));
  setup& s = m.GetCurrentSetup();
  s.UpdateSetupInfo();
  EXPECT_EQ(s.atom_count, 3);
  EXPECT_EQ(s.mm_atom_count, 3);
  EXPECT_EQ(s.mm_bond_count, 2);
  EXPECT_EQ(s.qm_atom_count + s.sf_atom_count + s.boundary_bond_count, 0);
  EXPECT_EQ(h2.setup_index, 2);
  EXPECT_EQ(s.GetClassName(), "allmm");
  EXPECT_EQ(s.CreateEngineByIndex(4), nullptr);
  Add(m, 1, 1);
  EXPECT_FALSE(s.tables_ready);
}

TEST(EngineCoordinates, CentreAndOrient) {
  model m;
  atom& a = Add(m, 6, 1);
  atom& b = Add(m, 6, 3);
  m.CenterCRDSet0(true);
  EXPECT_FLOAT_EQ(a.GetCRD(0)[0], -1.0f);
  EXPECT_FLOAT_EQ(b.GetCRD(0)[0], 1.0f);
  a.SetCRD(0, 1, 0, 0);
  b.SetCRD(0, 3, 0, 0);
  b.flags |= kHidden;
  m.CenterCRDSet0(false);
  EXPECT_FLOAT_EQ(a.GetCRD(0)[0], 0.5f);
  EXPECT_FLOAT_EQ(b.GetCRD(0)[0], 3.0f);
  EXPECT_THROW(m.CopyCRDSet(0, 1), Error);
  EXPECT_TRUE(m.GetCRDSetVisible(0));

  // An atom on -x has no rotation axis onto +x: it turns half a revolution, never to NaN.
  for (Position start : {Position{0, 0, 2}, Position{-2, 0, 0}}) {
    model one;
    atom& c = Add(one, 6, start[0], start[1], start[2]);
    std::array<float, 3> extents{};
    one.OrientCRDSet(0, true, &extents);
    EXPECT_NEAR(c.GetCRD(0)[0], 2.0f, 1e-6);
    EXPECT_NEAR(c.GetCRD(0)[1], 0.0f, 1e-6);
    EXPECT_NEAR(extents[0], 2.0f, 1e-6);
    EXPECT_NEAR(extents[2], 0.0f, 1e-6);
  }
  model two;
  atom& far = Add(two, 6, 3);
  atom& side = Add(two, 6, 1, -1, 0);
  two.OrientCRDSet(0, true, nullptr);
  EXPECT_NEAR(far.GetCRD(0)[0], 3.0f, 1e-6);
  EXPECT_NEAR(side.GetCRD(0)[1], 1.0f, 1e-6);  // -y turned onto +y about x
  EXPECT_NEAR(side.GetCRD(0)[2], 0.0f, 1e-6);

  // A set pushed, popped and pushed again (as every conformer search does) reaches an atom added in between.
  two.PushCRDSets(1);
  two.PopCRDSets(1);
  atom& late = Add(two, 8, 0.5f);
  two.PushCRDSets(1);
  two.CopyCRDSet(0, 1);
  EXPECT_FLOAT_EQ(late.GetCRD(1)[0], 0.5f);
  // ... and a set pushed again starts at zero, not at what the popped set held.
  two.PopCRDSets(1);
  two.PushCRDSets(1);
  for (const auto& a : two.atom_list)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a->GetCRD(1)[k], 0.0f);
}

// A bare MM engine to see the base's tables.
class BareEngine : public eng1_mm {
 public:
  explicit BareEngine(setup& s) : engine(s, 1) {}
  void ComputeBT1(int) override { energy_bt1 = 1; }
  void ComputeBT2(int) override { energy_bt2 = 2; }
  void ComputeBT3(int) override {}
  void ComputeBT4(int) override {}
  void ComputeNBT1(int) override { energy_nbt1a = 4; }
  bool SetTorsionConstraint(atom*, atom*, atom*, atom*, double, double, bool) override { return false; }
};

TEST(EngineBase, NeighbourListsOfEthaneAndPointValues) {
  model m;
  atom& c1 = Add(m, 6, 0);
  atom& c2 = Add(m, 6, 0.15f);
  std::vector<atom*> h;
  for (int i = 0; i < 6; ++i) h.push_back(&Add(m, 1, i < 3 ? -0.05f : 0.2f, 0.1f * (i % 3), 0.05f));
  m.AddBond(bond(&c1, &c2, bondtype(1)));
  for (int i = 0; i < 6; ++i) m.AddBond(bond(i < 3 ? &c1 : &c2, h[i], bondtype(1)));
  setup& s = m.GetCurrentSetup();
  s.UpdateSetupInfo();
  BareEngine e(s);
  EXPECT_EQ(e.start_12_13[1] - e.start_12_13[0], 7);
  EXPECT_EQ(e.start_14[1] - e.start_14[0], 0);
  const int hi = h[0]->setup_index;
  EXPECT_EQ(e.start_12_13[hi + 1] - e.start_12_13[hi], 4);
  ASSERT_EQ(e.start_14[hi + 1] - e.start_14[hi], 3);
  for (int k = e.start_14[hi]; k < e.start_14[hi + 1]; ++k) EXPECT_GE(e.list_14[k]->setup_index, h[3]->setup_index);
  e.Compute(1, false);
  EXPECT_DOUBLE_EQ(e.energy, 7.0);
  // The gradient listing: a line a coordinate, and a pause after each line of the fifth atom only.
  std::ostringstream listing;
  std::istringstream answers("1 2 3 4");
  e.CheckGradient(listing, &answers);
  const std::string lines = listing.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 24);
  EXPECT_NE(lines.find("4z a = 0 n = 0\n"), std::string::npos);
  int left = 0;
  answers >> left;
  EXPECT_EQ(left, 4);

  model single;
  atom& ion = Add(single, 11, 0);
  ion.charge = 1.0;
  single.GetCurrentSetup().UpdateSetupInfo();
  BareEngine p(single.GetCurrentSetup());
  CopyCRD(single, p, 0);
  const float at[3] = {0.1f, 0, 0};
  float field[3];
  EXPECT_NEAR(p.GetESP(at, field), 1390.31737488, 0.01);
  EXPECT_GT(field[0], 0);
  const float origin[3] = {0, 0, 0};
  EXPECT_FLOAT_EQ(p.GetESP(origin, nullptr), 1.0e35f);
}

TEST(EngineBase, EnergyComponentStoreAndBoundarySamplers) {
  model m;
  m.use_ecomp = true;
  m.AddEnergyComponentGroup("one");
  EXPECT_EQ(m.AddEnergyComponentGroup("two"), 2);
  EXPECT_EQ(m.AddEnergyComponentGroup(std::nullopt), -1);
  Add(m, 6, 0);
  m.GetCurrentSetup().UpdateSetupInfo();
  BareEngine e(m.GetCurrentSetup());
  EXPECT_EQ(e.ecomp_entry_count, 6);
  e.ecomp_CountCycle();
  e.ecomp_AddStoreGroups({1, 1, 2}, 0, 3.0);
  EXPECT_DOUBLE_EQ(e.ecomp_ReadStore(2, 1, 0), 3.0);
  e.ecomp_AddStoreGroups({0, 1, 2}, 1, 3.0);
  EXPECT_DOUBLE_EQ(e.ecomp_ReadStore(0, 2, 1), 1.0);
  EXPECT_THROW(e.ecomp_AddStore(3, 0, 0, 1.0), Error);

  struct Walled : BareEngine, engine_bp {
    explicit Walled(setup& s) : engine(s, 1), BareEngine(s) {}
  };
  m.use_boundary_potential = true;
  m.boundary_potential_radius2 = 1.0;
  m.GetCurrentSetup().UpdateSetupInfo();
  Walled w(m.GetCurrentSetup());
  number_density_evaluator linear(w, true, 2);
  EXPECT_DOUBLE_EQ(linear.upper_limits[0], 0.5);
  EXPECT_NEAR(linear.class_volumes[1], 4.1887902047863905 * 0.875, 1e-12);
  number_density_evaluator equal(w, false, 2);
  EXPECT_NEAR(equal.upper_limits[0], std::cbrt(0.5), 1e-12);
  EXPECT_NEAR(equal.upper_limits[1], 1.0, 1e-12);
  EXPECT_THROW(radial_density_function_evaluator(w, 4, 0.2, 1.0, -1, 0), Error);  // no number density yet
  w.nd_eval = std::make_unique<number_density_evaluator>(w, true, 2);
  radial_density_function_evaluator rdf(w, 4, 0.2, 1.0, -1, 0);
  EXPECT_NEAR(rdf.upper_limits[0], 0.4, 1e-12);
  EXPECT_NEAR(rdf.class_volumes[0], 4.1887902047863905 * (0.064 - 0.008), 1e-12);
}

TEST(EngineBase, PeriodicMoleculesMoveBackOneBoxAtATime) {
  model m;
  for (int w = 0; w < 2; ++w) {
    atom& o = Add(m, 8, w == 0 ? 1.2f : 3.5f);
    atom& h1 = Add(m, 1, w == 0 ? 1.3f : 3.6f);
    atom& h2 = Add(m, 1, w == 0 ? 1.1f : 3.4f);
    m.AddBond(bond(&o, &h1, bondtype(1)));
    m.AddBond(bond(&o, &h2, bondtype(1)));
  }
  m.GetCurrentSetup().UpdateSetupInfo();
  struct Boxed : BareEngine, engine_pbc {
    explicit Boxed(setup& s) : engine(s, 1), BareEngine(s) {}
  };
  EXPECT_THROW(Boxed{m.GetCurrentSetup()}, Error);
  m.UpdateGroups();
  m.SortGroupsPlain();
  m.GetCurrentSetup().UpdateSetupInfo();
  Boxed b(m.GetCurrentSetup());
  EXPECT_EQ(b.num_mol, 2);
  EXPECT_EQ(b.mrange, (std::vector<int>{0, 3, 6}));
  CopyCRD(m, b, 0);
  b.CheckLocations();
  EXPECT_NEAR(b.crd[0], -0.8, 1e-6);
  EXPECT_NEAR(b.crd[9], 1.5, 1e-6);
}

}  // namespace
}  // namespace osprey::mm
