/*
 * Checks RoundDiv against a table of quotients: 7 / -2 is -3.5 and must give -4, away from zero.
 */
#include "ui/dialogs/common/FormatDialogSupport.h"

#include <gtest/gtest.h>

TEST(FormatDialogSupport, RoundDivRoundsHalvesAwayFromZero) {
  const int32_t cases[][3] = {{123, 5, 25}, {122, 5, 24}, {-123, 5, -25}, {-122, 5, -24}, {-150, 5, -30},
                              {-50, 5, -10}, {7, -2, -4},  {0, 5, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundDiv(c[0], c[1]), c[2]) << c[0] << " / " << c[1];
}
