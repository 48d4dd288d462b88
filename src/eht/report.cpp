// The report's shared printers: matrices in column blocks fitted to the line width, orbital labels, field fillers,
// the index of a lattice translation among the overlap cells, and the distance report.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

namespace {

int ColumnsPerBlock(int lineWidth, int fieldWidth) { return lineWidth / fieldWidth - 1; }

// Output position (row, column) to matrix index, transposed or not.
std::size_t At(int row, int column, int cols, bool transposed) {
  return transposed ? std::size_t(column) * cols + row : std::size_t(row) * cols + column;
}

double Shown(double v, double threshold) { return std::abs(v) > threshold ? v : 0.0; }

}  // namespace

void PrintLabeledMatrix(EhtRun& run, std::span<const double> m, int rows, int cols, bool transposed,
                        double threshold, int lineWidth) {
  const int perBlock = ColumnsPerBlock(lineWidth, 10);
  const int outRows = transposed ? cols : rows, outCols = transposed ? rows : cols;
  if (perBlock > 0) {
    for (int b = 0; b < outCols; b += perBlock) {
      const int e = std::min(b + perBlock, outCols);
      run.Append("    ");
      for (int j = b; j < e; ++j) run.Append(Sprintf("  % -7d", j + 1));
      run.Append("\n");
      for (int i = 0; i < outRows; ++i) {
        run.Append(Sprintf("%4d", i + 1));
        for (int j = b; j < e; ++j) run.Append(Sprintf("  % -6.4lf", Shown(m[At(i, j, cols, transposed)], threshold)));
        run.Append("\n");
      }
    }
  }
  run.Append("\n\n");
}

void PrintOverlapAndHamiltonian(EhtRun& run, char space) {
  const EhtJob& job = run.details;
  const int n = run.numOrbs;
  if (job.printOverlapMat) {
    run.Append(";\t\t --- Overlap Matrix ");
    run.Append(Sprintf("S(%c) ---\n", space));
    PrintOrbitalMatrix(run, run.overlap, n, n, 1e-4, (job.printOverlapMat & kTransposedBit) != 0, 3, job.lineWidth);
  }
  if (job.printHamilMat) {
    run.Append(";\t\t --- Hamiltonian ");
    run.Append(Sprintf("H(%c) ---\n", space));
    PrintOrbitalMatrix(run, run.hamiltonian, n, n, 1e-4, (job.printHamilMat & kTransposedBit) != 0, 3, job.lineWidth);
  }
}

void PrintOrbitalMatrix(EhtRun& run, std::span<const double> m, int rows, int cols, double threshold,
                        bool transposed, int labelMode, int lineWidth) {
  const int perBlock = ColumnsPerBlock(lineWidth, 18);
  bool rowOrbitals = labelMode == 1 || labelMode == 3, columnOrbitals = labelMode == 2 || labelMode == 3;
  if (transposed) std::swap(rowOrbitals, columnOrbitals);
  const int outRows = transposed ? cols : rows, outCols = transposed ? rows : cols;
  std::vector<std::string> labels(std::max(outRows, outCols));
  auto label = [&](int i) -> const std::string& {
    if (labels[i].empty()) labels[i] = MapOrbNumToName(run, i);
    return labels[i];
  };
  if (perBlock > 0) {
    for (int b = 0; b < outCols; b += perBlock) {
      const int e = std::min(b + perBlock, outCols);
      std::string header(15, ' ');
      for (int j = b; j < e; ++j)
        header += CenterTextString(run, columnOrbitals ? label(j) : Sprintf("%d", j + 1), 18);
      run.Append(header + "\n");
      for (int i = 0; i < outRows; ++i) {
        std::string line = rowOrbitals ? LeftJustifyTextString(run, label(i), 18) : Sprintf("% 18d", i + 1);
        for (int j = b; j < e; ++j) line += Sprintf(" % -18.4lf", Shown(m[At(i, j, cols, transposed)], threshold));
        run.Append(line + "\n");
      }
    }
  }
  run.Append("\n");
}

void PrintAtomMatrix(EhtRun& run, std::span<const double> packed, int rows, int cols, const char* title,
                     const std::vector<std::string>* labels, int lineWidth) {
  const int perBlock = ColumnsPerBlock(lineWidth, 10);
  if (title) run.Append(Sprintf("%s\n", title));
  if (perBlock <= 0) return;
  // A reduced matrix leaves out the dummy atoms: print the rows that the triangle holds.
  while (rows > 0 && std::size_t(rows) * (rows + 1) / 2 > packed.size()) --rows;
  cols = std::min(cols, rows);
  for (int b = 0; b < cols; b += perBlock) {
    const int e = std::min(b + perBlock, cols);
    run.Append("\n");
    if (b >= rows) continue;
    std::string header(12, ' ');
    for (int c = b; c < e; ++c)
      header += labels ? Sprintf("%.4s(% 4d)  ", (*labels)[c], c + 1) : Sprintf("  % -7d", c + 1);
    run.Append(header);
    run.Append("\n");
    for (int r = b; r < rows; ++r) {
      if (labels) run.Append(Sprintf(r + 1 <= 99 ? "%.4s(% 4d)  " : "%.4s(% 4d) ", (*labels)[r], r + 1));
      else run.Append(Sprintf("  % -7d", r + 1));
      for (int c = b; c <= std::min(e - 1, r); ++c)
        run.Append(Sprintf("  % -10.4f", packed[std::size_t(r) * (r + 1) / 2 + c]));
      run.Append("\n");
    }
  }
}

namespace {

constexpr std::array<std::array<const char*, 7>, 4> kOrbitalFormats{{
    {"%.2s(% 3d) %ds"},
    {"%.2s(% 3d) %dpx", "%.2s(% 3d) %dpy", "%.2s(% 3d) %dpz"},
    {"%.2s(% 3d) %ddx2y2", "%.2s(% 3d) %dz2", "%.2s(% 3d) %ddxy", "%.2s(% 3d) %ddxz", "%.2s(% 3d) %ddyz"},
    {"%.2s(% 3d) %dz3", "%.2s(% 3d) %dxz2", "%.2s(% 3d) %dyz2", "%.2s(% 3d) %dxyz", "%.2s(% 3d) %dz(x2-y2)",
     "%.2s(% 3d) %dx(x2-3y2)", "%.2s(% 3d) %dy(3x2-y2)"},
}};

}  // namespace

std::string MapOrbNumToName(EhtRun& run, int orbital) {
  if (orbital < 0 || orbital >= run.numOrbs) {
    run.Warn("Bogus orb_num passed to map_orb_num_to_name.");
    return {};
  }
  int owner = -1;
  // Only atoms that the cell holds own orbitals; the lookup may run longer.
  for (std::size_t a = 0; a < std::min(run.orbitalLookup.size(), run.cell.atoms.size()); ++a)
    if (run.orbitalLookup[a] >= 0 && run.orbitalLookup[a] <= orbital &&
        (owner < 0 || run.orbitalLookup[a] > run.orbitalLookup[owner]))
      owner = int(a);
  if (owner < 0) return {};
  const EhtAtom& atom = run.cell.atoms[owner];
  int l = orbital - run.orbitalLookup[owner];
  for (int shell = 0; shell < kShellKinds; ++shell) {
    if (atom.shells[shell].n == 0) continue;
    if (l < kShellSize[shell])
      return Sprintf(kOrbitalFormats[shell][l], atom.symbol, owner + 1, atom.shells[shell].n);
    l -= kShellSize[shell];
  }
  run.Warn("Can't map orbital number to atom.");
  return {};
}

std::string CenterTextString(EhtRun& run, const std::string& text, int width) {
  const int length = int(text.size());
  const int lead = static_cast<int>(std::floor(float(width - length) / 2.0f));
  if (length > width) run.Warn("center_text_string got a src longer than dest");
  const int trail = width + 1 - (lead + length);
  return std::string(std::max(lead, 0), ' ') + text + std::string(std::max(trail, 0), ' ');
}

std::string LeftJustifyTextString(EhtRun& run, const std::string& text, int width) {
  if (int(text.size()) > width) {
    run.Warn("center_text_string got a src longer than dest");
    return text;
  }
  return text + std::string(width + 1 - text.size(), ' ');
}

int CellImageIndex(const std::array<int, 3>& overlaps, const Point3& t) {
  const int x = static_cast<int>(t[0]), y = static_cast<int>(t[1]), z = static_cast<int>(t[2]);
  const int a = overlaps[0], b = overlaps[1];
  const int h = 1 + a + b * (2 * a + 1);
  if (z == 0 && y == 0) return std::abs(x);
  if (z == 0 && y < 0 && x != 0) return a + (a + x) * b - y;
  if (z == 0) return a + (a - x) * b + std::abs(y);
  if (z > 0) return h + (z - 1) * (2 * a + 1) * (2 * b + 1) + (a - x) * (2 * b + 1) + (b - y);
  return h + (-z - 1) * (2 * a + 1) * (2 * b + 1) + (a + x) * (2 * b + 1) + (b + y);
}

void WriteRaw(std::ostream& out, std::span<const double> m, int n) {
  const std::size_t count = std::min(std::size_t(std::max(n, 0)) * std::size_t(std::max(n, 0)), m.size());
  out.write(reinterpret_cast<const char*>(m.data()), std::streamsize(count * sizeof(double)));
}

void PrintSparseMatrix(std::vector<std::string>& lines, std::span<const double> m, int n, double threshold) {
  const std::size_t size = n;
  auto nonZero = [&](std::size_t r, std::size_t c) {
    return std::abs(m[r * size + c]) > threshold || std::abs(m[c * size + r]) > threshold;
  };
  std::vector<std::vector<std::size_t>> columns(size);
  std::size_t total = 0;
  for (std::size_t r = 0; r < size; ++r)
    for (std::size_t c = 0; c < size; ++c)
      if (nonZero(r, c)) columns[r].push_back(c), ++total;
  lines.push_back(Sprintf("%d\n", n));
  lines.push_back(Sprintf("%d\n", int(total)));
  for (const auto& row : columns) lines.push_back(Sprintf("%d\n", int(row.size())));
  for (std::size_t r = 0; r < size; ++r)
    for (std::size_t c : columns[r]) {
      const std::size_t upper = std::min(r, c) * size + std::max(r, c), lower = std::max(r, c) * size + std::min(r, c);
      lines.push_back(r == c ? Sprintf("%lf 0.0\n", m[upper]) : Sprintf("%lf %lf\n", m[upper], m[lower]));
    }
  for (const auto& row : columns)
    for (std::size_t c : row) lines.push_back(Sprintf("%d\n", int(c)));
}

namespace {

Point3 LatticeVector(const EhtCell& cell, int i) {
  const Point3& begin = cell.atoms[cell.tvects[i][0]].loc;
  const Point3& end = cell.atoms[cell.tvects[i][1]].loc;
  return {end[0] - begin[0], end[1] - begin[1], end[2] - begin[2]};
}

// Pairs of atoms, one in the cell and one in the cell moved by t, no farther apart than the cut-off.
void PrintNnContact(EhtRun& run, const char* label, double cutoff, const Point3& t) {
  const auto& atoms = run.cell.atoms;
  for (int i = 0; i < run.cell.numAtoms; ++i)
    for (int j = 0; j < run.cell.numAtoms; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += (atoms[i].loc[k] - atoms[j].loc[k] - t[k]) * (atoms[i].loc[k] - atoms[j].loc[k] - t[k]);
      if (s <= cutoff * cutoff)
        run.Append(Sprintf("Atom: %d  Atom: %d in cell %s  Distance %6.4lf A\n", i + 1, j + 1, label, std::sqrt(s)));
    }
}

// One of each pair of opposite neighbour cells.
void CheckNnContacts(EhtRun& run) {
  const EhtCell& cell = run.cell;
  const Point3 zero{};
  const Point3 a = LatticeVector(cell, 0), b = cell.dim >= 2 ? LatticeVector(cell, 1) : zero,
               c = cell.dim >= 3 ? LatticeVector(cell, 2) : zero;
  auto sum = [](double x, const Point3& p, double y, const Point3& q, double z, const Point3& r) {
    return Point3{x * p[0] + y * q[0] + z * r[0], x * p[1] + y * q[1] + z * r[1], x * p[2] + y * q[2] + z * r[2]};
  };
  struct Direction {
    const char* label;
    int dim, i, j, k;
  };
  static constexpr Direction kDirections[] = {
      {"(1 0 0)", 1, 1, 0, 0},   {"(1 1 0)", 2, 1, 1, 0},   {"(0 1 0)", 2, 0, 1, 0},  {"(-1 1 0)", 2, -1, 1, 0},
      {"(0 0 1)", 3, 0, 0, 1},   {"(1 1 1)", 3, 1, 1, 1},   {"(0 1 1)", 3, 0, 1, 1},  {"(-1 1 1)", 3, -1, 1, 1},
      {"(1 0 1)", 3, 1, 0, 1},   {"(-1 0 1)", 3, -1, 0, 1}, {"(1 -1 1)", 3, 1, -1, 1}, {"(0 -1 1)", 3, 0, -1, 1},
      {"(-1 -1 1)", 3, -1, -1, 1}};
  for (const Direction& d : kDirections)
    if (cell.dim >= d.dim) PrintNnContact(run, d.label, run.details.closeNnContact, sum(d.i, a, d.j, b, d.k, c));
}

}  // namespace

void PrintLatticeParameters(EhtRun& run) {
  const EhtCell& cell = run.cell;
  run.Append("\n; ------  Lattice Parameters ------\n");
  run.Append(Sprintf("#Dimensionality: %d\n", cell.dim));
  run.Append("#Lattice Vectors\n");
  const char* names[] = {"(a) %lf %lf %lf\n", "(b) %lf %lf %lf\n", "(c) %lf %lf %lf\n"};
  for (int i = 0; i < std::max(cell.dim, 1); ++i) {
    const Point3 v = cell.atoms.empty() ? Point3{} : LatticeVector(cell, i);
    run.Append(Sprintf(names[i], v[0], v[1], v[2]));
  }
}

void PrintDistanceMatrix(EhtRun& run) {
  EhtCell& cell = run.cell;
  const int n = cell.numAtoms;
  std::vector<std::string> labels(n);
  cell.distanceMat.assign(std::size_t(n) * (n + 1) / 2, 0.0);
  for (int r = 0; r < n; ++r) {
    labels[r] = cell.atoms[r].symbol.substr(0, 2);
    for (int c = 0; c < r; ++c) {
      double sum = 0;
      for (int i = 0; i < 3; ++i) sum += (cell.atoms[r].loc[i] - cell.atoms[c].loc[i]) * (cell.atoms[r].loc[i] - cell.atoms[c].loc[i]);
      cell.distanceMat[std::size_t(r) * (r + 1) / 2 + c] = std::sqrt(sum);
    }
  }
  if (!run.details.printDistanceMat) return;
  PrintAtomMatrix(run, cell.distanceMat, n, n, "\n\n;****** DISTANCE MATRIX *********", &labels, run.details.lineWidth);
  if (cell.dim < 1) return;
  run.Append(Sprintf("# Inter-Cell distances less than %6.4lf Angstroms:\n", run.details.closeNnContact));
  CheckNnContacts(run);
}

}  // namespace osprey
