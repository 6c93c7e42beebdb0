// The find and replace operations on the active document: find next and
// the wrap question, the scope from the selection, replace, replace all as
// one undo step (also over two passes), formats, paragraph marks, tables
// and find all.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestSeams.h"
#include "proofing/search/FindReplace.h"
#include "tests/proofing/search/SearchTestSupport.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

namespace findreplacetest {

namespace {

// Gives a test document a window of its own (freed with the document).
void AttachWindow(TDoc& doc) {
  DocState(doc).Window = new TFakeDocWindow;
  // A new test document starts in no-window mode as far as this helper is concerned, so giving it
  // a window is not enough: the mode is switched off as well.
  DocCore(doc).SetMode(mfNoWindow, false);
}

// Runs each search test on one active document, with message boxes answered from a script. A test
// opens a document, fills in F, pushes the answers it will need, calls F, then reads the
// selection, the text or the messages. Members are destroyed in reverse order, so Doc, declared
// last, goes while the fakes Host and View still exist.
class FindReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    F = TFindReplace{};
    TMessageBoxScript::Instance().Begin();
  }
  // The active document is cleared here because Doc is freed only later, with the fixture;
  // otherwise the global would go on pointing at a deleted document.
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    SetActiveDoc(nullptr);
  }
  // A windowed test document made active, the caret at its start.
  TTestDoc& Open(const std::string& description) {
    // Opening again within a test deletes the previous document, so references kept from an
    // earlier Open or D() must not be used afterwards.
    Doc = std::make_unique<TTestDoc>(description);
    AttachWindow(Doc->Doc());
    SetActiveDoc(&Doc->Doc());
    return *Doc;
  }
  TDoc& D() { return Doc->Doc(); }
  // The document with its paragraphs tidied, as the layout leaves them.
  std::string Text() {
    // This changes the document itself, so texts taken before an edit, after it and after Undo are
    // all compared in the same tidied form.
    for (int32_t p = 0; p < DocCore(D()).ParCount(); ++p) DocCore(D()).GetPar(p)->Normalize();
    return Doc->DescribeAll();
  }
  // Reads the first range only; a selection of several ranges, as find all leaves, has to be
  // checked range by range.
  std::string Selected() {
    const TTextRange& r = *DocSelection(D()).Selection->GetItem(0);
    return TextBetween(D(), r.Start.Pos, r.End.Pos);
  }
  // Takes start paragraph and offset, then end paragraph and offset, and puts the caret at the
  // end. Equal start and end give a bare caret, which is how tests choose where a search begins.
  void Select(int32_t sp, int32_t so, int32_t ep, int32_t eo) {
    DocSelection(D()).SetSelection(sp, so, ep, eo, 2);
    DocSelection(D()).Caret = TCaretPos{MakePos(ep, eo), 0, 0};
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
    return texts;
  }
  // Answers are queued, so one must be pushed before the call that raises the question: the box is
  // answered while that call is still running.
  void Answer(int32_t answer) { TMessageBoxScript::Instance().Push(answer); }

  TFakeDocHost Host;
  TFakeViewService View;
  TFindReplace F;
  std::unique_ptr<TTestDoc> Doc;
};

// Each FindNext goes on from the selection the last one left, so the calls build on each other and
// cannot be reordered. The matches lie at 0:0, 0:8 ("cat dog " is eight characters) and 1:0.
TEST_F(FindReplace, FindNextSelectsEachMatchInTurnThenSaysSo) {
  Open("cat dog cat\ncat");
  F.FindText = u"cat";
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 8));
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(1, 0));
  EXPECT_TRUE(Messages().empty());
  // The search began at the document start: nothing to wrap to.
  Answer(idNo);
  EXPECT_FALSE(F.FindNext());
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "No (other) instance of the search item could be found.");
}

// The caret at offset 5 stands inside "dog", so the "cat" at 8 comes first and the one at 0 is
// reached only by wrapping.
TEST_F(FindReplace, FindNextFromTheMiddleOffersToWrap) {
  Open("cat dog cat");
  Select(0, 5, 0, 5);
  F.FindText = u"cat";
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 8));
  Answer(idYes);
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
  // Exactly one message: the first search found its match without asking, and only the second ran
  // into the end.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("reached one end of the document"), std::string::npos);
}

// Offset 4 splits the second "ab", which covers 3 to 5. That match does not end before the caret,
// so searching backward must reach the one at 0.
TEST_F(FindReplace, BackwardFindNextFromInsideAWordSkipsThatWord) {
  Open("ab ab ab");
  Select(0, 4, 0, 4);
  F.Options = soBackward;
  F.FindText = u"ab";
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
}

// Wrapped to the end, a backward search may find what lies after the place
// it started from.
TEST_F(FindReplace, BackwardFindNextWrapsToTheEnd) {
  // Offset 3 is just before the "x": one "ab" lies behind the caret at 0, the other ahead at 5,
  // where only the wrapped search can find it.
  Open("ab x ab");
  Select(0, 3, 0, 3);
  F.Options = soBackward;
  F.FindText = u"ab";
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
  Answer(idYes);
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 5));
}

TEST_F(FindReplace, ShortSelectionIsTheTextLongSelectionIsTheScope) {
  Open("one two three one\none\ntwo one\nthree");
  // Three words in one paragraph: the text searched for, not the scope.
  Select(0, 0, 0, 13);
  // The selection "one two three" is 13 characters long. With no scope set, the search carries on
  // behind it and finds the "one" at 14, not the one at 0 inside the selection.
  F.FindText = u"one";
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(SearchStateOf(D()).ScopeState, 0);
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 14));
  // Three paragraphs: the scope; when it is done the user is asked about
  // the rest of the document.
  SearchStateOf(D()).FoundFlag = 0;
  // From the start of paragraph 1 to offset 3 of paragraph 3. It holds the matches at 1:0 and 2:4;
  // the two in paragraph 0 lie outside and are reached only after the Yes below.
  Select(1, 0, 3, 3);
  F.FindText = u"one";
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(SearchStateOf(D()).ScopeState, 1);
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(1, 0));
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(2, 4));
  Answer(idYes);
  ASSERT_TRUE(F.FindNext());
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages()[0].find("finished searching the selection"), std::string::npos);
}

// Replace acts on a selected match and otherwise just finds one. The first call therefore leaves
// the text alone, and the second replaces "cat" and moves on to the next match, now at offset 12.
TEST_F(FindReplace, ReplaceFirstFindsThenReplacesTheSelectedMatch) {
  Open("a cat and a cat");
  F.FindText = u"cat";
  F.ReplaceText = u"dog";
  F.Replace(false);
  EXPECT_EQ(Text(), "a cat and a cat");
  EXPECT_EQ(Selected(), "cat");
  F.Replace(false);
  EXPECT_EQ(Text(), "a dog and a cat");
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(0)->Start.Pos, MakePos(0, 12));
  ASSERT_NE(DocUndo(D()).UndoList, nullptr);
  // One entry for two calls: the one that merely selected a match leaves nothing to undo.
  ASSERT_EQ(DocUndo(D()).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(D()).UndoList->Items(0))->Name(), "Find/Replace");
}

// One replace-all run. Document and After are in the notation of the test document builder, Find
// and Replace are UTF-8 in the syntax of the search itself, and Options holds the so... bits.
struct TReplaceCase {
  const char* Title;
  const char* Document;
  const char* Find;
  const char* Replace;
  uint8_t Options;
  const char* After;
};

TEST_F(FindReplace, ReplaceAllIsOneUndoStep) {
  // In the replacement, \1 and \2 are the wildcard groups, ^& is the found text and ^p a paragraph
  // mark. In the first row the bold "a" and the plain "b" change places and each keeps its own
  // format. In the last row "a\nb" has two marks, but only the first becomes "+", since the story
  // must keep its final one.
  const std::vector<TReplaceCase> cases = {
      {"groups swap, the moved text keeps its format", "{b}a{/b}b x {b}a{/b}b", "(a)(b)", "\\2\\1", soWildcards,
       "b{b}a{/b} x b{b}a{/b}"},
      {"the found text twice", "x y x", "x", "^&^&", 0, "xx y xx"},
      {"an empty replacement deletes", "a-b-c", "-", "", 0, "abc"},
      {"over a paragraph mark", "end\nstart\nend\nstart", "d^ps", "d s", 0, "end start\nend start"},
      {"a paragraph mark inserted", "a,b", ",", "^p", 0, "a\nb"},
      {"whole words only", "cat concat cat", "cat", "dog", soWholeWords, "dog concat dog"},
      {"inside a table", "A1{cell}\nB1{cell}\n{row:r1 0 1000 2000}\nA1", "1", "2", 0,
       "[table=1]A2{cell}\n[table=1]B2{cell}\n[table=1]{row:r1}\nA2"},
      {"the last mark of the story stays", "a\nb", "^p", "+", 0, "a+b"},
  };
  for (const TReplaceCase& c : cases) {
    Open(c.Document);
    const std::string before = Text();
    // A fresh object for each case, so that options such as soWildcards do not carry over into the
    // next one.
    F = TFindReplace{};
    F.Options = c.Options;
    F.FindText = Utf8ToUtf16(c.Find);
    F.ReplaceText = Utf8ToUtf16(c.Replace);
    int32_t count = 0;
    // The first argument chooses replacing; FindAllSelectsEveryMatch passes false there to select
    // the matches instead.
    EXPECT_TRUE(F.FindAllOrReplaceAll(true, true, &count)) << c.Title;
    EXPECT_EQ(Text(), c.After) << c.Title;
    ASSERT_NE(DocUndo(D()).UndoList, nullptr) << c.Title;
    // One entry however many matches were replaced, so the single Undo and Redo below must each
    // carry the whole text over.
    EXPECT_EQ(DocUndo(D()).UndoList->Count(), 1) << c.Title;
    DocUndo(D()).Undo();
    EXPECT_EQ(Text(), before) << c.Title;
    DocUndo(D()).Redo();
    EXPECT_EQ(Text(), c.After) << c.Title;
  }
}

// The caret at 3 stands before "x2". The first pass replaces the matches at 3 and 6, and after the
// Yes a second pass takes the one at 0, which makes the count of 3.
TEST_F(FindReplace, ReplaceAllOverTwoPassesUndoesInOneStep) {
  Open("x1 x2 x3");
  const std::string before = Text();
  Select(0, 3, 0, 3);
  F.FindText = u"x";
  F.ReplaceText = u"y";
  Answer(idYes);
  int32_t count = 0;
  EXPECT_TRUE(F.FindAllOrReplaceAll(true, false, &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Text(), "y1 y2 y3");
  // Two operations are on the list, yet the single Undo below must take back both passes and the
  // single Redo must bring both back.
  ASSERT_EQ(DocUndo(D()).UndoList->Count(), 2);
  EXPECT_EQ(Messages().back(), "Search complete. Replaced 3 occurrence(s).");
  DocUndo(D()).Undo();
  EXPECT_EQ(Text(), before);
  DocUndo(D()).Redo();
  EXPECT_EQ(Text(), "y1 y2 y3");
}

// Replace All from the middle, answered Yes to going on from the other
// end: the second pass ends where the first began, so a replacement that
// holds the found text is not replaced again.
TEST_F(FindReplace, ASecondPassEndsWhereTheFirstBegan) {
  // Caret counts characters from the start of the document, paragraph marks included. The
  // replacement "dogs" holds the found "dog": in "dog the dog" from offset 4, a second pass that
  // ran to the end would meet the new "dogs" again and give "dogss" and a count of 3. The carets
  // inside a word check that the word split by the starting point is still replaced, and just
  // once.
  const struct {
    const char* Title;
    const char* Document;
    int32_t Caret;
    bool Backward;
    const char* After;
  } cases[] = {
      {"forward from between the words", "dog the dog", 4, false, "dogs the dogs"},
      {"forward from inside the first word", "dog the dog", 1, false, "dogs the dogs"},
      {"backward from between the words", "dog the dog", 4, true, "dogs the dogs"},
      {"backward from inside the last word", "dog the dog", 9, true, "dogs the dogs"},
      {"over paragraphs", "dog\nthe dog\ndog", 6, false, "dogs\nthe dogs\ndogs"},
      {"backward over paragraphs", "dog\nthe dog\ndog", 6, true, "dogs\nthe dogs\ndogs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // The script is restarted for each case, so that neither an unused answer nor an earlier
    // closing message can stand in for this one's.
    TMessageBoxScript::Instance().End();
    TMessageBoxScript::Instance().Begin();
    Open(c.Document);
    int32_t par = 0, offset = c.Caret;
    while (offset >= DocCore(D()).GetParLength(par)) offset -= DocCore(D()).GetParLength(par++);
    // The loop above has turned the document offset into a paragraph and an offset in it: 6 in
    // "dog\nthe dog\ndog" passes the four characters of "dog" and its mark and gives 1:2.
    Select(par, offset, par, offset);
    F = TFindReplace{};
    F.FindText = u"dog";
    F.ReplaceText = u"dogs";
    if (c.Backward) F.Options |= soBackward;
    Answer(idYes);
    int32_t count = 0;
    EXPECT_TRUE(F.FindAllOrReplaceAll(true, false, &count));
    EXPECT_EQ(Text(), c.After);
    // Making one side a std::string compares the characters; two plain literals would be compared
    // by address.
    const int32_t dogs = c.After == std::string("dogs the dogs") ? 2 : 3;
    EXPECT_EQ(count, dogs);
    EXPECT_EQ(Messages().back(), "Search complete. Replaced " + std::to_string(dogs) + " occurrence(s).");
  }
}

TEST_F(FindReplace, ReplacementFormatAloneFormatsEachMatch) {
  Open("red and red");
  F.FindText = u"red";
  // ReplaceText stays empty here. With a format set, that keeps the found text and formats it,
  // whereas an empty replacement without a format deletes the match, as the "a-b-c" case shows.
  F.Search.ReplaceCriteria.CharFormat[cpBold] = 1;
  EXPECT_TRUE(F.FindAllOrReplaceAll(true, true, nullptr));
  EXPECT_EQ(Text(), "{b}red{/b} and {b}red{/b}");
}

// Of the three "a"s only the last is italic, so text and format must both match. The "z" put in
// its place takes over the italic.
TEST_F(FindReplace, FormatsAreFoundAndReplaced) {
  Open("a {i}b{/i} a {i}a{/i}");
  F.FindText = u"a";
  F.Search.FindCriteria.CharFormat[cpItalic] = 1;
  F.ReplaceText = u"z";
  EXPECT_TRUE(F.FindAllOrReplaceAll(true, true, nullptr));
  EXPECT_EQ(Text(), "a {i}b{/i} a {i}z{/i}");
}

// "^c" puts the clipboard's contents where it stands in the replacement.
TEST_F(FindReplace, ClipboardContentsGoWhereTheReplacementSays) {
  Open("a x b x");
  TDataObject data;
  data.SetText(u"CLIP");
  // The manager is given the address of a local object. It is reset below before that object goes
  // out of scope, and the check in between is an EXPECT, so a failure does not skip the reset.
  GetClipboardManager().SetDropData(&data);
  F.FindText = u"x";
  F.ReplaceText = u"[^c]";
  int32_t count = 0;
  EXPECT_TRUE(F.FindAllOrReplaceAll(true, true, &count));
  GetClipboardManager().SetDropData(nullptr);
  EXPECT_EQ(count, 2);
  // The range runs to the end of the paragraph, so its mark is included and shows as "^p" in the
  // text.
  EXPECT_EQ(TextBetween(D(), MakePos(0, 0), DocText(D()).GetParEndPos(0)), "a [CLIP] b [CLIP]^p");
  DocUndo(D()).Undo();
  EXPECT_EQ(Text(), "a x b x");
}

// The matches become three ranges of one selection, at offsets 0, 4 and 8.
TEST_F(FindReplace, FindAllSelectsEveryMatch) {
  Open("a b a b a");
  F.FindText = u"a";
  int32_t count = 0;
  EXPECT_TRUE(F.FindAllOrReplaceAll(false, false, &count));
  EXPECT_EQ(count, 3);
  ASSERT_EQ(DocSelection(D()).Selection->Count(), 3);
  EXPECT_EQ(DocSelection(D()).Selection->GetItem(2)->Start.Pos, MakePos(0, 8));
  EXPECT_EQ(Messages().back(), "Search complete. Kestrane found and selected 3 occurrence(s).");
}

// Three bad requests in turn: an unclosed brace, an empty search text, and group 1 in a
// replacement whose search pattern "t" has no groups. The messages are compared as a whole list,
// so each request must report exactly once and in this order.
TEST_F(FindReplace, BadPatternsAndEmptySearchesAreReported) {
  Open("text");
  F.Options = soWildcards;
  F.FindText = u"a{2";
  EXPECT_FALSE(F.FindNext());
  F.FindText = u"";
  EXPECT_FALSE(F.FindNext());
  F.FindText = u"t";
  F.ReplaceText = u"\\1";
  F.Replace(true);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "The \"Find what\" pattern is invalid.\r\rMissing closing bracket \"}\".",
                            "Please specify text to find.",
                            "The \"Replace with\" pattern is invalid.\r\r\"\\1\" is not a valid group number.",
                        }));
}

// Brackets, "*" and "?" have a special meaning only in wildcard patterns; escaping them in a plain
// search would put backslashes into the text looked for.
TEST_F(FindReplace, EscapeWildcardsOnlyWithWildcards) {
  F.Options = soWildcards;
  EXPECT_EQ(F.EscapeWildcards(u"a(b)*?"), u"a\\(b\\)\\*\\?");
  F.Options = 0;
  EXPECT_EQ(F.EscapeWildcards(u"a(b)"), u"a(b)");
}

}  // namespace

namespace {

TEST_F(FindReplace, FindPaneCollectsEveryHitWithItsLine) {
  Open(
      "The quick brown fox jumps over the lazy dog while the farmer watches from his old wooden porch "
      "and the cat sleeps\n"
      "fox\n"
      "end");
  F.SearchForFindPane(D(), u"fox");
  TDocSearchState& state = SearchStateOf(D());
  // No paragraph is left to search: the one call has gone through the whole document.
  EXPECT_EQ(state.FindPaneNextPar, -1);
  EXPECT_EQ(state.FindPaneState, 1);
  // Line i belongs to hit i. In a line, \x0F encloses the context and \x0C the hit. The expected
  // literals break before "fox" because "f" is a hex digit and would otherwise be read as part of
  // the \x0C escape.
  ASSERT_EQ(state.FindPaneLines.size(), 2u);
  ASSERT_EQ(state.FindPaneHits.Count(), 2);
  EXPECT_EQ(state.FindPaneHits.GetItem(1)->Start.Pos, MakePos(1, 0));
  // Before the hit in full (short); after it, cut at a word and marked.
  EXPECT_EQ(state.FindPaneLines[0],
            u"\x0FThe quick brown \x0F\x0C"
            u"fox\x0C\x0F jumps over the lazy dog while  ... \x0F");
  // A hit that starts its paragraph shows the paragraph before, cut at its
  // start; the hit ends at its mark, so the next paragraph follows.
  EXPECT_EQ(state.FindPaneLines[1],
            u"\x0F\u00A0...\u00A0"
            u"wooden porch and the cat sleeps\r\x0F\x0C"
            u"fox\x0C\x0F\rend\x0F");
}

// With false the start of the text is kept, for context after a hit; with true the end is kept,
// for context before one. Up to 32 characters remain, fewer when the cut moves to a word boundary:
// in the 39-character sample, position 32 falls inside "gggg", so the cut goes back to 30.
TEST(ShortenContext, CutsAtWordsAndMarksTheCut) {
  EXPECT_EQ(ShortenContext(u"short text", false), u"short text");
  // A word that the cut would split goes whole.
  EXPECT_EQ(ShortenContext(u"aaaa bbbb cccc dddd eeee ffff gggg hhhh", false), u"aaaa bbbb cccc dddd eeee ffff  ... ");
  // No word boundary far enough from the start: cut at 32.
  EXPECT_EQ(ShortenContext(u"a" + std::u16string(40, u'x'), false), u"a" + std::u16string(31, u'x') + u" ... ");
  // Counted from the end, 32 characters would begin at offset 7, inside "bbbb". The cut moves
  // forward past that word, so the kept part starts with the space before "cccc".
  EXPECT_EQ(ShortenContext(u"aaaa bbbb cccc dddd eeee ffff gggg hhhh", true),
            u"\u00A0...\u00A0 cccc dddd eeee ffff gggg hhhh");
}

}  // namespace

namespace {

// The occurrences of "cat" in a paragraph, as texts at their offsets.
std::vector<std::string> Occurrences(TFindReplace& find, TDoc& doc, const std::u16string& text, int32_t par) {
  TDocSearchState& state = SearchStateOf(doc);
  state.HighlightText = text;
  // The list belongs to the document's search state and outlives a call, so it is emptied first;
  // otherwise hits from the previous case would be reported again.
  state.HighlightRanges.SetCount(0);
  find.HighlightMatchesInPar(doc, par);
  std::vector<std::string> found;
  for (int32_t i = 0; i < state.HighlightRanges.Count(); ++i) {
    const TTextRange& r = *state.HighlightRanges.GetItem(i);
    found.push_back(std::to_string(r.Start.Pos.Offset) + ":" + TextBetween(doc, r.Start.Pos, r.End.Pos));
  }
  return found;
}

}  // namespace

TEST_F(FindReplace, OccurrencesOfTheSelectedTextAreWholeWordsCaseOnlyWhenAsked) {
  TDoc& doc = Open("skip\ncat concat Cat. cats, cat-cat\n.cat.").Doc();
  const uint32_t savedFlags = EditOptions.Flags;
  // Wildcards and backward are set on purpose: the highlighting must ignore both, finding "."
  // literally and listing hits from left to right, and must leave them set.
  F.Options = soWildcards | soBackward;
  struct TCase {
    const char16_t* Text;
    bool Exact;
    int32_t Par;
    std::vector<std::string> Found;
  };
  const TCase cases[] = {
      {u"cat", false, 1, {"0:cat", "11:Cat", "22:cat", "26:cat"}},
      {u"cat", true, 1, {"0:cat", "22:cat", "26:cat"}},
      // A text that starts or ends with no letter is not held to a word.
      {u".cat", false, 2, {"0:.cat"}},
      {u"at", false, 1, {}},
      {u"cat", false, 0, {}},
  };
  for (const TCase& c : cases) {
    // The case bit is set or cleared explicitly, so the outcome does not depend on the option the
    // test run started with.
    EditOptions.Flags = c.Exact ? (savedFlags | 0x20000) : (savedFlags & ~0x20000u);
    EXPECT_EQ(Occurrences(F, doc, c.Text, c.Par), c.Found) << Utf16ToUtf8(c.Text) << c.Exact;
  }
  // EditOptions is shared by the whole test program. The loop uses EXPECT only, so this line is
  // reached even after a mismatch.
  EditOptions.Flags = savedFlags;
  // The search's own state is left as it was.
  EXPECT_EQ(F.Options, soWildcards | soBackward);
  EXPECT_EQ(SearchStateOf(doc).ScopeState, 0);
}

// What the settings file holds is taken within bounds: unknown option bits
// dropped, empty entries (holes in "F%d") skipped, "Histories" entries kept.
TEST_F(FindReplace, StoredStateIsTakenWithinItsBounds) {
  const int32_t saved = GeneralOptions.Histories;
  // The limit counts the entries kept, not the places looked at: with 2, the list "", one, "",
  // two, three gives one and two.
  GeneralOptions.Histories = 2;
  std::vector<std::u16string> many(10000, u"x");
  many[0] = u"";
  many[1] = u"first";
  F.TakeStoredState(0xFF, {u"", u"one", u"", u"two", u"three"}, many);
  // Of the eight bits in 0xFF only the four known options survive, which is 0x0F. The second call
  // shows the same for 0x1F.
  EXPECT_EQ(F.Options, soExactMatch | soWholeWords | soBackward | soWildcards);
  EXPECT_EQ(F.FindHistory, (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(F.ReplaceHistory, (std::vector<std::u16string>{u"first", u"x"}));
  GeneralOptions.Histories = 0;
  F.TakeStoredState(0x1F, {u"one"}, {});
  EXPECT_EQ(F.Options, 0x0F);
  EXPECT_TRUE(F.FindHistory.empty());
  GeneralOptions.Histories = saved;
}

}  // namespace findreplacetest
