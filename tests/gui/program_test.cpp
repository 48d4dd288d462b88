// The built program, as a shell loop runs it.
#include <wx/image.h>

#include "base/process.h"
#include "base/text.h"
#include "gui/widgets/convert.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class Program : public testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& arguments, bool withDisplay = true,
                    const std::vector<std::string>& shell = {}) const {
    std::vector<std::string> command{"timeout", "60", "env", "HOME=" + home.path().string(), OSPREY_PROGRAM};
    command.insert(command.begin(), shell.begin(), shell.end());
    if (!withDisplay) command.insert(command.end() - 1, "DISPLAY=");
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess({command, home.path()});
  }

  ProcessResult RunBatch(const std::string& script, const std::string& file) const {
    home.Write("m.gom", "atoms\na(l)\n");
    home.Write("s.scr", script + "\nquit\n");
    return Run({"-s", "s.scr", file, "-gom", "m.gom"});
  }

  TemporaryFolder home;
  const Path water = home.Write("wässer.xyz", ReadWholeFile(SourcePath("examples/water.xyz")));
};

TEST_F(Program, ABatchRunPrintsOnlyWhatTheScriptAsksFor) {
  const ProcessResult result = RunBatch("print export gom \"atoms\"\nset colour background 0 0 1\nsave png", water);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_THAT(SplitWords(result.output), testing::ElementsAre("O", "H", "H"));
  const wxImage picture{ToWx((home / "wässer.png").string())};
  ASSERT_EQ(picture.GetSize(), wxSize(3200, 2400));
  EXPECT_EQ(picture.GetBlue(3199, 0), 255);
}

TEST_F(Program, ABatchRunThatFailsSaysWhyOnceAndEndsWithStatusOne) {
  MakeFolder(home / "wässer.bmp/in the way");
  const char* const cases[][3]{{"", "missing.xyz", "missing.xyz"},
                               {"", "s.scr", "Can't recognize"},
                               {"save BMP", "wässer.xyz", "wässer.bmp"},
                               {"save export gom \"atoms\"", "wässer.xyz", "print export gom"},
                               {"prop save eps plot.eps", "wässer.xyz", "prop save\" has nothing to write"}};
  for (const auto& [script, file, message] : cases) {
    const ProcessResult result = RunBatch(script, file);
    EXPECT_EQ(result.status, 1) << message;
    EXPECT_EQ(result.output, "");
    EXPECT_THAT(result.errors, HasSubstr(message));
    EXPECT_EQ(result.errors.find(message), result.errors.rfind(message));
  }
}

// As a shell loop over a folder runs it: every run ends by itself, and only the broken ones end with status 1.
TEST_F(Program, ALoopOfBatchRunsNeverWaitsAndFailsOnlyTheBrokenRuns) {
  home.Write("good.scr", "save png\nquit\n");
  home.Write("junk.dat", "\x01\x02 nothing that any program wrote\n");
  const struct {
    const char* script;
    Path file;
    int status;
    const char* message;
  } runs[]{{"good.scr", water, 0, ""},
           {"missing.scr", water, 1, "missing.scr"},
           {"good.scr", home / "junk.dat", 1, "Can't recognize"}};
  for (const auto& [script, file, status, message] : runs) {
    const ProcessResult result = Run({"-s", script, file.string()});
    EXPECT_EQ(result.status, status) << script << " " << file << result.errors;
    EXPECT_THAT(result.errors, HasSubstr(message));
  }
  EXPECT_TRUE(FileExists(home / "wässer.png"));
}

TEST_F(Program, ASavePastTheFileSizeLimitFailsWithItsReasonAndLeavesNothingBehind) {
  home.Write("s.scr", "save png\nquit\n");
  const ProcessResult result = Run({"-s", "s.scr", water}, true, {"sh", "-c", "ulimit -f 4 && exec \"$@\"", "sh"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.errors, HasSubstr("wässer.png: File too large"));
  for (const auto& entry : std::filesystem::directory_iterator{home.path()})
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(Program, APlugInScriptCanQuitARunWithAWindow) {
  home.Write(".wxosprey/plugin/end.scr", "quit\n");
  const ProcessResult result = Run({water});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
}

// As the tools of the shell answer: at once, without a display, and with status 2 for an option unknown.
TEST_F(Program, AnswersHelpVersionAndAnUnknownOptionWithoutADisplay) {
  for (const char* option : {"--help", "-h"}) {
    const ProcessResult help = Run({option}, false);
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_THAT(help.output, StartsWith("Usage: wxosprey [options] [--] [files]\n"));
    EXPECT_THAT(help.output, HasSubstr("  -p64 FILE "));
    EXPECT_EQ(help.errors, "");
  }
  const ProcessResult version = Run({"--version"}, false);
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.output, testing::MatchesRegex("wxosprey [0-9]+\\.[0-9]+\\.[0-9]+\n"));

  home.Write("quit.scr", "quit\n");
  const ProcessResult unknown = Run({"-s", "quit.scr", "--frob", water}, false);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.output, "");
  EXPECT_THAT(unknown.errors, StartsWith("wxosprey: unknown option \"--frob\"\nUsage: "));
  // An option without its argument would open an empty window and wait there; a count that is no number alike.
  for (const auto& [arguments, said] : {std::pair<std::vector<std::string>, std::string>{{water, "-c"}, "option -c needs a file"},
                                        {{"-b", "x", water}, "-b: \"x\" is not a whole number."}}) {
    const ProcessResult refused = Run(arguments, false);
    EXPECT_EQ(refused.status, 2) << said;
    EXPECT_THAT(refused.errors, StartsWith("wxosprey: " + said + "\nUsage: "));
  }
}

TEST_F(Program, AFileWhoseNameBeginsWithADashOpensAfterTwoDashes) {
  home.Write("-water.xyz", ReadWholeFile(SourcePath("examples/water.xyz")));
  home.Write("s.scr", "save png\nquit\n");
  const ProcessResult result = Run({"-s", "s.scr", "--", "-water.xyz"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_TRUE(FileExists(home / "-water.png"));
}

TEST_F(Program, TheSymmetryJobsNeedNoDisplayAndRefuseAMolecule) {
  const std::string rutile = SourcePath("examples/rutile.cif");
  const ProcessResult check = Run({"-c", rutile}, false);
  EXPECT_EQ(check.status, 0);
  EXPECT_THAT(check.output, StartsWith("Start: 136 "));
  EXPECT_THAT(check.output, HasSubstr("Diff 136 136  0\n"));

  const ProcessResult quiet = Run({"-r", rutile}, false);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output + quiet.errors, "");
  EXPECT_EQ(Run({"-c", water}, false).status, 1);
  EXPECT_EQ(Run({"-r", "missing.cif"}, false).status, 1);
}

}  // namespace
}  // namespace osprey
