#include "base/text.h"

#include "support/test_support.h"

namespace osprey {
namespace {

// A line too long is broken at its blanks, and no word is lost or split. From a word longer than the width on, the
// line is left as it is, to scroll.
TEST(Text, WrapAtBlanksBreaksOnlyLongLinesAndOnlyAtBlanks) {
  EXPECT_EQ(WrapAtBlanks("short\nlines stay", 10), "short\nlines stay");
  EXPECT_EQ(WrapAtBlanks("one two three four", 9), "one two\nthree\nfour");
  EXPECT_EQ(WrapAtBlanks("ab abcdefghijkl mn", 5), "ab\nabcdefghijkl mn");
  // Characters, not bytes: "Å²" is two.
  EXPECT_EQ(CharacterCount("D²/(amu Å²)"), 11);
  EXPECT_EQ(WrapAtBlanks("Å² Å² Å²", 5), "Å² Å²\nÅ²");
}

}  // namespace
}  // namespace osprey
