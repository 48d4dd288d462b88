#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include "base/text.h"
#include "mm/model/hydrogens.h"
#include "mm/protein/secondary_structure.h"
#include "mm/protein/sequence_builder.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

constexpr const char* kAminoAcids20 = "ARNDCQEGHILKMFPSTWYV";

void BuildChain(model& m, const sequencebuilder& builder, const std::string& sequence, RandomGenerator& random,
                std::optional<std::pair<float, float>> phi_psi = std::nullopt) {
  sb_chain_descriptor d(true);
  for (char c : sequence) {
    d.AddRes1(c);
    if (phi_psi) {
      d.AddTorsion(kPhi, phi_psi->first * std::numbers::pi_v<float> / 180);
      d.AddTorsion(kPsi, phi_psi->second * std::numbers::pi_v<float> / 180);
    }
  }
  builder.Build(m, d, true, random);
  m.SortGroups(false);
}

std::string Sequence(const chain_info& c) { return c.sequence1.substr(0, static_cast<std::size_t>(c.length)); }

// Element counts of the atoms of every residue of chain 0, as "residue symbol count ..." lines.
std::string ResidueFormulas(const model& m) {
  std::map<int, std::map<std::string, int>> counts;
  for (const auto& a : m.atom_list)
    if (a->id[1] == 0) ++counts[a->id[2]][a->el.GetSymbol()];
  std::string text;
  for (const auto& [residue, elements] : counts) {
    text += std::to_string(residue);
    for (const auto& [symbol, n] : elements) text += Sprintf(" %s %d", symbol, n);
    text += "\n";
  }
  return text;
}

TEST(SequenceBuilder, AminoAcidsBuildAndIdentifyWithGemmisFormulas) {
  RandomGenerator random(3);
  model m;
  BuildChain(m, AminoAcidBuilder(), kAminoAcids20, random);
  ASSERT_EQ(m.ref_civ->size(), 1u);
  const chain_info& chain = m.ref_civ->front();
  EXPECT_EQ(chain.type, kAminoAcids);
  EXPECT_EQ(Sequence(chain), kAminoAcids20);
  EXPECT_EQ(chain.sequence3[14], "PRO");
  // Every atom, hydrogens included, belongs to a residue; every alpha carbon is L (positive N, C, CB volume).
  for (const auto& a : m.atom_list) EXPECT_GE(a->id[2], 0);
  for (int r = 0; r < 20; ++r) {
    const atom_range residue = m.GetRange(2, m.GetRangeInModel(1, 0), r);
    const atom *n = m.FindAtomByBuilderId(residue, 0x00), *ca = m.FindAtomByBuilderId(residue, 0x01),
               *c = m.FindAtomByBuilderId(residue, 0x02), *cb = m.FindAtomByBuilderId(residue, 0x20);
    ASSERT_TRUE(n && ca && c);
    if (kAminoAcids20[r] == 'G') continue;
    ASSERT_TRUE(cb);
    float u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k)
      u[k] = n->GetCRD(0)[k] - ca->GetCRD(0)[k], v[k] = c->GetCRD(0)[k] - ca->GetCRD(0)[k],
      w[k] = cb->GetCRD(0)[k] - ca->GetCRD(0)[k];
    const float volume = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
    EXPECT_GT(volume, 0) << kAminoAcids20[r];
  }
  // gemmi's table of free residues, less the water of each peptide bond, with the charges of the templates: the
  // chain ends are NH3+ and COO-, ASP and GLU are charged, HIS is neutral (gemmi's ARG, LYS and HIS are cations).
  RunPython(R"(
import gemmi, sys
seq = sys.argv[1]
names = dict(zip('ARNDCQEGHILKMFPSTWYV', 'ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER THR TRP TYR VAL'.split()))
charge = {'D': -1, 'E': -1, 'H': -1}
for line in sys.argv[2].strip().split('\n'):
    f = line.split(); r = int(f[0]); counts = dict(zip(f[1::2], map(int, f[2::2])))
    info = gemmi.find_tabulated_residue(names[seq[r]])
    dh = charge.get(seq[r], 0) - (0 if r == 0 else 2)
    do = 0 if r == len(seq) - 1 else -1
    weight = info.weight + 1.008 * dh + 15.999 * do
    ours = sum(gemmi.Element(e).weight * n for e, n in counts.items())
    assert counts.get('H', 0) == info.hydrogen_count + dh, (seq[r], counts, dh)
    assert abs(ours - weight) < 0.02, (seq[r], ours, weight)
)",
            {kAminoAcids20, ResidueFormulas(m)});
}

TEST(SequenceBuilder, NucleotidesBuildAndIdentifyWithGemmisFormulas) {
  for (const std::string sequence : {"ACGT", "acgu", "A", "u"}) {
    RandomGenerator random(5);
    model m;
    BuildChain(m, NucleicAcidBuilder(), sequence, random);
    ASSERT_EQ(m.ref_civ->size(), 1u) << sequence;
    EXPECT_EQ(m.ref_civ->front().type, kNucleicAcids);
    EXPECT_EQ(Sequence(m.ref_civ->front()), sequence);
    for (const auto& a : m.atom_list) EXPECT_GE(a->id[2], 0);
    // gemmi's nucleoside monophosphates: an inner unit is one water and one proton lighter (a charged
    // phosphodiester), the first keeps its 5' hydroxyl, the last is the nucleoside without its 5' hydrogen, and
    // a single nucleotide is the nucleoside.
    RunPython(R"(
import gemmi, sys
seq = sys.argv[1]
for line in sys.argv[2].strip().split('\n'):
    f = line.split(); r = int(f[0]); counts = dict(zip(f[1::2], map(int, f[2::2])))
    c = seq[r]
    info = gemmi.find_tabulated_residue(('D' + c) if c.isupper() else c.upper())
    dh, do, dp = -3, -1, 0
    if r == 0: dh += 1
    if r == len(seq) - 1: dh, do, dp = -2, -3, -1
    if len(seq) == 1: dh = -1  # the nucleoside itself, both hydroxyls kept
    weight = info.weight + 1.008 * dh + 15.999 * do + 30.974 * dp
    ours = sum(gemmi.Element(e).weight * n for e, n in counts.items())
    assert counts.get('H', 0) == info.hydrogen_count + dh, (c, r, counts, dh)
    assert counts.get('P', 0) == 1 + dp, (c, r, counts)
    assert abs(ours - weight) < 0.02, (c, r, ours, weight)
)",
              {sequence, ResidueFormulas(m)});
  }
}

// A lone amino acid is both chain ends: the zwitterion with NH3+ and COO-, gemmi's formula for the free residue,
// every atom in the residue and no cap block.
TEST(SequenceBuilder, LoneAminoAcidHasItsCarboxylate) {
  for (const std::string residue : {"A", "G", "F"}) {
    RandomGenerator random(5);
    model m;
    std::vector<std::string> log;
    m.log = [&](const std::string& line) { log.push_back(line); };
    BuildChain(m, AminoAcidBuilder(), residue, random);
    ASSERT_EQ(m.ref_civ->size(), 1u) << residue;
    EXPECT_EQ(Sequence(m.ref_civ->front()), residue);
    int charge = 0;
    for (const auto& a : m.atom_list) {
      EXPECT_EQ(a->id[2], 0) << residue << " " << a->el.GetSymbol();
      charge += a->formal_charge;
    }
    EXPECT_EQ(charge, 0) << residue;
    EXPECT_THAT(log, testing::Not(testing::Contains("found an NME-like-block!")));
    RunPython(R"(
import gemmi, sys
f = sys.argv[2].split(); counts = dict(zip(f[1::2], map(int, f[2::2])))
info = gemmi.find_tabulated_residue({'A': 'ALA', 'G': 'GLY', 'F': 'PHE'}[sys.argv[1]])
assert counts.get('H', 0) == info.hydrogen_count, counts
assert abs(sum(gemmi.Element(e).weight * n for e, n in counts.items()) - info.weight) < 0.02, counts
)",
              {residue, ResidueFormulas(m)});
  }
}

// A peptide from the builder on a plain model: the protonation pass finds its chain by itself and charges the
// termini and the lysine.
TEST(SequenceBuilder, ProtonationFindsTheChainOfAPlainModel) {
  RandomGenerator random(5);
  model m;
  sb_chain_descriptor d(true);
  for (char c : std::string("AKD")) d.AddRes1(c);
  AminoAcidBuilder().Build(m, d, true, random);
  for (const auto& a : m.atom_list) a->formal_charge = 0;
  SetProtonationStates(m);
  ASSERT_TRUE(m.ref_civ);
  ASSERT_EQ(m.ref_civ->size(), 1u);
  int total = 0, charged = 0;
  for (const auto& a : m.atom_list) {
    total += a->formal_charge;
    charged += a->formal_charge != 0;
  }
  EXPECT_EQ(charged, 4) << "N terminus, lysine, aspartate, carboxylate";
  EXPECT_EQ(total, 0);
}

// An acetyl-like carbon on the first N and an N in place of the last carboxyl oxygen (the blocked peptide
// CH3CO-(Ala)3-NHCH3 in outline): the residues are still found, the blocks belong to none of them, and both are
// named in the log.
TEST(SequenceBuilder, CapBlocksAtBothEndsAreRecognised) {
  RandomGenerator random(4);
  model m;
  sb_chain_descriptor d(true);
  for (char c : std::string("AAA")) d.AddRes1(c);
  AminoAcidBuilder().Build(m, d, true, random);
  m.SortGroups(false);
  ASSERT_EQ(Sequence(m.ref_civ->front()), "AAA");
  atom *n_first = nullptr, *oxt = nullptr;
  for (const auto& a : m.atom_list) {
    if (a->id[2] == 0 && (a->builder_id & 0xFF) == 0x00) n_first = a.get();
    if (a->id[2] == 2 && (a->builder_id & 0xFF) == 0x11) oxt = a.get();
  }
  ASSERT_TRUE(n_first && oxt);
  atom* h = nullptr;
  for (const connection& c : n_first->cr_list)
    if (c.partner->el.GetAtomicNumber() == 1) h = c.partner;
  ASSERT_TRUE(h);
  h->el = element(6);
  oxt->el = element(7);
  oxt->formal_charge = 0;
  std::vector<std::string> log;
  m.log = [&](const std::string& line) { log.push_back(line); };
  m.InvalidateGroups();
  m.SortGroups(false);
  ASSERT_EQ(m.ref_civ->size(), 1u);
  EXPECT_EQ(Sequence(m.ref_civ->front()), "AAA");
  // The blocks stay outside the residues; the third alanine keeps its carbonyl oxygen.
  EXPECT_EQ(oxt->id[2], -1);
  EXPECT_EQ(h->id[2], -1);
  int carbonyls = 0;
  for (const auto& a : m.atom_list) carbonyls += a->id[2] == 2 && (a->builder_id & 0xFF) == 0x10;
  EXPECT_EQ(carbonyls, 1);
  EXPECT_THAT(log, testing::Contains("found an ACE-like-block!"));
  EXPECT_THAT(log, testing::Contains("found an NME-like-block!"));
}

TEST(SecondaryStructure, HelixOnlyAtHelicalTorsions) {
  for (const auto& [phi, psi, helix] : {std::tuple{-57.0f, -47.0f, true}, {180.0f, 180.0f, false}}) {
    RandomGenerator random(11);
    model m;
    BuildChain(m, AminoAcidBuilder(), std::string(12, 'A'), random, std::pair{phi, psi});
    DefineSecondaryStructure(m);
    const std::string state = *m.ref_civ->front().state;
    ASSERT_EQ(state.size(), 12u);
    EXPECT_EQ(state.find('4') != std::string::npos, helix) << state;
    if (helix) {
      EXPECT_EQ(state.substr(0, 8), "44444444") << state;
    } else {
      EXPECT_EQ(state.find('S'), std::string::npos) << state;
    }
  }
  // A helix with a residue that lost its carbonyl carbon is refused by name, and no chain's state changes.
  RandomGenerator random(11);
  model m;
  BuildChain(m, AminoAcidBuilder(), std::string(12, 'A'), random, std::pair{-57.0f, -47.0f});
  BuildChain(m, AminoAcidBuilder(), std::string(12, 'A'), random, std::pair{-57.0f, -47.0f});
  ASSERT_EQ(m.ref_civ->size(), 2u);
  for (auto& a : m.atom_list)
    if (a->id[1] == 1 && a->id[2] == 2 && (a->builder_id & 0xFF) == 0x02) a->builder_id = -1;
  m.ref_civ->front().state = "old";
  EXPECT_THAT([&] { DefineSecondaryStructure(m); }, FailsWith("TC ; c_alpha #3 not found!"));
  EXPECT_EQ(*m.ref_civ->front().state, "old");
}

}  // namespace
}  // namespace osprey::mm

namespace osprey::mm {
namespace {

TEST(ResidueTemplates, ReadersAndTheirRefusals) {
  std::istringstream text(
      "RES 7 :ALA A \"with a keyword\"\n"
      " skipped line\n"
      "Xskipped too\n"
      "TORDEF 33 32 1 0\n"
      "ATOM 33 Zz -1 32 1 0 0.15 90 0 180 =\n"
      "BOND 33 2 #\n"
      "END\n");
  sb_residue_template r;
  ReadResidue(text, r);
  EXPECT_EQ(r.id, 7);
  EXPECT_EQ(r.symbol3, "ALA");
  EXPECT_EQ(r.symbol1, 'A');
  EXPECT_EQ(r.description, "with a keyword");
  ASSERT_EQ(r.atoms.size(), 1u);
  EXPECT_EQ(r.atoms[0].angle, 1.5707963267948966);
  EXPECT_EQ(r.atoms[0].tor, 3.141592653589793);
  EXPECT_EQ(r.atoms[0].el.GetAtomicNumber(), -1);
  EXPECT_EQ(r.atoms[0].bt.GetValue(), kDouble);
  EXPECT_EQ(r.bonds[0].bt.GetValue(), kTriple);
  EXPECT_EQ(r.tordefs.size(), 1u);
  const struct {
    const char* text;
    bool modification;
    const char* message;
  } refusals[] = {{"RES 1 :AL A \"x\"\nEND\n", false, "callEXIT : bad symbol3 : AL"},
                  {"RES 1 :ALAN A \"x\"\nEND\n", false, "callEXIT : bad symbol3 : ALAN"},
                  {"RES 1 :ALA A \"x\"\nATOM 33 C 0 32 1 0 0.15 90 -1 180 Q\nEND\n", false, "bad bondtype A"},
                  {"RES 1 :ALA A \"x\"\nBOND 33 2 Q\nEND\n", false, "bad bondtype B"},
                  {"TORDEF 1 2 3 4\nEND\n", true, "xxxx_MOD should not have any TORDEF lines!"},
                  {"RES 1 :ALA A \"x\"\nATOM 33 C 0 32\n", false, "bad atom"},
                  {"RES 1 :ALA A \"x\"\n", false, "end inside a record"}};
  for (const auto& c : refusals) {
    std::istringstream in(c.text);
    sb_residue_template record;
    if (c.modification) {
      EXPECT_THAT([&] { ReadModification(record, in); }, FailsWith(c.message)) << c.text;
    } else {
      EXPECT_THAT([&] { ReadResidue(in, record); }, FailsWith(c.message)) << c.text;
    }
  }
  sb_chain_descriptor three(false);
  EXPECT_THAT([&] { three.AddRes3("AL"); }, FailsWith("AddRes3() ; bad input"));
  // A residue whose bond names an atom that is never built fails the build and leaves the model as it was.
  sequencebuilder broken = AminoAcidBuilder();
  for (sb_residue_template& res : broken.residues)
    if (res.symbol1 == 'S') res.bonds.push_back({0x77, 0x01, bondtype(kSingle)});
  model before;
  RandomGenerator random(3);
  BuildChain(before, AminoAcidBuilder(), "G", random);
  const std::size_t atoms = before.atom_list.size(), bonds = before.bond_list.size();
  sb_chain_descriptor serine(true);
  for (char c : std::string("GSG")) serine.AddRes1(c);
  EXPECT_THAT([&] { broken.Build(before, serine, true, random); }, FailsWith("refers to the atom"));
  EXPECT_EQ(before.atom_list.size(), atoms);
  EXPECT_EQ(before.bond_list.size(), bonds);

  // A leucine template without its atom 0x20 matches, then its fix refuses the chain by name; no bond keeps a mark.
  sequencebuilder unnamed = AminoAcidBuilder();
  for (sb_residue_template& res : unnamed.residues)
    if (res.symbol1 == 'L')
      for (sb_atom_template& a : res.atoms) {
        if (a.id == 0x20) a.id = 0x2F;
        for (int& p : a.prev) p = p == 0x20 ? 0x2F : p;
      }
  model leucine;
  BuildChain(leucine, AminoAcidBuilder(), "GLG", random);
  ASSERT_TRUE(leucine.ref_civ && leucine.IsGroupsClean());
  EXPECT_THAT([&] { unnamed.Identify(leucine); }, FailsWith("LEU-fix : ref20 not found!"));
  for (const auto& b : leucine.bond_list) EXPECT_FALSE(b->flags[0] || b->flags[2]);
  // A builder made from a file name reads nothing and builds nothing.
  const sequencebuilder empty(kAminoAcids, "no/such/file.txt");
  EXPECT_TRUE(empty.main_atoms.empty() && empty.residues.empty() && !empty.mod[0]);
  model m;
  m.UpdateGroups();
  m.ref_civ.emplace();
  empty.Identify(m);
  EXPECT_TRUE(m.ref_civ->empty());
}

TEST(Protonation, TerminiAndSideChainsFollowTheStates) {
  RandomGenerator random(4);
  model m;
  BuildChain(m, AminoAcidBuilder(), "KDE", random);
  chain_info& chain = m.ref_civ->front();
  auto residue_atom = [&](int r, int id) { return m.FindAtomByBuilderId(m.GetRange(2, m.GetRangeInModel(1, 0), r), id); };
  // Neutral ends and side chains: N, NZ, the carboxylate oxygens and OXT lose their charges.
  chain.p_state = std::string{char(kPositive), char(kPositive), char(kNegative | 0)};
  SetProtonationStates(m);
  EXPECT_EQ(residue_atom(0, 0x00)->formal_charge, 0);
  EXPECT_EQ(residue_atom(0, 0x24)->formal_charge, 0);
  EXPECT_EQ(residue_atom(1, 0x23)->formal_charge, 0);
  EXPECT_EQ(residue_atom(2, 0x11)->formal_charge, 0);
  // Without states every group is charged.
  chain.p_state.reset();
  SetProtonationStates(m);
  EXPECT_EQ(residue_atom(0, 0x00)->formal_charge, 1);
  EXPECT_EQ(residue_atom(0, 0x24)->formal_charge, 1);
  EXPECT_EQ(residue_atom(1, 0x23)->formal_charge, -1);
  EXPECT_EQ(residue_atom(2, 0x24)->formal_charge, -1);
  EXPECT_EQ(residue_atom(2, 0x11)->formal_charge, -1);
  // A refused residue leaves the chain as it was, also the first residue that the pass had already set.
  const bondtype carboxyl = m.atom_list[0]->cr_list.front().link->bt;
  chain.p_state = std::string{char(kPositive | 1), char(0), char(kNegative | 1)};
  EXPECT_THAT([&] { SetProtonationStates(m); }, FailsWith("no sign information"));
  EXPECT_EQ(residue_atom(0, 0x00)->formal_charge, 1);
  chain.p_state = std::string{char(kPositive | 1), char(kNegative | 2), char(kNegative | 1)};
  EXPECT_THAT([&] { SetProtonationStates(m); }, FailsWith("cannot take the net charge"));
  EXPECT_EQ(residue_atom(0, 0x00)->formal_charge, 1);
  EXPECT_EQ(residue_atom(2, 0x11)->formal_charge, -1);
  EXPECT_EQ(m.atom_list[0]->cr_list.front().link->bt, carboxyl);
}

}  // namespace
}  // namespace osprey::mm
