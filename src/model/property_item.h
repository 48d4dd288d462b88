// The plain data behind one page of the property window: a density of states, bands, COHP curves or X/Y columns.
//
// A record is a list of data sets, and a data set is a grid of series, rows by columns. Every series holds its own
// energies. They are absolute (never relative to the Fermi level) and in the unit of the item's type, which is eV
// unless PropertyType says otherwise.
//
//                 data set          row       column  x                  y
//   DOS           total, or atom    orbital   spin    density            energy
//   COHP, COOP    interaction       (one)     spin    value as in file   energy
//   bands         path segment      band      spin    length along path  energy
//   X/Y columns   curve             (one)     (one)   abscissa           ordinate
//
// A density of states:
//   PropertyItem item{.type = PropertyType::Doscar, .name = path, .title = "DOS", .xLabel = "DOS"};
//   item.record.fermiEnergy = fermi;
//   PropertyData& total = item.record.AddDataSet("TOTAL-DOS", 1, spinCount);
//   total.At(0, spin) = {.x = densities, .y = energies, .integral = integrated};
//   item.record.SetWindowFromData();
//
// Bands: one AddDataSet("G X", bandCount, spinCount) a segment, holding both its end points, x starting at 0 in each.
// Then SetWindowFromData() and, for segments as wide as they are long, SetBandFactors().
//
// X/Y columns: MakeXyItem(), then AddCurve() for every curve.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/interval.h"

namespace osprey {

// The kind of a property. It selects the reader, the unit, the default texts and how the curves are built.
enum class PropertyType {
  LmtoDos = 12,      // rydberg
  LmtoDosWide = 13,  // rydberg; 8-byte record markers
  LmtoAdos = 14,     // rydberg
  LmtoCopl = 15,     // rydberg
  LmtoBnds = 16,     // rydberg
  LmtoEign = 17,
  FploDos = 18,
  FploBands = 19,
  FploBandWeights = 20,
  Doscar = 21,
  DensityOfEnergy = 22,
  Fatband = 23,
  OutputtDos = 24,
  BandstructDat = 25,
  DosDat = 26,
  Unknown = 27,  // as a file it has no reader; as computed data it is drawn as X/Y columns
  SimpleXy = 28,
  UvVis = 31,  // x in cm^-1
  Phonons = 55,
  VaspBands = 56,
  EhtBands = 59,
  Diffraction = 60,
  SiestaBands = 61,
  CrystalDos = 63,    // rydberg
  CrystalBands = 64,  // rydberg
  EhtDos = 68,
  EhtCoop = 69,
  ElkPdos = 75,    // hartree
  ElkBands = 76,   // hartree
  AbinitDos = 84,  // hartree
  AbinitBands = 85,
  RadialDistribution = 88,
  MeanSquareDisplacement = 89,
  Cohpcar = 95,
  KspaceCohp = 96,
  Coopcar = 97,
  VibrationalSpectrum = 99,  // x in cm^-1
  UnknownDos = 100,
  BandBlocks = 101,
  WavefunctionPlot = 113,
};

// The family of a type, which decides the controls of its page (property/property_kind.h).
enum class PlotClass {
  SimpleXy = 28,
  FatBands = 57,
  Dos = 70,
  Cohp = 71,
  Bands = 72,
  Columns = 73,
  LineSpectrum = 99,
};

struct PropertySeries {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> integral;          // one a point, or empty
  std::vector<double> weights;           // fat bands: one a point
  std::vector<std::string> pointLabels;  // one a point, or empty; the reflections of a diffraction pattern
  double factor = 1;                     // bands: point i is drawn at i * factor from the start of its segment

  bool operator==(const PropertySeries&) const = default;
};

struct PropertyData {
  PropertyData(std::string setName, int rows, int columns);

  // Null outside the grid.
  const PropertySeries* GetSeries(int row, int column) const;
  // Throws std::out_of_range outside the grid.
  PropertySeries& At(int row, int column);

  std::string name;  // bands: the names of the two ends with a blank between them, "G" standing for Gamma
  int rowCount;
  int columnCount;
  std::vector<PropertySeries> series;  // row by row
  // Bands: the segment begins one step after the point that its name starts with.
  bool omitsStartPoint = false;

  bool operator==(const PropertyData&) const = default;
};

// A matrix of values for every spin, band and k-point. The k-points are numbered through all segments.
struct BandWeights {
  BandWeights() = default;
  BandWeights(int spins, int bands, int kPoints, int rows, int columns);

  // 0 outside the table.
  double Get(int spin, int band, int kPoint, int row, int column) const;
  // Does nothing outside the table.
  void Set(int spin, int band, int kPoint, int row, int column, double value);

  int spinCount = 0;
  int bandCount = 0;
  int kPointCount = 0;
  int rowCount = 0;
  int columnCount = 0;
  std::vector<float> values;  // files give three to five digits, and the table can be huge

  bool operator==(const BandWeights&) const = default;
};

struct PropertyRecord {
  // The reference is valid until the next data set is added.
  PropertyData& AddDataSet(std::string name, int rows = 1, int columns = 1);
  // A data set of one series.
  PropertySeries& AddCurve(std::string name, std::vector<double> x, std::vector<double> y);

  // The largest over the data sets.
  int RowCount() const;
  int ColumnCount() const;

  // Sets dataMin and dataMax to the extent of all y values.
  void SetWindowFromData();
  // Bands: gives every segment the factor (its mean step in x) / (the smallest such step that is not 0).
  void SetBandFactors();

  std::vector<PropertyData> dataSets;
  std::vector<std::string> orbitalNames;  // of the rows; empty for the type's default names
  double dataMin = 0;                     // the window of the y values
  double dataMax = 0;
  std::optional<double> fermiEnergy;
  // What the plot shows at first. Without one the axis follows the curves.
  std::optional<Interval> xRange;
  std::optional<Interval> yRange;
  // Projected bands: rows are ions, column 0 is the total and 1 to 9 are s to dx2-y2.
  // k-space COHP: rows and columns are the orbitals of `orbitalNames`.
  BandWeights bandWeights;

  bool operator==(const PropertyRecord&) const = default;
};

struct PropertyItem {
  PropertyType type = PropertyType::SimpleXy;
  std::string name;  // the page's tab shows its end; for a file, the path
  // Texts for the plot, where they differ from those of the type. An energy axis names its unit by itself.
  std::optional<std::string> title;
  std::optional<std::string> xLabel;
  std::optional<std::string> yLabel;
  // The size of the drawing area in pixels; 0 for that of the type. Analyses of structures and runs open theirs at
  // kAnalysisCanvasWidth x kAnalysisCanvasHeight.
  static constexpr int kAnalysisCanvasWidth = 780;
  static constexpr int kAnalysisCanvasHeight = 500;
  int canvasWidth = 0;
  int canvasHeight = 0;
  std::string warning;  // for the status line, such as an energy grid that is too coarse
  // The plot window's title while the page is chosen, for an analysis that names its own; else the structures'.
  std::optional<std::string> windowTitle;
  PropertyRecord record;

  bool operator==(const PropertyItem&) const = default;
};

// An item without curves whose page is named by its title.
PropertyItem MakeXyItem(std::string title, std::string xLabel, std::string yLabel,
                        PropertyType type = PropertyType::SimpleXy);

}  // namespace osprey
