/*
 * Holds the service through which line breaking asks about objects in paragraph text, and answers
 * two of its questions from the model's fields. Callers get the registered service, or a built-in
 * null one when none is set. Both kinds inherit the note reference and drop cap answers unless
 * they override them.
 */
#include "document/model/objects/LineObjectServices.h"

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
TLineObjectServices* gServices = nullptr;
}  // namespace

// In a note story charIndex is ignored: the scan starts at the paragraph's beginning, finds the
// note body's start mark and reads the number from the linked field. Elsewhere it runs from
// charIndex to the first end mark of a note reference.
std::u16string TLineObjectServices::GetNoteReferenceText(TPar& par, int32_t charIndex) {
  if (!par.Text) return {};
  const int story = par.Doc ? DocCore(*par.Doc).GetStoryOfPar(par.GetIndex()) : stMain;
  const bool inNotes = story == stFootnotes || story == stEndnotes;
  const uint8_t* data = par.Text->Data();
  const int32_t length = par.Text->Length();
  for (int32_t at = inNotes ? 0 : par.CharToOffset(charIndex); at < length; at += ItemSizeAt(data + at)) {
    const uint8_t* p = data + at;
    if (!IsCodeAt(p)) continue;
    const uint8_t code = CodeAt(p);
    if (code != (inNotes ? icFieldStart : icFieldEnd)) continue;
    const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    if (!f) continue;
    if (inNotes && f->Kind == fkNoteBody) return f->Link ? f->Link->Result : std::u16string();
    if (!inNotes && f->Kind == fkNoteReference) return f->Result;
  }
  return {};
}

bool TLineObjectServices::GetDropCap(TPar& par, int32_t& charCount, int32_t& height) {
  charCount = height = 0;
  if (!par.Doc || !(par.Flags & pfDropCap)) return false;
  const int32_t index = par.GetIndex();
  TField* field = DocFormats(*par.Doc).GetDropCapField(index);
  if (!field) return false;
  const TTextRange& range = *DocFields(*par.Doc).GetFieldRangePtr(field);
  // The offsets can be subtracted only within one paragraph, so a field ending in another one is
  // refused.
  if (range.End.Pos.Par != index) return false;
  charCount = range.End.Pos.Offset - range.Start.Pos.Offset;
  // The stored height is negative when usable: -900 gives 900, while zero or a positive value
  // makes the result false.
  height = -GetDropCapSettings(*field).Height;
  return charCount > 0 && height > 0;
}

TLineObjectServices& GetLineObjectServices() {
  static TNullLineObjectServices null;
  return gServices ? *gServices : null;
}

void SetLineObjectServices(TLineObjectServices* services) { gServices = services; }
KST_SEAM("LineObjectServices", [] { return gServices == nullptr; });
