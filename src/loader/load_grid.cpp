#include "loader/load_grid.h"

#include "base/text.h"
#include "loader/load_file.h"
#include "readers/molecular/adf_grid.h"
#include "readers/lobster/lobster.h"
#include "readers/molecular/cube.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/vasp/vasp.h"

namespace osprey {
namespace {

struct GridRule {
  Format format;
  GridLoader load;  // null: not supported
};

// clang-format off
constexpr GridRule kGridTable[] = {
    {Format::Gaussian, LoadGaussianCubeGrid},
    {Format::Adf, LoadAdfGrid},
    {Format::Lmto, nullptr},
    {Format::Cpmd, nullptr},
    {Format::Vasp, LoadVaspGrid},
    {Format::Jana2000, nullptr},
    {Format::Fplo, nullptr},
    {Format::Espresso, LoadLobsterGrid},
    {Format::Elk, LoadElkGrid},
    {Format::Abinit, nullptr},
    {Format::Critic2, LoadCritic2Grid},
};
// clang-format on

}  // namespace

std::vector<IsoDataSet> LoadVolumetricData(const GridSource& source, const molData& record, const Progress& progress) {
  const std::string name = ToUtf8(source.file.filename().string());
  const GridRule* rule = std::ranges::find(kGridTable, record.source.formatCode, &GridRule::format);
  if (rule == std::end(kGridTable) || !rule->load)
    throw Error{Sprintf("The grid format of %s is not supported.", name)};
  std::vector<IsoDataSet> dataSets;
  try {
    dataSets = rule->load(source, record, progress);
  } catch (const std::bad_alloc&) {
    throw Error{NeedsMoreMemory(source.file)};
  }
  if (dataSets.empty()) throw Error{Sprintf("%s holds no grid.", name)};
  return dataSets;
}

bool TakeStructureOfGrid(const GridSource& source, molData& record) {
  if (record.source.formatCode != Format::Critic2) return false;
  TakeStructureOfCube(source, record);
  return true;
}

}  // namespace osprey
