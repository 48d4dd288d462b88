#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/neighbour_grid.h"
#include "base/text.h"
#include "base/tokens.h"
#include "mm/engine/setup.h"
#include "mm/model/solvation.h"
#include "mm/protein/pdb_reader.h"
#include "mm/protein/sequence_builder.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

std::string Atom(int serial, const char* name, char altloc, const char* residue, char chain, int number, char icode,
                 double x, double y, double z) {
  return Sprintf("ATOM  %5d %-4s%c%3s %c%4d%c   %8.3f%8.3f%8.3f  1.00 10.00\n", serial, name, altloc, residue, chain,
                 number, icode, x, y, z);
}

// Gly-Ala-Ser of chain A with an alternate location on Ala CB, an inserted Ser 2A, a hydrogen named 1HB, no OXT;
// then a second model that must be ignored.
std::string Fixture() {
  std::string text = "SEQRES   1 A    4  GLY ALA SER HOH\n";
  int s = 1;
  const double step = 3.8;
  const char* backbone[] = {"N", "CA", "C", "O"};
  const double offsets[4][3] = {{0, 0, 0}, {1.46, 0, 0}, {2.0, 1.42, 0}, {1.25, 2.39, 0}};
  const struct { const char* name; int number; char icode; } residues[] = {{"GLY", 1, ' '}, {"ALA", 2, ' '}, {"SER", 2, 'A'}};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k)
      text += Atom(s++, backbone[k], ' ', residues[r].name, 'A', residues[r].number, residues[r].icode,
                   offsets[k][0] + step * r, offsets[k][1], offsets[k][2]);
    if (r == 1) {
      text += Atom(s++, "CB", 'A', "ALA", 'A', 2, ' ', 1.46 + step, -0.8, 1.2);
      text += Atom(s++, "CB", 'B', "ALA", 'A', 2, ' ', 1.46 + step, -0.8, -1.2);
      text += Atom(s++, "1HB", ' ', "ALA", 'A', 2, ' ', 1.46 + step, -1.8, 1.2);
    }
    if (r == 2) {
      text += Atom(s++, "CB", ' ', "SER", 'A', 2, 'A', 1.46 + 2 * step, -0.8, 1.2);
      text += Atom(s++, "OG", ' ', "SER", 'A', 2, 'A', 1.46 + 2 * step, -0.8, 2.6);
    }
  }
  text += "ENDMDL\n" + Atom(s++, "N", ' ', "GLY", 'B', 1, ' ', 0, 0, 0);
  return text;
}

TEST(PdbReader, AlternateLocationsInsertionCodesAndEnds) {
  const TemporaryFolder folder;
  const Path file = folder / "three.pdb";
  std::ofstream(file) << Fixture();
  std::vector<pdb_chain_data> chains = readpdb_ReadMData(file);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].sequence, "GAS?");
  RandomGenerator random(1);
  model m;
  CapturedMessages messages;
  ReadPDBAtoms(m, file, chains, -1, random);
  EXPECT_THAT(messages.texts, testing::ElementsAre(testing::HasSubstr("ENDMDL"), "missing terminal oxygen..."));
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].alpha_carbons.size(), 3u);
  EXPECT_THAT(chains[0].missing_residues, testing::ElementsAre(2, 3));
  // Heavy atoms: 4 + 5 + 6 + the built OXT; no extra CB, no undefined element.
  int heavy = 0;
  for (const auto& a : m.atom_list) {
    EXPECT_TRUE(a->el.IsDefined());
    heavy += a->el.GetAtomicNumber() > 1;
  }
  EXPECT_EQ(heavy, 16);
  m.SortGroups(false);
  ASSERT_EQ(m.ref_civ->size(), 1u);
  EXPECT_EQ(m.ref_civ->front().sequence1.substr(0, 3), "GAS");
  EXPECT_THAT([&] { ReadPDBAtoms(m, folder / "none.pdb", chains, -1, random); }, FailsWith("Cannot open"));
  for (int chain : {-2, 1}) EXPECT_THAT([&] { ReadPDBAtoms(m, file, chains, chain, random); }, FailsWith("no such chain"));
  std::ofstream(folder / "bad.pdb") << "ATOM      1  N   GLY A   1      1.000   **.**   0.000\n";
  EXPECT_THAT([&] { ReadPDBAtoms(m, folder / "bad.pdb", chains, -1, random); }, FailsWith("line 1"));
}

// A sample protein: our residues and hydrogen counts against gemmi's reading of the same file; identification names
// the atoms as the file does (the torsion fixes of leucine and valine included).
TEST(PdbReader, SampleProteinAgreesWithGemmi) {
  const Path file = "/work/shared/samples/pdb/rnase_frag.pdb";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample";
  const std::string expected = RunPython(R"(
import gemmi, sys
st = gemmi.read_structure(sys.argv[1])
standard = 'ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER THR TRP TYR VAL'.split()
for ch in st[0]:
    seq = ''.join(gemmi.find_tabulated_residue(r.name).one_letter_code.upper() for r in ch if r.name in standard)
    if seq: print(seq)
)",
                                         {file});
  // Branch atoms named as in the file: (Leu CD1, CD2, Val CG1, CG2) in Angstrom.
  const std::string branches = RunPython(R"(
import gemmi, sys
st = gemmi.read_structure(sys.argv[1])
print(*st[0][0][0]['CA'][0].pos.tolist())
for ch in st[0]:
    for r in ch:
        for name, id in {'LEU': [('CD1', 0x22), ('CD2', 0x23)], 'VAL': [('CG1', 0x21), ('CG2', 0x22)]}.get(r.name, []):
            print(id, *r[name][0].pos.tolist())
)",
                                         {file});
  std::vector<pdb_chain_data> chains;
  RandomGenerator random(2);
  model m;
  ReadPDBAtoms(m, file, chains, -1, random);
  m.SortGroups(false);
  std::string ours;
  for (const chain_info& c : *m.ref_civ) ours += c.sequence1.substr(0, c.length) + "\n";
  EXPECT_EQ(ours, expected);
  const std::vector<std::string_view> rows = Split(Trim(branches), '\n');
  ASSERT_GT(rows.size(), 2u);
  Tokens first{rows[0]};
  const float* ca = chains[0].alpha_carbons[0]->GetCRD(0);
  const Vector3 shift = first.NextVector() - Vector3{ca[0], ca[1], ca[2]} * 10.0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    Tokens row{rows[i]};
    const int id = row.NextInt();
    const Vector3 place = (row.NextVector() - shift) / 10.0;
    const auto near = [&](const auto& a) {
      const float* r = a->GetCRD(0);
      return Vector3{r[0], r[1], r[2]}.DistanceTo(place) < 1e-4;
    };
    const auto found = std::ranges::find_if(m.atom_list, near);
    ASSERT_NE(found, m.atom_list.end()) << rows[i];
    EXPECT_EQ((*found)->builder_id & 0xFF, id) << rows[i];
  }
}

TEST(Solvation, WaterSpacingDensityAndNoClashOnSecondCall) {
  std::unique_ptr<model> slot;
  EXPECT_NEAR(GetSolventSpacing(slot, 1.0f), 0.3104, 5e-5);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->GetAtomCount(), 3u);

  RandomGenerator random(9);
  model m;
  SolvateBox(m, nullptr, false, 1.0f, 1.0f, 1.0f, 1.0f, random);
  const std::size_t first = m.GetAtomCount();
  EXPECT_GT(first, 3u * 200);
  double mass = 0;
  for (const auto& a : m.atom_list) {
    EXPECT_EQ(a->flags, kSolvent);
    mass += a->mass;
  }
  const auto& h = m.periodic_box_HALFdim;
  EXPECT_NEAR(mass / 6.02214e23 / (8 * h[0] * h[1] * h[2] * 1e-21), 1.0, 1e-3);  // g/cm^3
  EXPECT_TRUE(m.use_periodic_boundary_conditions);

  // A second call fills only sites at least 0.175 nm from every atom of the first.
  std::vector<Vector3> before;
  for (const auto& a : m.atom_list) before.push_back({a->GetCRD(0)[0], a->GetCRD(0)[1], a->GetCRD(0)[2]});
  SolvateBox(m, nullptr, false, 1.0f, 1.0f, 1.0f, 1.0f, random);
  const NeighbourGrid grid(before, kSolventClashDistance);
  for (std::size_t i = first; i < m.GetAtomCount(); i += 3) {
    const float* o = m.atom_list[i]->GetCRD(0);
    grid.ForEachNear({o[0], o[1], o[2]}, [&](const NeighbourGrid::Neighbour& n) {
      EXPECT_GE(n.offset.Length(), kSolventClashDistance);
    });
  }

  model empty;  // density 0 sets the box and inserts nothing; an empty box keeps its size
  SolvateBox(empty, nullptr, false, 1.5f, 1.5f, 1.5f, 0.0f, random);
  EXPECT_EQ(empty.GetAtomCount(), 0u);
  EXPECT_EQ(empty.periodic_box_HALFdim[0], 1.5);
  auto nothing = std::make_unique<model>();
  SolvateBox(empty, std::move(nothing), false, 1.5f, 1.5f, 1.5f, 1.0f, random);
  EXPECT_EQ(empty.periodic_box_HALFdim[0], 1.5);

  model sphere;  // a solute atom at the origin keeps the sites away; a small sphere keeps only the origin's site
  sphere.AddAtom(atom(element(6), Position{0, 0, 0}));
  SolvateSphere(sphere, nullptr, 0.2f, 0.1f, 1.0f, random);
  EXPECT_EQ(sphere.GetAtomCount(), 1u);
  EXPECT_TRUE(sphere.use_boundary_potential);
  model small;
  SolvateSphere(small, nullptr, 0.2f, 0.1f, 1.0f, random);
  EXPECT_EQ(small.GetAtomCount(), 3u);
}

// A model that keeps its error messages.
struct Recording : model {
  std::vector<std::string> errors;
  void ShowError(const std::string& text) override { errors.push_back(text); }
};

TEST(Solvation, ExportTakesTheSolventEnergyOnlyWithTheDefaultBondedEngines) {
  RandomGenerator random(3);
  Recording tripos;  // the program's own engine, the first of the list
  SolvateBox(tripos, nullptr, true, 0.6f, 0.6f, 0.6f, 1.0f, random);
  EXPECT_EQ(tripos.errors, std::vector<std::string>{"Export failed!"});
  Recording plain;
  plain.GetCurrentSetup().current_engine_index = 1;  // the default engine with its boundary sphere
  SolvateBox(plain, nullptr, true, 0.6f, 0.6f, 0.6f, 1.0f, random);
  EXPECT_TRUE(plain.errors.empty());
  EXPECT_GT(plain.GetAtomCount(), 0u);
}

}  // namespace
}  // namespace osprey::mm
