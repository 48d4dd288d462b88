#include <algorithm>

#include "base/text.h"
#include "readers/espresso/espresso.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"
#include "readers/properties/property_readers.h"
#include "readers/property_context.h"

namespace osprey {

std::optional<PropertyItem> BandItemOf(const EspressoBands& bands) {
  // A damaged file may give a k point without energies, or fewer energies at some points: the page takes as many
  // points, and as many bands, as all of them have.
  const std::size_t points = std::min(bands.kPoints.size(), bands.energies.size());
  if (points < 2) return std::nullopt;
  std::size_t bandCount = bands.energies[0].size();
  for (std::size_t k = 0; k < points; ++k) bandCount = std::min(bandCount, bands.energies[k].size());
  if (bandCount == 0) return std::nullopt;
  PropertyItem item{.type = PropertyType::BandBlocks, .name = "PWSCF-Band"};
  if (bands.spinCount == 2) {
    // Both spins at the same k points, as the band pages of other spin-polarised runs: one segment, one block.
    std::vector<BandPoint> both;
    for (std::size_t k = 0; k < points; ++k) both.push_back({bands.kPoints[k], bands.energies[k]});
    AddLetteredSegments(item.record, both, 2, {}, points);
    item = std::move(OnlyItem(std::move(item)).at(0));
    item.record.fermiEnergy = bands.fermiEnergy;
    return item;
  }
  // The layout of a band-blocks file, whose one block holds every k point.
  std::string text = Sprintf("%f fermi\n%d No. of bands\n", bands.fermiEnergy, points);
  for (std::size_t k = 0; k < points; ++k) {
    const Vector3& point = bands.kPoints[k];
    text += Sprintf("%.6f %.6f %.6f", point.x, point.y, point.z);
    for (std::size_t band = 0; band < bandCount; ++band) text += Sprintf(" %.6f", bands.energies[k][band]);
    text += '\n';
  }
  TextFileReader lines = TextFileReader::FromText(std::move(text));
  const molData none;
  PropertyContext context{.lines = lines, .type = PropertyType::BandBlocks, .structure = none};
  std::vector<PropertyItem> items = ReadBandBlocksFile(context);
  item = std::move(items.at(0));
  item.name = "PWSCF-Band";
  item.record.fermiEnergy = bands.fermiEnergy;
  return item;
}

void AddEspressoResult(ReaderContext& context, const EspressoResult& result) {
  const CellRecord cell{result.cell};
  context.SetCell(cell);
  for (const AtomSite& site : result.sites) {
    context.AddBaseAtom(site.element, result.fractional ? site.position : cell.ToFractional(site.position));
  }
  molData& record = context.record;
  if (result.energy) {
    record.CurrentStep().energy1 = *result.energy;
    record.values.hasEnergy1 = true;
    record.values.energy1Name = "E(tot)";
  }
  if (std::optional<PropertyItem> item = BandItemOf(result.bands)) record.properties.push_back(std::move(*item));
  // A molecule in a box, say: its one k point's energies are no band structure, and no page is made of them.
  if (result.bands.energies.size() == 1)
    context.AddInfo("The bands of the one k point are no band structure, so not shown");
  // The counts head the lines of the files found beside the output.
  if (!result.sites.empty()) context.AddCountLines(result.sites.size());
}

}  // namespace osprey
