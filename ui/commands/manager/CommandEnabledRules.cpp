#include "ui/commands/manager/CommandEnabledRules.h"

#include <algorithm>
#include <vector>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/Document.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/shapes/Shape.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "foundation/files/FileUtils.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/objects/PictureTargets.h"

// Shared with the checked rules.
bool HasLockedFragments(TDoc& doc) {
  const TCompoundFragment& locked = doc.GetLockedRanges();
  for (int32_t i = 0; i < locked.Count(); ++i) {
    const TTextRange& r = *locked.GetItem(i);
    if (!(r.Start.Pos == r.End.Pos)) return true;
  }
  return false;
}

// The rows of the selection or the caret, in order (each once).
std::vector<TTableRow*> SelectedTableRows(TDoc& doc) {
  std::vector<TTableRow*> rows;
  const TTextRange span = doc.HasSelection() ? doc.Selection->GetSpan() : TTextRange{doc.Caret, doc.Caret};
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p) {
    if (!doc.IsTablePar(p)) continue;
    const int32_t end = doc.GetRowEndPar(p);
    if (TTableRow* row = doc.GetTableRow(end)) rows.push_back(row);
    p = std::max(p, end);
  }
  return rows;
}

namespace {

// Field type ids of tables of contents and indexes.
// "FS_GUI" bits: what full-screen mode keeps.
constexpr uint32_t fsToolbars = 2, fsRulers = 4, fsScrollBars = 8, fsControlBoard = 0x10, fsDocumentBar = 0x20,
                   fsStatusBar = 0x40;
// View "Flags": the document bar hides itself with fewer than two documents.
constexpr uint32_t vfDocBarSingleHidden = 0x100;
// Edit "Flags": format the word at the caret without a selection.
constexpr uint32_t efFormatWithoutSelection = 0x80;

bool Refuse(uint8_t reason) {
  SetUnavailableReason(reason);
  return false;
}

TCommandHost& Host() { return GetCommandHost(); }
TDoc* Doc() { return GetCommandTargetDoc(); }

// The gates of the rule tables: each answers true to go on and leaves its
// reason when it refuses.
bool NeedDoc() { return Doc() != nullptr || Refuse(urNoDocument); }
bool Free() { return !AreObjectsSelected(); }
bool NotBrush() { return !IsFormatBrushOn() || Refuse(urFormatBrush); }
bool NotHf() { return !Doc()->EditedHeaderFooter || Refuse(urHeaderFooter); }
bool NotesF2() { return !GetSelectionFact(2) || Refuse(urNotes); }
bool RowsF4() { return !GetSelectionFact(4) || Refuse(urRowEnds); }
bool RowEndF8() { return !GetSelectionFact(8) || Refuse(urRowEnds); }
bool TableF9() { return GetSelectionFact(9) || Refuse(urNoTable); }
bool PrintLayout() { return Doc()->ViewMode == vmPrintLayout || Refuse(urNotPrintLayout); }
bool NoPreview() { return !Doc()->PrintPreview || Refuse(urPrintPreview); }
bool NoDraftWrap() { return Doc()->ViewMode != vmDraftWrapped || Refuse(urDraftWrap); }
bool HasSelection() { return Doc()->HasSelection() || Refuse(urNothingSelected); }
bool OneRangeOrF6() { return Doc()->Selection->Count() <= 1 || GetSelectionFact(6) || Refuse(11); }
// In full-screen mode only the elements "FS_GUI" keeps are allowed.
bool FullScreenAllows(uint32_t element, bool withReason) {
  if (!Host().IsFullScreen() || (ViewOptions.FS_GUI & element)) return true;
  return withReason ? Refuse(urFullScreen) : false;
}

int OpenDocuments() { return std::max(Host().OpenDocumentCount(), GetActiveDoc() ? 1 : 0); }

bool IsVedovoRuda(const TDoc* doc) { return doc && Host().IsVedovoRuda(doc); }

// The selected range of the document, or the caret as an empty range.
TTextRange SelectionSpan(const TDoc& doc) {
  if (doc.HasSelection()) return doc.Selection->GetSpan();
  TTextRange r{};
  r.Start = r.End = doc.Caret;
  return r;
}

}  // namespace

// What the selection touches: the fields of a kind and type that overlap
// it (or enclose the caret).
std::vector<TField*> TouchedFields(TDoc& doc, uint8_t kind, uint8_t typeId) {
  std::vector<TField*> list;
  const TTextRange span = SelectionSpan(doc);
  if (doc.HasSelection()) {
    doc.CollectFields(doc.Selection, nullptr, list, typeId, kind);
  } else {
    doc.CollectFields(nullptr, &span, list, typeId, kind);
  }
  return list;
}

// The touched notes: 0 footnotes, 1 endnotes.  A note reference in the
// selection counts, and so does the note whose text holds the caret or the
// selection's start.
void TouchedNotes(TDoc& doc, int& footnotes, int& endnotes) {
  footnotes = endnotes = 0;
  std::vector<TField*> seen;
  auto count = [&](TField* body) {
    if (!body || std::find(seen.begin(), seen.end(), body) != seen.end()) return;
    seen.push_back(body);
    (body->NoteClass == 1 ? endnotes : footnotes)++;
  };
  for (TField* reference : TouchedFields(doc, fkNoteReference, 255)) count(reference->Link);
  count(doc.FindFieldOfKindAt(SelectionSpan(doc).Start.Pos, fkNoteBody));
}

namespace {

bool FormatCopied(bool paragraph) {
  const TFormatBrush& brush = GetFormatBrush();
  if (paragraph) return ParFormatBrush().Valid != 0 || !ParFormatIsEmpty(brush.ParFormat);
  for (int i = 0; i < CharPropCount; ++i)
    if (brush.CharFormat[i] != UndefinedProp) return true;
  return false;
}

// ---------------------------------------------------------------- document questions

bool HasFileOnDisk(TDoc& doc) { return !doc.Mode(mfNeverSaved) && FileExists(doc.GetFilePath()); }

int32_t ParProp(TDoc& doc, int32_t par, int prop) { return ParFormatGetProp(doc.GetPar(par)->Format, prop); }

bool SpanHasTables(TDoc& doc, const TTextRange& span) {
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
    if (doc.IsTablePar(p)) return true;
  return false;
}

bool SpanHasCollapsedHeadings(TDoc& doc, const TTextRange& span) {
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
    if (ParProp(doc, p, ppCollapsed) > 0) return true;
  return false;
}

char16_t FirstChar(TDoc& doc, int32_t par) {
  TParText text(*doc.GetPar(par));
  return text.Text[0];
}

bool HasIndexEntries(TDoc& doc) {
  for (int32_t i = 0; i < doc.FieldCount(); ++i)
    if (doc.GetField(i)->IsIndexEntry()) return true;
  return false;
}

// A selected range that equals no locked fragment.
bool SelectionHasUnlockedRange(TDoc& doc) {
  const TCompoundFragment& locked = doc.GetLockedRanges();
  for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
    const TTextRange& r = *doc.Selection->GetItem(i);
    bool equal = false;
    for (int32_t j = 0; j < locked.Count() && !equal; ++j) {
      const TTextRange& l = *locked.GetItem(j);
      equal = l.Start.Pos == r.Start.Pos && l.End.Pos == r.End.Pos;
    }
    if (!equal) return true;
  }
  return false;
}

// A heading of the main text (outline level 0 to 8) whose collapsed state
// is the one the command changes; for the commands of the selection, one
// among the paragraphs the selection touches.
bool HeadingWithCollapseState(TDoc& doc, bool collapsed, bool inSelection) {
  int32_t first = doc.GetStoryStart(stMain), last = doc.GetStoryEnd(stMain) - 1;
  if (inSelection) {
    const TTextRange span = SelectionSpan(doc);
    first = std::max(first, span.Start.Pos.Par);
    last = std::min(last, span.End.Pos.Par);
  }
  for (int32_t p = first; p <= last; ++p) {
    const int32_t level = ParProp(doc, p, ppOutlineLevel);
    if (level < 0 || level > 8 || doc.IsTablePar(p)) continue;
    if ((ParProp(doc, p, ppCollapsed) > 0) == collapsed) return true;
  }
  return false;
}

bool AllSelectedItemsVisible(TDoc& doc) {
  for (int32_t i = 0; i < doc.Selection->Count(); ++i)
    if (!doc.IsRangeVisible(*doc.Selection->GetItem(i))) return false;
  return true;
}

// The edited header or footer is one of the first section's.
bool EditedHeaderFooterInFirstSection(TDoc& doc) {
  for (int slot = 0; slot < 6; ++slot) {
    int32_t section = -1;
    if (doc.GetHeaderFooter(0, slot, &section) == doc.EditedHeaderFooter && section == 0) return true;
  }
  return false;
}

// A hyperlink whose shown text differs from its address (with "#" and the
// bookmark appended when it has one).
bool HyperlinkShowsOtherText(TDoc& doc, TField* link) {
  // The instruction: HYPERLINK "address" [\l "bookmark"].
  std::u16string address, bookmark;
  const std::u16string& code = link->Code;
  size_t at = code.find(u'"');
  if (at != std::u16string::npos) {
    const size_t end = code.find(u'"', at + 1);
    address = code.substr(at + 1, end == std::u16string::npos ? std::u16string::npos : end - at - 1);
    const size_t l = code.find(u"\\l", end == std::u16string::npos ? code.size() : end);
    if (l != std::u16string::npos) {
      const size_t q = code.find(u'"', l);
      const size_t qe = q == std::u16string::npos ? q : code.find(u'"', q + 1);
      if (q != std::u16string::npos) bookmark = code.substr(q + 1, qe == std::u16string::npos ? qe : qe - q - 1);
    }
  }
  if (!bookmark.empty()) address += u"#" + bookmark;
  TTextRange range{};
  doc.GetFieldRange(link, range);
  if (range.Start.Pos.Par != range.End.Pos.Par) return true;
  TParText text(*doc.GetPar(range.Start.Pos.Par));
  const std::u16string_view all(text.Text);
  const size_t start = std::min(all.size(), static_cast<size_t>(std::max(0, range.Start.Pos.Offset)));
  const size_t end = std::min(all.size(), static_cast<size_t>(std::max(0, range.End.Pos.Offset)));
  return all.substr(start, end > start ? end - start : 0) != address;
}

// A table of contents holds page-reference fields (type 37).
bool TocHasPageReferences(TDoc& doc, TField* toc) {
  TTextRange range{};
  doc.GetFieldRange(toc, range);
  std::vector<TField*> list;
  doc.CollectFields(nullptr, &range, list, 37, fkField);
  return !list.empty();
}

int32_t StyleIndexByName(TDoc& doc, const std::string& name) {
  const std::u16string wide = Utf8ToUtf16(name);
  for (int32_t i = 0; i < doc.Styles->Count(); ++i)
    if (doc.Styles->Style(i)->DisplayName == wide) return i;
  return -1;
}

bool StyleIsUsed(TDoc& doc, const std::string& name) {
  const int32_t style = StyleIndexByName(doc, name);
  if (style < 0) return false;
  for (int32_t p = 0; p < doc.ParCount(); ++p)
    if (ParProp(doc, p, ppStyle) == style) return true;
  return false;
}

// The list and level common to the selected paragraphs (level -1 when the
// levels differ); nil when they are not all in one list.
TAutoList* SelectionList(TDoc& doc, int32_t* level = nullptr) {
  const TTextRange span = SelectionSpan(doc);
  TAutoList* list = doc.GetParList(span.Start.Pos.Par);
  if (!list) return nullptr;
  int32_t common = doc.GetParListLevel(span.Start.Pos.Par);
  for (int32_t p = span.Start.Pos.Par + 1; p <= span.End.Pos.Par; ++p) {
    if (doc.IsRowEndPar(p)) continue;
    if (doc.GetParList(p) != list) return nullptr;
    if (doc.GetParListLevel(p) != common) common = -1;
  }
  if (level) *level = list->IsSimple() ? 0 : common;
  return list;
}

// Promote (up) or demote a list item.
bool ListLevelRule(TDoc& doc, bool up) {
  if (doc.AutoListCount() == 0) return false;
  const TTextRange span = SelectionSpan(doc);
  bool styleBlocks = false;
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p) {
    TAutoList* list = doc.GetParList(p);
    if (!list) continue;
    const int32_t level = doc.GetParListLevel(p);
    if (up ? level <= 0 : level >= 8) continue;
    if (doc.IsStyleList(list) &&
        doc.Styles->FindByListLevel(static_cast<int32_t>(list->Handle()), level + (up ? -1 : 1)) < 0) {
      styleBlocks = true;
      continue;
    }
    return true;
  }
  return Refuse(styleBlocks ? 40 : up ? 38 : 39);
}

// Start a new list (9350) or resume the previous one (9351).
bool StartResumeRule(TDoc& doc, bool resume) {
  TAutoList* list = SelectionList(doc);
  if (!list) return Refuse(88);
  if (doc.IsStyleList(list)) return Refuse(42);
  bool numbered = false;
  for (int32_t level = list->HighestLevelInUse(); level >= 0 && !numbered; --level)
    numbered = list->IsNumberedLevel(level);
  if (!numbered) return false;
  const int32_t first = SelectionSpan(doc).Start.Pos.Par;
  const int32_t storyStart = doc.GetStoryStart(doc.GetStoryOfPar(first));
  for (int32_t p = first - 1; p >= storyStart; --p) {
    TAutoList* other = doc.GetParList(p);
    if (!other) continue;
    if (!resume && other == list) return true;
    if (resume && other != list && AutoListsEqual(*other, *list, aleIgnoreStart)) return true;
  }
  return Refuse(resume ? 44 : 43);
}

bool SomeSelectedShapeFloats(TDoc& doc) {
  for (TShape* shape : doc.SelectedShapes)
    if (shape->IsFloating()) return true;
  return false;
}

bool SomeSelectedShapeHasWrapPolygon(TDoc& doc) {
  for (TShape* shape : doc.SelectedShapes)
    if (shape->Props.HasWrapPolygon()) return true;
  return false;
}

bool SomeSelectedPictureHasMoreColors(TDoc& doc, int32_t colors) {
  for (TShape* shape : doc.SelectedShapes)
    if (shape->Picture && shape->Picture->GetColorCount() > colors) return true;
  return false;
}

// Merging needs a selection over more than one cell of one table.
bool CanMergeCells(TDoc& doc) {
  if (!doc.HasSelection()) return Refuse(45);
  const TTextRange span = doc.Selection->GetSpan();
  if (!doc.SelectionWithinOneTable() || doc.InSameCell(span.Start.Pos.Par, span.End.Pos.Par)) return Refuse(45);
  return true;
}

bool DistributeRowsRule(TDoc& doc) {
  if (!doc.HasSelection()) {
    TTextRange table{}, row{};
    doc.GetTableRange(doc.Caret.Pos.Par, table);
    doc.GetRowRange(doc.Caret.Pos.Par, row);
    const bool oneRow = row.Start.Pos.Par == table.Start.Pos.Par && row.End.Pos.Par >= table.End.Pos.Par - 1;
    return !oneRow || Refuse(49);
  }
  return SelectedTableRows(doc).size() > 1 || Refuse(48);
}

// Header rows repeat only from the table's first row down, without gaps.
bool CanRepeatHeaderRows(TDoc& doc) {
  const std::vector<TTableRow*> rows = SelectedTableRows(doc);
  if (rows.empty()) return Refuse(90);
  for (TTableRow* row : rows)
    if (row->Def.Header) return true;
  // The rows start at the table's first row or right after a header row.
  const int32_t start = SelectionSpan(doc).Start.Pos.Par;
  const int32_t rowStart = doc.GetRowStartPar(start);
  if (rowStart == doc.GetTableStartPar(start)) return true;
  TTableRow* before = doc.GetTableRow(rowStart - 1);
  return (before && before->Def.Header) || Refuse(90);
}

// ---------------------------------------------------------------- file

bool FileRule(TCommandId id) {
  switch (id) {
    case 100:
    case 105:
    case 120:
    case 122:
    case 123:
    case 125:
    case 233:
    case 340:
    case 343:
    case 345:
    case 346:
    case 351:
    case 352:
    case 620:
    case 660:
    case 1245:
    case 1250:
    case 1270:
    case 1302:
    case 1310:
    case 1311:
    case 1312:
    case 1200: return true;
    case 121: return NeedDoc() && (!IsVedovoRuda(Doc()) || Refuse(17));
    case 170:
      // Documents that can be deleted need files the dispatcher keeps.
      return (NeedDoc() && HasFileOnDisk(*Doc()) && !Doc()->IsReadOnly() && !Doc()->OpenedAsCopy &&
              !Doc()->SafeCopyRestore && !IsVedovoRuda(Doc())) ||
             Refuse(109);
    case 291: return NeedDoc() && Doc()->PrintPreview;
    case 1429: return Host().Query(TCommandQuery::SelectedDocsDeletable) || Refuse(109);
    case 180: return NeedDoc() && (Doc()->Modified != 0 || Refuse(1));
    case 220:
      return Host().SomeDocumentNeedsSaving() || (GetActiveDoc() && GetActiveDoc()->Modified) ||
             (Host().IsVedovoRudaLoaded() && Host().VedovoRudaNeedsSaving()) || Refuse(2);
    case 360: return Host().IsMainWindowEnabled();
    case 702:
    case 704:
    case 705:
    case 800:
    case 850:
    case 860:
    case 863:
    case 870:
    case 880:
    case 890: return NeedDoc() && Free();
    case 706: return NotBrush();
    case cmdNoSuggestions:
    case cmdAutoBulletsHeading: return false;
    case 811: return Host().Query(TCommandQuery::DownloadableSpellchecker);
    case 816: return NeedDoc() && Free() && (Host().Query(TCommandQuery::MisspeltWordAtCaret) || Refuse(75));
    case 828: return Host().Query(TCommandQuery::SpellcheckAsYouType);
    case 845: return NeedDoc() && Free() && NoPreview();
    case 864:
      return NeedDoc() && Free() && HasSelection() && (Host().Query(TCommandQuery::VizavErizOneLanguage) || Refuse(76));
    case 1260:
      if (!NeedDoc()) return false;
      if (Host().IsDocumentProjectOpen()) return true;
      if (IsVedovoRuda(Doc())) return Refuse(17);
      return !Doc()->Mode(mfNeverSaved) || Refuse(73);
    case 1313:
    case 1314:
    case 1315:
    case 1316: return Host().IsDocumentProjectOpen();
    case 1400: return NeedDoc() && Host().Query(TCommandQuery::WritingTimeOfActive);
    case 1401: return Host().Query(TCommandQuery::WritingTimeOfAny);
    case 1420: return OpenDocuments() > 1;
    case 1421:
    case 1422:
    case 1423:
    case 1424:
    case 1425:
    case 1426:
    case 1427:
    case 1428:
    case 1430: return Host().DocumentBarSelectionCount() > 1;
    default:
      if (InRange(id, 640, 647) || InRange(id, 1000, 1099) || InRange(id, 1500, 1506)) return true;
      return NeedDoc();
  }
}

// ---------------------------------------------------------------- edit

// Copy, Cut, Save selection as, Add to Clip Library.
bool CopyRule() {
  if (!Doc()->HasSelection()) return !Doc()->SelectedShapes.empty() || Refuse(urNothingSelected);
  return RowsF4();
}

bool PasteRule(TCommandId id) {
  if (!RowsF4()) return false;
  uint32_t& flags = CommandStateFlags();
  uint8_t& tableKind = GetCommandManager().TablePasteKind;
  if (flags & csfClipboardChanged) {
    bool pasteable = false;
    uint8_t kind = 255;
    const bool opened = Host().ReadClipboardState(pasteable, kind);
    flags &= ~csfClipboardPasteable;
    if (pasteable) flags |= csfClipboardPasteable;
    tableKind = 255;
    if (opened) {
      flags &= ~csfClipboardChanged;
      tableKind = kind;
    } else {
      Host().MarkUiDirty();
    }
  }
  if (!(flags & csfClipboardPasteable) && !Host().IsDropOrHistoryPasteRunning()) return Refuse(9);
  if (InRange(id, 3381, 3384)) {
    if (tableKind == 255 || Doc()->HasSelection() || !GetSelectionFact(9)) return false;
    if (id == 3382) {
      if (tableKind != 1 && tableKind != 3) return false;
      TTextRange table{};
      Doc()->GetTableRange(Doc()->Caret.Pos.Par, table);
      TTextRange row{};
      Doc()->GetRowRange(Doc()->Caret.Pos.Par, row);
      return row.Start.Pos.Par == table.Start.Pos.Par;
    }
  }
  return true;
}

bool EditRule(TCommandId id) {
  switch (id) {
    case 3370:
    case 3485:
    case 3486:
    case 3682:
    case 4227:
    case 4548:
    case 5105:
    case 5215: return true;
    case 3460: return (Host().IsVedovoRudaLoaded() && Host().VedovoRudaCanClear()) || Refuse(18);
    case 5205:
    case 5210:
    case 5212:
    case 5213: return Host().PaneSelectionCount(TCommandPane::Clips) > 0 || Refuse(72);
    default: break;
  }
  if (InRange(id, 4230, 4242)) return true;
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  switch (id) {
    case 3002:
    case 3022:
    case 3080:
    case 3081:
    case 3082:
    case 3083:
    case 3805:
    case 3810: return NotHf() && NotesF2() && Free() && (id != 3805 || PrintLayout());
    case 3200:
    case 3640:
    case 3641:
    case 3740: return true;
    case 3340:
    case 3420:
    case 3680:
    case 5250: return CopyRule();
    case 3360:
    case 3380:
    case 3381:
    case 3382:
    case 3383:
    case 3384:
    case 3400: return PasteRule(id);
    case 3440:
    case 3445: return (!IsVedovoRuda(&doc) || Refuse(17)) && CopyRule();
    case 3480:
      return (!IsVedovoRuda(&doc) || Refuse(17)) && (Host().VedovoRudaHasContent() || Refuse(18)) && RowsF4() && Free();
    case 3500: return Free() && HasSelection() && (!GetSelectionFact(5) || Refuse(14)) && RowsF4();
    case 3510: return NotBrush() && Free();
    case 3511: return NotBrush() && (FormatCopied(false) || FormatCopied(true) || Refuse(74)) && Free();
    case 3595: {
      if (!NotHf()) return false;
      if (doc.HasSelection() && doc.SelectionTableLevel() != 0) return Refuse(13);
      const int32_t first = SelectionSpan(doc).Start.Pos.Par;
      if (doc.IsNoteStoryPar(first)) return Refuse(urNotes);
      const bool dropCap = !TouchedFields(doc, fkDropCap, 255).empty();
      if (!dropCap && FirstChar(doc, first) < 33) return Refuse(107);
      return Free();
    }
    case 3669: return Host().Query(TCommandQuery::FindHasHistory);
    case 3670: return !Host().Query(TCommandQuery::FindUsesWildcards);
    case 3678: return Host().Query(TCommandQuery::FindCanSaveSearch);
    case 3679: return Host().Query(TCommandQuery::FindHasSavedSearches);
    case 3700: return !TargetPictures(doc, false).empty();
    case 3840:
    case 3880: return doc.UndoIndex >= 0 || Refuse(5);
    case 3860:
    case 3900: return (doc.UndoList && doc.UndoIndex < doc.UndoList->Count() - 1) || Refuse(6);
    case 3920: {
      if (!HasSelection() || !OneRangeOrF6()) return false;
      const TTextRange span = doc.Selection->GetSpan();
      if (span.Start.Pos.Par == span.End.Pos.Par) return Refuse(12);
      const int32_t level = ParProp(doc, span.Start.Pos.Par, ppTableLevel);
      if (level != ParProp(doc, span.End.Pos.Par, ppTableLevel)) return Refuse(13);
      if (level == 1 && !doc.InSameCell(span.Start.Pos.Par, span.End.Pos.Par)) return Refuse(13);
      if (level > 1) return Refuse(13);
      if (GetSelectionFact(7)) return Refuse(32);
      return Free();
    }
    case 3925: return OneRangeOrF6() && Free();
    case 3930:
    case 3931: {
      if (!HasSelection()) return false;
      if (SpanHasCollapsedHeadings(doc, doc.Selection->GetSpan())) return Refuse(103);
      if (!OneRangeOrF6()) return false;
      const TTextRange span = doc.Selection->GetSpan();
      if (span.Start.Pos.Par == span.End.Pos.Par) return Refuse(12);
      for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
        if (doc.IsTablePar(p)) return Refuse(13);
      if (doc.IsNoteStoryPar(span.Start.Pos.Par)) return Refuse(urNotes);
      if (GetSelectionFact(0)) return Refuse(15);
      if (GetSelectionFact(1)) return Refuse(16);
      return Free();
    }
    case 3980:
    case 4000:
    case 4020:
    case 4025:
    case 4030:
    case 4035:
    case 4040:
      return Free() && (doc.HasSelection() || ((EditOptions.Flags & efFormatWithoutSelection) && GetSelectionFact(3)) ||
                        Refuse(urNothingSelected));
    case 4225:
    case 4226: return doc.ViewMode == vmPrintLayout || GeneralOptions.NavObjType != 4;
    case 4510:
    case 4511:
      if (doc.EditedHeaderFooter) return false;
      return Free() && (!doc.GetBookmarkNames().empty() || Refuse(60));
    case 4530:
    case 4532:
    case 4533:
    case 4534:
    case 4535:
    case 4536:
    case 4538: {
      if (doc.GetBookmarkNames().empty()) return Refuse(60);
      const int selected = Host().PaneSelectionCount(TCommandPane::Bookmarks);
      if (id == 4536 && (!Free() || !HasSelection())) return false;
      if ((id == 4530 || id == 4532 || id == 4536) && selected > 1) return Refuse(91);
      if ((id == 4530 || id == 4532 || id == 4533 || id == 4536) && selected < 1) return Refuse(99);
      return true;
    }
    case 4531:
    case 4537: return RowEndF8() && NotHf() && Free() && (!GetSelectionFact(7) || Refuse(32));
    case 4600:
    case 5295: return RowEndF8() && NotHf() && Free() && NotesF2();
    case 5300:
    case 5301:
    case 5303: return RowEndF8() && NotHf() && Free();
    case 4540: return !GetSelectionFact(7) || Refuse(32);
    case 4541: return TouchedFields(doc, fkField, ftHyperlink).size() == 1 || Refuse(30);
    case 4545:
    case 4550:
    case 4555:
    case 4560:
    case 4565: return !TouchedFields(doc, fkField, ftHyperlink).empty();
    case 4546: return Host().Query(TCommandQuery::HyperlinkHistoryBack) || Refuse(28);
    case 4547: return Host().Query(TCommandQuery::HyperlinkHistoryForward) || Refuse(28);
    case 4561: {
      for (TField* link : TouchedFields(doc, fkField, ftHyperlink))
        if (HyperlinkShowsOtherText(doc, link)) return true;
      return Refuse(31);
    }
    case 4601:
    case 4620:
    case 4630:
    case 4640:
    case 4645:
    case 4650:
    case 4655: {
      const auto tocs = TouchedFields(doc, fkField, ftToc);
      if (tocs.empty()) return Refuse(94);
      if ((id == 4601 || id == 4620) && !NotesF2()) return false;
      if (id == 4630 && !TocHasPageReferences(doc, tocs.front())) return Refuse(54);
      return true;
    }
    case 5050:
    case 5051:
    case 5052:
    case 5074: return NotHf() && Free();
    default: break;
  }
  if (InRange(id, 5057, 5086)) {
    int footnotes, endnotes;
    TouchedNotes(doc, footnotes, endnotes);
    switch (id) {
      case 5057:
      case 5064:
      case 5081:
      case 5086: return (endnotes > 0 && footnotes == 0) || Refuse(78);
      case 5058:
      case 5063:
      case 5080:
      case 5085: return (footnotes > 0 && endnotes == 0) || Refuse(77);
      case 5059:
      case 5062: return footnotes + endnotes > 0 || Refuse(79);
      case 5075: return footnotes == 1 || Refuse(footnotes == 0 ? 77 : 32);
      case 5076: return endnotes == 1 || Refuse(endnotes == 0 ? 78 : 32);
      default: break;
    }
  }
  switch (id) {
    case 5200: return (Host().PaneSelectionCount(TCommandPane::Clips) > 0 || Refuse(72)) && Free();
    case 5305:
    case 5310:
    case 5315:
    case 5316:
    case 5320:
      if (!HasIndexEntries(doc)) return Refuse(92);
      if ((id == 5305 || id == 5320) && Host().PaneSelectionCount(TCommandPane::IndexEntries) > 1) return Refuse(93);
      return true;
    case 5330:
    case 5331:
    case 5332:
    case 5333:
    case 5334:
    case 5335:
      if (TouchedFields(doc, fkField, ftIndex).empty()) return Refuse(95);
      return (id != 5330 && id != 5331) || NotesF2();
    case 5350: return Free() && NotHf() && (doc.HasSelection() || HasLockedFragments(doc) || Refuse(7));
    case 5351:
    case 5352:
    case 5353:
    case 5354:
    case 5355: {
      if (id <= 5353 && !NotHf()) return false;
      if (!HasLockedFragments(doc)) return Refuse(96);
      if (id == 5351) {
        if (!Free() || !HasSelection()) return false;
        return SelectionHasUnlockedRange(doc) || Refuse(98);
      }
      return Host().PaneSelectionCount(TCommandPane::LockedFragments) > 0 || Refuse(97);
    }
    case 5810:
    case 5811:
    case 5812:
    case 5813: return HeadingWithCollapseState(doc, id == 5811 || id == 5813, id == 5810 || id == 5811);
    default: return Free();
  }
}

// ---------------------------------------------------------------- view

bool ToolbarsShownRule() { return Host().Count(TCommandCount::ViewToolbars) != 0 && IsCommandEnabled(cmdShowToolbars); }

bool DocBarRule(TCommandId id) {
  if (!NeedDoc()) return false;
  if ((ViewOptions.Flags & vfDocBarSingleHidden) && OpenDocuments() < 2) return false;
  const int position = Host().Count(TCommandCount::ViewDocBarPosition);
  if (!FullScreenAllows(fsDocumentBar, false) && position != 0) return false;
  if (id == 6100) return true;
  if (!Host().Count(TCommandCount::ViewDocBarShown)) return false;
  const bool side = position == 3 || position == 4;
  const bool verticalButtons = !(ViewOptions.Flags & 0x800);
  switch (id) {
    case 6133: return side;
    case 6134: return side ? verticalButtons : Host().Count(TCommandCount::ViewDocBarRows) == 1;
    case 6135: return position == 1 || position == 2;
    default: return true;
  }
}

bool ViewRule(TCommandId id) {
  switch (id) {
    case 6400:
    case 6501:
    case 6502:
    case 7000:
    case 8121:
    case 8140:
    case 8141:
    case 8142:
    case 8143:
    case 6505:
    case 6506:
    case 6507: return true;
    case 6070:
    case 6071:
    case 6072: return FullScreenAllows(fsToolbars, false);
    case 6075:
    case 6076:
    case 6077: return ToolbarsShownRule() && Host().Count(TCommandCount::ViewToolbarStyle) == 0;
    case 6078:
    case 6079: return ToolbarsShownRule();
    case 6140: return FullScreenAllows(fsStatusBar, false) && !Host().Query(TCommandQuery::NotificationAnnounced);
    case 6511: return Host().Count(TCommandCount::ViewControlBoardSides) == 2;
    case 6570:
    case 6571:
    case 6575:
    case 6580:
    case 6581:
    case 6582:
    case 6583: {
      if (!Host().Query(TCommandQuery::DocumentMapShown)) return false;
      if (Host().Count(TCommandCount::DocumentMapHeadings) == 0) {
        const int levels = std::clamp(ViewOptions.DocMapLvls, 0, 8) + 1;
        return Refuse(levels == 1 ? 55 : levels == 2 ? 56 : 57);
      }
      if (id == 6582) return Host().Query(TCommandQuery::HeadingsCanMoveUp) || Refuse(58);
      if (id == 6583) return Host().Query(TCommandQuery::HeadingsCanMoveDown) || Refuse(59);
      return true;
    }
    case 8122: return (Doc() && Doc()->IsSpotlightOn()) || Refuse(100);
    case 8139: return Host().Query(TCommandQuery::SystemTellsThemes);
    default: break;
  }
  if (InRange(id, 6420, 6479)) return true;
  if (InRange(id, 8126, 8133)) return Host().Query(TCommandQuery::SplitView) || Refuse(102);
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  switch (id) {
    case 6000: return NoPreview();
    case 6020: return NoPreview() && PrintLayout();
    case 6060:
    case 6065: return NoDraftWrap() && FullScreenAllows(fsRulers, true) && (id == 6060 || PrintLayout());
    case 6080:
      if (!FullScreenAllows(fsScrollBars, false)) return false;
      if (doc.FitMode == zfPageWidth || doc.FitMode == zfTextWidth || doc.ViewMode == vmDraftWrapped) return false;
      return doc.FitMode != zfNone || Host().Query(TCommandQuery::WideWindowNeedsScroll);
    case 6081: return FullScreenAllows(fsScrollBars, false);
    case 6100:
    case 6120:
    case 6121:
    case 6122:
    case 6123:
    case 6124:
    case 6125:
    case 6131:
    case 6132:
    case 6133:
    case 6134:
    case 6135: return DocBarRule(id);
    case 6170:
    case 6172:
    case 6173: return PrintLayout();
    case 6171: return NoDraftWrap();
    case 6500: return NoPreview() && FullScreenAllows(fsControlBoard, true);
    case 6550:
    case 6551: return Host().Count(TCommandCount::DocumentMapHeadings) > 0 && ViewOptions.DocMapLvls >= 0;
    case 8050:
      if (!doc.HasSelection() && doc.SelectedShapes.empty()) return Refuse(7);
      return !AllSelectedItemsVisible(doc) || Refuse(10);
    case 8100:
    case 8101:
    case 8102:
    case 8110:
    case 8120: return NoPreview() && (id != 8110 || PrintLayout());
    default:
      if (InRange(id, 7300, 8000)) {
        if (!doc.EditedHeaderFooter) return Refuse(89);
        return id != 7340 || !EditedHeaderFooterInFirstSection(doc) || Refuse(29);
      }
      return true;
  }
}

// ---------------------------------------------------------------- paragraph

bool ParagraphRule(TCommandId id) {
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  const bool needsNothingMore =
      id == 9330 || id == 9334 || id == 9335 || id == 9601 || id == 9610 || id == 9620 || id == 9625;
  if (!needsNothingMore && !Free()) return false;
  if (id != 9600 && id != 9625 && !RowEndF8()) return false;
  switch (id) {
    case 9020:
    case 9100:
    case 9120:
    case 9140:
    case 9160:
    case 9170:
    case 9235:
    case 9240:
    case 9243:
    case 9246:
    case 9250:
    case 9251:
    case 9255:
    case 9256:
    case 9260:
    case 9280:
    case 9300:
    case 9315:
    case 9320:
    case 9321:
    case 9322: return NotBrush();
    case 9310: return NotBrush() && (!ParFormatIsUndefined(doc.SelectionParFormat, ppStyle) || Refuse(108));
    case 9040: return NotBrush() && (FormatCopied(true) || Refuse(20));
    case 9330:
    case 9334:
    case 9335: return Host().PaneSelectionCount(TCommandPane::Lists) > 0 || Refuse(67);
    case 9331:
      if (Host().PaneSelectionCount(TCommandPane::Lists) == 0) return Refuse(67);
      return !Host().Query(TCommandQuery::SelectionInListPaneList) || Refuse(69);
    case 9333:
      if (Host().PaneSelectionCount(TCommandPane::Lists) == 0) return Refuse(67);
      return !Host().Query(TCommandQuery::ListPaneListAllSelected) || Refuse(68);
    case 9332: return Host().PaneExists(TCommandPane::Lists);
    case 9340:
    case 9341:
    case 9342:
    case 9343: return ListLevelRule(doc, id == 9340 || id == 9342);
    case 9350:
    case 9351: return StartResumeRule(doc, id == 9351);
    case 9370:
    case 9371:
    case 9372:
    case 9373:
      return doc.ChangeLabelSize(id == 9371 || id == 9373, false) || Refuse(id == 9370   ? 34
                                                                            : id == 9371 ? 36
                                                                            : id == 9372 ? 35
                                                                                         : 37);
    case 9380:
    case 9381:
    case 9560:
    case 9561:
    case 9562:
    case 9563: return SelectionList(doc) != nullptr || Refuse(88);
    case 9530:
    case 9531:
    case 9532: {
      int32_t level = 0;
      TAutoList* list = SelectionList(doc, &level);
      if (!list || level < 0 || !list->IsBulletLevel(level)) return Refuse(87);
      return id != 9532 || list->Level(level).Picture != nullptr || Refuse(41);
    }
    case 9564:
    case 9565: {
      int32_t level = 0;
      if (!SelectionList(doc, &level)) return Refuse(88);
      return level >= 0 || Refuse(33);
    }
    case 9601:
    case 9609:
    case 9610:
    case 9615:
    case 9620: {
      if (Host().PaneSelectionCount(TCommandPane::Styles) == 0) return false;
      if (id == 9620) return StyleIsUsed(doc, Host().HighlightedStyleName()) || Refuse(65);
      if (id == 9610) return StyleIndexByName(doc, Host().HighlightedStyleName()) != 0 || Refuse(66);
      return true;
    }
    default: return true;
  }
}

// ---------------------------------------------------------------- font

bool FontRule(TCommandId id) {
  if (id == 12600) return true;
  if (!NeedDoc() || !Free() || !RowEndF8()) return false;
  switch (id) {
    case 12020:
    case 12220:
    case 12240:
    case 12260:
    case 12280:
    case 12300:
    case 12320:
    case 12340:
    case 12360:
    case 12380:
    case 12400: return NotBrush();
    case 12040: return NotBrush() && (FormatCopied(false) || Refuse(19));
    case 12310: return PrintLayout() && (GetDocViewService().PageCount(*Doc()) != 1 || Refuse(4));
    default: return true;
  }
}

// ---------------------------------------------------------------- objects

bool ObjectRule(TCommandId id) {
  switch (id) {
    case 15800: return NotBrush();
    case 15810:
    case 15820:
    case 15835:
      return NotBrush() && (Host().Count(TCommandCount::FormatPaletteFormats) > 0 || Refuse(70)) &&
             (id != 15835 || Free());
    case 15825: return NotBrush() && (!Host().Query(TCommandQuery::DefaultFormatPalette) || Refuse(71));
    case 15830: return Host().Count(TCommandCount::FormatPaletteFormats) > 0 || Refuse(70);
    case 16119: return true;
    case 15660:
    case 15661:
    case 15675: return Host().PaneSelectionCount(TCommandPane::Sections) > 0 || Refuse(62);
    default: break;
  }
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  // The picture dialog and wrapping also take an inline picture in the
  // selected text or just before the caret.
  if (id == 15000 || id == 15001 || InRange(id, 15081, 15087)) return !TargetPictures(doc, false).empty() || Refuse(83);
  if (id == 15110) return !TargetPictures(doc, true).empty() || Refuse(83);
  if (id == 15000 || InRange(id, 15045, 15047) || id == 15049 || InRange(id, 15081, 15093) ||
      InRange(id, 15095, 15105)) {
    if (doc.SelectedShapes.empty()) return Refuse(83);
    if (InRange(id, 15090, 15093) || id == 15095 || id == 15096) return SomeSelectedShapeFloats(doc) || Refuse(84);
    if (id == 15088) return doc.SelectedShapes.size() == 1 || Refuse(105);
    if (id == 15089) return SomeSelectedShapeHasWrapPolygon(doc) || Refuse(106);
    return true;
  }
  if (InRange(id, 15050, 15057)) {
    if (doc.SelectedShapes.empty()) return Refuse(83);
    return SomeSelectedPictureHasMoreColors(doc, 1 << (id - 15049)) || Refuse(85);
  }
  switch (id) {
    case 15500: return NotHf();
    case 15600:
    case 15670: return NotHf() && Free();
    case 15640:
    case 15641:
    case 15642:
    case 15643:
    case 15650:
    case 15651:
    case 15652:
    case 15653: return Free() && (doc.GetPar(doc.Caret.Pos.Par)->GetEndingSection() != nullptr || Refuse(86));
    case 15662:
    case 15663:
    case 15664: {
      if (doc.SectionCount() < 2) return Refuse(61);
      if (Host().PaneSelectionCount(TCommandPane::Sections) == 0) return Refuse(62);
      return true;
    }
    case 15900:
      if (!Free()) return false;
      if (doc.HasSelection()) return !SpanHasTables(doc, doc.Selection->GetSpan()) || Refuse(13);
      return !doc.IsTablePar(doc.Caret.Pos.Par) || Refuse(13);
    case 15910:
    case 15911:
    case 15920:
    case 15921:
    case 15930:
    case 15940:
    case 15950:
    case 15951:
    case 15952:
    case 15953:
    case 15954:
    case 16000:
    case 16160:
    case 16170:
    case 16112: return Free() && TableF9();
    case 16100: return NoPreview();
    case 16110: {
      if (!Free()) return false;
      return CanMergeCells(doc);
    }
    case 16111:
    case 16150:
    case 16180:
      if (!Free()) return false;
      if (id == 16150 && doc.HasSelection() && doc.GetTableSelectionType() >= 2) return true;
      if (!TableF9()) return false;
      return (doc.HasSelection() ? doc.SelectionWithinOneTable() : !doc.IsAtRowEnd()) || Refuse(urRowEnds);
    case 16155: return Free() && TableF9() && DistributeRowsRule(doc);
    case 16156: return Free() && TableF9();
    case 16190: return Free() && TableF9() && CanRepeatHeaderRows(doc);
    case 17000:
    case 17001:
    case 17002: return Free() && RowEndF8();
    case 17005: return true;
    default:
      if (InRange(id, 16120, 16128)) {
        if (!Free() || !TableF9()) return false;
        if (doc.HasSelection()) return !GetSelectionFact(4) || Refuse(urRowEnds);
        return !doc.IsAtRowEnd() || Refuse(urRowEnds);
      }
      return true;
  }
}

// ---------------------------------------------------------------- window

bool WindowRule(TCommandId id) {
  switch (id) {
    case 90060: return Host().Query(TCommandQuery::SomeWindowNotMinimized) || Refuse(80);
    case 90080: return Host().Query(TCommandQuery::WindowsMinimizedByAll) || Refuse(81);
    case 90400: return OpenDocuments() > 1 || Refuse(27);
    case 90160: return NeedDoc() && !Host().Query(TCommandQuery::DocWindowRestored);
    case 90161: return NeedDoc() && !Host().Query(TCommandQuery::DocWindowMinimized);
    case 90162: return NeedDoc() && !Host().Query(TCommandQuery::DocWindowMaximized);
    default:
      if (InRange(id, 90105, 90113)) return OpenDocuments() >= id - 90104 || Refuse(101);
      return NeedDoc();
  }
}

}  // namespace

bool IsRangeCommandEnabled(TCommandId id) {
  SetUnavailableReason(urNoDocument);
  TCommandFamily family;
  if (!CommandFamilyOf(id, family)) return id != cmdToolbarSeparator && id != cmdToolbarRowBreak;
  switch (family) {
    case TCommandFamily::File: return FileRule(id);
    case TCommandFamily::Edit: return EditRule(id);
    case TCommandFamily::View: return ViewRule(id);
    case TCommandFamily::Paragraph: return ParagraphRule(id);
    case TCommandFamily::Font: return FontRule(id);
    case TCommandFamily::Object: return ObjectRule(id);
    case TCommandFamily::Window: return WindowRule(id);
    default: return true;
  }
}

bool IsDropDownCommandEnabled(TCommandId id) {
  SetUnavailableReason(urNoDocument);
  TCommandFamily family;
  if (!DropDownTargetFamilyOf(id, family)) return true;
  switch (family) {
    case TCommandFamily::Edit:
    case TCommandFamily::Object: return NeedDoc() && Free();
    case TCommandFamily::View: return NeedDoc();
    case TCommandFamily::Paragraph:
    case TCommandFamily::Font:
      if (!NeedDoc() || !Free() || !RowEndF8()) return false;
      return id != cmdOutlineLevelBox || NotBrush();
    default: return true;
  }
}
