// The Sections pane on small fixture documents: the description it builds
// (golden texts of one section, a run of continuous sections and
// bottom-aligned footnotes), its folding groups and section links, and its
// header and footer links: the question before a first-page or even-page
// one is made, a refused creation, one undo step per change, and viewing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/NoteOptions.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/board/SectionActions.h"
#include "ui/commands/board/SectionPanel.h"
#include "ui/commands/board/SectionText.h"

namespace {

// The fixture owns one pane that the tests share within a run of steps. A test opens a document
// with OpenSections, puts it in the pane with Show, acts through Click and reads the result back
// with Shown, or skips the pane and asks Describe for one section's text. Section arguments are
// zero-based while the texts count from 1, so index 2 is "Section 3".
class SectionsPane : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // CBCats[0] is a global mask with one bit for each open group. The folding test changes it,
    // and the golden texts need every group open, so each test starts from 0xff.
    GeneralOptions.CBCats[0] = 0xff;
  }
  void TearDown() override {
    // The choice of section outlives the pane, so it is taken back here with -1, which means that
    // no section is chosen. This and the release of the pane come before the base class tears down
    // the document they refer to.
    if (Doc) SetHighlightedSection(Doc->Doc(), -1);
    Panel.reset();
    // The message box script is a singleton. Some tests leave theirs running, and it would
    // otherwise answer boxes in the next test.
    if (TMessageBoxScript::Instance().Active()) TMessageBoxScript::Instance().End();
    TDocWindowTest::TearDown();
  }

  // A document of sections "s1", "s2", ... whose breaks (the kinds that
  // end each section but the last) are given; extra lines follow in the
  // last section.
  TDoc& OpenSections(const std::vector<uint8_t>& breaks, const std::string& extra = "") {
    // The sections are made before the document because the text has to name them by handle. With
    // one break the text is "s1{sect=H}", a newline and "s2", where H is the first section's
    // handle; with no breaks it is just "s1".
    std::vector<TSection*> made;
    std::string text;
    for (size_t i = 0; i < breaks.size(); ++i) {
      // No document exists yet, so the section starts without one; the callback below sets Doc
      // before inserting it.
      made.push_back(new TSection(nullptr));
      text += "s" + std::to_string(i + 1) + "{sect=" + std::to_string(made.back()->Handle()) + "}\n";
    }
    text += "s" + std::to_string(breaks.size() + 1) + extra;
    return Open(text, 500, 400, [&](TDoc& d) {
      for (size_t i = 0; i < made.size(); ++i) {
        // Sections go into the document's list in text order, so that index i there matches the
        // i-th marker in the text.
        made[i]->Doc = &d;
        DocSections(d).Sections->Insert(static_cast<int>(i), made[i]);
      }
      // The table has to be brought up to date before the last section can be looked up by
      // SectionCount() - 1. That section has no marker in the text and is not among those made
      // here.
      DocCore(d).SetMode(mfSectionTableDirty, true);
      DocSections(d).UpdateSectionTable();
      const TSection& last = *DocSections(d).GetSection(DocSections(d).SectionCount() - 1);
      for (size_t i = 0; i < made.size(); ++i) {
        // Every section gets the page size and margins of the last one, so differences in the
        // descriptions come from the breaks and not from page formats.
        made[i]->PageParams = last.PageParams;
        // The break kind is stored with the section that the break ends: breaks[0] lies between
        // Section 1 and Section 2 and is kept in Section 1.
        made[i]->Props.BreakKind = breaks[i];
      }
    });
  }
  // Lays the document out again after its sections were changed by hand.
  void Relayout(TDoc& doc) {
    DocCore(doc).SetMode(mfSectionTableDirty, true);
    DocSections(doc).UpdateSectionTable();
    DocView(doc).UpdateSectionPixelMetrics();
    PaginateAll(doc);
    DocView(doc).ArrangePages();
  }

  // The pane is given no document of its own, so the active one must be set before the refresh. It
  // is built on the first call and reused afterwards, which lets a test switch documents under the
  // same pane.
  TSectionPanel& Show(TDoc& doc) {
    SetActiveDoc(&doc);
    if (!Panel) {
      Panel = std::make_unique<TSectionPanel>(nullptr);
      Panel->SetBounds(0, 0, 400, 900);
    }
    Panel->Refresh();
    return *Panel;
  }
  std::string Shown() { return Utf16ToUtf8(PlainSectionText(Panel->Box()->Text)); }
  // Builds the text directly for any section, independent of the pane, the highlighted section and
  // the global folding mask. The default mask opens every group.
  std::string Describe(TDoc& doc, int32_t section, uint8_t groups = 0xff) {
    return Utf16ToUtf8(PlainSectionText(BuildSectionText(doc, section, groups)));
  }
  // The text of one group, from its title to the next.
  static std::string Group(const std::string& all, const std::string& title) {
    // The search begins at the space after the "[-]" mark and needs the colon that only an open
    // group's title has. A folded or absent group therefore gives an empty string.
    const size_t at = all.find(" " + title + ":");
    if (at == std::string::npos) return {};
    // Three newlines and a bracket begin the next group. Option lines such as "[ ] Mirror margins"
    // have only two newlines before them and stay inside their group; the last group runs to the
    // end of the text.
    const size_t end = all.find("\n\n\n[", at);
    return all.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  // Follows the first active link with this id, as a user's click would, then refreshes so that
  // Shown and the next Click see the new state. Inactive links are passed over.
  void Click(int32_t id) {
    for (const THyperBoxHLink& link : Panel->Box()->Links())
      if (link.Id1 == id && !link.Inactive()) {
        // A copy is handed over because the click may rebuild the box's links while the handler is
        // still using its argument.
        const THyperBoxHLink copy = link;
        Panel->LinkClick(copy);
        Panel->Refresh();
        return;
      }
    // The failure does not stop the test; the shown text is printed to tell which links were
    // there.
    ADD_FAILURE() << "no link " << id << " in\n" << Shown();
  }
  // A document without an undo list counts as zero steps. Tests compare counts before and after an
  // action, so earlier steps do not matter.
  static int32_t Steps(TDoc& doc) { return DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0; }
  // Queues the answers for the message boxes to come, in order. An empty list is used where no box
  // is expected.
  static void Script(std::deque<int32_t> answers) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  static const std::vector<TShownMessage>& Messages() { return TMessageBoxScript::Instance().Shown(); }

  std::unique_ptr<TSectionPanel> Panel;
};

// With a single section there is no break before or after it, so the text starts at Page Settings
// and has no Breaks group at all.
TEST_F(SectionsPane, OneSectionIsDescribedWithoutBreaks) {
  TDoc& doc = OpenSections({});
  Show(doc);
  EXPECT_EQ(Panel->List()->Count(), 1);
  EXPECT_EQ(Panel->List()->ItemIndex(), 0);
  // The whole text is compared, blank lines included, since Group relies on the spacing between
  // groups. "[-]" marks an open group, while "[ ]" and "[x]" show options that are off and on.
  EXPECT_EQ(Shown(),
            "\n\n[-] Page Settings:\n"
            "Paper format: custom, 5.29 x 5.29 cm, portrait orientation. Change...\n"
            "Margins: left 0.53 cm, top 0.53 cm, right 0.53 cm, bottom 0.53 cm, header 0.26 cm, footer 0.26 cm. "
            "Change...\n\n"
            "[ ] Mirror margins in all the document sections\n\n"
            "\n[-] Column Settings:\n"
            "1 column. Change...\n\n"
            "\n[-] Page Numbering:\n"
            "Default number format: 1, 2, 3, 4, 5, ...; numbering continues from previous section. Change...\n\n"
            "\n[-] Line Numbers:\n"
            "No line numbers. Change...\n\n"
            "\n[-] Headers/Footers:\n"
            "No own Header. Create\n"
            "No own Even Page header. Create\n"
            "No own First Page header. Create\n"
            "No own Footer. Create\n"
            "No own Even Page footer. Create\n"
            "No own First Page footer. Create\n\n"
            "[ ] Different header and footer on the first page of Section 1\n"
            "[ ] Different headers/footers on odd and even pages in all the document sections\n\n"
            "\n[-] Footnotes/Endnotes:\n"
            "Footnote location: bottom of page; number format: 1, 2, 3, ...; footnote numbering starts at: 1; "
            "numbering continues from previous section. Change...\n"
            "Endnote location: end of document; number format: i, ii, iii, ...; endnote numbering starts at: i; "
            "numbering continues from previous section. Change...\n\n"
            "[ ] Suppress endnotes\n"
            "[x] Footnote separators in all the document sections\n"
            "[x] Endnote separators in all the document sections\n");
}

TEST_F(SectionsPane, ARunOfContinuousSectionsNamesItsFirstSection) {
  // Three breaks make four sections. The next-page break sets Section 1 apart, and the two
  // continuous breaks tie Sections 2, 3 and 4 into one run.
  TDoc& doc = OpenSections({sbNextPage, sbContinuous, sbContinuous});
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = nullptr;
  // Section 3 follows a continuous break and sits in the run that Section
  // 2 starts.
  const std::string third = Describe(doc, 2);
  EXPECT_EQ(Group(third, "Breaks"), "Breaks:\nContinuous section break before.\nContinuous section break after.");
  const std::string pages = Group(third, "Page Settings");
  // Section 3 keeps its own settings, yet its pages take those of Section 2, where the run begins.
  // The note has to name that section, not simply the first of the document.
  EXPECT_NE(pages.find("\n\nNote: The above settings are those of Section 3. Even so, the pages of Section 3 currently "
                       "display with the margins and page format of Section 2. This is because Section 3 is "
                       "separated from Section 2 by continuous section break(s). If you want the Section 3 pages to "
                       "display with their own individual settings, you need to change the type of section break "
                       "separating Section 3 from Section 2.\nClick here to change break type.\n"),
            std::string::npos)
      << pages;
  // For the same reason the group offers no header or footer links here, only the explanation and
  // the two options.
  EXPECT_EQ(Group(third, "Headers/Footers"),
            "Headers/Footers:\nThe document pages of Section 3 use headers and footers of previous section because "
            "Section 3 is separated from previous section by a Continuous Section Break.\n\n"
            "[ ] Different header and footer on the first page of Section 3\n"
            "[ ] Different headers/footers on odd and even pages in all the document sections");
  // The run's first section has no such note; the first section's break
  // group has no "before" line.
  EXPECT_EQ(Group(Describe(doc, 1), "Page Settings").find("Note:"), std::string::npos);
  EXPECT_EQ(Group(Describe(doc, 0), "Breaks"), "Breaks:\nNext page section break after.");
  // The section link of the note highlights the run's first section.
  Show(doc);
  // Index 2 is Section 3, whose note holds the link to follow.
  SetHighlightedSection(doc, 2);
  Panel->Refresh();
  // Section links are numbered from slSectionFirst by zero-based index, so + 1 leads to Section 2.
  // Both the stored choice and the list must move there.
  Click(slSectionFirst + 1);
  EXPECT_EQ(HighlightedSection(doc), 1);
  EXPECT_EQ(Panel->List()->ItemIndex(), 1);
}

TEST_F(SectionsPane, BottomAlignedFootnotesBeforeAContinuousBreakAreNoted) {
  TDoc& doc = OpenSections({sbContinuous});
  // The caret goes between "s" and "1" in the first paragraph, so the note belongs to Section 1,
  // before the continuous break.
  DocSelection(doc).PlaceCaretAt(MakePos(0, 1), 0);
  TInsertNote_Options note;
  note.Story = 1;
  DocState(doc).DoDataOperation(ocInsertNote, &note);
  DocSections(doc).UpdateSectionTable();
  // The notes below depend on this position, which the first test describes as "bottom of page".
  // If the default were different, the comparisons that follow would mean nothing.
  ASSERT_EQ(DocSections(doc).GetSection(0)->Footnotes.Position, 1);
  EXPECT_EQ(Group(Describe(doc, 0), "Breaks"),
            "Breaks:\nContinuous section break after.\nNote: Section 1 includes bottom-aligned footnotes on its last "
            "page. To avoid mixing footnotes from different sections on the same page, Section 2 will start on a new "
            "page despite the fact that a continuous section break precedes it.");
  // Both sides of the break carry the same note with the same section numbers, so it names the
  // pair and does not depend on which section is described.
  EXPECT_EQ(Group(Describe(doc, 1), "Breaks"),
            "Breaks:\nContinuous section break before.\nNote: Section 1 includes bottom-aligned footnotes on its last "
            "page. To avoid mixing footnotes from different sections on the same page, Section 2 will start on a new "
            "page despite the fact that a continuous section break precedes it.");
  // Footnotes beneath the text are not bottom-aligned.
  DocSections(doc).GetSection(0)->Footnotes.Position = 2;
  EXPECT_EQ(Group(Describe(doc, 1), "Breaks"), "Breaks:\nContinuous section break before.");
}

TEST_F(SectionsPane, GroupsFoldOneByOneAndAllTogether) {
  TDoc& doc = OpenSections({sbNextPage});
  Show(doc);
  // Group links are numbered in the order of the groups: Breaks is 0, Page Settings 1 and Column
  // Settings 2. Group 2 owns bit 2, so the mask loses 4 and becomes 0xfb.
  Click(slGroupFirst + 2);
  EXPECT_EQ(GeneralOptions.CBCats[0], 0xff & ~4);
  EXPECT_NE(Shown().find("[+] Column Settings\n"), std::string::npos);
  EXPECT_EQ(Shown().find("1 column."), std::string::npos);
  Panel->ExpandAll(false);
  EXPECT_EQ(GeneralOptions.CBCats[0], 0);
  // A folded group is reduced to its title without the colon, and nothing of its content or
  // options remains.
  EXPECT_EQ(Shown(),
            "\n\n[+] Breaks\n\n\n[+] Page Settings\n\n\n[+] Column Settings\n\n\n[+] Page Numbering\n\n\n[+] Line "
            "Numbers\n\n\n[+] Headers/Footers\n\n\n[+] Footnotes/Endnotes\n");
  Panel->ExpandAll(true);
  EXPECT_EQ(GeneralOptions.CBCats[0], 0xff);
  EXPECT_NE(Shown().find("1 column. Change..."), std::string::npos);
}

TEST_F(SectionsPane, TheHighlightedSectionFollowsTheCaretUntilChosenAndIsKeptPerDocument) {
  TDoc& doc = OpenSections({sbNextPage, sbNextPage});
  // Paragraph 1 is "s2". Nothing has been chosen yet, so the pane shows the section of the caret,
  // index 1.
  DocSelection(doc).PlaceCaretAt(MakePos(1, 0), 0);
  Show(doc);
  EXPECT_EQ(Panel->List()->ItemIndex(), 1);
  SetHighlightedSection(doc, 2);
  // The caret moves to Section 1, but a chosen section wins over the caret and the pane stays at
  // index 2.
  DocSelection(doc).PlaceCaretAt(MakePos(0, 0), 0);
  Panel->Refresh();
  EXPECT_EQ(Panel->List()->ItemIndex(), 2);
  EXPECT_EQ(Group(Shown(), "Breaks"), "Breaks:\nNext page section break before.");
  // Another document has its own; back again, the choice is there.
  TDoc& other = OpenInto("x", 500, 400, Doc2, Form2);
  Show(other);
  EXPECT_EQ(Panel->List()->Count(), 1);
  EXPECT_EQ(Panel->List()->ItemIndex(), 0);
  Show(doc);
  EXPECT_EQ(Panel->List()->ItemIndex(), 2);
  // The chosen section goes with its text: the caret's section again.
  SetHighlightedSection(doc, 1);
  // After this operation two sections are left and the chosen one is gone. The caret is still in
  // paragraph 0, so the pane falls back to index 0 and does not keep a stale choice.
  DocState(doc).DoRangeOperation(ocAssignSectionFormat, DocSections(doc).GetSection(1), DocSections(doc).GetSection(0));
  Panel->Refresh();
  EXPECT_EQ(Panel->List()->Count(), 2);
  EXPECT_EQ(Panel->List()->ItemIndex(), 0);
}

TEST_F(SectionsPane, AFirstPageOrEvenHeaderAsksToSwitchItsOptionOnFirst) {
  const struct {
    const char* Name;
    int Kind;
    const char* Question;
  } cases[] = {
      {"first page", hfFirstHeader,
       "You need to activate \"Different header and footer on the first page of Section 1\" before a First Page "
       "header can be created.\r\rWould you like Kestrane to activate this option for you?"},
      {"even page", hfEvenFooter,
       "You need to activate \"All the document sections have different headers/footers on odd and even pages\" "
       "before specific headers or footers can be created for odd or even pages.\r\rWould you like Kestrane to "
       "activate this option for you?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t answer : {idNo, idYes}) {
      // The two page breaks make three pages, so the section has both a first and an even page.
      // Without an even page the creation would be refused before any question, as the next test
      // shows.
      TDoc& doc = OpenSections({}, "{page}\nmore{page}\nlast");
      // Points to the option that the kind depends on, so the checks below read the same for both
      // cases.
      const uint8_t TPageParams::*option =
          c.Kind == hfFirstHeader ? &TPageParams::TitlePage : &TPageParams::OddEvenHeaders;
      Show(doc);
      const int32_t steps = Steps(doc);
      Script({answer});
      Click(HeaderFooterLinkId(c.Kind, hfaCreate));
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].Text, c.Question);
      // No box beyond the scripted one may appear: after a yes, the option and the header or
      // footer are made without asking again.
      EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
      TMessageBoxScript::Instance().End();
      const TSection& s = *DocSections(doc).GetSection(0);
      // A refusal must leave no trace: neither the option, nor an empty header or footer, nor an
      // undo step.
      if (answer == idNo) {
        EXPECT_EQ(s.PageParams.*option, 0);
        EXPECT_EQ(s.HeadersFooters[c.Kind], nullptr);
        EXPECT_EQ(Steps(doc), steps);
      } else {
        EXPECT_EQ(s.PageParams.*option, 1);
        ASSERT_NE(s.HeadersFooters[c.Kind], nullptr);
        EXPECT_TRUE(IsHeaderFooterEmpty(doc, s.HeadersFooters[c.Kind]));
        // The option, then the header or footer: two steps, undone in
        // turn.
        EXPECT_EQ(Steps(doc), steps + 2);
        // The step on top is the creation of the header or footer, and it too goes by the name of
        // section formatting.
        EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Last())->Name(), "format sections");
        EXPECT_NE(FirstPageShowing(doc, s.HeadersFooters[c.Kind]), -1);
        EXPECT_NE(Shown().find(c.Kind == hfFirstHeader ? "Blank First Page header. View / Edit or Delete"
                                                       : "Blank Even Page footer. View / Edit or Delete"),
                  std::string::npos)
            << Shown();
        // The first undo removes the header or footer and leaves the option on; the second
        // switches the option off. The section is looked up anew each time, so nothing relies on
        // the reference taken before the undo.
        DocUndo(doc).Undo();
        EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[c.Kind], nullptr);
        EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.*option, 1);
        DocUndo(doc).Undo();
        EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.*option, 0);
      }
      // Each round opens a new document, so the choice and the pane are dropped before the old one
      // is closed.
      SetHighlightedSection(doc, -1);
      Panel.reset();
      Close(Form, Doc);
    }
  }
}

TEST_F(SectionsPane, ACreationNoPageCouldShowIsRefusedWithoutAQuestion) {
  // One page: no even page belongs to the section.
  TDoc& doc = OpenSections({});
  Show(doc);
  const int32_t steps = Steps(doc);
  Script({idOK});
  // The check for a suitable page comes before the question about the option. The only box is the
  // refusal, and OddEvenHeaders stays off.
  Click(HeaderFooterLinkId(hfEvenHeader, hfaCreate));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text,
            "This Even Page header cannot be created because currently no page of the required type belongs to "
            "Section 1.\rPlease create the required page type for Section 1, and try again.");
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.OddEvenHeaders, 0);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfEvenHeader], nullptr);
  EXPECT_EQ(Steps(doc), steps);
}

TEST_F(SectionsPane, HeadersAreMadeCopiedViewedAndDeletedOneStepEach) {
  TDoc& doc = OpenSections({sbNextPage});
  Show(doc);
  // The first section's header, made empty in the "Header" style.
  SetHighlightedSection(doc, 0);
  Panel->Refresh();
  Script({});
  // A plain header depends on no option, so it is made without a question, unlike the first-page
  // and even-page kinds.
  Click(HeaderFooterLinkId(hfHeader, hfaCreate));
  EXPECT_TRUE(Messages().empty());
  TField* first = DocSections(doc).GetSection(0)->HeadersFooters[hfHeader];
  ASSERT_NE(first, nullptr);
  EXPECT_NE(Shown().find("Blank Header. View / Edit or Delete"), std::string::npos) << Shown();
  // The second section shows it and offers a copy of its own.
  SetHighlightedSection(doc, 1);
  Panel->Refresh();
  EXPECT_NE(Shown().find("Section 2 has no defined individual Header. The pages of Section 2 are currently using "
                         "the Header of Section 1. Create own Header for Section 2."),
            std::string::npos)
      << Shown();
  const int32_t steps = Steps(doc);
  // Section 2 inherits its header, so its link is the "create own" one. The result must be a
  // separate field, or editing it would change Section 1 as well.
  Click(HeaderFooterLinkId(hfHeader, hfaCreateOwn));
  TField* own = DocSections(doc).GetSection(1)->HeadersFooters[hfHeader];
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, first);
  EXPECT_EQ(Steps(doc), steps + 1);
  // Viewing edits it on the section's page.
  Click(HeaderFooterLinkId(hfHeader, hfaView));
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, own);
  // Editing takes place on the first page that shows this header, not on whichever page was in
  // view.
  EXPECT_EQ(DocSections(doc).EditedPage, FirstPageShowing(doc, own));
  // Deleting it leaves the editing; the section shows the first one again.
  Click(HeaderFooterLinkId(hfHeader, hfaDelete));
  // The header being edited is the one deleted, so the editing has to end with it; otherwise the
  // document would keep pointing to a header that is gone.
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
  EXPECT_EQ(DocSections(doc).GetSection(1)->HeadersFooters[hfHeader], nullptr);
  // HeadersFooters holds only what a section defines itself, while GetHeaderFooter also looks to
  // earlier sections. Hence the null above and Section 1's header here.
  EXPECT_EQ(DocSections(doc).GetHeaderFooter(1, hfHeader), first);
  DocUndo(doc).Undo();
  EXPECT_NE(DocSections(doc).GetSection(1)->HeadersFooters[hfHeader], nullptr);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SectionsPane, AHeaderNoPageUsesIsNotedAndCannotBeViewed) {
  TDoc& doc = OpenSections({});
  Show(doc);
  // A first-page header made, then its option switched off again.
  Script({idYes});
  Click(HeaderFooterLinkId(hfFirstHeader, hfaCreate));
  // Ending this script lets the next one count its messages from zero.
  TMessageBoxScript::Instance().End();
  // The link toggles. Creating the header switched the option on, so one click switches it off,
  // while the header itself is kept.
  Click(slFirstPage);
  ASSERT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 0);
  EXPECT_NE(Shown().find("Blank First Page header. View / Edit or Delete\nNote: currently, none of the document "
                         "pages use this header."),
            std::string::npos)
      << Shown();
  Script({idOK});
  // The View link stays active for a header that no page uses; the click is answered with an
  // explanation and editing does not start.
  Click(HeaderFooterLinkId(hfFirstHeader, hfaView));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text,
            "Currently, none of the document pages use this header. Accordingly, it cannot be viewed or edited in "
            "the document window.\r\rTo view or edit this header in the document window, please create the "
            "appropriate pages for Section 1, and try again. You might also need to adjust the settings at the "
            "bottom of the \"Section properties\" box.");
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
}

TEST_F(SectionsPane, OptionLinksChangeTheirSectionOrEverySectionAndNothingWhenReadOnly) {
  TDoc& doc = OpenSections({sbNextPage});
  Show(doc);
  SetHighlightedSection(doc, 1);
  Panel->Refresh();
  // The first-page option belongs to one section, so only the highlighted Section 2 changes.
  Click(slFirstPage);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 0);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.TitlePage, 1);
  // Odd and even pages, like mirrored margins below, are set for the whole document: a click made
  // from Section 2 reaches Section 1 too.
  Click(slOddEven);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.OddEvenHeaders, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.OddEvenHeaders, 1);
  Click(slMirrorMargins);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.MirrorMargins, 1);
  Click(slFootnoteSeparators);
  // The separators are kept with the document's notes, not with a section. Switching off those of
  // the footnotes leaves 2 here.
  EXPECT_EQ(DocNotes(doc).NoteSeparators, 2);
  EXPECT_NE(Shown().find("[ ] Footnote separators"), std::string::npos);
  // The odd-page kinds take their names once odd and even pages differ.
  EXPECT_NE(Shown().find("Odd Page header"), std::string::npos);

  const int32_t steps = Steps(doc);
  // In a read-only document the click brings up a single box, and neither the option nor the undo
  // list changes.
  DocCore(doc).SetMode(mfReadOnly, true);
  Script({idOK});
  Click(slNoEndnotes);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.NoEndnotes, 0);
  EXPECT_EQ(Steps(doc), steps);
  DocCore(doc).SetMode(mfReadOnly, false);
}

// Deleting a section takes its text and break; the last one gives its place
// to the one before, which keeps its own formatting; one undo step each.
TEST_F(SectionsPane, DeletingASectionTakesItsTextAndKeepsTheOthersFormatting) {
  // Deleted is a zero-based index; Left is the remaining text with "|" between paragraphs; Columns
  // holds the column counts expected in the sections that remain.
  struct TCase {
    int32_t Deleted;
    std::string Left;
    std::vector<int> Columns;
  };
  // The third case is the telling one: when Section 3 goes, Section 2 becomes the last and must
  // still have 2 columns, not take over the 3 of the deleted one.
  const TCase cases[] = {{0, "s2|s3", {2, 3}}, {1, "s1|s3", {1, 3}}, {2, "s1|s2", {1, 2}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Deleted);
    TDoc& doc = OpenSections({sbNextPage, sbContinuous});
    // Column counts 1, 2 and 3 label the sections, so it can be seen whose formatting survived.
    for (int32_t i = 0; i < 3; ++i) DocSections(doc).GetSection(i)->Props.ColumnCount = static_cast<int16_t>(i + 1);
    // Gives "s1|s2|s3" for the untouched document. Only printable ASCII is kept, so the characters
    // that stand for section breaks and other fields drop out. The document is read afresh on each
    // call.
    auto text = [&doc] {
      std::string all;
      for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
        if (p) all += "|";
        for (int32_t k = 0; k < DocCore(doc).GetParLength(p); ++k) {
          const char16_t ch = DocCore(doc).GetParChar(p, k);
          if (ch >= u' ' && ch < 0x7f) all += static_cast<char>(ch);
        }
      }
      return all;
    };
    const std::string before = text();
    const int32_t steps = Steps(doc);
    ASSERT_TRUE(DeleteSection(doc, c.Deleted));
    // The section table is brought up to date after the deletion, and again after the undo, before
    // sections are counted or looked up.
    DocSections(doc).UpdateSectionTable();
    EXPECT_EQ(text(), c.Left);
    ASSERT_EQ(DocSections(doc).SectionCount(), static_cast<int32_t>(c.Columns.size()));
    for (size_t i = 0; i < c.Columns.size(); ++i)
      EXPECT_EQ(DocSections(doc).GetSection(static_cast<int32_t>(i))->Props.ColumnCount, c.Columns[i]) << i;
    EXPECT_EQ(Steps(doc), steps + 1);
    DocUndo(doc).Undo();
    DocSections(doc).UpdateSectionTable();
    // One undo brings back the text, the number of sections and each section's own column count.
    EXPECT_EQ(text(), before);
    ASSERT_EQ(DocSections(doc).SectionCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(DocSections(doc).GetSection(i)->Props.ColumnCount, i + 1) << i;
    SetHighlightedSection(doc, -1);
    // The document is no longer the active one when it is closed, and the next round starts with
    // its own.
    SetActiveDoc(nullptr);
    Close(Form, Doc);
  }
  // A single section is never deleted.
  TDoc& one = OpenSections({});
  // The refusal is reported by the return value, and the document keeps its one section.
  EXPECT_FALSE(DeleteSection(one, 0));
  EXPECT_EQ(DocSections(one).SectionCount(), 1);
}

}  // namespace
