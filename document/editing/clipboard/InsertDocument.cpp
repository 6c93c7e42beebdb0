// Moving a carrier document's content into a target: styles by name,
// lists, sections, shapes and reader-made objects change owners, and the
// main text comes back as a fragment to insert.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/lists/ListUndoRecords.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {
// The key by which styles of two documents are matched; the display name counts only when there is
// no internal name.
std::u16string StyleName(const TStyle& s) { return s.InternalName.empty() ? s.DisplayName : s.InternalName; }

}  // namespace

// Source style index -> target style index.
class TStyleMap {
 public:
  // Matches each source style to the target by name, then marks the styles that paragraphs 0 to
  // lastPar use, as paragraph style or in a character-style code. Marked styles without a match
  // are imported. An unmatched style used only outside those paragraphs stays at -1, which Map
  // turns into 0.
  TStyleMap(TDoc& target, TDoc& source, int32_t lastPar) : FTarget(target), FSource(source) {
    const TStyleList& from = *DocFormats(source).Styles;
    FMap.assign(static_cast<size_t>(std::max(0, from.Count())), -1);
    for (int32_t i = 0; i < from.Count(); ++i)
      FMap[static_cast<size_t>(i)] = DocFormats(target).Styles->FindByName(StyleName(*from.Style(i)));
    std::vector<bool> used(FMap.size(), false);
    auto use = [&](int32_t s) {
      if (s >= 0 && s < static_cast<int32_t>(used.size())) used[static_cast<size_t>(s)] = true;
    };
    for (int32_t p = 0; p <= lastPar && p < DocCore(source).ParCount(); ++p) {
      TPar& par = *DocCore(source).GetPar(p);
      use(ParFormatGetProp(par.Format, ppStyle));
      const uint8_t* d = par.Text->Data();
      // Text is a mix of two-byte characters and longer inline codes, so the walk advances by the
      // size of the item found. A fixed step could land inside a code and misread it.
      for (int32_t at = 0; at + 2 <= par.Text->Length(); at += ItemSizeAt(d + at))
        if (IsCodeAt(d + at) && at + InlineCodeSize <= par.Text->Length() && CodeAt(d + at) == cpCharStyle)
          use(CodeValueAt(d + at));
    }
    ImportMissing(used);
  }

  // A negative index means no style and passes through unchanged; an index out of range or without
  // a match becomes style 0.
  int32_t Map(int32_t s) const {
    if (s < 0 || s >= static_cast<int32_t>(FMap.size())) return s < 0 ? s : 0;
    return FMap[static_cast<size_t>(s)] >= 0 ? FMap[static_cast<size_t>(s)] : 0;
  }

 private:
  // The used styles the target lacks are added as one recorded change of
  // its style list.
  void ImportMissing(const std::vector<bool>& used) {
    std::vector<int32_t> missing;
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i] && FMap[i] < 0) missing.push_back(static_cast<int32_t>(i));
    if (missing.empty()) return;
    auto* list = new TStyleList(&FTarget);
    // Work is done on a copy of the target's list; the target itself changes only in
    // ApplyStyleListChanges, so that one change covers all the added styles.
    list->Assign(*DocFormats(FTarget).Styles);
    auto* info = new TFormatStyleListInfo(list);
    for (int32_t i : missing) {
      const int32_t n = list->AddStyle(DocFormats(FSource).Styles->Style(i));
      FMap[static_cast<size_t>(i)] = n;
      info->Names.push_back(StyleName(*list->Style(n)));
    }
    // A second pass, because a style may refer to one added after it. If source styles 5 and 7 are
    // both missing and 5 is based on 7, the index for 7 is known only once the first pass is over.
    for (int32_t i : missing) {
      TStyle& s = *list->Style(FMap[static_cast<size_t>(i)]);
      const TStyle& from = *DocFormats(FSource).Styles->Style(i);
      // A base style that has no counterpart in the target is dropped rather than left as a source
      // index, which would name an unrelated style.
      s.BasedOn = from.BasedOn >= 0 && from.BasedOn < static_cast<int32_t>(FMap.size()) &&
                          FMap[static_cast<size_t>(from.BasedOn)] >= 0
                      ? FMap[static_cast<size_t>(from.BasedOn)]
                      : NoStyle;
      // Without a counterpart for the next style, the style is followed by itself.
      s.Next =
          from.Next >= 0 && from.Next < static_cast<int32_t>(FMap.size()) && FMap[static_cast<size_t>(from.Next)] >= 0
              ? FMap[static_cast<size_t>(from.Next)]
              : FMap[static_cast<size_t>(i)];
      ParFormatSetProp(s.ParFormat, ppStyle, FMap[static_cast<size_t>(i)]);
      // The list handle belongs to the source, and the lists are moved separately, so the imported
      // style names none.
      ParFormatSetProp(s.ParFormat, ppList, 0);
    }
    DocFormats(FTarget).ApplyStyleListChanges(nullptr, nullptr, info);
  }

  TDoc& FTarget;
  TDoc& FSource;
  // Indexed by source style: the target index, or -1 while the target has no such style.
  std::vector<int32_t> FMap;
};

namespace {

// A paragraph's text with its character-style codes mapped.
void AppendMappedText(TMemory& out, const TMemory& text, const TStyleMap& styles, bool dropEnd) {
  const uint8_t* d = text.Data();
  const int32_t length = text.Length();
  // The paragraph's end (its mark, cell end, row end or section break)
  // stays behind: the text merges into the paragraph it goes into.  Format
  // codes may follow the end (a reader's trailing empty paragraph gives
  // them to the one before it); they stay.
  int32_t endAt = -1;
  if (dropEnd) {
    // Walks back from the end over whole codes, passing format codes. The first object code met
    // settles it: either it is the paragraph's end, or the paragraph has none to drop.
    for (int32_t q = length; q >= InlineCodeSize && CodeEndsAt(d + q) && IsCodeAt(d + q - InlineCodeSize);
         q -= InlineCodeSize) {
      const uint8_t code = CodeAt(d + q - InlineCodeSize);
      if (!IsObjectCode(code)) continue;
      const int32_t value = CodeValueAt(d + q - InlineCodeSize);
      if ((code == icSpecialChar && (value & 0xFF) == chParMark) || code == icCellEnd || code == icRowEnd ||
          code == icSectionBreak)
        endAt = q - InlineCodeSize;
      break;
    }
  }
  for (int32_t at = 0; at + 2 <= length;) {
    if (at == endAt) {
      at += InlineCodeSize;
      continue;
    }
    if (IsCodeAt(d + at) && at + InlineCodeSize <= length) {
      const uint8_t code = CodeAt(d + at);
      const int32_t value = CodeValueAt(d + at);
      // A code is written anew rather than copied, since its style number may change; a negative
      // style value is kept.
      AppendFormatCode(out, code, code == cpCharStyle && value >= 0 ? styles.Map(value) : value);
      at += InlineCodeSize;
    } else {
      out.AppendBytes(d + at, 2);
      at += 2;
    }
  }
}

}  // namespace

// Moves what the source owns into the target and changes both documents, so the source is not
// usable as a full document afterwards. The order matters: AppendPars needs FStyles and clears
// list handles the target does not own, so the style map and the lists come before MoveNotes and
// MoveHeaderTexts, which both call it.
TCarrierMerge::TCarrierMerge(TDoc& target, TDoc& source, int32_t lastPar) : FTarget(target), FSource(source) {
  const int32_t mainCount = std::max(1, DocCore(source).StoryCounts[stMain]);
  lastPar = std::clamp(lastPar, 0, mainCount - 1);
  FStyles = std::make_unique<TStyleMap>(target, source, lastPar);
  // Sections of the section breaks that go along, with the containers of
  // their headers and footers.
  std::vector<TField*> containers;
  // The paragraph at lastPar is left out: its section stays with the source, where
  // TakeLastSectionSetup can still read it.
  for (int32_t p = 0; p < lastPar; ++p)
    if (TSection* s = DocCore(source).GetPar(p)->GetEndingSection()) {
      // The section leaves both source lists before it gets its new document, so the two documents
      // do not both list it.
      DocSections(source).Sections->Remove(s);
      if (DocSections(source).SortedSections) DocSections(source).SortedSections->Remove(s);
      s->Doc = &target;
      containers.insert(containers.end(), s->HeadersFooters, s->HeadersFooters + HeaderFooterCount);
    }
  // Shapes, lists and the objects the reader made change owners.
  for (auto& shape : DocObjects(source).Shapes) DocObjects(target).AddShape(shape.release());
  // The entries were released one by one and are now null; the target has the shapes.
  DocObjects(source).Shapes.clear();
  for (TShape* shape : DocObjects(source).FloatingShapes) DocObjects(target).FloatingShapes.push_back(shape);
  DocObjects(source).FloatingShapes.clear();
  for (int32_t p = 0; p <= lastPar; ++p) {
    const int32_t handle = ParFormatGetProp(DocCore(source).GetPar(p)->Format, ppList);
    if (handle <= 0) continue;
    // A list goes over with the first paragraph that names it. Later paragraphs with the same
    // handle find nothing here, and need nothing, because the handle stays valid in the target.
    for (auto it = DocLists(source).AutoLists.begin(); it != DocLists(source).AutoLists.end(); ++it)
      if ((*it)->Handle() == static_cast<uint32_t>(handle)) {
        // The list is taken out of its slot before the erase, which would otherwise destroy it.
        // The erase also invalidates the iterator, hence the break below.
        std::unique_ptr<TAutoList> list = std::move(*it);
        DocLists(source).AutoLists.erase(it);
        // Recorded, so that undoing the paste takes the definition away.
        DocLists(target).PastedLists.push_back(RecordAddAutoList(target, std::move(list)));
        break;
      }
  }
  for (auto& object : DocFiles(source).ReaderOwnedObjects)
    DocFiles(target).ReaderOwnedObjects.push_back(std::move(object));
  DocFiles(source).ReaderOwnedObjects.clear();
  // The note marks and header/footer containers the reader made: the
  // pasted marks name them, so they live as long as the target.
  for (auto& field : DocFields(source).StoryFields) DocFields(target).StoryFields.push_back(std::move(field));
  DocFields(source).StoryFields.clear();
  MoveNotes();
  MoveHeaderTexts(containers);
}

// Copies the texts of the given header and footer containers to the end of the target's
// header/footer story, as one recorded insertion. It can run twice for one merge, from the
// constructor and from TakeLastSectionSetup, and FMovedContainers keeps a container shared by
// sections from being copied again.
void TCarrierMerge::MoveHeaderTexts(const std::vector<TField*>& containers) {
  const int32_t first = DocCore(FSource).StoryStart(stHeadersFooters);
  const int32_t end = first + std::max(0, DocCore(FSource).StoryCounts[stHeadersFooters]);
  std::unique_ptr<TMemory> texts(NewMemory());
  for (TField* container : containers) {
    if (!container || std::find(FMovedContainers.begin(), FMovedContainers.end(), container) != FMovedContainers.end())
      continue;
    FMovedContainers.push_back(container);
    const TTextRange* r = DocFields(FSource).GetFieldRangePtr(container);
    // Only a range that lies wholly within the source's header/footer story is copied; its
    // paragraph numbers count from the document's start, like first and end.
    if (!r || r->Start.Pos.Par < first || r->End.Pos.Par >= end || r->End.Pos.Par < r->Start.Pos.Par) continue;
    AppendPars(*texts, r->Start.Pos.Par, r->End.Pos.Par);
  }
  if (texts->Length() == 0) return;
  const int32_t at = DocCore(FTarget).StoryStart(stHeadersFooters) + DocCore(FTarget).StoryCounts[stHeadersFooters];
  (new TInsDelOperation(FTarget, stHeadersFooters, MakePos(at, 0), *texts))->ExecuteAndRecord();
}

// Gives the target's last section the page setup, section properties, page numbering, headers and
// note settings of the source's last section, each as its own operation. Nothing happens when
// either document has no section.
void TCarrierMerge::TakeLastSectionSetup() {
  if (DocSections(FSource).SectionCount() == 0 || DocSections(FTarget).SectionCount() == 0) return;
  const TSection& from = *DocSections(FSource).GetSection(DocSections(FSource).SectionCount() - 1);
  // The texts go first, so that they are in the target's story when ChangeSectHeaders below
  // attaches the containers that stand for them.
  MoveHeaderTexts(std::vector<TField*>(from.HeadersFooters, from.HeadersFooters + HeaderFooterCount));
  DocSections(FTarget).UpdateSectionTable();
  TSection* to = DocSections(FTarget).GetSection(DocSections(FTarget).SectionCount() - 1);
  auto* pages = new TChangePageParamsOperation(FTarget);
  pages->Add(to, from.PageParams);
  pages->ExecuteAndRecord();
  auto* props = new TFormatSectOperation(FTarget, false);
  props->Add(to, from.Props);
  props->ExecuteAndRecord();
  auto* numbers = new TFormatSectOperation(FTarget, true);
  numbers->AddPageNumbers(to, from.PageNumberFormat, from.PageNumberStart);
  numbers->ExecuteAndRecord();
  DocSections(FTarget).ChangeSectHeaders(to, from.HeadersFooters);
  const int32_t last = DocCore(FTarget).GetStoryEnd(stMain);
  TTextRange range{};
  // An empty range in the last main paragraph picks the last section for FormatNotes; the target's
  // own note reference formats are passed back unchanged.
  range.Start.Pos = range.End.Pos = MakePos(last, 0);
  DocNotes(FTarget).FormatNotes(range, from.Footnotes, from.Endnotes, DocNotes(FTarget).NoteReferenceFormats[0],
                                DocNotes(FTarget).NoteReferenceFormats[1]);
}

// True when the section has a header or footer, or when one of the page values compared here
// differs from the defaults. Page parameters outside this comparison do not count.
bool HasOwnPageSetup(const TSection& section) {
  for (const TField* container : section.HeadersFooters)
    if (container) return true;
  TPageParams d;
  SetDefaultPageParams(d);
  const TPageParams& p = section.PageParams;
  return p.PageWidth != d.PageWidth || p.PageHeight != d.PageHeight || p.Orientation != d.Orientation ||
         p.LeftMargin != d.LeftMargin || p.RightMargin != d.RightMargin || p.TopMargin != d.TopMargin ||
         p.BottomMargin != d.BottomMargin || p.HeaderDistance != d.HeaderDistance ||
         p.FooterDistance != d.FooterDistance || p.TitlePage != d.TitlePage;
}

// The texts of the source's footnotes and endnotes go at the end of the
// target's note stories (their references come with the main text); the
// paste puts them in the order of their references afterwards.
void TCarrierMerge::MoveNotes() {
  for (int story : {stFootnotes, stEndnotes}) {
    const int32_t count = DocCore(FSource).StoryCounts[story];
    if (count <= 0) continue;
    const int32_t first = DocCore(FSource).StoryStart(story);
    std::unique_ptr<TMemory> notes(NewMemory());
    AppendPars(*notes, first, first + count - 1);
    if (notes->Length() == 0) continue;
    // The paragraph just past the story's last one, counted from the document's start: a story
    // starting at 40 with 3 paragraphs gives 43.
    const int32_t end = DocCore(FTarget).StoryStart(story) + DocCore(FTarget).StoryCounts[story];
    (new TInsDelOperation(FTarget, story, MakePos(end, 0), *notes))->ExecuteAndRecord();
  }
}

// Defined here because deleting FStyles needs the full TStyleMap, which only this source file
// defines.
TCarrierMerge::~TCarrierMerge() = default;

// Appends whole paragraphs, each with its mapped text followed by a break that carries its format.
// The bounds are trimmed to the source's paragraphs, and a last below first appends nothing.
void TCarrierMerge::AppendPars(TMemory& fragment, int32_t first, int32_t last) {
  for (int32_t p = std::max(0, first); p <= last && p < DocCore(FSource).ParCount(); ++p) {
    TPar& par = *DocCore(FSource).GetPar(p);
    AppendMappedText(fragment, *par.Text, *FStyles, false);
    TParFormat format = par.Format;
    // An undefined style is left undefined; mapping it would set a style the paragraph never
    // named.
    if (!ParFormatIsUndefined(format, ppStyle))
      ParFormatSetProp(format, ppStyle, FStyles->Map(ParFormatGetProp(format, ppStyle)));
    const int32_t list = ParFormatGetProp(format, ppList);
    if (list > 0) {
      const TAutoList* owner = TAutoList::FromHandle(static_cast<uint32_t>(list));
      // A handle is kept only if its list is now among the target's. Otherwise, as for a list used
      // only outside the paragraphs the constructor went through, the paragraph loses its list.
      if (!owner || std::find_if(DocLists(FTarget).AutoLists.begin(), DocLists(FTarget).AutoLists.end(),
                                 [&](const auto& l) { return l.get() == owner; }) == DocLists(FTarget).AutoLists.end())
        ParFormatSetProp(format, ppList, 0);
    }
    AppendParBreakWithFormat(fragment, format);
  }
}

// Appends a paragraph's text without its end or its paragraph format, for text that merges into an
// existing paragraph.
void TCarrierMerge::AppendText(TMemory& fragment, int32_t par) {
  if (par < 0 || par >= DocCore(FSource).ParCount()) return;
  AppendMappedText(fragment, *DocCore(FSource).GetPar(par)->Text, *FStyles, true);
}

// Appends the piece of a paragraph between two tabs, counting parts from 0: of "a", tab, "b", tab,
// "c", part 1 is "b". A part past the last tab yields no text, though format codes are still
// appended.
void TCarrierMerge::AppendTextPart(TMemory& fragment, int32_t par, int32_t part) {
  if (par < 0 || par >= DocCore(FSource).ParCount()) return;
  const TMemory& text = *DocCore(FSource).GetPar(par)->Text;
  const uint8_t* d = text.Data();
  const int32_t length = text.Length();
  int32_t tabs = 0;
  for (int32_t at = 0; at + 2 <= length;) {
    if (IsCodeAt(d + at) && at + InlineCodeSize <= length) {
      const uint8_t code = CodeAt(d + at);
      const int32_t value = CodeValueAt(d + at);
      at += InlineCodeSize;
      if (IsFormatCode(code)) {
        // The formats in effect at the part's start come along.
        AppendFormatCode(fragment, code, code == cpCharStyle && value >= 0 ? FStyles->Map(value) : value);
        continue;
      }
      // Field marks and structural ends are left out, so a piece cannot bring half a field or a
      // cell boundary with it.
      if (IsFieldMark(code) || code == icCellEnd || code == icRowEnd || code == icSectionBreak) continue;
      const char16_t c = ObjectCodeChar(code, value);
      if (c == chParMark) continue;
      // A tab may be stored as an object code or as a plain character; both count as separators
      // and neither is copied.
      if (c == chTab) {
        ++tabs;
        continue;
      }
      if (tabs == part) AppendFormatCode(fragment, code, value);
      continue;
    }
    const char16_t c = CharAt(d + at);
    if (c == u'\t')
      ++tabs;
    else if (tabs == part)
      fragment.AppendBytes(d + at, 2);
    at += 2;
  }
}

// Takes the first mainParCount paragraphs whole and the next one, if there is one, as text without
// its end. Of 3 paragraphs, 2 gives paragraphs 0 and 1 whole and the text of 2; 3 gives all of
// them whole. The main text only goes into the fragment, while notes, headers, lists and styles
// enter the target directly.
void InsertDocument(TDoc& target, TDoc& source, int32_t mainParCount, TMemory& fragment) {
  const int32_t mainCount = std::max(1, DocCore(source).StoryCounts[stMain]);
  mainParCount = std::clamp(mainParCount, 0, mainCount);
  if (mainParCount == 0 && ParHoldsNothing(source, 0)) return;
  // Whether the target takes the content's page setup: it is empty, or its
  // whole main text is to be replaced, and it is not a header or footer
  // that is being edited.
  bool takeSetup = false;
  // Decided before the merge, which moves sections out of the source and adds to the target's
  // stories. A lone unfinished paragraph brings no page setup.
  if ((mainParCount > 0 || mainCount > 1) && !DocSections(target).EditedHeaderFooter &&
      DocSections(source).SectionCount() > 0 &&
      HasOwnPageSetup(*DocSections(source).GetSection(DocSections(source).SectionCount() - 1))) {
    const int32_t last = DocCore(target).GetStoryEnd(stMain);
    if (DocCore(target).StoryCounts[stMain] == 1 && ParHoldsNothing(target, 0)) {
      takeSetup = true;
    } else if (DocSelection(target).Selection->Count() == 1) {
      TTextRange r = *DocSelection(target).Selection->GetItem(0);
      if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
      // The selection counts as the whole text even without the final mark: for a last paragraph
      // of length 6, an end at offset 5 or 6 will do.
      takeSetup = r.Start.Pos.Par == 0 && r.Start.Pos.Offset == 0 && r.End.Pos.Par == last &&
                  r.End.Pos.Offset >= DocCore(target).GetParLength(last) - 1;
    }
  }
  // The partly taken paragraph is included in the range, so that its styles and list come along as
  // well.
  TCarrierMerge merge(target, source, std::min(mainParCount, mainCount - 1));
  if (takeSetup) merge.TakeLastSectionSetup();
  // Default character formatting opens the fragment, so that the source's own format codes start
  // from a known state.
  AppendCharFormatCodes(fragment, GetDefaultCharFormat());
  // With mainParCount 0 the last index is -1 and no whole paragraph is appended.
  merge.AppendPars(fragment, 0, mainParCount - 1);
  if (mainParCount < mainCount) merge.AppendText(fragment, mainParCount);
}
