// The change of a document's hyphenation settings: one undoable step named
// "Hyphenation".
#include <gtest/gtest.h>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

TEST(HyphRecords, TheSettingsChangeAsOneStepThatUndoAndRedoExchange) {
  TInstalledTableEditor editor;
  TFakeDocHost host;
  TLineLayoutService view;
  TTestDoc t("first\nsecond");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // This must be a copy, not a reference, because the operation changes the settings and the undo
  // check below needs the old values.
  const THyphSettings before = DocFormats(doc).HyphSettings;
  EXPECT_EQ(before, (THyphSettings{0, 1, 360, 0}));
  // All four values differ from the initial 0, 1, 360, 0, so a field that the operation, undo or
  // redo failed to carry over would break a comparison.
  THyphSettings changed{1, 0, 720, 3};
  DocState(doc).DoDataOperation(ocSetHyphenationOptions, &changed);
  EXPECT_EQ(DocFormats(doc).HyphSettings, changed);
  // ASSERT rather than EXPECT, because the lines below dereference the list and read its item 0.
  ASSERT_NE(DocUndo(doc).UndoList, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "Hyphenation");
  // The settings change must leave the text of both paragraphs as it was.
  EXPECT_EQ(t.DescribeAll(), "first\nsecond");
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFormats(doc).HyphSettings, before);
  DocUndo(doc).Redo();
  EXPECT_EQ(DocFormats(doc).HyphSettings, changed);
}
