#include "symmetry/space_group_finder.h"

#include <algorithm>
#include <map>

#include "base/error.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/reduce.h"
#include "symmetry/standard_cell.h"

namespace osprey {
namespace {

struct Candidate {
  explicit Candidate(const SpaceGroupSetting& own) : setting{own}, operations{AllOperations(own)} {}
  std::pair<std::size_t, int> Rank() const { return {operations.size(), setting.number}; }

  SpaceGroupSetting setting;
  std::vector<SymOp> operations;
};

const std::vector<Candidate>& RankedCandidates() {
  static const std::vector<Candidate> kCandidates = [] {
    std::vector<Candidate> candidates;
    for (const SpaceGroupSetting& setting : AllSettings()) candidates.emplace_back(setting);
    std::ranges::stable_sort(candidates, std::greater{}, &Candidate::Rank);
    return candidates;
  }();
  return kCandidates;
}

// Settings share most of their operations, so each is tested once.
class SettingTest {
 public:
  SettingTest(const CellContent& content, double accuracy) : test_{content, accuracy} {}

  bool TestSetting(const Candidate& candidate) {
    return std::ranges::all_of(candidate.operations, [&](const SymOp& operation) {
      const auto [answer, isNew] = answers_.try_emplace(operation);
      if (isNew) answer->second = test_.Holds(operation.Rotation(), operation.Translation());
      return answer->second;
    });
  }

 private:
  SymmetryTest test_;
  std::map<SymOp, bool> answers_{{SymOp{}, true}};
};

}  // namespace

std::optional<SpaceGroupSuggestion> FindSettingInCell(const CellContent& content, double accuracy,
                                                      const std::optional<SpaceGroupSetting>& below) {
  if (content.atoms.empty()) throw Error{"There are no atoms whose symmetry could be found."};
  SettingTest test{content, accuracy};
  const auto limit = below ? std::optional{Candidate{*below}.Rank()} : std::nullopt;
  for (const Candidate& candidate : RankedCandidates()) {
    if ((limit && candidate.Rank() >= *limit) || !test.TestSetting(candidate)) continue;
    SpaceGroupSuggestion suggestion{.content = content,
                                    .toStructure = Matrix4::Affine(content.cell.Vectors().Transposed())};
    suggestion.content.cell.setting = candidate.setting;
    return suggestion;
  }
  return std::nullopt;
}

SpaceGroupSuggestion FindSpaceGroup(const CellContent& content, double accuracy) {
  SpaceGroupSuggestion inCell = FindSettingInCell(content, accuracy).value();  // P1 always holds
  std::optional<SpaceGroupSuggestion> standard = FindStandardCell(content, accuracy);
  return standard && standard->Setting().number != inCell.Setting().number ? std::move(*standard) : std::move(inCell);
}

SpaceGroupSuggestion FindSpaceGroup(const molData& record, double accuracy) {
  return FindSpaceGroup(CellContentOf(record), accuracy);
}

std::vector<AtomRecord> AsymmetricUnitOf(const CellContent& content) {
  std::vector<AtomRecord> sites = content.atoms;
  if (!ReduceToAsymmetricUnitForSetting(sites, content.cell)) throw Error{"Atoms of two elements lie at one place."};
  return sites;
}

molData ConvertToCrystal(const molData& source, const SpaceGroupSuggestion& suggestion) {
  molData crystal;
  crystal.source = source.source;
  crystal.source.fileName += ".cryst";
  crystal.source.title = crystal.source.fileName.filename().string();
  crystal.source.dataKind = Kind::Crystal;
  crystal.display = source.display;
  crystal.elements = source.elements;
  crystal.bondForce = source.bondForce;
  crystal.values = source.values;
  crystal.values.hasEnergy1 = crystal.values.hasEnergy2 = false;

  crystal.cell = suggestion.content.cell;
  crystal.cell->symbolText = SettingSymbol(suggestion.Setting());
  crystal.cell->latticeLetters.clear();
  crystal.CurrentStep().baseAtoms = AsymmetricUnitOf(suggestion.content);
  RebuildCrystal(crystal);
  // The atoms of one cell, as the suggestion found them; the display range adds their images on the faces.
  const std::size_t inCell =
      FillCellBySymmetry(crystal.CurrentStep().baseAtoms, *crystal.cell, {.withRange = false}).size();
  crystal.source.infoText +=
      Sprintf("%d Atoms\nSpcgrp %s\n", inCell, GetSpaceGroupInfo(suggestion.Setting().number).symbol);
  return crystal;
}

}  // namespace osprey
