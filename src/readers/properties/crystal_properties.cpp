// The BAND and DOSS blocks of CRYSTAL's plot file (fort.25), in hartree; they are stored in rydberg. A block has three
// lines of fixed columns, and then its values in fields of twelve characters.
#include <algorithm>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

constexpr double kRydbergPerHartree = 2;
constexpr std::size_t kFieldWidth = 12;

struct Block {
  int rowCount = 1;  // bands
  int pointCount = 0;
  double step = 0;
  double fermiEnergy = 0;
  double firstEnergy = 0;
  std::string thirdLine;
  std::vector<double> values;  // all rows of the first point first
};

std::optional<Block> ReadBlock(TextFileReader& lines, std::string_view marker) {
  do {
    if (!lines.ReadNextLine()) return std::nullopt;
  } while (Field(lines.Line(), 4, 4) != marker);

  const std::string_view header = lines.Line();
  Block block{.rowCount = marker == "BAND" ? RequireInt(lines, Field(header, 8, 5), "The count of bands") : 1,
              .pointCount = RequireInt(lines, Field(header, 13, 5), "The count of points"),
              .step = RequireDouble(lines, Field(header, 30, kFieldWidth), "The step"),
              .fermiEnergy = RequireDouble(lines, Field(header, 42, kFieldWidth), "The Fermi energy")};
  CheckRoomFor(lines, {block.rowCount, block.pointCount}, "values");
  lines.Require("the energies of a block");
  block.firstEnergy = RequireDouble(lines, Field(lines.Line(), kFieldWidth, kFieldWidth), "The first energy");
  block.thirdLine = ToUtf8(lines.Require("the name of a block"));

  // The header's counts are held against the values: the block ends with a line, and the next line begins a block.
  const std::size_t count = static_cast<std::size_t>(block.rowCount) * block.pointCount;
  const auto tooMany = [&] { lines.Fail(Sprintf("The block holds more than the %d values of its header", count)); };
  while (block.values.size() < count) {
    std::string_view line = lines.Require("the end of a block");
    for (; !IsBlank(line) && block.values.size() < count; line = Field(line, kFieldWidth, line.size())) {
      block.values.push_back(RequireDouble(lines, Field(line, 0, kFieldWidth), "A value"));
    }
    if (!IsBlank(line)) tooMany();
  }
  if (lines.ReadFilledLine()) {
    if (ParseDouble(Field(lines.Line(), 0, kFieldWidth))) tooMany();
    lines.Unread();
  }
  return block;
}

// The program gives the two ends of a segment as three integers each.
std::string SegmentName(const std::string& line) {
  const std::vector<double> ends = Tokens{line}.DoublesUntilWord();
  if (ends.size() != 6) return std::string{Trim(line)};
  return Sprintf("(%g,%g,%g) (%g,%g,%g)", ends[0], ends[1], ends[2], ends[3], ends[4], ends[5]);
}

}  // namespace

PropertyItems ReadCrystalBand(PropertyContext& context) {
  PropertyItem item{.type = PropertyType::CrystalBands};
  while (const std::optional<Block> block = ReadBlock(context.lines, "BAND")) {
    std::vector<BandPoint> points(block->pointCount);
    for (std::size_t i = 0; i < block->values.size(); ++i) {
      const std::size_t point = i / block->rowCount;
      points[point].k.x = static_cast<double>(point) * block->step;
      points[point].energies.push_back(kRydbergPerHartree * block->values[i]);
    }
    AddSegment(item.record, SegmentName(block->thirdLine), points);
    item.record.fermiEnergy = kRydbergPerHartree * block->fermiEnergy;
  }
  return OnlyItem(std::move(item));
}

PropertyItems ReadCrystalDoss(PropertyContext& context) {
  PropertyItem item{.type = PropertyType::CrystalDos};
  while (const std::optional<Block> block = ReadBlock(context.lines, "DOSS")) {
    const std::string name = Sprintf("DOS_%d%s", item.record.dataSets.size() + 1, Field(block->thirdLine, 1, 9));
    PropertySeries& series = item.record.AddCurve(name, {}, {});
    for (int i = 0; i < block->pointCount; ++i) {
      series.x.push_back(std::max(block->values[i], 0.0) / kRydbergPerHartree);
      series.y.push_back(kRydbergPerHartree * (block->firstEnergy + i * block->step));
    }
    item.record.fermiEnergy = kRydbergPerHartree * block->fermiEnergy;
  }
  return OnlyItem(std::move(item));
}

}  // namespace osprey
