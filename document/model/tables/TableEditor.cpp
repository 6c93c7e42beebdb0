/*
 * Holds the current table editor by plain pointer, so a registered editor must live until it is
 * replaced.
 */
#include "document/model/tables/TableEditor.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

NullTableEditor NullEditor;
TTableEditor* Editor = &NullEditor;

}  // namespace

void SetTableEditor(TTableEditor* editor) { Editor = editor ? editor : &NullEditor; }
KST_SEAM("TableEditor", [] { return Editor == &NullEditor; });

TTableEditor& GetTableEditor() { return *Editor; }
