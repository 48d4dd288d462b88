#include "base/text.h"

#include "support/test_support.h"

namespace osprey {
namespace {

// A line too long is broken at its blanks, no word is lost or split, and a word longer than the width stays whole.
TEST(Text, WrapAtBlanksBreaksOnlyLongLinesAndOnlyAtBlanks) {
  EXPECT_EQ(WrapAtBlanks("short\nlines stay", 10), "short\nlines stay");
  EXPECT_EQ(WrapAtBlanks("one two three four", 9), "one two\nthree\nfour");
  EXPECT_EQ(WrapAtBlanks("abcdefghijkl mn", 5), "abcdefghijkl\nmn");
  // Characters, not bytes: "Å²" is two.
  EXPECT_EQ(CharacterCount("D²/(amu Å²)"), 11);
  EXPECT_EQ(WrapAtBlanks("Å² Å² Å²", 5), "Å² Å²\nÅ²");
}

}  // namespace
}  // namespace osprey
