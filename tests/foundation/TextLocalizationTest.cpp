#include <gtest/gtest.h>

#include <string>

#include "foundation/TextLocalization.h"

namespace {

TEST(InterfaceTexts, ReadThroughTheirIdAtTheMomentOfUse) {
  EXPECT_STREQ(Txt(txtUninstallKestrane), "Uninstall Kestrane");
  static const std::string translated = "Kestrane deinstallieren";
  SetTxt(txtUninstallKestrane, translated.c_str());
  EXPECT_STREQ(Txt(246), "Kestrane deinstallieren");
  ResetTxts();
  EXPECT_STREQ(Txt(246), "Uninstall Kestrane");
  // Ids outside the runs, or without a text, give an empty text.
  for (uint16_t id : {0, 99, 102, 2502, 65535}) EXPECT_STREQ(Txt(id), "") << id;
  SetTxt(99, "x");
  EXPECT_STREQ(Txt(99), "");
}

}  // namespace
