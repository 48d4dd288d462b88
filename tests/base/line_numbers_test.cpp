#include "base/line_numbers.h"

#include "base/numbers.h"
#include "base/text.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;

// A reader at the second line of a file named "a.out".
struct AtLine {
  explicit AtLine(const std::string& second) : lines{folder.Write("a.out", "title\n" + second + "\n")} {
    lines.Skip(2, "the line");
  }
  TemporaryFolder folder;
  TextFileReader lines;
};

std::string RefusalOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const Error& problem) {
    EXPECT_TRUE(problem.HasPlace()) << problem.what();
    return problem.what();
  }
  ADD_FAILURE() << "not refused";
  return {};
}

TEST(LineNumbers, ReadTheLineInColumnsAsFortranWritesThem) {
  AtLine at{"  3  O   0.5-100.25 1.0D-03  7 8"};
  LineNumbers row{at.lines};
  EXPECT_EQ(row.Int("The atom's number"), 3);
  EXPECT_EQ(row.Word(), "O");
  EXPECT_EQ(row.Vector("A coordinate"), Vector3(0.5, -100.25, 1e-3));
  EXPECT_THAT(row.Rest("A count"), ElementsAre(7, 8));
  row.End();
}

// Every refusal names the file and the line, in one wording, wherever on the line the fault is.
TEST(LineNumbers, RefuseWhatIsNoNumberByItsFileAndLine) {
  const std::pair<std::function<void(LineNumbers&)>, const char*> cases[] = {
      {[](LineNumbers& row) { row.Double("The charge"); }, "a.out, line 2: The charge \"1.2.3\" is not a number"},
      {[](LineNumbers& row) { row.Int({}); }, "a.out, line 2: \"1.2.3\" is not a whole number"},
      {[](LineNumbers& row) { row.Exactly(3, {}); }, "a.out, line 2: \"1.2.3\" is not a number"},
      {[](LineNumbers& row) { row.Skip().Exactly(1, {}); }, "a.out, line 2: The row holds more than 1 number: \"x\""},
      {[](LineNumbers& row) {
         row.Skip().Double({});
         row.Skip().Double("The energy");
       },
       "a.out, line 2: The energy \"\" is not a number"}};
  for (const auto& [read, refusal] : cases) {
    AtLine at{"1.2.3 4 x"};
    LineNumbers row{at.lines};
    EXPECT_EQ(RefusalOf([&] { read(row); }), refusal);
  }
}

// A line kept by the reader is refused by the place it was read at, in the same words.
TEST(LineNumbers, AKeptLineIsRefusedByItsPlace) {
  LineNumbers row{Place{"a.in", 7}, "0.5 x"};
  EXPECT_EQ(row.Double({}), 0.5);
  EXPECT_EQ(RefusalOf([&] { row.Double("A coordinate"); }), "a.in, line 7: A coordinate \"x\" is not a number");
  EXPECT_EQ(RefusalOf([&] { LineNumbers{Place{"a.in", 8}, "1 2"}.Skip().End(); }),
            "a.in, line 8: The row holds more than 0 numbers: \"2\"");
  // A row whose line is not known names none, rather than a line 0, so that whoever knows it can add it.
  try {
    LineNumbers{Place{}, "x"}.Double("A coordinate");
    ADD_FAILURE() << "not refused";
  } catch (const Error& problem) {
    EXPECT_FALSE(problem.HasPlace());
    EXPECT_STREQ(problem.what(), "A coordinate \"x\" is not a number");
  }
}

// Tokens stop at the first word that is no number; a row that must be numbers to its end is refused there instead.
TEST(LineNumbers, TheRestOfARowIsRefusedAtAWordWhereTokensStop) {
  AtLine at{"0.5 1.5 6-31G 2"};
  EXPECT_THAT(Tokens{at.lines.Line()}.DoublesUntilWord(), ElementsAre(0.5, 1.5));
  EXPECT_EQ(RefusalOf([&] { LineNumbers{at.lines}.Rest({}); }), "a.out, line 2: \"6-31G\" is not a number");
  EXPECT_EQ(RefusalOf([&] { RequireDouble(at.lines, "6-31G", "The basis"); }),
            "a.out, line 2: The basis \"6-31G\" is not a number");
}

TEST(LineNumbers, ARowOutOfItsPlaceIsRefusedByItsNumber) {
  AtLine at{"4 C 0 0 0"};
  RequireRowNumber(at.lines, 4, 4);
  EXPECT_EQ(RefusalOf([&] { RequireRowNumber(at.lines, 4, 3); }),
            "a.out, line 2: The row of atom 3 is out of its place");
  EXPECT_EQ(RefusalOf([&] { RequireRowNumber(at.lines, std::nullopt, 1, "row of basis function"); }),
            "a.out, line 2: The row of basis function 1 is out of its place");
}

// Whoever passes an Error on adds its place only where it has none, without reading its text.
TEST(ErrorPlace, IsAddedOnceAndNeverTakenFromTheText) {
  AtLine at{"x"};
  const Error placed{Place{"b.out", 7}, "The cell is lost"};
  const Error unplaced{"b.out, line 7: The cell is lost"};
  EXPECT_EQ(RefusalOf([&] { at.lines.Fail(placed); }), "b.out, line 7: The cell is lost");
  EXPECT_EQ(RefusalOf([&] { at.lines.Fail(unplaced); }), "a.out, line 2: b.out, line 7: The cell is lost");
  EXPECT_EQ(Error(Place{"", 3}, "x").what(), std::string{"Line 3: x"});
  EXPECT_EQ(Error(Place{"a.lmto", 52, "byte"}, "x").what(), std::string{"a.lmto, byte 52: x"});
  EXPECT_THAT([] { RequireDoubles("1 2 1.2.3", "An energy"); }, FailsWith("An energy \"1.2.3\" is not a number"));
}

}  // namespace
}  // namespace osprey
