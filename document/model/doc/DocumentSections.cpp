// The section table of a document: rebuilt from the section-break objects
// when dirty, searched by binary search, and the section queries of any
// paragraph, page or selection.
#include <algorithm>
#include <vector>

#include "document/model/text/CompoundFragment.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/formats/Sections.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "foundation/core/Memory.h"

namespace {

// Works out which paragraphs each section covers and answers section questions for paragraphs,
// pages, ranges and selections. The section list is the master; a rebuild walks the main text for
// section breaks, stores each section's number and bounds, and derives a copy sorted by first
// paragraph for binary search. Rebuilds happen on demand when the dirty flag is set, so code that
// changes sections or moves paragraphs must set it. The last listed section has no break of its
// own and takes the text left over. Notes and an edited header or footer are first traced to a
// reference or page.
TSection* SectionAt(const TList& list, int i) { return static_cast<TSection*>(list.Items(i)); }

// The field marks of a paragraph in text order, with the character index
// each stands before.
struct TMark {
  uint8_t Code;
  uint32_t Handle;
  int32_t CharIndex;
};

std::vector<TMark> FieldMarksOf(const TPar& par) {
  std::vector<TMark> marks;
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  int32_t chars = 0;
  while (p < end) {
    if (IsCodeAt(p)) {
      const uint8_t code = CodeAt(p);
      if (IsFieldMark(code)) marks.push_back({code, static_cast<uint32_t>(CodeValueAt(p)), chars});
      // Objects count as characters, other codes do not. For a start mark, one letter and an end
      // mark, the two marks get the indexes 0 and 1.
      if (IsObjectCode(code)) ++chars;
      p += InlineCodeSize;
    } else {
      ++chars;
      p += 2;
    }
  }
  return marks;
}

// The paragraph that holds the start mark of a field, between two
// paragraphs; -1 when it is not there.
int32_t FindFieldStartPar(const TDoc& doc, uint32_t handle, int32_t first, int32_t last) {
  // Both ends are included, and a range running past the paragraph list is cut short.
  for (int32_t p = first; p <= last && p < DocCore(doc).ParCount(); ++p)
    for (const TMark& m : FieldMarksOf(*DocCore(doc).GetPar(p)))
      if (m.Code == icFieldStart && m.Handle == handle) return p;
  return -1;
}

// Each field that differs between the two becomes undefined: the column
// definition as one unit (in the column count), the line between and the
// equal-width flag.
void MergeSectionProps(TSectionProps& into, const TSectionProps& other) {
  if (!SameColumnDefinition(into, other)) into.ColumnCount = INT32_MIN;
  // INT32_MIN stands for undefined. Once set it stays through further merges, since a defined
  // value differs from it and sets it again.
  if (into.LineBetween != other.LineBetween) into.LineBetween = INT32_MIN;
  if (into.EqualWidth != other.EqualWidth) into.EqualWidth = INT32_MIN;
}

// Whether a drop cap's field starts among the codes before the first
// character (or object) of the text, where tidying sets the drop-cap flag.
bool LeadingCodesHoldDropCap(const TMemory& text) {
  const uint8_t* p = text.Data();
  for (const uint8_t* end = p + text.Length(); p + InlineCodeSize <= end && IsCodeAt(p); p += InlineCodeSize) {
    const uint8_t code = CodeAt(p);
    // An object is already the first character, so a field that starts behind it is not at the
    // front.
    if (IsObjectCode(code)) return false;
    if (code != icFieldStart) continue;
    // A handle without a field is skipped like any other code, and the search goes on.
    const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    if (field && field->Kind == fkDropCap) return true;
  }
  return false;
}

}  // namespace

TDocSections::TDocSections() : Sections(NewList()), SortedSections(NewList()) {}

int32_t TDocSections::SectionCount() const { return Sections->Count(); }

TSection* TDocSections::GetSection(int32_t index) const { return SectionAt(*Sections, index); }

// The new section goes to the end of the list and so becomes the one that takes the rest of the
// text. The one before it needs a section break in the text to get its bounds. Without formatFrom
// it keeps the format it was constructed with.
TSection* TDocSections::AddSection(const TSection* formatFrom) {
  TSection* section = new TSection(&Doc());
  if (formatFrom) section->AssignFormat(*formatFrom);
  Sections->Add(section);
  SetMode(mfSectionTableDirty, true);
  return section;
}

void TDocSections::UpdateSectionTable() {
  if (!Mode(mfSectionTableDirty)) return;
  // Cleared before the work because ComputeMaxPageExtents, called at the end, comes back here
  // while the flag is set; clearing it later would make the two call each other without end.
  SetMode(mfSectionTableDirty, false);
  const int32_t mainEnd = GetStoryEnd(stMain);
  const int count = Sections->Count();
  if (count == 0) return;
  int32_t running = 0, first = 0;
  // A lone section covers all the main text, so no paragraph has to be looked at.
  if (count >= 2) {
    TSection* last = SectionAt(*Sections, count - 1);
    for (int32_t p = 0; p <= mainEnd; ++p) {
      const TPar& par = *GetPar(p);
      if (GetParEndChar(par) != chSectionBreak) continue;
      TSection* section = par.GetEndingSection();
      // A break whose section is not one of this document's (or is the one
      // that takes the rest) is passed over.
      if (!section || section->Doc != &Doc() || section == last) continue;
      // With main text 0 to 9 and breaks ending paragraphs 3 and 6, the sections get 0 to 3 and 4
      // to 6, and the last one gets 7 to 9 below. The break's paragraph belongs to the section it
      // ends.
      section->Index = running++;
      section->FirstPar = first;
      section->LastPar = p;
      first = p + 1;
    }
  }
  TSection* last = SectionAt(*Sections, count - 1);
  last->Index = running;
  last->FirstPar = first;
  last->LastPar = mainEnd;

  const TListView<TSection> sections(Sections);
  std::vector<TSection*> sorted(sections.begin(), sections.end());
  // The list may be in another order than the text, while the binary search needs rising first
  // paragraphs. Sections with equal starts keep their list order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TSection* a, const TSection* b) { return a->FirstPar < b->FirstPar; });
  SortedSections->Clear();
  for (TSection* s : sorted) SortedSections->Add(s);
  ComputeMaxPageExtents();
}

void TDocSections::ComputeMaxPageExtents() {
  // A dirty table is rebuilt instead, and the rebuild calls this method again with the flag down.
  if (Mode(mfSectionTableDirty)) {
    UpdateSectionTable();
    return;
  }
  TPageExtents e{};
  const TListView<TSection> sections(Sections);
  for (int i = 0; i < sections.Count(); ++i) {
    // A section's break kind tells how the next one starts. After a continuous break the next
    // section goes on upon the same page, so its own page size does not count.
    if (i > 0 && sections[i - 1]->Props.BreakKind == sbContinuous) continue;
    const TPageParams& p = sections[i]->PageParams;
    e.WidestPage = std::max(e.WidestPage, p.PageWidth);
    e.WidestText = std::max(e.WidestText, p.PageWidth - p.LeftMargin - p.RightMargin);
    e.TallestPage = std::max(e.TallestPage, p.PageHeight);
    e.WidestPagePx = std::max(e.WidestPagePx, p.PageWidthPx);
    e.TallestPagePx = std::max(e.TallestPagePx, p.PageHeightPx);
    e.WidestPageZoomed = std::max(e.WidestPageZoomed, p.PageWidthZoomed);
    e.TallestPageZoomed = std::max(e.TallestPageZoomed, p.PageHeightZoomed);
    e.WidestTextWidth = std::max(e.WidestTextWidth, p.TextWidth);
  }
  MaxPageExtents = e;
}

// With an up-to-date table this returns the stored extents without measuring again.
TPageExtents TDocSections::GetMaxPageExtents() {
  UpdateSectionTable();
  return MaxPageExtents;
}

// Null stands for all sections. The paragraph bounds are used as they are, so the section table
// must be current before the call.
void TDocSections::UpdateSectionPages(TSection* section) {
  std::vector<TSection*> targets;
  const TListView<TSection> all(Sections);
  if (section)
    targets.push_back(section);
  else
    targets.assign(all.begin(), all.end());
  for (TSection* s : targets) {
    // The range starts inverted so that the first page found sets both ends. A section that
    // appears on no page keeps FirstPage above LastPage.
    s->FirstPage = MaxInt;
    s->LastPage = INT32_MIN;
  }
  GetDocViewService().ForEachPageTextArea(Doc(), [&](int32_t page, int32_t par) {
    // Minimum and maximum make the order of the areas irrelevant: pages 5, 2 and 3 give 2 to 5.
    for (TSection* s : targets)
      if (par >= s->FirstPar && par <= s->LastPar) {
        s->FirstPage = std::min(s->FirstPage, page);
        s->LastPage = std::max(s->LastPage, page);
      }
  });
}

bool TDocSections::IsParDimmed(int32_t par) const {
  if (Mode(mfPreview) || DocView(Doc()).PrintPreview || !GetDocumentHost().DimHeadersFooters()) return false;
  const bool headerFooter = GetStoryOfPar(par) == stHeadersFooters;
  // The part not being edited is dimmed: the body while a header or footer is open, the headers
  // and footers otherwise.
  return EditedHeaderFooter ? !headerFooter : headerFooter;
}

bool TDocSections::IsParLeftOut(int32_t par) const {
  return MainTextHidden && EditedHeaderFooter && !Mode(mfPreview) && !DocView(Doc()).PrintPreview &&
         GetStoryOfPar(par) != stHeadersFooters;
}

TSection* TDocSections::GetSectionOfPar(int32_t par) {
  UpdateSectionTable();
  if (Sections->Count() == 0) return nullptr;
  if (Mode(mfFitColumnWidths)) {
    // The columns are fitted once for each time the flag is raised. This waits for the first query
    // after the table is current.
    SetMode(mfFitColumnWidths, false);
    for (int i = 0; i < Sections->Count(); ++i) {
      // Sections joined by continuous breaks share a page, so the columns are fitted to the page
      // format of the first section in that group.
      int g = i;
      while (g > 0 && SectionAt(*Sections, g - 1)->Props.BreakKind == sbContinuous) --g;
      FitColumnsToTextWidth(SectionAt(*Sections, i)->Props, SectionAt(*Sections, g)->PageParams);
    }
  }
  const int story = GetStoryOfPar(par);
  const int32_t mainEnd = GetStoryEnd(stMain);
  if (story == stFootnotes || story == stEndnotes) {
    // Notes gathered at the document's end belong to the last section, as do all notes outside
    // print layout; there the reference stays -1 and no search is made.
    const bool atDocumentEnd =
        story == stEndnotes && SectionAt(*Sections, 0)->Endnotes.Position == 3;
    int32_t reference = -1;
    if (DocView(Doc()).ViewMode == vmPrintLayout && !atDocumentEnd) {
      // The note body that is open at the paragraph's start, and the
      // paragraph of its reference mark.
      const int32_t storyStart = GetStoryStart(story);
      std::vector<uint32_t> closed;
      TField* body = nullptr;
      for (int32_t p = par; p >= storyStart && !body; --p) {
        const std::vector<TMark> marks = FieldMarksOf(*GetPar(p));
        for (auto m = marks.rbegin(); m != marks.rend() && !body; ++m) {
          // Only what is open at the paragraph's start counts, so marks behind its first character
          // are ignored.
          if (p == par && m->CharIndex > 0) continue;
          TField* field = TField::FromHandle(m->Handle);
          if (!field || field->Kind != fkNoteBody) continue;
          // Going backwards, an end mark is met before its start, so a body whose end was seen is
          // already closed. The first start without a recorded end is the body around the
          // paragraph.
          if (m->Code == icFieldEnd)
            closed.push_back(m->Handle);
          else if (std::find(closed.begin(), closed.end(), m->Handle) == closed.end())
            body = field;
        }
      }
      if (body && body->Link) {
        // While the field index is dirty the stored positions are not used, and the reference mark
        // is searched for in the main text by its handle.
        if (!Mode(mfFieldIndexDirty))
          reference = body->Link->Range.Start.Pos.Par;
        else
          reference = FindFieldStartPar(Doc(), body->Link->Handle(), 0, mainEnd);
      }
    }
    // From here on the note is treated as the main-text paragraph that refers to it, or as the
    // last one when no usable reference was found.
    par = reference >= 0 && reference <= mainEnd ? reference : mainEnd;
  } else if (story == stHeadersFooters && EditedHeaderFooter) {
    const TTextRange& r = EditedHeaderFooter->Range;
    // The edited header or footer has no place in the main text, so the page it is edited on
    // decides the section.
    if (par >= r.Start.Pos.Par && par <= r.End.Pos.Par) return GetSectionOfPage(EditedPage);
  }
  // The ranges must be sorted and must not overlap. With 0 to 3, 4 to 6 and 7 to 9, paragraph 8 is
  // first tried against the middle range, lies behind it, and is found in the third.
  int lo = 0, hi = SortedSections->Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    TSection* s = SectionAt(*SortedSections, mid);
    if (par < s->FirstPar)
      hi = mid - 1;
    else if (par > s->LastPar)
      lo = mid + 1;
    else
      return s;
  }
  // A paragraph in none of the ranges, such as one behind the main text, gets the section that
  // takes the rest.
  return SectionAt(*Sections, Sections->Count() - 1);
}

TField* TDocFormats::GetDropCapField(int32_t par) {
  if (par < 0 || par >= ParCount()) return nullptr;
  TPar& p = *GetPar(par);
  // A drop cap's field starts before the paragraph's first character: an
  // untidy paragraph without such a mark among its leading codes has none,
  // and is not tidied (a whole walk of a long paragraph) just to say so.
  if (!(p.Flags & pfNormalized) && !LeadingCodesHoldDropCap(*p.Text)) return nullptr;
  // The drop-cap flag is read after tidying, and so are the marks below, which must come from the
  // tidied text.
  p.Normalize();
  if (!(p.Flags & pfDropCap)) return nullptr;
  for (const TMark& m : FieldMarksOf(p)) {
    if (m.CharIndex > 0) break;
    TField* field = TField::FromHandle(m.Handle);
    if (m.Code == icFieldStart && field && field->Kind == fkDropCap) return field;
  }
  return nullptr;
}

// The caller owns the returned list, which is empty when the document has no sections. An end at
// offset 0 does not touch its paragraph, so a range from paragraph 2 to the start of paragraph 5
// stops at 4.
TList* TDocSections::GetSectionsOfRange(const TTextRange& range) {
  TPooledList list;
  const int32_t startPar = range.Start.Pos.Par;
  int32_t endPar = range.End.Pos.Par;
  if (range.End.Pos.Offset == 0 && endPar > startPar) --endPar;
  TSection* start = GetSectionOfPar(startPar);
  TSection* end = GetSectionOfPar(endPar);
  if (!start) return list.Release();
  if (GetStoryOfPar(startPar) == stMain && GetStoryOfPar(endPar) == stMain) {
    int i = Sections->IndexOf(start), j = Sections->IndexOf(end);
    // List order may differ from text order, so the section of the range's start can stand behind
    // that of its end.
    if (i > j) std::swap(i, j);
    for (int k = i; k <= j; ++k) list->Add(Sections->Items(k));
  } else {
    // Outside the main text there is no run of sections between the two, so just the ones at the
    // ends are given, once if they are the same.
    list->Add(start);
    list->AddUnique(end);
  }
  return list.Release();
}

TList* TDocSections::GetSectionsOfFragment(const TCompoundFragment& fragment) {
  TPooledList list;
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    const TPooledList part(GetSectionsOfRange(*fragment.GetItem(r)));
    for (TSection* s : TListView<TSection>(*part)) list->AddUnique(s);
  }
  // Ranges may add their sections in any order; the result follows the section list. Ownership
  // passes to the caller.
  list->Sort([this](const TList& l, int i, int j) {
    const int a = Sections->IndexOf(l.Items(i)), b = Sections->IndexOf(l.Items(j));
    return a < b ? -1 : a > b ? 1 : 0;
  });
  return list.Release();
}

TSectionProps TDocSections::GetSelectionSectionProps() {
  if (!DocSelection(Doc()).HasSelection()) return GetSectionOfPar(DocSelection(Doc()).Caret.Pos.Par)->Props;
  const TTextRange& first = *DocSelection(Doc()).Selection->GetItem(0);
  TPooledList sections;
  // A first range outside the main text contributes just the section of its start, while the later
  // ranges contribute all they touch.
  if (GetStoryOfPar(first.Start.Pos.Par) == stMain) {
    const TPooledList part(GetSectionsOfRange(first));
    sections->AddList(*part);
  } else {
    sections->Add(GetSectionOfPar(first.Start.Pos.Par));
  }
  for (int32_t r = 1; r < DocSelection(Doc()).Selection->Count(); ++r) {
    const TPooledList part(GetSectionsOfRange(*DocSelection(Doc()).Selection->GetItem(r)));
    for (TSection* s : TListView<TSection>(*part)) sections->AddUnique(s);
  }
  const TListView<TSection> touched(*sections);
  TSectionProps props = touched[0]->Props;
  // The first section's values are the base and differences blank them out: LineBetween values of
  // 1, 1 and 0 end as INT32_MIN. The document must have at least one section.
  for (int i = 1; i < touched.Count(); ++i) MergeSectionProps(props, touched[i]->Props);
  return props;
}

// Steps back over continuous breaks to the section that began the page. If A and B both end with
// one and C follows, a paragraph in C gives A.
TSection* TDocSections::GetPageGroupSection(int32_t par) {
  TSection* section = GetSectionOfPar(par);
  int i = Sections->IndexOf(section);
  while (i > 0 && SectionAt(*Sections, i - 1)->Props.BreakKind == sbContinuous) --i;
  return i >= 0 ? SectionAt(*Sections, i) : section;
}

TSection* TDocSections::GetSectionOfPage(int32_t page) {
  UpdateSectionTable();
  if (Sections->Count() == 0) return nullptr;
  TDocViewService& view = GetDocViewService();
  const int32_t count = view.PageCount(Doc());
  if (count <= 0) return SectionAt(*Sections, 0);
  // Page numbers start at 0 and are clamped: with 3 pages, 7 is read as 2 and -1 as 0. Without any
  // pages, or when the view names no section, the first in the list is used.
  TSection* section = view.SectionOfPage(Doc(), std::clamp(page, 0, count - 1));
  return section ? section : SectionAt(*Sections, 0);
}

TPageParams TDocSections::GetCaretPageParams() {
  // The caret's own section may have begun in the middle of a page, so the page format comes from
  // the section that started that page.
  return GetPageGroupSection(DocSelection(Doc()).Caret.Pos.Par)->PageParams;
}
