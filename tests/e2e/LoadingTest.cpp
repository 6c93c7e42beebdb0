// A document from another program, opened from the command line, comes
// into the window in the program's own form (tables drawn as the program
// draws them, bookmark names the program accepts) and is saved so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandExecutors.h"

namespace {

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
    DocTables(*doc).GetTableRows(0, rows, range);
    ASSERT_EQ(rows.size(), 2u);
    const TTableCell& merged = rows[0]->Def.Cells[0];
    EXPECT_EQ(merged.Borders[bsLeft].Style, BorderSingle);
    EXPECT_EQ(merged.Borders[bsLeft].Width, 10);
    EXPECT_EQ(rows[0]->Def.Cells[1].Borders[bsLeft].Width, 120);
    EXPECT_EQ(merged.Borders[bsBottom].Width, 30);
    EXPECT_EQ(DocFields(*doc).GetBookmarkNames(), std::vector<std::u16string>{u"_nd"});
    // A change, so that the save writes the file.
    kdr.Key(0x23 /* End */, false);
    kdr.Type("!");
    if (FindCommandExecutor(cmdSave))
      kdr.Command(cmdSave);
    else
      EXPECT_EQ(DocFiles(*doc).Save(), scSaved);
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
    EXPECT_EQ(DocFields(*doc).GetBookmarkNames(), std::vector<std::u16string>{u"_nd"});
    EXPECT_NE(kdr.DocText(*doc).find("See here and page 1."), std::string::npos) << kdr.DocText(*doc);
  }));
}

// Files of other programs and plain text, opened from the command line:
// old paragraph numbering is one list that goes on where the user types,
// the notes' reference style is the program's note format, and a text
// file takes the styles and formats of the plain-text template.
TEST(Loading, ListsNotesAndPlainTextComeInInTheProgramsForm) {
  TTempFolders tmp;
  const std::string numbered = tmp.Path("documents/numbered.rtf");
  WriteFileBytes(numbered,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                 "\\pard{\\*\\pn\\pnlvl1{\\pntxta .}}one\\par\\pard{\\*\\pn\\pnlvl1{\\pntxta .}}two\\par}");
  const std::string notes = tmp.Path("documents/notes.rtf");
  WriteFileBytes(notes,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                 "{\\*\\cs11\\additive\\super\\b footnote reference;}}"
                 "\\pard Text{\\cs11\\super\\b\\chftn}{\\footnote\\pard{\\cs11\\super\\b\\chftn} The note.}\\par}");
  const std::string text = tmp.Path("documents/plain.txt");
  WriteFileBytes(text, "a line of text\r\nanother\r\n");
  // The numbered file last: it is the active window.
  EXPECT_TRUE(RunKdr(tmp, {notes, text, numbered}, [&](TKdrSession& kdr) {
    TDoc* note = nullptr;
    TDoc* plain = nullptr;
    for (TDoc* doc : kdr.OpenDocs()) {
      if (DocFiles(*doc).FilePath == notes) note = doc;
      if (DocFiles(*doc).FilePath == text) plain = doc;
    }
    TDoc* list = kdr.ActiveDoc();
    ASSERT_TRUE(list && note && plain);
    ASSERT_EQ(DocFiles(*list).FilePath, numbered);
    // One list, continued by the paragraph the user starts after it.
    EXPECT_EQ(DocLists(*list).AutoLists.size(), 1u);
    kdr.Key(0x23 /* End */, ssCtrl);
    kdr.Key(0x0D /* Enter */);
    kdr.Type("three");
    kdr.Idle();
    const int32_t firstList = ParFormatGetProp(DocCore(*list).GetPar(0)->Format, ppList);
    EXPECT_NE(firstList, 0);
    for (int32_t p : {1, 2}) EXPECT_EQ(ParFormatGetProp(DocCore(*list).GetPar(p)->Format, ppList), firstList) << p;
    // The note reference style is the note format of the document.
    EXPECT_EQ(DocNotes(*note).NoteReferenceFormats[0][cpBold], 1);
    EXPECT_EQ(DocNotes(*note).NoteReferenceFormats[0][cpScript], 1);
    // The plain-text template's 11-point Normal and first paragraph.
    EXPECT_EQ(DocFormats(*plain).Styles->Style(0)->CharFormat[cpSize], 22);
    for (int32_t p : {0, 1}) {
      const TMemory& line = *DocCore(*plain).GetPar(p)->Text;
      EXPECT_EQ(CharFormatAtByte(line, line.Length())[cpSize], 22) << p;
    }
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

}  // namespace
