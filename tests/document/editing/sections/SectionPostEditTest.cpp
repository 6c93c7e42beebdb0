// Section operations leave their pagination and the sections pane's
// refresh to the post-edit work.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "foundation/seams/MainWindowService.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/ScopedSeam.h"

namespace {

// Stands in for the main window and keeps the flags it is sent, so that a test can look for the
// request to refresh the sections pane.
class TPendingWorkLog : public NullMainWindowService {
 public:
  void SetPendingWork(int flag) override { Flags.push_back(flag); }
  std::vector<int> Flags;
};

// LineBetween is the one member given a value to apply; the others hold the values that
// FormatSections leaves unchanged.
TSectionProps KeepAllBut(int32_t lineBetween) {
  TSectionProps r = DefaultSectionProps();
  r.BreakKind = 255;
  r.ColumnCount = INT32_MIN;
  r.EqualWidth = INT32_MIN;
  r.LineBetween = lineBetween;
  return r;
}

// Three sections: paragraph 0, paragraphs 1 and 2, paragraph 3; each
// paragraph fills one page of four lines.
TEST(SectionPostEdit, ChangesQueuePaginationFromTheirSectionAndRefreshTheSectionsPane) {
  struct TCase {
    const char* Name;
    std::function<void(TDoc&)> Edit;
    // Pages count from 0 and match the paragraph numbers here. A new break kind on paragraph 2
    // changes page 2, giving 1; a continuous break counts from its section's start at paragraph 1,
    // giving 0.
    int32_t FirstPage;  // the page before the first one changed
    bool Pane = true;   // the sections pane is asked to refresh
  };
  const TCase cases[] = {
      {"a break of another kind: from its paragraph", [](TDoc& d) { DocSections(d).ChangeSectBreak(2, sbOddPage); }, 1},
      {"a continuous break: from the section's start", [](TDoc& d) { DocSections(d).ChangeSectBreak(2, sbContinuous); },
       0},
      {"section formats: from the first section's start",
       [](TDoc& d) {
         TTextRange r{};
         MakeRange(r, 3, 0, 3, 1);
         DocSections(d).FormatSections(r, KeepAllBut(1));
       },
       2},
      {"headers and footers: from the section's start",
       [](TDoc& d) {
         // All entries start null, so the section is given a header container and no other kind.
         TField* containers[HeaderFooterCount] = {};
         containers[hfHeader] = DocFields(d).NewStoryField(fkHeaderFooter);
         DocSections(d).ChangeSectHeaders(DocSections(d).GetSection(2), containers);
       },
       2},
      {"joined sections: from the earlier one's start",
       [](TDoc& d) { DocSections(d).RemoveSectionBreak(DocSections(d).GetSection(2), DocSections(d).GetSection(1)); },
       0},
      {"note separators: from the first page", [](TDoc& d) { DocNotes(d).SetNoteSeparators(1); }, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeDocHost host;
    TLineLayoutService view;
    TPendingWorkLog log;
    // Declared after log and so destroyed before it, which keeps log alive while the seam exists.
    const TScopedSeam<TMainWindowService> seam(SetMainWindowService, GetMainWindowService, &log);
    // Paragraphs that end in a section break have one letter less, leaving room for the break
    // within the same four lines.
    TUndoTestDoc d(std::string(38, 'a') + "{S}\n" + std::string(39, 'b') + "\n" + std::string(38, 'c') + "{S}\n" +
                   std::string(39, 'd'));
    TDoc& doc = d.Doc();
    // Starting every section from sbNextPage makes both the odd-page and the continuous case a
    // real change.
    for (int i = 0; i < DocSections(doc).SectionCount(); ++i)
      DocSections(doc).GetSection(i)->Props.BreakKind = sbNextPage;
    view.EnsureParLaidOut(doc, DocCore(doc).ParCount() - 1);
    // The expected pages all rest on this layout, so the case stops here if the last paragraph
    // isn't on page 3.
    ASSERT_EQ(view.PageOfLine(doc, *DocCore(doc).GetLine(3, 0)), 3);
    ASSERT_NE(RunOperation(doc, [&] { c.Edit(doc); }), nullptr);
    EXPECT_EQ(DocState(doc).GetPostActions().FirstPage, c.FirstPage);
    // Only whether the refresh was asked for counts, not how often; the separators case must not
    // ask at all.
    EXPECT_EQ(std::count(log.Flags.begin(), log.Flags.end(), PendingWorkSectionsPane) != 0, c.Pane);
    // Undo queues the same work again.
    DocState(doc).GetPostActions().Reset();
    // Cleared together with the post actions, so that what follows comes from the undo and not
    // from the edit.
    log.Flags.clear();
    view.EnsureParLaidOut(doc, DocCore(doc).ParCount() - 1);
    DocUndo(doc).Undo();
    // Undo may start from an earlier page than the edit did, but the next check requires that it
    // queues some page.
    EXPECT_LE(DocState(doc).GetPostActions().FirstPage, c.FirstPage);
    EXPECT_NE(DocState(doc).GetPostActions().FirstPage, NoPostPage);
  }
}

}  // namespace
