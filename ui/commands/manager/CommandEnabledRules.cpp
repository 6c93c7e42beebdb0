/*
 * Decides whether a command may run now and records a reason code for many of the refusals. The
 * entry points reset the reason, look up the command's family and hand over to that family's rule;
 * drop-downs take a shorter path through the same gates. Rules chain the gates with && and ||, so
 * the first failing one sets the reason, and gates that reach into the target document must come
 * after NeedDoc. Answers are drawn from the document model, the selection facts and the host's
 * panes and windows. The paste rule also refreshes the shared clipboard flags while it answers.
 */
#include "ui/commands/manager/CommandEnabledRules.h"

#include <algorithm>
#include <vector>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/files/FileUtils.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/objects/PictureTargets.h"

// Shared with the checked rules.
bool HasLockedFragments(TDoc& doc) {
  const TCompoundFragment& locked = DocFields(doc).GetLockedRanges();
  for (int32_t i = 0; i < locked.Count(); ++i) {
    const TTextRange& r = *locked.GetItem(i);
    // A locked range that has shrunk to nothing does not count. A document whose locked ranges are
    // all empty is treated as having none.
    if (!(r.Start.Pos == r.End.Pos)) return true;
  }
  return false;
}

// The rows of the selection or the caret, in order (each once).
std::vector<TTableRow*> SelectedTableRows(TDoc& doc) {
  std::vector<TTableRow*> rows;
  const TTextRange span = DocSelection(doc).HasSelection()
                              ? DocSelection(doc).Selection->GetSpan()
                              : TTextRange{DocSelection(doc).Caret, DocSelection(doc).Caret};
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p) {
    if (!DocTables(doc).IsTablePar(p)) continue;
    const int32_t end = DocTables(doc).GetRowEndPar(p);
    if (TTableRow* row = DocTables(doc).GetTableRow(end)) rows.push_back(row);
    // Jumps to the end of the row, so its other paragraphs do not add it again. For a row of
    // paragraphs 10 to 14, p moves from 10 to 14 and the loop goes on at 15. The maximum keeps p
    // from moving backwards, which could make the loop endless.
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

// Always false, so that a rule can end in "condition || Refuse(reason)": the reason is written
// only if the condition fails. A later Refuse overwrites an earlier one.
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
// Uses the target document without a check, as do the other gates here that write *Doc(). NeedDoc
// has to stand before them in the chain, since && then stops before the null pointer is used.
bool NotHf() { return !DocSections(*Doc()).EditedHeaderFooter || Refuse(urHeaderFooter); }
bool NotesF2() { return !GetSelectionFact(2) || Refuse(urNotes); }
bool RowsF4() { return !GetSelectionFact(4) || Refuse(urRowEnds); }
bool RowEndF8() { return !GetSelectionFact(8) || Refuse(urRowEnds); }
// The reverse of the fact gates above: facts 2, 4 and 8 refuse when they are set, fact 9 refuses
// when it is missing.
bool TableF9() { return GetSelectionFact(9) || Refuse(urNoTable); }
bool PrintLayout() { return DocView(*Doc()).ViewMode == vmPrintLayout || Refuse(urNotPrintLayout); }
bool NoPreview() { return !DocView(*Doc()).PrintPreview || Refuse(urPrintPreview); }
bool NoDraftWrap() { return DocView(*Doc()).ViewMode != vmDraftWrapped || Refuse(urDraftWrap); }
bool HasSelection() { return DocSelection(*Doc()).HasSelection() || Refuse(urNothingSelected); }
// Up to one selected range passes by itself. Several ranges pass only with fact 6, otherwise
// reason 11 is left.
bool OneRangeOrF6() { return DocSelection(*Doc()).Selection->Count() <= 1 || GetSelectionFact(6) || Refuse(11); }
// In full-screen mode only the elements "FS_GUI" keeps are allowed.
bool FullScreenAllows(uint32_t element, bool withReason) {
  // Outside full-screen mode everything is allowed. Inside it the element's bit in the option word
  // decides. With withReason false the refusal writes no reason, so the one recorded before stays.
  if (!Host().IsFullScreen() || (ViewOptions.FS_GUI & element)) return true;
  return withReason ? Refuse(urFullScreen) : false;
}

// An active document counts as at least one, even if the host reports 0.
int OpenDocuments() { return std::max(Host().OpenDocumentCount(), GetActiveDoc() ? 1 : 0); }

bool IsVedovoRuda(const TDoc* doc) { return doc && Host().IsVedovoRuda(doc); }

// The selected range of the document, or the caret as an empty range.
TTextRange SelectionSpan(const TDoc& doc) {
  if (DocSelection(doc).HasSelection()) return DocSelection(doc).Selection->GetSpan();
  TTextRange r{};
  r.Start = r.End = DocSelection(doc).Caret;
  return r;
}

}  // namespace

// What the selection touches: the fields of a kind and type that overlap
// it (or enclose the caret).
std::vector<TField*> TouchedFields(TDoc& doc, uint8_t kind, uint8_t typeId) {
  std::vector<TField*> list;
  const TTextRange span = SelectionSpan(doc);
  // A selection is handed over with its separate ranges, so fields in the gaps between them are
  // not named by the request. A caret goes in as an empty span. One of the two pointers is null in
  // either case.
  if (DocSelection(doc).HasSelection()) {
    DocFields(doc).CollectFields(DocSelection(doc).Selection, nullptr, list, typeId, kind);
  } else {
    DocFields(doc).CollectFields(nullptr, &span, list, typeId, kind);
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
    // A note can turn up twice, once through its selected reference and once because the selection
    // starts in its text. The list of bodies already seen makes it count once. A reference without
    // a linked body is skipped.
    if (!body || std::find(seen.begin(), seen.end(), body) != seen.end()) return;
    seen.push_back(body);
    (body->NoteClass == 1 ? endnotes : footnotes)++;
  };
  // References are counted through the body they link to, not by themselves, because the body is
  // what the second lookup finds too and what carries the note class.
  for (TField* reference : TouchedFields(doc, fkNoteReference, 255)) count(reference->Link);
  count(DocFields(doc).FindFieldOfKindAt(SelectionSpan(doc).Start.Pos, fkNoteBody));
}

namespace {

bool FormatCopied(bool paragraph) {
  const TFormatBrush& brush = GetFormatBrush();
  // A paragraph format counts as copied if the paragraph brush is marked valid or the format brush
  // holds a paragraph format that is not empty. Character formats have no such mark, so one
  // defined property is enough.
  if (paragraph) return ParFormatBrush().Valid != 0 || !ParFormatIsEmpty(brush.ParFormat);
  for (int i = 0; i < CharPropCount; ++i)
    if (brush.CharFormat[i] != UndefinedProp) return true;
  return false;
}

// ---------------------------------------------------------------- document questions

bool HasFileOnDisk(TDoc& doc) { return !DocCore(doc).Mode(mfNeverSaved) && FileExists(DocFiles(doc).GetFilePath()); }

int32_t ParProp(TDoc& doc, int32_t par, int prop) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, prop); }

bool SpanHasTables(TDoc& doc, const TTextRange& span) {
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
    if (DocTables(doc).IsTablePar(p)) return true;
  return false;
}

bool SpanHasCollapsedHeadings(TDoc& doc, const TTextRange& span) {
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
    if (ParProp(doc, p, ppCollapsed) > 0) return true;
  return false;
}

char16_t FirstChar(TDoc& doc, int32_t par) {
  TParText text(*DocCore(doc).GetPar(par));
  return text.Text[0];
}

bool HasIndexEntries(TDoc& doc) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->IsIndexEntry()) return true;
  return false;
}

// A selected range that equals no locked fragment.
bool SelectionHasUnlockedRange(TDoc& doc) {
  // Looks for a selected range with no exact twin among the locked ones. A range that lies inside
  // a larger locked range, or overlaps one, still counts as unlocked, because both ends must
  // agree. The inner loop stops at the first match.
  const TCompoundFragment& locked = DocFields(doc).GetLockedRanges();
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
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
  // The story end is exclusive, hence the - 1. For a selection the bounds are cut down to the part
  // inside the main text. A selection wholly outside it leaves first above last, so the loop does
  // not run and the answer is false.
  int32_t first = DocCore(doc).GetStoryStart(stMain), last = DocCore(doc).GetStoryEnd(stMain) - 1;
  if (inSelection) {
    const TTextRange span = SelectionSpan(doc);
    first = std::max(first, span.Start.Pos.Par);
    last = std::min(last, span.End.Pos.Par);
  }
  for (int32_t p = first; p <= last; ++p) {
    const int32_t level = ParProp(doc, p, ppOutlineLevel);
    // Body text and paragraphs in tables are passed over, so a heading inside a table never
    // enables a collapse or expand command.
    if (level < 0 || level > 8 || DocTables(doc).IsTablePar(p)) continue;
    if ((ParProp(doc, p, ppCollapsed) > 0) == collapsed) return true;
  }
  return false;
}

bool AllSelectedItemsVisible(TDoc& doc) {
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
    if (!DocSelection(doc).IsRangeVisible(*DocSelection(doc).Selection->GetItem(i))) return false;
  return true;
}

// The edited header or footer is one of the first section's.
bool EditedHeaderFooterInFirstSection(TDoc& doc) {
  for (int slot = 0; slot < 6; ++slot) {
    int32_t section = -1;
    // The pointer match alone is not enough: the call must also report section 0 as the place the
    // header or footer belongs to. The variable starts at -1, so a slot that reports nothing
    // cannot pass.
    if (DocSections(doc).GetHeaderFooter(0, slot, &section) == DocSections(doc).EditedHeaderFooter && section == 0)
      return true;
  }
  return false;
}

// A hyperlink whose shown text differs from its address (with "#" and the
// bookmark appended when it has one).
bool HyperlinkShowsOtherText(TDoc& doc, TField* link) {
  // The instruction: HYPERLINK "address" [\l "bookmark"].
  std::u16string address, bookmark;
  // Takes the text between the first pair of quotes as the address and the quoted text after \l as
  // the bookmark. For HYPERLINK "a.htm" \l "top" the text compared below is a.htm#top. Without a
  // quote both stay empty.
  const std::u16string& code = link->Code;
  size_t at = code.find(u'"');
  if (at != std::u16string::npos) {
    const size_t end = code.find(u'"', at + 1);
    address = code.substr(at + 1, end == std::u16string::npos ? std::u16string::npos : end - at - 1);
    // The search begins at the closing quote, so a \l inside the address, as in a folder name, is
    // not taken for the switch. If the closing quote is missing, the rest of the code is the
    // address and the search starts at the end, where it finds nothing.
    const size_t l = code.find(u"\\l", end == std::u16string::npos ? code.size() : end);
    if (l != std::u16string::npos) {
      const size_t q = code.find(u'"', l);
      const size_t qe = q == std::u16string::npos ? q : code.find(u'"', q + 1);
      if (q != std::u16string::npos) bookmark = code.substr(q + 1, qe == std::u16string::npos ? qe : qe - q - 1);
    }
  }
  if (!bookmark.empty()) address += u"#" + bookmark;
  TTextRange range{};
  DocFields(doc).GetFieldRange(link, range);
  // A link that runs over a paragraph end cannot equal the address, which is one piece of text, so
  // the comparison is spared.
  if (range.Start.Pos.Par != range.End.Pos.Par) return true;
  TParText text(*DocCore(doc).GetPar(range.Start.Pos.Par));
  const std::u16string_view all(text.Text);
  // Both offsets are forced into 0 to the text length, because substr throws for a start beyond
  // the end. If the end lies before the start, the shown text is taken as empty.
  const size_t start = std::min(all.size(), static_cast<size_t>(std::max(0, range.Start.Pos.Offset)));
  const size_t end = std::min(all.size(), static_cast<size_t>(std::max(0, range.End.Pos.Offset)));
  return all.substr(start, end > start ? end - start : 0) != address;
}

// A table of contents holds page-reference fields (type 37).
bool TocHasPageReferences(TDoc& doc, TField* toc) {
  TTextRange range{};
  DocFields(doc).GetFieldRange(toc, range);
  std::vector<TField*> list;
  DocFields(doc).CollectFields(nullptr, &range, list, 37, fkField);
  return !list.empty();
}

int32_t StyleIndexByName(TDoc& doc, const std::string& name) {
  // The name arrives as UTF-8 while display names are UTF-16, so it is converted once before the
  // loop. The result is -1 if no style has the name, and 0 is a valid index; callers must not test
  // it for truth.
  const std::u16string wide = Utf8ToUtf16(name);
  for (int32_t i = 0; i < DocFormats(doc).Styles->Count(); ++i)
    if (DocFormats(doc).Styles->Style(i)->DisplayName == wide) return i;
  return -1;
}

bool StyleIsUsed(TDoc& doc, const std::string& name) {
  const int32_t style = StyleIndexByName(doc, name);
  // An unknown name ends here. Otherwise the loop would look for paragraphs whose style is -1.
  if (style < 0) return false;
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (ParProp(doc, p, ppStyle) == style) return true;
  return false;
}

// The list and level common to the selected paragraphs (level -1 when the
// levels differ); nil when they are not all in one list.
TAutoList* SelectionList(TDoc& doc, int32_t* level = nullptr) {
  const TTextRange span = SelectionSpan(doc);
  // The first paragraph sets the list that the others must share, so a selection that starts
  // outside a list has none, whatever follows.
  TAutoList* list = DocLists(doc).GetParList(span.Start.Pos.Par);
  if (!list) return nullptr;
  int32_t common = DocLists(doc).GetParListLevel(span.Start.Pos.Par);
  for (int32_t p = span.Start.Pos.Par + 1; p <= span.End.Pos.Par; ++p) {
    // The paragraph that ends a table row holds no item of its own. Without this skip, a list
    // running through several cells would break at the first row end.
    if (DocTables(doc).IsRowEndPar(p)) continue;
    if (DocLists(doc).GetParList(p) != list) return nullptr;
    if (DocLists(doc).GetParListLevel(p) != common) common = -1;
  }
  // Levels 1, 1, 2 give -1, which callers take as "no common level". A simple list has a single
  // level, so it reports 0 and never -1.
  if (level) *level = list->IsSimple() ? 0 : common;
  return list;
}

// Promote (up) or demote a list item.
bool ListLevelRule(TDoc& doc, bool up) {
  if (DocLists(doc).AutoListCount() == 0) return false;
  const TTextRange span = SelectionSpan(doc);
  bool styleBlocks = false;
  // One paragraph that can move is enough. When promoting paragraphs at levels 0 and 2, the first
  // is passed over because it is at the top already and the second enables the command.
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p) {
    TAutoList* list = DocLists(doc).GetParList(p);
    if (!list) continue;
    const int32_t level = DocLists(doc).GetParListLevel(p);
    if (up ? level <= 0 : level >= 8) continue;
    // In a list tied to styles, a level change is possible only if a style exists for the
    // neighbouring level: the one above when promoting (level - 1), the one below when demoting
    // (level + 1).
    if (DocLists(doc).IsStyleList(list) &&
        DocFormats(doc).Styles->FindByListLevel(static_cast<int32_t>(list->Handle()), level + (up ? -1 : 1)) < 0) {
      styleBlocks = true;
      continue;
    }
    return true;
  }
  // A missing style outranks the plain limit as the reason: if any paragraph failed for lack of a
  // style, 40 is reported, even if others were simply at the top or bottom level.
  return Refuse(styleBlocks ? 40 : up ? 38 : 39);
}

// Start a new list (9350) or resume the previous one (9351).
bool StartResumeRule(TDoc& doc, bool resume) {
  TAutoList* list = SelectionList(doc);
  if (!list) return Refuse(88);
  if (DocLists(doc).IsStyleList(list)) return Refuse(42);
  bool numbered = false;
  // Looks from the deepest level in use up to level 0 for a numbered one. A list of bullets alone
  // has no number to restart or continue, so it ends with a refusal.
  for (int32_t level = list->HighestLevelInUse(); level >= 0 && !numbered; --level)
    numbered = list->IsNumberedLevel(level);
  if (!numbered) return false;
  const int32_t first = SelectionSpan(doc).Start.Pos.Par;
  const int32_t storyStart = DocCore(doc).GetStoryStart(DocCore(doc).GetStoryOfPar(first));
  // Walks back from the selection to the start of the same story, so a list in the main text is
  // never matched with one in a header or note. Starting anew needs an earlier paragraph of the
  // same list. Resuming needs an earlier, different list that is equal apart from its start value.
  for (int32_t p = first - 1; p >= storyStart; --p) {
    TAutoList* other = DocLists(doc).GetParList(p);
    if (!other) continue;
    if (!resume && other == list) return true;
    if (resume && other != list && AutoListsEqual(*other, *list, aleIgnoreStart)) return true;
  }
  return Refuse(resume ? 44 : 43);
}

bool SomeSelectedShapeFloats(TDoc& doc) {
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (shape->IsFloating()) return true;
  return false;
}

bool SomeSelectedShapeHasWrapPolygon(TDoc& doc) {
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (shape->Props.HasWrapPolygon()) return true;
  return false;
}

bool SomeSelectedPictureHasMoreColors(TDoc& doc, int32_t colors) {
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (shape->Picture && shape->Picture->GetColorCount() > colors) return true;
  return false;
}

// Merging needs a selection over more than one cell of one table.
bool CanMergeCells(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return Refuse(45);
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  // Both ends in the same cell means there is nothing to merge, and a selection that leaves the
  // table has no common cell grid. Both share reason 45 with the missing selection.
  if (!DocSelection(doc).SelectionWithinOneTable() || DocTables(doc).InSameCell(span.Start.Pos.Par, span.End.Pos.Par))
    return Refuse(45);
  return true;
}

bool DistributeRowsRule(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) {
    TTextRange table{}, row{};
    DocTables(doc).GetTableRange(DocSelection(doc).Caret.Pos.Par, table);
    DocTables(doc).GetRowRange(DocSelection(doc).Caret.Pos.Par, row);
    // With a caret the whole table is meant, so it needs a second row. The caret's row is the only
    // one if it begins where the table begins and reaches at least the table's last paragraph but
    // one. The last two bounds are compared with >= to allow for the end position.
    const bool oneRow = row.Start.Pos.Par == table.Start.Pos.Par && row.End.Pos.Par >= table.End.Pos.Par - 1;
    return !oneRow || Refuse(49);
  }
  return SelectedTableRows(doc).size() > 1 || Refuse(48);
}

// Header rows repeat only from the table's first row down, without gaps.
bool CanRepeatHeaderRows(TDoc& doc) {
  // The command is also the way to switch the repetition off, so a selected row that is already a
  // header enables it wherever it stands. Otherwise the selection must begin in the first row or
  // directly under a header row.
  const std::vector<TTableRow*> rows = SelectedTableRows(doc);
  if (rows.empty()) return Refuse(90);
  for (TTableRow* row : rows)
    if (row->Def.Header) return true;
  // The rows start at the table's first row or right after a header row.
  const int32_t start = SelectionSpan(doc).Start.Pos.Par;
  const int32_t rowStart = DocTables(doc).GetRowStartPar(start);
  if (rowStart == DocTables(doc).GetTableStartPar(start)) return true;
  // A row is looked up by its last paragraph, and the paragraph before this row's start is the
  // last one of the row above. The null test covers a paragraph that yields no row.
  TTableRow* before = DocTables(doc).GetTableRow(rowStart - 1);
  return (before && before->Def.Header) || Refuse(90);
}

// ---------------------------------------------------------------- file

bool FileRule(TCommandId id) {
  // The cases at the top run without any document. Ids not named here fall to the default, which
  // lets three id ranges through and asks the rest for an open document, so a new file command
  // needs a document unless it is listed.
  switch (id) {
    case cmdNew:
    case cmdNewFromTemplate:
    case cmdOpen:
    case cmdViewBackups:
    case cmdBackupOptions:
    case cmdDocumentTemplates:
    case cmdBatchConversion:
    case cmdRemoveObsoleteRecent:
    case cmdRemoveAllRecent:
    case cmdRemoveObsoleteInsertedDocs:
    case cmdRemoveAllInsertedDocs:
    case cmdRemoveObsoleteDocPaths:
    case cmdRemoveAllDocPaths:
    case cmdQuickPersonalization:
    case cmdInstallCopy:
    case cmdFavorites:
    case cmdFavoritesStart:
    case cmdOrganizeFavorites:
    case cmdRecentlyClosed:
    case cmdDocumentProjects:
    case cmdNewProject:
    case cmdOpenProject:
    case cmdEnvelopes: return true;
    case cmdReadOnly: return NeedDoc() && (!IsVedovoRuda(Doc()) || Refuse(17));
    case cmdCloseAndDelete:
      // Documents that can be deleted need files the dispatcher keeps.
      return (NeedDoc() && HasFileOnDisk(*Doc()) && !DocState(*Doc()).IsReadOnly() && !DocFiles(*Doc()).OpenedAsCopy &&
              !DocFiles(*Doc()).SafeCopyRestore && !IsVedovoRuda(Doc())) ||
             Refuse(109);
    case cmdClosePreview: return NeedDoc() && DocView(*Doc()).PrintPreview;
    case cmdDocumentsCloseAndDelete: return Host().Query(TCommandQuery::SelectedDocsDeletable) || Refuse(109);
    case cmdSave: return NeedDoc() && (DocState(*Doc()).Modified != 0 || Refuse(1));
    case cmdSaveAll:
      // Three sources are asked in turn: the host's documents, the active document by itself, and
      // the separate document known to the host, the latter only once it is loaded. One with
      // unsaved changes is enough.
      return Host().SomeDocumentNeedsSaving() || (GetActiveDoc() && DocState(*GetActiveDoc()).Modified) ||
             (Host().IsVedovoRudaLoaded() && Host().VedovoRudaNeedsSaving()) || Refuse(2);
    case cmdExit: return Host().IsMainWindowEnabled();
    case cmdFormatBrushTool:
    case cmdHighlightTool:
    case cmdFontColorTool:
    case cmdSpellcheck:
    case cmdAutocorrect:
    case cmdAutocorrectOptions:
    case cmdVizavErizOptions:
    case cmdHyphenation:
    case cmdThesaurus:
    case cmdOverusedWords: return NeedDoc() && Free();
    case cmdLastTool: return NotBrush();
    case cmdNoSuggestions:
    case cmdAutoBulletsHeading: return false;
    case cmdNoSpellchecker: return Host().Query(TCommandQuery::DownloadableSpellchecker);
    case cmdAddToDictionary:
      return NeedDoc() && Free() && (Host().Query(TCommandQuery::MisspeltWordAtCaret) || Refuse(75));
    case cmdUnderlineMisspellings: return Host().Query(TCommandQuery::SpellcheckAsYouType);
    case cmdNextMisspelling: return NeedDoc() && Free() && NoPreview();
    case cmdAddToVizavEriz:
      return NeedDoc() && Free() && HasSelection() && (Host().Query(TCommandQuery::VizavErizOneLanguage) || Refuse(76));
    case cmdAddToFavorites:
      if (!NeedDoc()) return false;
      // An open project comes before the checks on the document itself, so a document that was
      // never saved does not block the command then.
      if (Host().IsDocumentProjectOpen()) return true;
      if (IsVedovoRuda(Doc())) return Refuse(17);
      return !DocCore(*Doc()).Mode(mfNeverSaved) || Refuse(73);
    case cmdSaveProject:
    case cmdSaveProjectAs:
    case cmdCloseProject:
    case cmdCloseProjectKeepDocuments: return Host().IsDocumentProjectOpen();
    case cmdResetWritingTime: return NeedDoc() && Host().Query(TCommandQuery::WritingTimeOfActive);
    case cmdResetAllWritingTimes: return Host().Query(TCommandQuery::WritingTimeOfAny);
    case cmdSelectAllDocuments: return OpenDocuments() > 1;
    case cmdDeselectAll:
    case cmdDocumentsSaveAsZip:
    case cmdDocumentsSendByEmail:
    case cmdDocumentsSendByEmailZipped:
    case cmdCombine:
    case cmdDocumentsWordCount:
    case cmdClose:
    case cmdSaveAsProject:
    // These act on a group of documents chosen in the document bar. A single chosen one is not
    // enough to enable them.
    case cmdDocumentsReadOnly: return Host().DocumentBarSelectionCount() > 1;
    default:
      if (InRange(id, cmdOptions, cmdFactorySettings) || InRange(id, cmdNewRtfDocument, cmdLastNewDocument) ||
          InRange(id, cmdFirstOption, cmdLastOption))
        return true;
      return NeedDoc();
  }
}

// ---------------------------------------------------------------- edit

// Copy, Cut, Save selection as, Add to Clip Library.
bool CopyRule() {
  // Text comes first: with a text selection the row-end fact decides. Without one, a selected
  // object is enough and row ends do not matter.
  if (!DocSelection(*Doc()).HasSelection())
    return !DocObjects(*Doc()).SelectedShapes.empty() || Refuse(urNothingSelected);
  return RowsF4();
}

bool PasteRule(TCommandId id) {
  if (!RowsF4()) return false;
  // References into shared state: what is written through them stays for later queries. The
  // clipboard is read again only once the changed flag has been set.
  uint32_t& flags = CommandStateFlags();
  uint8_t& tableKind = GetCommandManager().TablePasteKind;
  if (flags & csfClipboardChanged) {
    bool pasteable = false;
    uint8_t kind = 255;
    const bool opened = Host().ReadClipboardState(pasteable, kind);
    flags &= ~csfClipboardPasteable;
    if (pasteable) flags |= csfClipboardPasteable;
    tableKind = 255;
    // The changed flag is cleared only if the clipboard could be opened. If it could not, because
    // another program holds it, the flag stays set and the interface is marked dirty, so a later
    // query tries again. Until then pasting counts as impossible, as both values were reset first.
    if (opened) {
      flags &= ~csfClipboardChanged;
      tableKind = kind;
    } else {
      Host().MarkUiDirty();
    }
  }
  // A running drop or paste from the history brings its own content, so it may go on with an empty
  // or unsuitable clipboard.
  if (!(flags & csfClipboardPasteable) && !Host().IsDropOrHistoryPasteRunning()) return Refuse(9);
  if (InRange(id, cmdPasteAsNewRows, cmdPasteLastMode)) {
    // The table modes need table content (255 stands for none), a bare caret and fact 9. A
    // selection refuses them even inside a table.
    if (tableKind == 255 || DocSelection(*Doc()).HasSelection() || !GetSelectionFact(9)) return false;
    if (id == cmdPasteAsNewColumns) {
      if (tableKind != 1 && tableKind != 3) return false;
      TTextRange table{};
      DocTables(*Doc()).GetTableRange(DocSelection(*Doc()).Caret.Pos.Par, table);
      TTextRange row{};
      DocTables(*Doc()).GetRowRange(DocSelection(*Doc()).Caret.Pos.Par, row);
      // New columns need table kind 1 or 3 and a caret in the first row of the table, recognised
      // by the row and the table starting at the same paragraph.
      return row.Start.Pos.Par == table.Start.Pos.Par;
    }
  }
  return true;
}

bool EditRule(TCommandId id) {
  // This first switch and the browse range have to stay above the document check, because these
  // commands also work with no document open. Below it, doc can be used freely.
  switch (id) {
    case cmdPasteOptionsMenu:
    case cmdBankCollects:
    case cmdBankPlainText:
    case cmdEditBatches:
    case cmdSelectBrowseObject:
    case cmdCloseHyperlinkHistory:
    case cmdAddressBooks:
    case cmdClipLibraryOptions: return true;
    case cmdEmptyBank: return (Host().IsVedovoRudaLoaded() && Host().VedovoRudaCanClear()) || Refuse(18);
    case cmdDeleteClip:
    case cmdEditClip:
    case cmdRenameClip:
    case cmdCopyToClipboard: return Host().PaneSelectionCount(TCommandPane::Clips) > 0 || Refuse(72);
    default: break;
  }
  if (InRange(id, cmdFirstBrowseKind, cmdLastBrowseKind)) return true;
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  switch (id) {
    case cmdPageBreak:
    case cmdColumnBreak:
    case cmdFirstSectionBreak:
    case cmdInsertSectionBreakNextPage:
    case cmdInsertSectionBreakEvenPage:
    case cmdLastSectionBreak:
    case cmdSelectPage:
    // The shared gates run first; page selection alone also asks for the print layout view.
    case cmdSelectSection: return NotHf() && NotesF2() && Free() && (id != cmdSelectPage || PrintLayout());
    case cmdDelete:
    case cmdFind:
    case cmdReplace:
    case cmdSelectAll: return true;
    case cmdCopy:
    case cmdCut:
    case cmdSaveSelectionAs:
    case cmdAddToClipLibrary: return CopyRule();
    case cmdPaste:
    case cmdPasteFirstMode:
    case cmdPasteAsNewRows:
    case cmdPasteAsNewColumns:
    case cmdPasteCells:
    case cmdPasteLastMode:
    case cmdPasteSpecial: return PasteRule(id);
    case cmdAppendToBank:
    case cmdCutToBank: return (!IsVedovoRuda(&doc) || Refuse(17)) && CopyRule();
    case cmdPasteFromBank:
      return (!IsVedovoRuda(&doc) || Refuse(17)) && (Host().VedovoRudaHasContent() || Refuse(18)) && RowsF4() && Free();
    case cmdDuplicate: return Free() && HasSelection() && (!GetSelectionFact(5) || Refuse(14)) && RowsF4();
    case cmdCopyAllFormatting: return NotBrush() && Free();
    case cmdPasteAllFormatting:
      return NotBrush() && (FormatCopied(false) || FormatCopied(true) || Refuse(74)) && Free();
    case cmdInsertDropCap: {
      if (!NotHf()) return false;
      if (DocSelection(doc).HasSelection() && DocSelection(doc).SelectionTableLevel() != 0) return Refuse(13);
      // The note test and the first-character test look at the first touched paragraph only, as
      // that is where the drop cap goes.
      const int32_t first = SelectionSpan(doc).Start.Pos.Par;
      if (DocCore(doc).IsNoteStoryPar(first)) return Refuse(urNotes);
      const bool dropCap = !TouchedFields(doc, fkDropCap, 255).empty();
      // A drop cap needs a visible letter. Characters below 33 are the space (32) and the control
      // codes, so a paragraph starting with a space is refused. If a drop cap is already there the
      // test is skipped, because the command then concerns the existing one.
      if (!dropCap && FirstChar(doc, first) < 33) return Refuse(107);
      return Free();
    }
    case cmdClearHistory: return Host().Query(TCommandQuery::FindHasHistory);
    case cmdWholeWords: return !Host().Query(TCommandQuery::FindUsesWildcards);
    case cmdSaveSearch: return Host().Query(TCommandQuery::FindCanSaveSearch);
    case cmdEditSavedSearches: return Host().Query(TCommandQuery::FindHasSavedSearches);
    case cmdSavePictureAs: return !TargetPictures(doc, false).empty();
    case cmdUndo:
    case cmdUndoAll: return DocUndo(doc).UndoIndex >= 0 || Refuse(5);
    case cmdRedo:
    case cmdRedoAll:
      // The index names the last entry that can be undone, -1 when there is none. With three
      // entries and index 1, entry 2 can be redone; with index 2 nothing is left. Both sides are
      // ints, so an empty list compares with -1 and refuses.
      return (DocUndo(doc).UndoList && DocUndo(doc).UndoIndex < DocUndo(doc).UndoList->Count() - 1) || Refuse(6);
    case cmdJoin: {
      // The selection has to be known to exist before its ranges are counted and its span is taken
      // below.
      if (!HasSelection() || !OneRangeOrF6()) return false;
      const TTextRange span = DocSelection(doc).Selection->GetSpan();
      if (span.Start.Pos.Par == span.End.Pos.Par) return Refuse(12);
      // Joining must not cross a table border. Both ends need the same table level; at level 1
      // they must also share a cell, and deeper levels are refused outright. Ends at level 0 pass
      // without a cell test.
      const int32_t level = ParProp(doc, span.Start.Pos.Par, ppTableLevel);
      if (level != ParProp(doc, span.End.Pos.Par, ppTableLevel)) return Refuse(13);
      if (level == 1 && !DocTables(doc).InSameCell(span.Start.Pos.Par, span.End.Pos.Par)) return Refuse(13);
      if (level > 1) return Refuse(13);
      if (GetSelectionFact(7)) return Refuse(32);
      return Free();
    }
    case cmdSplitParagraphs: return OneRangeOrF6() && Free();
    case cmdSortUp:
    case cmdSortDown: {
      if (!HasSelection()) return false;
      if (SpanHasCollapsedHeadings(doc, DocSelection(doc).Selection->GetSpan())) return Refuse(103);
      if (!OneRangeOrF6()) return false;
      const TTextRange span = DocSelection(doc).Selection->GetSpan();
      if (span.Start.Pos.Par == span.End.Pos.Par) return Refuse(12);
      // The whole span is walked, unlike in the join rule, because a table between two plain
      // paragraphs would be torn apart by sorting even if both ends lie outside it.
      for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
        if (DocTables(doc).IsTablePar(p)) return Refuse(13);
      if (DocCore(doc).IsNoteStoryPar(span.Start.Pos.Par)) return Refuse(urNotes);
      if (GetSelectionFact(0)) return Refuse(15);
      if (GetSelectionFact(1)) return Refuse(16);
      return Free();
    }
    case cmdUppercase:
    case cmdLowercase:
    case cmdInvert:
    case cmdSentence:
    case cmdHeading:
    case cmdCycleCase:
    case cmdChangeCase:
      // Without a selection the command can still work on the word at the caret, if the option
      // allows it and fact 3 holds.
      return Free() &&
             (DocSelection(doc).HasSelection() ||
              ((EditOptions.Flags & efFormatWithoutSelection) && GetSelectionFact(3)) || Refuse(urNothingSelected));
    case cmdBrowsePrevious:
    case cmdBrowseNext: return DocView(doc).ViewMode == vmPrintLayout || GeneralOptions.NavObjType != 4;
    case cmdPreviousBookmark:
    case cmdNextBookmark:
      if (DocSections(doc).EditedHeaderFooter) return false;
      return Free() && (!DocFields(doc).GetBookmarkNames().empty() || Refuse(60));
    case cmdGoToBookmark:
    case cmdRenameBookmark:
    case cmdDeleteBookmark:
    case cmdSortBookmarksByName:
    case cmdSortBookmarksByLocation:
    case cmdLinkToBookmark:
    case cmdShowBookmarks: {
      if (DocFields(doc).GetBookmarkNames().empty()) return Refuse(60);
      const int selected = Host().PaneSelectionCount(TCommandPane::Bookmarks);
      if (id == cmdLinkToBookmark && (!Free() || !HasSelection())) return false;
      // Going to, renaming and linking to a bookmark need exactly one chosen entry: more than one
      // gives reason 91, none gives 99. Deleting accepts several but not none. Sorting and showing
      // do not look at the choice.
      if ((id == cmdGoToBookmark || id == cmdRenameBookmark || id == cmdLinkToBookmark) && selected > 1)
        return Refuse(91);
      if ((id == cmdGoToBookmark || id == cmdRenameBookmark || id == cmdDeleteBookmark || id == cmdLinkToBookmark) &&
          selected < 1)
        return Refuse(99);
      return true;
    }
    case cmdNewBookmark:
    case cmdNewBookmark2: return RowEndF8() && NotHf() && Free() && (!GetSelectionFact(7) || Refuse(32));
    case cmdInsertToc:
    case cmdInsertIndex: return RowEndF8() && NotHf() && Free() && NotesF2();
    case cmdNewIndexEntry:
    case cmdNewIndexEntry2:
    case cmdIndexAutoMark: return RowEndF8() && NotHf() && Free();
    case cmdInsertHyperlink: return !GetSelectionFact(7) || Refuse(32);
    // Editing needs exactly one touched link, while the commands below accept any number above
    // zero.
    case cmdEditHyperlink: return TouchedFields(doc, fkField, ftHyperlink).size() == 1 || Refuse(30);
    case cmdOpenHyperlink:
    case cmdSelectHyperlink:
    case cmdCopyHyperlink:
    case cmdDeactivateHyperlink:
    case cmdDeleteHyperlink: return !TouchedFields(doc, fkField, ftHyperlink).empty();
    case cmdLinkBack: return Host().Query(TCommandQuery::HyperlinkHistoryBack) || Refuse(28);
    case cmdLinkForward: return Host().Query(TCommandQuery::HyperlinkHistoryForward) || Refuse(28);
    case cmdHyperlinkToUrl: {
      for (TField* link : TouchedFields(doc, fkField, ftHyperlink))
        if (HyperlinkShowsOtherText(doc, link)) return true;
      return Refuse(31);
    }
    case cmdModifyToc:
    case cmdUpdateToc:
    case cmdUpdatePageNumbersOnly:
    case cmdSelectToc:
    case cmdCopyToc:
    case cmdDeactivateToc:
    case cmdDeleteToc: {
      const auto tocs = TouchedFields(doc, fkField, ftToc);
      if (tocs.empty()) return Refuse(94);
      if ((id == cmdModifyToc || id == cmdUpdateToc) && !NotesF2()) return false;
      // Only the first touched table of contents is examined here. Without page-reference fields
      // there would be no page numbers to update.
      if (id == cmdUpdatePageNumbersOnly && !TocHasPageReferences(doc, tocs.front())) return Refuse(54);
      return true;
    }
    case cmdNotes:
    case cmdInsertFootnote:
    case cmdInsertEndnote:
    case cmdNoteOptions: return NotHf() && Free();
    default: break;
  }
  if (InRange(id, cmdConvertToFootnote, cmdSelectEndnote)) {
    int footnotes, endnotes;
    TouchedNotes(doc, footnotes, endnotes);
    switch (id) {
      case cmdConvertToFootnote:
      case cmdDeleteEndnote:
      case cmdSelectEndnoteReference:
      // Commands for one kind of note refuse a mixed selection. With two footnotes and one endnote
      // touched, both groups are refused with 78 or 77, while swapping and deleting both kinds
      // remain possible.
      case cmdSelectEndnote: return (endnotes > 0 && footnotes == 0) || Refuse(78);
      case cmdConvertToEndnote:
      case cmdDeleteFootnote:
      case cmdSelectFootnoteReference:
      case cmdSelectFootnote: return (footnotes > 0 && endnotes == 0) || Refuse(77);
      case cmdSwapFootnotesAndEndnotes:
      case cmdDeleteFootnotesAndEndnotes: return footnotes + endnotes > 0 || Refuse(79);
      // Only a single note gives a clear target. None gives the reason for a missing note of that
      // kind, several give reason 32.
      case cmdGoToFootnote: return footnotes == 1 || Refuse(footnotes == 0 ? 77 : 32);
      case cmdGoToEndnote: return endnotes == 1 || Refuse(endnotes == 0 ? 78 : 32);
      default: break;
    }
  }
  switch (id) {
    case cmdInsertClip: return (Host().PaneSelectionCount(TCommandPane::Clips) > 0 || Refuse(72)) && Free();
    case cmdEditIndexEntry:
    case cmdDeleteIndexEntry:
    case cmdSortIndexEntriesAlphabetically:
    case cmdSortIndexEntriesByLocation:
    case cmdGoToIndexEntry:
      if (!HasIndexEntries(doc)) return Refuse(92);
      if ((id == cmdEditIndexEntry || id == cmdGoToIndexEntry) &&
          Host().PaneSelectionCount(TCommandPane::IndexEntries) > 1)
        return Refuse(93);
      return true;
    case cmdModifyIndex:
    case cmdUpdateIndex:
    case cmdSelectIndex:
    case cmdCopyIndex:
    case cmdDeactivateIndex:
    case cmdDeleteIndex:
      if (TouchedFields(doc, fkField, ftIndex).empty()) return Refuse(95);
      return (id != cmdModifyIndex && id != cmdUpdateIndex) || NotesF2();
    case cmdLockSelection:
      // Works as a toggle: with nothing selected it stays enabled as long as something is locked,
      // so that the lock can be taken off again.
      return Free() && NotHf() && (DocSelection(doc).HasSelection() || HasLockedFragments(doc) || Refuse(7));
    case cmdIncludeInLockedSelection:
    case cmdExcludeLocked:
    case cmdDeleteLockedFragment:
    case cmdCopyLockedFragment:
    case cmdReselectLocked: {
      // Depends on the numeric order of the ids: those up to cmdDeleteLockedFragment are refused
      // in a header or footer, those above are not. Renumbering these commands would silently
      // change which ones are barred.
      if (id <= cmdDeleteLockedFragment && !NotHf()) return false;
      if (!HasLockedFragments(doc)) return Refuse(96);
      if (id == cmdIncludeInLockedSelection) {
        if (!Free() || !HasSelection()) return false;
        return SelectionHasUnlockedRange(doc) || Refuse(98);
      }
      return Host().PaneSelectionCount(TCommandPane::LockedFragments) > 0 || Refuse(97);
    }
    case cmdCollapse:
    case cmdExpand:
    case cmdCollapseAll:
    case cmdExpandAll:
      // Expanding looks for a collapsed heading, collapsing for one that is not. The two "all"
      // commands search the whole main text, the other two just the paragraphs of the selection.
      return HeadingWithCollapseState(doc, id == cmdExpand || id == cmdExpandAll, id == cmdCollapse || id == cmdExpand);
    default: return Free();
  }
}

// ---------------------------------------------------------------- view

bool ToolbarsShownRule() { return Host().Count(TCommandCount::ViewToolbars) != 0 && IsCommandEnabled(cmdShowToolbars); }

bool DocBarRule(TCommandId id) {
  if (!NeedDoc()) return false;
  if ((ViewOptions.Flags & vfDocBarSingleHidden) && OpenDocuments() < 2) return false;
  const int position = Host().Count(TCommandCount::ViewDocBarPosition);
  // Full-screen mode can hide the document bar, except in position 0, the embedded one, which is
  // exempt from this test.
  if (!FullScreenAllows(fsDocumentBar, false) && position != 0) return false;
  if (id == cmdDocBar) return true;
  // Showing or hiding the bar is answered before this point. The settings below affect a bar on
  // the screen, so they need it to be shown.
  if (!Host().Count(TCommandCount::ViewDocBarShown)) return false;
  const bool side = position == 3 || position == 4;
  const bool verticalButtons = !(ViewOptions.Flags & 0x800);
  switch (id) {
    case cmdDocBarVertical: return side;
    // At the side, centring depends on the vertical buttons, whose option bit is stored inverted.
    // At the other positions the buttons must fit in one row.
    case cmdDocBarCentred: return side ? verticalButtons : Host().Count(TCommandCount::ViewDocBarRows) == 1;
    case cmdDocBarMaxWidth: return position == 1 || position == 2;
    default: return true;
  }
}

bool ViewRule(TCommandId id) {
  switch (id) {
    case cmdVedovoRuda:
    case cmdCloseFirstBoard:
    case cmdCloseSecondBoard:
    case cmdFullScreen:
    case cmdSpotlightSettings:
    case cmdLightColorMode:
    case cmdDarkColorMode:
    case cmdCustomColorMode:
    case cmdCustomizeColors:
    case cmdBoardLeft:
    case cmdBoardRight:
    case cmdBoardBoth: return true;
    case cmdHideToolbars:
    case cmdShowToolbars:
    case cmdAutoHideToolbars: return FullScreenAllows(fsToolbars, false);
    case cmdToolbarsTop:
    case cmdToolbarsLeft:
    case cmdToolbarsRight: return ToolbarsShownRule() && Host().Count(TCommandCount::ViewToolbarStyle) == 0;
    case cmdToolBands:
    case cmdClassicToolbars: return ToolbarsShownRule();
    case cmdStatusBar:
      return FullScreenAllows(fsStatusBar, false) && !Host().Query(TCommandQuery::NotificationAnnounced);
    case cmdSwapBoards: return Host().Count(TCommandCount::ViewControlBoardSides) == 2;
    case cmdDeleteHeadings:
    case cmdDeleteHeadingsAndBody:
    case cmdHeadingsToBodyText:
    case cmdSelectHeadings:
    case cmdSelectHeadingsAndBody:
    case cmdPromoteHeadings:
    case cmdDemoteHeadings: {
      if (!Host().Query(TCommandQuery::DocumentMapShown)) return false;
      if (Host().Count(TCommandCount::DocumentMapHeadings) == 0) {
        // The option counts from 0, so 1 is added for the number of levels shown. A value of 1
        // means two levels and reason 56; 4 means five levels and reason 57. The clamp turns a
        // negative value into one level, reason 55.
        const int levels = std::clamp(ViewOptions.DocMapLvls, 0, 8) + 1;
        return Refuse(levels == 1 ? 55 : levels == 2 ? 56 : 57);
      }
      if (id == cmdPromoteHeadings) return Host().Query(TCommandQuery::HeadingsCanMoveUp) || Refuse(58);
      if (id == cmdDemoteHeadings) return Host().Query(TCommandQuery::HeadingsCanMoveDown) || Refuse(59);
      return true;
    }
    case cmdCloseSpotlight: return (Doc() && DocView(*Doc()).IsSpotlightOn()) || Refuse(100);
    case cmdAutoColorMode: return Host().Query(TCommandQuery::SystemTellsThemes);
    default: break;
  }
  // Panes and split commands are settled before the document check, so they do not depend on a
  // target document here.
  if (InRange(id, cmdFirstBoardPane, 6479)) return true;
  if (InRange(id, cmdSwapPanes, cmdSwitchPane)) return Host().Query(TCommandQuery::SplitView) || Refuse(102);
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  switch (id) {
    case cmdSpecialSymbols: return NoPreview();
    case cmdMarginBorders: return NoPreview() && PrintLayout();
    case cmdHorzRuler:
    case cmdVertRuler:
      return NoDraftWrap() && FullScreenAllows(fsRulers, true) && (id == cmdHorzRuler || PrintLayout());
    case cmdHorzScrollBar:
      if (!FullScreenAllows(fsScrollBars, false)) return false;
      // A page-width or text-width fit, like the wrapped draft view, matches the text to the
      // window, so nothing is left to scroll sideways. The other fits pass; with no fit the host
      // says whether the content is too wide.
      if (DocView(doc).FitMode == zfPageWidth || DocView(doc).FitMode == zfTextWidth ||
          DocView(doc).ViewMode == vmDraftWrapped)
        return false;
      return DocView(doc).FitMode != zfNone || Host().Query(TCommandQuery::WideWindowNeedsScroll);
    case cmdVertScrollBar: return FullScreenAllows(fsScrollBars, false);
    case cmdDocBar:
    case cmdDocBarEmbedded:
    case cmdDocBarTop:
    case cmdDocBarBottom:
    case cmdDocBarLeft:
    case cmdDocBarRight:
    case cmdDocBarSpare:
    case cmdDocBarExtensions:
    case cmdDocBarSort:
    case cmdDocBarVertical:
    case cmdDocBarCentred:
    case cmdDocBarMaxWidth: return DocBarRule(id);
    case cmdZoomPageWidth:
    case cmdZoomWholePage:
    case cmdZoomTwoPages: return PrintLayout();
    case cmdZoomTextWidth: return NoDraftWrap();
    case cmdControlBoard: return NoPreview() && FullScreenAllows(fsControlBoard, true);
    case cmdMapExpandAll:
    case cmdMapCollapseAll: return Host().Count(TCommandCount::DocumentMapHeadings) > 0 && ViewOptions.DocMapLvls >= 0;
    case cmdShowMoreSelections:
      if (!DocSelection(doc).HasSelection() && DocObjects(doc).SelectedShapes.empty()) return Refuse(7);
      // Offered only while some part of the selection is out of sight. One invisible range is
      // enough; if all are visible, reason 10 is left.
      return !AllSelectedItemsVisible(doc) || Refuse(10);
    case cmdDraftView:
    case cmdPrintLayoutView:
    case cmdDraftWrapView:
    case cmdWhiteSpace:
    case cmdSpotlight: return NoPreview() && (id != cmdWhiteSpace || PrintLayout());
    default:
      if (InRange(id, cmdShowHideDocumentText, 8000)) {
        if (!DocSections(doc).EditedHeaderFooter) return Refuse(89);
        // The first section has no section before it to take a header or footer from, so this one
        // command of the range is refused there.
        return id != cmdSameAsPrevious || !EditedHeaderFooterInFirstSection(doc) || Refuse(29);
      }
      return true;
  }
}

// ---------------------------------------------------------------- paragraph

bool ParagraphRule(TCommandId id) {
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  // These commands work on what is chosen in a pane, so selected objects do not stop them. The
  // row-end gate after it still holds for them, apart from importing styles.
  const bool needsNothingMore = id == cmdSelectListInDocument || id == cmdEditList || id == cmdRemoveList ||
                                id == cmdModifyStyle || id == cmdDeleteStyle || id == cmdSelectStyleParagraphs ||
                                id == cmdImportStyles;
  if (!needsNothingMore && !Free()) return false;
  if (id != cmdNewStyle && id != cmdImportStyles && !RowEndF8()) return false;
  switch (id) {
    case cmdCopyParFormat:
    case cmdMoreIndent:
    case cmdLessIndent:
    case cmdMoreOutdent:
    case cmdLessOutdent:
    case cmdFirstLineIndent:
    case cmdSpacingBeforeAfter:
    case cmdSpaceBefore:
    case cmdSpaceAfter:
    case cmdSpaceAround:
    case cmdLessSpaceBefore:
    case cmdMoreSpaceBefore:
    case cmdLessSpaceAfter:
    case cmdMoreSpaceAfter:
    case cmdResetParFormat:
    case cmdTabs:
    case cmdStyleDialog:
    case cmdList:
    case cmdBullets:
    case cmdNumbering:
    case cmdOutlineList: return NotBrush();
    case cmdUpdateStyle:
      // The style property is undefined when the selected paragraphs have different styles, and
      // then no single style could be updated.
      return NotBrush() && (!ParFormatIsUndefined(DocFormats(doc).SelectionParFormat, ppStyle) || Refuse(108));
    case cmdPasteParFormat: return NotBrush() && (FormatCopied(true) || Refuse(20));
    case cmdSelectListInDocument:
    case cmdEditList:
    case cmdRemoveList: return Host().PaneSelectionCount(TCommandPane::Lists) > 0 || Refuse(67);
    case cmdIncludeSelection:
      if (Host().PaneSelectionCount(TCommandPane::Lists) == 0) return Refuse(67);
      return !Host().Query(TCommandQuery::SelectionInListPaneList) || Refuse(69);
    case cmdUseAsTemplate:
      if (Host().PaneSelectionCount(TCommandPane::Lists) == 0) return Refuse(67);
      return !Host().Query(TCommandQuery::ListPaneListAllSelected) || Refuse(68);
    case cmdNewList: return Host().PaneExists(TCommandPane::Lists);
    case cmdPromote:
    case cmdDemote:
    case cmdPromote2:
    case cmdDemote2: return ListLevelRule(doc, id == cmdPromote || id == cmdPromote2);
    case cmdStartList:
    case cmdResumeList: return StartResumeRule(doc, id == cmdResumeList);
    case cmdSmallerBullet:
    case cmdIncreaseBulletSize:
    case cmdDecreaseNumberSize:
    case cmdLargerNumber:
      return DocLists(doc).ChangeLabelSize(id == cmdIncreaseBulletSize || id == cmdLargerNumber, false) ||
             Refuse(id == cmdSmallerBullet        ? 34
                    : id == cmdIncreaseBulletSize ? 36
                    : id == cmdDecreaseNumberSize ? 35
                                                  : 37);
    case cmdToManualList:
    case cmdToManualList2:
    case cmdEditBulletList:
    case cmdEditNumberList:
    case cmdSelectBulletedList:
    case cmdSelectList2: return SelectionList(doc) != nullptr || Refuse(88);
    case cmdBulletSymbol:
    case cmdBulletPicture:
    case cmdCopyBulletPicture: {
      int32_t level = 0;
      TAutoList* list = SelectionList(doc, &level);
      // The order of the tests matters: no list, then no common level (-1), and only then a
      // question to the list with a valid level. The picture test below relies on the same level.
      if (!list || level < 0 || !list->IsBulletLevel(level)) return Refuse(87);
      return id != cmdCopyBulletPicture || list->Level(level).Picture != nullptr || Refuse(41);
    }
    case cmdSelectLevel:
    case cmdSelectLevel2: {
      int32_t level = 0;
      if (!SelectionList(doc, &level)) return Refuse(88);
      // A list has been found at this point, so a negative level can only mean that the selected
      // items lie at different levels.
      return level >= 0 || Refuse(33);
    }
    case cmdModifyStyle:
    case cmdUpdateHighlightedStyle:
    case cmdDeleteStyle:
    case cmdApplyHighlightedStyle:
    case cmdSelectStyleParagraphs: {
      // The commands act on the style highlighted in the pane, so without one there is nothing to
      // look up by name. The two special cases then resolve that name against this document.
      if (Host().PaneSelectionCount(TCommandPane::Styles) == 0) return false;
      if (id == cmdSelectStyleParagraphs) return StyleIsUsed(doc, Host().HighlightedStyleName()) || Refuse(65);
      // The style at index 0 is refused with reason 66, so it cannot be deleted through this
      // command.
      if (id == cmdDeleteStyle) return StyleIndexByName(doc, Host().HighlightedStyleName()) != 0 || Refuse(66);
      return true;
    }
    default: return true;
  }
}

// ---------------------------------------------------------------- font

bool FontRule(TCommandId id) {
  if (id == cmdClearLanguageHistory) return true;
  if (!NeedDoc() || !Free() || !RowEndF8()) return false;
  switch (id) {
    case cmdCopyFontFormat:
    case cmdShrink:
    case cmdGrow:
    case cmdShrinkToListed:
    case cmdGrowToListed:
    case cmdFontScaling:
    case cmdResetFont:
    case cmdCompress:
    case cmdExpandText:
    case cmdRaise:
    case cmdOffsetDown: return NotBrush();
    case cmdPasteFontFormat: return NotBrush() && (FormatCopied(false) || Refuse(19));
    // The pages are counted only in print layout, because && stops at a failed view gate. A
    // document of one page has no page to lose.
    case cmdShrinkPageCount: return PrintLayout() && (GetDocViewService().PageCount(*Doc()) != 1 || Refuse(4));
    default: return true;
  }
}

// ---------------------------------------------------------------- objects

bool ObjectRule(TCommandId id) {
  switch (id) {
    case cmdAddNewFormat: return NotBrush();
    case cmdChangeFormat:
    case cmdDeleteFormat:
    case cmdApplyPaletteItem:
      // The palette must hold at least one format. Applying one also needs the document text to be
      // the target, so that command alone is stopped by selected objects.
      return NotBrush() && (Host().Count(TCommandCount::FormatPaletteFormats) > 0 || Refuse(70)) &&
             (id != cmdApplyPaletteItem || Free());
    case cmdRestoreFormatPalette:
      return NotBrush() && (!Host().Query(TCommandQuery::DefaultFormatPalette) || Refuse(71));
    case cmdLoadIntoBrush: return Host().Count(TCommandCount::FormatPaletteFormats) > 0 || Refuse(70);
    case cmdCellAlignmentMenu: return true;
    case cmdSectionCaret:
    case cmdSelectSectionInDocument:
    case cmdSectionListClick: return Host().PaneSelectionCount(TCommandPane::Sections) > 0 || Refuse(62);
    default: break;
  }
  if (!NeedDoc()) return false;
  TDoc& doc = *Doc();
  // The picture dialog and wrapping also take an inline picture in the
  // selected text or just before the caret.
  if (id == cmdPictureFormat || id == cmdPictureLayout || InRange(id, cmdWrapInLine, cmdWrapThrough))
    return !TargetPictures(doc, false).empty() || Refuse(83);
  if (id == cmdHorizontalLineFormat) return !TargetPictures(doc, true).empty() || Refuse(83);
  // Several picture commands have already been answered above from pictures in the text. Those
  // that get here need a selected object, and within the group the tighter demands are tested by
  // id.
  if (id == cmdPictureFormat || InRange(id, cmdSelectPicture, cmdDeletePicture) || id == cmdReducePictureColors ||
      InRange(id, cmdWrapInLine, cmdSendToBack) || InRange(id, cmdMoveWithText, cmdPositionBottomRight)) {
    if (DocObjects(doc).SelectedShapes.empty()) return Refuse(83);
    // Stacking order and vertical anchoring have a meaning for floating objects alone. One
    // floating object among the selected ones is enough.
    if (InRange(id, cmdBringForward, cmdSendToBack) || id == cmdMoveWithText || id == cmdFixPositionOnPage)
      return SomeSelectedShapeFloats(doc) || Refuse(84);
    if (id == cmdEditWrapPoints) return DocObjects(doc).SelectedShapes.size() == 1 || Refuse(105);
    if (id == cmdResetWrapPoints) return SomeSelectedShapeHasWrapPolygon(doc) || Refuse(106);
    return true;
  }
  if (InRange(id, cmdReduceTo2Colors, cmdReduceTo256Colors)) {
    if (DocObjects(doc).SelectedShapes.empty()) return Refuse(83);
    // The id gives the color count as a power of two: an offset of 4 means 1 << 4 = 16. The
    // command is enabled if at least one selected picture has more than that, for example 17; a
    // picture with exactly 16 would gain nothing.
    return SomeSelectedPictureHasMoreColors(doc, 1 << (id - cmdReducePictureColors)) || Refuse(85);
  }
  switch (id) {
    case cmdApplyDocumentTemplate: return NotHf();
    case cmdColumns:
    case cmdInsertSectionBreak: return NotHf() && Free();
    case cmdSectionBreakType:
    case cmdMergeSectionIntoPrevious:
    case cmdMergeSectionIntoNext:
    case cmdSectionProperties:
    case cmdSectionBreakContinuous:
    case cmdSectionBreakNextPage:
    case cmdSectionBreakEvenPage:
    case cmdSectionBreakOddPage:
      // The properties of a section hang on its last paragraph, so the caret has to stand in one
      // that ends a section.
      return Free() &&
             (DocCore(doc).GetPar(DocSelection(doc).Caret.Pos.Par)->GetEndingSection() != nullptr || Refuse(86));
    case cmdMergeWithPrevious:
    case cmdMergeWithNext:
    case cmdDeleteSection: {
      // The section count is tested before the choice in the pane. In a document with one section
      // the reason is therefore 61, even if nothing is chosen in the pane.
      if (DocSections(doc).SectionCount() < 2) return Refuse(61);
      if (Host().PaneSelectionCount(TCommandPane::Sections) == 0) return Refuse(62);
      return true;
    }
    case cmdInsertTable:
      if (!Free()) return false;
      if (DocSelection(doc).HasSelection())
        return !SpanHasTables(doc, DocSelection(doc).Selection->GetSpan()) || Refuse(13);
      return !DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par) || Refuse(13);
    case cmdInsertRowsAbove:
    case cmdInsertRowsBelow:
    case cmdInsertColumnsToTheLeft:
    case cmdInsertColumnsToTheRight:
    case cmdInsertCells:
    case cmdTableInsertItem:
    case cmdTableSelectItem:
    case cmdSelectCell:
    case cmdSelectColumn:
    case cmdSelectRow:
    case cmdSelectTable:
    case cmdTableProperties:
    case cmdTableToText:
    case cmdCellAlignment:
    case cmdSplitTable: return Free() && TableF9();
    case cmdTableGridlines: return NoPreview();
    case cmdMergeCells: {
      if (!Free()) return false;
      return CanMergeCells(doc);
    }
    case cmdSplitCells:
    case cmdDeleteCells:
    case cmdCellShading:
      if (!Free()) return false;
      // A selection of type 2 or higher allows deletion at once, before fact 9 is asked for.
      // Moving this below the table gate would make such selections depend on that fact.
      if (id == cmdDeleteCells && DocSelection(doc).HasSelection() && DocTables(doc).GetTableSelectionType() >= 2)
        return true;
      if (!TableF9()) return false;
      // A selection must stay within one table. A bare caret must not stand at the row end, where
      // there is no cell to split, delete or shade.
      return (DocSelection(doc).HasSelection() ? DocSelection(doc).SelectionWithinOneTable()
                                               : !DocSelection(doc).IsAtRowEnd()) ||
             Refuse(urRowEnds);
    case cmdDistributeRowsEvenly: return Free() && TableF9() && DistributeRowsRule(doc);
    case cmdDistributeColumnsEvenly: return Free() && TableF9();
    case cmdRepeatHeaderRows: return Free() && TableF9() && CanRepeatHeaderRows(doc);
    case cmdFindSimilarFontFormatting:
    case cmdFindSimilarParagraphFormatting:
    case cmdFindSimilarFormatting: return Free() && RowEndF8();
    case cmdCompareFormatting: return true;
    default:
      if (InRange(id, cmdAlignTopLeft, cmdAlignBottomRight)) {
        // Alignment is refused at row ends in two ways: by fact 4 for a selection and by the
        // caret's own position without one.
        if (!Free() || !TableF9()) return false;
        if (DocSelection(doc).HasSelection()) return !GetSelectionFact(4) || Refuse(urRowEnds);
        return !DocSelection(doc).IsAtRowEnd() || Refuse(urRowEnds);
      }
      return true;
  }
}

// ---------------------------------------------------------------- window

bool WindowRule(TCommandId id) {
  switch (id) {
    case cmdMinimizeAll: return Host().Query(TCommandQuery::SomeWindowNotMinimized) || Refuse(80);
    case cmdUndoMinimizeAll: return Host().Query(TCommandQuery::WindowsMinimizedByAll) || Refuse(81);
    case cmdSideBySide: return OpenDocuments() > 1 || Refuse(27);
    case cmdRestoreWindow: return NeedDoc() && !Host().Query(TCommandQuery::DocWindowRestored);
    case cmdMinimizeWindow: return NeedDoc() && !Host().Query(TCommandQuery::DocWindowMinimized);
    case cmdMaximizeWindow: return NeedDoc() && !Host().Query(TCommandQuery::DocWindowMaximized);
    default:
      // The id tells how many documents must be open: 90106 - 90104 = 2, so that command needs at
      // least two.
      if (InRange(id, cmdFirstWindow, cmdLastWindow)) return OpenDocuments() >= id - 90104 || Refuse(101);
      return NeedDoc();
  }
}

}  // namespace

bool IsRangeCommandEnabled(TCommandId id) {
  // Resets the reason, so that one left by an earlier query is not taken for this command's. It is
  // also what remains if a rule answers false without a reason of its own.
  SetUnavailableReason(urNoDocument);
  TCommandFamily family;
  // An id of no family has no rule to refuse it and counts as enabled. The two exceptions are
  // layout elements of a toolbar, not commands to run.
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
  // A drop-down is judged by the family it acts on, which comes from a table of its own. One
  // without a target family is enabled. The gates are coarser than those of the single commands,
  // so an enabled drop-down may hold disabled entries.
  if (!DropDownTargetFamilyOf(id, family)) return true;
  switch (family) {
    case TCommandFamily::Edit:
    case TCommandFamily::Object: return NeedDoc() && Free();
    case TCommandFamily::View: return NeedDoc();
    case TCommandFamily::Paragraph:
    case TCommandFamily::Font:
      if (!NeedDoc() || !Free() || !RowEndF8()) return false;
      // The outline level box alone is also blocked while the format brush is on; for every other
      // box of the two families the gates above are enough.
      return id != cmdOutlineLevelBox || NotBrush();
    default: return true;
  }
}
