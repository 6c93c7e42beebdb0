// Post-edit actions: where repagination starts, the one pass that carries
// the queue out, the caret leaving a header, and work queued while
// recording is suspended.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/postedit/PostActions.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxLayout.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestFont.h"

namespace {

class PostActions : public ::testing::Test {
 protected:
  TFakeDocHost Host;
  TFontManager Fonts;  // the layout measures with it
  TLineLayoutService View;
};

// Twelve one-line paragraphs, four a page.
std::string TwelveParagraphs(const std::string& prefixOf7, const std::string& prefixOf8) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    if (i == 7) text += prefixOf7;
    if (i == 8) text += prefixOf8;
    text += "p" + std::to_string(i) + (i < 11 ? "\n" : "");
  }
  return text;
}

TEST_F(PostActions, RepaginationStartsAPageBeforeTheChange) {
  struct TCase {
    const char* Title;
    std::string Text;
    int32_t Changed;
    int32_t FirstPage;
  } cases[] = {
      // Paragraph 9 is on page 2: from page 1.
      {"a paragraph on page 2", TwelveParagraphs("", ""), 9, 1},
      // Paragraphs kept with the next one go with it: paragraph 7 (page 1)
      // keeps with 8, which keeps with 9.
      {"a keep-with-next chain reaching back a page", TwelveParagraphs("[keepnext=1]", "[keepnext=1]"), 9, 0},
      {"the first page has none before it", TwelveParagraphs("", ""), 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc t(c.Text);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) View.LayOut(doc, par);
    DocState(doc).MarkPageDirty(c.Changed);
    EXPECT_EQ(DocState(doc).GetPostActions().FirstPage, c.FirstPage);
    // A later change does not move the start forward.
    DocState(doc).MarkPageDirty(11);
    EXPECT_EQ(DocState(doc).GetPostActions().FirstPage, c.FirstPage);
    View.Paginations.clear();
    const int repaints = View.Repaints;
    DocState(doc).ApplyPostActions();
    // One pagination from that page to five pages past the last one shown
    // (page 0), one repaint, and the queue is empty again.
    ASSERT_EQ(View.Paginations.size(), 1u);
    EXPECT_EQ(View.Paginations[0], std::to_string(c.FirstPage) + "-" + std::to_string(std::max(c.FirstPage, 0) + 5));
    EXPECT_EQ(View.Repaints, repaints + 1);
    EXPECT_EQ(DocState(doc).GetPostActions().FirstPage, NoPostPage);
    EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
    EXPECT_FALSE(DocCore(doc).Mode(mfApplyingPostActions));
  }
}

// Labels that the numbering changes lay their paragraphs out again: an
// operation that changes only a list definition paginates from the page
// before the first changed label and asks the lists pane to refresh.
TEST_F(PostActions, ChangedListLabelsRepaginateFromTheirPage) {
  struct TPendingWorkLog : NullMainWindowService {
    void SetPendingWork(int flag) override { Flags.push_back(flag); }
    std::vector<int> Flags;
  } log;
  const TScopedSeam<TMainWindowService> seam(SetMainWindowService, GetMainWindowService, &log);
  TTestDoc t(TwelveParagraphs("", ""));
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  list->Levels[0].LevelText = std::u16string{0, u'.'};
  list->Levels[0].CharFormat[cpSize] = 20;
  for (int32_t par = 9; par < 12; ++par) DocLists(doc).SetParList(par, list, 0);
  DocLists(doc).RenumberListLabels();
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) View.LayOut(doc, par);
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), 10, 0);
  DocSelection(doc).Caret.Pos = MakePos(10, 0);
  RunOperation(doc, [&] { DocLists(doc).ChangeLabelSize(true, true); });
  ASSERT_EQ(list->Levels[0].CharFormat[cpSize], 24);
  View.Paginations.clear();
  DocState(doc).ApplyPostActions();
  // Paragraph 9 is on page 2.
  ASSERT_FALSE(View.Paginations.empty());
  EXPECT_EQ(View.Paginations[0], "1-6");
  EXPECT_NE(std::find(log.Flags.begin(), log.Flags.end(), PendingWorkListsPane), log.Flags.end());
}

// While held, each operation takes its caret and is its own undo step,
// but the pagination and the painting wait, also across an operation that
// changed nothing, for one flush.
TEST_F(PostActions, HeldOperationsAreLaidOutOnceWhenFlushed) {
  TTestDoc t(TwelveParagraphs("", ""));
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) View.LayOut(doc, par);
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), 9, 2);
  DocSelection(doc).Caret.Pos = MakePos(9, 2);
  View.Paginations.clear();
  const int repaints = View.Repaints;
  const int32_t undoBefore = DocUndo(doc).UndoIndex;
  {
    TPostActionsHold hold(doc);
    std::u16string typed = u"ab";
    DocState(doc).DoDataOperation(ocTypeText, &typed);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(9, 4));
    const TTextRange none{{MakePos(3, 0), 0}, {MakePos(3, 0), 0}};
    const TCharFormat nothing = UndefinedCharFormat();
    DocState(doc).DoOperation(ocFormatFont, nullptr, &none, &nothing, nullptr, nullptr);
    typed = u"c";
    DocState(doc).DoDataOperation(ocTypeText, &typed);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(9, 5));
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 2);
    EXPECT_TRUE(View.Paginations.empty());
    EXPECT_EQ(View.Repaints, repaints);
    EXPECT_TRUE(DocState(doc).GetPostActions().HeldWork);
    FlushHeldPostActions(doc);
  }
  ASSERT_EQ(View.Paginations.size(), 1u);
  EXPECT_EQ(View.Paginations[0].substr(0, 2), "1-");
  EXPECT_EQ(View.Repaints, repaints + 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(9, 5));
  EXPECT_FALSE(DocState(doc).GetPostActions().HeldWork);
  EXPECT_EQ(DocState(doc).GetPostActions().HoldCount, 0);
  // Without a hold an operation is carried out at once.
  std::u16string typed = u"d";
  DocState(doc).DoDataOperation(ocTypeText, &typed);
  EXPECT_EQ(View.Paginations.size(), 2u);
  EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
}

TEST_F(PostActions, NothingIsQueuedWhilePagesMayNotBeMarkedOrRecordingIsSuspended) {
  TTestDoc t(TwelveParagraphs("", ""));
  TDoc& doc = t.Doc();
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) View.LayOut(doc, par);
  DocCore(doc).SetMode(mfNoPageDirty, true);
  DocState(doc).MarkPageDirty(9);
  EXPECT_EQ(DocState(doc).GetPostActions().FirstPage, NoPostPage);
  DocCore(doc).SetMode(mfNoPageDirty, false);
  // While recording is suspended the work goes to a queue of its own,
  // which is never carried out.
  DocUndo(doc).PushOpenOperation(nullptr);
  DocState(doc).MarkPageDirty(9);
  DocState(doc).GetPostActions().Caret = TCaretPos{MakePos(11, 1), 0, 0};
  DocUndo(doc).EndOperation();
  EXPECT_EQ(DocState(doc).GetPostActions().FirstPage, NoPostPage);
  EXPECT_EQ(DocState(doc).GetPostActions().Caret.Pos, MakePos(0, 0));
  EXPECT_EQ(DocState(doc).SuspendedPostActions->FirstPage, 1);
}

TEST_F(PostActions, CaretQueuedInAHeaderGoesToTheMainTextOfItsPage) {
  TTestDoc t("one\ntwo\nthree\nfour\n#headers\nheader text");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // Two pages; the second one's text begins with paragraph 2.
  View.PageSections = {nullptr, nullptr};
  View.TextAreas = {{0, 0}, {1, 2}};
  TPostActions& post = DocState(doc).GetPostActions();
  post.Caret = TCaretPos{MakePos(4, 3), 1, 0};
  post.Selection->Reset();
  MakeRange(*post.Selection->GetItem(0), 4, 0, 4, 6);
  DocState(doc).ApplyPostActions();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 0));
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
  // A caret in the main text stays where it was queued.
  DocState(doc).GetPostActions().Caret = TCaretPos{MakePos(3, 2), 0, 0};
  DocState(doc).ApplyPostActions();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(3, 2));
}

// At a bare caret the format the tool band shows is that of the text at the
// caret after an edit that left the caret where it was (a Replace All that
// changed that text); a typing format the user chose there stays until the
// caret moves or text is typed.
TEST_F(PostActions, TheCaretsFormatFollowsAnEditThatLeavesTheCaretInPlace) {
  const TEditOptions savedOptions = EditOptions;
  EditOptions.Flags = 0;
  TTestDoc t("plain text\nsecond");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  DocCore(doc).SetMode(mfInterfaceRefresh, true);
  auto caretAt = [&](int32_t par, int32_t offset) {
    DocSelection(doc).SetSelection(par, offset, par, offset, 0);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(par, offset), 0, 0}, 4);
  };
  auto change = [](int prop, int32_t value) {
    TCharFormat f = UndefinedCharFormat();
    f[prop] = value;
    return f;
  };
  caretAt(0, 5);
  ASSERT_NE(DocFormats(doc).CurrentCharFormat[cpBold], 1);
  // The text around the caret turns bold and large; the caret stays.
  TCharFormat bigBold = change(cpBold, 1);
  bigBold[cpSize] = 40;
  const TTextRange first{{MakePos(0, 0), 0}, {MakePos(0, 10), 0}};
  DocState(doc).DoOperation(ocFormatFont, nullptr, &first, &bigBold, nullptr, nullptr);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 5));
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 1);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpSize], 40);
  // Italic chosen at the caret, then an edit elsewhere: the choice stays.
  const TCharFormat italic = change(cpItalic, 1);
  DocState(doc).DoOperation(ocFormatFont, nullptr, nullptr, &italic, nullptr, nullptr);
  ASSERT_EQ(DocFormats(doc).CurrentCharFormat[cpItalic], 1);
  const TTextRange second{{MakePos(1, 0), 0}, {MakePos(1, 6), 0}};
  const TCharFormat small = change(cpSize, 16);
  DocState(doc).DoOperation(ocFormatFont, nullptr, &second, &small, nullptr, nullptr);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 5));
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpItalic], 1);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpSize], 40);
  // Typed text takes it, and the format at the caret is then the typed one.
  std::u16string typed = u"x";
  DocState(doc).DoDataOperation(ocTypeText, &typed);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 6))[cpItalic], 1);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpItalic], 1);
  // A choice the caret left behind is gone.
  const TCharFormat huge = change(cpSize, 60);
  DocState(doc).DoOperation(ocFormatFont, nullptr, nullptr, &huge, nullptr, nullptr);
  ASSERT_EQ(DocFormats(doc).CurrentCharFormat[cpSize], 60);
  caretAt(1, 2);
  DocState(doc).DoOperation(ocFormatFont, nullptr, &first, &italic, nullptr, nullptr);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpSize], 16);
  EditOptions = savedOptions;
}

TEST_F(PostActions, TheScrollAnchorIsBroughtIntoViewInsteadOfTheCaret) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\n";
  TTestDoc t(text + "end");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  View.Extent = TSize{2000, 20000};
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) View.LayOut(doc, par);
  // The caret stays on the first page; the anchor is 300 twips (20 pixels)
  // below the top of the line of paragraph 20, on page 5.
  TPostActions& post = DocState(doc).GetPostActions();
  post.Caret = TCaretPos{MakePos(1, 0), 0, 0};
  post.ScrollAnchorPos = TCaretPos{MakePos(20, 0), 0, 0};
  post.ScrollAnchorX = 0;
  post.ScrollAnchorY = 300;
  DocState(doc).ApplyPostActions();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  // The point with 50 pixels around it is in view: its bottom edge at the
  // window's bottom.
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 5000 + 20 + 50 - 600);
  EXPECT_EQ(DocState(doc).GetPostActions().ScrollAnchorX, NoScrollAnchor);
}

// The pages laid out by the layout engine.
class TPagesViewService : public TFakeViewService {
 public:
  void Paginate(TDoc& doc, int32_t first, int32_t last) override {
    ++Paginations;
    ::Paginate(doc, first, last);
  }
  int32_t PageOfLine(TDoc&, const TLine& line) override { return ::PageOfLine(line); }
  int32_t PageCount(TDoc& doc) override { return GetPageCount(doc); }
  int32_t LastVisiblePage(TDoc&) override { return LastVisible; }
  int Paginations = 0;
  int32_t LastVisible = 0;
};

class TypingOnPages : public ::testing::Test {
 protected:
  void TearDown() override { SetDefaultFormatFonts(0, 0); }

  // Paragraphs in the test font (20 characters a line) on pages of eight
  // lines.
  std::unique_ptr<TTestDoc> Build(const std::vector<std::string>& pars) {
    std::string d;
    for (const std::string& p : pars) d += (d.empty() ? "" : "\n") + p;
    auto t = std::make_unique<TTestDoc>(
        DescriptionInFont(d, FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle));
    TDoc& doc = t->Doc();
    TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
    g.PageWidth = g.PageHeight = 3000;
    g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 300;
    g.TextWidth = 2400;
    AttachWindow(doc);
    Paginate(doc, 0, INT32_MAX);
    return t;
  }

  // Every line of the areas (the main text unless told) of every page:
  // "page: paragraph.first character@y".
  static std::string Lines(TDoc& doc, TAreaSet areas = AreaBit(akMain)) {
    std::string s;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) {
      TList* lines = GetPage(doc, k)->GetLines(areas);
      for (int i = 0; i < lines->Count(); ++i) {
        const TLine& l = *static_cast<const TLine*>(lines->Items(i));
        const TPoint o = static_cast<const TBox*>(l.Box)->GetOriginTwips(TPoint{0, l.Y}, nullptr);
        s += std::to_string(k) + ":" + std::to_string(l.Par->GetIndex()) + "." + std::to_string(l.FirstChar) + "@" +
             std::to_string(o.Y) + " ";
      }
      ReleaseList(lines);
    }
    return s;
  }

  // The lines of the pages as they are, which laying the whole document out
  // again from scratch gives too.
  static std::string LinesEqualToAFullLayout(TDoc& doc) {
    const std::string incremental = Lines(doc);
    DiscardLayout(doc);
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(incremental, Lines(doc));
    return incremental;
  }

  TFakeDocHost Host;
  TTestFontScope Font;
  TFontManager Fonts;
  TPagesViewService View;
};

TEST_F(TypingOnPages, AnEditLaysOutOnlyWhatMovedAndEqualsAFullLayout) {
  std::vector<std::string> base;
  for (int i = 0; i < 12; ++i) base.push_back("par" + std::to_string(i));
  struct TCase {
    const char* Name;
    std::function<void(TDoc&)> Edit;
    bool Paginated;
    std::string Par3 = "par3";
  };
  const TCase cases[] = {
      {"a typed character",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(3, 1), true);
         DocText(doc).InsertPlainText(u"x", MakePos(3, 1), 0);
       },
       false},
      {"a deleted character", [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(3, 1), MakePos(3, 2), 0); },
       false},
      {"typing that adds lines",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(3, 4), true);
         DocText(doc).InsertPlainText(u" and more words to wrap", MakePos(3, 4), 0);
       },
       true},
      {"a deleted page break",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(3, 2), MakePos(3, 3), 0); }, true, "pa{page}r3"},
      {"a deletion that joins the lines of a paragraph crossing the page",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(7, 3), MakePos(7, 40), 0); }, true},
      // Edits across paragraphs.
      {"a typed paragraph break",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(3, 2), true);
         DocText(doc).InsertPlainText(u"\r", MakePos(3, 2), 0);
       },
       true},
      {"two paragraphs joined",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(3, 4), MakePos(4, 0), 0); }, true},
      {"a deletion from the middle of one paragraph into the one crossing the page",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(5, 2), MakePos(7, 30), 0); }, true},
      {"whole paragraphs inserted",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(5, 0), true);
         DocText(doc).InsertPlainText(u"new one\rnew two\r", MakePos(5, 0), 0);
       },
       true},
      {"whole paragraphs removed",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(4, 0), MakePos(6, 0), 0); }, true},
      {"the last paragraphs removed",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(9, 0), MakePos(12, 0), 0); }, true},
      {"a paragraph break typed on the second page",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(10, 1), true);
         DocText(doc).InsertPlainText(u"\r", MakePos(10, 1), 0);
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> pars = base;
    pars[7] = "par7 " + std::string(50, 'w');  // three lines, the last two on page 1
    pars[3] = c.Par3;
    std::unique_ptr<TTestDoc> t = Build(pars);
    TDoc& doc = t->Doc();
    const std::string before = Lines(doc);
    const TPage* first = GetPage(doc, 0);
    View.Paginations = 0;
    RunOperation(doc, [&] { c.Edit(doc); });
    DocState(doc).ApplyPostActions();
    EXPECT_EQ(View.Paginations, c.Paginated ? 1 : 0);
    if (!c.Paginated) {
      EXPECT_EQ(GetPage(doc, 0), first);
    }
    const std::string got = Lines(doc);
    if (c.Paginated) {
      EXPECT_NE(got, before);
    }
    // The same as laying the whole edited document out from scratch, after
    // the edit, its undo and its redo.
    LinesEqualToAFullLayout(doc);
    DocUndo(doc).Undo();
    EXPECT_EQ(LinesEqualToAFullLayout(doc), before);
    DocUndo(doc).Redo();
    LinesEqualToAFullLayout(doc);
  }
}

// Deleting text that holds a note reference takes the note's body out of
// its story; the reference's paragraph keeps its one line in place.  The
// pages are laid out again for the body from the page that showed it, also
// when the story is left empty and no paragraph of it can stand for the
// one taken away.
TEST_F(TypingOnPages, ANoteDeletedWithItsReferenceLeavesNoLineOnItsPage) {
  for (const uint8_t story : {uint8_t{stFootnotes}, uint8_t{stEndnotes}}) {
    SCOPED_TRACE(static_cast<int>(story));
    std::vector<std::string> pars;
    for (int i = 0; i < 12; ++i) pars.push_back("par" + std::to_string(i) + " ab");
    std::unique_ptr<TTestDoc> t = Build(pars);
    TDoc& doc = t->Doc();
    DocSelection(doc).Caret = TCaretPos{MakePos(2, 4), 0, 0};
    DocSelection(doc).Selection->Reset();
    MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), 2, 4);
    TInsertNote_Options note;
    note.Story = story;
    DocState(doc).DoDataOperation(ocInsertNote, &note);
    PaginateAll(doc);
    ASSERT_EQ(DocCore(doc).StoryCounts[story], 1);
    const std::string before = Lines(doc);
    // The reference and a character on each side.
    RunOperation(doc, [&] { DocText(doc).DeleteSelection(nullptr, MakePos(2, 3), MakePos(2, 6), 0); });
    DocState(doc).ApplyPostActions();
    ASSERT_EQ(DocCore(doc).StoryCounts[story], 0);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    EXPECT_TRUE(CheckDocumentModel(doc).Sound());
    DocUndo(doc).Undo();
    PaginateAll(doc);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    EXPECT_EQ(Lines(doc), before);
  }
}

// The last note taken out with its reference while the note before it was
// changed earlier in the same operation (renumbered, say) and so has no
// place to stand for the change: the pages are still laid out again from
// the page that showed the removed note.
TEST_F(TypingOnPages, ALastNoteDeletedAfterTheNoteBeforeChangedLeavesNoLineOnItsPage) {
  for (const uint8_t story : {uint8_t{stFootnotes}, uint8_t{stEndnotes}}) {
    SCOPED_TRACE(static_cast<int>(story));
    std::vector<std::string> pars;
    for (int i = 0; i < 12; ++i) pars.push_back("par" + std::to_string(i) + " ab");
    std::unique_ptr<TTestDoc> t = Build(pars);
    TDoc& doc = t->Doc();
    for (const int32_t par : {2, 3}) {
      DocSelection(doc).Caret = TCaretPos{MakePos(par, 4), 0, 0};
      DocSelection(doc).Selection->Reset();
      MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), par, 4);
      TInsertNote_Options note;
      note.Story = story;
      DocState(doc).DoDataOperation(ocInsertNote, &note);
    }
    PaginateAll(doc);
    ASSERT_EQ(DocCore(doc).StoryCounts[story], 2);
    const int32_t firstNote = DocCore(doc).StoryStart(story);
    ASSERT_TRUE(DocCore(doc).GetPar(firstNote + 1)->IsPlaced());
    RunOperation(doc, [&] {
      DocCore(doc).GetPar(firstNote)->TextChanged();
      DocText(doc).DeleteSelection(nullptr, MakePos(3, 3), MakePos(3, 6), 0);
    });
    DocState(doc).ApplyPostActions();
    ASSERT_EQ(DocCore(doc).StoryCounts[story], 1);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  }
}

// The paragraphs before a removed or inserted section break change their
// page setup: the pages are laid out again from their section's start, not
// only from the page before the break.
TEST_F(TypingOnPages, TakingASectionBreakOutOrBringingOneInLaysOutTheWholeSection) {
  std::vector<std::string> pars;
  for (int i = 0; i < 30; ++i) pars.push_back("p" + std::to_string(10 + i) + " twelve chars");
  TSection* wide = new TSection(nullptr);
  pars[20] += "{sect=" + std::to_string(wide->Handle()) + "}";
  View.LastVisible = 20;  // every page is laid out again
  std::unique_ptr<TTestDoc> t = Build(pars);
  TDoc& doc = t->Doc();
  wide->Doc = &doc;
  DocSections(doc).Sections->Insert(0, wide);
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  DocSections(doc).UpdateSectionTable();
  // The first section (ending with paragraph 20) has room for a paragraph
  // on one line, the last one breaks each into two.
  ASSERT_EQ(DocSections(doc).GetSectionOfPar(0), wide);
  TPageParams& last = DocSections(doc).GetSectionOfPar(25)->PageParams;
  wide->PageParams = last;
  last.TextWidth = 1200;
  last.RightMargin = 1500;
  DiscardLayout(doc);
  Paginate(doc, 0, INT32_MAX);
  const TTextPos breakAt = MakePos(20, DocCore(doc).GetParLength(20) - 1);
  ASSERT_GE(::PageOfLine(*DocCore(doc).GetLine(20, 0)), 2);
  const std::string before = Lines(doc);
  RunOperation(doc, [&] { DocText(doc).DeleteSelection(nullptr, breakAt, MakePos(21, 0), 0); });
  DocState(doc).ApplyPostActions();
  EXPECT_NE(LinesEqualToAFullLayout(doc), before);
  DocUndo(doc).Undo();
  EXPECT_EQ(LinesEqualToAFullLayout(doc), before);
  DocUndo(doc).Redo();
  LinesEqualToAFullLayout(doc);
}

// A text that ends in a table whose last row is split over two pages, only
// the first of them laid out: the cells that end there stand on it with
// the paragraphs after the first cell's part still off the pages.  An edit
// that brings paragraphs into that part or takes them out moves the
// paragraphs those cells show, so the pages are laid out again from the
// row's page, and the row goes on on the next page with only what is left
// of it; so does its undo.
TEST_F(TypingOnPages, ParagraphsComingOrGoingInTheUnplacedPartOfASplitRowLayItsPageOutAgain) {
  // Paragraphs 1 to 10 the first cell, 11 the second, 12 the row end; page
  // 0 holds the intro, paragraphs 1 to 7, 11 and 12.
  std::vector<std::string> pars = {"intro"};
  for (int i = 0; i < 10; ++i) pars.push_back((i < 9 ? "[p20=1]a" : "a") + std::to_string(i) + (i < 9 ? "" : "{cell}"));
  pars.push_back("b{cell}");
  pars.push_back("{row 0 1200 2400}");
  struct TCase {
    const char* Name;
    std::function<void(TDoc&)> Edit;
  };
  const TCase cases[] = {
      {"a typed paragraph break",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(9, 1), true);
         DocText(doc).InsertPlainText(u"\r", MakePos(9, 1), 0);
       }},
      {"two paragraphs joined",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(8, 2), MakePos(9, 0), 0); }},
      {"a whole paragraph removed",
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(8, 0), MakePos(9, 0), 0); }},
      {"whole paragraphs inserted",
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(9, 0), true);
         DocText(doc).InsertPlainText(u"new one\rnew two\r", MakePos(9, 0), 0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TTestDoc> t = Build(pars);
    TDoc& doc = t->Doc();
    const std::string before = Lines(doc);
    auto firstPageOnly = [&doc] {
      DiscardLayout(doc);
      Paginate(doc, 0, 0);
      ASSERT_EQ(GetPageCount(doc), 1);
      ASSERT_FALSE(DocCore(doc).GetPar(9)->IsPlaced());
      ASSERT_TRUE(DocCore(doc).GetPar(DocCore(doc).ParCount() - 2)->IsPlaced());
    };
    firstPageOnly();
    View.Paginations = 0;
    RunOperation(doc, [&] { c.Edit(doc); });
    DocState(doc).ApplyPostActions();
    EXPECT_EQ(View.Paginations, 1);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    PaginateAll(doc);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    EXPECT_NE(LinesEqualToAFullLayout(doc), before);
    firstPageOnly();
    DocUndo(doc).Undo();
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    PaginateAll(doc);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    EXPECT_EQ(LinesEqualToAFullLayout(doc), before);
    firstPageOnly();
    DocUndo(doc).Redo();
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    PaginateAll(doc);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    LinesEqualToAFullLayout(doc);
  }
}

// A footnote too long for its page goes on on the next pages with what the
// page before left of it, kept in paragraph indexes.  Paragraphs coming or
// going in the main text move the note's paragraphs, whether the edit is on
// the pages already or in the text after the pages laid out so far: the
// pages that kept the rest of the note are laid out again, or the next page
// would take lines that the page before still shows.  So are they after the
// undo and the redo.
TEST_F(TypingOnPages, ParagraphsComingOrGoingBeforeTheRestOfANoteLayOutThePagesThatKeptItAgain) {
  // Paragraph 0 holds the reference; the note's eight paragraphs (two
  // lines each) need three pages.
  std::vector<std::string> pars = {"a{<r:3}{noteref}{>r}"};
  for (int i = 1; i < 30; ++i) pars.push_back("m" + std::to_string(i));
  pars.push_back("#footnotes");
  for (int i = 0; i < 8; ++i)
    pars.push_back(std::string(i == 0 ? "{<b:2}" : "") + "note" + std::to_string(i) + " " + std::string(30, 'n') +
                   (i == 7 ? "{>b}" : ""));
  struct TCase {
    const char* Name;
    int32_t LaidOutPages;  // 0: all
    std::function<void(TDoc&)> Edit;
  };
  const TCase cases[] = {
      // (the main text goes on on page 3, under the note's end)
      {"a paragraph break typed on the page where the note ends", 0,
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(2, 1), true);
         DocText(doc).InsertPlainText(u"\r", MakePos(2, 1), 0);
       }},
      {"paragraphs joined on the page where the note ends", 0,
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(2, 1), MakePos(3, 0), 0); }},
      {"whole paragraphs inserted after the pages laid out", 2,
       [](TDoc& doc) {
         DocFormats(doc).GetTypingFormat(MakePos(29, 0), true);
         DocText(doc).InsertPlainText(u"new one\rnew two\r", MakePos(29, 0), 0);
       }},
      {"whole paragraphs removed after the pages laid out", 2,
       [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, MakePos(27, 0), MakePos(29, 0), 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TTestDoc> t = Build(pars);
    TDoc& doc = t->Doc();
    t->Field("r").Link = &t->Field("b");
    t->Field("b").Link = &t->Field("r");
    const TAreaSet notesToo = AreaBit(akMain) | AreaBit(akFootnotes);
    DiscardLayout(doc);
    Paginate(doc, 0, INT32_MAX);
    const std::string before = Lines(doc, notesToo);
    auto layOut = [&] {
      DiscardLayout(doc);
      Paginate(doc, 0, c.LaidOutPages > 0 ? c.LaidOutPages - 1 : INT32_MAX);
      ASSERT_TRUE(HasPendingNotes(GetPage(doc, 0)->PendingFootnotes));
    };
    auto check = [&] {
      EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
      PaginateAll(doc);
      EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
      const std::string got = Lines(doc, notesToo);
      DiscardLayout(doc);
      Paginate(doc, 0, INT32_MAX);
      EXPECT_EQ(got, Lines(doc, notesToo));
      return got;
    };
    layOut();
    RunOperation(doc, [&] { c.Edit(doc); });
    DocState(doc).ApplyPostActions();
    const std::string edited = check();
    EXPECT_NE(edited, before);
    layOut();
    DocUndo(doc).Undo();
    DocState(doc).ApplyPostActions();
    EXPECT_EQ(check(), before);
    layOut();
    DocUndo(doc).Redo();
    DocState(doc).ApplyPostActions();
    EXPECT_EQ(check(), edited);
  }
}

}  // namespace
