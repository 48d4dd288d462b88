#include "preferences/preference_store.h"

#include <locale>

#include "base/text.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class Preferences : public testing::Test {
 protected:
  PreferenceSet StartWith(const char* file, const std::string& contents) {
    folder_.Write(file, contents);
    return Restart();
  }
  PreferenceSet Restart() { return PreferenceStore{folder_.path()}.GetSet(); }

  TemporaryFolder folder_;
  CapturedMessages messages_;
};

TEST_F(Preferences, FirstStartMakesFilesThatHoldTheDefaults) {
  const Path folder = folder_ / ".wxosprey/prefs";
  EXPECT_TRUE(PreferenceStore{folder}.GetSet() == PreferenceSet{});
  EXPECT_THAT(ReadWholeFile(folder / "osprey_atoms_pref"),
              HasSubstr("#VERSION 1.1.0\nX 0.3000 90.00  0.20 0.20 0.20  0.0000 0.01 0.0 0.0 ghost\n"
                        "H 0.5801 180.00  0.90 0.90 1.00  1.0080 0.74 1.0 2.2 hydrogen\n"));
  const std::string defaults = ReadWholeFile(folder / "defaults_pref");
  EXPECT_THAT(defaults, HasSubstr("display_style=2\n\nshow=m_symbol=1\nshow=m_number=1\n"));
  EXPECT_THAT(defaults, HasSubstr("\nCOHP= ev  -10.000 100.000 -10.000 10.000 350 560 1 1 1 1 1 1 1 1 1 1 -2\n"));
  EXPECT_TRUE(PreferenceStore{folder}.GetSet() == PreferenceSet{});
  EXPECT_THAT(messages_.texts, IsEmpty());
}

PreferenceSet EverythingChanged() {
  PreferenceSet set{.thread_num = 4,
                    .geom = {1024, 768},
                    .mouse_button = 2,
                    .small_sys_dial = 1,
                    .spinmomentum = true,
                    .highres = false,
                    .first_step = true,
                    .projection = true,
                    .open_molec_crys = true,
                    .display_style = DisplayStyle::SpaceFilling,
                    .bond_scale = 1.25,
                    .def_freq = FrequencyUnit::Terahertz,
                    .def_len = LengthUnit::Picometre,
                    .def_energy = EnergyUnit::KilocaloriePerMol,
                    .e_accur = 11,
                    .t_accur = 0,
                    .c_accur = 3,
                    .def_accur = 7,
                    .surfacecolor = {0.1, 0.2, 0.3},
                    .negsurfacecolor = {0.2, 0.3, 0.4},
                    .arrowcolor = {0.3, 0.4, 0.5},
                    .bondcolor = {0.4, 0.5, 0.6},
                    .gbondcolor = {0.5, 0.6, 0.7},
                    .backcolor = {0.6, 0.7, 0.8},
                    .fontcolor = {0.7, 0.8, 0.9},
                    .usefontcolor = true,
                    .p_perspective = true,
                    .p_shadedb = true,
                    .p_reducer = true,
                    .p_iso = false,
                    .print_quality = PrintQuality::High,
                    .print_iter = 8,
                    .print_segnum = 5,
                    .print_fontsize = 14,
                    .print_fonttype = 13,
                    .tics_dens = 5,
                    .tics_s_x_minmax = true,
                    .tics_s_y_minmax = true,
                    .prop_size_x = 900,
                    .prop_size_y = 700};
  set.molecule = {.symbol = false, .charge2 = true, .showkey = true, .zoom = 1.5, .orientation = Axis::X};
  set.crystal = {.hydrogennumber = false, .colbonds = true, .aorder = true, .zoom = 5, .keypos = KeyPosition::Bottom};
  set.mdsim = {.temp1 = true, .hydrogensym = false, .catom = true, .zoom = 0.05, .keypos = KeyPosition::Top};
  set.cohpPlot = {.unitEV = false, .xMin = -1.5, .sizeY = 300, .showFermi = false};
  set.dosPlot = {.xMax = 12.25, .showXZero = false};
  set.bandsPlot = {.yMin = -3, .showYLabel = false};
  set.simplexyPlot = {.yMax = 2, .switchEV = false};
  for (int kind = 1; kind <= 14; ++kind) set.paths[static_cast<PathKind>(kind)] = Sprintf("/opt/a b=%d", kind);
  set.paths[PathKind::VaspSubmit] = std::string(500, 'q');
  return set;
}

struct DecimalComma : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(Preferences, SavedSettingsSurviveARestartUnderACommaLocale) {
  const std::locale before = std::locale::global({std::locale::classic(), new DecimalComma});
  PreferenceStore{folder_.path()}.SaveDefaults(EverythingChanged());
  EXPECT_TRUE(Restart() == EverythingChanged());
  std::locale::global(before);
  EXPECT_THAT(ReadWholeFile(folder_ / "defaults_pref"), HasSubstr("\nbond_scale=1.250000\n"));
}

TEST_F(Preferences, HandEditedLinesAreReadLeniently) {
  PreferenceSet expected;
  expected.geom.fullscreen = true;
  expected.bond_scale = 1.5;
  expected.arrowcolor.red = 0.2;
  expected.molecule.symbol = expected.mdsim.number = expected.p_iso = false;  // "x_symbol" is no key
  expected.paths = {{PathKind::GulpBin, "first"}};
  expected.cohpPlot = {false, 0, 5, -2, 2, 400, 300, true, false};
  expected.cohpPlot.sParameter = 7;
  EXPECT_TRUE(expected == StartWith("defaults_pref",
                                    "#thread_num=4\n thread_num=4\nthread_num=\nunknown=1\n=\nshow=\npath=\n"
                                    "geom=Fullscreen\ngeom=-5x100\nmolecule_zoom=600\nbond_scale=1,5\nfont_size=20\n"
                                    "display_style=9\nshow=e_accur=-1\nprint_fonttype=arial\nshow=arrowcolor=0.2\n"
                                    "show=x_angle=1\nshow=m_symbol=10\nshow=d_number=0\nshow=x_symbol=\n"
                                    "show=p_filliso=0\npath=gulp_bin=first\npath=gulp_bin=second\n"
                                    "COHP= EV 0 5 -2 2 -400 300 1 0 1 1 1 1 1 1 1 1 s=7\n"));
  EXPECT_EQ(expected.GetPathOfKind(PathKind::VaspBin), ".");
}

// A value that is no number, or beyond its range, keeps the setting as it was and is named; the next Save writes
// what the program holds. A key that the tables do not list sets nothing.
TEST_F(Preferences, ASettingThatHoldsNoNumberKeepsItsValueAndIsNamed) {
  PreferenceSet expected;
  expected.molecule.catom = !expected.molecule.catom;
  const PreferenceSet read = StartWith(
      "defaults_pref",
      "thread_num=abc\nshow=e_accur=\nshow=c_accur=2x\nbond_scale=1.5abc\nshow=backcolor=-1e308 0 0\n"
      "show=m_catom=" + std::string{expected.molecule.catom ? "1" : "0"} +
      "\nshow=zz_symbol=0\nshow=xm_catom=" + std::string{expected.molecule.catom ? "0" : "1"} +
      "\nCOHP= EV 0 5 -2 2 -2147483648 300 1 0 1 1 1 1 1 1 1 1\nDOS= EV 0 5 -2 2 400 300 1 0 1 1 1 1 1 1 1 x\n"
      "thread_num=9\n");
  EXPECT_TRUE(read == expected);
  ASSERT_THAT(messages_.texts, ElementsAre(HasSubstr("defaults_pref: these settings hold no number")));
  for (const char* line : {"line 1: thread_num=abc", "line 2: show=e_accur=", "line 4: bond_scale=1.5abc",
                           "line 5: show=backcolor", "line 9: COHP=", "line 10: DOS=", "line 11: thread_num=9"})
    EXPECT_THAT(messages_.texts[0], HasSubstr(line));
  PreferenceStore{folder_.path()}.SaveDefaults(read);
  EXPECT_THAT(ReadWholeFile(folder_ / "defaults_pref"),
              testing::AllOf(HasSubstr("\nthread_num=1\n"), HasSubstr("\nshow=e_accur=6\n")));
}

TEST_F(Preferences, SavedElementsApplyAtTheNextStartAlsoWithoutNames) {
  PreferenceStore store{folder_.path()};
  ElementTable edited;
  edited.Edit(kGhostElement).fullName = "";
  edited.Edit(8) = {1.2345, 104.5, {1, 0, 0.25}, 17.9992, 1.5, -0.8476, -2, 3.5, " "};
  store.SaveElementTable(edited);
  EXPECT_TRUE(store.GetSet().elements == ElementTable{});
  edited.Edit(kGhostElement).fullName = "ghost";
  edited.Edit(8).fullName = "none";
  EXPECT_TRUE(Restart().elements == edited);
}

TEST_F(Preferences, TheElementDialogSavesItsCellsAsShownInTheFirstStartLayout) {
  std::vector<ElementFileRow> rows(kElementCount);
  for (int element = 0; element < kElementCount; ++element) {
    rows[element] = {std::string{ElementSymbol(element)}, "0.5", "90.00", "1.00", "0.50", "0.25", "12.0000", "0.7000",
                     "0.0000", "2.0000", "2.5500", "name"};
  }
  PreferenceStore{folder_.path()}.SaveElementRows(rows);
  const std::string text = ReadWholeFile(folder_ / "osprey_atoms_pref");
  const std::vector<std::string_view> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), 114u);  // the last line feed ends an empty piece
  EXPECT_EQ(lines[2], "#VERSION 1.1.0");
  EXPECT_EQ(lines[3], "X 0.5 90.00  1.00 0.50 0.25  12.0000 0.7000 0.0000 2.0000 2.5500 name");
  EXPECT_THAT(lines[4], testing::StartsWith("H 0.5 "));
  EXPECT_TRUE(Restart().elements[1] == (ElementData{0.5, 90, {1, 0.5, 0.25}, 12, 0.7, 0, 2, 2.55, "name"}));
}

TEST_F(Preferences, AnOutdatedElementFileIsReadAndWrittenAnew) {
  const ElementTable elements =
      StartWith("osprey_atoms_pref",
                "#VERSION 1.0.3\nX 1 2 0 0 0 0 0 0 0 ghost\n# comment\n\nH 0.4 90 1 1 1 2.014 0.7 -1 2.1\n")
          .elements;
  EXPECT_TRUE(elements[1] == (ElementData{0.4, 90, {1, 1, 1}, 2.014, 0.7, 0, -1, 2.1, "hydrogen"}));
  EXPECT_TRUE(elements[2] == BuiltInElements()[2]);
  EXPECT_THAT(ReadWholeFile(folder_ / "osprey_atoms_pref"),
              HasSubstr("\nH 0.400 90.00 1.00 1.00 1.00 2.0140 0.70 0.00 -1.00 2.1000 hydrogen\n"));
  EXPECT_TRUE(Restart().elements[1] == elements[1]);
}

TEST_F(Preferences, AnUnreadableVersionWarnsAndLeavesTheFileAlone) {
  const std::string contents = "#VERSION 0.9.0\nX 9 9 9 9 9 9 9 9 9 ghost\n";
  EXPECT_TRUE(StartWith("osprey_atoms_pref", contents) == PreferenceSet{});
  EXPECT_THAT(messages_.texts, ElementsAre(HasSubstr("Version Missmatch")));
  EXPECT_EQ(ReadWholeFile(folder_ / "osprey_atoms_pref"), contents);
}

TEST_F(Preferences, AFolderThatCannotBeWrittenLeavesTheDefaults) {
  PreferenceStore store{folder_.Write("file", "") / "prefs"};
  EXPECT_THAT(messages_.texts, testing::Contains(HasSubstr("Can not save default prefs")));
  EXPECT_THAT([&] { store.SaveDefaults(EverythingChanged()); }, FailsWith("Please let me do it!"));
  EXPECT_THAT([&] { store.SaveElementTable({}); }, FailsWith("Error in file handling"));
  EXPECT_TRUE(store.GetSet() == PreferenceSet{});
}

TEST_F(Preferences, PovrayTextsKeepTheirEmptyLines) {
  const PreferenceSet set = StartWith("povray_head", "one\n\nthree\n");
  EXPECT_THAT(set.povrayHead, ElementsAre("one", "", "three"));
  EXPECT_THAT(set.povrayTail, IsEmpty());
}

}  // namespace
}  // namespace osprey
