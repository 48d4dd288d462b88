#include <benchmark/benchmark.h>

#include <fstream>

#include "base/text.h"
#include "loader/load_file.h"
#include "loader/load_grid.h"

namespace osprey {
namespace {

Vector3 GridPoint(int i) { return Vector3{i % 46 * 1.0, i / 46 % 46 * 1.0, static_cast<double>(i / (46 * 46))} * 1.5; }

void Open(benchmark::State& state, const Path& name, const std::string& contents) {
  const TemporaryFolder folder;
  const Path file = folder.Write(name, contents);
  const PreferenceSet preferences;
  for (auto _ : state) benchmark::DoNotOptimize(LoadFile(file, preferences));
  state.SetBytesProcessed(state.iterations() * std::ssize(contents));
}

// Aim: 0.6 s and 100 MB.
void OpenXyzOf1000AtomsAnd2000Frames(benchmark::State& state) {
  std::string frame = "1000\ncomment\n";
  for (int i = 0; i < 1000; ++i)
    frame += Sprintf("Si %12.6f %12.6f %12.6f\n", GridPoint(i).x, GridPoint(i).y, i * 0.012345);
  Open(state, "run.xyz", Join(std::vector(2000, frame), ""));
}
BENCHMARK(OpenXyzOf1000AtomsAnd2000Frames)->Unit(benchmark::kMillisecond);

// Aim: 0.5 s. Water on a grid, so that two thirds of the atoms are bonded, as in an MD snapshot; the whole program's
// time and memory on such a file are measured by large_files.py.
void OpenXyzOf1000000Atoms(benchmark::State& state) {
  std::string text = "999999\nwater\n";
  text.reserve(32'000'000);
  for (int i = 0; i < 333'333; ++i) {
    const Vector3 o{i % 70 * 3.1, i / 70 % 70 * 3.1, i / 4900 * 3.1};
    text += Sprintf("O %9.4f %9.4f %9.4f\nH %9.4f %9.4f %9.4f\nH %9.4f %9.4f %9.4f\n", o.x, o.y, o.z, o.x + 0.957, o.y,
                    o.z, o.x - 0.24, o.y + 0.927, o.z);
  }
  Open(state, "water.xyz", text);
}
BENCHMARK(OpenXyzOf1000000Atoms)->Unit(benchmark::kMillisecond);

// Aim: 0.25 s.
void OpenPdbOf97000Atoms(benchmark::State& state) {
  std::string text = "CRYST1   70.000   70.000   70.000  90.00  90.00  90.00 P 1\n";
  for (int i = 0; i < 97'000; ++i) {
    const Vector3 p = GridPoint(i);
    text +=
        Sprintf("ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n", i + 1, i / 10, p.x, p.y, p.z);
  }
  Open(state, "large.pdb", text);
}
BENCHMARK(OpenPdbOf97000Atoms)->Unit(benchmark::kMillisecond);

// Aim: 5 s and 300 MB. The file is written record by record, so that the process's peak memory is the reader's.
void OpenHistoryOf1000AtomsAnd5000Steps(benchmark::State& state) {
  std::string record = Sprintf("%20f%20f%20f\n%20f%20f%20f\n%20f%20f%20f\n", 70., 0., 0., 0., 70., 0., 0., 0., 70.);
  for (int i = 0; i < 1000; ++i) {
    const Vector3 p = GridPoint(i) * 2;
    record += Sprintf("Na+     %10d%12.6f%12.6f\n%20.10f%20.10f%20.10f\n", i + 1, 22.9898, 1., p.x, p.y, p.z);
  }
  const TemporaryFolder folder;
  std::ofstream file{folder / "HISTORY"};
  file << "title\n0 1 1000\n";
  for (int step = 0; step < 5000; ++step) file << Sprintf("timestep %d 1000 0 1 0.001\n", 10 * step) << record;
  file.close();
  const PreferenceSet preferences;
  for (auto _ : state) benchmark::DoNotOptimize(LoadFile(folder / "HISTORY", preferences));
}
BENCHMARK(OpenHistoryOf1000AtomsAnd5000Steps)->Unit(benchmark::kMillisecond);

// Aim: 100 MB/s. A relaxation as VASP prints it, mostly eigenvalues and tables that are passed over.
void OpenOutcar(benchmark::State& state) {
  std::string step = " E-fermi :   5.7833\n";
  for (int i = 0; i < 2000; ++i) step += Sprintf("    %3d      %7.4f      2.00000\n", i % 500, i * 0.001);
  for (int i = 0; i < 500; ++i) step += "  eigenvalues    EBANDS =       -27.12345678   (and some more text)\n";
  step += " direct lattice vectors\n 70 0 0 1 0 0\n 0 70 0 0 1 0\n 0 0 70 0 0 1\n POSITION   TOTAL-FORCE\n -------\n";
  for (int i = 0; i < 200; ++i)
    step += Sprintf(" %12.5f %12.5f %12.5f       0.012345     -0.012345      0.012345\n", GridPoint(i).x,
                    GridPoint(i).y, 0.0);
  step += " -------\n  free  energy   TOTEN  = -1.5 eV\n";
  Open(state, "OUTCAR",
       " vasp.6.3.0\n POTCAR: PAW_PBE Si\n ions per type = 200\n" + Join(std::vector(800, step), "") +
           " General timing and accounting\n");
}
BENCHMARK(OpenOutcar)->Unit(benchmark::kMillisecond);

// Aim: 100 MB/s.
void OpenVasprun(benchmark::State& state) {
  std::string atoms, rows;
  for (int i = 0; i < 200; ++i) {
    atoms += "<rc><c>Si</c></rc>\n";
    rows += Sprintf("    <v> %16.8f %16.8f %16.8f </v>\n", GridPoint(i).x / 70, GridPoint(i).y / 70, 0.0);
  }
  const std::string step =
      "<calculation><structure><crystal><varray name='basis'><v>70 0 0</v><v>0 70 0</v><v>0 0 70</v></varray></crystal>"
      "<varray name='positions'>" +
      rows + "</varray></structure><varray name='forces'>" + rows + "</varray></calculation>\n";
  Open(state, "vasprun.xml",
       "<modeling>\n<generator><i name='program'>vasp</i></generator>\n<atominfo><array "
       "name='atoms'><field>element</field><set>" +
           atoms + "</set></array></atominfo>" + Join(std::vector(4000, step), "") + "</modeling>\n");
}
BENCHMARK(OpenVasprun)->Unit(benchmark::kMillisecond);

// Aim: 2 s.
void LoadChgcarOfTwoBlocksOf200Cubed(benchmark::State& state) {
  const std::string row = Join(std::vector<std::string>(5, " 0.78406017013E+04"), "") + "\n";
  const std::string block = "  200  200  200\n" + Join(std::vector(200 * 200 * 200 / 5, row), "");
  const TemporaryFolder folder;
  const Path file = folder.Write("CHGCAR", "O\n1\n9 0 0\n0 9 0\n0 0 9\nO\n1\nDirect\n0 0 0\n\n" + block + block);
  const molData record = LoadFile(file, {}).at(0)->Current();
  for (auto _ : state) benchmark::DoNotOptimize(LoadVolumetricData(record.surfacePages.at(0).source, record));
}
BENCHMARK(LoadChgcarOfTwoBlocksOf200Cubed)->Unit(benchmark::kMillisecond);

// Aim: 100 MB/s.
void OpenGaussianLog(benchmark::State& state) {
  const std::string rule = " " + std::string(69, '-') + "\n";
  std::string step = " Standard orientation:\n" + rule +
                     " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
                     " Number     Number       Type             X           Y           Z\n" +
                     rule;
  for (int i = 0; i < 50; ++i) step += Sprintf(" %6d          6           0    %12.6f%12.6f%12.6f\n", i + 1, GridPoint(i).x, GridPoint(i).y, 0.0);
  step += rule + " SCF Done:  E(RB3LYP) =  -382.308266580     A.U. after    7 cycles\n";
  for (int i = 0; i < 300; ++i) step += " Alpha  occ. eigenvalues --  -10.02022 -10.02017 -10.00811 -10.00811 -10.00679\n";
  Open(state, "run.log",
       " Gaussian(R) 16\n" + Join(std::vector(3000, step), "") + " Normal termination of Gaussian 16 at Thu Dec 31.\n");
}
BENCHMARK(OpenGaussianLog)->Unit(benchmark::kMillisecond);

// Aim: 1.5 s.
void LoadCubeOf200Cubed(benchmark::State& state) {
  const std::string row = Join(std::vector<std::string>(5, "  7.84060E-04"), "") + "\n";
  const TemporaryFolder folder;
  const Path file = folder.Write("a.cube", "\n\n1 0 0 0\n200 .1 0 0\n200 0 .1 0\n200 0 0 .1\n8 8 0 0 0\n" + Join(std::vector(200 * 200 * 200 / 5, row), ""));
  const molData record = LoadFile(file, {}).at(0)->Current();
  for (auto _ : state) benchmark::DoNotOptimize(LoadVolumetricData(record.surfacePages.at(0).source, record));
}
BENCHMARK(LoadCubeOf200Cubed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
