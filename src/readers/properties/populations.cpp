// COHPCAR and COOPCAR of LOBSTER, and COPL of the LMTO program: a title; the counts of interactions, spins and points
// with Emin, Emax and the Fermi energy; a line for each interaction; then for each energy, spin by spin, the value and
// the integral of every interaction.
#include "base/line_numbers.h"
#include "base/text.h"
#include "property/property_kind.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

// "No.1:Ga1->N2(1.954)" becomes "No.1:Ga1->N2: 1.95".
std::string NameWithDistance(std::string_view label) {
  const std::string_view distance = After(label, "(");
  const std::size_t point = distance.find('.');
  return Sprintf("%s: %s", Before(label, "("), point == distance.npos ? "" : distance.substr(0, point + 3));
}

// "Bi-1/Se-7-tr(-1,0,0) : 2.882 Ang." becomes "Bi-1/Se-7".
std::string NameOfAtoms(std::string_view label) {
  std::string_view name = Before(label, "(");
  if (name.ends_with("-tr")) name.remove_suffix(3);
  return std::string{name};
}

PropertyItems ReadPopulations(PropertyContext& context, PropertyType type, std::string (*nameOf)(std::string_view),
                              std::string_view fileWord) {
  TextFileReader& lines = context.lines;
  lines.Require("the title");
  const bool shifted = CountsFromFermiLevel(lines) && type != PropertyType::LmtoCopl;
  lines.Require("the counts");
  LineNumbers header{lines};
  const int interactionCount = header.Int("The count of interactions");
  const int spinCount = header.Int("The count of spins");
  const int pointCount = header.Int("The count of points");
  PropertyItem item{.type = type};
  PropertyRecord& record = item.record;
  record.fermiEnergy = header.Skip(2).Double("The Fermi energy");
  CheckRoomFor(lines, {interactionCount, spinCount, pointCount, 2}, "values");

  for (int i = 0; i < interactionCount; ++i) {
    const std::string name = ToUtf8(nameOf(Trim(lines.Require("the names of the interactions"))));
    for (PropertySeries& series : record.AddDataSet(name, 1, spinCount).series) {
      series.x.reserve(pointCount);
      series.integral.reserve(pointCount);
    }
  }
  std::vector<double> energies;
  for (int point = 0; point < pointCount; ++point) {
    lines.Require("the last energy");
    LineNumbers values{lines};
    energies.push_back(values.Double("The energy") + (shifted ? *record.fermiEnergy : 0));
    RequireRising(lines, energies);
    for (int spin = 0; spin < spinCount; ++spin) {
      for (PropertyData& interaction : record.dataSets) {
        interaction.series[spin].x.push_back(values.Double("A population"));
        interaction.series[spin].integral.push_back(values.Double("An integrated population"));
      }
    }
    values.End();
    ReportProgress(context.progress, lines.FractionRead());
  }
  RequireNoFurtherRow(lines, pointCount);
  for (PropertyData& interaction : record.dataSets) {
    for (PropertySeries& series : interaction.series) series.y = energies;
  }
  item.warning = SpacingWarning((energies.back() - energies.front()) * KindOf(type).evPerUnit / pointCount, fileWord);
  return OnlyItem(std::move(item));
}

}  // namespace

PropertyItems ReadCohpcar(PropertyContext& context) {
  return ReadPopulations(context, PropertyType::Cohpcar, NameWithDistance, "COHPCAR");
}

PropertyItems ReadCoopcar(PropertyContext& context) {
  return ReadPopulations(context, PropertyType::Coopcar, NameOfAtoms, "COOPCAR");
}

PropertyItems ReadCoplFile(PropertyContext& context) {
  return ReadPopulations(context, PropertyType::LmtoCopl, NameOfAtoms, "COHP-file");
}

}  // namespace osprey
