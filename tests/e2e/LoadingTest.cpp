// A document from another program, opened from the command line, comes
// into the window in the program's own form (tables drawn as the program
// draws them, bookmark names the program accepts) and is saved so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "platform/base/SysUtils.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandExecutors.h"

namespace {

constexpr int32_t cmdSave = 180;

// A table with a vertically merged first column, thin double borders and a
// bookmark whose name begins with a digit, as other word processors write
// them.
constexpr const char* kForeign =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "\\trowd\\clvmgf\\clbrdrl\\brdrdb\\brdrw2\\clbrdrb\\brdrnone\\cellx2000\\clbrdrl\\brdrs\\brdrw200\\cellx4000"
    "\\pard\\intbl Merged\\cell Right\\cell\\row"
    "\\trowd\\clvmrg\\clbrdrb\\brdrs\\brdrw30\\cellx2000\\cellx4000"
    "\\pard\\intbl \\cell Below\\cell\\row"
    "\\pard See {\\*\\bkmkstart 2nd}here{\\*\\bkmkend 2nd} and page {\\field{\\*\\fldinst PAGEREF 2nd}{\\fldrslt 1}}."
    "\\par}";

TEST(Loading, AForeignDocumentOpensInTheProgramsOwnFormAndIsSavedSo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/foreign.rtf");
  WriteFileBytes(path, kForeign);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    std::vector<TTableRow*> rows;
    TTextRange range;
    doc->GetTableRows(0, rows, range);
    ASSERT_EQ(rows.size(), 2u);
    const TTableCell& merged = rows[0]->Def.Cells[0];
    EXPECT_EQ(merged.Borders[bsLeft].Style, BorderSingle);
    EXPECT_EQ(merged.Borders[bsLeft].Width, 10);
    EXPECT_EQ(rows[0]->Def.Cells[1].Borders[bsLeft].Width, 120);
    EXPECT_EQ(merged.Borders[bsBottom].Width, 30);
    EXPECT_EQ(doc->GetBookmarkNames(), std::vector<std::u16string>{u"_nd"});
    // A change, so that the save writes the file.
    kdr.Key(0x23 /* End */, false);
    kdr.Type("!");
    if (FindCommandExecutor(cmdSave))
      kdr.Command(cmdSave);
    else
      EXPECT_EQ(doc->Save(), scSaved);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  const std::string saved = ReadFileBytes(path);
  EXPECT_EQ(saved.find("\\brdrdb"), std::string::npos);
  EXPECT_NE(saved.find("\\brdrw10"), std::string::npos);
  EXPECT_NE(saved.find("\\bkmkstart _nd}"), std::string::npos);
  EXPECT_NE(saved.find("PAGEREF _nd"), std::string::npos);
  // Opened again, the page reference still finds its bookmark.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetBookmarkNames(), std::vector<std::u16string>{u"_nd"});
    EXPECT_NE(kdr.DocText(*doc).find("See here and page 1."), std::string::npos) << kdr.DocText(*doc);
  }));
}

}  // namespace
