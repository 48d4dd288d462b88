// The quick, repeatable part of fuzzing (docs/testing.md). It tells most under the sanitizers.
#include "fuzz/exercise.h"
#include "fuzz/garble.h"
#include "loader/load_file.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using Exercise = bool (*)(std::string_view);

void ForEachBundle(const Path& folder, const std::function<void(const std::string&)>& check) {
  for (const Path& path : std::set<Path>{std::filesystem::directory_iterator{FixturePath("bundles" / folder)}, {}}) {
    SCOPED_TRACE(path);
    check(ReadWholeFile(path));
  }
}

void ExpectToSurviveDamage(Exercise exercise, const std::string& bundle) {
  constexpr std::size_t kCuts = 8, kGarblings = 24;
  EXPECT_TRUE(exercise(bundle)) << "The undamaged fixture must be read, or its damage reaches little.";
  for (std::size_t cut = 1; cut <= kCuts; ++cut)
    EXPECT_NO_THROW(exercise(bundle.substr(0, bundle.size() * cut / (kCuts + 1)))) << "cut " << cut;
  std::minstd_rand random;
  for (std::size_t round = 0; round < kGarblings; ++round) {
    const std::string garbled = Garble(Garble(bundle, random), random);
    EXPECT_NO_THROW(exercise(garbled)) << garbled;
  }
}

TEST(BadInput, CutOffAndGarbledFilesOfEveryFormat) {
  ForEachBundle("files", [](const std::string& bundle) { ExpectToSurviveDamage(ExerciseFiles, bundle); });
}

TEST(BadInput, CutOffAndGarbledScriptsModulesAndPreferences) {
  ForEachBundle("scripts", [](const std::string& bundle) { ExpectToSurviveDamage(ExerciseScripts, bundle); });
}

TEST(BadInput, CutOffAndGarbledExtendedHueckelJobs) {
  ForEachBundle("eht", [](const std::string& bundle) { ExpectToSurviveDamage(ExerciseEhtJob, bundle); });
}

// Extended-Hueckel jobs that the fuzzer found, and whether they run.
TEST(BadInput, HueckelJobsThatOnceCrashed) {
  const std::pair<std::string, bool> cases[]{
      // A Coulomb integral that overflows H: levels and a Fermi level of -inf, which the import made an integer.
      {"==> job <==\nt\nfat\ngeometry\n2\n1 *Q 0 0 0\n2 & 1 0 0\nlattice\n1\n2\n1 2\nparameters\n"
       "*Q 1 1 1 1.3 -1.7e308 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nelectrons\n1\nk points\n1\n0 0 0 1\n"
       "average properties\n",
       false},
      // An orbital map of a job whose geometry fragment lists atoms that the molecule does not have.
      {"==> job <==\nx\nwalsh\n1  0\n=\nmolecular\ngeom frag\n1\n2\n2 H\n1 H\nprint\nORBITAL MAP\n", false},
  };
  for (const auto& [job, runs] : cases) EXPECT_EQ(ExerciseEhtJob(job), runs) << job;
}

std::string Times(int count, const std::string& text) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

TEST(BadInput, SmallFilesThatAskForTooMuchAreRefused) {
  const std::string tinyCell =
      "_cell_length_a 0.01 _cell_length_b 0.01 _cell_length_c 0.01 _cell_angle_alpha 90 "
      "_cell_angle_beta 90 _cell_angle_gamma 90 _symmetry_Int_Tables_number 225\n";
  const std::string cases[][3]{
      {"a.abi", "natom 900000 ntypat 1 znucl 1 acell 3*10 xred *0\n", "too short"},
      {"a.cif",
       tinyCell + "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z C .1 .2 .3\n",
       "too small"},
      {"a.xyz", Times(2000, "1\n\nH 0 0 0\n") + "2000\n\n" + Times(2000, "H 0 0 0\n"), "differ too much"},
      {"CHGCAR", "O\n1\n4 0 0\n0 4 0\n0 0 4\nO\n1\nDirect\n0 0 0\n\n 100000 100000 100000\n 1 2\n", "cannot hold"},
  };
  for (const auto& [name, contents, message] : cases) {
    const TemporaryFolder folder;
    const Path file = folder.Write(name, contents);
    EXPECT_THAT([&] { LoadFile(file, {}); }, FailsWith(message));
  }
}

TEST(BadInput, ScriptsThatMultiplyAreStopped) {
  const TemporaryFolder folder;
  folder.Write("b.vmd", Times(30, "mol new c.vmd\n"));
  folder.Write("c.vmd", "mol new d.xyz\n");
  folder.Write("d.xyz", "1\n\nH 0 0 0\n");
  const CapturedMessages messages;
  EXPECT_LT(LoadFile(folder.Write("a.vmd", Times(30, "mol new b.vmd\n")), {}).size(), 20);
  EXPECT_THAT(messages.texts, testing::Contains(testing::HasSubstr("too often")));
}

TEST(BadInput, OutcarCountsThatChangeAfterTheirTablesWereRead) {
  const std::string headers[]{
      "total charge\n# of ion\n-\nions per type = 1\n",
      "ions per type = 1\nE-fermi : 0\nNKPTS = 9 NBANDS = 2\nk-point 1 :\nband\n1 0\n2 0\nNKPTS = 9 NBANDS = 1\n" +
          Times(5, "k-point 2 :\nband\n1 0\n"),
  };
  for (const std::string& header : headers) {
    EXPECT_TRUE(
        ExerciseFiles("==> OUTCAR <==\nvasp.6\nPOTCAR: PAW H\n" + header +
                      "direct lattice vectors\n3 0 0\n0 3 0\n0 0 3\nPOSITION TOTAL-FORCE\n-\n0 0 0 0 0 0\n-------\n"
                      "General timing and accounting\n"));
  }
}

// Inputs that the fuzzers found, cut down to what shows the fault, and whether they are read.
TEST(BadInput, FilesThatOnceCrashed) {
  const std::pair<std::string, bool> cases[]{
      // An ANISOU record cut before its serial.
      {"==> a.pdb <==\nANISOU", false},
      // A Turbomole row of mode numbers beyond any whole number.
      {"==> a.out <==\n ridft : TURBOMOLE\n      atomic coordinates            atom    charge  isotop\n"
       "  0 0 0    c      6.000     0\n\n NORMAL MODES and VIBRATIONAL FREQUENCIES (cm**(-1))\n"
       "       mode               1e39\n",
       true},
      // The spins belong to the two sites of a primitive cell without constants; the atoms came from the one site of
      // the conventional cell. A primitive cell's atoms without their cell are refused.
      {"==> a.out <==\n"
       " *                                CRYSTAL14                                  *\n"
       " ATOMS IN THE ASYMMETRIC UNIT    1 - ATOMS IN THE UNIT CELL:    2\n"
       "     ATOM                 X/A                 Y/B                 Z/C\n"
       " *******************************************************************************\n"
       "   1 T  14 SI    1.250000000000E-01  1.250000000000E-01  1.250000000000E-01\n"
       "   2 F  14 SI   -1.250000000000E-01 -1.250000000000E-01 -1.250000000000E-01\n"
       " LATTICE PARAMETERS  (ANGSTROMS AND DEGREES) - CONVENTIONAL CELL\n"
       "         A              B              C           ALPHA      BETA       GAMMA\n"
       "     5.43000000     5.43000000     5.43000000    90.000000  90.000000  90.000000\n"
       " SPACE GROUP (CENTROSYMMETRIC) :  F D 3 M\n"
       " NUMBER OF IRREDUCIBLE ATOMS IN THE CONVENTIONAL CELL:    1\n"
       " ATOM AT. N.              COORDINATES\n"
       "   1  14     1.250000000000E-01  1.250000000000E-01  1.250000000000E-01\n"
       " TOTAL ATOMIC SPINS  :\n"
       "   0.0000000  0.0000000\n",
       false},
      // A cell 5e-6 angstrom thin, in which spglib crashes.
      {"==> CHGCAR <==\nunknown system\n0.5291772083\n15 0 0.000008\n1 1e-5 2\n0 0 15\nO\n1\nDirect\n0 1e-300 0\n",
       false},
      // A cell 1.5e6 angstrom long and oblique, for whose three atoms spglib asked for a standard cell of 6 GB.
      {"==> CHGCAR <==\n0.5291772083\n15\n1 1e5 0\n0.5 0.36943875006E+04 0.01\n0 1000 15\nO H\n1 2\nDirect\n0 0 0\n"
       "0.074983 0.903122 0\n0.074983 0.096878 0\n\n1 1 1\n0.5\n",
       true},
      // Counts beyond every integer, which were converted unchecked.
      {"==> pw.out <==\n     Program PWSCF v.7.3 starts\n     number of atoms/cell      =   1e10\n", false},
      {"==> si.in <==\n&control\n/\n&system\n ibrav=2, celldm(1)=10, nat=4.29497e+09\n/\n"
       "ATOMIC_POSITIONS crystal\nSi 0 0 0\n",
       false},
      // A k point without its energies, after which the bands were taken as if every point had them.
      {"==> si.xml <==\n<qes:espresso xmlns:qes=\"http://www.quantum-espresso.org/ns/qes/qes-1.0\">"
       "<output><atomic_structure><atomic_positions><atom name=\"Si\">0 0 0</atom></atomic_positions><cell><a1>5 0 "
       "0</a1><a2>0 5 0</a2><a3>0 0 5</a3></cell>"
       "</atomic_structure><band_structure><nbnd>2</nbnd><ks_energies><k_point>0 0 0</k_point><eigenvalues>0.1 0.2"
       "</eigenvalues></ks_energies><ks_energies><k_point>0.5 0 0</k_point></ks_energies><ks_energies><k_point>1 0 0"
       "</k_point><eigenvalues>0.3</eigenvalues></ks_energies></band_structure></output></qes:espresso>\n",
       true},
      // An extended-Hueckel report with a negative atom count, and one whose orbital numbers pass every integer.
      {"==> a.out <==\n#EHT_OUTPUT version: 3\n# NUMBER OF ATOMS: \n\t-3\n# ATOMIC POSITIONS\n   1 H  0 0 0\n", false},
      {"==> a.out <==\n#EHT_OUTPUT version: 3\n# ATOMIC POSITIONS\n   1 H  0 0 0\n\n;\t***> REAL:\n   1e10 -3e9\n"
       "H(  1) 1s  0.5  0.7\n\n#\t******* Energies (in eV)  and Occupation Numbers *******\n1:--->  -13.6  [1 "
       "Electrons]\n",
       true},
      // Orbital labels of atom -2147483648 and of shell 999999999.
      {"==> a.out <==\n#EHT_OUTPUT version: 3\n# ATOMIC POSITIONS\n   1 H  0 0 0\n\n;\t***> REAL:\n"
       "  H(-2147483648) 1s  H(  1) 999999999s\n  1  0.5  0.7\n\n#\t******* Energies (in eV)  and Occupation Numbers "
       "*******\n1:--->  -13.6  [1 Electrons]\n",
       true},
      // A count that does not read, which left the species after it out; a hexagonal group without the angle gamma,
      // which was taken as 90 degrees; a grid line with a value too many, which shifted every value after it.
      {"==> POSCAR <==\nx\n1\n4 0 0\n0 4 0\n0 0 4\nGa As\n1 ****\nDirect\n0 0 0\n.5 .5 .5\n", false},
      {"==> a.cif <==\ndata_x _cell_length_a 3 _cell_length_b 3 _cell_length_c 5 _symmetry_space_group_name_H-M "
       "'P 63/m m c'\nloop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z C 0 0 0\n",
       false},
      {"==> CHGCAR <==\nO\n1\n4 0 0\n0 4 0\n0 0 4\nO\n1\nDirect\n0 0 0\n\n 1 1 4\n 1 2\n 3 4 5\n", false},
      // A GAMESS-UK dipole row short of its total column: the molecule is read, the dipole left out.
      {"==> run.out <==\n G A M E S S - U K\n molecular geometry\n ******\n * charge x y z shells *\n ******\n"
       " *  c  6.0  0.0  0.0  0.0  2 *\n ******\n dipole moments\n\n nuclear electronic total\n x 0.0 0.0 0.0\n"
       " y 0.0 0.0 0.0\n z 17.05 -17.00\n",
       true},
  };
  for (const auto& [bundle, isRead] : cases) EXPECT_EQ(ExerciseFiles(bundle), isRead) << bundle;
}

}  // namespace
}  // namespace osprey
