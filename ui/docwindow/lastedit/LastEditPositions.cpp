/*
 * Implements the edit place service over one static table shared by all documents. Entries name
 * their document by serial number, so a closed document shows up as a failed lookup instead of a
 * dangling pointer. Remember, Forget and ForgetIn write and blank entries, and TextMoved shifts
 * them as text changes. GoToLastEdit first tries the pending return from a navigation mark;
 * otherwise it drops stale entries, sorts the table and jumps to the next place after the caret,
 * wrapping to the first.
 */
#include "ui/docwindow/lastedit/LastEditPositions.h"

#include <utility>

#include "document/editing/fields/FieldOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/doc/EditPlaces.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/base/Clock.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TLastEditEntry g_table[LastEditCount];

// A paragraph out of range gives false, so Validate needs its own range test to drop such entries.
bool InHeaderFooter(TDoc& doc, const TCaretPos& pos) {
  return pos.Pos.Par >= 0 && pos.Pos.Par < DocCore(doc).ParCount() &&
         DocCore(doc).GetStoryOfPar(pos.Pos.Par) == stHeadersFooters;
}

// Empties the entries of closed documents, of paragraphs past the end and
// of headers and footers.
void Validate() {
  for (TLastEditEntry& e : g_table) {
    if (e.Doc == 0) continue;
    TDoc* doc = FindDocumentBySerial(e.Doc);
    if (!doc || e.Pos.Pos.Par < 0 || e.Pos.Pos.Par >= DocCore(*doc).ParCount() || InHeaderFooter(*doc, e.Pos)) e = {};
  }
}

// Shows the document with its caret at a place.
void GoTo(TDoc& doc, const TCaretPos& pos, bool restore) {
  SetActiveDoc(&doc);
  if (TDocForm* form = DocFormOf(&doc)) form->Show();
  if (restore)
    DocSelection(doc).RestoreCaret(pos, 0x10 | 4);
  else
    DocSelection(doc).SetCaret(pos, 0x10 | 4);
  if (TDocForm* form = DocFormOf(&doc)) {
    form->RecreateCaret();
    form->Invalidate();
  }
  GetMainWindowService().MarkUiDirty();
}

// After a jump to a fast-navigation mark, going back returns to where the
// first jump started: that document, its caret and its selection.  False
// when there is no such place (it is forgotten when its document closed).
bool ReturnFromNavigationMark() {
  const TFastNavReturn back = FastNavReturn();
  if (!back.Doc) return false;
  // The place is used up even if its document turns out to be closed; the copy in back stays
  // usable.
  ClearFastNavReturn();
  TDoc* doc = FindDocumentBySerial(back.Serial);
  // The stored pointer is only compared, not followed, until the serial lookup yields the same
  // document. A null result fails too, since back.Doc is not null here.
  if (doc != back.Doc) return false;
  ActivateDocWindow(*doc);
  SetActiveDoc(doc);
  {
    TPushedMode keepView(DocCore(*doc), mfKeepView);
    DocSelection(*doc).RestoreCaret(back.Caret, 0);
  }
  if (DocSelection(*doc).Selection && !back.Selection.empty()) {
    DocSelection(*doc).Selection->SetCount(0);
    for (const TTextRange& range : back.Selection) {
      // Ranges that no longer fit the text are left out.
      if (range.Start.Pos.Par >= DocCore(*doc).ParCount() || range.End.Pos.Par >= DocCore(*doc).ParCount()) continue;
      DocSelection(*doc).Selection->Insert(DocSelection(*doc).Selection->Count(), range);
    }
    // If every saved range was left out, the selection still needs one item, so an empty range is
    // put at the restored caret.
    if (DocSelection(*doc).Selection->Count() == 0) {
      DocSelection(*doc).Selection->Reset();
      MakeEmptyRange(*DocSelection(*doc).Selection->GetItem(0), DocSelection(*doc).Caret.Pos.Par,
                     DocSelection(*doc).Caret.Pos.Offset);
    }
  }
  DocSelection(*doc).SelectionChanged();
  {
    TPushedMode noUpdate(DocCore(*doc), mfNoWindowUpdate);
    DocSelection(*doc).ScrollCaretIntoView(1);
  }
  GetMainWindowService().MarkUiDirty();
  DocView(*doc).Repaint();
  if (TDocForm* form = DocFormOf(doc)) {
    form->RecreateCaret();
    form->Invalidate();
  }
  return true;
}

class TLastEditService : public TEditPlaceService {
 public:
  void Remember(TDoc& doc, const TCaretPos& pos) override {
    // Blanking an entry for the same place first keeps it from taking two slots and lets the new
    // entry carry a fresh time.
    Forget(doc, pos);
    if (InHeaderFooter(doc, pos)) return;
    Validate();
    int slot = -1;
    for (int i = LastEditCount - 1; i >= 0 && slot < 0; --i)
      if (g_table[i].Doc == 0) slot = i;
    // With now = 5 and an entry written at 0x7FFFFFFE, the masked difference below is 7 ticks, so
    // an entry from just before the wrap still counts as recent.
    const uint32_t now = GetTickCount() & 0x7FFFFFFF;
    if (slot < 0) {
      // The oldest entry by its age, which holds across the wrap of the
      // 31-bit tick; on equal ages the one with the higher index.
      auto age = [now](uint32_t time) { return (now - time) & 0x7FFFFFFF; };
      slot = LastEditCount - 1;
      for (int i = LastEditCount - 2; i >= 0; --i)
        if (age(g_table[i].Time) > age(g_table[slot].Time)) slot = i;
    }
    g_table[slot] = TLastEditEntry{DocState(doc).Serial, pos, now};
    g_table[slot].Pos.Page = 0;
  }

  void Forget(TDoc& doc, const TCaretPos& pos) override {
    for (TLastEditEntry& e : g_table)
      if (e.Doc == DocState(doc).Serial && e.Pos.Pos == pos.Pos) e = {};
  }

  void ForgetIn(TDoc& doc, const TCompoundFragment& fragment) override {
    for (TLastEditEntry& e : g_table)
      if (e.Doc == DocState(doc).Serial && PosInFragmentInclusive(e.Pos.Pos, fragment)) e = {};
  }

  void TextMoved(TDoc& doc, const TTextRange& deleted, const TTextRange& inserted) override {
    TCompoundFragment* f = nullptr;
    for (TLastEditEntry& e : g_table) {
      if (e.Doc != DocState(doc).Serial) continue;
      // The fragment is borrowed only once an entry of this document turns up, then reused for the
      // others and released after the loop.
      if (!f) f = AcquireFragment();
      f->Reset();
      TTextRange& r = *f->GetItem(0);
      // The place becomes an empty range so that ShiftForEdit can move it like any other text
      // position; only the position is written back, and the entry keeps its time.
      r.Start = r.End = e.Pos;
      f->ShiftForEdit(deleted, inserted);
      e.Pos.Pos = f->GetItem(0)->Start.Pos;
    }
    if (f) ReleaseFragment(f);
  }

  void GoToLastEdit(TDoc& doc) override {
    if (ReturnFromNavigationMark()) return;
    Validate();
    // In order of document and place, empty entries first.
    auto before = [](const TLastEditEntry& a, const TLastEditEntry& b) {
      if (a.Doc != b.Doc) return a.Doc < b.Doc;
      return ComparePos(a.Pos.Pos, b.Pos.Pos) < 0;
    };
    // Four passes of neighbour swaps are enough for five entries. The new slot order stays in the
    // table, which Remember tolerates because it judges age by Time.
    for (int pass = 0; pass < LastEditCount - 1; ++pass)
      for (int i = 0; i + 1 < LastEditCount; ++i)
        if (before(g_table[i + 1], g_table[i])) std::swap(g_table[i], g_table[i + 1]);
    // Edits can shift two entries onto one place. Blanking the lower one leaves a gap in the
    // sorted order, so the searches below skip empty entries.
    for (int i = LastEditCount - 1; i > 0; --i)
      if (g_table[i].Doc != 0 && g_table[i].Doc == g_table[i - 1].Doc && g_table[i].Pos.Pos == g_table[i - 1].Pos.Pos)
        g_table[i - 1] = {};
    const TLastEditEntry* target = nullptr;
    for (const TLastEditEntry& e : g_table) {
      if (e.Doc == 0) continue;
      // The test is strict, so a place at the caret itself is passed over. With the caret in
      // document 2 at paragraph 10 and entries at paragraphs 4 and 12, paragraph 12 is chosen;
      // from there, with no later document, the search wraps to 4.
      if (e.Doc > DocState(doc).Serial ||
          (e.Doc == DocState(doc).Serial && ComparePos(e.Pos.Pos, DocSelection(doc).Caret.Pos) > 0)) {
        target = &e;
        break;
      }
    }
    if (!target)
      for (const TLastEditEntry& e : g_table)
        if (e.Doc != 0) {
          target = &e;
          break;
        }
    TDoc* targetDoc = target ? FindDocumentBySerial(target->Doc) : nullptr;
    if (!targetDoc)
      GoTo(doc, DocSelection(doc).Caret, false);
    else
      GoTo(*targetDoc, target->Pos, true);
  }
};

}  // namespace

// Gives the live table, LastEditCount entries long, so writes through the pointer change what the
// service sees.
TLastEditEntry* LastEditTable() { return g_table; }

void ClearLastEditTable() {
  for (TLastEditEntry& e : g_table) e = {};
}

void RegisterLastEditPositions() {
  // Static, so the registered pointer stays valid after this function returns.
  static TLastEditService service;
  SetEditPlaceService(&service);
}
