#include "readers/molecular/cube.h"

#include <algorithm>
#include <cstdlib>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/periodic/input_syntax.h"

namespace osprey {
namespace {

std::vector<std::string> ReadOrbitalList(TextFileReader& lines) {
  lines.Require("the list of orbitals");
  std::optional<LineNumbers> tokens{lines};
  const int count = tokens->Int("The count of orbitals");
  lines.CheckCount(count, 2, "orbitals");
  std::vector<std::string> names;
  while (std::ssize(names) < count) {
    if (tokens->AtEnd()) {
      lines.Require("the end of the list of orbitals");
      tokens.emplace(lines);
    }
    names.push_back(Sprintf("MO %d", tokens->Int("The number of an orbital")));
  }
  return names;
}

// Each line of the header holds its numbers and nothing more.
void RequireEnd(const TextFileReader& lines, LineNumbers& row) {
  if (!row.AtEnd()) lines.Fail(Sprintf("\"%s\" is one word too many", ToUtf8(row.Words().Peek())));
}

CubeHeader ParseHeaderLines(TextFileReader& lines) {
  CubeHeader header;
  lines.Skip(2, "the atom count");
  lines.Require("the atom count");
  LineNumbers first{lines};
  const std::int64_t atomCount = first.Int("The atom count");
  const Vector3 origin = first.Vector("A coordinate of the origin");
  const int valuesPerPoint = first.AtEnd() ? 1 : first.Int("The count of values a point");
  RequireEnd(lines, first);

  double unit = kAngstromPerBohr;
  for (int axis = 0; axis < 3; ++axis) {
    lines.Require("the axes");
    LineNumbers tokens{lines};
    const std::int64_t count = tokens.Int("The count of points along an axis");
    if (count == 0) lines.Fail("An axis has no points");
    lines.CheckCount(std::abs(count), 2, "grid points");
    if (count < 0) unit = 1;
    header.counts[axis] = static_cast<int>(std::abs(count));
    header.box.edges[axis] = tokens.Vector("A coordinate of an axis") * header.counts[axis];
    RequireEnd(lines, tokens);
  }
  header.box = {origin * unit, header.box.edges * unit};

  for (std::int64_t i = 0; i < std::abs(atomCount); ++i) {
    lines.Require("the last atom");
    LineNumbers tokens{lines};
    const int element = tokens.Int("The atomic number");
    header.coreCharges.push_back(tokens.Double("The core charge"));
    header.atoms.push_back({IsElement(element) ? element : kGhostElement, tokens.Vector("A coordinate") * unit});
    RequireEnd(lines, tokens);
  }
  if (atomCount < 0) {
    header.setNames = ReadOrbitalList(lines);
  } else {
    lines.CheckCount(valuesPerPoint, 2, "values");
    for (int i = 1; i <= valuesPerPoint; ++i)
      header.setNames.push_back(valuesPerPoint > 1 ? Sprintf("Value %d", i) : "Cube");
  }
  if (header.setNames.empty()) lines.Fail("The cube holds no values");
  const double values = 1.0 * header.counts[0] * header.counts[1] * header.counts[2] * std::ssize(header.setNames);
  lines.CheckCount(static_cast<std::int64_t>(std::min(values, 1e18)) - 1, 2, "grid values");
  return header;
}

}  // namespace

CubeHeader ParseCubeHeader(TextFileReader& lines) {
  CubeHeader header;
  NamingTheLine(lines, [&] { header = ParseHeaderLines(lines); });
  return header;
}

std::vector<IsoDataSet> ReadCubeGridValues(TextFileReader& lines, const CubeHeader& header, const Progress& progress) {
  const auto [countA, countB, countC] = header.counts;
  std::vector<IsoDataSet> sets;
  for (const std::string& name : header.setNames) {
    sets.push_back({.name = name,
                    .countA = countA,
                    .countB = countB,
                    .countC = countC,
                    .layout = GridLayout::Open,
                    .box = header.box});
    sets.back().values.resize(sets.back().PointCount());
  }
  std::optional<LineNumbers> tokens;
  for (int i = 0; i < countA; ++i) {
    ReportProgress(progress, 1.0 * i / countA);
    for (int j = 0; j < countB; ++j) {
      for (int k = 0; k < countC; ++k) {
        for (IsoDataSet& set : sets) {
          while (!tokens || tokens->AtEnd()) {
            lines.Require("the end of the grid");
            tokens.emplace(lines);
          }
          set.values[set.Index(i, j, k)] = tokens->Double("A value of the grid");
        }
      }
    }
  }
  // A value beyond the counts means the grid is not the one its header gives.
  if (tokens && !tokens->AtEnd()) lines.Fail("The grid holds more values than its counts give");
  while (lines.ReadNextLine()) {
    if (Tokens{lines.Line()}.TryDouble()) lines.Fail("The grid holds more values than its counts give");
  }
  for (IsoDataSet& set : sets) set.UpdateRange();
  for (IsoDataSet& set : sets) set.isSigned = set.minValue < 0;  // an orbital or a difference, not a density
  return sets;
}

void ReadCubeStructure(ReaderContext& context) {
  const CubeHeader header = ParseCubeHeader(context.lines);
  context.AddStep(header.atoms);
  for (int i = 0; i < context.record.atoms.size(); ++i) context.record.atoms[i].coreCharge = header.coreCharges[i];
  context.record.cell = CellRecord{header.box.edges};
  context.record.cell->shift = header.box.origin;
  context.AddGrid({context.file, GridType::GaussianCube});
}

std::vector<IsoDataSet> LoadGaussianCubeGrid(const GridSource& source, const molData& record,
                                             const Progress& progress) {
  if (source.type == GridType::GaussianCheckpoint) return {};
  if (!FileExists(source.file))
    throw Error{Sprintf("Can not find file %s!\nExiting Now!\n", ToUtf8(source.file.string()))};
  TextFileReader lines{source.file};
  const CubeHeader header = ParseCubeHeader(lines);
  const auto atomCount = std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage);
  if (source.file != record.source.fileName && std::ssize(header.atoms) != atomCount) {
    throw Error{Sprintf("%s is of %d atoms, but the structure has %d.", ToUtf8(source.file.filename().string()),
                        header.atoms.size(), atomCount)};
  }
  return ReadCubeGridValues(lines, header, progress);
}

}  // namespace osprey
