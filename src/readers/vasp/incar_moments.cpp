#include "readers/vasp/vasp.h"

#include <algorithm>
#include <set>

#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

// The numbers of a tag, with "4*2.0" written out; no more than `most`.
std::vector<double> ExpandedValues(std::string_view text, std::size_t most) {
  std::vector<double> values;
  for (const std::string_view word : SplitWords(text, ",")) {
    const bool repeats = Contains(word, "*");
    const std::optional<int> count = repeats ? ParseInt(Before(word, "*")) : 1;
    const std::optional<double> value = ParseDouble(repeats ? After(word, "*") : word);
    if (!count || !value || *count < 0) break;
    values.insert(values.end(), std::min<std::size_t>(*count, most - values.size()), *value);
  }
  return values;
}

}  // namespace

IncarMoments ReadIncarMoments(molData& record) {
  const Path path = record.source.fileName.parent_path() / "INCAR";
  if (!FileExists(path)) throw Error{"No INCAR found!"};
  const IncarSettings incar = ReadIncar(path);
  const std::size_t count = std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage);

  const std::vector<double> moments = ExpandedValues(incar.FindTag("MAGMOM").value_or(""), 3 * count + 1);
  const bool areVectors = moments.size() == 3 * count;
  IncarMoments read;
  for (AtomRecord& atom : record.atoms) {
    const std::size_t i = atom.fileIndex;
    if (i >= (areVectors ? count : moments.size())) continue;
    const Vector3 moment =
        areVectors ? Vector3{moments[3 * i], moments[3 * i + 1], moments[3 * i + 2]} : Vector3{0, 0, moments[i]};
    atom.SetValue(AtomValue::Magmom2, record.Frame(), areVectors ? moment.Length() : moment.z);
    atom.SetMomentArrow(record.Frame(), moment);
    record.values.hasMagmom2 = true;
    ++read.moments;
  }

  // One radius for each run of atoms of one element.
  std::vector<int> runs;
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.isLatticeImage && (runs.empty() || runs.back() != atom.element)) runs.push_back(atom.element);
  }
  const std::vector<double> radii = ExpandedValues(incar.rwigs, runs.size());
  for (std::size_t i = 0; i < radii.size(); ++i) record.secondRadii[runs[i]] = radii[i];
  read.radii = static_cast<int>(std::set<int>(runs.begin(), runs.begin() + radii.size()).size());
  return read;
}

}  // namespace osprey
