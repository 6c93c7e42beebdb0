// Typing over a selection of several ranges in the running program: each
// range is replaced by the typed text, one Undo per key stroke, and the file
// keeps the text without the program's hidden typing marks.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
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
