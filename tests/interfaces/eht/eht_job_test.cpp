// The Hueckel window's job text, its run and the import of the results, without the window.
#include "interfaces/eht/eht_job.h"

#include <cmath>

#include "base/text.h"
#include "interfaces/eht/eht_import.h"
#include "loader/load_file.h"
#include "preferences/elements.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::vector<std::string> Lines(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  const std::string text = Join(pieces, "");
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The geometry of the engine's NumPy judge (scripts/eht_judge.py): C-C 1.40 A, C-H 1.10 A.
molData Benzene() {
  molData record;
  for (int i = 0; i < 12; ++i) {
    const double r = i < 6 ? 1.40 : 2.50, a = 3.141592653589793 / 3 * (i % 6);
    record.AddAtom(i < 6 ? 6 : 1, {r * std::cos(a), r * std::sin(a), 0});
  }
  return record;
}

molData Molecule(const std::vector<std::pair<int, Vector3>>& atoms) {
  molData record;
  for (const auto& [element, position] : atoms) record.AddAtom(element, position);
  return record;
}

EhtJobOptions Molecular() { return {.system = EhtSystem::Molecular}; }

EhtResult RunJob(const std::vector<std::string>& job) {
  return RunEhtJob(Lines(job), StandardEhtParameters(), {});
}

TEST(EhtJob, HydrogenMoleculeGivesTheFullText) {
  const molData h2 = Molecule({{1, {0, 0, -0.37}}, {1, {0, 0, 0.37}}});
  EXPECT_THAT(Lines(ComposeJob(h2, Molecular(), {})),
              ElementsAre(";Job Title", "TestJob from wxOsprey", ";Job Type", "molecular", ";Job Action", "geometry",
                          ";number of atoms", "2", "; atoms, coordinates in Angstroms",
                          "1 H 0.000000 0.000000 -0.370000", "2 H 0.000000 0.000000 0.370000",
                          "; the number of electrons in our system ", "electrons", "2", "", "MO Print", "2", "1", "2",
                          "", "; PRINTING", "print", "hamiltonian", "wave function", "overlap matrix", "end_print"));
}

// Orbitals and electrons as the engine counts them: 9 and 10 for an iron atom, none for the MO list beyond 100.
TEST(EhtJob, CountsFollowTheParameterTable) {
  struct Case {
    const char* name;
    molData record;
    std::string electrons;
    std::string firstMo, lastMo;
  };
  std::vector<std::pair<int, Vector3>> carbons;
  for (int i = 0; i < 26; ++i) carbons.push_back({6, {1.5 * i, 0, 0}});
  const std::vector<Case> cases{
      {"iron and carbon", Molecule({{26, {0, 0, 0}}, {6, {0, 0, 1.8}}}), "12", "1", "13"},
      {"104 orbitals print 3 to 102", Molecule(carbons), "104", "3", "102"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = Lines(ComposeJob(c.record, Molecular(), {}));
    const auto electrons = std::find(lines.begin(), lines.end(), "electrons");
    ASSERT_NE(electrons, lines.end()) << c.name;
    EXPECT_EQ(electrons[1], c.electrons) << c.name;
    const auto mo = std::find(lines.begin(), lines.end(), "MO Print");
    ASSERT_NE(mo, lines.end()) << c.name;
    EXPECT_EQ(mo[2], c.firstMo) << c.name;
    const int count = std::stoi(mo[1]);
    EXPECT_EQ(mo[1 + count], c.lastMo) << c.name;
  }
}

// The standard table has neither molybdenum nor sulphur: the job is still written, and says so at once, with the
// symbols as written.
TEST(EhtJob, AnElementWithoutParametersIsNamedWhenTheJobIsWritten) {
  const molData mos2 = Molecule({{42, {0, 0, 0}}, {16, {0, 0, 1.6}}, {16, {0, 0, -1.6}}, {42, {0, 0, 3.2}}});
  CapturedMessages messages;
  const std::vector<std::string> lines = Lines(ComposeJob(mos2, Molecular(), {}));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("no extended-Hueckel parameters for the elements Mo, S:")));
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "electrons")[1], "0");
  messages.texts.clear();
  ComposeJob(Benzene(), Molecular(), {});
  EXPECT_THAT(messages.texts, testing::IsEmpty());
}

// What the user typed into the atom block and the electron count survives a rebuild of the text.
TEST(EhtJob, KeptPiecesReplaceTheStructure) {
  const molData h2 = Molecule({{1, {0, 0, -0.37}}, {1, {0, 0, 0.37}}});
  std::vector<std::string> typed = Lines(ComposeJob(h2, Molecular(), {}));
  for (std::string& line : typed) {
    if (line == "2 H 0.000000 0.000000 0.370000") line = "2 H 0.0 0.0 0.40";
  }
  typed[std::find(typed.begin(), typed.end(), "electrons") - typed.begin() + 1] = "1";
  const EhtKeptPieces kept = FindKeptPieces(typed);
  EXPECT_EQ(kept.electronLine, "1");
  ASSERT_EQ(kept.atomBlock.size(), 3u);
  const std::vector<std::string> again = Lines(ComposeJob(h2, Molecular(), kept));
  EXPECT_THAT(again, testing::Contains("2 H 0.0 0.0 0.40"));
  // The kept atoms are counted too, so the orbitals are still written for the surfaces.
  EXPECT_THAT(again, testing::Contains("MO Print"));
  const EhtResult result = RunJob(ComposeJob(h2, Molecular(), kept));
  EXPECT_TRUE(result.ok);
}

TEST(EhtJob, ControlsFollowTheChoices) {
  EhtJobOptions none;
  EXPECT_FALSE(EnabledControls(none).input);
  EhtJobOptions lattice{.system = EhtSystem::Lattice, .band = true};
  EhtControlStates c = EnabledControls(lattice);
  EXPECT_EQ(c.pathChoices, 1);
  EXPECT_FALSE(c.calc) << "a band needs a first segment";
  EXPECT_TRUE(c.dos);
  EXPECT_FALSE(c.coop);
  lattice.path = {"Gamma -> X", "X -> M"};
  lattice.dos = lattice.coop = true;
  lattice.coopCount = 2;
  c = EnabledControls(lattice);
  EXPECT_EQ(c.pathChoices, 3);
  EXPECT_TRUE(c.calc);
  EXPECT_EQ(c.coopRows, 2);
  lattice.overlaps = "";
  EXPECT_FALSE(EnabledControls(lattice).calc);
  EXPECT_FALSE(EnabledControls(Molecular()).band);
  EXPECT_THAT(PathSegmentsAfter("Gamma -> X"), ElementsAre("NO", "X -> M", "X -> L", "X -> Y", "X -> Z", "X -> Gamma"));
  EXPECT_THAT(PathSegmentsAfter("NO"), ElementsAre("NO"));
}

// Two segments of 100 points share their middle point: 199 k points through three special points.
TEST(EhtJob, BandPathOfTwoSegments) {
  const molData chain = Molecule({{6, {0, 0, 0}}});
  EhtJobOptions options{.system = EhtSystem::Lattice, .band = true};
  options.path = {"Gamma -> X", "X -> M"};
  const std::vector<std::string> lines = Lines(ComposeJob(chain, options, {}));
  const auto band = std::find(lines.begin(), lines.end(), "band");
  ASSERT_NE(band, lines.end());
  EXPECT_THAT(std::vector<std::string>(band + 1, band + 6),
              ElementsAre("100", "3", "Gamma 0.0 0.0 0.0", "X 0.5 0.0 0.0", "M 0.5 0.5 0.0"));
  const auto k = std::find(lines.begin(), lines.end(), "k points");
  ASSERT_NE(k, lines.end());
  EXPECT_EQ(k[2], "199");
  EXPECT_EQ(k[4], "0.000000 0.000000 0.000000 1");
  EXPECT_EQ(lines.back(), "0.500000 0.500000 0.000000 1");
  EXPECT_EQ(lines.end() - (k + 4), 199);
  // What the engine would refuse is refused before the points are written.
  for (const auto& [points, message] : {std::pair{"1", "at least 2 k points"},
                                        std::pair{"100001", "at most 100000 k points, not 100001"},
                                        std::pair{"100000000", "at most 100000 k points"}}) {
    options.pointsPerSegment = points;
    EXPECT_THAT([&] { ComposeJob(chain, options, {}); }, FailsWith(message));
  }
  // Bounded in all too: the most points a line for ten carbon atoms would be 8 million levels (40 orbitals).
  options.pointsPerSegment = "100000";
  EXPECT_NO_THROW(ComposeJob(chain, options, {}));
  std::vector<std::pair<int, Vector3>> ten;
  for (int i = 0; i < 10; ++i) ten.push_back({6, {1.5 * i, 0, 0}});
  EXPECT_THAT([&] { ComposeJob(Molecule(ten), options, {}); },
              FailsWith("No. of k-points: 100000 points on each of 2 lines for 40 orbitals make 8000040 levels"));
  // With the DOS every point of the path keeps its wave functions in the engine: 1,000 points for 40 orbitals fit,
  // 60,000 do not, though their bands would.
  options.dos = true;
  options.pointsPerSegment = "500";
  EXPECT_NO_THROW(ComposeJob(Molecule(ten), options, {}));
  options.pointsPerSegment = "30000";
  EXPECT_THAT([&] { ComposeJob(Molecule(ten), options, {}); },
              FailsWith("No. of k-points: 30000 points on each of 2 lines make 59999 k points, whose DOS for 40 "
                        "orbitals would take 2.3 GB"));
}

TEST(EhtJob, RefusesWhatCannotBeWritten) {
  EXPECT_THAT([] { ComposeJob(molData{}, Molecular(), {}); }, FailsWith("no atoms"));
  EXPECT_THAT([] { ComposeJob(Molecule({{1, {}}}), EhtJobOptions{.system = EhtSystem::Molecular, .zMatrix = true}, {}); },
              FailsWith("no Z-matrix"));
  // Text in the overlap field would reach the engine as 0 cells: a chain whose atoms never meet their neighbours.
  const molData chain = Molecule({{1, {0, 0, 0}}});
  EhtJobOptions lattice{.system = EhtSystem::Lattice, .band = true};
  lattice.path = {"Gamma -> X"};
  for (const char* typed : {"abc", "10 5", "-1", "2.5"}) {
    lattice.overlaps = typed;
    EXPECT_THAT([&] { ComposeJob(chain, lattice, {}); }, FailsWith("\"No. Overlaps in each direction:\" takes a whole"))
        << typed;
  }
  lattice.overlaps = " 3 ";
  EXPECT_THAT(Lines(ComposeJob(chain, lattice, {})), testing::Contains("3"));
}

// The road of a user: benzene, "molecular", Calc, Apply. The judge's HOMO is the degenerate pi pair at -12.797 eV,
// its LUMO at -8.345 eV.
TEST(EhtJob, BenzeneRunsAndComesBackAsAStructureWithOrbitals) {
  const molData benzene = Benzene();
  CapturedMessages messages;
  const EhtResult result = RunJob(ComposeJob(benzene, Molecular(), {}));
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const EhtImport import = ImportResults(result, false);
  EXPECT_THAT(import.shownText, HasSubstr("#EHT_OUTPUT version: 3"));
  EXPECT_FALSE(import.moLines.empty());
  const std::unique_ptr<OspreyMolecule> document = OpenEhtResults(import, true, {});
  const molData& record = document->Current();
  ASSERT_EQ(record.atoms.size(), 12u);
  EXPECT_EQ(record.source.formatCode, Format::Eht);
  for (std::size_t i = 0; i < 12; ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NEAR(record.atoms[i].GetPosition(0).DistanceTo(record.atoms[j].GetPosition(0)),
                  benzene.atoms[i].GetPosition(0).DistanceTo(benzene.atoms[j].GetPosition(0)), 1e-5);
  ASSERT_EQ(record.orbitalSets.size(), 1u);
  const OrbitalSet& set = record.orbitalSets[0];
  ASSERT_EQ(set.orbitals.size(), 30u);
  ASSERT_TRUE(set.homo && set.lumo);
  EXPECT_EQ(*set.homo, 15);
  EXPECT_NEAR(set.orbitals[*set.homo - 1].energy, -12.797, 5e-4);
  EXPECT_NEAR(set.orbitals[*set.lumo - 1].energy, -8.345, 5e-4);
  EXPECT_FALSE(set.orbitals[0].terms.empty());
  EXPECT_EQ(record.moLines, import.moLines);
}

// The example file (C-C 1.39 A, C-H 1.09 A), judged by the NumPy solver at its own geometry.
TEST(EhtJob, ExampleBenzeneMatchesTheJudge) {
  const molData benzene = LoadFile(SourcePath("examples/benzene.mol"), {}).at(0)->Current();
  const EhtResult result = RunJob(ComposeJob(benzene, Molecular(), {}));
  ASSERT_TRUE(result.ok);
  const molData record = OpenEhtResults(ImportResults(result, false), true, {})->Current();
  std::string atoms;
  for (const AtomRecord& atom : benzene.atoms) {
    const Vector3 p = atom.GetPosition(0);
    atoms += Sprintf("('%s', (%.6f, %.6f, %.6f)),", std::string{ElementSymbol(atom.element)}, p.x, p.y, p.z);
  }
  const std::string printed = RunPython("import sys; sys.path.insert(0, sys.argv[1])\n"
                                        "import eht_judge\n"
                                        "e, q = eht_judge.solve([" + atoms + "])\n"
                                        "print(e[14], e[15])\n",
                                        {SourcePath("scripts").string()});
  const std::vector<std::string_view> judged = SplitWords(printed);
  ASSERT_EQ(judged.size(), 2u);
  const OrbitalSet& set = record.orbitalSets.at(0);
  EXPECT_NEAR(set.orbitals[*set.homo - 1].energy, std::stod(std::string{judged[0]}), 1e-3);
  EXPECT_NEAR(set.orbitals[*set.lumo - 1].energy, std::stod(std::string{judged[1]}), 1e-3);
}

// Composed jobs of every kind run without a message, and the report read back keeps the distances and the cell.
TEST(EhtJob, ComposedJobsOfEveryKindRunAndComeBack) {
  molData graphene = Molecule({{6, {0, 1.420281, 0}}, {6, {1.23, 0.710141, 0}}});
  graphene.cell = CellRecord{CellConstants{2.46, 2.46, 10, 90, 90, 120}};
  // The atoms at 1/3 2/3 and 2/3 1/3 of the cell.
  const Matrix3 v = graphene.cell->Vectors();
  auto at = [&](double x, double y) { return Vector3{x * v[0].x + y * v[1].x, x * v[0].y + y * v[1].y, 0}; };
  graphene.atoms[0].SetPosition(0, at(1.0 / 3, 2.0 / 3));
  graphene.atoms[1].SetPosition(0, at(2.0 / 3, 1.0 / 3));
  molData cubic = Molecule({{1, {0, 0, 0}}, {1, {1.5, 1.5, 1.5}}});
  cubic.cell = CellRecord{CellConstants{3, 3, 3}};
  EhtJobOptions band{.system = EhtSystem::Lattice, .dimension = 2, .overlaps = "4", .pointsPerSegment = "5",
                     .band = true, .dos = true, .coop = true, .coopCount = 1};
  band.path = {"Gamma -> X", "X -> M"};
  band.coopRows[0] = {.type = "ATOM", .which = 1, .contrib1 = 1, .contrib2 = 2};
  EhtJobOptions chain{.system = EhtSystem::Lattice, .dimension = 1, .overlaps = "4", .pointsPerSegment = "4",
                      .band = true};
  chain.path = {"Gamma -> X"};
  EhtJobOptions slab = chain;
  slab.dimension = 2;
  slab.dos = true;
  EhtJobOptions crystal = chain;
  crystal.dimension = 3;
  crystal.overlaps = "2";
  crystal.dos = true;
  struct Case {
    const char* name;
    molData record;
    EhtJobOptions options;
  };
  const std::vector<Case> cases{
      {"molecule", Molecule({{8, {0, 0, 0}}, {1, {0, 0.757, 0.587}}, {1, {0, -0.757, 0.587}}}), Molecular()},
      {"chain", Molecule({{1, {0, 0, 0}}}), chain},
      {"slab", Molecule({{1, {0, 0, 0}}, {1, {0.4, 0.3, 0}}}), slab},
      {"graphene with its cell", graphene, band},
      {"crystal with its cell", cubic, crystal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedMessages messages;
    const std::vector<std::string> job = ComposeJob(c.record, c.options, {});
    const EhtResult result = RunJob(job);
    ASSERT_TRUE(result.ok) << Join(job, "");
    EXPECT_THAT(messages.texts, testing::IsEmpty());
    const EhtImport import = ImportResults(result, c.options.dos);
    EXPECT_EQ(import.band.empty(), !c.options.band);
    EXPECT_EQ(import.dos.empty(), !c.options.dos);
    EXPECT_EQ(import.coop.empty(), !c.options.coop);
    const molData back = OpenEhtResults(import, c.options.system == EhtSystem::Molecular, {})->Current();
    // A lattice is shown with images after the cell's own atoms.
    ASSERT_GE(back.atoms.size(), c.record.atoms.size());
    for (int i = 0; i < int(c.record.atoms.size()); ++i)
      for (int j = 0; j < i; ++j)
        EXPECT_NEAR(back.atoms[i].GetPosition(0).DistanceTo(back.atoms[j].GetPosition(0)),
                    c.record.atoms[i].GetPosition(0).DistanceTo(c.record.atoms[j].GetPosition(0)), 1e-5);
    if (c.record.cell) {
      ASSERT_TRUE(back.cell.has_value());
      const CellConstants& want = c.record.cell->Constants();
      const CellConstants& got = back.cell->Constants();
      const std::size_t dim = std::size_t(c.options.dimension);
      const double lengths[3][2] = {{want.a, got.a}, {want.b, got.b}, {want.c, got.c}};
      for (std::size_t k = 0; k < dim; ++k) {
        EXPECT_NEAR(lengths[k][1], lengths[k][0], 1e-5) << k;
      }
      if (dim >= 2) {
        EXPECT_NEAR(got.gamma, want.gamma, 1e-4);
      }
    }
  }
}

}  // namespace
}  // namespace osprey
