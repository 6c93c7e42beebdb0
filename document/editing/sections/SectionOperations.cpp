// TDoc: operations on whole sections, their header and footer containers,
// the document properties and field properties.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>

#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/StoryRecords.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Constant.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// Marks a request field that leaves the section's own value alone. FormatSections tests
// ColumnCount, EqualWidth and LineBetween against it; BreakKind uses 255 for the same purpose.
constexpr int32_t Undefined = INT32_MIN;

// Equal columns of the section's count over the page parameters: the
// column entries that custom widths start from.
void SetEqualColumnEntries(TSectionProps& props, const TPageParams& page) {
  // The bounds are asked of a copy flagged as equal, so the caller's own EqualWidth flag stays as
  // it is while the entries are filled.
  TSectionProps equal = props;
  equal.EqualWidth = 1;
  const int32_t count = std::clamp(props.ColumnCount, 1, MaxColumns);
  for (int32_t n = 0; n < count; ++n) {
    const TColumnBounds b = GetColumnBounds(equal, page, n);
    props.Columns[n].Width = b.Width;
    // The last column has no gap after it: with three columns, entries 0 and 1 get a spacing and
    // entry 2 gets 0. Entries past the count are not touched.
    props.Columns[n].Spacing = n + 1 < count ? b.Spacing : 0;
  }
}

// The instruction keyword of a field type ("?" when it has none).
std::u16string FieldKeyword(uint8_t type) {
  std::string found = "?";
  for (int i = 0; i < FieldNameList.Count(); ++i) {
    // Several names can share one type id. The first in the list wins, except for type 4, where
    // the search goes on until "XE".
    if (ListItemId(FieldNameList, i) != type) continue;
    const std::string& name = FieldNameList[i];
    // The index entry has two short spellings besides its own.
    if (type == 4 && name != "XE") continue;
    found = name;
    break;
  }
  return std::u16string(found.begin(), found.end());
}

// A copy of a field for copied text: the same kind, type, instruction and
// result, owned by the document.
TField* CloneField(TDoc& doc, const TField& source) {
  TField* copy = DocFields(doc).NewStoryField(source.Kind);
  copy->TypeId = source.TypeId;
  copy->Flags = source.Flags;
  copy->Code = source.Code;
  copy->Result = source.Result;
  copy->SavedResult = source.SavedResult;
  copy->Number = source.Number;
  return copy;
}

}  // namespace

// Builds the new properties of each section in the range and gathers them in one record, so the
// whole change is a single operation. Without a column count in the request, a section starts from
// its own properties; with one, it starts from the request and takes over the values the request
// leaves open.
void TDocSections::FormatSections(const TTextRange& range, const TSectionProps& request) {
  TList* sections = GetSectionsOfRange(range);
  auto* record = new TFormatSectOperation(Doc(), false);
  const bool keepProps = request.ColumnCount == Undefined;
  for (int i = 0; i < sections->Count(); ++i) {
    TSection& section = *static_cast<TSection*>(sections->Items(i));
    const TPageParams& page = GetPageGroupSection(section.FirstPar)->PageParams;
    TSectionProps props = keepProps ? section.Props : request;
    if (request.EqualWidth == Undefined) {
      props.EqualWidth = section.Props.EqualWidth;
    } else if (request.EqualWidth == -1) {
      // -1 asks for equal columns. A section with two or more columns already flagged equal keeps
      // the flag; otherwise the flag becomes 0 and the entries are rewritten to equal widths. When
      // the request brings a column count, props still holds its -1 here, so the entries are
      // always rewritten.
      if (props.ColumnCount < 2 || props.EqualWidth != 1) {
        props.EqualWidth = 0;
        SetEqualColumnEntries(props, page);
      } else {
        props.EqualWidth = 1;
      }
    } else {
      // Going from equal to custom widths, the entries are filled first, so that the custom widths
      // start from the equal layout. A request with its own column count brings its own entries,
      // which are kept.
      if (keepProps && request.EqualWidth == 0 && section.Props.EqualWidth == 1) SetEqualColumnEntries(props, page);
      props.EqualWidth = request.EqualWidth;
    }
    props.LineBetween = request.LineBetween != Undefined ? request.LineBetween : section.Props.LineBetween;
    if (request.BreakKind == 255) props.BreakKind = section.Props.BreakKind;
    // A section whose properties come out unchanged is left out; if that holds for all of them,
    // the record is deleted unexecuted below.
    if (std::memcmp(&props, &section.Props, sizeof props) != 0) record->Add(&section, props);
  }
  ReleaseList(sections);
  if (record->Entries.empty()) {
    delete record;
    return;
  }
  record->ExecuteAndRecord();
  DocState(Doc()).SaveSelectionToPostActions();
}

void TDocSections::ChangeSectBreak(int32_t par, uint8_t kind) {
  TDoc& doc = Doc();
  if (par < 0 || par >= ParCount()) return;
  // Only a paragraph that ends a section has a break to change. Here, and when the kind is already
  // the wanted one, nothing is recorded.
  TSection* section = GetPar(par)->GetEndingSection();
  if (!section || section->Props.BreakKind == kind) return;
  (new TChangeSectBreakOperation(doc, par, kind))->ExecuteAndRecord();
  // The caret stays where it was; nothing stays selected.
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                 DocSelection(doc).Caret.Pos.Offset);
  DocState(doc).SaveSelectionToPostActions();
}

void TDocSections::RemoveSectionBreak(TSection* next, TSection* section) {
  TDoc& doc = Doc();
  // LastPar comes from the section table, so the table must be current before it is read.
  UpdateSectionTable();
  const int32_t breakPar = section->LastPar;
  if (breakPar < 0 || breakPar >= GetStoryEnd(stMain) || GetPar(breakPar)->GetEndingSection() != section) return;
  (new TAssignSectOperation(doc, next, section))->ExecuteAndRecord();
  // A paragraph break before the break character leaves it alone in the
  // paragraph behind; deleting it up to the next paragraph takes it out.
  TPar& par = *GetPar(breakPar);
  // With the break in paragraph 7 and a CharCount of 12, the new paragraph break goes in at offset
  // 11. The break character then stands alone in paragraph 8, and deleting from the start of 8 to
  // the start of 9 removes it. The inserted break carries the paragraph's own format, so the text
  // before it keeps its look.
  std::unique_ptr<TMemory> text(NewMemory());
  AppendFormatCode(*text, icSpecialChar, chParMark);
  AppendParBreakWithFormat(*text, par.Format);
  (new TInsDelOperation(doc, stMain, MakePos(breakPar, par.CharCount - 1), *text))->ExecuteAndRecord();
  (new TInsDelOperation(doc, stMain, MakePos(breakPar + 1, 0), MakePos(breakPar + 2, 0)))->ExecuteAndRecord();
  SetMode(mfSectionTableDirty, true);
}

void TDocSections::ChangeSectHeaders(TSection* section, TField* const* containers) {
  TField* copy[HeaderFooterCount];
  std::copy(containers, containers + HeaderFooterCount, copy);
  (new TChangeSectHeadersOperation(Doc(), section, copy))->ExecuteAndRecord();
}

// Links a header or footer slot to the previous section or gives the section its own copy, and
// returns the container the slot shows afterwards. The first section has nothing before it, so
// index 0 is refused with nullptr.
TField* TDocSections::SetSameAsPrevious(int32_t sectionIndex, int slot, bool linked) {
  TDoc& doc = Doc();
  UpdateSectionTable();
  if (sectionIndex <= 0 || sectionIndex >= SectionCount() || slot < 0 || slot >= HeaderFooterCount) return nullptr;
  TSection& section = *GetSection(sectionIndex);
  TField* own = section.HeadersFooters[slot];
  TField* earlier = GetHeaderFooter(sectionIndex - 1, slot);
  // An empty slot means linked. Nothing is done when the slot is already in the wanted state, or
  // when no earlier container exists to link to or copy.
  if (!earlier || linked == (own == nullptr)) return own ? own : earlier;
  TField* containers[HeaderFooterCount];
  std::copy(section.HeadersFooters, section.HeadersFooters + HeaderFooterCount, containers);
  const int32_t storyStart = StoryStart(stHeadersFooters);
  if (linked) {
    // The section's own text goes: moved to the end of the story first, so
    // that whole paragraphs are deleted there.
    containers[slot] = nullptr;
    // The section lets go of the container before its text is moved and deleted.
    ChangeSectHeaders(&section, containers);
    TTextRange r;
    DocFields(doc).GetFieldRange(own, r);
    const int32_t count = r.End.Pos.Par - r.Start.Pos.Par + 1;
    const int32_t end = storyStart + StoryCounts[stHeadersFooters];
    // With a story end of 50 and the text in paragraphs 43 and 44, count is 2: they move to 48 and
    // 49, and the deletion runs from 48 to 50. Text already at the end needs no move.
    if (r.End.Pos.Par + 1 < end) (new TMoveParsOperation(doc, r.Start.Pos.Par, count, end))->ExecuteAndRecord();
    (new TInsDelOperation(doc, stHeadersFooters, MakePos(end - count, 0), MakePos(end, 0)))->ExecuteAndRecord();
    if (EditedHeaderFooter == own) EditedHeaderFooter = earlier;
    return earlier;
  }
  // A copy of the text shown, with copies of the fields in it, as a new
  // container at the end of the story.
  TTextRange r;
  DocFields(doc).GetFieldRange(earlier, r);
  TField* copy = DocFields(doc).NewStoryField(fkHeaderFooter);
  std::map<uint32_t, TField*> clones;
  // Entered beforehand, so that the marks of the earlier container come out with the new
  // container's handle instead of a clone's.
  clones[earlier->Handle()] = copy;
  std::unique_ptr<TMemory> text(NewMemory());
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) {
    const TPar& par = *GetPar(p);
    const uint8_t* at = par.Text->Data();
    const uint8_t* end = at + par.Text->Length();
    while (at < end) {
      if (IsCodeAt(at) && IsFieldMark(CodeAt(at))) {
        const uint32_t handle = static_cast<uint32_t>(CodeValueAt(at));
        TField* field = TField::FromHandle(handle);
        auto found = clones.find(handle);
        // A field is cloned at its first mark, and its later marks find the same clone, so they
        // stay together. Marks of shape anchors, or of handles without a field, get no clone and
        // are dropped from the copy.
        if (found == clones.end() && field && field->Kind != fkShapeAnchor)
          found = clones.emplace(handle, CloneField(doc, *field)).first;
        if (found != clones.end()) AppendFormatCode(*text, CodeAt(at), static_cast<int32_t>(found->second->Handle()));
      } else {
        text->AppendBytes(at, ItemSizeAt(at));
      }
      at += ItemSizeAt(at);
    }
    AppendParBreakWithFormat(*text, par.Format);
  }
  const int32_t end = storyStart + StoryCounts[stHeadersFooters];
  (new TInsDelOperation(doc, stHeadersFooters, MakePos(end, 0), *text))->ExecuteAndRecord();
  containers[slot] = copy;
  // The slot is pointed at the copy only after its text is in the story.
  ChangeSectHeaders(&section, containers);
  if (EditedHeaderFooter == earlier) EditedHeaderFooter = copy;
  return copy;
}

void TDocSections::ToggleSameAsPrevious() {
  TDoc& doc = Doc();
  if (!EditedHeaderFooter) return;
  TSection* shown = GetSectionOfPage(EditedPage);
  if (!shown) return;
  UpdateSectionTable();
  for (int slot = 0; slot < HeaderFooterCount; ++slot) {
    int32_t holder = -1;
    if (GetHeaderFooter(shown->Index, slot, &holder) != EditedHeaderFooter) continue;
    // A container held by the shown section itself gets linked; an inherited one gets copied. If
    // section 2 shows the header of section 1, holder is 1, linked is false and section 2 receives
    // its own copy.
    TField* now = SetSameAsPrevious(shown->Index, slot, holder == shown->Index);
    if (!now) return;
    EditedHeaderFooter = now;
    TTextRange r;
    DocFields(doc).GetFieldRange(now, r);
    DocSelection(doc).Caret = TCaretPos{};
    DocSelection(doc).Caret.Pos = r.Start.Pos;
    // The container shown has changed, so the caret gets a text position only and its line is left
    // to be found later.
    DocSelection(doc).Caret.Line = LineNotLocated;
    DocSelection(doc).Selection->Reset();
    MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                   DocSelection(doc).Caret.Pos.Offset);
    DocState(doc).SaveSelectionToPostActions();
    return;
  }
}

void TDocInfo::ChangeDocProps(const TDocProps& props) {
  (new TChangeDocPropsOperation(Doc(), props))->ExecuteAndRecord();
}

void TDocFields::ChangeFieldProps(const std::vector<TField*>& fields, uint8_t type,
                                  const std::vector<std::u16string>& arguments) {
  const std::u16string name = FieldKeyword(type);
  for (size_t i = fields.size(); i-- > 0;) {
    // Arguments pair with fields by index. A missing or empty one leaves the bare keyword;
    // otherwise a space joins them, so "XE" with argument "a" gives "XE a".
    const std::u16string argument = i < arguments.size() ? arguments[i] : std::u16string();
    (new TChangeFieldPropsOperation(Doc(), fields[i], type, argument.empty() ? name : name + u" " + argument))
        ->ExecuteAndRecord();
  }
  // Each field in the text then shows the result of its new instruction.
  TFieldTypeSet types;
  if (type < types.size()) types.set(type);
  std::unordered_set<const TField*> inText;
  // Gathered after the records have run; a field that is not in the document's list has no text to
  // update and is skipped below.
  for (int32_t i = 0; i < FieldCount(); ++i) inText.insert(GetField(i));
  for (size_t i = fields.size(); i-- > 0;) {
    if (!inText.count(fields[i])) continue;
    TTextRange range;
    // Looked up anew in each round, because updating one field can shift the text of the others.
    GetFieldRange(fields[i], range);
    UpdateFields(Doc(), nullptr, &range, types);
  }
}
