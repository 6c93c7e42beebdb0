#include "ui/commands/editing/TypingCommands.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// Enter, Shift+Enter and Tab reach the target document as the breaks they
// type, each one undoable step.
TEST(TypingCommands, TypeTheirBreaksAtTheCaret) {
  InstallCommandFamilies();
  RegisterTypingCommands();
  struct TUnregister {
    ~TUnregister() {
      UnregisterTypingCommands();
      UninstallCommandFamilies();
    }
  } unregister;
  TTestDoc t("abcd");
  TDoc& doc = t.Doc();
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
  PushCommandTargetDoc(&doc);
  struct TPop {
    ~TPop() { PopCommandTargetDoc(); }
  } pop;
  for (TCommandId id : {3003, 3001, 3000}) {
    TCommandExecutor* executor = FindCommandExecutor(id);
    ASSERT_NE(executor, nullptr) << id;
    executor->Execute(id, nullptr);
  }
  EXPECT_EQ(FindCommandExecutor(3002), nullptr) << "a page break is not one of them";
  ASSERT_EQ(DocCore(doc).ParCount(), 2);
  EXPECT_EQ(DocCore(doc).GetParLength(0), 5);  // "ab", tab, line break, mark
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  // A read-only document is not changed; the user is told why.
  DocCore(doc).SetMode(mfReadOnly, true);
  TMessageBoxScript::Instance().Begin({idOK});
  FindCommandExecutor(3000)->Execute(3000, nullptr);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(DocCore(doc).ParCount(), 2);
}

}  // namespace
