/*
 * Checks the About text of an installed and a portable copy, first as the string from AboutText,
 * then in the dialog that ShowAboutBox opens.
 */
#include "services/about/About.h"

#include <gtest/gtest.h>

#include "platform/controls/FormList.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "ui/dialogs/settings/ProgramDialogs.h"

TEST(AboutTest, TextNamesProductVersionAndPortableCopy) {
  const std::string installed = AboutText(false), portable = AboutText(true);
  // Searching backwards from position 0 can match only at the very start.
  EXPECT_EQ(installed.rfind("Kestrane Word Processor (version 4.4.5.6)", 0), 0u);
  EXPECT_NE(installed.find("zlib"), std::string::npos);
  EXPECT_EQ(installed.find("Portable copy"), std::string::npos);
  // "Portable copy" has 13 characters; without them both texts must be equal.
  EXPECT_EQ(portable.substr(portable.size() - 13), "Portable copy");
  EXPECT_EQ(portable.substr(0, portable.size() - 13), installed);
}

// The box of a portable copy ends with the note.
class AboutBoxTest : public TFolderFixture {};

TEST_F(AboutBoxTest, APortableCopyEndsWithTheNoteBesideThePicture) {
  for (bool portable : {false, true}) {
    RunFrom(portable);
    // Matches neither expected value, so a step that never ran shows up.
    std::string last = "unset";
    TModalDriver driver;
    driver.Then([&] {
      TAboutForm* form = FindOpenForm<TAboutForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "About Kestrane Word Processor");
      last = form->LastLine();
      form->SetModalResult(mrOk);
    });
    ShowAboutBox();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(last, portable ? "Portable copy" : "");
  }
}
