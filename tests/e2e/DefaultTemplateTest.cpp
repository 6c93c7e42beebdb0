// The "&Default..." button of the formatting dialogs in the running
// program: after a Yes the dialog's format goes into the default template
// file, after a No nothing changes, and the document itself is left alone.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/font/FontFormatDialog.h"

namespace {

TEST(DefaultTemplate, TheFontDialogsDefaultButtonMakesTheFormatTheTemplatesAfterAYes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/default.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EnsureDefaultTemplates();
    const std::string normal = GetTemplatesFolder() + "Normal.rtf";
    const std::string before = ReadFileBytes(normal);
    ASSERT_FALSE(before.empty());
    TModalDriver driver;
    bool shown = false;
    driver.Then([&] {
      TFontFormatForm* form = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(form, nullptr);
      shown = true;
      TButton* def = form->Find<TButton>("DefaultBtn");
      ASSERT_TRUE(def->Visible());
      form->Find<TCheckBox>("IChkBx")->Toggle();
      // No first: the template stays as it was; then Yes.
      kdr.Answer({idNo});
      SimulateClick(def, 3, 3);
      EXPECT_EQ(ReadFileBytes(normal), before);
      kdr.Answer({idYes});
      SimulateClick(def, 3, 3);
      // The dialog stays open; Cancel leaves the document alone.
      SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdFontFormat));
    kdr.Idle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpItalic], 0);
    const std::string after = ReadFileBytes(normal);
    EXPECT_NE(after, before);
    EXPECT_TRUE(std::regex_search(after, std::regex(R"(\\i(?![0-9a-z]))"))) << after;
  }));
}

}  // namespace
