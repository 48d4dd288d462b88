#include <sys/resource.h>

#include <csignal>

#include "base/process.h"
#include "base/text.h"
#include "base/xml.h"
#include "support/test_support.h"

namespace osprey {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

TEST(Files, WritingKeepsLinksAndPermissionsAndLeavesNothingBehind) {
  const TemporaryFolder folder;
  const Path real = folder.Write("real", "old");
  fs::permissions(real, fs::perms::owner_all);
  fs::create_symlink("real", folder / "link");
  WriteFileSafely(folder / "link", "new");
  EXPECT_EQ(ReadWholeFile(real), "new");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_all);
  EXPECT_THAT([&] { WriteFileSafely(folder / "missing/file", "x"); }, FailsWith("missing/file"));
  EXPECT_THAT([&] { WriteFileSafely(folder.path(), "x"); }, FailsWith("Could not write"));
  EXPECT_THAT([&] { WriteFileSafely("/dev/full", "x"); }, FailsWith("Could not write"));
  EXPECT_EQ(std::distance(fs::directory_iterator{folder.path()}, {}), 2);
}

TEST(Files, AWritePastTheFileSizeLimitFailsWithItsReasonAndLeavesNothingBehind) {
  const TemporaryFolder folder;
  const Path older = folder.Write("picture.eps", "old");
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit lowered{.rlim_cur = 100'000, .rlim_max = limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &lowered);
  const auto write = [&] { WriteFileSafely(older, std::string(1'500'000, 'x')); };
  EXPECT_THAT(write, FailsWith("picture.eps: File too large"));
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ReadWholeFile(older), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator{folder.path()}, {}), 1);
}

TEST(Process, PassesStreamsFolderAndStatus) {
  const TemporaryFolder folder;
  folder.Write("note", "here");
  const std::string input(1 << 20, 'x');
  const ProcessResult result = RunProcess({{"sh", "-c", "cat; cat note >&2; exit 3"}, folder.path(), input});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.output, input);
  EXPECT_EQ(result.errors, "here");
  EXPECT_EQ(RunProcess({SplitCommand("printf %s| 'a  b' \"$HOME;\"x ''")}).output, "a  b|$HOME;x||");
  EXPECT_THAT([] { RunProcess({{"no-such-program"}}); }, FailsWith("no-such-program"));
  ChildProcess endless{{{"sleep", "100000"}}};
  EXPECT_FALSE(endless.Poll());
}

TEST(Process, LongErrorsShowTheirEndAndAreKeptWhole) {
  const TemporaryFolder folder;
  EXPECT_EQ(ErrorsForMessage("  Error: bad potential\n", folder / "kept"), "Error: bad potential");
  EXPECT_FALSE(FileExists(folder / "kept"));  // nothing to keep

  std::string lines;
  for (int i = 1; i <= 100000; ++i) lines += Sprintf("line %d of the errors\n", i);
  const std::string shown = ErrorsForMessage(lines, folder / "kept");
  EXPECT_LT(shown.size(), 5000u);
  EXPECT_THAT(shown, HasSubstr("\nline 100000 of the errors\n"));
  EXPECT_THAT(shown, HasSubstr("(the last lines)\nline "));  // from the start of a line
  EXPECT_THAT(shown, HasSubstr((folder / "kept").string()));
  EXPECT_EQ(ReadWholeFile(folder / "kept"), Trim(lines));

  // One long line of two-byte characters is not cut inside a character; a place that cannot be written is named.
  std::string umlauts;
  for (int i = 0; i < 5000; ++i) umlauts += "\xC3\xA4";
  const std::string cut = ErrorsForMessage("xy" + umlauts, folder / "missing/kept");
  EXPECT_THAT(cut, HasSubstr("(the last lines)\n\xC3\xA4"));
  EXPECT_THAT(cut, HasSubstr("could not be kept"));
}

TEST(Xml, TellsCutOffFromMalformed) {
  const std::string document = "\n<?xml version='1.0'?><a><b n='Å'>1 &amp; 2</b><![CDATA[x]]></a>";
  for (std::size_t length = 0; length < document.size(); ++length)
    EXPECT_EQ(ParseXmlText(document.substr(0, length), {}), XmlEnd::CutOff) << length;
  EXPECT_EQ(ParseXmlText(document, {}), XmlEnd::Complete);
  EXPECT_THAT([] { ParseXmlTree("\n<a>\n<b></a>"); }, FailsWith("line 3: Malformed"));
  EXPECT_THAT([] { ParseXmlTree("<a><b>"); }, FailsWith("cut off"));
  // Text read from a file is named by it, whether it is malformed or cut off.
  EXPECT_THAT([] { ParseXmlTree("\n<a>\n<b></a>", "ethanol.cml"); }, FailsWith("ethanol.cml, line 3: Malformed"));
  EXPECT_THAT([] { ParseXmlTree("<a><b>", "ethanol.cml"); }, FailsWith("ethanol.cml, line 1"));
}

TEST(Xml, CarriesLongTextsAndExceptionsAcrossBlocks) {
  const std::string awkward = "<&\"'>\n\t";
  const std::string longText(600'000, '7');
  const TemporaryFolder folder;
  const Path file = folder.Write("f.xml", "<c:a><b n=\"" + EscapeXml(awkward) + "\">" + longText + "</b></c:a>");
  const XmlNode root = ReadXmlTree(file);
  EXPECT_EQ(root.name, "a");
  EXPECT_EQ(root.Child("b")->Attribute("n"), awkward);
  EXPECT_EQ(root.Child("b")->text, longText);

  const XmlHandlers failing{.end = [](auto, auto text) { throw Error{std::to_string(text.size())}; }};
  EXPECT_THAT([&] { return ParseXmlFile(file, failing); }, FailsWith("600000"));
  EXPECT_THROW((void)ParseXmlFile(file, {.progress = [](double) { return false; }}), Cancelled);
}

// Latin-1 documents (as VASP declares its files) reach the handlers as UTF-8, from a file and from text alike, also
// where a block ends inside a line; the bytes of a UTF-8 document and a line number after blanks stay as they are.
TEST(Xml, ReadsLatin1AsUtf8) {
  const std::string filler((1 << 18) - 70, ' ');
  const std::string latin1 = " \n<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<a n='\xc5'>" + filler +
                             "\xe9\xe9\xff <b>\xb5 &#xe9;</b></a>";
  const TemporaryFolder folder;
  for (const XmlNode& root : {ParseXmlTree(latin1), ReadXmlTree(folder.Write("l.xml", latin1))}) {
    EXPECT_EQ(root.Attribute("n"), "\u00c5");
    EXPECT_EQ(root.text, filler + "\u00e9\u00e9\u00ff ");
    EXPECT_EQ(root.Child("b")->text, "\u00b5 \u00e9");
  }
  EXPECT_EQ(ParseXmlTree("<?xml version='1.0' encoding='UTF-8'?><a>\u00c5</a>").text, "\u00c5");
  EXPECT_THAT([] { ParseXmlTree("\n<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\n<b></a>"); },
              FailsWith("line 4: Malformed"));
}

}  // namespace
}  // namespace osprey
