// Edits in the running program that used to go wrong: copying the cells
// of a table row crashed it; after Replace All the tool band kept showing
// the format of text that was gone.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/FormatRecords.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "proofing/search/FindReplace.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t cmdCopy = 3340;

TEST(EditingFaults, TheCellsOfARowAreCopiedAsAWebPageToo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi before\\par\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Apple\\cell Pear\\cell\\row\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Plum\\cell Fig\\cell\\row\n"
                 "after\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(doc.IsTablePar(1));
    // Both cells of the first row, its row end left out.
    doc.SetSelection(1, 0, 2, doc.GetParLength(2), 0);
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdCopy));
    kdr.Idle();
    const std::string html = Clipboard().GetData(HtmlClipFormat());
    EXPECT_NE(html.find("<table"), std::string::npos);
    EXPECT_NE(html.find("Apple"), std::string::npos);
    EXPECT_NE(html.find("Pear"), std::string::npos);
    EXPECT_EQ(html.find("Plum"), std::string::npos);
  }));
}

// Replace All takes away the large bold word that began the paragraph and
// leaves the caret where it was, at the paragraph's start: the format the
// tool band shows (size box, Bold) is that of the text now at the caret, and
// typing goes on in it.
TEST(EditingFaults, AfterReplaceAllTheToolBandShowsTheFormatAtTheCaret) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/words.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24 {\\b\\fs40 big}plain\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    doc.SetSelection(0, 0, 0, 0, 0);
    doc.SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Idle();
    ASSERT_EQ(doc.CurrentCharFormat[cpBold], 1);
    ASSERT_EQ(doc.CurrentCharFormat[cpSize], 40);
    TFindReplace& find = GetFindReplace();
    find.FindText = u"big";
    find.ReplaceText = u"";
    find.FindDone = find.ReplaceDone = true;
    kdr.Answer({1, 1, 1});
    kdr.Key(VK_F5, ssAlt | ssShift);  // Replace all next occurrences
    kdr.Idle();
    kdr.Answer({});
    ASSERT_EQ(kdr.DocText(doc), "plain");
    EXPECT_EQ(doc.Caret.Pos, MakePos(0, 0));
    EXPECT_EQ(doc.CurrentCharFormat[cpBold], 0);
    EXPECT_EQ(doc.CurrentCharFormat[cpSize], 24);
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(doc), "xplain");
    EXPECT_EQ(doc.GetParCharFormat(0, 0)[cpBold], 0);
    EXPECT_EQ(doc.GetParCharFormat(0, 0)[cpSize], 24);
  }));
}

}  // namespace
