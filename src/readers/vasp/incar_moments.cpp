#include "readers/vasp/vasp.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "readers/vasp/incar.h"

namespace osprey {
namespace {

// "INCAR, line 3": where the tag is first set, for a message about its value.
std::string PlaceOfTag(const Path& path, std::string_view key) {
  const std::string name = ToUtf8(path.filename().string());
  for (TextFileReader lines{path}; lines.ReadNextLine();) {
    for (const std::string_view statement : Split(Before(Before(lines.Line(), "#"), "!"), ';')) {
      if (Contains(statement, "=") && ToUpper(Trim(Before(statement, "="))) == key)
        return Sprintf("%s, line %d", name, lines.GetLineNumber());
    }
  }
  return name;
}

// The numbers of a tag, with "4*2.0" written out: at most `most` of them, and in `total` how many the tag gives.
// A word that is no number, or no count of one, is refused.
std::vector<double> ExpandedValues(const Path& incar, std::string_view key, std::string_view text, std::size_t most,
                                   std::size_t& total) {
  std::vector<double> values;
  total = 0;
  for (const std::string_view word : SplitWords(text, ",")) {
    const bool repeats = Contains(word, "*");
    const std::optional<int> count = repeats ? ParseInt(Before(word, "*")) : 1;
    const std::optional<double> value = ParseDouble(repeats ? After(word, "*") : word);
    if (!count || !value || *count < 0) {
      throw Error{Sprintf("%s: %s", PlaceOfTag(incar, key), NumberRefusal(Sprintf("A value of %s", key), word))};
    }
    total += *count;
    values.insert(values.end(), std::min<std::size_t>(*count, most - values.size()), *value);
  }
  return values;
}

}  // namespace

std::string ReadIncarMoments(molData& record) {
  const Path path = record.source.fileName.parent_path() / "INCAR";
  if (!FileExists(path)) throw Error{"No INCAR found!"};
  const IncarSettings incar = ReadIncar(path);
  const std::size_t count = std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage);

  std::string report = "Results from Scan:\n\n";
  const std::optional<std::string_view> magmom = incar.FindTag("MAGMOM");
  if (magmom) report += "Magnetic Moments\n";
  if (!incar.rwigs.empty()) report += "RWIGS-Mod.Radius\n";
  // A noncollinear run gives three numbers an atom, a collinear one one; three an atom are taken as vectors anyway.
  std::size_t given = 0;
  const std::vector<double> moments = ExpandedValues(path, "MAGMOM", magmom.value_or(""), 3 * count, given);
  const bool noncollinear = ParseLogical(incar.FindTag("LNONCOLLINEAR").value_or("")) == IncarLogical::True ||
                            ParseLogical(incar.FindTag("LSORBIT").value_or("")) == IncarLogical::True;
  const bool areVectors = given == 3 * count;
  if (magmom && (noncollinear ? !areVectors : given != count && !areVectors)) {
    throw Error{Sprintf("%s: MAGMOM holds %d values, not %s for each of the %d atoms", PlaceOfTag(path, "MAGMOM"),
                        given, noncollinear ? "three" : "one", count)};
  }
  // One radius for each run of atoms of one element; read before anything changes, as the moments are.
  std::vector<int> runs;
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.isLatticeImage && (runs.empty() || runs.back() != atom.element)) runs.push_back(atom.element);
  }
  std::size_t radiiGiven = 0;
  const std::vector<double> radii = ExpandedValues(path, "RWIGS", incar.rwigs, runs.size(), radiiGiven);

  for (AtomRecord& atom : record.atoms) {
    const std::size_t i = atom.fileIndex;
    if (i >= (areVectors ? count : moments.size())) continue;
    const Vector3 moment =
        areVectors ? Vector3{moments[3 * i], moments[3 * i + 1], moments[3 * i + 2]} : Vector3{0, 0, moments[i]};
    atom.SetValue(AtomValue::Magmom2, record.Frame(), areVectors ? moment.Length() : moment.z);
    atom.SetMomentArrow(record.Frame(), moment);
    record.values.hasMagmom2 = true;
  }
  for (std::size_t i = 0; i < radii.size(); ++i) record.secondRadii[runs[i]] = radii[i];
  return report;
}

}  // namespace osprey
