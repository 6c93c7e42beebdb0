#include "services/about/About.h"

#include <gtest/gtest.h>

TEST(AboutTest, TextNamesProductVersionAndPortableCopy) {
  const std::string installed = AboutText(false), portable = AboutText(true);
  EXPECT_EQ(installed.rfind("Kestrane Word Processor (version 4.4.5.6)", 0), 0u);
  EXPECT_NE(installed.find("zlib"), std::string::npos);
  EXPECT_EQ(installed.find("Portable copy"), std::string::npos);
  EXPECT_EQ(portable.substr(portable.size() - 13), "Portable copy");
  EXPECT_EQ(portable.substr(0, portable.size() - 13), installed);
}
