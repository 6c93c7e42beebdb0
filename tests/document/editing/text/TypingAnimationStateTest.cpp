// How the edits move the typed-character animation along: the insertion
// places an armed one, and every edit first ends one whose frames run.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Paragraph.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

namespace typinganimationstatetest {

namespace {

// The characters of a paragraph without its mark.
std::u16string ParText(TTestDoc& t, int par) {
  // CharCount includes the paragraph mark, so a paragraph holding only its mark gives an empty
  // string. A count of 0 would wrap to a huge length in the cast, so the paragraph must have its
  // mark.
  TParText text(t.Par(par));
  return std::u16string(text.Text, size_t(t.Par(par).CharCount - 1));
}

class TypingAnimationState : public ::testing::Test {
 protected:
  // AnimatingDocument() yields a pointer shared beyond one test. Each test's document is a local
  // of the test body and is already gone here, so clearing the pointer keeps the next test from
  // meeting a dangling one.
  void TearDown() override { AnimatingDocument() = nullptr; }
  TFakeDocHost Host;
  TFontManager Fonts;
};

TEST_F(TypingAnimationState, TheInsertionPlacesAnArmedAnimationAtTheTypedCharacter) {
  TTestDoc t("one\ntwo");
  TDoc& doc = t.Doc();
  // Both ends of the selection are offset 2 of paragraph 1, so nothing is replaced and the x lands
  // between "tw" and "o".
  DocSelection(doc).SetSelection(1, 2, 1, 2, 0);
  DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 2), 0, 0}, 4);
  TypingAnimationOf(doc).State = taArmed;
  std::u16string typed = u"x";
  DocState(doc).DoDataOperation(ocTypeText, &typed);
  EXPECT_EQ(ParText(t, 1), u"twxo");
  // Placed (or already noted by a paint that followed the edit).
  EXPECT_GE(DocView(doc).TypingAnimation->State, taPlaced);
  // The position is that of the typed character itself, offset 2, and not the offset 3 that
  // follows it.
  EXPECT_EQ(DocView(doc).TypingAnimation->Pos, MakePos(1, 2));
}

TEST_F(TypingAnimationState, AnInsertionWithoutAnArmedAnimationLeavesItAlone) {
  TTestDoc t("one");
  TDoc& doc = t.Doc();
  DocSelection(doc).SetSelection(0, 1, 0, 1, 0);
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
  std::u16string typed = u"x";
  DocState(doc).DoDataOperation(ocTypeText, &typed);
  // The animation pointer may still be null here, so it is tested before State is read.
  EXPECT_TRUE(!DocView(doc).TypingAnimation || DocView(doc).TypingAnimation->State == taIdle);
}

TEST_F(TypingAnimationState, AnyEditFirstEndsARunningAnimation) {
  TTestDoc t("one two");
  TDoc& doc = t.Doc();
  TTypingAnimation& a = TypingAnimationOf(doc);
  // The state and position are set by hand and the document is registered below, so the test needs
  // no timer or paint to get an animation going.
  a.State = 6;
  a.Pos = MakePos(0, 1);
  AnimatingDocument() = &doc;
  // The end offset is exclusive: 0 to 3 removes "one" and keeps the space, leaving " two".
  const TTextPos from = MakePos(0, 0), to = MakePos(0, 3);
  DocState(doc).DoOperation(ocDeleteSelection, nullptr, &from, &to, nullptr, nullptr);
  EXPECT_EQ(ParText(t, 0), u" two");
  EXPECT_EQ(a.State, taIdle);
  EXPECT_EQ(AnimatingDocument(), nullptr);
}

}  // namespace

}  // namespace typinganimationstatetest
