// The program's own pointer shapes: the text pictures they are drawn from
// and the pictures the document window asks for.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls/Cursors.h"

TEST(CursorPictures, TextPicturesAreReadWithTheirHotSpot) {
  TCursorPicture p;
  ASSERT_TRUE(ParseCursorPicture("; a comment\nhotspot 1 2\n.Xo\nXXX\no..\n", p));
  EXPECT_EQ(p.Width, 3);
  EXPECT_EQ(p.Height, 3);
  EXPECT_EQ(p.HotX, 1);
  EXPECT_EQ(p.HotY, 2);
  EXPECT_EQ(p.Cells, (std::vector<uint8_t>{0, 1, 2, 1, 1, 1, 2, 0, 0}));
  // Windows line ends are fine.
  EXPECT_TRUE(ParseCursorPicture("hotspot 0 0\r\nX.\r\n.X\r\n", p));
  struct TCase {
    const char* Name;
    std::string Text;
  };
  const TCase bad[] = {
      {"no hot spot", "XX\nXX\n"},
      {"a hot spot outside", "hotspot 2 0\nXX\nXX\n"},
      {"two hot spots", "hotspot 0 0\nhotspot 1 1\nXX\nXX\n"},
      {"a stray character", "hotspot 0 0\nX#\nXX\n"},
      {"rows of different lengths", "hotspot 0 0\nXXX\nXX\n"},
      {"no rows", "hotspot 0 0\n"},
      {"a number that is no number", "hotspot 0 x\nXX\n"},
      {"too wide", "hotspot 0 0\n" + std::string(65, 'X') + "\n"},
      {"too high", "hotspot 0 0\n" +
                       [] {
                         std::string rows;
                         for (int i = 0; i < 65; ++i) rows += "X\n";
                         return rows;
                       }()},
  };
  for (const TCase& c : bad) EXPECT_FALSE(ParseCursorPicture(c.Text, p)) << c.Name;
}

TEST(CursorPictures, EveryOwnCursorTheDocumentWindowShowsHasAPicture) {
  // 10-63 but for the numbers the window never shows (the shape move,
  // resize and anchor drags of the objects use 59 and 60).
  for (int32_t id = 10; id <= 63; ++id) {
    if (id == 40 || id == 41) continue;
    TCursorPicture p;
    EXPECT_TRUE(FindCursorPicture(id, p)) << id;
    EXPECT_LE(p.Width, 32) << id;
  }
}
