// The Styles pane in the running program shows the styles as the Style
// dialog does: under their based-on styles, or as a list by name when the
// dialog was switched to its list view.
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/Options.h"
#include "platform/controls/ListBox.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/dialogs/styles/StyleListDialog.h"

namespace {

constexpr int32_t kStylesPane = 4;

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

    GeneralOptions.Flags |= gfStyleListView;
    panel->Refresh();
    EXPECT_LT(RowNamed(list, "Alpha"), RowNamed(list, "Normal")) << "by name";
    EXPECT_LT(RowNamed(list, "Normal"), RowNamed(list, "Zeta"));
  }));
}

}  // namespace
