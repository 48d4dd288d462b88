#include "readers/molecular/adf_grid.h"

#include <algorithm>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/cube.h"

namespace osprey {

std::vector<IsoDataSet> LoadAdfGrid(const GridSource& source, const molData& record, const Progress& progress) {
  if (source.type != GridType::AdfT41) return LoadGaussianCubeGrid(source, record, progress);
  if (!FileExists(source.file))
    throw Error{Sprintf("Can not find file %s!\nExiting Now!\n", ToUtf8(source.file.string()))};
  return {};
}

IsoDataSet ReadAdfTextGrid(TextFileReader& lines) {
  const auto nextItem = [&] {
    lines.Skip(3, "the end of the grid's header");
    lines.Require("the end of the grid's header");
    return LineNumbers{lines};
  };
  GridBox box{.origin = nextItem().Vector("A coordinate of the origin") * kAngstromPerBohr};
  IsoDataSet set{.name = "Density",
                 .countA = nextItem().Int("A count of points"),
                 .countB = nextItem().Int("A count of points"),
                 .countC = nextItem().Int("A count of points"),
                 .layout = GridLayout::Open};
  CheckGridSize(lines, set, 2);
  nextItem();
  for (int axis = 0; axis < 3; ++axis)
    box.edges[axis] = nextItem().Vector("A coordinate of an axis") * (set.Counts()[axis] * kAngstromPerBohr);
  set.box = box;

  if (!lines.SkipTo("Density")) lines.Fail("The file holds no density");
  lines.Skip(1, "the density");
  while (set.values.size() < set.PointCount()) {
    lines.Require("the end of the density");
    LineNumbers tokens{lines};
    while (set.values.size() < set.PointCount() && !tokens.AtEnd()) set.values.push_back(tokens.Double("A density"));
  }
  set.UpdateRange();
  return set;
}

}  // namespace osprey
