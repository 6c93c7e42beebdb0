// The Styles pane in the running program shows the styles as the Style
// dialog does: under their based-on styles, or as a list by name when the
// dialog was switched to its list view.  A branch of the tree folds and
// unfolds by its box and by the keys, and each document keeps its own; a
// style dragged onto another one is based on it in one undo step, and the
// saved style sheet says so; the drops the tree refuses change nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/dialogs/styles/StyleListDialog.h"

namespace stylespanetreetest {

namespace {

constexpr int32_t kStylesPane = 4;

// Normal; Alpha based on Normal; Beta based on Alpha; Zeta on its own.  The
// first paragraph has the style given.
std::string TreeRtf(int32_t firstStyle) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Alpha;}"
         "{\\s2\\sbasedon1 Beta;}{\\s3 Zeta;}}\\pard\\s" +
         std::to_string(firstStyle) + " One\\par\\pard\\s3 Two\\par}";
}

// The point in the middle of a row's folding box; x is -1 when it has none.
TPoint FoldingBox(TStylePanel& panel, int32_t row) {
  const TRect r = panel.List()->ItemRect(row);
  for (int32_t x = r.Left; x < r.Right; ++x)
    if (panel.OnFoldingBox(row, x)) {
      int32_t right = x;
      while (right + 1 < r.Right && panel.OnFoldingBox(row, right + 1)) ++right;
      return TPoint{(x + right) / 2, (r.Top + r.Bottom) / 2};
    }
  return TPoint{-1, -1};
}

TPoint RowMiddle(const TListBox& list, int32_t row) {
  const TRect r = list.ItemRect(row);
  return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Drags the row of one style onto the row of another with the left button,
// as the mouse does; the cursor shown over the target before the release.
TCursor Drag(TListBox& list, int32_t from, int32_t to) {
  const TPoint a = RowMiddle(list, from), b = RowMiddle(list, to);
  SimulateMouseDown(&list, TMouseButton::mbLeft, a.X, a.Y);
  SimulateMouseMove(&list, a.X, a.Y + (b.Y > a.Y ? 3 : -3), ssLeft);
  SimulateMouseMove(&list, b.X, b.Y, ssLeft);
  const TCursor shown = list.Cursor();
  SimulateMouseUp(&list, TMouseButton::mbLeft, b.X, b.Y);
  return shown;
}

// The number after a control word inside the style sheet group that names
// a style ("" when missing).
std::string StyleSheetValue(const std::string& rtf, const std::string& name, const std::string& word) {
  const size_t at = rtf.find(" " + name + ";");
  if (at == std::string::npos) return {};
  const size_t open = rtf.rfind('{', at);
  const std::string group = rtf.substr(open, at - open);
  size_t w = group.find(word);
  // The word must be followed by its number (\s is not \sbasedon).
  while (w != std::string::npos && !std::isdigit(static_cast<unsigned char>(group[w + word.size()])))
    w = group.find(word, w + 1);
  if (w == std::string::npos) return {};
  size_t end = w + word.size();
  while (end < group.size() && std::isdigit(static_cast<unsigned char>(group[end]))) ++end;
  return group.substr(w + word.size(), end - w - word.size());
}

int32_t RowNamed(const TListBox& list, const std::string& name) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Items()[i] == name) return i;
  return -1;
}

TEST(StylesPaneTree, StylesShowUnderTheirBasesOrByNameInTheListView) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tree.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Alpha;}"
                 "{\\s2 Zeta;}}\\pard\\s1 One\\par\\pard\\s2 Two\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    GeneralOptions.Flags &= ~gfStyleListView;
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kStylesPane));
    kdr.Idle();
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    const TListBox& list = *panel->List();
    const int32_t normal = RowNamed(list, "Normal"), alpha = RowNamed(list, "Alpha"), zeta = RowNamed(list, "Zeta");
    ASSERT_GE(normal, 0);
    ASSERT_GE(alpha, 0);
    ASSERT_GE(zeta, 0);
    // Alpha, based on Normal, follows it; Zeta has no base and stands at
    // the top level after Normal's branch.
    EXPECT_LT(normal, alpha);
    EXPECT_LT(alpha, zeta);

    // The pane's "list" button: by name, the same style highlighted, and
    // the Style dialog's choice follows.
    const std::u16string highlighted = panel->HighlightedName();
    SimulateClick(panel->ListButton(), 3, 3);
    kdr.Idle();
    EXPECT_NE(GeneralOptions.Flags & gfStyleListView, 0u);
    EXPECT_LT(RowNamed(list, "Alpha"), RowNamed(list, "Normal")) << "by name";
    EXPECT_LT(RowNamed(list, "Normal"), RowNamed(list, "Zeta"));
    EXPECT_EQ(panel->HighlightedName(), highlighted);
    EXPECT_FALSE(panel->RowHasBranch(RowNamed(list, "Normal"))) << "no folding in the list";

    // Popup descriptions: over a row, its style described with its base;
    // switched off, none.
    auto* box = static_cast<TStylePanelListBox*>(panel->List());
    const TPoint alphaRow = RowMiddle(list, RowNamed(list, "Alpha"));
    TRect bound{};
    const uint32_t saved = GeneralOptions.Flags;
    GeneralOptions.Flags |= 0x800;
    const std::string hint = box->HintAt(alphaRow.X, alphaRow.Y, bound);
    EXPECT_NE(hint.find("Normal"), std::string::npos) << hint;
    EXPECT_EQ(bound, list.ItemRect(RowNamed(list, "Alpha")));
    GeneralOptions.Flags &= ~0x800u;
    EXPECT_EQ(box->HintAt(alphaRow.X, alphaRow.Y, bound), "");
    GeneralOptions.Flags = saved;
  }));
}

TEST(StylesPaneTree, ABranchFoldsByItsBoxAndByKeysAndEachDocumentKeepsItsOwn) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf"), second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, TreeRtf(1));
  WriteFileBytes(second, TreeRtf(1));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    GeneralOptions.Flags &= ~gfStyleListView;
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kStylesPane));
    kdr.Idle();
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->TreeButton()->Checked());
    TListBox& list = *panel->List();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The caret's style Alpha shows under its open base; its own branch is
    // folded, so Beta does not show.
    ASSERT_EQ(panel->HighlightedName(), u"Alpha");
    int32_t alpha = RowNamed(list, "Alpha");
    ASSERT_GE(alpha, 0);
    EXPECT_TRUE(panel->RowHasBranch(alpha));
    EXPECT_FALSE(panel->RowExpanded(alpha));
    EXPECT_EQ(RowNamed(list, "Beta"), -1);
    EXPECT_FALSE(panel->RowHasBranch(RowNamed(list, "Zeta")));

    // A click on the box opens the branch; the highlight stays.
    const TPoint box = FoldingBox(*panel, alpha);
    ASSERT_GE(box.X, 0);
    SimulateClick(&list, box.X, box.Y);
    kdr.Idle();
    EXPECT_EQ(RowNamed(list, "Beta"), alpha + 1);
    EXPECT_EQ(panel->HighlightedName(), u"Alpha");

    // Left folds the open branch, Right opens it again, a second Right
    // goes into it, Left goes back to the base.
    list.SetFocus();
    kdr.Idle();
    kdr.Key(VK_LEFT);
    kdr.Idle();
    EXPECT_EQ(RowNamed(list, "Beta"), -1);
    kdr.Key(VK_RIGHT);
    kdr.Idle();
    EXPECT_EQ(RowNamed(list, "Beta"), alpha + 1);
    kdr.Key(VK_RIGHT);
    kdr.Idle();
    EXPECT_EQ(panel->HighlightedName(), u"Beta");
    kdr.Key(VK_LEFT);
    kdr.Idle();
    EXPECT_EQ(panel->HighlightedName(), u"Alpha");

    // Folding Normal hides the highlighted Alpha: Normal takes the
    // highlight, and the branch stays folded.
    const int32_t normal = RowNamed(list, "Normal");
    const TPoint normalBox = FoldingBox(*panel, normal);
    SimulateClick(&list, normalBox.X, normalBox.Y);
    kdr.Idle();
    EXPECT_EQ(RowNamed(list, "Alpha"), -1);
    EXPECT_EQ(panel->HighlightedName(), u"Normal");
    kdr.Idle();
    EXPECT_EQ(RowNamed(list, "Alpha"), -1) << "a refresh does not open it again";

    // The other document has its own tree; coming back finds this one as
    // it was left.
    TDoc* other = nullptr;
    for (TDoc* d : kdr.OpenDocs())
      if (d != doc) other = d;
    ASSERT_NE(other, nullptr);
    GetOpenDocumentsService().ActivateDocument(*other);
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc(), other);
    EXPECT_EQ(panel->HighlightedName(), u"Alpha");
    EXPECT_GE(RowNamed(list, "Alpha"), 0);
    EXPECT_EQ(RowNamed(list, "Beta"), -1);
    GetOpenDocumentsService().ActivateDocument(*doc);
    kdr.Idle();
    EXPECT_EQ(RowNamed(list, "Alpha"), -1);
    EXPECT_EQ(panel->HighlightedName(), u"Normal");
  }));
}

TEST(StylesPaneTree, AStyleDroppedOntoAnotherIsBasedOnItInOneStepAndTheSavedSheetSaysSo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/drag.rtf");
  WriteFileBytes(path, TreeRtf(2));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    GeneralOptions.Flags &= ~gfStyleListView;
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kStylesPane));
    kdr.Idle();
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    TListBox& list = *panel->List();
    TDoc& doc = *kdr.ActiveDoc();
    const TStyleList& styles = *DocFormats(doc).Styles;
    const int32_t alpha = styles.FindByInternalName(u"Alpha"), beta = styles.FindByInternalName(u"Beta"),
                  zeta = styles.FindByInternalName(u"Zeta"), normal = styles.FindByInternalName(u"Normal");
    ASSERT_GE(beta, 0);
    ASSERT_GE(zeta, 0);
    ASSERT_EQ(styles.Style(beta)->BasedOn, alpha);
    // The caret's Beta opened Normal and Alpha.
    ASSERT_GE(RowNamed(list, "Beta"), 0);

    // Refused: a style onto a style based on it, onto its own base, and
    // the first style anywhere.  Nothing changes, no undo step.
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    EXPECT_EQ(Drag(list, RowNamed(list, "Alpha"), RowNamed(list, "Beta")), TCursor::crNoDrop);
    kdr.Idle();
    EXPECT_EQ(Drag(list, RowNamed(list, "Beta"), RowNamed(list, "Alpha")), TCursor::crNoDrop);
    kdr.Idle();
    EXPECT_EQ(Drag(list, RowNamed(list, "Normal"), RowNamed(list, "Zeta")), TCursor::crNoDrop);
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore);
    EXPECT_EQ(styles.Style(alpha)->BasedOn, normal);
    EXPECT_EQ(styles.Style(beta)->BasedOn, alpha);
    EXPECT_EQ(DocFormats(doc).Styles->Style(normal)->BasedOn, NoStyle);

    // Beta dropped onto Zeta: based on it, one step, still highlighted, and
    // now under Zeta in the tree.
    EXPECT_EQ(Drag(list, RowNamed(list, "Beta"), RowNamed(list, "Zeta")), TCursor::crDrag);
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1);
    EXPECT_EQ(DocFormats(doc).Styles->Style(beta)->BasedOn, zeta);
    EXPECT_EQ(panel->HighlightedName(), u"Beta");
    EXPECT_EQ(RowNamed(list, "Beta"), RowNamed(list, "Zeta") + 1);
    EXPECT_TRUE(list.Cursor() != TCursor::crNoDrop && list.Cursor() != TCursor::crDrag) << "the drag cursor went";

    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    const std::string zetaNumber = StyleSheetValue(saved, "Zeta", "\\s");
    ASSERT_FALSE(zetaNumber.empty()) << saved;
    EXPECT_EQ(StyleSheetValue(saved, "Beta", "\\sbasedon"), zetaNumber) << saved;

    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocFormats(doc).Styles->Style(DocFormats(doc).Styles->FindByInternalName(u"Beta"))->BasedOn,
              DocFormats(doc).Styles->FindByInternalName(u"Alpha"))
        << "one Ctrl+Z takes the drop back";
  }));
}

}  // namespace

}  // namespace stylespanetreetest
