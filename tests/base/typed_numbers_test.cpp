#include "base/typed_numbers.h"

#include <limits>

#include "support/test_support.h"

namespace osprey {
namespace {

TEST(TypedNumbers, TheWholeTextMustRead) {
  const std::pair<const char*, double> read[] = {
      {" 2.5 ", 2.5},  {"1,5", 1.5},     {"+0.5", 0.5},      {"1e+5", 1e5},          {"1.0D-03", 1e-3},
      {"1 / 3", 1. / 3}, {"1+2", 3},     {"5-2-1", 2},       {"0.5-1/3", 1. / 6},   {"-1/4", -0.25},
      {"-5-3", -8},    {"+1+2", 3},      {"8/2/2", 2},       {"2e-3+1", 1.002}};
  for (const auto& [text, value] : read) {
    ASSERT_TRUE(ReadTypedNumber(text)) << text;
    EXPECT_DOUBLE_EQ(*ReadTypedNumber(text), value) << text;
  }
  for (const char* text : {"", "  ", "abc", "nan", "inf", "1e999", "2*0.05", "0.5abc", "4x", "****", "1,2,3",
                           "1.2.3", "1/0", "3/", "/4", "5+", "1 2", "1e-", "--1", "0x10"})
    EXPECT_FALSE(ReadTypedNumber(text)) << text;
}

TEST(TypedNumbers, IntegersAreWholeAndInRange) {
  const std::pair<const char*, int> read[] = {{" 42 ", 42}, {"0x1F", 31}, {"-7", -7}, {"+7", 7}, {"010", 10},
                                             {"2147483647", std::numeric_limits<int>::max()},
                                             {"-2147483648", std::numeric_limits<int>::min()}};
  for (const auto& [text, value] : read) EXPECT_EQ(ReadTypedInteger(text), value) << text;
  for (const char* text : {"", "abc", "5x", "1.0", "1e3", "2147483648", "-2147483649", "4294967297", "+-1", "- 1",
                           "0x", "1 2"})
    EXPECT_FALSE(ReadTypedInteger(text)) << text;
}

TEST(TypedNumbers, RefusalsNameTheFieldAndQuoteTheText) {
  EXPECT_THAT([] { RequireTypedNumber("2*0.05", "Accuracy:"); },
              FailsWith("Accuracy: \"2*0.05\" is not a number."));
  EXPECT_THAT([] { RequireTypedInteger("5x", "NSW"); }, FailsWith("NSW: \"5x\" is not a whole number."));
  EXPECT_EQ(NotANumberMessage("", " abc "), "\"abc\" is not a number.");
}

}  // namespace
}  // namespace osprey
