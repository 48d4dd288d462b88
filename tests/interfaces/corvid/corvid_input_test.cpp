#include "interfaces/corvid/corvid_input.h"

#include <clocale>
#include <locale>

#include "base/text.h"
#include "document/osprey_molecule.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

using enum CorvidPotentialType;

constexpr int kO = 8, kH = 1, kTi = 22, kSi = 14, kAl = 13;

// Every section, with values that tell the fields apart.
CorvidSettings EverySection() {
  CorvidSettings s;
  s.sorts = {kTi, kO};
  s.global = 1;
  s.algorithm = 2;
  s.verboseGeneral = s.verboseForce = s.verboseEverything = true;
  s.stepCount = "10000";
  s.stepSize = "0,002";  // typed with a comma: written with a point, as the numbers the writer formats
  s.outputEvery = "100";
  s.restartEvery = "5000";
  s.boxX = "4.594";
  s.boxY = "9.188";
  s.boxZ = "2.959";
  s.cutoff = "7.5";
  s.potentials = {{{kO, kH, Uber2, {1.23456, 2.5, -0.1234567, 4, 5, 6.5, 7.25, 0.5}},
                   {kTi, kO, Blbs, {1.95}},
                   {kTi, kTi, Uber, {2.9, 0.35, -1.5}},
                   {kO, kO, BlbsRep, {2.6, 0.125}}}};
  s.rdfs = {{{kTi, kO, 6.5, 200}, {kO, kO, 5, 99.6}}};
  s.rdfSave = true;
  s.rdfStart = "1000";
  s.rdfEnd = "9000";
  s.rdfInterval = "10";
  s.rdfPrintout = "500";
  s.useCoulomb = true;
  s.coulombKind = 1;
  s.ewaldVkmax = "27";
  s.ewaldAlpha = "0.35";
  s.ewaldCutoff = "9";
  s.metallicShielding = true;
  s.shieldKind = 1;
  s.shieldL = "1.5";
  s.shieldS = "2";
  s.shieldZmin = "0.5";
  s.dynamicSteps = "50";
  s.charges = {{kTi, {CorvidChargeState::Maximum, 2.5}}, {kO, {CorvidChargeState::Fixed, -1.234}}};
  s.program = {{500, 300}};  // not written
  return s;
}

constexpr char kEverySection[] =
    "GLOBAL\n10\n"
    "ALGORITHM\nbeeman\n"
    "CUTOFF\n7.5\n"
    "INTERACT 4\n"
    "O H UBER2 1.2346 2.500 -0.123457 4.000 5.000 6.5000 7.250 0.500000\n"
    "Ti O BLBS 1.9500\n"
    "Ti Ti UBER 2.9000 0.350 -1.500000\n"
    "O O BLBS_REP 2.6000 0.1250\n"
    "NSTEP\n10000\n"
    "TSTEP\n0.002\n"
    "RESTART\n5000\n"
    "PRINTSTEP\n100\n"
    "BOXSIZE\n4.594 9.188 2.959\n"
    "VERBOSE\ngeneral force everything 0\n"
    "RDFDATA 2\nTi O 6.500 200\nO O 5.000 100\n"
    "RDFSAVE\n"
    "RDFSTART\n1000\nRDFEND\n9000\nRDFINTERVAL\n10\nRDFOUT\n500\n"
    "EWALD3D\n27 0.35 9\n"
    "METALLSHIELD\n1.5 2 0.5 dynamic 50\n"
    "MAXCHARGE 1\nTi 2.500000\n"
    "CHARGE 1\nO -1.23\n";

struct DecimalComma : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(CorvidInput, WritesEverySectionExactlyAlsoUnderADecimalCommaLocale) {
  EXPECT_EQ(WriteCorvidInput(EverySection()), kEverySection);

  const std::locale before = std::locale::global({std::locale::classic(), new DecimalComma});
  const std::string cLocale = std::setlocale(LC_NUMERIC, nullptr);
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE");
  EXPECT_EQ(WriteCorvidInput(EverySection()), kEverySection) << (comma ? "C library in de_DE" : "C++ locale only");
  std::setlocale(LC_NUMERIC, cLocale.c_str());
  std::locale::global(before);
}

TEST(CorvidInput, LeavesOutWhatIsNotThereAndKeepsAnEmptyListApart) {
  CorvidSettings s;
  EXPECT_EQ(WriteCorvidInput(s),
            "GLOBAL\n\nALGORITHM\n\nCUTOFF\n\nNSTEP\n\nTSTEP\n\nRESTART\n\nPRINTSTEP\n\nBOXSIZE\n  \nVERBOSE\n0\n");
  s.potentials.emplace();
  s.rdfs.emplace();
  EXPECT_THAT(WriteCorvidInput(s), HasSubstr("CUTOFF\n\nINTERACT 0\nNSTEP\n"));
  EXPECT_THAT(WriteCorvidInput(s), HasSubstr("VERBOSE\n0\nRDFDATA 0\nRDFSTART\n0\nRDFEND\n0\n"));

  s.useCoulomb = true;  // simple Coulomb
  s.coulombH = "2";
  s.coulombK = "3";
  s.coulombL = "4";
  s.simpleCutoff = "12.5";
  s.ewaldVkmax = "27";
  s.metallicShielding = true;  // a fixed zmax
  s.shieldL = "1";
  s.shieldS = "2";
  s.shieldZmin = "3";
  s.fixedZmax = "4";
  s.dynamicSteps = "50";
  const std::string text = WriteCorvidInput(s);
  EXPECT_THAT(text, HasSubstr("\nSIMPLECOULOMB\n2 3 4 12.5\nMETALLSHIELD\n1 2 3 4\n"));
  EXPECT_THAT(text, Not(HasSubstr("EWALD3D")));
  EXPECT_THAT(text, Not(HasSubstr("dynamic")));
  EXPECT_THAT(text, Not(HasSubstr("CHARGE")));
}

TEST(CorvidInput, RefusesPairsWithoutAKnownLineNamingThem) {
  struct Case {
    CorvidPotential pair;
    std::string message;
  };
  const std::vector<Case> cases{
      {{kTi, kO, Lj126, {3.2, 1.1}}, "The pair Ti-O has the potential type LJ126"},
      {{kO, kO, None, {}}, "The pair O-O has the potential type NONE"},
      {{kTi, kTi, Coulomb, {}}, "The pair Ti-Ti has the potential type COULOMB"},
      {{kO, kTi, ExpRep, {}}, "The pair O-Ti has the potential type EXPREP"},
      {{kTi, kO, Blbs, {}}, "The BLBS pair Ti-O has no values"},
      {{kTi, kO, Uber2, {1, 2, 3}}, "The UBER2 pair Ti-O has no values"},
  };
  for (const Case& each : cases) {
    CorvidSettings s = EverySection();
    s.potentials->insert(s.potentials->begin() + 1, each.pair);
    EXPECT_THAT([&] { WriteCorvidInput(s); }, FailsWith(each.message));
  }
}

// The ghost is written as X; a sort that is no element (an unknown symbol of a Corvid output) is refused by its pair,
// since a line without its symbol would move every value into the wrong column.
TEST(CorvidInput, WritesTheGhostAsXAndRefusesAnUnknownElement) {
  CorvidSettings s;
  s.potentials = {{{0, 0, Blbs, {2}}}};
  s.rdfs = {{{kO, 0, 3, 10}}};
  s.sorts = {0};
  s.charges[0] = {CorvidChargeState::Fixed, 1};
  const std::string text = WriteCorvidInput(s);
  EXPECT_THAT(text, HasSubstr("\nINTERACT 1\nX X BLBS 2.0000\n"));
  EXPECT_THAT(text, HasSubstr("\nRDFDATA 1\nO X 3.000 10\n"));
  EXPECT_THAT(text, HasSubstr("\nCHARGE 1\nX 1.00\n"));
  s.rdfs = {{{-1, kO, 3, 10}}};
  EXPECT_THAT([&] { WriteCorvidInput(s); },
              FailsWith("The radial distribution ?-O has an atom sort that is no element.\nChoose its sorts under "
                        "\"RDF\", or delete it."));
  s.potentials = {{{kO, -1, Blbs, {2}}}};
  EXPECT_THAT([&] { WriteCorvidInput(s); }, FailsWith("The pair O-? has an atom sort that is no element."));
}

// The input is written as it stands, but the values where Corvid reads a number and finds none are named.
TEST(CorvidInput, WarnsOfValuesThatAreNoNumbers) {
  EXPECT_EQ(CorvidValueWarning(EverySection()), "");
  CorvidSettings s = EverySection();
  s.global = -1;
  s.cutoff = "";
  s.rdfStart = "abc";
  s.stepSize = "0,002";  // a number
  s.shieldZmin = " 1O ";
  s.fixedZmax = "";  // not written: the zmax is dynamic
  EXPECT_EQ(CorvidValueWarning(s),
            "The input is written, but these values are empty or no numbers, which Corvid cannot read:\n"
            "Global: empty\nCutoff: empty\nRDF Start: \"abc\"\nzmin: \"1O\"");
  s = EverySection();
  s.useCoulomb = false;
  s.ewaldAlpha = "x";  // no Coulomb section: not read
  EXPECT_EQ(CorvidValueWarning(s), "");
}

molData Atoms(const std::vector<int>& elements) {
  molData record;
  for (std::size_t i = 0; i < elements.size(); ++i) record.AddAtom(elements[i], {1.5 * i, 0, 0});
  return record;
}

TEST(CorvidInput, ChargesStayWithTheirElementsWhenOneIsDeleted) {
  OspreyMolecule document{Atoms({kO, kSi, kO, kAl})};
  CorvidSettings s;
  s.sorts = CorvidSorts(document);
  ASSERT_EQ(s.sorts, (std::vector<int>{kO, kSi, kAl}));
  s.charges = {{kO, {CorvidChargeState::Fixed, -2}},
               {kSi, {CorvidChargeState::Fixed, 4}},
               {kAl, {CorvidChargeState::Maximum, 3}}};
  EXPECT_THAT(WriteCorvidInput(s), HasSubstr("MAXCHARGE 1\nAl 3.000000\nCHARGE 2\nO -2.00\nSi 4.00\n"));

  document.Current().RemoveAtoms([](const AtomRecord& atom) { return atom.element == kO; });
  s.sorts = CorvidSorts(document);
  ASSERT_EQ(s.sorts, (std::vector<int>{kSi, kAl}));
  EXPECT_THAT(WriteCorvidInput(s), HasSubstr("MAXCHARGE 1\nAl 3.000000\nCHARGE 1\nSi 4.00\n"));

  // The sorts of every record of the document count, in order of first appearance.
  document.AddRecord(Atoms({kH, kAl}));
  EXPECT_EQ(CorvidSorts(document), (std::vector<int>{kSi, kAl, kH}));
}

TEST(CorvidSettings, TemperatureRowsDescendAndReadBackRowsStayBehind) {
  std::vector<CorvidTemperatureRow> program{{-1, 300}, {-1, 310}};
  for (const CorvidTemperatureRow row :
       std::vector<CorvidTemperatureRow>{{100, 1}, {500, 2}, {200, 3}, {200, 4}, {0, 5}})
    InsertTemperatureRow(program, row);
  EXPECT_EQ(program,
            (std::vector<CorvidTemperatureRow>{{500, 2}, {200, 3}, {200, 4}, {100, 1}, {0, 5}, {-1, 300}, {-1, 310}}));
}

}  // namespace
}  // namespace osprey
