#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "mm/forcefield/tripos52_engine.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

atom& Add(model& m, int z, double x, double y = 0, double w = 0) {
  return m.AddAtom(atom(element(z), Position{float(x), float(y), float(w)}));
}
void Bond(model& m, atom& a, atom& b, int order = 1) { m.AddBond(bond(&a, &b, bondtype(order))); }

eng1_mm_tripos52_bp& Engine(model& m) {
  m.GetCurrentSetup().CreateEngine();
  auto* e = dynamic_cast<eng1_mm_tripos52_bp*>(m.GetCurrentSetup().GetCurrentEngine());
  EXPECT_NE(e, nullptr);
  CopyCRD(m, *e, 0);
  return *e;
}

TEST(TypingRules, ParseMatchAndPrint) {
  model m;
  atom& s = Add(m, 16, 0);
  for (int i = 0; i < 4; ++i) Bond(m, s, Add(m, 8, 0.1 * (i + 1)), i < 2 ? 2 : 1);
  EXPECT_TRUE(typerule("(=O,=O,-O,-O,vl=12)").Check(m, s, 0));
  EXPECT_FALSE(typerule("(=O,=O,=O)").Check(m, s, 0));
  EXPECT_TRUE(typerule("(nX=2)").Check(m, s, 0));
  EXPECT_TRUE(typerule("()").Check(m, s, 0));
  EXPECT_TRUE(typerule("-C").Check(m, s, 0));
  std::ostringstream out;
  out << typerule("(-N(-C(=O)),vl=2)") << " " << typerule("(fc=1)") << " " << typerule("([~*~*~*~*~*~])");
  EXPECT_EQ(out.str(), "-N(-C(=O)),vl=2 fc=+1 [~*~*~*~*~*~]");
  typerule nested("(-N(-C(=O)),vl=2)");
  EXPECT_EQ(nested.first, 2);
  // Broken texts are refused, never read past their end nor matched to every atom.
  for (const char* broken : {"(-C", "(vl", "(bQ=1)", "(-N(-C", "([-*?*", "(vl=2", "([C])"}) EXPECT_THROW(typerule{broken}, Error) << broken;
  EXPECT_FALSE(typerule("(-Xy)").warnings.empty());

  model rings;  // cyclopropane carbons against a cyclobutane's
  std::vector<atom*> c3, c4;
  for (int i = 0; i < 3; ++i) c3.push_back(&Add(rings, 6, i));
  for (int i = 0; i < 4; ++i) c4.push_back(&Add(rings, 6, 10 + i));
  for (int i = 0; i < 3; ++i) Bond(rings, *c3[i], *c3[(i + 1) % 3]);
  for (int i = 0; i < 4; ++i) Bond(rings, *c4[i], *c4[(i + 1) % 4]);
  typerule three("([-*?*-])"), four("([-*?*?*-])");
  EXPECT_TRUE(three.Check(rings, *c3[0], 0));
  EXPECT_FALSE(three.Check(rings, *c4[0], 0));
  EXPECT_TRUE(four.Check(rings, *c4[0], 0));
  EXPECT_FALSE(four.Check(rings, *c3[0], 0));
  for (auto& b : rings.bond_list) EXPECT_FALSE(b->flags[0] || b->flags[1] || b->flags[2]);
}

// Neighbour sub-rules take distinct bonds, and a nested list cannot walk back over the bond that led to it.
TEST(TypingRules, NeighboursTakeDistinctBondsAndUnknownSymbolsAreWildcards) {
  model m;
  // Formamide H2N-CH=O beside methylamine's H-N(-H)-CH3 and a CCl3F carbon.
  atom& n = Add(m, 7, 0);
  atom& amideH = Add(m, 1, -0.1);
  Bond(m, n, amideH);
  Bond(m, n, Add(m, 1, 0, 0.1));
  atom& carbonyl = Add(m, 6, 0.13);
  Bond(m, n, carbonyl);
  Bond(m, carbonyl, Add(m, 8, 0.25), 2);
  Bond(m, carbonyl, Add(m, 1, 0.13, 0.1));
  atom& amine = Add(m, 7, 5);
  atom& amineH = Add(m, 1, 4.9);
  Bond(m, amine, amineH);
  Bond(m, amine, Add(m, 1, 5, 0.1));
  Bond(m, amine, Add(m, 6, 5.15));
  atom& halo = Add(m, 6, 10);
  for (int z : {17, 17, 17, 9}) Bond(m, halo, Add(m, z, 10.1));
  const typerule amide("(-N(-C(=O)),vl=2)");
  EXPECT_TRUE(amide.Check(m, amideH, 0));
  EXPECT_FALSE(amide.Check(m, amineH, 0));
  // The nested "-H" may not use the N-H bond it came by: it needs the other hydrogen.
  EXPECT_FALSE(typerule("(-N(-H,-H))").Check(m, amideH, 0));
  EXPECT_TRUE(typerule("(-N(-H))").Check(m, amideH, 0));
  EXPECT_FALSE(typerule("(-N(-H,-H,-H))").Check(m, amineH, 0));
  EXPECT_TRUE(typerule("(=O,-N,-H)").Check(m, carbonyl, 0));
  EXPECT_FALSE(typerule("(=O,=O)").Check(m, carbonyl, 0));
  EXPECT_TRUE(typerule("(-*,-*,-*,-*)").Check(m, halo, 0));
  EXPECT_FALSE(typerule("(-*,-*,-*,-*,-*)").Check(m, halo, 0));
  EXPECT_TRUE(typerule("(-Cl,-Cl,-Cl,-F)").Check(m, halo, 0));
  EXPECT_FALSE(typerule("(-Cl,-Cl,-Cl,-Cl)").Check(m, halo, 0));
  EXPECT_TRUE(typerule("(nX=2,bS=4)").Check(m, halo, 0));  // at least two halogens
  EXPECT_FALSE(typerule("(nX=5)").Check(m, halo, 0));
  // A symbol no element has, or a bond no symbol names, is a wildcard, with the warning.
  const typerule unknown("(-Qq,-Qq,-Qq,-Qq)");
  ASSERT_EQ(unknown.warnings.size(), 4u);
  EXPECT_EQ(unknown.warnings[0], "WARNING !!! Unknown element Qq -> using wildcard instead...");
  EXPECT_TRUE(unknown.Check(m, halo, 0));
  const typerule bond("(xO)");
  ASSERT_EQ(bond.warnings.size(), 1u);
  EXPECT_EQ(bond.warnings[0], "WARNING !!! Unknown bondtype x -> using wildcard instead...");
  EXPECT_TRUE(bond.Check(m, carbonyl, 0));
  // A character outside ASCII is one code, "?": in UTF-8 or as a single byte of another encoding, it stands for one
  // neighbour of any element (a single bond suffices), not for one neighbour per byte.
  for (const char* text : {"(-\xC3\xA9)", "(-\xE9)"}) {
    const typerule narrowed(text);
    EXPECT_EQ(narrowed.sr_vector.size(), 1u) << text;
    EXPECT_TRUE(narrowed.Check(m, amideH, 0)) << text;
    ASSERT_EQ(narrowed.warnings.size(), 1u) << text;
    EXPECT_EQ(narrowed.warnings[0], "WARNING !!! Unknown element ? -> using wildcard instead...");
  }
  // Counts are read as whole decimal numbers, signs included.
  EXPECT_EQ(typerule("(vl=012)").sr_vector[0].value, 12);
  EXPECT_EQ(typerule("(fc=-1)").sr_vector[0].value, -1);
  for (auto& b : m.bond_list) EXPECT_FALSE(b->flags[0] || b->flags[1] || b->flags[2]);
}

TEST(TriposTables, TypingChargesAndLookups) {
  const tripos52_tables t = tripos52_tables::Builtin();
  EXPECT_EQ(t.atomtypes.size(), 39u);
  EXPECT_EQ(t.vdw.size(), 26u);
  EXPECT_EQ(t.charges.size(), 19u);
  for (const tripos52_atomtype& row : t.atomtypes)  // an unknown symbol would match any element or bond
    EXPECT_TRUE(row.rule.warnings.empty()) << TypeName(row.id) << ": " << row.rule.warnings.front();
  model water;
  atom& o = Add(water, 8, 0);
  atom& h1 = Add(water, 1, 0.096);
  atom& h2 = Add(water, 1, -0.024, 0.093);
  atom& si = Add(water, 14, 1);
  Bond(water, o, h1);
  Bond(water, o, h2);
  EXPECT_EQ(t.DoAtomTyping(water), 1);
  t.SetPartialCharges(water);
  EXPECT_DOUBLE_EQ(o.charge, -0.5);
  EXPECT_DOUBLE_EQ(h1.charge, 0.25);
  EXPECT_EQ(si.atmtp, -1);
  EXPECT_TRUE(si.IsSelected());
  EXPECT_FALSE(o.IsSelected());

  model methane;
  atom& c = Add(methane, 6, 0);
  for (int i = 0; i < 4; ++i) Bond(methane, c, Add(methane, 1, 0.1 * i + 0.1));
  t.DoAtomTyping(methane);
  t.SetPartialCharges(methane);
  for (auto& a : methane.atom_list) EXPECT_DOUBLE_EQ(a->charge, 0.0);
  EXPECT_EQ(c.atmtp, 0x0600);

  const BondParameters untyped_h = t.GetBondStretchParams(-1, 0x0100, bondtype(1));
  EXPECT_NEAR(untyped_h.r0, 0.1008, 1e-12);
  EXPECT_NEAR(untyped_h.k, 700.0 * 418.68, 1e-6);
  const BondParameters none = t.GetBondStretchParams(0x0900, 0x0900, bondtype(1));
  EXPECT_FALSE(none.found);
  EXPECT_DOUBLE_EQ(none.k, 209340.0);
  const AngleParameters brcbr = t.GetAngleBendParams(0x2300, 0x0601, 0x2300);
  EXPECT_NEAR(brcbr.theta0, std::numbers::pi * 120 / 180, 1e-12);
  EXPECT_NEAR(brcbr.k, 0.020 * 13744.5, 1e-9);
  EXPECT_FALSE(t.GetAngleBendParams(0x0100, -1, 0x0100).found);
  const TorsionParameters back = t.GetTorsionParams(0x0600, 0x0600, 0x0601, 0x0801, bondtype(1));
  EXPECT_NEAR(back.V, 0.7 * 4.1868, 1e-12);
  EXPECT_DOUBLE_EQ(back.n, -3.0);
  EXPECT_FALSE(t.GetTorsionParams(0x0600, 0x0600, 0x0601, 0x0801, bondtype(2)).found);
  atom ha(element(1)), hb(element(1));
  ha.atmtp = hb.atmtp = 0x0100;
  const PairParameters hh = t.GetVDWParams(ha, hb, false), hh14 = t.GetVDWParams(ha, hb, true);
  const double eps = 0.042 * 4.1868;
  EXPECT_NEAR(std::pow(hh.A, 12) / std::pow(0.3, 12), eps, 1e-5);
  EXPECT_NEAR(std::pow(hh14.A, 12) / std::pow(0.3, 12), eps / 2, 1e-5);
  std::ostringstream list;
  t.PrintAtomTypes(list);
  EXPECT_NE(list.str().find("1: 0x0100 (-*) \"general hydrogen\""), std::string::npos);
  EXPECT_NE(list.str().find("0x0f00"), std::string::npos);
  EXPECT_NE(list.str().find("39 entries."), std::string::npos);
}

// The order of the rows decides: the last matching atom-type row of an element, the first bond row of a key (an
// appended row with a built-in key never wins), and the first van der Waals row for a type that has none; an
// increment moves the same way whichever atom a bond names first, and each call adds it again.
TEST(TriposTables, RowOrderAndIncrements) {
  tripos52_tables t = tripos52_tables::Builtin();
  model m;
  atom& allene = Add(m, 6, 0);  // "(=*)" and the later "(=*,=*)" both match
  Bond(m, allene, Add(m, 6, 0.13), 2);
  Bond(m, allene, Add(m, 6, -0.13), 2);
  atom& aromatic = Add(m, 6, 5);  // "(-*)" and the later "(~*,~*)"
  Bond(m, aromatic, Add(m, 6, 5.14), 0);
  Bond(m, aromatic, Add(m, 6, 4.86), 0);
  Bond(m, aromatic, Add(m, 1, 5, 0.1));
  atom& fh = Add(m, 1, 10);
  atom& f = Add(m, 9, 10.09);
  Bond(m, fh, f);  // the hydrogen first: the row names the fluorine first
  atom& hf = Add(m, 1, 20);
  atom& f2 = Add(m, 9, 20.09);
  Bond(m, f2, hf);
  t.DoAtomTyping(m);
  EXPECT_EQ(allene.atmtp, 0x0602);
  EXPECT_EQ(aromatic.atmtp, 0x0603);
  t.SetPartialCharges(m);
  for (const atom* h : {&fh, &hf}) EXPECT_DOUBLE_EQ(h->charge, 0.5);
  for (const atom* x : {&f, &f2}) EXPECT_DOUBLE_EQ(x->charge, -0.5);
  t.SetPartialCharges(m);
  EXPECT_DOUBLE_EQ(f.charge, -1.0);
  EXPECT_DOUBLE_EQ(fh.charge, 1.0);

  atom odd(element(6)), h(element(1)), other(element(1));
  odd.atmtp = 0x0777, h.atmtp = other.atmtp = 0x0100;
  EXPECT_EQ(t.GetVDWParams(odd, h, false).A, t.GetVDWParams(other, h, false).A);
  t.AddBondStretch({{0x0600, 0x0600}, bondtype(1), 2.0, 100.0});
  EXPECT_NEAR(t.GetBondStretchParams(0x0600, 0x0600, bondtype(1)).r0, 0.154, 1e-12);
  t.AddBondStretch({{0x0E00, 0x0600}, bondtype(1), 1.87, 300.0});
  EXPECT_NEAR(t.GetBondStretchParams(0x0600, 0x0E00, bondtype(1)).r0, 0.187, 1e-12);
}

// What a built-in row does stands in its fields; its comment, where its source is cited, changes nothing.
TEST(TriposTables, RowsActByTheirFieldsNotTheirComments) {
  tripos52_tables t;
  ReadTriposRows(t, 2,
                 "0x0603 0x0800 0x0603 ?? 106.5 0.029  // in a five-ring; beside it: 133.4; constant: the default\n"
                 "0x0603 0x0800 0x0603 ?? 120.0 0.029\n"
                 "0xFFFF 0x0F00 0xFFFF ?? 98.5 0.029  // wildcards for: H C\n");
  EXPECT_NEAR(t.GetAngleBendParams(0x0603, 0x0800, 0x0603, false).theta0 * 180 / std::numbers::pi, 106.5, 1e-9);
  EXPECT_EQ(t.GetAngleBendParams(0x0603, 0x0800, 0x0603, false).default_constant, "");
  EXPECT_EQ(t.AngleBeside(0x0603, 0x0800, 0x0603), 0);
  EXPECT_EQ(t.GetAngleBendParams(0x0800, 0x0F00, 0x0600).borrowed, "");

  tripos52_tables f;
  ReadTriposRows(f, 1, "0x0600 0x0F00 S 1.843 500.0 k=default  // trimethylphosphine\n");
  ReadTriposRows(f, 2,
                 "0x0603 0x0800 0x0603 ?? 106.5 0.029 ring=5 k=default  // furan\n"
                 "0x0603 0x0800 0x0603 ?? 120.0 0.029  // diphenyl ether\n"
                 "0x0800 0x0603 0x0100 ?? 115.9 0.020 beside=133.4\n"
                 "0x0600 0x0F00 0x0600 ?? 104.0 0.020 centre=4 k=default\n"
                 "0xFFFF 0x0F00 0xFFFF ?? 98.5 0.029 for=H,C\n");
  EXPECT_EQ(f.GetBondStretchParams(0x0600, 0x0F00, bondtype(1)).default_constant, "bond C.3-P.3 S");
  EXPECT_NEAR(f.GetAngleBendParams(0x0603, 0x0800, 0x0603, false).theta0 * 180 / std::numbers::pi, 120.0, 1e-9);
  EXPECT_EQ(f.GetAngleBendParams(0x0603, 0x0800, 0x0603, true).default_constant, "angle C.ar-O.3-C.ar");
  EXPECT_EQ(f.AngleBeside(0x0800, 0x0603, 0x0100), 133.4);
  EXPECT_NEAR(f.GetAngleBendParams(0x0600, 0x0F00, 0x0600, false, 3).theta0 * 180 / std::numbers::pi, 98.5, 1e-9);
  EXPECT_EQ(f.GetAngleBendParams(0x0600, 0x0F00, 0x0600, false, 4).default_constant, "angle C.3-P.3-C.3 at 4 bonds");
  EXPECT_EQ(f.GetAngleBendParams(0x0800, 0x0F00, 0x0600, false, 3).borrowed, "angle *-P.3-* (set for H, C)");
  EXPECT_THAT([&] { ReadTriposRows(f, 2, "0xFFFF 0x0F00 0xFFFF ?? 98.5 0.029 wild=H\n"); },
              FailsWith("the field \"wild=H\""));
  EXPECT_THAT([&] { ReadTriposRows(f, 3, "0xFFFF 0x0600 0x0600 0xFFFF ?S? 0.161 +3.0 k=default\n"); },
              FailsWith("no field of its kind"));
}

// A bond row may ask for its first atom's number of bonds, whichever way round the bond is given, and for a
// three-membered ring with an apex of a given type; a bond that is no such one falls to the row without the field.
TEST(TriposTables, BondRowsServeTheirRingAndNumberOfBonds) {
  tripos52_tables t;
  ReadTriposRows(t, 1,
                 "0x0F00 0x0600 S 1.809 500.0 first=4 k=default\n"
                 "0x0600 0x0F00 S 1.843 500.0 k=default\n"
                 "0x0600 0x0600 S 1.466 500.0 ring=3 apex=0x0800\n"
                 "0x0600 0x0600 S 1.510 500.0 ring=3 k=default\n"
                 "0x0600 0x0600 S 1.540 633.6\n");
  auto length = [&](int t1, int t2, BondSite site) { return t.GetBondStretchParams(t1, t2, bondtype(1), site).r0; };
  EXPECT_NEAR(length(0x0F00, 0x0600, {{4, 4}}), 0.1809, 1e-12);
  EXPECT_NEAR(length(0x0600, 0x0F00, {{4, 4}}), 0.1809, 1e-12);
  EXPECT_NEAR(length(0x0600, 0x0F00, {{4, 3}}), 0.1843, 1e-12);  // the carbon's four bonds are not the phosphorus's
  EXPECT_NEAR(length(0x0600, 0x0F00, {}), 0.1843, 1e-12);
  EXPECT_EQ(t.GetBondStretchParams(0x0600, 0x0F00, bondtype(1), {{4, 4}}).default_constant,
            "bond P.3-C.3 S, P.3 of 4 bonds");
  EXPECT_NEAR(length(0x0600, 0x0600, {{4, 4}, 0x0800}), 0.1466, 1e-12);
  EXPECT_EQ(t.GetBondStretchParams(0x0600, 0x0600, bondtype(1), {{4, 4}, 0x0800}).default_constant, "");
  EXPECT_NEAR(length(0x0600, 0x0600, {{4, 4}, 0x0700}), 0.1510, 1e-12);
  EXPECT_EQ(t.GetBondStretchParams(0x0600, 0x0600, bondtype(1), {{4, 4}, 0x0700}).default_constant,
            "bond C.3-C.3 S in a three-ring");
  EXPECT_NEAR(length(0x0600, 0x0600, {{4, 4}}), 0.1540, 1e-12);
  EXPECT_EQ(tripos52_tables::Builtin()
                .GetBondStretchParams(0x0600, 0x0600, bondtype(1), {{4, 4}, 0x0600})
                .default_constant,
            "bond C.3-C.3 S in a three-ring with C.3");
  for (const char* row : {"0x0600 0x0600 S 1.466 500.0 apex=0x0800", "0x0600 0x0600 S 1.466 500.0 ring=4"})
    EXPECT_THAT([&] { ReadTriposRows(t, 1, row); }, FailsWith("no field of its kind"));
  EXPECT_THAT([&] { ReadTriposRows(t, 1, "0x0600 0x0600 S 1.466 500.0 first=four"); },
              FailsWith("\"four\" is not a whole number"));
  EXPECT_THAT([&] { ReadTriposRows(t, 2, "0x0600 0x0F00 0x0600 ?? 104.0 0.020 first=4\n"); },
              FailsWith("no field of its kind"));
}

// Written in the layout of a ".t52" file: an atom type for silicon, then its rows.
constexpr const char* kSilicon =
    "0x0E00 (-*) :general silicon\n"
    "comment line\n"
    "0x0E00 0x0100 S 1.480 400.0\n"
    "0x0E00 0x0600 S 1.870 300.0\n"
    "header\n"
    "\n"
    "0x0100 0x0E00 0x0100 ?? 109.5 0.020\n"
    "0x0100 0x0E00 0x0100 ?? 109.5 0.020 extra\n"
    "\n"
    "0xFFFF 0x0E00 0x0600 0xFFFF ?S? 0.200 +3.0 x\n"
    "\n"
    "0x0E00 2.10 0.402\n";

TEST(TriposTables, ParameterFilesExtendOnlyTheirCopy) {
  tripos52_tables t = tripos52_tables::Builtin();
  EXPECT_EQ(ReadTriposFile(kSilicon, "silicon.t52", t), "general silicon");
  EXPECT_EQ(t.atomtypes.size(), tripos52_tables::Standard().atomtypes.size() + 1);
  EXPECT_EQ(t.angles.size(), tripos52_tables::Standard().angles.size() + 1);  // the 7-token line is skipped
  EXPECT_EQ(t.torsions.size(), tripos52_tables::Standard().torsions.size() + 1);
  model silane;
  silane.tripos52 = &t;
  atom& si = Add(silane, 14, 0);
  for (int i = 0; i < 4; ++i) Bond(silane, si, Add(silane, 1, 0.14 * (i % 2 ? 1 : -1), i > 1 ? 0.05 : 0, 0));
  auto& e = Engine(silane);
  EXPECT_EQ(si.atmtp, 0x0E00);
  EXPECT_NEAR(e.bonded.bonds[0].r0, 0.148, 1e-12);  // the loaded exact row beats the built-in wildcard
  EXPECT_TRUE(e.missing.empty()) << e.missing.Text();
  // A loaded carbon type is used where its rule is the last that matches.
  tripos52_tables more = tripos52_tables::Builtin();
  ReadTriposFile("0x0604 (-*,-*,-*,-*) :special carbon\n\n", "carbon.t52", more);
  model methane;
  atom& c = Add(methane, 6, 0);
  for (int i = 0; i < 4; ++i) Bond(methane, c, Add(methane, 1, 0.1 + 0.1 * i));
  more.DoAtomTyping(methane);
  EXPECT_EQ(c.atmtp, 0x0604);
  // A file of another kind, or one line that is no row, refuses the whole file by its name and line.
  const struct {
    const char* text;
    const char* where;
  } refused[] = {
      {"", "empty.t52"},
      {"X this is not a tripos file\nIt holds prose.\n", "empty.t52, line 1"},
      {"0x0E01 (-C :broken rule\n", "empty.t52, line 1"},
      {"0x0001 (-*) :no element\n", "empty.t52, line 1"},
      {"0x0E00 (-*) :silicon\n\n0x0E00 0x0100 S 1.480 400.0\nthe bonds are these five\n", "empty.t52, line 4"},
      {"0x0E00 (-*) :silicon\n\n\n0x0100 0x0E00 0x0100 ?? 109.5 strong\n", "empty.t52, line 4"},
      {"0x0E00 (-*) :silicon\n\n\n\n\n0x0E00 2.10 0.402\n0x0E00 0x0100 S x\n", "empty.t52, line 7"},
      {"0x0E00 (-*) :silicon\n\n0x0E00 0x0100 S 1.480\n", "empty.t52, line 3: \"0x0E00 0x0100 S 1.480\" is cut short"},
  };
  const tripos52_tables before = more;
  for (const auto& [text, where] : refused) {
    EXPECT_THAT([&] { ReadTriposFile(text, "empty.t52", more); }, FailsWith(where)) << text;
    EXPECT_EQ(more.atomtypes.size(), before.atomtypes.size()) << text;
    EXPECT_EQ(more.bonds.size(), before.bonds.size()) << text;
    EXPECT_EQ(more.angles.size(), before.angles.size()) << text;
    EXPECT_EQ(more.vdw.size(), before.vdw.size()) << text;
  }
  // A line that holds a tab looks empty, and ends the bonds as an empty one does: the angle after it is no bond row.
  ReadTriposFile("0x0E00 (-*) :silicon\n\n0x0E00 0x0100 S 1.480 400.0\n\t\n0x0100 0x0E00 0x0100 ?? 109.5 0.02\n",
                 "tab.t52", more);
  EXPECT_EQ(more.bonds.size(), before.bonds.size() + 1);
  EXPECT_EQ(more.angles.size(), before.angles.size() + 1);
}

TEST(TriposEngine, HandChecks) {
  {  // C-C stretched by 0.1 A
    model m;
    atom& a = Add(m, 6, 0);
    atom& b = Add(m, 6, 0.164);
    Bond(m, a, b);
    auto& e = Engine(m);
    e.Compute(0, false);
    EXPECT_NEAR(e.energy_bt1, 26.53, 0.005);
  }
  {  // ethene twisted by 90 degrees
    model m;
    atom& c1 = Add(m, 6, -0.0667);
    atom& c2 = Add(m, 6, 0.0667);
    Bond(m, c1, c2, 2);
    const double s = 0.093, q = 0.054;
    for (int side : {-1, 1}) Bond(m, c1, Add(m, 1, -0.12, side * s, 0)), (void)q;
    for (int side : {-1, 1}) Bond(m, c2, Add(m, 1, 0.12, 0, side * s));
    auto& e = Engine(m);
    e.Compute(0, false);
    EXPECT_NEAR(e.energy_bt3, 418.68, 1e-6);
  }
}

// A distance constraint on a bonded pair takes the place of the bond's stretch: the term stays, with no force
// constant, the constraint knows its index, and only the constraint's walls act on the length.
TEST(TriposEngine, AConstraintOnABondReplacesItsStretch) {
  model m;
  atom& a = Add(m, 6, 0);
  atom& b = Add(m, 6, 0.164);
  Bond(m, a, b);
  DistanceConstraint dc(&b, &a);  // in the reverse order of the bond
  dc.type = 3, dc.mindist = 0.17f, dc.minFC = 1000, dc.maxdist = 0.2f, dc.maxFC = 1000;
  m.AddConstraint(dc);
  auto& e = Engine(m);
  ASSERT_EQ(e.bonded.bonds.size(), 1u);
  EXPECT_EQ(e.bonded.bonds[0].k, 0.0);
  ASSERT_EQ(e.dst_terms.size(), 1u);
  EXPECT_EQ(e.dst_terms[0].bt_index, 0);
  e.Compute(0, false);
  const double wall = 1000 * std::pow(double{0.164f} - double{0.17f}, 2);  // below the lower limit
  EXPECT_NEAR(e.energy_bt1, wall, 1e-6 * wall);
}

// The wall about the origin: 5000 (r - R)^2 beyond the solute radius, 12500 beyond the solvent radius for solvent
// atoms, counted with the bond stretches; and every pair that is not bonded, however far apart, as a Lennard-Jones
// well of depth eps at r* plus Coulomb, but for the one a distance constraint asks to skip. Three HCl molecules:
// a solute one beyond the wall, a solvent one at the same distance, and one whose chlorine sits on the wall.
TEST(TriposEngine, SphereWallAndPairsWithoutCutOff) {
  for (bool skip : {false, true}) {
    model m;
    m.use_boundary_potential = true;
    m.boundary_potential_radius1 = 2.0;
    m.boundary_potential_radius2 = 2.5;
    atom& solute = Add(m, 17, 2.1);
    Bond(m, solute, Add(m, 1, 2.1, 0.127));
    atom& solvent = Add(m, 17, -2.1);
    Bond(m, solvent, Add(m, 1, -2.1, -0.127));
    solvent.flags |= kSolvent;
    m.atom_list[3]->flags |= kSolvent;
    Bond(m, Add(m, 17, 0, 2.0), Add(m, 1, 0, 1.873));
    DistanceConstraint dc(&solute, &solvent);
    dc.skipNB = skip;
    m.AddConstraint(dc);
    auto& e = Engine(m);
    e.ComputeBT1(0);
    const double stretches = e.energy_bt1;
    e.Compute(0, false);
    const tripos52_tables& tables = tripos52_tables::Standard();
    double wall = 0, pairs = 0;
    for (std::size_t i = 0; i < m.atom_list.size(); ++i) {
      const atom& a = *m.atom_list[i];
      const float* x = a.GetCRD(0);
      const double r = std::hypot(double{x[0]}, double{x[1]}, double{x[2]});
      const bool in_solvent = a.flags & kSolvent;
      const double R = in_solvent ? 2.5 : 2.0, k = in_solvent ? 12500.0 : 5000.0;
      if (r >= R) wall += k * (r - R) * (r - R);
      for (std::size_t j = i + 1; j < m.atom_list.size(); ++j) {
        if (j == i + 1 && i % 2 == 0) continue;  // the molecule's own bond
        if (skip && i == 0 && j == 2) continue;
        const atom& b = *m.atom_list[j];
        const auto row = [&](const atom& z) {
          for (const auto& v : tables.vdw)
            if (v.type == z.atmtp) return v;
          ADD_FAILURE() << "no van der Waals row for " << z.atmtp;
          return tables.vdw.front();
        };
        const double eps = 4.1868 * std::sqrt(row(a).eps * row(b).eps), rstar = 0.1 * (row(a).r + row(b).r);
        const float* y = b.GetCRD(0);
        const double d = std::hypot(double{x[0]} - y[0], double{x[1]} - y[1], double{x[2]} - y[2]);
        pairs += eps * (std::pow(rstar / d, 12) - 2 * std::pow(rstar / d, 6)) + 138.9354518 * a.charge * b.charge / d;
      }
    }
    EXPECT_GT(wall, 50.0);  // the solute chlorine alone gives 5000 x 0.1^2
    EXPECT_NEAR(e.energy_bt1 - stretches, wall, 1e-9 * wall) << skip;
    EXPECT_EQ(e.pairs.Size(), skip ? 11u : 12u);
    EXPECT_NEAR(e.energy_nbt1a, pairs, 1e-5 * std::fabs(pairs)) << skip;
  }
}

// A substituent of one end of the central bond: its element, bond order and azimuth about the bond (degrees).
struct Substituent {
  int z, order;
  double azimuth;
};
struct BarrierCase {
  const char* molecule;
  int x, y;  // the central bond's atoms, x at the origin
  int x_type, y_type;
  double x_bend, y_bend;  // angle between a substituent and the central bond, degrees
  std::vector<Substituent> x_side, y_side;
  double low, high;       // turn of the y end at the minimum and at the top of the barrier, degrees
  double barrier;         // the measured gas-phase barrier the row's comment cites, kcal/mol
};

// The torsion energy of the molecule with its y end turned by `turn` degrees about the central bond.
double TorsionEnergy(const BarrierCase& c, double turn) {
  constexpr double kLength = 0.15, kSide = 0.105;  // nm
  const double deg = std::numbers::pi / 180;
  model m;
  atom& x = Add(m, c.x, 0);
  atom& y = Add(m, c.y, kLength);
  Bond(m, x, y);
  auto place = [&](atom& centre, double along, double bend, const Substituent& s, double extra) {
    const double a = bend * deg, psi = (s.azimuth + extra) * deg;
    Bond(m, centre, Add(m, s.z, centre.GetCRD(0)[0] + along * kSide * std::cos(a), kSide * std::sin(a) * std::cos(psi),
                        kSide * std::sin(a) * std::sin(psi)), s.order);
  };
  for (const Substituent& s : c.x_side) place(x, -1, c.x_bend, s, 0);
  for (const Substituent& s : c.y_side) place(y, 1, c.y_bend, s, turn);
  auto& e = Engine(m);
  EXPECT_EQ(x.atmtp, c.x_type) << c.molecule;
  EXPECT_EQ(y.atmtp, c.y_type) << c.molecule;
  EXPECT_TRUE(e.missing.torsions.empty()) << c.molecule << ": " << e.missing.Text();
  e.Compute(0, false);
  return e.energy_bt3;
}

// Each own torsion row, set from a rotation barrier, gives that barrier on its molecule: all torsions about the
// bond reach their top together, so the torsion energy rises by the whole barrier from the minimum to the top.
TEST(TriposEngine, OwnTorsionRowsGiveTheirBarriers) {
  const double sp3 = 180 - 109.47, sp2 = 60;
  const std::vector<Substituent> methyl{{1, 1, 0}, {1, 1, 120}, {1, 1, 240}};
  const BarrierCase cases[] = {
      {"ethane", 6, 6, 0x0600, 0x0600, sp3, sp3, methyl, methyl, 60, 0, 2.9},
      {"methanol", 6, 8, 0x0600, 0x0800, sp3, sp3, methyl, {{1, 1, 0}}, 60, 0, 1.07},
      {"methylamine", 6, 7, 0x0600, 0x0700, sp3, sp3, methyl, {{1, 1, 0}, {1, 1, 120}}, 60, 0, 1.98},
      {"methanethiol", 6, 16, 0x0600, 0x1000, sp3, sp3, methyl, {{1, 1, 0}}, 60, 0, 1.27},
      {"formamide", 6, 7, 0x0601, 0x0705, sp2, sp2, {{8, 2, 0}, {1, 1, 180}}, {{1, 1, 0}, {1, 1, 180}}, 0, 90, 16.0},
      // A methyl on an sp2 carbon: lowest with a C-H eclipsing the double bond.
      {"propene", 6, 6, 0x0600, 0x0601, sp3, sp2, methyl, {{6, 2, 0}, {1, 1, 180}}, 0, 60, 1.98},
      {"acetaldehyde", 6, 6, 0x0600, 0x0601, sp3, sp2, methyl, {{8, 2, 0}, {1, 1, 180}}, 0, 60, 1.16},
      {"acetone", 6, 6, 0x0600, 0x0601, sp3, sp2, methyl, {{8, 2, 0}, {6, 1, 180}}, 0, 60, 0.78},
  };
  for (const BarrierCase& c : cases) {
    const double barrier = TorsionEnergy(c, c.high) - TorsionEnergy(c, c.low);
    EXPECT_NEAR(barrier / 4.1868, c.barrier, 0.005) << c.molecule;
  }
}

// The log says once, when the engine is built, how many terms rest on the default constant beside a row's own
// length or angle or on the defaults of a term that no row covers, and which; a molecule with neither says
// nothing.
TEST(TriposEngine, LogNamesTheDefaults) {
  struct Logged : model {
    std::vector<std::string> lines;
    void PrintToLog(const std::string& text) override { lines.push_back(text); }
  };
  const std::vector<Substituent> methyl{{1, 1, 0}, {1, 1, 120}, {1, 1, 240}};
  auto logged = [&](int y, const std::vector<Substituent>& y_side) {
    Logged m;
    atom& c = Add(m, 6, 0);
    atom& other = Add(m, y, 0.15);
    Bond(m, c, other);
    for (const Substituent& s : methyl)
      Bond(m, c, Add(m, 1, -0.035, 0.099 * std::cos(s.azimuth * std::numbers::pi / 180), 0.099 * std::sin(s.azimuth * std::numbers::pi / 180)));
    for (const Substituent& s : y_side)
      Bond(m, other, Add(m, s.z, 0.185, 0.099 * std::cos(s.azimuth * std::numbers::pi / 180), 0.099 * std::sin(s.azimuth * std::numbers::pi / 180)));
    Engine(m);
    return m.lines;
  };
  EXPECT_TRUE(logged(6, methyl).empty());  // ethane: published and measured rows only
  // Methylamine: the C-N stretch and the angles at nitrogen have constants of their own (1044 cm-1, ammonia's bends).
  EXPECT_TRUE(logged(7, {{1, 1, 60}, {1, 1, 180}}).empty());
  // Methylammonium: the angles at the nitrogen have the ammonium ion's constant, but the C-N+ bond keeps its 1.49 A
  // with no constant of its own.
  const std::vector<std::string> ammonium = logged(7, {{1, 1, 60}, {1, 1, 180}, {1, 1, 300}});
  ASSERT_EQ(ammonium.size(), 1u);
  EXPECT_TRUE(ammonium[0].starts_with("Tripos 5.2: ")) << ammonium[0];
  EXPECT_NE(ammonium[0].find(" of 28 bonded terms rest on default parameters: "), std::string::npos) << ammonium[0];
  EXPECT_NE(ammonium[0].find("\nDefault constants for bond C.3-N.4 S (1)"), std::string::npos) << ammonium[0];
  EXPECT_EQ(ammonium[0].find("N.4-* ??"), std::string::npos) << ammonium[0];
  const std::vector<std::string> selane = logged(34, {{1, 1, 60}, {1, 1, 180}});
  ASSERT_EQ(selane.size(), 1u);
  EXPECT_NE(selane[0].find("Tripos 5.2: 10 of 21 bonded terms rest on default parameters: 0 take the default constant"), std::string::npos)
      << selane[0];
  EXPECT_NE(selane[0].find("\nDefault bond parameters for C.3-untyped (1)\n"), std::string::npos) << selane[0];
}

}  // namespace
}  // namespace osprey::mm
