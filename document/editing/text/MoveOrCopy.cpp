// Operation 18: text moved or copied inside its document (drag and drop
// made by a routine), through the same RTF or plain text a copy to the
// clipboard writes and the paste that reads it back.
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/text/EditFlags.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/Memory.h"

void TDocText::MoveOrCopyText(const TCompoundFragment* fragment, const TTextPos& start, const TTextPos& end,
                              const TTextPos& target, uint32_t flags) {
  TDoc& doc = Doc();
  TTextRange source{};
  // A source of several ranges travels as one text made of them all; it
  // is kept apart from the selection, which changes on the way.
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> several(nullptr, ReleaseFragment);
  if (fragment && fragment->Count() > 0 && !IsCaretFragment(fragment)) {
    if (fragment->Count() > 1) several.reset(CloneFragment(*fragment));
    source = *fragment->GetItem(0);
  } else {
    source.Start.Pos = start;
    source.End.Pos = end;
  }
  const bool move = (flags & mfMove) != 0;
  const bool plain = (flags & mfPlainText) != 0;
  std::string bytes;
  if (several) {
    DocSelection(doc).NormalizeFragment(*several);
    bool any = false;
    for (int32_t i = 0; i < several->Count(); ++i) {
      TTextRange r = *several->GetItem(i);
      if (ComparePos(r.Start.Pos, r.End.Pos) > 0) std::swap(r.Start.Pos, r.End.Pos);
      any |= ComparePos(r.Start.Pos, r.End.Pos) != 0;
      if (move && ComparePos(target, r.Start.Pos) >= 0 && ComparePos(target, r.End.Pos) <= 0) return;
    }
    if (!any) return;
    bytes = SeveralRangesRtf(doc, *several, plain);
  } else {
    if (ComparePos(source.Start.Pos, source.End.Pos) > 0) std::swap(source.Start.Pos, source.End.Pos);
    if (ComparePos(source.Start.Pos, source.End.Pos) == 0) return;
    if (move && ComparePos(target, source.Start.Pos) >= 0 && ComparePos(target, source.End.Pos) <= 0) return;
    bytes = ClipDocumentIo().Write(doc, source, plain ? cdText : cdRtf, -1, std::string());
  }
  if (bytes.empty()) return;
  if (move) {
    // A private bookmark keeps the target's place while the source goes.
    const std::u16string mark(1, u'\x01');
    DocSelection(doc).Selection->Reset();
    MakeRange(*DocSelection(doc).Selection->GetItem(0), target.Par, target.Offset, target.Par,
              GetParLength(target.Par) - 1);
    DocSelection(doc).Caret = TCaretPos{target, 0, 0};
    TField* bookmark = DocFields(doc).AddBookmark(mark);
    {
      TPushedMode userDeletion(*this, mfDeleteCellContents);
      DeleteSelection(several.get(), source.Start.Pos, source.End.Pos, flags & ~(mfMove | mfPlainText));
    }
    DocSelection(doc).Selection->Reset();
    if (bookmark && DocFields(doc).FindBookmark(mark) == bookmark) {
      DocSelection(doc).Caret = TCaretPos{DocFields(doc).GetFieldRangePtr(bookmark)->Start.Pos, 0, 0};
      DocFields(doc).RemoveBookmark(mark);
    }
  } else {
    DocSelection(doc).Selection->Reset();
    DocSelection(doc).Caret = TCaretPos{target, 0, 0};
  }
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                 DocSelection(doc).Caret.Pos.Offset);
  if (plain) {
    // UTF-16 units with CR LF breaks.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    InsertPlainText(text, DocSelection(doc).Caret.Pos, flags & ifSelectInserted);
    return;
  }
  TMemory memory;
  memory.AssignString(bytes);
  TPasteData paste;
  paste.Source = psRtfBlock;
  paste.Memory = &memory;
  paste.Mode = pmPaste;
  paste.Options = poAtCaret;
  PasteData(paste);
}
