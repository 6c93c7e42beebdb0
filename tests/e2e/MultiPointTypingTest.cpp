// Typing over a selection of several ranges in the running program: each
// range is replaced by the typed text, one Undo per key stroke, and the file
// keeps the text without the program's hidden typing marks; a selected
// column of a long table takes a word typed over it in every cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

TEST(MultiPointTyping, TypingOverThreeRangesReplacesEachAndIsSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, MakeRtf({"red cat", "red dog", "red fox"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // The three words "red", as Ctrl and the mouse would select them.
    DocSelection(doc).Selection->Reset();
    DocSelection(doc).Selection->SetCount(0);
    for (int32_t par = 0; par < 3; ++par) DocSelection(doc).Selection->Add(par, 0, par, 3);
    DocSelection(doc).Caret = TCaretPos{MakePos(2, 3), 0, 0};
    DocSelection(doc).SelectionChanged();
    kdr.Idle();
    kdr.Type("big");
    EXPECT_EQ(kdr.DocText(doc), "big cat\r\nbig dog\r\nbig fox");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "bi cat\r\nbi dog\r\nbi fox");
    kdr.Key('Y', ssCtrl);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_EQ(kdr.ReadDocumentText(path), "big cat\r\nbig dog\r\nbig fox");
    EXPECT_EQ(saved.find("bkmk"), std::string::npos) << "the typing marks are not saved";
  }));
}

// AutoCorrect follows typing at several places as at one: "teh" typed over
// three ranges and ended by a space becomes "the" at each of them, with the
// capital of a paragraph's first word.
TEST(MultiPointTyping, AutoCorrectCorrectsTheWordTypedAtEachPlace) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, MakeRtf({"red cat", "red dog", "red fox"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).Selection->Reset();
    DocSelection(doc).Selection->SetCount(0);
    for (int32_t par = 0; par < 3; ++par) DocSelection(doc).Selection->Add(par, 0, par, 4);
    DocSelection(doc).Caret = TCaretPos{MakePos(2, 4), 0, 0};
    DocSelection(doc).SelectionChanged();
    kdr.Idle();
    kdr.Type("teh ");
    EXPECT_EQ(kdr.DocText(doc), "The cat\r\nThe dog\r\nThe fox");
    SaveAndRead(kdr, doc);
    EXPECT_EQ(kdr.ReadDocumentText(path), "The cat\r\nThe dog\r\nThe fox");
  }));
}

// Text, then a table of 60 rows of two cells: "a<row>" and "b<row>".
std::string LongTwoColumnTable() {
  std::string rtf = "{\\rtf1\\ansi before\\par\n";
  for (int row = 0; row < 60; ++row)
    rtf += "\\trowd\\cellx1000\\cellx2000\\intbl a" + std::to_string(row) + "\\cell b" + std::to_string(row) +
           "\\cell\\row\n";
  return rtf + "after\\par}";
}

// The column of a long table selected with the Select Column command, and
// a word typed over it: every cell of the column holds the word, the other
// column keeps its text, each key stroke is one Undo and the file keeps
// the edit.  Each key stroke laid the pages out again for every cell.
TEST(MultiPointTyping, AWordTypedOverASelectedColumnGoesInEveryCell) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/column.rtf");
  WriteFileBytes(path, LongTwoColumnTable());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    const std::string opened = kdr.DocDump(doc);
    const int32_t openedUndo = DocUndo(doc).UndoIndex;
    auto cells = [&doc](char first) {
      std::vector<std::string> texts;
      for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) {
        if (!DocTables(doc).IsTablePar(par) || DocCore(doc).GetParLength(par) < 2) continue;
        std::string t;
        for (int32_t k = 0; k + 1 < DocCore(doc).GetParLength(par); ++k)
          t += static_cast<char>(DocCore(doc).GetParChar(par, k));
        if (t[0] == first) texts.push_back(t);
      }
      return texts;
    };
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Key(VK_DOWN);
    kdr.Idle();
    ASSERT_TRUE(DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par));
    kdr.Command(cmdSelectColumn);
    kdr.Idle();
    kdr.Type("xy");
    kdr.Idle();
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    EXPECT_EQ(cells('x'), std::vector<std::string>(60, "xy"));
    const std::vector<std::string> second = cells('b');
    ASSERT_EQ(second.size(), 60u);
    EXPECT_EQ(second[59], "b59");
    EXPECT_TRUE(cells('a').empty());
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), kdr.DocText(doc));
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(cells('x'), std::vector<std::string>(60, "x"));
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, openedUndo);
    EXPECT_EQ(kdr.DocDump(doc), opened);
  }));
}
