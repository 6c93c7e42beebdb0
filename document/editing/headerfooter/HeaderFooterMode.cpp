// TDoc: entering, switching and leaving the editing of a header or footer,
// the containers that entering makes, and taking away the ones left empty.
#include "document/editing/headerfooter/HeaderFooterMode.h"

#include <algorithm>
#include <memory>

#include "document/editing/fields/FieldOperations.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/MainWindowService.h"

namespace {

THeaderFooterSession& Session(TDoc& doc) {
  if (!DocSections(doc).HeaderFooterSession)
    DocSections(doc).HeaderFooterSession = std::make_shared<THeaderFooterSession>();
  return *DocSections(doc).HeaderFooterSession;
}

// The page, laid out first when the pages do not reach it yet.
TPage* PageAt(TDoc& doc, int32_t page) {
  if (page < 0) return nullptr;
  if (page >= GetPageCount(doc)) GetDocViewService().Paginate(doc, GetPageCount(doc), page);
  return GetPage(doc, page);
}

// The section and slot that hold a container; false when no section holds
// it (its text left the document through undo or an edit).
bool FindContainer(TDoc& doc, const TField* container, int32_t& section, int& slot) {
  if (!container) return false;
  DocSections(doc).UpdateSectionTable();
  for (int32_t s = 0; s < DocSections(doc).SectionCount(); ++s)
    for (int k = 0; k < HeaderFooterCount; ++k)
      if (DocSections(doc).GetSection(s)->HeadersFooters[k] == container) {
        section = s;
        slot = k;
        return true;
      }
  return false;
}

void ClearSelectionQuietly(TDoc& doc) {
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                 DocSelection(doc).Caret.Pos.Offset);
}

// Ends an operation opened in the emergency scope: the caret goes back to
// where it was, the post-edit work runs keeping it there, and the step is
// committed.
void FinishOperation(TDoc& doc, TOperation* operation, const TCaretPos& caret) {
  DocState(doc).LeaveEmergencyScope();
  DocUndo(doc).EndOperation();
  DocSelection(doc).Caret = caret;
  ClearSelectionQuietly(doc);
  DocState(doc).SaveSelectionToPostActions();
  if (DocState(doc).Window) {
    TPushedMode keepCaret(DocCore(doc), mfKeepCaret);
    DocState(doc).ApplyPostActions();
  } else {
    DocState(doc).GetPostActions().Reset();
  }
  DocUndo(doc).CommitOperation(operation);
}

// The operation on the undo list with the id and its index; nil when gone.
TOperation* OperationById(TDoc& doc, int32_t id, int32_t& index) {
  if (!DocUndo(doc).UndoList || id == 0) return nullptr;
  for (int32_t i = DocUndo(doc).UndoList->Count(); i-- > 0;) {
    auto* operation = static_cast<TOperation*>(DocUndo(doc).UndoList->Items(i));
    if (operation->Id != id) continue;
    index = i;
    return operation;
  }
  return nullptr;
}

}  // namespace

// A new empty container in the slot of the section, in the slot's style:
// its field marks around one paragraph mark, appended to the header and
// footer story.  Runs inside an open operation.
TField* MakeContainer(TDoc& doc, int32_t sectionIndex, int slot) {
  TSection& section = *DocSections(doc).GetSection(sectionIndex);
  TField* container = DocFields(doc).NewStoryField(fkHeaderFooter);
  const int32_t handle = static_cast<int32_t>(container->Handle());
  std::unique_ptr<TMemory> text(NewMemory());
  AppendFormatCode(*text, icFieldStart, handle);
  AppendFormatCode(*text, icSpecialChar, chParMark);
  AppendFormatCode(*text, icFieldEnd, handle);
  AppendParBreakWithFormat(*text, GetDefaultParFormat());
  const int32_t end = DocCore(doc).StoryStart(stHeadersFooters) + DocCore(doc).StoryCounts[stHeadersFooters];
  (new TInsDelOperation(doc, stHeadersFooters, MakePos(end, 0), *text))->ExecuteAndRecord();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocFields(doc).RebuildFieldIndex();
  TField* containers[HeaderFooterCount];
  std::copy(section.HeadersFooters, section.HeadersFooters + HeaderFooterCount, containers);
  containers[slot] = container;
  DocSections(doc).ChangeSectHeaders(&section, containers);
  const int32_t builtIn = IsHeaderSlot(slot) ? bsHeader : bsFooter;
  DocFormats(doc).EnsureStyles({builtIn});
  const int32_t style = DocFormats(doc).Styles->FindByBuiltInId(builtIn);
  if (style >= 0) {
    TTextRange range;
    MakeRange(range, end, 0, end, 1);
    DocFormats(doc).ApplyStyle(nullptr, &range, style, true, nullptr, nullptr);
  }
  return container;
}

// Takes away a container that holds nothing: its slot is emptied and its
// paragraph leaves the story.  Runs inside an open operation.
void RemoveContainer(TDoc& doc, int32_t sectionIndex, int slot) {
  TSection& section = *DocSections(doc).GetSection(sectionIndex);
  TField* container = section.HeadersFooters[slot];
  TField* containers[HeaderFooterCount];
  std::copy(section.HeadersFooters, section.HeadersFooters + HeaderFooterCount, containers);
  containers[slot] = nullptr;
  DocSections(doc).ChangeSectHeaders(&section, containers);
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  const int32_t count = r.End.Pos.Par - r.Start.Pos.Par + 1;
  const int32_t end = DocCore(doc).StoryStart(stHeadersFooters) + DocCore(doc).StoryCounts[stHeadersFooters];
  if (r.End.Pos.Par + 1 < end) (new TMoveParsOperation(doc, r.Start.Pos.Par, count, end))->ExecuteAndRecord();
  (new TInsDelOperation(doc, stHeadersFooters, MakePos(end - count, 0), MakePos(end, 0)))->ExecuteAndRecord();
}

namespace {

// The containers that entering made and that are still empty go: the
// entering itself is undone and forgotten when nothing came after it,
// else they are taken away by one more step that goes with the last one.
void RemoveEmptyCreated(TDoc& doc) {
  THeaderFooterSession& session = Session(doc);
  std::vector<std::pair<int32_t, int>> empty;
  bool anyFilled = false;
  for (TField* container : session.Created) {
    int32_t section = -1;
    int slot = -1;
    if (!FindContainer(doc, container, section, slot)) continue;
    if (IsHeaderFooterEmpty(doc, container))
      empty.emplace_back(section, slot);
    else
      anyFilled = true;
  }
  int32_t index = -1;
  const TOperation* entering = OperationById(doc, session.CreatedBy, index);
  session.Created.clear();
  session.CreatedBy = 0;
  if (empty.empty()) return;
  if (!anyFilled && entering && index == DocUndo(doc).UndoIndex) {
    // Undone and forgotten, with the steps that could be redone after it
    // (they were made inside its containers).
    const TCaretPos caret = DocSelection(doc).Caret;
    DocUndo(doc).Undo(DocState(doc).Window != nullptr);
    DocUndo(doc).ClearRedoList();
    if (!DocState(doc).Window) DocSelection(doc).Caret = caret;
    return;
  }
  TOperation* operation = DocUndo(doc).BeginOperation(opnHeaderAndFooter);
  // Later sections first, so that the indexes of the ones before stay.
  std::sort(empty.begin(), empty.end(), [](const auto& a, const auto& b) { return a > b; });
  for (const auto& [section, slot] : empty) RemoveContainer(doc, section, slot);
  DocState(doc).SaveSelectionToPostActions();
  DocUndo(doc).EndOperation();
  if (operation->Count() == 0) {
    delete operation;
    return;
  }
  if (DocUndo(doc).UndoIndex >= 0) operation->Flags |= ofChained;
  if (DocState(doc).Window)
    DocState(doc).ApplyPostActions();
  else
    DocState(doc).GetPostActions().Reset();
  DocUndo(doc).CommitOperation(operation);
}

// Ends the editing: the page forgets the live layout of the container.
void DropEditedLayout(TDoc& doc) {
  if (TPage* page = GetPage(doc, DocSections(doc).EditedPage)) page->ClearEditedHeaderFooter();
  DocSections(doc).EditedHeaderFooter = nullptr;
}

void Leave(TDoc& doc, const TCaretPos* caret) {
  DocText(doc).FlushDeferredRefresh();
  ClearSelectionQuietly(doc);
  DropEditedLayout(doc);
  // Inside the post-edit work or an undo the caret is the edit's to set.
  if (DocCore(doc).Mode(mfApplyingPostActions) || DocCore(doc).Mode(mfUndoRedoRunning) ||
      DocCore(doc).Mode(mfOperationRunning))
    return;
  THeaderFooterSession& session = Session(doc);
  TCaretPos target = caret ? *caret : session.SavedCaret;
  RemoveEmptyCreated(doc);
  const int32_t mainEnd = std::max(DocCore(doc).GetStoryEnd(stMain), 0);
  if (target.Pos.Par < 0 || target.Pos.Par > mainEnd) target.Pos = MakePos(0, 0);
  target.Pos.Offset = std::clamp(target.Pos.Offset, 0, std::max(DocCore(doc).GetPar(target.Pos.Par)->CharCount - 1, 0));
  ClearSelectionQuietly(doc);
  DocSelection(doc).RestoreCaret(target, 4);
  DocProofing(doc).RestartSpelling();
  DocView(doc).Repaint();
  GetMainWindowService().MarkUiDirty();
}

}  // namespace

bool PageHeaderFooterSlot(TDoc& doc, int32_t page, bool footer, int32_t& section, int& slot) {
  TPage* p = PageAt(doc, page);
  if (!p) return false;
  TSection* s = p->Section ? p->Section : DocSections(doc).GetSectionOfPage(page);
  if (!s) return false;
  const TPage* before = page > 0 ? GetPage(doc, page - 1) : nullptr;
  const bool first = !before || before->Section != p->Section;
  section = s->Index;
  slot = PageHeaderFooterSlot(s->PageParams, first, page, footer);
  return true;
}

TField* PageHeaderFooter(TDoc& doc, int32_t page, bool footer) {
  int32_t section = -1;
  int slot = -1;
  if (!PageHeaderFooterSlot(doc, page, footer, section, slot)) return nullptr;
  return DocSections(doc).GetHeaderFooter(section, slot);
}

bool IsHeaderFooterEmpty(TDoc& doc, TField* container) {
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  if (r.Start.Pos.Par != r.End.Pos.Par) return false;
  const TPar* par = DocCore(doc).GetPar(r.Start.Pos.Par);
  return par && par->CharCount <= 1;
}

bool EditingFooter(TDoc& doc) {
  int32_t section = -1;
  int slot = -1;
  return FindContainer(doc, DocSections(doc).EditedHeaderFooter, section, slot) && !IsHeaderSlot(slot);
}

bool EditPageHeaderFooter(TDoc& doc, int32_t page, bool footer) {
  int32_t section = -1;
  int slot = -1;
  if (!PageHeaderFooterSlot(doc, page, footer, section, slot)) return false;
  THeaderFooterSession& session = Session(doc);
  if (!DocSections(doc).EditedHeaderFooter) {
    DocText(doc).FlushDeferredRefresh();
    session.SavedCaret = DocSelection(doc).Caret;
    session.Created.clear();
    session.CreatedBy = 0;
  }
  TField* container = DocSections(doc).GetHeaderFooter(section, slot);
  if (!container) {
    // The first section gets the container, so that every section after
    // it shows it too until one has its own.
    const TCaretPos caret = DocSelection(doc).Caret;
    TOperation* operation = DocUndo(doc).BeginOperation(opnHeaderAndFooter);
    DocState(doc).EnterEmergencyScope();
    container = MakeContainer(doc, 0, slot);
    FinishOperation(doc, operation, caret);
    if (!DocState(doc).Window) GetDocViewService().Paginate(doc, 0, page);
    session.Created.push_back(container);
    session.CreatedBy = operation->Id;
    DocSections(doc).EnterHeaderFooter(container, page);
    // Redone, the step comes back with the editing it began.
    operation->HeaderFooterAfter = DocSections(doc).EditedHeaderFooter;
    operation->CaretAfter = DocSelection(doc).Caret;
    return true;
  }
  DocSections(doc).EnterHeaderFooter(container, page);
  return DocSections(doc).EditedHeaderFooter == container;
}

bool SwitchHeaderFooter(TDoc& doc) {
  if (!DocSections(doc).EditedHeaderFooter) return false;
  return EditPageHeaderFooter(doc, DocSections(doc).EditedPage, !EditingFooter(doc));
}

bool ShowNextHeaderFooter(TDoc& doc, bool forward) {
  if (!DocSections(doc).EditedHeaderFooter) return false;
  const bool footer = EditingFooter(doc);
  TField* edited = DocSections(doc).EditedHeaderFooter;
  const int32_t count = GetPageCount(doc);
  for (int32_t page = DocSections(doc).EditedPage + (forward ? 1 : -1); page >= 0; page += forward ? 1 : -1) {
    if (forward && page >= GetPageCount(doc)) {
      GetDocViewService().Paginate(doc, page, page);
      if (page >= GetPageCount(doc)) break;
    }
    TField* shown = PageHeaderFooter(doc, page, footer);
    if (!shown || shown == edited) continue;
    DocSections(doc).EnterHeaderFooter(shown, page);
    return true;
  }
  (void)count;
  return false;
}

namespace {

// The odd, even and first-page slots of the kind.
// The operation name "Page Numbers".
constexpr uint8_t opnPageNumbers = 52;

constexpr int kNumberSlots[2][3] = {{hfHeader, hfEvenHeader, hfFirstHeader}, {hfFooter, hfEvenFooter, hfFirstFooter}};

// The paragraph holds a page number and nothing else: a PAGE field from its
// first character to its last.
bool HoldsOnlyPageNumber(TDoc& doc, int32_t par, const TTextRange& container) {
  const TPar* p = DocCore(doc).GetPar(par);
  const int32_t first = par == container.Start.Pos.Par ? container.Start.Pos.Offset : 0;
  if (!p || p->CharCount - first <= 1) return true;
  for (TField* f : DocFields(doc).GetFieldsInRange(TTextRange{{MakePos(par, first)}, {MakePos(par, p->CharCount - 1)}}))
    if (f->Kind == fkField && f->TypeId == ftPage && f->Range.Start.Pos == MakePos(par, first) &&
        f->Range.End.Pos.Par == par && f->Range.End.Pos.Offset >= p->CharCount - 1)
      return true;
  return false;
}

// Empties every paragraph of the container that holds more than its mark.
void EmptyContainer(TDoc& doc, TField* container) {
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  for (int32_t par = r.End.Pos.Par; par >= r.Start.Pos.Par; --par) {
    const int32_t first = par == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
    const int32_t last = DocCore(doc).GetPar(par)->CharCount - 1;
    if (last > first) DocText(doc).DeleteSelection(nullptr, MakePos(par, first), MakePos(par, last), 0);
  }
}

// A PAGE field at the container's start, its paragraphs aligned.
void PutPageNumber(TDoc& doc, TField* container, int32_t alignment) {
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  DocSelection(doc).Caret = TCaretPos{r.Start.Pos, 0, 0};
  ClearSelectionQuietly(doc);
  DocFields(doc).InsertField(ftPage, u"");
  DocFields(doc).GetFieldRange(container, r);
  TParFormat changes = UndefinedParFormat();
  ParFormatSetProp(changes, ppAlignment, alignment);
  DocFormats(doc).FormatParagraphs(nullptr, &r, changes);
}

}  // namespace

bool HeaderFootersHoldOnlyPageNumbers(TDoc& doc, bool footer) {
  DocSections(doc).UpdateSectionTable();
  for (int32_t s = 0; s < DocSections(doc).SectionCount(); ++s)
    for (int slot : kNumberSlots[footer ? 1 : 0]) {
      TField* container = DocSections(doc).GetSection(s)->HeadersFooters[slot];
      if (!container) continue;
      TTextRange r;
      DocFields(doc).GetFieldRange(container, r);
      for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par; ++par)
        if (!HoldsOnlyPageNumber(doc, par, r)) return false;
    }
  return true;
}

bool InsertPageNumbers(TDoc& doc, uint8_t position, uint8_t alignment, bool firstPage) {
  const bool footer = position == 1;
  if (!HeaderFootersHoldOnlyPageNumbers(doc, footer)) return false;
  if (DocSections(doc).EditedHeaderFooter) DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  DocText(doc).FlushDeferredRefresh();
  const TCaretPos caret = DocSelection(doc).Caret;
  const bool mirrored = alignment == 3 || alignment == 4;
  const int* slots = kNumberSlots[footer ? 1 : 0];
  TOperation* operation = DocUndo(doc).BeginOperation(opnPageNumbers);
  DocState(doc).EnterEmergencyScope();
  // Inside and outside numbers differ between odd and even pages; a first
  // page without a number differs from the others.
  TPageParams changes;
  PageParamsClear(changes);
  if (mirrored) changes.OddEvenHeaders = 1;
  if (!firstPage) changes.TitlePage = 1;
  if (mirrored || !firstPage) {
    TTextRange main;
    DocText(doc).GetMainTextRange(main);
    DocFormats(doc).ChangePageParams(changes, &main);
  }
  // The first section gets the containers it lacks, so that every section
  // without its own shows them.
  for (int k = 0; k < 3; ++k) {
    if (k == 2 && (mirrored || !firstPage)) continue;
    if (!DocSections(doc).GetSection(0)->HeadersFooters[slots[k]]) MakeContainer(doc, 0, slots[k]);
  }
  for (int32_t s = DocSections(doc).SectionCount() - 1; s >= 0; --s) {
    for (int k = 0; k < 3; ++k)
      if (TField* container = DocSections(doc).GetSection(s)->HeadersFooters[slots[k]]) EmptyContainer(doc, container);
    // Odd pages, even pages, the first page: inside is left on odd pages
    // and right on even ones, outside the reverse.
    const int32_t odd = alignment == 3 ? 0 : (alignment == 4 ? 2 : alignment);
    const int32_t even = alignment == 3 ? 2 : (alignment == 4 ? 0 : alignment);
    const int32_t align[3] = {odd, even, mirrored || !firstPage ? -1 : alignment};
    for (int k = 0; k < 3; ++k)
      if (TField* container = DocSections(doc).GetSection(s)->HeadersFooters[slots[k]]; container && align[k] >= 0)
        PutPageNumber(doc, container, align[k]);
  }
  FinishOperation(doc, operation, caret);
  return true;
}

void ResumeHeaderFooterOnRedo(TDoc& doc, const TOperation& operation) {
  if (DocSections(doc).EditedHeaderFooter || operation.NameIndex != opnHeaderAndFooter || !operation.HeaderFooterAfter)
    return;
  int32_t section = -1;
  int slot = -1;
  if (!FindContainer(doc, operation.HeaderFooterAfter, section, slot)) return;
  THeaderFooterSession& session = Session(doc);
  session.SavedCaret = operation.CaretBefore;
  session.Created = {operation.HeaderFooterAfter};
  session.CreatedBy = operation.Id;
  DocSections(doc).EditedHeaderFooter = operation.HeaderFooterAfter;
  DocSections(doc).EditedPage = session.LastPage;
}

void TDocSections::ToggleHeaderFooterEditing(TField* container, int32_t page, const TCaretPos* caret) {
  TDoc& doc = Doc();
  DocText(doc).FlushDeferredRefresh();
  if (EditedHeaderFooter) {
    Leave(doc, caret);
    return;
  }
  if (!container) {
    (void)EditPageHeaderFooter(doc, std::max(DocSelection(doc).Caret.Page, 0), false);
    return;
  }
  THeaderFooterSession& session = Session(doc);
  session.SavedCaret = DocSelection(doc).Caret;
  session.Created.clear();
  session.CreatedBy = 0;
  EnterHeaderFooter(container, page);
}

void TDocSections::EnterHeaderFooter(TField* container, int32_t page) {
  TDoc& doc = Doc();
  if (!container) {
    (void)EditPageHeaderFooter(doc, std::max(EditedHeaderFooter ? EditedPage : DocSelection(doc).Caret.Page, 0), false);
    return;
  }
  DocText(doc).FlushDeferredRefresh();
  TPushedMode quiet(*this, mfInterfaceRefresh, false);
  if (EditedHeaderFooter) DropEditedLayout(doc);
  TPage* p = PageAt(doc, page);
  if (p && p->HeaderShown != container && p->FooterShown != container) {
    // A container just made: the pages up to this one are laid out again.
    GetDocViewService().Paginate(doc, 0, page);
    p = GetPage(doc, page);
  }
  if (!p || (p->HeaderShown != container && p->FooterShown != container)) return;
  ClearFastNavReturn();
  EditedHeaderFooter = container;
  EditedPage = page;
  Session(doc).LastPage = page;
  RelayoutHeaderFooter(*p, container);
  DocProofing(doc).RestartSpelling();
  DocView(doc).RequestSpotlightCentering();
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  DocSelection(doc).Caret = TCaretPos{r.Start.Pos, page, 0};
  ClearSelectionQuietly(doc);
  DocSelection(doc).PlaceCaret(r.Start.Pos.Par, r.Start.Pos.Offset, 0, 4);
  DocView(doc).Repaint();
  GetMainWindowService().MarkUiDirty();
}

void TDocSections::RevalidateHeaderFooter(int32_t caretPar) {
  TDoc& doc = Doc();
  if (!EditedHeaderFooter) return;
  int32_t section = -1;
  int slot = -1;
  TPage* page = EditedPage < GetPageCount(doc) ? GetPage(doc, EditedPage) : nullptr;
  if (page && caretPar >= 0 && caretPar < DocCore(doc).ParCount() &&
      DocCore(doc).GetStoryOfPar(caretPar) == stHeadersFooters) {
    // A caret left in a container that is not edited would have no place:
    // the editing follows it on the page, or ends.
    TField* holder = DocFields(doc).FindFieldOfKindAt(MakeParStartPos(caretPar), fkHeaderFooter);
    if (holder && holder != EditedHeaderFooter) {
      DropEditedLayout(doc);
      if (page->HeaderShown != holder && page->FooterShown != holder) return;
      EditedHeaderFooter = holder;
    }
  }
  if (!page || !FindContainer(doc, EditedHeaderFooter, section, slot) ||
      (page->HeaderShown != EditedHeaderFooter && page->FooterShown != EditedHeaderFooter)) {
    // The page no longer shows it: the editing ends quietly.
    DropEditedLayout(doc);
    return;
  }
  RelayoutHeaderFooter(*page, EditedHeaderFooter);
  GetMainWindowService().MarkUiDirty();
}
