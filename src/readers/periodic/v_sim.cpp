// V_Sim's ASCII format: a comment, six numbers of the cell on two lines, then "x y z symbol" lines. Keywords and phonon
// modes stand in comments. The cell is repeated until the wave of every mode fits into it.

#include <numeric>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/translations.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

constexpr double kMostCopiedAtoms = 1e5;
constexpr double kMostCopiedVectors = 2e7;

struct PhononMode {
  int index = 0;
  Vector3 q;  // in reciprocal lattice vectors
  double frequency = 0;
  std::vector<Vector3> real, imaginary;
};

struct VSimFile {
  bool isFromPhonopy = false;
  Vector3 firstCellLine, secondCellLine;
  bool angdeg = false;
  bool reduced = false;
  double lengthFactor = 1;
  std::vector<AtomSite> sites;
  std::vector<PhononMode> modes;
  bool isCut = false;  // inside a mode
};

void ReadKeywords(std::string_view line, VSimFile& file) {
  const std::string keywords = ToLower(line);
  file.angdeg |= Contains(keywords, "angdeg");
  file.reduced |= Contains(keywords, "reduced");
  if (Contains(keywords, "bohr") || Contains(keywords, "atomic")) file.lengthFactor = kAngstromPerBohr;
}

// "#metaData: qpt=[qx;qy;qz;frequency \", a line "#; x; y; z; ix; iy; iz \" for each atom, and "# ]".
PhononMode ReadMode(TextFileReader& lines, int index) {
  constexpr std::string_view kPunctuation = "#!;\\]";
  LineNumbers header{lines, After(lines.Line(), "["), kPunctuation};
  PhononMode mode{.index = index, .q = header.Vector("A coordinate of q"), .frequency = header.Double("The frequency")};
  bool withImaginary = false;
  while (!Contains(lines.Line(), "]")) {
    lines.Require("the end of the mode");
    LineNumbers tokens{lines, kPunctuation};
    if (tokens.AtEnd()) continue;
    mode.real.push_back(tokens.Vector("A displacement"));
    // A real mode may leave its imaginary part out, on every row alike: a row that differs has lost numbers.
    const bool imaginary = !tokens.AtEnd();
    if (mode.real.size() == 1) {
      withImaginary = imaginary;
    } else if (imaginary != withImaginary) {
      lines.Fail(imaginary ? "A row of the mode gives an imaginary part, which its first row leaves out"
                           : "A row of the mode leaves out the imaginary part that its first row gives");
    }
    mode.imaginary.push_back(imaginary ? tokens.Vector("An imaginary displacement") : Vector3{});
    if (!tokens.AtEnd()) lines.Fail("A line of the mode holds more than six numbers");
  }
  return mode;
}

Vector3 CellLine(TextFileReader& lines) {
  lines.Require("the cell");
  return LineNumbers{lines}.Vector("A number of the cell");
}

VSimFile ParseVSimFile(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  VSimFile file{.isFromPhonopy = ContainsIgnoringCase(lines.Require("the title"), "phonopy"),
                .firstCellLine = CellLine(lines),
                .secondCellLine = CellLine(lines)};
  for (int modeIndex = 0; lines.ReadNextLine();) {
    const std::string_view line = lines.Line();
    if (LineNumbers tokens{lines, StripComment(line, "#!"), {}}; !tokens.AtEnd()) {
      const Vector3 position = tokens.Vector("A coordinate");
      file.sites.push_back({context.ElementOf(tokens.Word()), position});
    } else if (Contains(line, "#keyword") || Contains(line, "!keyword")) {
      ReadKeywords(line, file);
    } else if (Contains(line, "#metaData")) {
      // A mode gives one row for each atom: a row lost or repeated would move the displacements to other atoms.
      const auto read = [&] {
        PhononMode mode = ReadMode(lines, modeIndex);
        if (mode.real.size() != file.sites.size())
          lines.Fail(Sprintf("The mode gives %d displacements, and the file has %d atoms", mode.real.size(),
                             file.sites.size()));
        file.modes.push_back(std::move(mode));
      };
      if (Contains(line, "qpt=")) file.isCut |= !ReadUnlessCutOff(context, !file.sites.empty(), "a mode", read);
      ++modeIndex;
    }
  }
  return file;
}

Matrix3 LatticeOf(const VSimFile& file) {
  const Vector3 d = file.firstCellLine, e = file.secondCellLine;
  const Matrix3 lattice =
      file.angdeg ? BuildCellMatrix({d.x, d.y, d.z, e.x, e.y, e.z}) : Matrix3{{d.x, 0, 0}, {d.y, d.z, 0}, e};
  return lattice * file.lengthFactor;
}

// The fewest cells that hold a whole number of waves, up to nine of them; 1 when there is no such number.
int Multiplicity(double q) {
  for (int waves = 1; waves <= 9 && std::abs(q) > 1 / kMostCopiedAtoms; ++waves) {
    const double cells = waves / std::abs(q);
    if (cells > 0.5 && std::abs(cells - std::round(cells)) < 0.01) return static_cast<int>(std::lround(cells));
  }
  return 1;
}

std::array<int, 3> Multiplicities(ReaderContext& context, const VSimFile& file) {
  std::array<std::int64_t, 3> cells{1, 1, 1};
  for (const PhononMode& mode : file.modes) {
    for (int axis = 0; axis < 3; ++axis) cells[axis] = std::lcm(cells[axis], Multiplicity(mode.q[axis]));
    const double atoms = static_cast<double>(file.sites.size()) * cells[0] * cells[1] * cells[2];
    if (atoms > kMostCopiedAtoms || atoms * static_cast<double>(file.modes.size()) > kMostCopiedVectors) {
      context.Note("The wave of the modes is too long to be shown whole. Only one cell is shown.");
      return {1, 1, 1};
    }
  }
  return {static_cast<int>(cells[0]), static_cast<int>(cells[1]), static_cast<int>(cells[2])};
}

std::string NameOfWaveVector(const Vector3& q) { return Sprintf("q %.2f %.2f %.2f", 1 / q.x, 1 / q.y, 1 / q.z); }

// The real part of the wave at each copy of each site.
VibrationMode ModeInCopies(const PhononMode& mode, const VSimFile& file, const std::vector<Vector3>& translations) {
  VibrationMode shown{.number = mode.index, .frequency = mode.frequency, .name = NameOfWaveVector(mode.q) + "En"};
  for (const Vector3& translation : translations) {
    for (std::size_t i = 0; i < file.sites.size(); ++i) {
      // Phonopy's eigenvectors leave out the phase that an atom has from its place within the cell.
      const Vector3 place = file.isFromPhonopy ? translation + file.sites[i].position : translation;
      const double phase = 2 * kPi * mode.q.Dot(place);
      shown.displacements.push_back(
          i < mode.real.size() ? mode.real[i] * std::cos(phase) - mode.imaginary[i] * std::sin(phase) : Vector3{});
    }
  }
  return shown;
}

void ReadVSimFileLines(ReaderContext& context) {
  VSimFile file = ParseVSimFile(context);
  if (file.sites.empty()) return;
  // Phonopy writes the three modes of each atom at the wave vector: with fewer, the file has lost some.
  if (const std::size_t written = 3 * file.sites.size();
      file.isFromPhonopy && !file.isCut && !file.modes.empty() && file.modes.size() < written)
    context.Note(Sprintf("The file gives %d of the %d modes that phonopy writes for its atoms; the rest are left out.",
                         file.modes.size(), written));
  const CellRecord unit{LatticeOf(file)};
  if (!file.reduced) {
    for (AtomSite& site : file.sites) site.position = unit.ToFractional(site.position * file.lengthFactor);
  }

  const auto [na, nb, nc] = Multiplicities(context, file);
  std::vector<Vector3> translations;
  std::vector<AtomSite> copies;
  for (int i = 0; i < na * nb * nc; ++i) {
    const Vector3 translation = translations.emplace_back(ToVector({i % na, i / na % nb, i / (na * nb)}));
    for (const AtomSite& site : file.sites)
      copies.push_back({site.element, unit.ToCartesian(site.position + translation)});
  }
  SetCrystal(context, CellRecord{Matrix3::Diagonal(ToVector({na, nb, nc})) * unit.Vectors()}, copies);

  // The file does not say in which unit its frequencies are.
  VibrationSet set{.name = file.modes.empty() ? "ANIME V_SIM" : NameOfWaveVector(file.modes.back().q),
                   .factors = {1, 1, 1}};
  for (const PhononMode& mode : file.modes) set.modes.push_back(ModeInCopies(mode, file, translations));
  context.record.vibrations.push_back(std::move(set));
}

}  // namespace

void ReadVSimFile(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadVSimFileLines(context); });
}

}  // namespace osprey
