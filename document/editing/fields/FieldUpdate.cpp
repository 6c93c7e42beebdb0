// Field results and the update run.
#include "document/editing/fields/FieldUpdate.h"

#include <algorithm>
#include <climits>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/statistics/DocStatistics.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/layout/boxes/PageFields.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// Counted in UTF-16 units, so a computed result of 300 units keeps its first 256. The cut comes
// after the case switches.
constexpr size_t kMaxResultLength = 256;

// The page (1-based) and section whose header and footer fields a
// per-page update brings up to date; page 0 outside one.
struct TPageContext {
  int32_t Page = 0;
  // Null when the view does not have the page yet. ComputeResult then falls back to SectionOf,
  // which for a header or footer paragraph is the first section.
  TSection* Section = nullptr;
};
// UpdatePageFieldsForLayout sets this and puts the previous value back at its end, so an update
// nested inside another leaves the outer page in force.
TPageContext PageContext;

// True while the fields of a page's header or footer are brought up to date
// for that page.
bool InPageUpdate(TDoc& doc) { return DocCore(doc).Mode(mfUpdatingPageFields) && PageContext.Page > 0; }

std::u16string Text16(const char* text) { return Utf8ToUtf16(text); }

// The 1-based page that shows a position, or 0 when its paragraph is not
// placed on a page.
int32_t PageOfPosition(TDoc& doc, const TTextPos& pos) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return 0;
  TDocViewService& view = GetDocViewService();
  view.EnsureParLaidOut(doc, pos.Par);
  TPar* par = DocCore(doc).GetPar(pos.Par);
  if (par && par->GetLineCount() > 0) {
    // A paragraph can run over several pages, so the page comes from the line that holds the
    // offset. View pages are zero-based and negative when there is none: 4 is returned as 5, while
    // -1 goes on to the lookup by position below.
    const int32_t index = par->FindLineOfChar(pos.Offset, INT32_MAX, false);
    if (TLine* line = index >= 0 ? DocCore(doc).GetLine(pos.Par, index) : nullptr) {
      const int32_t page = view.PageOfLine(doc, *line);
      if (page >= 0) return page + 1;
    }
  }
  const int32_t page = view.PageOfPos(doc, pos);
  return page >= 0 ? page + 1 : 0;
}

// At least 1, so a document without any page yet still counts as one page.
int32_t PageCountOf(TDoc& doc) { return std::max(GetDocViewService().PageCount(doc), 1); }

// The section that holds a paragraph of the main text (the first for the
// other stories).
TSection* SectionOf(TDoc& doc, int32_t par) {
  // Null comes back only when the document has no section to offer, and callers must be ready for
  // that.
  TSection* section = par < DocCore(doc).StoryStart(stFootnotes) ? DocSections(doc).GetSectionOfPar(par) : nullptr;
  return section ? section : (DocSections(doc).SectionCount() > 0 ? DocSections(doc).GetSection(0) : nullptr);
}

// A 1-based page as the page numbering of the section shows it: counted on
// from the last section before it (or itself) that restarts its numbering.
int32_t NumberedPage(TDoc& doc, TSection* section, int32_t page) {
  if (!section) return page;
  // A start of -1 means the section carries on the numbering before it, so the walk goes back to
  // the nearest section with a start of its own or stops at section 0.
  int32_t index = section->Index;
  while (index > 0 && DocSections(doc).GetSection(index)->PageNumberStart == -1) --index;
  TSection* restart = DocSections(doc).GetSection(index);
  // Nothing up to the first section restarts the numbering, so the plain page number is already
  // the right one.
  if (restart->PageNumberStart == -1) return page;
  const int32_t first = PageOfPosition(doc, MakePos(restart->FirstPar, 0));
  // While a page's header or footer is laid out, a section whose text is
  // not placed yet starts on that page.
  const int32_t firstIndex = first > 0 ? first - 1 : InPageUpdate(doc) ? PageContext.Page - 1 : PageCountOf(doc);
  // Example: the restarting section begins on page 4 with start number 5, so firstIndex is 3, and
  // page 6 gives 5 + 6 - 1 - 3 = 7. Pages 4, 5 and 6 thus show 5, 6 and 7.
  return restart->PageNumberStart + page - 1 - firstIndex;
}

bool Contains(const std::u16string& code, std::u16string_view what) { return code.find(what) != std::u16string::npos; }

std::u16string ParText(TDoc& doc, int32_t par) {
  std::u16string text;
  TTextRange r{};
  // The range ends one position before the paragraph's length, which leaves out its closing item.
  // The lower bound of 0 keeps the range valid for a paragraph of length 0.
  MakeRange(r, par, 0, par, std::max(DocCore(doc).GetParLength(par) - 1, 0));
  DocText(doc).GetMultiParText(r, 0, text);
  return text;
}

std::u16string FieldText(TDoc& doc, const TTextRange& range) {
  std::u16string text;
  DocText(doc).GetMultiParText(range, 0, text);
  return text;
}

std::u16string FormatWithName(int32_t id, const std::u16string& name) {
  const std::string utf8 = Utf16ToUtf8(name);
  return Utf8ToUtf16(Format(Txt(id), {TFormatArg(utf8)}));
}

// Searches the main text for the nearest filled paragraph in the style named by the field, first
// backwards and then forwards, and returns its text or its list number. Failures come back as a
// message to be shown in the field, except that a document without styles gives an empty result.
std::u16string StyleRefResult(TDoc& doc, TField& field, const TTextRange& range) {
  if (!DocFormats(doc).Styles) return {};
  const TStyleRefParts parts = ParseStyleRefField(*DocFormats(doc).Styles, field.Code);
  const int32_t mainEnd = DocCore(doc).StoryStart(stFootnotes);
  // A length of 1 or less means a paragraph without text. Such a paragraph is passed over, so that
  // an empty line in the style does not hide the real heading behind it.
  auto qualifies = [&](int32_t par) {
    return par >= 0 && par < mainEnd && ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle) == parts.Style &&
           DocCore(doc).GetParLength(par) > 1;
  };
  int32_t found = -1;
  if (parts.Style >= 0) {
    // A field in paragraph 5 tries 4 down to 0, then 6 onwards, never its own paragraph. A field
    // behind the main text, as in a header, is held to mainEnd, so it finds the last match in the
    // main text and the forward loop has nothing to do.
    const int32_t at = std::min(range.Start.Pos.Par, mainEnd);
    for (int32_t p = at - 1; p >= 0 && found < 0; --p)
      if (qualifies(p)) found = p;
    for (int32_t p = at + 1; p < mainEnd && found < 0; ++p)
      if (qualifies(p)) found = p;
  }
  if (found < 0) return FormatWithName(txtStyleRefNotFound, parts.Name);
  if (parts.ParagraphNumber) {
    // The label is what the labelled text has in front of the plain one. With "2.1.", a tab and
    // "Intro" against "Intro", the lengths 10 and 5 leave a prefix of 5, and stripping the tab and
    // the last dot gives "2.1".
    std::u16string labelled;
    DocText(doc).GetParTextWithListLabel(found, labelled);
    const std::u16string plain = ParText(doc, found);
    std::u16string label = labelled.size() > plain.size() ? labelled.substr(0, labelled.size() - plain.size()) : u"";
    while (!label.empty() && (label.back() < u' ' || label.back() == u'.' || label.back() == u' ')) label.pop_back();
    // A paragraph without a list label, or one whose label was only dots, blanks and control
    // characters, has no number to show.
    if (label.empty()) return FormatWithName(txtStyleRefNoNumbering, parts.Name);
    return label;
  }
  return ParText(doc, found);
}

std::u16string PageRefResult(TDoc& doc, TField& field, const TTextRange& range) {
  const TRefSwitches switches = ParsePageRefSwitches(field.Code);
  TField* bookmark = DocFields(doc).FindBookmark(switches.Bookmark);
  if (!bookmark) return u"?";
  const TTextPos at = DocFields(doc).GetFieldRangePtr(bookmark)->Start.Pos;
  const int32_t page = PageOfPosition(doc, at);
  // The bookmark exists but its page is not known yet. Marking the pages as changed leaves a sign
  // that FinishPageDependentFields looks for; a missing bookmark above sets no such mark.
  if (page <= 0) {
    DocCore(doc).SetMode(mfPagesChangedSinceFieldUpdate, true);
    return u"?";
  }
  TSection* section = SectionOf(doc, at.Par);
  const int32_t number = NumberedPage(doc, section, page);
  const std::u16string text = field.FormatNumberResult(number, section ? section->PageNumberFormat : 0);
  // A header or footer stands on many pages, so "above" or "below" would have no fixed meaning
  // there and the plain number is used. The story count is tested first because an empty story has
  // no paragraphs to compare with.
  const bool inHeaders = DocCore(doc).StoryCounts[stHeadersFooters] > 0 &&
                         range.Start.Pos.Par >= DocCore(doc).StoryStart(stHeadersFooters);
  if (!switches.Relative || inHeaders) return text;
  // Physical pages are compared, not the shown numbers: after a restart two different pages may
  // both show 1.
  if (PageOfPosition(doc, range.Start.Pos) == page)
    return Text16(Txt(ComparePos(at, range.Start.Pos) < 0 ? txtFieldAbove : txtFieldBelow));
  return Utf8ToUtf16(Format(Txt(txtFieldOnPage), {TFormatArg(Utf16ToUtf8(text))}));
}

std::u16string NoteRefResult(TDoc& doc, TField& field) {
  TField* reference = FindReferencedNote(doc, field);
  if (!reference) return Text16(Txt(txtNoteReferenceNotFound));
  // With bit 0 of the flags set, the note's stored result is taken; otherwise the text that stands
  // in its range is read.
  if (reference->Flags & 1) return reference->Result;
  return FieldText(doc, *DocFields(doc).GetFieldRangePtr(reference));
}

// The statistics that NUMWORDS and NUMCHARS read, counted once per run.
struct TRunCounts {
  // Set by Statistic after its first count, so later word and character fields of the run share
  // one pass over the document. UpdateFields computes all results before it writes any, so the
  // counts do not go stale in between.
  bool Counted = false;
  TDocStatistics Stats{};
};

// Without a shared counts object each call counts the whole document again, so callers with
// several fields should pass one.
int32_t Statistic(TDoc& doc, TRunCounts* counts, bool words) {
  TRunCounts local;
  TRunCounts& c = counts ? *counts : local;
  if (!c.Counted) {
    // The whole document is counted: the selection is cleared meanwhile.
    TPushedMode reduced(DocCore(doc), mfReducedCount);
    // The ranges are copied by value, because the Reset below overwrites the selection they come
    // from.
    std::vector<TTextRange> kept;
    if (DocSelection(doc).Selection) {
      for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
        kept.push_back(*DocSelection(doc).Selection->GetItem(i));
      DocSelection(doc).Selection->Reset();
    }
    DocInfo(doc).CountStatistics(false, c.Stats);
    if (DocSelection(doc).Selection && !kept.empty()) {
      // Reset leaves item 0 in place, so the first kept range is written over it and the rest are
      // inserted behind it at 1, 2 and so on. This keeps their order and leaves no extra empty
      // range.
      DocSelection(doc).Selection->Reset();
      *DocSelection(doc).Selection->GetItem(0) = kept[0];
      for (size_t i = 1; i < kept.size(); ++i) DocSelection(doc).Selection->Insert(static_cast<int32_t>(i), kept[i]);
    }
    c.Counted = true;
  }
  return words ? c.Stats.Words : c.Stats.CharsWithoutSpaces;
}

// Works out the text for one field by its type but does not write it; UpdateFields passes it to
// ReplaceFieldResult. A type without a case gives an empty string, which UpdateFields turns into
// the "none" text.
std::u16string ComputeResult(TDoc& doc, TField& field, TRunCounts* counts) {
  // The saved text already went through the case switches and the length cut when UpdateFields
  // stored it, so it is returned as it is.
  if (DocCore(doc).Mode(mfRestoringFieldResults)) return field.SavedResult;
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(&field);
  const TDocProps& props = DocInfo(doc).Properties;
  const int32_t language = DocFormats(doc).GetLanguageAt(range.Start.Pos.Par, range.Start.Pos.Offset);
  const bool pageUpdate = InPageUpdate(doc);
  // A header paragraph lies outside the main text, where SectionOf would answer with the first
  // section. During a page update the section of the page being laid out is therefore preferred.
  TSection* section = pageUpdate && PageContext.Section ? PageContext.Section : SectionOf(doc, range.Start.Pos.Par);
  // While the pages are laid out again after pagination, the counts are
  // the ones stored before, not those of the pages made so far.
  const bool stored = DocCore(doc).Mode(mfUseStoredPageCounts);
  std::u16string result;
  switch (field.TypeId) {
    case ftStyleRef: result = StyleRefResult(doc, field, range); break;
    case 15: result = props.Title; break;
    case 16: result = props.Subject; break;
    case 17: result = DocCore(doc).Mode(mfAuthorIsUser) ? GetDocumentHost().UserName() : props.Author; break;
    case 18: result = props.Keywords; break;
    case 19: result = props.Comments; break;
    case 20:
      if (DocCore(doc).Mode(mfAuthorIsUser))
        result = GetDocumentHost().UserName();
      else
        result = !props.Auto.LastSavedBy.empty() ? props.Auto.LastSavedBy : props.Author;
      break;
    case 21: result = field.FormatDateResult(language, props.Auto.Created); break;
    case 22: result = field.FormatDateResult(language, props.Auto.Modified); break;
    case 23: result = field.FormatDateResult(language, props.Auto.Printed); break;
    case ftNumPages:
      result = field.FormatNumberResult(stored ? DocView(doc).StoredPageCount : PageCountOf(doc), 0);
      break;
    case ftNumWords:
      result = field.FormatNumberResult(stored ? DocView(doc).StoredWordCount : Statistic(doc, counts, true), 0);
      break;
    case 28:
      result = field.FormatNumberResult(stored ? DocView(doc).StoredCharCount : Statistic(doc, counts, false), 0);
      break;
    case 29: {
      const std::string& path = DocFiles(doc).FilePath;
      const size_t slash = path.rfind('/');
      // With \p, or when the path has no slash, the whole path is shown; otherwise
      // "/home/docs/a.txt" gives "a.txt". A document without a file gives an empty text here.
      result = Utf8ToUtf16(Contains(field.Code, u"\\p") || slash == std::string::npos ? path : path.substr(slash + 1));
      break;
    }
    case 31:
    case 32: result = field.FormatDateResult(language, GetDocumentHost().Now()); break;
    case ftPage: {
      // In a page update the field's own position says nothing about the page, since the same
      // paragraph serves many, so the page comes from the context. A field that is not placed
      // anywhere takes the last page.
      int32_t page = pageUpdate ? PageContext.Page : PageOfPosition(doc, range.End.Pos);
      if (page <= 0) page = PageCountOf(doc);
      result = field.FormatNumberResult(NumberedPage(doc, section, page), section ? section->PageNumberFormat : 0);
      break;
    }
    case ftPageRef: result = PageRefResult(doc, field, range); break;
    case 65: result = field.FormatNumberResult(section ? section->Index + 1 : 1, 0); break;
    case 66: {
      int32_t pages = 1;
      if (section && stored) {
        pages = section->PageCount;
      } else if (section) {
        // A section whose first paragraph is on page 3 and whose last begins on page 5 has 5 - 3 +
        // 1 = 3 pages. When either is not placed, or they come out reversed, the count kept in the
        // section is used.
        const int32_t first = PageOfPosition(doc, MakePos(section->FirstPar, 0));
        const int32_t last = PageOfPosition(doc, MakePos(section->LastPar, 0));
        pages = first > 0 && last >= first ? last - first + 1 : section->PageCount;
      }
      result = field.FormatNumberResult(pages, 0);
      break;
    }
    case 69: {
      // Without a file, or when its size cannot be read, the size is negative and the one in the
      // document properties stands in. The shifts round down, so 2500 bytes with \k show as 2, and
      // \k wins when both switches are given.
      int64_t size = DocFiles(doc).FilePath.empty() ? -1 : GetFileSizeByName(DocFiles(doc).FilePath);
      if (size < 0) size = props.Auto.FileSize;
      if (Contains(field.Code, u"\\k"))
        size >>= 10;
      else if (Contains(field.Code, u"\\m"))
        size >>= 20;
      result = Utf8ToUtf16(std::to_string(size));
      break;
    }
    case ftNoteRef: result = NoteRefResult(doc, field); break;
    default: break;
  }
  result = field.ApplyCaseSwitches(result);
  if (result.size() > kMaxResultLength) result.resize(kMaxResultLength);
  return result;
}

// An empty string passes this test. ReplaceFieldResult has already returned for two empty texts by
// the time it asks, so its fast path is not entered with nothing to replace.
bool IsAsciiAlnum(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  });
}

// A header or footer field keeps its result when its text holds another
// field's mark, an inline shape or a special character of kinds 2 to 5.
bool HoldsObjectsOrMarks(TDoc& doc, const TField& field, int32_t par) {
  const TMemory& text = *DocCore(doc).GetPar(par)->Text;
  const uint8_t* p = text.Data();
  const uint8_t* e = p + text.Length();
  bool inside = false;
  // Characters and inline codes share one buffer and differ in size, so the walk must step by item
  // size; stepping by a fixed width would read the middle of a code as an item.
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) continue;
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    // The handle tells this field's marks from those of others. Its start mark opens the scanned
    // part and its end mark closes it, so objects elsewhere in the paragraph do not count.
    if (IsFieldMark(code) && static_cast<uint32_t>(value) == field.Handle()) {
      if (code == icFieldEnd) return false;
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (IsFieldMark(code) || code == icShape) return true;
    if (code == icSpecialChar && (value & 0xFF) >= 2 && (value & 0xFF) <= 5) return true;
  }
  return false;
}

// Only the pointer is compared and the field itself is not read, so this can be asked about a
// field that an earlier replacement may have removed. The index is rebuilt first because
// replacements leave it dirty.
bool IsInText(TDoc& doc, TField* field) {
  DocFields(doc).RebuildFieldIndex();
  const std::vector<TField*>& fields = DocFields(doc).FieldIndex->Fields;
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

}  // namespace

// Passing a type in this set does not by itself give it a result: ComputeResult needs a case for
// it too, or the field will show the "none" text.
TFieldTypeSet UpdatableFieldTypes() {
  TFieldTypeSet set;
  for (int type : {10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 31, 32, 33, 37, 65, 66, 69, 72})
    set.set(static_cast<size_t>(type));
  return set;
}

// A run that asks for any of these makes UpdateFields paginate first. A new type whose result
// depends on pages must be listed here as well as in the updatable set, or it would be computed
// from outdated pages.
TFieldTypeSet PageDependentFieldTypes() {
  TFieldTypeSet set;
  for (int type : {10, 26, 33, 37, 66, 72}) set.set(static_cast<size_t>(type));
  return set;
}

// No counts are shared, so a word or character field asked for this way costs a full count each
// time.
std::u16string ComputeFieldResult(TDoc& doc, TField& field) { return ComputeResult(doc, field, nullptr); }

TField* FindReferencedNote(TDoc& doc, const TField& field) {
  DocFields(doc).RebuildFieldIndex();
  TField* bookmark = DocFields(doc).FindBookmark(ParseNoteRefSwitches(field.Code).Bookmark);
  if (!bookmark) return nullptr;
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(bookmark);
  if (TField* at = DocFields(doc).FindFieldOfKindAt(range.Start.Pos, fkNoteReference)) return at;
  // The note mark may be the last thing in the bookmark instead of the first. For a bookmark over
  // offsets 5 to 8, position 5 is tried above and 7 here, as the end lies just behind the last
  // character.
  if (!IsEmptyRange(range) && range.End.Pos.Offset > 0)
    return DocFields(doc).FindFieldOfKindAt(MakePos(range.End.Pos.Par, range.End.Pos.Offset - 1), fkNoteReference);
  return nullptr;
}

// Puts a new result between the field's marks as undoable steps. A short path overwrites
// characters in place; the long one takes the marks out, swaps the text and sets the marks again.
// The text must not contain a paragraph break, since the end mark is placed in the start
// paragraph.
void ReplaceFieldResult(TDoc& doc, TField* field, const std::u16string& text, const TCharFormat* format) {
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(field);
  const std::u16string old = FieldText(doc, range);
  // Nothing is recorded when neither text nor format changes.
  if (old == text && !format) return;
  const int32_t length = static_cast<int32_t>(text.size());
  // With equal lengths and plain letters or digits no position moves, so the marks can stay: "12"
  // to "13" goes this way, while "9" to "10" takes the long path. A given format also forces the
  // long path, because this one replaces only characters.
  if (!format && range.Start.Pos.Par == range.End.Pos.Par && old.size() == text.size() && IsAsciiAlnum(old) &&
      IsAsciiAlnum(text)) {
    (new TFastReplaceTextOperation(doc, range.Start.Pos.Par, range.Start.Pos.Offset, text))->ExecuteAndRecord();
    DocFields(doc).MarkFieldPositionsDirty(range.Start.Pos.Par, range.Start.Pos.Par);
    return;
  }
  // The marks go out, the text is replaced, and the marks come back at
  // their places among the codes there, around the new text.
  auto* out = new TInsDelFieldOperation(doc, 1, field);
  out->StartPos = range.Start.Pos;
  out->EndPos = range.End.Pos;
  // Run directly, not through ExecuteAndRecord, so that the index of the start mark can be read
  // before the record is handed to the undo list.
  out->Redo();
  const int32_t startIndex = out->StartMarkIndex;
  DocUndo(doc).AddSubOperation(out);  // may free the record: not used after this
  {
    // The new text takes the format of the old one's first character (of
    // the character before an empty field).
    {
      TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
      const bool empty = ComparePos(range.Start.Pos, range.End.Pos) == 0;
      DocFormats(doc).GetTypingFormat(MakePos(range.Start.Pos.Par, range.Start.Pos.Offset + (empty ? 0 : 1)), true);
    }
    if (format) DocFormats(doc).TypingFormat = *format;
    TPushedMode keepLanguage(DocCore(doc), mfKeepLanguage);
    TPushedMode keepLink(DocCore(doc), mfKeepHyperlinkOnReplace);
    TPushedMode detached(DocCore(doc), mfFieldEdgesDetached);
    // The new text goes in before the old one, so that the codes behind
    // the old text (the marks of fields that follow) stay behind it.
    {
      TPushedMode noMarks(DocCore(doc), mfNoMarksOutOnInsert);
      if (length > 0) DocText(doc).InsertPlainText(text, range.Start.Pos, 0);
    }
    TTextPos oldStart = range.Start.Pos, oldEnd = range.End.Pos;
    // Inserting moved the old text back. With "7" at 10 to 11 and "12" as the new text, the old
    // text now lies at 12 to 13. An end in a later paragraph keeps its offset, because only the
    // first paragraph grew.
    oldStart.Offset += length;
    if (oldEnd.Par == range.Start.Pos.Par) oldEnd.Offset += length;
    // The old text goes; it is no whole story even while one is deleted
    // (Select All and Delete lays its pages out, and so writes the headers'
    // page numbers, before it ends): the story's paragraph and fields stay.
    const TPushedMode notWholeStory(DocCore(doc), mfWholeStoryDeletion, false);
    if (ComparePos(oldStart, oldEnd) < 0) DocText(doc).DeleteSelection(nullptr, oldStart, oldEnd, 0);
  }
  auto* in = new TInsDelFieldOperation(doc, 0, field);
  in->StartPos = range.Start.Pos;
  in->StartMarkIndex = startIndex;
  in->EndPos = MakePos(range.Start.Pos.Par, range.Start.Pos.Offset + length);
  // Around an empty result both marks share one position, so the end mark must come directly after
  // the start mark: start index 2 gives 3. Otherwise it goes first among the codes behind the new
  // text, ahead of the marks of following fields.
  in->EndMarkIndex = length == 0 ? startIndex + 1 : 0;
  in->ExecuteAndRecord();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
}

// Collects the fields, computes all results, drops unchanged and nested ones, then writes from the
// end of the document to its start. The fragment or range given decides the fields, else the
// selection, else the field at the caret. Computing must finish before writing starts, because the
// stored ranges are those of the unchanged text.
void UpdateFields(TDoc& doc, const TCompoundFragment* fragment, const TTextRange* range, const TFieldTypeSet& types) {
  if (DocFields(doc).FieldCount() == 0) return;
  // Pagination itself asks for page field updates, so starting it again from there would re-enter
  // the layout. Saved results need no pages at all.
  if ((types & PageDependentFieldTypes()).any() && !DocCore(doc).Mode(mfUpdatingPageFields) &&
      !DocCore(doc).Mode(mfRestoringFieldResults)) {
    TDocViewService& view = GetDocViewService();
    // The pages the running operation changed are laid out again first, so
    // that a field it has just put in finds the page it is on.
    MarkChangedPagesDirty(doc);
    if (DocState(doc).PostActions && DocState(doc).PostActions->FirstPage != NoPostPage)
      view.Paginate(doc, DocState(doc).PostActions->FirstPage, DocState(doc).PostActions->FirstPage);
    view.PaginateToEnd(doc);
  }
  std::vector<TField*> fields;
  if (fragment || range) {
    DocFields(doc).CollectFields(fragment, range, fields, 255, fkField);
  } else if (DocSelection(doc).HasSelection()) {
    DocFields(doc).CollectFields(DocSelection(doc).Selection, nullptr, fields, 255, fkField);
  } else {
    // A caret standing directly behind the field's text is to find the field too.
    TPushedMode inclusive(DocCore(doc), mfFieldEndInclusive);
    if (TField* f = DocFields(doc).FindFieldAt(DocSelection(doc).Caret.Pos, nullptr, nullptr, 255, fkField))
      fields.push_back(f);
  }
  // Without headers and footers this is the paragraph count, so the test against it below holds
  // for no field.
  const int32_t headerStart = DocCore(doc).StoryCounts[stHeadersFooters] > 0 ? DocCore(doc).StoryStart(stHeadersFooters)
                                                                             : DocCore(doc).ParCount();
  struct TChange {
    TField* Field;
    TTextRange Range;
    std::u16string Text;
    bool HasFormat = false;
    TCharFormat Format{};
  };
  std::vector<TChange> changes;
  TRunCounts counts;
  for (TField* f : fields) {
    if (f->TypeId >= 96 || !types.test(f->TypeId)) continue;
    const TTextRange r = *DocFields(doc).GetFieldRangePtr(f);
    if (r.Start.Pos.Par >= headerStart &&
        (r.Start.Pos.Par != r.End.Pos.Par || HoldsObjectsOrMarks(doc, *f, r.Start.Pos.Par)))
      continue;
    std::u16string result = ComputeResult(doc, *f, &counts);
    // The field is rewritten within one paragraph, so a title of two lines shows only its first.
    // The cut comes before the test for emptiness, so a text that begins with a break ends up as
    // "none".
    const size_t cr = result.find(u'\r');
    if (cr != std::u16string::npos) result.resize(cr);
    if (result.empty()) result = Text16(Txt(txtNone));
    TChange change{f, r, std::move(result)};
    // A note reference with \f shows its result in the note mark's format.
    if (f->TypeId == ftNoteRef && !DocCore(doc).Mode(mfRestoringFieldResults) &&
        ParseNoteRefSwitches(f->Code).NoteMarkFormat)
      if (TField* reference = FindReferencedNote(doc, *f)) {
        const TTextPos mark = DocFields(doc).GetFieldRangePtr(reference)->Start.Pos;
        TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
        change.Format = DocFormats(doc).GetParCharFormat(mark.Par, mark.Offset + 1);
        const TCharFormat now = DocFormats(doc).GetParCharFormat(r.Start.Pos.Par, r.Start.Pos.Offset + 1);
        // An empty field has no character whose format could be compared, so it takes the note
        // mark's format in any case. Otherwise a field that already has the format is not
        // rewritten for it.
        change.HasFormat = !IsEmptyRange(r) ? !CharFormatsEqual(now, change.Format) : true;
      }
    if (change.Text == FieldText(doc, r) && !change.HasFormat) continue;
    changes.push_back(std::move(change));
  }
  // A change inside another one's text goes with that one.
  std::vector<TChange> kept;
  // A changed field over 12 to 15 inside another changed one over 10 to 20 is dropped, as the
  // outer text replaces it. An outer field that is itself unchanged is not in the list and drops
  // nothing, and fields with equal ranges are both kept.
  for (const TChange& c : changes) {
    const bool inner = std::any_of(changes.begin(), changes.end(), [&](const TChange& o) {
      return o.Field != c.Field && ComparePos(o.Range.Start.Pos, c.Range.Start.Pos) <= 0 &&
             ComparePos(c.Range.End.Pos, o.Range.End.Pos) <= 0 && !RangesEqual(o.Range, c.Range);
    });
    if (!inner) kept.push_back(c);
  }
  // Last first, so that the earlier ranges stay where they are.
  std::sort(kept.begin(), kept.end(),
            [](const TChange& a, const TChange& b) { return ComparePos(a.Range.Start.Pos, b.Range.Start.Pos) > 0; });
  const TCaretPos caret = DocSelection(doc).Caret;
  for (const TChange& c : kept) {
    // Writing one result may delete another field that stood in the old text, so each is looked up
    // again before it is touched.
    if (!IsInText(doc, c.Field)) continue;
    // ComputeResult gives this text back while mfRestoringFieldResults is on.
    c.Field->SavedResult = c.Text;
    // A header or footer paragraph written for the page being laid out
    // keeps its text for the records of later changes.
    if (DocCore(doc).Mode(mfUpdatingPageFields)) DocUndo(doc).NoteLayoutRewrite(c.Range.Start.Pos.Par);
    ReplaceFieldResult(doc, c.Field, c.Text, c.HasFormat ? &c.Format : nullptr);
  }
  if (!kept.empty()) {
    TCaretPos restored = caret;
    // The new text can be shorter than the old. A caret in a paragraph that is gone moves to the
    // start of the last one, and an offset of 9 in a paragraph of length 6 becomes 5.
    if (restored.Pos.Par >= DocCore(doc).ParCount()) restored.Pos = MakePos(DocCore(doc).ParCount() - 1, 0);
    const int32_t last = DocCore(doc).GetParLength(restored.Pos.Par) - 1;
    if (restored.Pos.Offset > last) restored.Pos.Offset = std::max(last, 0);
    DocSelection(doc).Caret = restored;
    // Without a selected range, item 0 still has to stand at the caret, so it follows the
    // corrected place.
    if (DocSelection(doc).Selection && !DocSelection(doc).HasSelection())
      MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), restored.Pos.Par, restored.Pos.Offset);
  }
}

// The page is zero-based here and stored 1-based in PageContext. The caret and selection are put
// back afterwards, so that laying out a header does not disturb where the user is working.
void UpdatePageFieldsForLayout(TDoc& doc, int32_t page, TTextRange& range) {
  if (DocFields(doc).FieldCount() == 0 || range.Start.Pos.Par < 0 || range.End.Pos.Par >= DocCore(doc).ParCount())
    return;
  TDocViewService& view = GetDocViewService();
  const TPageContext saved = PageContext;
  PageContext.Page = page + 1;
  // Pagination can ask for a page that is not yet in the view, and such a page has no section to
  // look up.
  PageContext.Section = page >= 0 && page < view.PageCount(doc) ? view.SectionOfPage(doc, page) : nullptr;
  const TCaretPos caret = DocSelection(doc).Caret;
  std::vector<TTextRange> selection;
  if (DocSelection(doc).Selection)
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      selection.push_back(*DocSelection(doc).Selection->GetItem(i));
  {
    TPushedMode updating(DocCore(doc), mfUpdatingPageFields);
    // What the layout writes into headers and footers is no undo step.
    DocUndo(doc).PushOpenOperation(nullptr);
    UpdateFields(doc, nullptr, &range, UpdatableFieldTypes());
    // Closes the null operation pushed above. The two must stay paired on every path, or later
    // edits would go unrecorded too.
    DocUndo(doc).EndOperation();
  }
  // A new result can change the paragraph's length, as when "9" becomes "10", so the caller gets
  // the range with its end brought up to date.
  range.End.Pos.Offset = DocCore(doc).GetParLength(range.End.Pos.Par);
  DocSelection(doc).Caret = caret;
  if (DocSelection(doc).Selection && !selection.empty()) {
    DocSelection(doc).Selection->Reset();
    *DocSelection(doc).Selection->GetItem(0) = selection[0];
    for (size_t i = 1; i < selection.size(); ++i)
      DocSelection(doc).Selection->Insert(static_cast<int32_t>(i), selection[i]);
  }
  PageContext = saved;
}

namespace {

// Pagination asks through this for the fields of each header and footer it
// lays out.
class TFieldsPageFieldService : public TPageFieldService {
 public:
  void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range) override {
    UpdatePageFieldsForLayout(doc, page, range);
  }
};

}  // namespace

void InstallPageFieldService() {
  // Static, so the registered pointer stays valid after this returns; calling it again registers
  // the same object.
  static TFieldsPageFieldService service;
  SetPageFieldService(&service);
}

// Totals are known only once all pages exist, but headers are written while pages are being made.
// This therefore stores the totals of the finished pass and paginates a second time, in which the
// header and footer fields read them.
void TDocView::FinishPageDependentFields(bool forced) {
  TDoc& doc = Doc();
  const bool laidOut = Mode(mfPaginationComplete) && Mode(mfPagesChangedSinceFieldUpdate) &&
                       !Mode(mfNoPageFieldUpdate) && ViewMode == vmPrintLayout;
  // Holds every type but the page number and the section number. Those two come from the page
  // being laid out and do not depend on totals, so headers with only these need no second pass.
  TFieldTypeSet others;
  others.set();
  others.reset(ftPage);
  others.reset(65);
  if (laidOut && (Mode(mfPageFieldsForced) || DocFields(Doc()).HeaderFooterHasFieldOf(others))) {
    TDocViewService& view = GetDocViewService();
    // A long document waits until the user has left it alone for a while;
    // the pages stay marked as changed, so a later call does the work.
    constexpr int32_t kLongDocumentPages = 1000;
    constexpr uint32_t kIdleWaitMs = 30000;
    // With 999 pages the work is done at once; from 1000 on it waits for the idle time unless the
    // call is forced.
    if (!forced && view.PageCount(doc) >= kLongDocumentPages && !IsUserIdleFor(kIdleWaitMs)) return;
    TPushedMode findState(DocCore(doc), mfKeepFindState);
    TPushedMode shapes(DocCore(doc), mfKeepSelectedShapes);
    TFieldTypeSet statistics;
    statistics.set(ftNumWords);
    statistics.set(28);
    // Counting goes through the whole document, so it is done only when a header or footer shows
    // one of these numbers.
    if (DocFields(Doc()).HeaderFooterHasFieldOf(statistics)) {
      TRunCounts counts;
      StoredWordCount = Statistic(doc, &counts, true);
      StoredCharCount = Statistic(doc, &counts, false);
    }
    // Must be read before ResetPagination below discards the pages it counts.
    StoredPageCount = PageCountOf(doc);
    DocSections(Doc()).UpdateSectionPages();
    for (int32_t i = 0; i < DocSections(Doc()).SectionCount(); ++i) {
      TSection* s = DocSections(Doc()).GetSection(i);
      // Pages 3 to 5 give 3, and a section whose last page lies before its first gives 0. These
      // values feed the section page count while stored counts are in use, so the loop must run
      // before the second pagination.
      s->PageCount = s->LastPage >= s->FirstPage ? s->LastPage - s->FirstPage + 1 : 0;
    }
    {
      TPushedMode useStored(DocCore(doc), mfUseStoredPageCounts);
      TPushedMode noInterface(DocCore(doc), mfInterfaceRefresh, false);
      TPushedMode keepScroll(DocCore(doc), mfKeepScrollState);
      TPushedMode paginating(DocCore(doc), mfPaginating);
      view.ResetPagination(doc);
      view.PaginateToEnd(doc);
    }
    // The pages just made are kept: a full layout refresh would throw them
    // away and lay the headers and footers out again without the stored
    // counts.
    {
      TPushedMode keepView(DocCore(doc), mfKeepView);
      TPushedMode keepPane(DocCore(doc), mfKeepPaneItems);
      view.RelocateCaret(doc);
    }
    view.Repaint(doc);
    SetMode(mfPageFieldsForced, false);
  }
  // Cleared last, because a page reference computed in the second pass can set it again, which
  // would start the same work on the next call. It is also cleared when no second pass was needed;
  // only the wait for an idle user leaves it set.
  SetMode(mfPagesChangedSinceFieldUpdate, false);
}

int32_t PageOfTextPos(TDoc& doc, const TTextPos& pos) { return PageOfPosition(doc, pos); }

// The position only chooses the section, and so the numbering and its format; the page itself is
// passed in as a plain 1-based number. A position outside the main text uses the first section.
std::u16string PageNumberTextAt(TDoc& doc, const TTextPos& pos, int32_t page) {
  TSection* section = SectionOf(doc, pos.Par);
  return FormatNumberAs(NumberedPage(doc, section, page), section ? section->PageNumberFormat : 0);
}
