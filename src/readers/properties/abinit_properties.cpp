// ABINIT's _DOS and _EIG files.
#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

constexpr double kLetterTolerance = 0.0001;

struct DosColumns {
  int spins = 1;
  int densities = 1;
  int integrals = 1;
  std::optional<int> energies;  // of each spin, as the heading counts them
};

// The number of columns in "(columns 2-6)" at the start of the text.
int ColumnCount(const TextFileReader& lines, std::string_view text) {
  LineNumbers range{lines, Before(text, ")"), "-"};
  const int first = range.Int("A column");
  const int last = range.Int("A column");
  if (first < 1 || last < first || last > 1000) lines.Fail("These are no columns");
  return last - first + 1;
}

// "# Fermi energy :      -0.25843138", or of occopt 9, which keeps electrons in the conduction bands and holes in the
// valence bands, their two quasi-Fermi levels: "# Fermi energy for electrons and holes   -0.2011  -0.2554". The
// electrons' is taken, as ABINIT's own Fermi energy of every other occopt is that of the electrons.
double FermiEnergy(const TextFileReader& lines, std::string_view line) {
  if (!Contains(line, "electrons and holes")) return LineNumbers{lines, After(line, ":"), {}}.Double("The Fermi energy");
  std::string_view levels = After(line, "electrons and holes");
  if (Trim(levels).starts_with(':')) levels = After(levels, ":");
  LineNumbers numbers{lines, levels, {}};
  const double electrons = numbers.Double("The Fermi energy of the electrons");
  numbers.Double("The Fermi energy of the holes");
  return electrons;
}

// The heading begins "# ABINIT package : DOS file", which tells the file from others whose names hold "_DOS", such as
// FHI-aims' KS_DOS_total.dat. It gives the Fermi energy, which the energies are measured from; the line lost, they
// would be shown from 0. Its lines of text stand between lines of a bare "#", never two of which follow each other:
// two do where a line between them, such as the Fermi energy's, was lost.
DosColumns ReadDosHeader(const PropertyContext& context, TextFileReader& lines, PropertyRecord& record) {
  DosColumns columns;
  bool isAbinit = false, afterBare = false;
  while (Contains(lines.RequireFilledLine("the densities"), "#")) {
    const std::string_view line = lines.Line();
    const bool isBare = Trim(line) == "#";
    if (isBare && afterBare) lines.Fail("The heading has lost the line between two lines of \"#\"");
    afterBare = isBare;
    isAbinit |= Contains(line, "ABINIT package : DOS file");
    if (Trim(After(line, "#")).starts_with("Fermi energy")) {
      record.fermiEnergy = FermiEnergy(lines, line);
    } else if (Contains(line, " energies (in")) {
      // "at   901 energies (in Hartree) covering the interval"
      columns.energies = LineNumbers{lines, After(line, " at "), {}}.Int("The count of energies");
    } else if (Contains(line, "nsppol")) {
      columns.spins = LineNumbers{lines, After(line, "="), ","}.Int("nsppol") == 2 ? 2 : 1;
    } else if (Contains(line, "Local DOS (columns")) {
      const std::string_view densities = After(line, "(columns");
      const std::string_view integrals = After(densities, "(columns");
      columns.densities = ColumnCount(lines, densities);
      columns.integrals = integrals.empty() ? 0 : ColumnCount(lines, integrals);
    }
  }
  if (!isAbinit)
    throw OfAnotherKind{lines.Here(), "The heading lacks \"# ABINIT package : DOS file\": this is no ABINIT DOS file"};
  if (!record.fermiEnergy)
    context.Note("The heading gives no Fermi energy; the energies are shown as the file gives them.");
  lines.Unread();
  return columns;
}

double EvPerUnit(std::string_view heading) { return Contains(Before(heading, "="), "hartree") ? kEvPerHartree : 1; }

// The k-points of one spin, whose energies are added to those that the points have.
void ReadEigenvalues(TextFileReader& lines, std::vector<BandPoint>& points, double evPerUnit) {
  for (BandPoint& point : points) {
    const std::vector<std::string_view> fields = Split(lines.RequireFilledLine("the last k-point"), '=');
    if (fields.size() < 4) lines.Fail("A k-point is expected");
    const int bandCount = LineNumbers{lines, fields[1], ","}.Int("nband");
    point.k = LineNumbers{lines, fields[3], {}}.Vector("A coordinate of the k-point");
    CheckRoomFor(lines, {bandCount}, "bands");
    std::vector<double> energies;
    ReadNumbers(lines, bandCount, energies, "the last band");
    for (const double energy : energies) point.energies.push_back(energy * evPerUnit);
  }
}

// The file holds a special point once, so it ends one segment and starts the next.
void AddSharingSegments(PropertyRecord& record, std::span<const BandPoint> points, int spinCount) {
  std::size_t first = 0;
  std::string start = SpecialPointLabel({}, points[0].k, kLetterTolerance);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::string end = SpecialPointLabel({}, points[i].k, kLetterTolerance);
    if (end.empty() && (i + 1 < points.size() || start.empty())) continue;
    const std::string name = (start.empty() ? "s" : start) + " " + (end.empty() ? "e" : end);
    AddSegment(record, name, points.subspan(first, i + 1 - first), spinCount);
    first = i;
    start = end;
  }
  if (record.dataSets.empty()) AddSegment(record, kWholePathName, points, spinCount);
}

}  // namespace

// Lines with "#", then the energy in hartree, the densities and their integrals. More lines with "#" lead to spin 2.
PropertyItems ReadAbinitDos(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  PropertyItem item{.type = PropertyType::AbinitDos};
  const DosColumns columns = ReadDosHeader(context, lines, item.record);
  PropertyData& set = item.record.AddDataSet("TOTAL-DOS", columns.densities, columns.spins);
  // Every row holds as many numbers as the first, and every spin as many energies as the heading counts: a number
  // cut out would move the next column into the density, a row lost would go unseen.
  const auto checkCount = [&](int spinRead) {
    const std::size_t read = set.At(0, spinRead).y.size();
    if (columns.energies && std::ssize(set.At(0, spinRead).y) != *columns.energies)
      lines.Fail(Sprintf("The densities of spin %d are given at %d energies, and the heading counts %d", spinRead + 1,
                         read, *columns.energies));
  };
  std::size_t rowWords = 0;
  int spin = 0;
  while (lines.ReadFilledLine()) {
    if (Contains(lines.Line(), "#")) {
      if (spin == 0 && !set.At(0, 0).y.empty()) checkCount(0);
      spin = columns.spins - 1;
      continue;
    }
    const std::size_t words = SplitWords(lines.Line()).size();
    if (rowWords == 0) rowWords = words;
    if (words != rowWords) lines.Fail(Sprintf("A row holds %d numbers, and the first %d", words, rowWords));
    LineNumbers values{lines};
    const double energy = values.Double("The energy");
    for (int row = 0; row < columns.densities; ++row) {
      set.At(row, spin).x.push_back(values.Double("A density"));
      set.At(row, spin).y.push_back(energy);
    }
    RequireRising(lines, set.At(0, spin).y);
    if (columns.integrals != columns.densities) continue;
    for (int row = 0; row < columns.densities; ++row)
      set.At(row, spin).integral.push_back(values.Double("An integrated density"));
  }
  if (set.series.front().y.size() != set.series.back().y.size()) lines.Fail("The file ends before the end of spin 2");
  checkCount(spin);
  return OnlyItem(std::move(item));
}

// An optional line with the Fermi energy; then for each spin a heading with the unit and the k-point count, and for
// each k-point "kpt#   1, nband= 10, wtk=  1.00000, kpt=  0.5000  0.0000  0.0000" and its energies.
PropertyItems ReadAbinitEig(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  PropertyItem item{.type = PropertyType::AbinitBands};
  if (Contains(lines.Require("the k-point count"), "Fermi")) {
    item.record.fermiEnergy =
        LineNumbers{lines, After(lines.Line(), "="), {}}.Double("The Fermi energy") * EvPerUnit(lines.Line());
    while (!Contains(lines.Require("the k-point count"), "nkpt")) continue;
  }
  const int spinCount = Contains(lines.Line(), "SPIN UP") ? 2 : 1;
  const double evPerUnit = EvPerUnit(lines.Line());
  const int kPointCount = LineNumbers{lines, After(lines.Line(), "="), {}}.Int("nkpt");
  CheckRoomFor(lines, {kPointCount}, "k-points");

  std::vector<BandPoint> points(kPointCount);
  ReadEigenvalues(lines, points, evPerUnit);
  if (spinCount == 2) {
    if (!lines.SkipTo("SPIN DOWN")) lines.Fail("The file ends before spin 2");
    ReadEigenvalues(lines, points, evPerUnit);
  }
  AddSharingSegments(item.record, points, spinCount);
  return OnlyItem(std::move(item));
}

}  // namespace osprey
