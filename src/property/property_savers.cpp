#include "property/property_savers.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "plot/plot_curve.h"
#include "preferences/elements.h"
#include "property/series_sum.h"

namespace osprey {
namespace {

// A file has one grid: that of the first series that holds points.
const std::vector<double>& Energies(const PropertyRecord& record) {
  for (const PropertyData& set : record.dataSets) {
    for (const PropertySeries& series : set.series) {
      if (!series.y.empty()) return series.y;
    }
  }
  throw Error{"This page holds no values to save."};
}

// The series of a data set on that grid, row by row; zeros where the set has none.
std::vector<PropertySeries> OnGrid(const PropertyData& set, int rowCount, int spinCount,
                                   const std::vector<double>& energies) {
  std::vector<PropertySeries> all;
  for (int row = 0; row < rowCount; ++row) {
    for (int spin = 0; spin < spinCount; ++spin) {
      SeriesSum sum{energies};
      sum.Add(set.GetSeries(row, spin));
      all.push_back(std::move(sum.total));
    }
  }
  return all;
}

// The reader shows "No.1:Ga1->N2(1.954)" as "No.1:Ga1->N2: 1.95" and "Average" as "Average: "; the file takes its own
// form again, so that other programs can read the distance and a second reading gives the same names.
std::string CohpcarLabel(const std::string& name) {
  const std::string_view label = Before(name, ": ");
  const std::string_view distance = Trim(After(name, ": "));
  return distance.empty() ? std::string{label} : Sprintf("%s(%s)", label, distance);
}

std::string SamePopulationNames(const std::string& name) { return name; }

// The last line has no end, as in LOBSTER's files: some readers take an empty line for a row of the table (pymatgen
// splits the text at line ends, and a row after the last one would be empty).
std::string WritePopulations(const PropertyRecord& record, std::string (*label)(const std::string&)) {
  const std::vector<double>& energies = Energies(record);
  const int spinCount = record.ColumnCount();
  std::string text = Sprintf("ESCALE\n %d %d %d %e %e %e\n", record.dataSets.size(), spinCount, energies.size(),
                             record.dataMin, record.dataMax, record.fermiEnergy.value_or(0));
  std::vector<std::vector<PropertySeries>> interactions;
  for (const PropertyData& set : record.dataSets) {
    text += label(set.name) + '\n';
    interactions.push_back(OnGrid(set, 1, spinCount, energies));
  }
  for (std::size_t point = 0; point < energies.size(); ++point) {
    text += Sprintf("%e  ", energies[point]);
    for (int spin = 0; spin < spinCount; ++spin) {
      for (const auto& spins : interactions)
        text += Sprintf("%e  %e  ", spins[spin].x[point], spins[spin].integral[point]);
    }
    text += '\n';
  }
  text.pop_back();
  return text;
}

std::string SaveCohpcar(const PropertyRecord& record) { return WritePopulations(record, CohpcarLabel); }
std::string SaveCopl(const PropertyRecord& record) { return WritePopulations(record, SamePopulationNames); }

// The total of the page: the densities of all spins, then their integrals.
std::string SummedDosBlock(const PropertyRecord& record, const std::vector<double>& energies) {
  std::vector<SeriesSum> spins(record.ColumnCount(), SeriesSum{energies});
  for (const PropertyData& set : record.dataSets) {
    for (int row = 0; row < set.rowCount; ++row) {
      for (int spin = 0; spin < set.columnCount; ++spin) spins[spin].Add(set.GetSeries(row, spin));
    }
  }
  // Where the file gave none they are summed up here: a column of zeros would be read back as the electron count.
  for (SeriesSum& sum : spins) {
    if (sum.allHaveIntegrals) continue;
    PlotCurve curve{.x = sum.total.x, .y = energies, .integralAlongX = false};
    curve.ComputeIntegral();
    if (!curve.integral.empty()) sum.total.integral = std::move(curve.integral);
  }
  std::string text;
  for (std::size_t point = 0; point < energies.size(); ++point) {
    text += Sprintf("%.5f  ", energies[point]);
    for (const SeriesSum& sum : spins) text += Sprintf("%.5f  ", sum.total.x[point]);
    for (const SeriesSum& sum : spins) text += Sprintf("%.5f  ", sum.total.integral[point]);
    text += '\n';
  }
  return text;
}

std::string SaveDoscar(const PropertyRecord& record) {
  const std::vector<double>& energies = Energies(record);
  const std::size_t setCount = record.dataSets.size();
  const int rowCount = record.RowCount();
  const int spinCount = record.ColumnCount();
  // The energies as the page holds them, with the Fermi energy in the header, as VASP writes them: every reader takes
  // it off once. (Rows counted from the Fermi level under VASP's header had it taken off twice.)
  const std::string header = Sprintf(" %f %f %i %f   1.0000", record.dataMax, record.dataMin, energies.size(),
                                     record.fermiEnergy.value_or(0));

  std::string text = Sprintf(" %d %d %d %d\n", setCount, setCount, spinCount, spinCount) +
                     "Num2a Num2b Num2c Num2d Num2e\n" +
                     "Num3a\n CAR\nDOS and projected DOS file saved by wxOsprey.\n" +
                     header + '\n' + SummedDosBlock(record, energies);
  for (const PropertyData& set : record.dataSets) {
    text += header + Sprintf("; Z= %d;", ElementIndexOfSymbol(set.name).value_or(-1));
    for (const std::string& orbital : record.orbitalNames) text += ' ' + orbital;
    text += '\n';
    const std::vector<PropertySeries> columns = OnGrid(set, rowCount, spinCount, energies);
    for (std::size_t point = 0; point < energies.size(); ++point) {
      text += Sprintf("%.5f", energies[point]);
      for (const PropertySeries& column : columns) text += Sprintf("  %.5f", column.x[point]);
      text += '\n';
    }
  }
  return text;
}

constexpr PropertySaver kSavers[] = {{PropertyType::Doscar, "Save DOSCAR", "DOSCAR.save", SaveDoscar},
                                     {PropertyType::Cohpcar, "Save COHPCAR", "COHPCAR.save", SaveCohpcar},
                                     {PropertyType::LmtoCopl, "Save COPL", "COPL.save", SaveCopl}};

}  // namespace

const PropertySaver& SaverOf(PropertyType type) {
  const PropertySaver* saver = std::ranges::find(kSavers, type, &PropertySaver::type);
  if (saver == std::end(kSavers)) throw Error{"Sorry, file type not yet supported!"};
  return *saver;
}

void SaveProperty(const PropertyItem& item, const Path& path) {
  WriteFileSafely(path, SaverOf(item.type).write(item.record));
}

}  // namespace osprey
