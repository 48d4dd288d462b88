#include "export/writers/gamess.h"

#include "base/numbers.h"
#include "base/text.h"
#include "export/z_matrix_text.h"
#include "readers/molecular/gamess_input.h"
#include "symmetry/point_group.h"
#include "base/typed_numbers.h"

namespace osprey {

const std::vector<std::string> kGamessBases{"STO-3G", "3-21G", "4-31G", "6-31G", "6-311G",
                                            "DZV",    "TZV",   "CCD",   "CCT",   "CCQ"};
const std::vector<std::string> kGamessExchange{"None",     "S - Slater",          "B - Becke", "B3 - Hybrid-Becke",
                                               "G - Gill", "PBE - Perdew et al.", "O - OPTX",  "PW - Perdew Wang"};
const std::vector<std::string> kGamessCorrelation{"None",
                                                  "VWN - Vosko et al.",
                                                  "LYP - Lee et al.",
                                                  "OP - OP",
                                                  "PBE - Perdew et al.",
                                                  "P86 - Perdew 1986",
                                                  "PW91C - Perdew Wang 1991",
                                                  "VWN1 - VWN with e-gas 1",
                                                  "PZ81 - Perdew Zener 1981"};

namespace {

struct PopleBasis {
  std::string_view name, keyword;
  GamessBasis code;
  int gaussians;
};

constexpr PopleBasis kPopleBases[] = {{"STO-3G", "STO", GamessBasis::Sto, 3},
                                      {"3-21G", "N21", GamessBasis::N21, 3},
                                      {"4-31G", "N31", GamessBasis::N31, 4},
                                      {"6-31G", "N31", GamessBasis::N31, 6},
                                      {"6-311G", "N311", GamessBasis::N311, 6}};

void TakeSettings(GamessOptions& options, const GamessInputSettings& file) {
  options.unrestricted = file.method == GamessMethod::Uhf;
  options.extra = {.heavyPolarisation = file.ndfunc > 0,
                   .heavyDiffuse = file.diffsp,
                   .hydrogenPolarisation = file.npfunc > 0,
                   .hydrogenDiffuse = file.diffs};
  options.exchange = kGamessExchange.at(static_cast<int>(file.exchange));
  options.correlation = kGamessCorrelation.at(static_cast<int>(file.correlation));
  if (file.runType == GamessRunType::Optimize) options.runType = "Optimize";
  for (const PopleBasis& basis : kPopleBases) {
    if (basis.code == file.gbasis && basis.gaussians == file.ngauss) options.basis = basis.name;
  }
  if (!file.pointGroup.empty()) options.symmetry = file.pointGroup;
  if (file.mult > 0) options.multiplicity = std::to_string(file.mult);
  options.charge = std::to_string(file.icharg);
  if (!file.title.empty()) options.title = file.title;
}

std::string ControlGroups(const GamessOptions& options, bool withZMatrix) {
  const bool isMp2 = options.method == "MP2";
  const std::string method = options.method.starts_with("CC")
                                 ? "CCTYP=" + options.method
                                 : Sprintf("SCFTYP=%cHF%s", options.unrestricted ? 'U' : 'R', isMp2 ? " MPLEVL=2" : "");
  std::string text =
      Sprintf(" $CONTRL\n %s  RUNTYP=%s \n%s ICHARG=%s MULT=%s MAXIT=100\n $END\n $SCF MAXVT=100 $END\n", method,
              options.runType, withZMatrix ? " COORD=ZMT " : "", options.charge, options.multiplicity);
  if (isMp2 && !IsBlank(options.coreElectrons) && RequireTypedInteger(options.coreElectrons, "Core electrons") > 0)
    text += " $MP2 NACORE=" + options.coreElectrons + " $END\n";
  text += " $STATPT NSTEP=100 $END\n";
  if (isMp2 || options.exchange == "None") return text;
  return text + Sprintf(" $DFT DFTTYP=%s%s $END\n", Before(options.exchange, " "),
                        options.correlation == "None" ? "" : Before(options.correlation, " "));
}

std::string BasisGroup(const GamessOptions& options) {
  const PopleBasis* pople = std::ranges::find(kPopleBases, options.basis, &PopleBasis::name);
  std::string text = " $BASIS\n GBASIS=";
  text += pople == std::end(kPopleBases) ? options.basis : Sprintf("%s NGAUSS=%d", pople->keyword, pople->gaussians);
  text += " \n";
  if (options.extra.hydrogenDiffuse) text += " DIFFS=.true. ";
  if (options.extra.hydrogenPolarisation) text += " NPFUNC=1 ";
  if (options.extra.heavyDiffuse) text += " DIFFSP=.true. ";
  if (options.extra.heavyPolarisation) text += " NDFUNC=1 ";
  return text + "\n $END\n";
}

// "C2v" is "CNv 2". Every group but C1 is followed by a line for its frame, which stays blank.
std::string PointGroupLines(std::string_view group) {
  group = Trim(group);
  if (group.empty() || EqualsIgnoringCase(group, "C1")) return "C1\n";
  const std::size_t end = std::min(group.find_first_not_of("0123456789", 1), group.size());
  if (end == 1 || group.starts_with("S2N")) return Sprintf("%s\n\n", group);
  return Sprintf("%cN%s %s\n\n", group[0], group.substr(end), group.substr(1, end - 1));
}

// GAMESS reads the definitions after the one blank line up to $END and has no constants of its own, so the fixed
// values follow the free ones without a second blank line.
std::string ZMatrixText(const ZMatrix& lines) {
  const auto [free, fixed] = DefineVariables(lines, "%s= %.4f\n");
  const auto symbol = [&](int index) { return std::string{ElementSymbol(lines[index].elementIndex)}; };
  const auto number = [](int index) { return std::to_string(index + 1); };
  return ZMatrixRows(lines, symbol, number) + "\n" + free + fixed;
}

std::string CartesianText(const molData& record) {
  std::string text;
  for (const ExportAtom& atom : ShownAtoms(record)) {
    const auto [x, y, z] = atom.position;
    if (!atom.atom->IsGhost()) text += Sprintf("%s %d %f %f %f\n", atom.symbol(), atom.element(), x, y, z);
  }
  return text;
}

}  // namespace

GamessOptions DefaultGamessOptions(const molData& record) {
  GamessOptions options{.useZMatrix = record.CurrentZMatrix() != nullptr,
                        .title = Sprintf("Nothing important (Sym: %s)", FindPointGroup(record).schoenflies)};
  if (const auto* file = std::any_cast<GamessInputSettings>(&record.source.inputSettings)) TakeSettings(options, *file);
  return options;
}

std::string WriteGamessInput(const ExportSource& source, const GamessOptions& options) {
  const std::optional<ZMatrix> lines = options.useZMatrix ? ShownZMatrix(source.record()) : std::nullopt;
  std::string text = ControlGroups(options, lines.has_value()) + BasisGroup(options);
  if (options.guess != "None") text += " $GUESS " + options.guess + " $end\n";
  text += " $DATA\n" + TitleLine(options.title) + PointGroupLines(options.symmetry);
  return text + (lines ? ZMatrixText(*lines) : CartesianText(source.record())) + " $end\n";
}

}  // namespace osprey
