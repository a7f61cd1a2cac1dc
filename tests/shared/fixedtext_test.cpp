// Fixed-width text rules: pad, cut, clip trailing spaces only, padded
// comparison, blank, plain decimal numbers.
#include "fixedtext.h"

#include <gtest/gtest.h>

// The text always holds exactly N bytes: a shorter value is padded with spaces and a longer one is
// cut.
TEST(FixedText, AssignPadsOrCuts) {
  FixedText<5> t("AB");
  EXPECT_EQ(t.View(), "AB   ");
  t = "ABCDEFG";
  EXPECT_EQ(t.View(), "ABCDE");
  t = "";
  EXPECT_EQ(t.View(), "     ");
  FixedText<3> from(FixedText<5>("XYZUV").View());
  EXPECT_EQ(from.View(), "XYZ");
}

// Only the space counts as trailing padding. A tab or a zero byte at the end stays, and Length
// gives the clipped size.
TEST(FixedText, ClipRemovesTrailingSpacesOnly) {
  struct Case {
    std::string value;
    std::string clipped;
  } cases[] = {
      {"  A  ", "  A"}, {"A\t", "A\t"}, {std::string("A\0", 2), std::string("A\0", 2)}, {"     ", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    FixedText<5> t(c.value);
    EXPECT_EQ(t.Clipped(), c.clipped) << "value [" << c.value << "]";
    EXPECT_EQ(t.Length(), c.clipped.size());
  }
}

// Only spaces count as blank, so a tab or a zero byte makes the text not blank.
TEST(FixedText, BlankMeansSpacesOnly) {
  EXPECT_TRUE(FixedText<4>().IsBlank());
  EXPECT_TRUE(FixedText<4>("   ").IsBlank());
  EXPECT_FALSE(FixedText<4>(" x").IsBlank());
  EXPECT_FALSE(FixedText<4>("\t").IsBlank());
  EXPECT_FALSE(FixedText<4>(std::string(1, '\0')).IsBlank());
}

// The shorter side is padded with spaces before the bytes are compared. Case and leading spaces
// count, so " AB" does not equal "AB".
TEST(FixedText, ComparisonPadsTheShorterAndKeepsCase) {
  FixedText<6> device("CS1504");
  EXPECT_TRUE(device == "CS1504");
  EXPECT_TRUE(device != "cs1504");
  EXPECT_TRUE(FixedText<10>("AB") == "AB");
  EXPECT_TRUE(FixedText<10>("AB") == FixedText<2>("AB"));
  EXPECT_FALSE(FixedText<10>("AB") == "ABC");
  EXPECT_FALSE(FixedText<10>(" AB") == "AB");
  EXPECT_TRUE(PaddedEqual("", "   "));
}

// AssignNumber writes the number from the left and pads it with spaces, so -3 in width 5 becomes
// "-3" followed by three spaces.
TEST(FixedText, NumbersInPlainDecimal) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(12), "12");
  EXPECT_EQ(NumberText(-7), "-7");
  EXPECT_EQ(NumberText(-2147483648LL), "-2147483648");
  FixedText<5> t;
  t.AssignNumber(99999);
  EXPECT_EQ(t.View(), "99999");
  t.AssignNumber(-3);
  EXPECT_EQ(t.View(), "-3   ");
}

// The text ends at index plus width. For example, {2, 5, "12"} writes at positions 5 and 6. A text
// longer than the width keeps its rightmost bytes, and bytes past the field's end are dropped.
TEST(FixedText, PutRightEndsTheTextAtTheFieldsEnd) {
  struct Case {
    std::size_t index;
    std::size_t width;
    const char* text;
    const char* field;
  } cases[] = {
      {0, 10, "12", "........12"},     {0, 10, "99999", ".....99999"}, {0, 10, " 5", "........ 5"},
      {0, 10, "", ".........."},       {2, 5, "12", ".....12..."}, {0, 3, "12345", "345......."},
      {8, 5, "12", ".........."},  // its place lies past the field: cut there
  };
  for (const Case& c : cases) {
    FixedText<10> f("..........");
    f.PutRight(c.index, c.width, c.text);
    EXPECT_EQ(f.View(), c.field) << c.index << " " << c.width << " " << c.text;
  }
}

// First and At never read past the width. First(20) gives all 8 bytes, and At past the end gives a
// space.
TEST(FixedText, FirstAtTrimmedAndUpper) {
  FixedText<8> t("aa5 x");
  EXPECT_EQ(t.First(2), "aa");
  EXPECT_EQ(t.First(20), "aa5 x   ");
  EXPECT_EQ(t.At(2), '5');
  EXPECT_EQ(t.At(50), ' ');
  EXPECT_EQ(FixedText<8>("  12  ").Trimmed(), "12");
  t.ToUpper();
  EXPECT_EQ(t.View(), "AA5 X   ");
}

// Put overwrites from the index, and bytes that would land past the width are dropped. From index
// 5 onward nothing is written.
TEST(FixedText, PutWritesInPlaceAndCutsAtTheWidth) {
  struct Case {
    std::size_t index;
    const char* text;
    const char* field;
  } cases[] = {
      {0, "AB", "ABxyz"}, {3, "AB", "vwxAB"}, {4, "AB", "vwxyA"}, {5, "AB", "vwxyz"}, {9, "AB", "vwxyz"}, {1, "", "vwxyz"},
  };
  for (const Case& c : cases) {
    FixedText<5> f("vwxyz");
    f.Put(c.index, c.text);
    EXPECT_EQ(f.View(), c.field) << c.index << " " << c.text;
  }
}

// The 7-byte value is padded with one space to 8. The zero byte is kept and compared like any
// other byte.
TEST(FixedText, ReplaceChangesEveryMatchingByte) {
  FixedText<8> f(std::string_view("A\r\nB\n\0C", 7));
  f.Replace('\r', ' ');
  f.Replace('\n', ' ');
  EXPECT_EQ(f.View(), std::string_view("A  B \0C ", 8));
}

// Assigning a view into the text's own bytes still gives "CDEF" padded to 6, so the overlap does
// not garble the copy.
TEST(FixedText, AssignFromItsOwnViewKeepsTheText) {
  FixedText<6> f("ABCDEF");
  f = f.View().substr(2);
  EXPECT_EQ(f.View(), "CDEF  ");
}
