// Pictures of documents written by another word processor
// (tests/data/foreign/pictures.*) show in the program's window at their
// place, the floating one with the text beside it, and a document saved
// as Word 97 through Save As opens again with both.
#include <gtest/gtest.h>

#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"
#include "foundation/CommandIds.h"
#include "platform/controls/FileDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Pixels of the picture's red border (200, 30, 30) within a rectangle of
// the window's picture.
int32_t BorderPixels(const TBitmap& b, const TRect& r) {
  int32_t count = 0;
  for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x) {
      const TColor c = b.Pixel(x, y);
      const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
      if (red > 150 && green < 90 && blue < 90) ++count;
    }
  return count;
}

TEST(ForeignPictures, ShowInTheWindowAndSurviveSaveAsWord97) {
  for (const char* name : {"pictures.docx", "pictures.odt", "pictures.doc", "pictures.rtf"}) {
    SCOPED_TRACE(name);
    TTempFolders tmp;
    const std::string path = tmp.Path(std::string("documents/") + name);
    WriteFileBytes(path, ReadFileBytes(SourceDir() + "/tests/data/foreign/" + name));
    const std::string saved = tmp.Path("documents/saved.doc");
    const bool floats = std::string(name) != "pictures.rtf";
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      TDocForm* form = kdr.ActiveWindow();
      ASSERT_TRUE(doc && form);
      EXPECT_TRUE(kdr.Shown().empty());
      ASSERT_EQ(DocObjects(*doc).Shapes.size(), 2u);
      TShape& second = *DocObjects(*doc).Shapes[1];
      ASSERT_EQ(second.IsFloating(), floats);
      kdr.Idle();
      if (floats) {
        // The floating picture is drawn where it was placed, on the right
        // of its paragraph's text.
        const TRect r = ShapeClientRect(*doc, *form, second);
        ASSERT_GT(r.Width(), 0);
        EXPECT_GT(r.Left, form->BackImage().Width() / 3);
        EXPECT_GT(BorderPixels(form->BackImage(), r), r.Width());
      }
      TFileDialogScript::Instance().Begin({[&](TRunningFileDialog& dialog) {
        dialog.SelectType(FormatToSaveFilterIndex(dfDoc));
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
    ASSERT_EQ(ReadFileBytes(saved).compare(0, 4, "\xD0\xCF\x11\xE0"), 0);
    EXPECT_TRUE(RunKdr(tmp, {saved}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(DocFiles(*doc).Format, dfDoc);
      ASSERT_EQ(DocObjects(*doc).Shapes.size(), 2u);
      EXPECT_FALSE(DocObjects(*doc).Shapes[0]->IsFloating());
      EXPECT_EQ(DocObjects(*doc).Shapes[1]->IsFloating(), floats);
    }));
  }
}

}  // namespace
