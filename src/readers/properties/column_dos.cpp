// Densities of states in plain columns, with the energy first: FPLO, DFTB+, exciting/Elk and WIEN2k.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

// Up to a blank line, passing over comments. Empty at the end of the file.
PropertySeries ReadColumnBlock(TextFileReader& lines) {
  PropertySeries series;
  while (lines.ReadNextLine() && !(IsBlank(lines.Line()) && !series.y.empty())) {
    LineNumbers values{lines, StripComment(lines.Line(), "#"), {}};
    if (values.AtEnd()) continue;
    series.y.push_back(values.Double("The energy"));
    series.x.push_back(values.Double("The density"));
    RequireRising(lines, series.y);
  }
  return series;
}

// Blocks that are resolved by l and m come as s, three p, five d and so on. Four blocks can as well be s, p, d and f.
std::vector<std::string> OrbitalNames(int count) {
  constexpr std::string_view kShells = "spdfg";
  std::vector<std::string> names;
  if (count != 9 && count != 16 && count != 25) return names;
  for (int l = 0; l * l < count; ++l) {
    for (int m = -l; m <= l; ++m) names.push_back(l == 0 ? "s" : Sprintf("%c (m=%d)", kShells[l], m));
  }
  return names;
}

struct OutputtHeader {
  int setCount = 0;
  int channelCount = 0;
  std::optional<double> fermiEnergy;
  double evPerUnit = 1;
};

std::string_view AfterSecondEquals(std::string_view line) { return After(After(line, "="), "="); }

// Up to the line of column heads.
OutputtHeader ReadOutputtHeader(TextFileReader& lines) {
  OutputtHeader header;
  while (!Contains(lines.Require("the column heads"), " ENERGY  ")) {
    const std::string_view line = lines.Line();
    if (Contains(line, "FERMI ENERGY=")) header.fermiEnergy = Tokens{AfterSecondEquals(line)}.TryDouble();
    if (Contains(line, "NDOS=")) header.setCount = LineNumbers{lines, After(line, "NDOS="), {}}.Int("NDOS");
    if (Contains(line, "ENERGY CHANNEL"))
      header.channelCount = LineNumbers{lines, After(line, ":"), {}}.Skip(2).Int("The count of energy channels");
    if (ContainsIgnoringCase(line, "states/Ry")) header.evPerUnit = kEvPerRydberg;
  }
  return header;
}

// A column is headed by a number and a name, or by one character alone.
std::string NextColumnName(std::string_view& heads, int number) {
  const auto nextWord = [&] {
    heads.remove_prefix(std::min(heads.find_first_not_of(' '), heads.size()));
    const std::string_view word = Before(heads, " ");
    heads.remove_prefix(word.size());
    return word;
  };
  return nextWord().size() == 1 && heads.starts_with("  ") ? Sprintf("%d  ", number) : ToUtf8(nextWord());
}

}  // namespace

// A title line, then energies that count from the Fermi level.
PropertyItems ReadFploDos(PropertyContext& context) {
  context.lines.Skip(1, "the densities");
  PropertyItem item{.type = PropertyType::FploDos, .record = {.fermiEnergy = 0}};
  item.record.AddDataSet("DOS").At(0, 0) = ReadColumnBlock(context.lines);
  return OnlyItem(std::move(item));
}

PropertyItems ReadDosDat(PropertyContext& context) {
  PropertyItem item{.type = PropertyType::DosDat};
  item.record.AddDataSet("DOS 1").At(0, 0) = ReadColumnBlock(context.lines);
  return OnlyItem(std::move(item));
}

// A block for each orbital, in hartree from the Fermi level. The blocks of spin 2 follow with negative densities.
PropertyItems ReadPdosFile(PropertyContext& context) {
  std::vector<PropertySeries> blocks;
  int spinCount = 1;
  for (PropertySeries block; !(block = ReadColumnBlock(context.lines)).y.empty();) {
    if (!blocks.empty() && block.y.size() != blocks[0].y.size())
      context.lines.Fail("This block is not as long as the first");
    // Interpolation leaves single small negative values in spin 1 too.
    if (std::reduce(block.x.begin(), block.x.end()) < -1e-9) spinCount = 2;
    blocks.push_back(std::move(block));
  }
  if (blocks.size() % spinCount != 0) context.lines.Fail("The file ends before the end of spin 2");

  const int rowCount = static_cast<int>(blocks.size()) / spinCount;
  PropertyItem item{.type = PropertyType::ElkPdos,
                    .record = {.orbitalNames = OrbitalNames(rowCount), .fermiEnergy = 0}};
  PropertyData& set = item.record.AddDataSet("Class 1", rowCount, spinCount);
  for (int i = 0; i < std::ssize(blocks); ++i) {
    for (double& density : blocks[i].x) density = std::abs(density);
    set.At(i % rowCount, i / rowCount) = std::move(blocks[i]);
  }
  return OnlyItem(std::move(item));
}

// After the energy, a line holds two numbers for each data set, of which the first is its density.
PropertyItems ReadOutputtDos(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  const OutputtHeader header = ReadOutputtHeader(lines);
  CheckRoomFor(lines, {header.setCount, header.channelCount}, "densities");
  PropertyItem item{.type = PropertyType::OutputtDos};
  if (header.fermiEnergy) item.record.fermiEnergy = *header.fermiEnergy * header.evPerUnit;
  std::string_view heads = After(lines.Line(), "Y");
  for (int set = 1; set <= header.setCount; ++set) item.record.AddDataSet(NextColumnName(heads, set));

  while (Contains(lines.Require("the densities"), "smearing")) continue;
  lines.Unread();
  for (int channel = 0; channel < header.channelCount; ++channel) {
    lines.Require("the last energy");
    LineNumbers values{lines};
    const double energy = values.Double("The energy") * header.evPerUnit;
    for (PropertyData& set : item.record.dataSets) {
      set.series[0].x.push_back(values.Double("A density") / header.evPerUnit);
      set.series[0].y.push_back(energy);
      values.Double("An integrated density");
    }
    values.End();
  }
  return OnlyItem(std::move(item));
}

}  // namespace osprey
