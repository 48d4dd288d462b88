#include "readers/molecular/gamess_input.h"

#include <algorithm>
#include <map>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/neighbour_grid.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/input_geometry.h"
#include "readers/molecular/molecular.h"

namespace osprey {
namespace {

struct InputGroups {
  std::map<std::string, std::string> values;  // by "$GROUP KEY", in upper case
  std::vector<std::string> data;              // the lines of $DATA
  std::vector<std::int64_t> dataLines;        // and their numbers in the file

  std::string operator[](const std::string& key) const { return values.contains(key) ? values.at(key) : ""; }
};

// The settings that are counts, refused where they are not whole numbers.
constexpr std::string_view kWholeNumberKeys[] = {"$CONTRL MAXIT", "$CONTRL MULT",  "$CONTRL ICHARG", "$SCF MAXVT",
                                                 "$STATPT NSTEP", "$BASIS NGAUSS", "$BASIS NPFUNC",  "$BASIS NDFUNC"};

InputGroups ReadGroups(TextFileReader& lines) {
  InputGroups groups;
  std::string group;
  while (lines.ReadNextLine()) {
    const std::string line = ToUpper(Trim(StripComment(lines.Line(), "!")));
    // A group's heading within $DATA, its own given twice or another's, would be taken for its title, and the title
    // for the point group.
    if (group == "$DATA" && line.starts_with('$') && !line.starts_with("$END"))
      lines.Fail(Sprintf("%s stands inside $DATA, before its $END", Tokens{line}.Next()));
    if (group == "$DATA" && !line.starts_with("$END")) {
      if (!Trim(lines.Line()).starts_with('!')) {
        // After the title, a "!" begins a comment here as in the groups.
        const std::string_view text = groups.data.empty() ? lines.Line() : StripComment(lines.Line(), "!");
        groups.data.push_back(ToUtf8(Trim(text)));
        groups.dataLines.push_back(lines.GetLineNumber());
      }
      continue;
    }
    const std::string spaced = ReplaceAll(line, "=", " = ");
    const std::vector<std::string_view> words = SplitWords(spaced);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].starts_with('$')) group = words[i] == "$END" ? "" : words[i];
      if (words[i] != "=" || i == 0) continue;
      const std::string key = Sprintf("%s %s", group, words[i - 1]);
      if (i + 1 == words.size() || words[i + 1] == "=") lines.Fail(Sprintf("%s has no value", key));
      if (std::ranges::count(kWholeNumberKeys, key)) RequireInt(lines, words[i + 1], key);
      groups.values[key] = words[i + 1];
    }
  }
  if (group == "$DATA") lines.Fail("The file ends inside $DATA");
  return groups;
}

template <class Code>
using Codes = std::initializer_list<std::pair<std::string_view, Code>>;

// The first whose text `value` contains.
template <class Code>
Code CodeIn(std::string_view value, Codes<Code> codes) {
  const auto found = std::ranges::find_if(codes, [&](const auto& code) { return Contains(value, code.first); });
  return found == codes.end() ? Code{} : found->second;
}

// The first whose text `value` begins with; takes that text off.
template <class Code>
Code TakeCode(std::string_view& value, Codes<Code> codes) {
  const auto found = std::ranges::find_if(codes, [&](const auto& code) { return value.starts_with(code.first); });
  if (found == codes.end()) return Code{};
  value.remove_prefix(found->first.size());
  return found->second;
}

GamessMethod MethodOf(std::string_view value) {
  using enum GamessMethod;
  return CodeIn<GamessMethod>(value, {{"RHF", Rhf},
                                      {"UHF", Uhf},
                                      {"MP2", Mp2},
                                      {"CCSD(T)", CcsdT},
                                      {"CCSD", Ccsd},
                                      {"CCD", Ccd},
                                      {"MP4", Mp4},
                                      {"QCISD(T)", QcisdT},
                                      {"QCISD", Qcisd},
                                      {"SVWN", Svwn},
                                      {"SLYP", Slyp},
                                      {"SP86", Sp86},
                                      {"BVWN", Bvwn},
                                      {"BLYP", Blyp},
                                      {"BP86", Bp86},
                                      {"B3VWN", B3vwn},
                                      {"B3LYP", B3lyp},
                                      {"B3P86", B3p86}});
}

void ReadFunctional(std::string_view value, GamessInputSettings& settings) {
  using X = GamessExchange;
  using C = GamessCorrelation;
  settings.exchange = TakeCode<X>(
      value, {{"B3", X::B3}, {"B", X::B}, {"S", X::S}, {"G", X::G}, {"PBE", X::Pbe}, {"PW", X::Pw}, {"O", X::O}});
  if (settings.exchange == X::None) return;
  settings.correlation = TakeCode<C>(value, {{"VWN1", C::Vwn1},
                                             {"LYP", C::Lyp},
                                             {"OP", C::Op},
                                             {"PBE", C::Pbe},
                                             {"P86", C::P86},
                                             {"PW91", C::Pw91},
                                             {"VWN", C::Vwn},
                                             {"PZ81", C::Pz81}});
}

GamessInputSettings SettingsOf(const InputGroups& groups) {
  using enum GamessBasis;
  const auto number = [&](const char* key) { return ParseInt(groups[key]).value_or(0); };  // 0 where it is not given
  const auto isTrue = [&](const char* key) { return groups[key].starts_with(".T") || groups[key].starts_with('T'); };
  GamessInputSettings settings{
      .maxit = number("$CONTRL MAXIT"),
      .mult = number("$CONTRL MULT"),
      .icharg = number("$CONTRL ICHARG"),
      .runType = CodeIn<GamessRunType>(groups["$CONTRL RUNTYP"],
                                       {{"ENERGY", GamessRunType::Energy}, {"OPTIMIZE", GamessRunType::Optimize}}),
      .method = MethodOf(groups["$CONTRL SCFTYP"]),
      .maxvt = number("$SCF MAXVT"),
      .nstep = number("$STATPT NSTEP"),
      .ngauss = number("$BASIS NGAUSS"),
      .gbasis =
          CodeIn<GamessBasis>(groups["$BASIS GBASIS"], {{"STO", Sto}, {"N21", N21}, {"N311", N311}, {"N31", N31}}),
      .npfunc = number("$BASIS NPFUNC"),
      .ndfunc = number("$BASIS NDFUNC"),
      .diffs = isTrue("$BASIS DIFFS"),
      .diffsp = isTrue("$BASIS DIFFSP"),
      .isZMatrix = Contains(groups["$CONTRL COORD"], "ZMT"),
      .title = groups.data[0],
      .pointGroup = groups.data[1]};
  ReadFunctional(groups["$DFT DFTTYP"] + groups["$CONTRL DFTTYP"], settings);
  return settings;
}

// The operations of a point group in GAMESS's master frame: the highest axis is z; a Cs plane, and the sigma-h of
// CNH and DNH, is xy; a sigma-v of CNV is xz; DN, DNH and DND have a C2 axis along x; the cubic groups have their
// C2 (or S4, C4) axes along x, y and z and a C3 along (1, 1, 1). Built from these generators; none for a group of
// another name, or an axis order that does not read.
std::optional<std::vector<Matrix3>> MasterFrameOperations(std::string_view group, std::string_view order) {
  const std::string name = ToUpper(group);
  const bool axial =
      name == "CN" || name == "S2N" || name == "CNH" || name == "CNV" || name == "DN" || name == "DNH" || name == "DND";
  const std::optional<int> n = axial ? ParseInt(order) : std::optional<int>{1};
  constexpr int kHighestOrder = 100;
  if (!n || *n < 1 || *n > kHighestOrder) return std::nullopt;
  const Matrix3 mirrorXy = Matrix3::Diagonal({1, 1, -1}), mirrorXz = Matrix3::Diagonal({1, -1, 1});
  const Matrix3 inversion = Matrix3::Diagonal({-1, -1, -1}), twofoldX = Matrix3::Diagonal({1, -1, -1});
  const Matrix3 axis = Matrix3::Rotation({0, 0, 1}, 2 * kPi / *n);
  const Matrix3 improper = mirrorXy * Matrix3::Rotation({0, 0, 1}, kPi / *n);  // S2n
  const Matrix3 threefold{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};                    // (x, y, z) to (z, x, y)
  const Matrix3 fourfoldZ = Matrix3::Rotation({0, 0, 1}, kPi / 2), twofoldZ = Matrix3::Diagonal({-1, -1, 1});
  const std::map<std::string, std::vector<Matrix3>, std::less<>> generators{
      {"C1", {}},
      {"CS", {mirrorXy}},
      {"CI", {inversion}},
      {"CN", {axis}},
      {"S2N", {improper}},
      {"CNH", {axis, mirrorXy}},
      {"CNV", {axis, mirrorXz}},
      {"DN", {axis, twofoldX}},
      {"DNH", {axis, twofoldX, mirrorXy}},
      {"DND", {improper, twofoldX}},
      {"T", {twofoldZ, twofoldX, threefold}},
      {"TH", {twofoldZ, twofoldX, threefold, inversion}},
      {"TD", {mirrorXy * fourfoldZ, threefold}},
      {"O", {fourfoldZ, threefold}},
      {"OH", {fourfoldZ, threefold, inversion}}};
  const auto found = generators.find(name);
  if (found == generators.end()) return std::nullopt;
  // The closure: products of the operations found so far with the generators, until none is new.
  std::vector<Matrix3> operations{Matrix3::Identity()};
  const auto isKnown = [&](const Matrix3& m) {
    return std::ranges::any_of(operations, [&](const Matrix3& k) {
      double difference = 0;
      for (int row = 0; row < 3; ++row) difference += (k[row] - m[row]).Length();
      return difference < 1e-6;
    });
  };
  constexpr std::size_t kLargestGroup = 2 * kHighestOrder * 2;
  for (std::size_t i = 0; i < operations.size() && operations.size() <= kLargestGroup; ++i) {
    for (const Matrix3& generator : found->second) {
      const Matrix3 product = generator * operations[i];
      if (!isKnown(product)) operations.push_back(product);
    }
  }
  return operations;
}

// The images of the symmetry-unique atoms under the group's operations, each place once: an atom on an element of
// symmetry, or one that the input lists with its images, is not doubled.
std::vector<AtomSite> WithImages(const std::vector<AtomSite>& unique, const std::vector<Matrix3>& operations) {
  constexpr double kSamePlace = 0.01;  // angstrom
  std::vector<AtomSite> sites;
  NeighbourGrid grid{kSamePlace};
  for (const AtomSite& site : unique) {
    for (const Matrix3& operation : operations) {
      const Vector3 place = operation * site.position;
      bool taken = false;
      grid.ForEachNear(place, [&](const NeighbourGrid::Neighbour& near) {
        taken |= near.offset.Length() < kSamePlace && sites[near.index].element == site.element;
      });
      if (taken) continue;
      grid.Add(place);
      sites.push_back({site.element, place});
    }
  }
  return sites;
}

// "label charge x y z"; the other lines are an atom's basis set. Of a group other than C1, the symmetry-unique atoms
// with their images, unless the frame is given by points of its own (a line after the group's), which is not read.
void ReadCartesianAtoms(ReaderContext& context, const InputGroups& groups, std::size_t first, double unit) {
  std::vector<AtomSite> sites;
  std::vector<std::string> unknown;  // charges of no element: negative, or beyond the table
  for (std::size_t at = first; at < groups.data.size(); ++at) {
    const std::string& row = groups.data[at];
    // Whole words, so that "1.2.3" is no 1.2 and 0.3.
    const std::vector<std::string_view> words = SplitWords(row, ",");
    const std::string_view label = words.empty() ? std::string_view{} : words[0];
    std::vector<double> numbers;
    for (std::size_t i = 1; i < words.size() && ParseDouble(words[i]); ++i) numbers.push_back(*ParseDouble(words[i]));
    if (label.empty() || !IsLetter(label[0])) continue;
    // A shell line has at most three numbers, an atom four: a fifth is a number too many, and which of them would
    // be the coordinates cannot be told.
    if (numbers.size() > 4)
      throw Error{context.PlaceOfLine(groups.dataLines[at]),
                  "This $DATA line is not an atom (name, charge, x, y, z): " + std::string{Trim(row)}};
    if (numbers.size() < 4) {
      // A shell line has at most three words, and whole numbers ("S 3", "N31 6"): one of five words, or one with
      // decimal numbers, is an atom whose numbers do not read or lost one.
      const bool hasDecimals =
          std::ranges::any_of(std::span{words}.subspan(1), [](std::string_view word) { return Contains(word, "."); });
      if (words.size() > 4 || (hasDecimals && numbers.size() >= 2))
        throw Error{context.PlaceOfLine(groups.dataLines[at]),
                    "This $DATA line is not an atom (name, charge, x, y, z): " + std::string{Trim(row)}};
      continue;
    }
    const bool isElement = numbers[0] >= 0 && numbers[0] < kElementCount;
    if (!isElement) unknown.push_back(std::string{label});
    sites.push_back(
        {isElement ? static_cast<int>(numbers[0]) : kGhostElement, Vector3{numbers[1], numbers[2], numbers[3]} * unit});
  }
  if (!unknown.empty()) {
    context.Note("These atoms have a nuclear charge of no known element and are read as the dummy atom X: " +
                 Join(unknown, " "));
  }
  if (sites.empty()) return;
  // Every group but C1 has a line of its own after it: blank, or the points of the frame.
  const std::vector<std::string_view> group = SplitWords(groups.data[1]);
  // "CNV 2": an order that does not read whole would leave the atoms without their images.
  if (group.size() > 1 && IsDigit(group[1].front()) && !ParseInt(group[1]))
    throw Error{context.PlaceOfLine(groups.dataLines[1]), NumberRefusal("The order of the main axis", group[1], true)};
  const bool isC1 = !group.empty() && EqualsIgnoringCase(group[0], "C1");
  const bool framed = !isC1 && groups.data.size() > 2 && !IsBlank(groups.data[2]);
  const std::optional<std::vector<Matrix3>> operations =
      group.empty() || framed ? std::nullopt : MasterFrameOperations(group[0], group.size() > 1 ? group[1] : "");
  if (operations && groups["$CONTRL COORD"] != "CART") sites = WithImages(sites, *operations);
  if (!operations && groups["$CONTRL COORD"] != "CART")
    context.Note(
        Sprintf("The input lists the symmetry-unique atoms of %s, in a frame that is not read; their "
                "images are not added.",
                std::string{Trim(groups.data[1])}));
  context.AddStep(sites);
}

}  // namespace

void ReadGamessInput(ReaderContext& context) {
  const InputGroups groups = ReadGroups(context.lines);
  const auto isText = [](const std::string& line) { return !line.empty(); };
  const auto first =
      groups.data.size() < 3 ? groups.data.end() : std::find_if(groups.data.begin() + 2, groups.data.end(), isText);
  if (first == groups.data.end()) throw Error{"The input has no atoms in a $DATA group."};
  // Rows "label r flag angle flag dihedral flag i j k", which are not those of COORD=ZMT.
  if (groups["$CONTRL COORD"] == "ZMTMPC")
    throw Error{"The input gives its atoms as a MOPAC Z-matrix (COORD=ZMTMPC), which is not read."};
  // The line after the title names the point group: another line there, the title lost or given twice, would be
  // taken for it.
  // It is "GROUP NAXIS", or the group alone.
  const std::vector<std::string_view> groupWords = SplitWords(groups.data[1]);
  const std::string group = groupWords.empty() ? "" : ToUpper(groupWords[0]);
  constexpr std::string_view kGroups[] = {"C1",  "CS",  "CI", "CN", "S2N", "CNH", "CNV", "DN",
                                          "DNH", "DND", "T",  "TH", "TD",  "O",   "OH"};
  if (groupWords.size() > 2 || std::ranges::find(kGroups, group) == std::end(kGroups))
    throw Error{context.PlaceOfLine(groups.dataLines[1]),
                Sprintf("\"%s\" stands where $DATA names its point group (C1, CS, CNV, ...)", Trim(groups.data[1]))};
  const GamessInputSettings settings = SettingsOf(groups);
  const double unit = groups["$CONTRL UNITS"] == "BOHR" ? kAngstromPerBohr : 1;

  if (settings.isZMatrix || SplitWords(*first).size() == 1) {
    const auto blank = std::find_if_not(first, groups.data.end(), isText);
    ReadZMatrixRows(context, {first, blank}, {blank, groups.data.end()}, unit,
                    std::span{groups.dataLines}.subspan(first - groups.data.begin()));
  } else {
    ReadCartesianAtoms(context, groups, static_cast<std::size_t>(first - groups.data.begin()), unit);
  }
  context.record.source.inputSettings = settings;
}

}  // namespace osprey
