#include "base/numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/text.h"
#include "base/tokens.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;

TEST(Numbers, DataMustBeOneFiniteNumber) {
  for (const char* text :
       {"", "NaN", "inf", "-Infinity", "1e999", "1D999", "1.5x", "1 2", "*****", "+-1", "1,5", "1.0D"})
    EXPECT_FALSE(ParseDouble(text)) << text;
  for (const char* text : {"", "1.0", "3000000000", "0x10"}) EXPECT_FALSE(ParseInt(text)) << text;
  EXPECT_EQ(ParseDouble(" 0.3456-101 "), 0.3456e-101);
  EXPECT_EQ(ParseDouble("1e-999"), 0);
  EXPECT_EQ(ParseDouble("-.5D1"), -5);
  EXPECT_THAT([] { RequireDouble("1.x"); }, FailsWith("\"1.x\""));
}

// Plain forms are judged by std::from_chars, which rounds correctly: the value to the bit, the sign of a zero and the
// end.
TEST(Numbers, ScannedDecimalsRoundAsTheStandardLibraryDoes) {
  std::vector<std::string> texts = {"0.1",
                                    "-0.01234",
                                    "-0",
                                    "-0.000E+05",
                                    "5.",
                                    "5.e2",
                                    ".5",
                                    "-.43E-01",
                                    "123.456e-5",
                                    "1.5e",
                                    "1.5eV",
                                    "2E+0004",
                                    "1E00005",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "0.9007199254740993",
                                    "1234567890123456789",
                                    "12345678901234567890",
                                    "18446744073709551621",
                                    "0.0000000000000000000000123",
                                    "1e22",
                                    "1e23",
                                    "3.0e-22",
                                    "3.0e-23",
                                    "1.7976931348623157e308",
                                    "4.9406564584124654e-324",
                                    "0x1p3"};
  std::uint64_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const double value = static_cast<double>(seed >> 11) * std::pow(10.0, static_cast<int>(seed % 40) - 35);
    for (const char* format : {"%.17g", "%.5f", "%.8E", "%.15g"}) texts.push_back(Sprintf(format, -value));
  }
  for (const std::string& text : texts) {
    const char* last = text.data() + text.size();
    double expected = 0;
    double scanned = 0;
    const char* expectedEnd = std::from_chars(text.data(), last, expected).ptr;
    EXPECT_EQ(ScanDouble(text.data(), last, scanned) - text.data(), expectedEnd - text.data()) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(scanned), std::bit_cast<std::uint64_t>(expected)) << text;
  }
}

TEST(Tokens, ScansFortranColumns) {
  const std::pair<const char*, std::vector<double>> cases[] = {{"-101.5-100.2", {-101.5, -100.2}},
                                                               {"0.5-100.2-3.0", {0.5, -100.2, -3}},
                                                               {"0.3456-101 1.0D-03-2.0D+01", {0.3456e-101, 1e-3, -20}},
                                                               {"0.1E+01-0.2-101", {1, -0.2e-101}},
                                                               {"1 6-31G 2", {1}},
                                                               {"1 12.345100.200", {1}},
                                                               {"1 NaN 2", {1}}};
  for (const auto& [line, values] : cases) EXPECT_EQ(Tokens{line}.DoublesUntilWord(), values) << line;
}

TEST(Tokens, StaysInPlaceWhenNoNumberComes) {
  Tokens tokens{"Fe, 12-13 1.5,2 x ", ","};
  EXPECT_FALSE(tokens.TryDouble());
  EXPECT_EQ(tokens.Next(), "Fe");
  EXPECT_EQ(tokens.NextInt(), 12);
  EXPECT_EQ(tokens.NextInt(), -13);
  EXPECT_FALSE(tokens.TryInt());
  EXPECT_THAT([&] { tokens.NextVector(); }, FailsWith("Fe, 12-13"));
  EXPECT_EQ(tokens.Rest(), "1.5,2 x");
  EXPECT_TRUE(tokens.Skip(3).AtEnd());
}

TEST(Text, SplitsAndDecodes) {
  EXPECT_THAT(SplitWords(" a=b\t c ", "="), ElementsAre("a", "b", "c"));
  EXPECT_THAT(Split("a,,b,", ','), ElementsAre("a", "", "b", ""));
  EXPECT_EQ(Field("abc", 7, 2), "");
  EXPECT_EQ(ReplaceAll("a.b.", ".", ".."), "a..b..");
  EXPECT_EQ(ToUtf8("Å€"), "Å€");
  EXPECT_EQ(ToUtf8("\xC5ngstr\xF6m"), "Ångström");
  EXPECT_EQ(FormatNumber(11, 0.5) + " " + FormatNumber(12, 0.5), "0.5000000000 0.500");
}

}  // namespace
}  // namespace osprey
