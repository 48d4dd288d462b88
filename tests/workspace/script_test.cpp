#include "base/text.h"
#include "geometry/bonds.h"
#include "workspace/jobs.h"
#include "workspace/startup.h"
#include "workspace/workspace_fixture.h"

namespace osprey {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class Script : public WorkspaceTest {
 protected:
  Script() { Open(folder.Write("water.v2.xyz", ReadWholeFile(SourcePath("examples/water.xyz")))); }
  void Run(std::vector<std::string> lines) { RunScript({{}, std::move(lines)}, workspace, opener.modules(), host); }
};

TEST_F(Script, KeywordsIgnoreCaseButValuesAndBlanksCount) {
  const std::pair<const char*, DrawStyle> cases[]{{"SET Display STYLE lines", DrawStyle::Lines},
                                                  {"set display style Spacefill", DrawStyle::Lines},
                                                  {"set display style spacefill ", DrawStyle::Lines},
                                                  {"set  display style spacefill", DrawStyle::Lines},
                                                  {"set display style modballstick", DrawStyle::ModBallStick}};
  for (const auto& [line, style] : cases) {
    Run({line});
    EXPECT_EQ(record().display.displayStyle, style) << line;
  }
  Run({"show KEY true", "show symbols True"});
  EXPECT_TRUE(record().display.showKey);
  EXPECT_FALSE(record().display.showSymbols);
}

TEST_F(Script, SetsTheViewFromNumbersInOrder) {
  Run({"set colour background 0.25 1/2 0", "set quat 0.1 0.7 0.5 0.5", "set zoom 2 30 8 1"});
  EXPECT_EQ(workspace.SceneOf(ViewId::Main).background, (Colour{0.25, 0.5, 0}));
  EXPECT_EQ(record().view.zoom, 2);
  EXPECT_EQ(record().view.viewDistance, 30);
  EXPECT_EQ(record().display.coordSystemSize, 8);
  record().view.rotation = {};
  workspace.Current()->SetInitialOrientation();
  EXPECT_EQ(record().view.rotation, (Quaternion{0.1, 0.7, 0.5, 0.5}));
}

// A number that does not read whole fails its line, by the script's name and the line's number, and changes nothing.
TEST_F(Script, ANumberThatDoesNotReadFailsItsLine) {
  const std::vector<BondRecord>& bonds = record().CurrentStep().bonds;
  const std::size_t bondCount = bonds.size();
  const ViewState view = record().view;
  const std::pair<const char*, const char*> cases[] = {
      {"set auto bond H H abc 2.6", "run.scr, line 1: MIN: \"abc\" is not a number."},
      {"set auto bond H H 0.5abc 2.6", "MIN: \"0.5abc\" is not a number."},
      {"set auto bond H H 0.5", "MAX: \"\" is not a number."},
      {"set bond 1 2x", "B: \"2x\" is not a whole number."},
      {"set zoom 2*2 30 8 1", "ZOOM: \"2*2\" is not a number."},
      {"set zoom 2 30 8 yes", "AXES: \"yes\" is not a whole number."},
      {"set quat 0.1 0.7 0.5", "W: \"\" is not a number."},
      {"set colour background 1 1 ****", "B: \"****\" is not a number."},
      {"diffract count 4x", "N: \"4x\" is not a whole number."},
      // Numbers that read but name nothing, which would leave the picture as it was, unsaid.
      {"set bond 1 99", "run.scr, line 1: There is no atom 99: the structure has 3."},
      {"set bond 0 1", "There is no atom 0: the structure has 3."},
      {"set bond 2 2", "Atom 2 cannot be bonded to itself."},
      {"set colour background 2 1 1", "R: 2 is not from 0 to 1."},
      {"set colour background 1 1 -0.5", "B: -0.5 is not from 0 to 1."},
      {"diffract count -5", "N: a pattern has 1 point or more, not -5."},
      {"diffract count 0", "N: a pattern has 1 point or more, not 0."},
  };
  for (const auto& [line, message] : cases) {
    EXPECT_THAT([&] { RunScript({"run.scr", {line}}, workspace, opener.modules(), host); },
                FailsWith(message))
        << line;
  }
  EXPECT_EQ(bonds.size(), bondCount);
  EXPECT_EQ(record().view.zoom, view.zoom);
  EXPECT_EQ(record().view.rotation, view.rotation);
}

TEST_F(Script, ClearsAutomaticBondsAndKeepsItsOwn) {
  const std::vector<BondRecord>& bonds = record().CurrentStep().bonds;
  ASSERT_EQ(bonds.size(), 2);
  Run({"set bond 2 3", "set bond 2 3", "clear bond"});
  ASSERT_EQ(bonds.size(), 1);
  EXPECT_TRUE(bonds[0].Joins(record().atoms[1].id, record().atoms[2].id));
  Run({"set auto bond O H 0.1 0.5", "set auto bond Qq H 0 9"});
  EXPECT_EQ(bonds.size(), 1);
  Run({"set auto bond O H 0.5 1.2", "clear bond"});
  EXPECT_EQ(bonds.size(), 3);
}

TEST_F(Script, GoesOnAfterQuitAndHandsWindowLinesOver) {
  opener.LoadModule(folder.Write("m.gom", "my module\ns(text)\n"));
  Run({"\t quit", "save jpeg", "save bmp", "Prop show 2 grid true", "save export gom \"my module\"", "nonsense"});
  EXPECT_THAT(host.calls, ElementsAre("quit", folder / "water.v2.jpg", "show 2 grid true", "save my module"));
  EXPECT_THAT(host.output, IsEmpty());
  EXPECT_THAT([&] { Run({"diffract do"}); }, FailsWith("Sorry, I cant do that (yet)!"));
  // A title that no module has would write nothing, and a batch run would end as if it had.
  for (const char* line : {"print export gom \"other\"", "save export gom \"my modul\""})
    EXPECT_THAT([&] { Run({line}); }, FailsWith("No generic output module is titled \"")) << line;
  EXPECT_THAT(host.output, IsEmpty());
}

TEST_F(Script, ALineThatAWindowPassesOverIsNamedOnStandardErrorAndTheRestRuns) {
  testing::internal::CaptureStderr();
  RunScript({"run.scr", {"show key true", "prop frob 1", "show numbers true"}}, workspace, opener.modules(), host);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "run.scr, line 2: passed over: no such thing.\n");
  EXPECT_TRUE(record().display.showNumbers);
}

TEST_F(Script, ALineThatRunsOutOfMemoryIsNamedWithItsPlace) {
  EXPECT_THAT(
      [&] {
        RunScript({"run.scr", {"show key true", "  prop exhaust"}}, workspace, opener.modules(), host);
      },
      FailsWith("run.scr, line 2: \"prop exhaust\" needs more memory than the program may use, on 3 atoms."));
}

TEST_F(Script, AnEmptyFileIsAScriptWithoutLines) {
  EXPECT_THAT(LoadScriptFile(folder.Write("empty.scr", "")).lines, IsEmpty());
  EXPECT_THAT(LoadScriptFile(folder.Write("bare.scr", "quit")).lines, ElementsAre("quit"));
}

TEST_F(Script, PrintsAndPlotsPowderPatterns) {
  Open(folder.Write("salt.cif", ReadWholeFile(SourcePath("examples/rock_salt.cif"))));
  Run({"diffract print", "diffract count 9000", "diffract do", "diffract print"});
  // The angle is that of the bin, on the scale of the pattern's 90 degrees.
  EXPECT_THAT(host.output, testing::StartsWith("  27.360      8.140  [1 1 1]"));
  EXPECT_THAT(host.output, HasSubstr("  31.700    100.000  [2 0 0]"));
  ASSERT_EQ(workspace.propertyBook.PageCount(), 1);
  EXPECT_EQ(workspace.propertyBook.pages[0].item.type, PropertyType::Diffraction);

  host.output.clear();
  Run({"diffract set Mo", "diffract count 9000", "diffract do", "diffract allprint", "diffract do"});
  EXPECT_EQ(std::ranges::count(host.output, '\n'), 9000);
  EXPECT_THAT(host.output, HasSubstr(" 100000.0"));  // the strongest line, at its centre
  EXPECT_EQ(workspace.propertyBook.PageCount(), 3);
  EXPECT_EQ(workspace.propertyBook.pages[2].item.name, "Diffraction");
}

class Startup : public WorkspaceTest {
 protected:
  Startup() {
    folder.Write("plugin/atoms.gom", "atoms\na(l)\n");
    folder.Write("plugin/note.scr", "prop plug-in\n");
  }
  void Run(const std::vector<std::string>& arguments) {
    RunStartup(ParseCommandLine(arguments), folder / "plugin", opener);
  }

  const std::string neon = folder.Write("neon.xyz", "1\n\nNe 0 0 0\n");
  const std::string argon = folder.Write("argon.xyz", "1\n\nAr 0 0 0\n");
  const std::string batch = folder.Write("batch.scr", "print export gom \"atoms\"\r\nQuit\r\n");
};

TEST_F(Startup, ABatchScriptRunsOnceOnEachFileAndFindsEveryModule) {
  const std::string title(300, 't');
  const std::string late = folder.Write("late.gom", title + "\ns(late)\n");
  const std::string second = folder.Write("second.scr", "print export gom \"" + title + "\"\n");
  Run({"-s", batch, neon, argon, "-s", second, "-gom", late});
  EXPECT_THAT(SplitWords(host.output), ElementsAre("Ne", "Ar", "late"));
  EXPECT_THAT(host.calls, ElementsAre("quit", "quit", "plug-in"));
  EXPECT_FALSE(opener.AnythingFailed());
}

// A script runs on every file, wherever "-s" stands; a line with nothing to work on in one run may do its work in
// another, and only a line that never does fails the run.
TEST_F(Startup, ABatchRunFailsOnlyForAScriptLineThatFailsEachTimeItRuns) {
  const std::string powder = folder.Write("powder.scr", "print export gom \"atoms\"\ndiffract do\nquit\n");
  const std::string salt = folder.Write("salt.cif", ReadWholeFile(SourcePath("examples/rock_salt.cif")));
  Run({neon, "-s", powder, neon, salt, argon});
  EXPECT_THAT(messages.texts, Contains(HasSubstr("Sorry, I cant do that (yet)!")));
  EXPECT_FALSE(opener.AnythingFailed());
}

TEST_F(Startup, ABatchRunFailsForAScriptLineThatNeverWorks) {
  const std::string powder = folder.Write("powder.scr", "print export gom \"atoms\"\ndiffract do\nquit\n");
  Run({"-s", powder, neon, argon});
  EXPECT_THAT(SplitWords(host.output), ElementsAre("Ne", "Ar"));
  EXPECT_TRUE(opener.AnythingFailed());
}

TEST_F(Startup, AFileNamedFromTheWorkingFolderKeepsItsPlace) {
  const Path started = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  Run({"neon.xyz"});
  std::filesystem::current_path(started);
  EXPECT_EQ(record().source.fileName, folder / "neon.xyz");
}

TEST_F(Startup, AFileThatFailsIsReportedAndTheOthersStillOpen) {
  Run({"-s", batch, neon, folder / "missing.xyz"});
  EXPECT_THAT(SplitWords(host.output), ElementsAre("Ne"));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("missing.xyz")));
  EXPECT_TRUE(opener.AnythingFailed());
}

TEST_F(Startup, AVmdScriptOpensItsFilesUnderTheirOwnNamesAndWithTheSelection) {
  folder.Write("HISTORY", Join(std::vector<std::string>(7, "timestep 1 1 0 0 0.001\nAr 1 40 0\n0 0 0\n"), ""));
  Run({"-b", "1", "-f", "2", folder.Write("both.vmd", "mol new neon.xyz\nmol new HISTORY\n")});
  EXPECT_EQ(workspace.MenuLabel(0), neon);
  EXPECT_EQ(workspace.MenuLabel(1), folder / "HISTORY");
  EXPECT_EQ(record().NumberOfSteps(), 3);
}

// A start beyond the frames of a sound file is said as such, not as a file that no reader recognises.
TEST_F(Startup, AStartBeyondTheFramesSaysHowManyTheFileHas) {
  const Path history =
      folder.Write("HISTORY", Join(std::vector<std::string>(5, "timestep 1 1 0 0 0.001\nAr 1 40 0\n0 0 0\n"), ""));
  Run({"-b", "10", history});
  EXPECT_THAT(messages.texts, ElementsAre(history.string() + ": The file has 5 frames, and -b 10 skips them all."));
  EXPECT_TRUE(opener.AnythingFailed());
}

TEST_F(Startup, PlugInScriptsAlsoRunOnFilesOpenedLater) {
  Run({});
  EXPECT_THAT(host.calls, IsEmpty());
  Open(neon);
  Open(argon);
  EXPECT_THAT(host.calls, ElementsAre("plug-in", "plug-in"));
}

TEST_F(Startup, ALineThatBeginsWithQuitOrAScriptThatCannotBeReadMakesABatchRun) {
  EXPECT_TRUE(IsBatchRun(ParseCommandLine({neon, "-s", batch})));
  EXPECT_TRUE(IsBatchRun(ParseCommandLine({neon, "-s", folder.Write("indented.scr", "set style lines\n  quit\n")})));
  EXPECT_FALSE(IsBatchRun(ParseCommandLine({"-s", folder.Write("no.scr", "quitting\nprop set title quit\n")})));
  EXPECT_FALSE(IsBatchRun(ParseCommandLine({neon, "-s"})));
  // Its run cannot happen, so it must end with a message instead of waiting at one.
  EXPECT_TRUE(IsBatchRun(ParseCommandLine({"-s", folder / "missing.scr", neon})));
}

TEST_F(Startup, MakesWhicheverFolderIsMissing) {
  MakeFolder(folder / ".wxosprey/plugin");
  EXPECT_TRUE(is_directory(MakeUserFolders(folder.path()).preferences));
  EXPECT_THAT([&] { MakeUserFolders(neon); }, FailsWith("Could not generate Pref's folder."));
}

TEST_F(Startup, OnlyTheFirstStartWritesTheGroupRelations) {
  const Path relations = MakeUserFolders(folder.path()).preferences / "cryst_rel_pref";
  std::string text = ReadWholeFile(relations);
  ASSERT_TRUE(text.ends_with('\n'));
  text.pop_back();
  const std::vector<std::string_view> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), 1878U);
  EXPECT_EQ(lines[0], "2x=(2a=a,2b=b,2c=c)");
  EXPECT_EQ(lines[37], "xx22=(a=2a+b,b=-+b,c=3c)");
  EXPECT_EQ(lines[38], "");
  EXPECT_EQ(lines[39], "Nr. 230");
  EXPECT_EQ(lines.back(), "f);");
  // Later starts leave an edited file alone, and do not bring back a deleted one.
  WriteFileSafely(relations, "edited\n");
  MakeUserFolders(folder.path());
  EXPECT_EQ(ReadWholeFile(relations), "edited\n");
  std::filesystem::remove(relations);
  MakeUserFolders(folder.path());
  EXPECT_FALSE(FileExists(relations));
}


TEST_F(Startup, ThePowderJobComputesACrystalAndRefusesAMolecule) {
  const std::string salt = folder.Write("salt.cif", ReadWholeFile(SourcePath("examples/rock_salt.cif")));
  EXPECT_EQ(RunJob({StartupStep::Kind::DiffractionJob, salt}, preferences), "");
  EXPECT_THAT([&] { RunJob({StartupStep::Kind::DiffractionJob, neon}, preferences); },
              FailsWith("Sorry, I cant do that (yet)!"));
}

TEST(CommandLine, OptionsConsumeTheirArgumentAndAJobEndsIt) {
  using enum StartupStep::Kind;
  const CommandLine line =
      ParseCommandLine({"-rg", "-p64", "-p", "a", "-f", "5", "-c", "b", "c", "-what", "-cr", "-d"});
  EXPECT_EQ(line.steps, (std::vector<StartupStep>{
                            {Property64, "-p"}, {Structure, "a"}, {TrajectoryStride, "5"}, {SymmetryJob, "b"}}));
  EXPECT_EQ(line.stereo, StereoMode::CyanRed);
  EXPECT_TRUE(line.plainVisual && line.HasJob());
  EXPECT_EQ(line.answer, CommandLine::Answer::None);
}

// As an unknown option is: before anything opens, so that no window waits for a file that was never named.
TEST(CommandLine, AnOptionWithoutItsArgumentOrACountThatIsNoNumberIsRefused) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-c"}, "option -c needs a file"},
      {{"water.xyz", "-x"}, "option -x needs a file"},
      {{"-p"}, "option -p needs a file"},
      {{"-s"}, "option -s needs a script"},
      {{"-gom"}, "option -gom needs a module"},
      {{"-b"}, "option -b needs a number"},
      {{"water.xyz", "-f", "2x"}, "-f: \"2x\" is not a whole number."},
      {{"-b", "abc", "water.xyz"}, "-b: \"abc\" is not a whole number."},
      {{"-f", "0", "water.xyz"}, "-f: the stride is 1 or more (1 takes every record), not 0."},
      {{"-b", "-3", "water.xyz"}, "-b: the records to skip are 0 or more (0 skips none), not -3."},
      {{"--frob"}, "unknown option \"--frob\""}};
  for (const auto& [arguments, refusal] : cases) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.answer, CommandLine::Answer::Refusal) << refusal;
    EXPECT_EQ(line.refusal, refusal);
  }
  EXPECT_EQ(ParseCommandLine({"-b", "3", "-f", "2"}).answer, CommandLine::Answer::None);
}

TEST(CommandLine, HelpVersionAndAnUnknownOptionAreAnsweredAndTwoDashesEndTheOptions) {
  using enum CommandLine::Answer;
  const struct {
    std::vector<std::string> arguments;
    CommandLine::Answer answer;
    std::string refusal;
  } cases[] = {{{"--help"}, Usage, ""},
               {{"water.xyz", "-h"}, Usage, ""},
               {{"--version", "--help"}, Version, ""},
               {{"-s", "quit.scr", "--frob", "water.xyz"}, Refusal, "unknown option \"--frob\""},
               {{"-", "--help"}, Refusal, "unknown option \"-\""},
               {{"-s", "-h"}, None, ""},  // the script's name
               {{"--", "--help", "-rg"}, None, ""}};
  for (const auto& [arguments, answer, refusal] : cases) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.answer, answer) << arguments.front();
    EXPECT_EQ(line.refusal, refusal);
  }
  const CommandLine line = ParseCommandLine({"-d", "a.xyz", "--", "-x", "-d", "--", "-rg"});
  using enum StartupStep::Kind;
  EXPECT_EQ(line.steps,
            (std::vector<StartupStep>{
                {Structure, "a.xyz"}, {Structure, "-x"}, {Structure, "-d"}, {Structure, "--"}, {Structure, "-rg"}}));
  EXPECT_TRUE(line.plainVisual);
  EXPECT_FALSE(line.stereo || line.HasJob());
  EXPECT_THAT(UsageText(), HasSubstr("  -s SCRIPT "));
}

}  // namespace
}  // namespace osprey
