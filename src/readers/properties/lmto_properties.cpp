// Densities of states and bands of the LMTO program, in rydberg.
//
// DOS (unformatted) and ADOS (text) hold a leading integer; the counts of classes, orbitals, spins and points with
// Emin, Emax and the Fermi energy; the names of the classes; and the densities by class, orbital and spin.
#include <array>
#include <cstring>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

struct DosHeader {
  std::int32_t classCount;
  std::int32_t rowCount;
  std::int32_t spinCount;
  std::int32_t pointCount;
  double lowest;
  double highest;
  double fermiEnergy;
};
static_assert(sizeof(DosHeader) == 40, "It is read from the file as it stands.");

constexpr std::size_t kLabelLength = 4;

std::array<int, 4> CountsOf(const DosHeader& header) {
  return {header.classCount, header.rowCount, header.spinCount, header.pointCount};
}

bool HasEnergies(const DosHeader& header) { return std::isfinite(header.highest - header.lowest + header.fermiEnergy); }

PropertyItem ReadDensities(const PropertyContext& context, PropertyType type, const DosHeader& header,
                           const std::vector<std::string>& classes, const std::function<double()>& nextValue) {
  PropertyItem item{.type = type, .record = {.fermiEnergy = header.fermiEnergy}};
  // The points span the range from Emin to Emax inclusive, as the energy column of the program's COPL files shows.
  const double step = header.pointCount > 1 ? (header.highest - header.lowest) / (header.pointCount - 1) : 0;
  bool faulty = false;
  for (const std::string& name : classes) {
    for (PropertySeries& series : item.record.AddDataSet(name, header.rowCount, header.spinCount).series) {
      for (int point = 0; point < header.pointCount; ++point) {
        const double density = nextValue();
        const bool plausible = density >= -0.01 && density <= 10000;
        faulty = faulty || !plausible;
        series.x.push_back(plausible ? density : 0);
        series.y.push_back(header.lowest + point * step);
      }
    }
  }
  if (faulty) context.Note("Some Values were faulty! Set them to zero...");
  if (type != PropertyType::LmtoAdos) item.warning = SpacingWarning(step * kEvPerRydberg, "DOS-file");
  return item;
}

// A binary file has no lines: a problem is placed by its byte.
struct ByteReader {
  std::string_view Take(std::size_t count) {
    if (count > rest.size()) Fail("The file is shorter than its header says");
    const std::string_view taken = rest.substr(0, count);
    rest.remove_prefix(count);
    return taken;
  }

  [[noreturn]] void Fail(std::string_view problem) const {
    throw Error{Place{name, static_cast<std::int64_t>(size - rest.size()), "byte"}, problem};
  }

  void CheckHeader(const DosHeader& header) const {
    const std::array<int, 4> counts = CountsOf(header);
    for (const int count : counts) {
      if (count < 1) Fail(Sprintf("There cannot be %d densities", count));
    }
    const std::optional<std::int64_t> count = ProductOf(counts);
    if (!count || *count > static_cast<std::int64_t>(rest.size() / sizeof(double)))
      Fail(Sprintf("The file cannot hold %s densities; it is cut off or damaged", CountsText(counts)));
    if (!HasEnergies(header)) Fail("The energies are no numbers");
  }

  template <class T>
  T Read() {
    T value;
    std::memcpy(&value, Take(sizeof value).data(), sizeof value);
    return value;
  }

  std::string_view rest;
  std::string name;
  std::size_t size = rest.size();
};

}  // namespace

// Every record lies between two markers, of 4 or 8 bytes.
PropertyItems ReadDosFile(PropertyContext& context) {
  const bool wide = context.type == PropertyType::LmtoDosWide || context.variant == 1;
  const std::size_t marker = wide ? 8 : 4;
  const std::string contents = ReadWholeFile(context.lines.GetFileName());
  ByteReader bytes{contents, ToUtf8(context.lines.GetFileName().filename().string())};
  bytes.Take(3 * marker + sizeof(std::int32_t));
  const auto header = bytes.Read<DosHeader>();
  bytes.CheckHeader(header);
  bytes.Take(2 * marker);
  std::vector<std::string> classes;
  for (int i = 0; i < header.classCount; ++i) classes.push_back(ToUtf8(Trim(bytes.Take(kLabelLength))));
  bytes.Take(2 * marker);
  const PropertyType type = wide ? PropertyType::LmtoDosWide : PropertyType::LmtoDos;
  return OnlyItem(ReadDensities(context, type, header, classes, [&] { return bytes.Read<double>(); }));
}

PropertyItems ReadAdosFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  lines.Skip(1, "the counts");
  lines.Require("the counts");
  LineNumbers numbers{lines};
  const DosHeader header{numbers.Int("A count"),
                         numbers.Int("A count"),
                         numbers.Int("A count"),
                         numbers.Int("A count"),
                         numbers.Double("Emin"),
                         numbers.Double("Emax"),
                         numbers.Double("The Fermi energy")};
  CheckRoomFor(lines, {header.classCount, header.rowCount, header.spinCount, header.pointCount}, "densities");
  if (!HasEnergies(header)) lines.Fail("The energies are no numbers");
  std::vector<std::string> classes;
  for (int i = 0; i < header.classCount; ++i) classes.push_back(ToUtf8(Tokens{lines.Require("the classes")}.Next()));
  // One value a line.
  const auto nextValue = [&] {
    lines.Require("the last density");
    return LineNumbers{lines}.Exactly(1, "A density")[0];
  };
  return OnlyItem(ReadDensities(context, PropertyType::LmtoAdos, header, classes, nextValue));
}

// The band count, the Fermi energy, a word and the spin count. Then panels: the point count and the letters of the two
// ends, and for every point and spin a line with k followed by the energies. "X X" ends the file.
PropertyItems ReadBndsFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  lines.Require("the band count");
  LineNumbers header{lines};
  const int bandCount = header.Int("The band count");
  PropertyItem item{.type = PropertyType::LmtoBnds, .record = {.fermiEnergy = header.Double("The Fermi energy")}};
  const int spinCount = header.Skip().Int("The spin count");
  while (lines.ReadFilledLine() && !Contains(lines.Line(), "X X")) {
    LineNumbers panel{lines};
    const int pointCount = panel.Int("The point count");
    if (pointCount == 0) break;
    std::string name = ToUtf8(panel.Word());
    name += " " + ToUtf8(panel.Word());
    CheckRoomFor(lines, {pointCount, spinCount, bandCount}, "energies");
    std::vector<BandPoint> points(pointCount);
    for (BandPoint& point : points) {
      for (int spin = 1; spin <= spinCount; ++spin) {
        lines.Require("a k-point");
        point.k = LineNumbers{lines}.Vector("A coordinate of the k-point");
        ReadNumbers(lines, static_cast<std::size_t>(spin) * bandCount, point.energies, "the last band");
      }
    }
    AddSegment(item.record, name, points, spinCount);
  }
  return OnlyItem(std::move(item));
}

}  // namespace osprey
