/*
 * Executes the records for document properties, notes and replaced paragraph bytes. Most exchange
 * or flip state in place, so the inherited Redo can simply call Undo again; renumbering recomputes
 * instead. Most also mark what went stale, such as a page, a paragraph's lines or the field index.
 */
#include "document/editing/undo/StoryRecords.h"

#include <utility>

#include "document/editing/postedit/PostActions.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

void TChangeDocPropsOperation::Undo() {
  TDocProps& props = DocInfo(*Doc).Properties;
  // Saved first because the swap exchanges the whole structure, this part included.
  const TAutoDocProps kept = props.Auto;
  std::swap(props, Props);
  props.Auto = kept;
  DocInfo(*Doc).DocPropsChanged = true;
}

void TNoteSeparatorOperation::Undo() {
  std::swap(DocNotes(*Doc).NoteSeparators, Flags);
  DocState(*Doc).MarkPageDirty(0);
}

void TConvertNotesOperation::Undo() {
  for (TField* body : Bodies) {
    body->NoteClass = body->NoteClass == 1 ? 0 : 1;
    if (!body->Link) continue;
    const int32_t par = body->Link->Range.Start.Pos.Par;
    if (par >= 0 && par < DocCore(*Doc).ParCount()) DocCore(*Doc).GetPar(par)->TextChanged();
  }
  DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
}

void TRenumberNotesOperation::Undo() { (void)DocNotes(*Doc).RenumberNotes(); }

void TReplaceBytesOperation::Undo() {
  TPar& par = *DocCore(*Doc).GetPar(Par);
  TMemory& text = *par.Text;
  // Copied out before the deletion: with Length 6 and two stored bytes, the next execution finds
  // Length 2 and six bytes.
  std::string out(reinterpret_cast<const char*>(text.Data() + Byte), static_cast<size_t>(Length));
  text.DeleteBytes(Byte, Length);
  text.InsertBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Byte, static_cast<int32_t>(Bytes.size()));
  Length = static_cast<int32_t>(Bytes.size());
  Bytes = std::move(out);
  int32_t chars = 0;
  // An object code counts as one character, any other code as none.
  for (const uint8_t* p = text.Data(); p < text.Data() + text.Length(); p += ItemSizeAt(p))
    if (!IsCodeAt(p) || IsObjectCode(CodeAt(p))) ++chars;
  par.CharCount = chars;
  // Must come before FreeLines, while the paragraph still counts as placed.
  if (par.IsPlaced()) NoteParsChanged(*Doc, Par);
  par.TextChanged();
  par.FreeLines();
  DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
}
