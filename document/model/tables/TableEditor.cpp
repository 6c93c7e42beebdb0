#include "document/model/tables/TableEditor.h"

namespace {

NullTableEditor NullEditor;
TTableEditor* Editor = &NullEditor;

}  // namespace

void SetTableEditor(TTableEditor* editor) { Editor = editor ? editor : &NullEditor; }

TTableEditor& GetTableEditor() { return *Editor; }
