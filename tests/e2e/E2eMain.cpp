// The end-to-end test program's main: the tests run in this process without
// an application object; each scenario makes the program's own in a child
// process (see E2eHarness.h).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
