#include "base/text_file_reader.h"

#include "base/text.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using Lines = std::vector<std::string>;

Lines ReadRest(TextFileReader& reader) {
  Lines lines;
  while (reader.ReadNextLine()) lines.emplace_back(reader.Line());
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

TEST(TextFileReader, GivesWholeLinesFromFilesAndText) {
  const std::string longLine(300'000, 'x');
  const std::pair<std::string, Lines> cases[] = {{"a\nb\n", {"a", "b", ""}},
                                                 {"a\r\nb", {"a", "b"}},
                                                 {"", {""}},
                                                 {"\xEF\xBB\xBFq\n\xC5\t", {"q", "\xC5\t"}},
                                                 {"a\n" + longLine + "\nb", {"a", longLine, "b"}}};
  const TemporaryFolder folder;
  for (const auto& [contents, lines] : cases) {
    TextFileReader file{folder.Write("f", contents)};
    TextFileReader text = TextFileReader::FromText(contents);
    EXPECT_EQ(ReadRest(file), lines);
    EXPECT_EQ(ReadRest(text), lines);
    file.Rewind();
    EXPECT_EQ(ReadRest(file), lines);
    EXPECT_EQ(file.GetLineNumber(), std::ssize(lines));
  }
  TextFileReader memory = TextFileReader::FromLines({"A\n", "", "C\tD"});
  EXPECT_EQ(ReadRest(memory), (Lines{"A", "", "C D"}));
  TextFileReader closed;
  EXPECT_FALSE(closed.Open(folder.path()));
  EXPECT_FALSE(closed.ReadNextLine());
}

TEST(TextFileReader, ComesBackToAPlace) {
  std::string contents;
  for (int i = 1; i <= 30'000; ++i) contents += Sprintf("line %d\n", i);
  const TemporaryFolder folder;
  TextFileReader reader{folder.Write("f", contents)};
  ASSERT_TRUE(reader.SkipTo("line 20000"));
  reader.Unread();
  const TextFileReader::Position place = reader.Tell();
  EXPECT_EQ(reader.Require("it"), "line 20000");
  EXPECT_FALSE(reader.SkipTo("nowhere"));
  EXPECT_LT(reader.GetRecentLines().size(), 100U);
  reader.Seek(place);
  EXPECT_EQ(reader.Require("it"), "line 20000");
  EXPECT_THAT([&] { reader.CheckCount(20'000, 11, "atoms"); }, FailsWith("f, line 20000"));
  reader.CheckCount(10'000, 11, "atoms");
  reader.Skip(10'000, "the rest");
  EXPECT_THAT([&] { reader.Require("the cell"); }, FailsWith("The file ends before the cell"));
}

TEST(TextFileReader, ReadsAnInsertedFileAlsoAtTheEndOfTheMainOne) {
  const TemporaryFolder folder;
  const Path inserted = folder.Write("inserted", "p\nq\n");
  TextFileReader reader = TextFileReader::FromText("a\nb");
  reader.ReadNextLine();
  EXPECT_FALSE(reader.OpenCompanion(folder / "missing"));
  ASSERT_TRUE(reader.OpenInsertStream(inserted, "END"));
  EXPECT_EQ(ReadRest(reader), (Lines{"p", "q", "", "END", "b"}));
  ASSERT_TRUE(reader.OpenCompanion(inserted));
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(ReadRest(reader), (Lines{"p", "q", ""}));
}

}  // namespace
}  // namespace osprey
