// Documents written by another word processor (tests/data/foreign) open in
// the program with their text, and saved as RTF they open again with the
// same text.
#include <gtest/gtest.h>

#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "platform/controls/FileDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandExecutors.h"

namespace {

TEST(ForeignDocuments, OpenWithTheirTextAndKeepItWhenSavedAsRtf) {
  for (const char* name : {"features.docx", "features.doc", "features.odt"}) {
    SCOPED_TRACE(name);
    TTempFolders tmp;
    const std::string path = tmp.Path(std::string("documents/") + name);
    WriteFileBytes(path, ReadFileBytes(SourceDir() + "/tests/data/foreign/" + name));
    const std::string saved = tmp.Path("documents/saved.rtf");
    // The scenarios run in the program's process: the text shown passes to
    // the second one through a file.
    const std::string shownFile = tmp.Path("shown.txt");
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      ASSERT_NE(doc, nullptr);
      EXPECT_TRUE(kdr.Shown().empty());
      const std::string shown = kdr.DocText(*doc);
      WriteFileBytes(shownFile, shown);
      for (const char* text : {"Chapter one", "Tabs:\tone\ttwo\tthree", "Cell B2 after",
                               "Unicode: caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80 end.",
                               "Landscape text with bold, italic and underline."})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
      // Save As, the RTF type chosen in the dialog.
      TFileDialogScript::Instance().Begin({[&](TRunningFileDialog& dialog) {
        dialog.SelectType(FormatToSaveFilterIndex(dfRtf));
        dialog.SetFileNameText(saved);
        dialog.Accept();
      }});
      if (FindCommandExecutor(cmdSaveAs))
        kdr.Command(cmdSaveAs);
      else
        EXPECT_EQ(DocFiles(*doc).SaveAs("", true), scSaved);
      kdr.Idle();
      TFileDialogScript::Instance().End();
      EXPECT_TRUE(kdr.Shown().empty());
    }));
    ASSERT_FALSE(ReadFileBytes(shownFile).empty());
    ASSERT_FALSE(ReadFileBytes(saved).empty());
    EXPECT_EQ(ReadFileBytes(saved).compare(0, 5, "{\\rtf"), 0);
    EXPECT_TRUE(RunKdr(tmp, {saved}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(DocFiles(*doc).Format, dfRtf);
      EXPECT_EQ(kdr.DocText(*doc), ReadFileBytes(shownFile));
    }));
  }
}

}  // namespace
