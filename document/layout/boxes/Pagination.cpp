// Pagination: pages, section bodies, columns, balancing, headers and
// footers.
#include "document/layout/boxes/Pagination.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxLayout.h"
#include "document/layout/boxes/PageFields.h"
#include "document/layout/boxes/ShapeLayout.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"

TPageList::~TPageList() {
  // The document is going (its paragraphs and lines still stand): the
  // boxes let their lines go and are destroyed.
  for (TPage* page : FPages) delete page;
}

void TPageList::Append(TPage* page) { FPages.push_back(page); }

void TPageList::ReleaseFrom(int32_t index) {
  index = std::clamp(index, 0, Count());
  while (Count() > index) {
    ReleaseBox(FPages.back());
    FPages.pop_back();
  }
  Complete = false;
}

namespace {

TPageList& Pages(TDoc& doc) {
  if (!DocView(doc).PageList) DocView(doc).PageList = std::make_shared<TPageList>();
  return *DocView(doc).PageList;
}

bool IsPrint(const TDoc& doc) { return DocView(doc).ViewMode == vmPrintLayout; }

bool LineEndsPar(const TLine& line) { return line.FirstChar + line.Count >= line.Par->CharCount; }

bool IsParFullyPlaced(TDoc& doc, int32_t p) {
  p = GetDocViewService().VisibleParIndex(doc, p);
  if (p < 0 || p >= DocCore(doc).ParCount()) return false;
  TPar& par = *DocCore(doc).GetPar(p);
  if (par.GetLineCount() == 0) return false;
  const TLine& last = *static_cast<const TLine*>(par.Lines->Last());
  return last.Box != nullptr && LineEndsPar(last);
}

// A text that ends in a table is placed when the text of every cell of its
// last row is too: the row-end mark of a last row split over two pages is
// placed with the row's first part already, and any of its cells may run
// on longest.  A cell that continues a vertical merge shows nothing and
// counts as placed.
bool IsMainTextPlaced(TDoc& doc) {
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  if (last < DocCore(doc).StoryStart(stMain)) return true;
  if (!IsParFullyPlaced(doc, last)) return false;
  if (!DocTables(doc).IsRowEndPar(last)) return true;
  for (int32_t p = last - 1; p >= DocTables(doc).GetRowStartPar(last); p = DocTables(doc).GetCellStartPar(p) - 1)
    if (!IsParFullyPlaced(doc, p) && !DocTables(doc).IsMergedCellContinuation(p)) return false;
  return true;
}

bool IsTextFullyPlaced(TDoc& doc) {
  if (!IsMainTextPlaced(doc)) return false;
  const TPage* page = GetPage(doc, GetPageCount(doc) - 1);
  return !page || (!HasPendingNotes(page->PendingFootnotes) && !HasPendingNotes(page->PendingEndnotes));
}

int32_t ColumnCount(const TSection& s) { return std::clamp(s.Props.ColumnCount, 1, MaxColumns); }

// How often a page or an area is laid out again for the floating shapes
// placed on it, at most.
constexpr int MaxShapeAttempts = 64;

// Puts the page back as the snapshot recorded it, keeping the shapes placed
// since.
void RestoreForRetry(TPage& page, TPageSnapshot* snapshot) {
  while (page.LastSnapshot() && page.LastSnapshot() != snapshot) page.DropLastSnapshot();
  page.Flags |= bfRestoring;
  page.RestoreSnapshot();
  page.Flags &= ~bfRestoring;
}

// Where the main text placed on the page being built ends early: before
// the anchor of a shape deferred to the next page.  Par -1: nowhere.
TTextPos MainTextCut{-1, 0};

// The line is one of a paragraph of the document.
bool IsLiveLine(TDoc& doc, const TLine& line) {
  if (!line.Par) return false;
  const int32_t p = line.Par->GetIndex();
  return p >= 0 && p < DocCore(doc).ParCount() && DocCore(doc).GetPar(p) == line.Par;
}

// The paragraph whose section a new page or body continues with.
int32_t NextParToPlace(TDoc& doc, const TLine* last) {
  if (!last) return DocCore(doc).StoryStart(stMain);
  const int32_t p = LastPlacedPar(doc, *last);
  if (LineEndsPar(*last) && p < DocCore(doc).GetStoryEnd(stMain)) return p + 1;
  return p;
}

// The page leaves notes for the next one, and paragraphs came or went since
// it was laid out: the indexes it keeps them in may have moved.
bool LeavesMovedNotes(TDoc& doc, const TPage& page) {
  return page.ParNumbering != DocCore(doc).ParNumbering() &&
         (HasPendingNotes(page.PendingFootnotes) || HasPendingNotes(page.PendingEndnotes));
}

TSection* SectionEndedBy(TDoc& doc, const TLine* last) {
  if (!last || !LineEndsPar(*last)) return nullptr;
  return DocCore(doc).GetPar(LastPlacedPar(doc, *last))->GetEndingSection();
}

}  // namespace

std::pair<int32_t, int32_t> CollapsedRangeAt(TDoc& doc, int32_t par) {
  TDocViewService& view = GetDocViewService();
  if (par < 0 || par >= DocCore(doc).ParCount() || !view.IsParHidden(doc, par)) return {-1, -1};
  for (const std::pair<int32_t, int32_t>& r : view.CollapsedRanges(doc))
    if (r.first == par && r.second >= par) return r;
  return {-1, -1};
}

int32_t LastPlacedPar(TDoc& doc, const TLine& line) {
  const int32_t p = line.Par->GetIndex();
  if (!LineEndsPar(line)) return p;
  const int32_t last = CollapsedRangeAt(doc, p + 1).second;
  return last >= 0 ? std::min(last, DocCore(doc).GetStoryEnd(stMain)) : p;
}

int32_t GetPageCount(TDoc& doc) { return DocView(doc).PageList ? DocView(doc).PageList->Count() : 0; }

TPage* GetPage(TDoc& doc, int32_t n) {
  if (!DocView(doc).PageList || n < 0 || n >= DocView(doc).PageList->Count()) return nullptr;
  return DocView(doc).PageList->Page(n);
}

bool IsPaginationComplete(TDoc& doc) { return DocView(doc).PageList && DocView(doc).PageList->Complete; }

int32_t PageOfLine(const TLine& line) {
  const TBox* box = static_cast<const TBox*>(line.Box);
  if (!box || !box->Page) return -1;
  TDoc& doc = *box->Doc;
  const int32_t i = box->Page->PageIndex;
  return GetPage(doc, i) == box->Page ? i : -1;
}

int32_t PageOfPar(TDoc& doc, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount()) return -1;
  const TPar& p = *DocCore(doc).GetPar(par);
  for (int32_t i = 0; i < p.GetLineCount(); ++i) {
    const TLine& line = *static_cast<const TLine*>(p.Lines->Items(i));
    if (line.Box) return PageOfLine(line);
  }
  return -1;
}

namespace {

// Every line the box and its children list is a line of a paragraph of the
// document that names this box as its place.  The paragraphs are looked up
// before a line's paragraph is read: a paragraph that was freed is read no
// further.
bool HoldsOnlyLiveLines(const TBox& box, const std::unordered_set<const TPar*>& pars) {
  for (int i = 0; i < box.LineCount(); ++i) {
    const TLine* line = box.Line(i);
    if (!line || line->Box != &box || !pars.count(line->Par)) return false;
    const TList* own = line->Par->Lines;
    if (!own || line->Index < 0 || line->Index >= own->Count() || own->Items(line->Index) != line) return false;
  }
  for (int i = 0; i < box.ChildCount(); ++i)
    if (!HoldsOnlyLiveLines(*box.Child(i), pars)) return false;
  return true;
}

}  // namespace

int32_t FirstPageWithStaleLine(TDoc& doc) {
  if (GetPageCount(doc) == 0) return -1;
  std::unordered_set<const TPar*> pars;
  pars.reserve(static_cast<size_t>(DocCore(doc).ParCount()));
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) pars.insert(DocCore(doc).GetPar(i));
  for (int32_t k = 0; k < GetPageCount(doc); ++k)
    if (TPage* page = GetPage(doc, k); page && !HoldsOnlyLiveLines(*page, pars)) return k;
  return -1;
}

TLine* FindLastPlacedLine(TDoc& doc) {
  for (int32_t k = GetPageCount(doc) - 1; k >= 0; --k) {
    TPage& page = *GetPage(doc, k);
    for (int i = page.ChildCount() - 1; i >= 0; --i) {
      TBox& body = *page.Child(i);
      if (!(body.Flags & bfSectionBody)) continue;
      for (int c = body.ChildCount() - 1; c >= 0; --c) {
        TBox& column = *body.Child(c);
        for (int a = column.ChildCount() - 1; a >= 0; --a) {
          TBox& area = *column.Child(a);
          if (area.AreaKind != akMain) continue;
          if (TLine* line = area.GetLastLine(AreaBit(akMain))) return line;
        }
      }
    }
  }
  return nullptr;
}

void DiscardLayout(TDoc& doc) {
  if (DocView(doc).PageList) DocView(doc).PageList->ReleaseFrom(0);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    par.FreeLines();
    par.Flags &= ~pfLaidOut;
  }
}

void CollectSectionEndnotes(TPage& page, TSection& section) {
  TDoc& doc = *page.Doc;
  const int32_t last = DocSections(doc).SectionCount() - 1;
  if (section.PageParams.NoEndnotes == 1 && section.Index != last) return;
  int32_t first = section.Index;
  while (first > 0 && DocSections(doc).GetSection(first - 1)->PageParams.NoEndnotes == 1) --first;
  TDocViewService& view = GetDocViewService();
  const int32_t from = DocSections(doc).GetSection(first)->FirstPar;
  const int32_t to = std::min(section.LastPar, DocCore(doc).ParCount() - 1);
  for (int32_t p = std::max(from, 0); p <= to; ++p) {
    if (view.IsParHidden(doc, p)) continue;
    const TPar& par = *DocCore(doc).GetPar(p);
    const uint8_t* at = par.Text->Data();
    const uint8_t* end = at + par.Text->Length();
    for (; at < end; at += ItemSizeAt(at)) {
      if (!IsCodeAt(at) || CodeAt(at) != icFieldEnd) continue;
      const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(at)));
      if (!f || f->Kind != fkNoteReference || !f->Link || f->Link->NoteClass != 1) continue;
      TTextRange r;
      DocFields(doc).GetFieldRange(f->Link, r);
      EnsureFragment(page.PendingEndnotes);
      if (IsCaretFragment(page.PendingEndnotes)) page.PendingEndnotes->SetCount(0);
      page.PendingEndnotes->Insert(page.PendingEndnotes->Count(), r);
    }
  }
}

// ---- Headers and footers

namespace {

// Empties the page's shape list, giving what it held.
std::vector<void*> TakeShapes(TPage& page) {
  std::vector<void*> out;
  for (int i = 0; page.Shapes && i < page.Shapes->Count(); ++i) out.push_back(page.Shapes->Items(i));
  if (page.Shapes) page.Shapes->Clear();
  return out;
}

// Lays a range out in a box of the page, again (with the shapes it placed
// kept) for as long as a floating shape placed on the way asks for it.
void LayoutRangeWithShapes(TBox& box, TTextRange range) {
  TPage& page = *box.Page;
  TDoc& doc = *page.Doc;
  if (DocObjects(doc).FloatingShapes.empty()) {
    (void)LayoutBox(box, range);
    return;
  }
  page.PushSnapshot();
  TPageSnapshot* snapshot = page.LastSnapshot();
  const TTextRange start = range;
  for (int attempt = 0; attempt < MaxShapeAttempts; ++attempt) {
    range = start;
    if (!(LayoutBox(box, range) & lrRetry)) break;
    RestoreForRetry(page, snapshot);
  }
  page.DropSnapshot(snapshot);
}

void LayoutHeaderFooter(TPage& page, TSection& section, int slot) {
  TDoc& doc = *page.Doc;
  TField* container = DocSections(doc).GetHeaderFooter(section.Index, slot);
  if (!container) return;
  const TPageParams& g = page.Section ? page.Section->PageParams : section.PageParams;
  const bool footer = slot == hfFooter || slot == hfEvenFooter || slot == hfFirstFooter;
  TBox* area = NewBox(&page, bkBox);
  area->Flags = bfArea | (footer ? bfFooterArea : 0);
  area->AreaKind = akHeaderFooter;
  const bool swap = g.MirrorMargins && (page.PageIndex % 2 == 1);
  area->Margins.Left = swap ? g.RightMargin : g.LeftMargin;
  area->Margins.Right = swap ? g.LeftMargin : g.RightMargin;
  area->Twips.Right = page.Width();
  area->HeightLimit = std::max((g.PageHeight - g.HeaderDistance - g.FooterDistance) / 3, 1);
  const int32_t top = footer ? g.PageHeight - g.BottomMargin : g.HeaderDistance;
  area->Twips.Top = area->Twips.Bottom = top;
  if (footer)
    page.Add(area);
  else
    page.Insert(0, area);
  const TEditedContainerLent lent(page, container);
  TTextRange range;
  DocFields(doc).GetFieldRange(container, range);
  UpdatePageFields(doc, page.PageIndex, range);
  const std::vector<void*> kept = TakeShapes(page);
  LayoutRangeWithShapes(*area, range);
  const std::vector<void*> placed = TakeShapes(page);
  for (void* shape : kept) page.Shapes->Add(shape);
  if (!footer) {
    area->Twips.Bottom = std::max(area->Twips.Bottom, g.TopMargin);
    area->AlignChildrenTop();
    page.HeaderShown = container;
    page.HeaderArea = area;
    page.Margins.Top = g.HeaderDistance;
  } else {
    area->Twips.Bottom = std::max(area->Twips.Bottom, g.PageHeight - g.FooterDistance);
    area->AlignChildrenBottom(true);
    const int32_t excess = area->Twips.Bottom - (g.PageHeight - g.FooterDistance);
    if (excess > 0) {
      area->Twips.Top -= excess;
      area->Twips.Bottom -= excess;
    }
    page.FooterShown = container;
    page.FooterArea = area;
    page.Margins.Bottom = g.FooterDistance;
  }
  area->HeightLimit = area->Height();
  // The area keeps its size; painting lays the text out again.
  ReleaseChildren(area);
  for (void* shape : placed) page.Shapes->Add(shape);
}

}  // namespace

void LayoutHeadersFooters(TPage& page) {
  TDoc& doc = *page.Doc;
  const int32_t next = NextParToPlace(doc, FindLastPlacedLine(doc));
  TSection* section = DocSections(doc).GetPageGroupSection(next);
  if (!section) return;
  int header = hfHeader, footer = hfFooter;
  const TPageParams& g = section->PageParams;
  if (g.TitlePage == 1 && !DocCore(doc).GetPar(section->FirstPar)->IsPlaced()) {
    header = hfFirstHeader;
    footer = hfFirstFooter;
  } else if (g.OddEvenHeaders == 1 && (page.PageIndex + 1) % 2 == 0) {
    header = hfEvenHeader;
    footer = hfEvenFooter;
  }
  LayoutHeaderFooter(page, *section, header);
  LayoutHeaderFooter(page, *section, footer);
  // The shapes of the header and footer, in their order of painting; their
  // rectangles are kept for painting.
  if (page.Shapes && page.Shapes->Count() > 0) {
    std::vector<TShape*> shapes;
    for (int i = 0; i < page.Shapes->Count(); ++i) shapes.push_back(static_cast<TShape*>(page.Shapes->Items(i)));
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const TShape* a, const TShape* b) { return a->Props.ZOrder < b->Props.ZOrder; });
    page.HeaderFooterShapeRects.clear();
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) {
      page.Shapes->SetItem(i, shapes[static_cast<size_t>(i)]);
      page.HeaderFooterShapeRects.push_back(shapes[static_cast<size_t>(i)]->Rectangle);
    }
  }
}

TEditedContainerLent::TEditedContainerLent(TPage& page, TField* container) {
  TDoc& doc = *page.Doc;
  if (!container || DocSections(doc).EditedHeaderFooter != container || DocSections(doc).EditedPage == page.PageIndex)
    return;
  TTextRange range;
  DocFields(doc).GetFieldRange(container, range);
  const int32_t last = std::min(range.End.Pos.Par, DocCore(doc).ParCount() - 1);
  for (int32_t i = range.Start.Pos.Par; i <= last; ++i) {
    FPars.push_back(DocCore(doc).GetPar(i));
    FStates.emplace_back();
    FPars.back()->SaveState(FStates.back());
  }
}

TEditedContainerLent::~TEditedContainerLent() {
  for (size_t i = 0; i < FPars.size(); ++i) FPars[i]->RestoreState(FStates[i]);
}

void RelayoutHeaderFooter(TPage& page, TField* container) {
  if (!container) return;
  TBox* area = container == page.HeaderShown   ? page.HeaderArea
               : container == page.FooterShown ? page.FooterArea
                                               : nullptr;
  if (!area) return;
  TDoc& doc = *page.Doc;
  ResetLayoutState();
  ReleaseChildren(area);
  TTextRange range;
  DocFields(doc).GetFieldRange(container, range);
  UpdatePageFields(doc, page.PageIndex, range);
  // The page keeps the shapes it had: those of its header and footer are
  // among them already.
  const std::vector<void*> kept = TakeShapes(page);
  LayoutRangeWithShapes(*area, range);
  page.Shapes->Clear();
  for (void* shape : kept) page.Shapes->Add(shape);
  if (area->Flags & bfFooterArea)
    area->AlignChildrenBottom(true);
  else
    area->AlignChildrenTop();
  area->UpdatePixelRects();
}

// ---- Section bodies

namespace {

// The section that a LayoutSectionBody call laid out.
TSection* LastSectionLaidOut = nullptr;

// The numbers the next note references on the page get: those of the page
// that holds the last placed line, restarting in print layout as the
// section asks; the first section's starting numbers on the first page.
void NumberPageNotes(TPage& page, const TSection& section, const TLine* last, bool sectionEnded) {
  TDoc& doc = *page.Doc;
  const TPage* holder = last ? GetPage(doc, PageOfLine(*last)) : nullptr;
  if (!holder) {
    const TSection& first = DocSections(doc).GetSection(0) ? *DocSections(doc).GetSection(0) : section;
    page.NextFootnote = first.Footnotes.StartNumber;
    page.NextEndnote = first.Endnotes.StartNumber;
    return;
  }
  page.NextFootnote = holder->NextFootnote;
  page.NextEndnote = holder->NextEndnote;
  if (!IsPrint(doc)) return;
  if ((sectionEnded && section.Footnotes.Restart == 1) || (section.Footnotes.Restart == 2 && holder != &page))
    page.NextFootnote = section.Footnotes.StartNumber;
  if (sectionEnded && section.Endnotes.Restart == 1) page.NextEndnote = section.Endnotes.StartNumber;
}

void MakeColumn(TPage& page, TBox& body, TSection& section, int32_t i, int32_t count) {
  TDoc& doc = *page.Doc;
  const TPageParams& g = page.Section ? page.Section->PageParams : section.PageParams;
  const bool swap = g.MirrorMargins && (page.PageIndex % 2 == 1);
  const int32_t lm = swap ? g.RightMargin : g.LeftMargin;
  const int32_t rm = swap ? g.LeftMargin : g.RightMargin;
  TBox* column = NewBox(&body, bkBox);
  column->Flags = bfColumn;
  column->ColumnIndex = count > 1 && IsPrint(doc) ? static_cast<uint8_t>(i) : NoColumnIndex;
  if (!IsPrint(doc)) {
    // A draft page is as wide as the text.
    column->Twips.Right = body.Width();
  } else if (count == 1) {
    column->Twips.Right = body.Width();
    column->Margins.Left = lm;
    column->Margins.Right = rm;
  } else {
    const TColumnBounds b = GetColumnBounds(section.Props, g, i);
    const int32_t halfOwn = i < count - 1 ? b.Spacing / 2 : 0;
    if (i == 0) {
      column->Twips.Left = 0;
      column->Twips.Right = lm + b.Right;
      column->Margins.Left = lm;
    } else {
      const TColumnBounds p = GetColumnBounds(section.Props, g, i - 1);
      column->Twips.Left = body.Child(i - 1)->Twips.Right;
      column->Twips.Right = column->Twips.Left + (b.Right - b.Left);
      column->Margins.Left = p.Spacing / 2;
    }
    column->Margins.Right = halfOwn;
    if (i == count - 1) {
      column->Twips.Right += rm;
      column->Margins.Right += rm;
    }
  }
  body.Add(column);
}

int32_t MainStoryEndOffset(TDoc& doc) {
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  return last >= 0 ? DocCore(doc).GetParLength(last) : 0;
}

}  // namespace

int LayoutSectionBody(TPage& page, int32_t heightLimit) {
  TDoc& doc = *page.Doc;
  const bool print = IsPrint(doc);
  TBox* body = NewBox(&page, bkBox);
  body->Flags = bfSectionBody;
  int32_t top = page.Margins.Top;
  for (int i = 0; i < page.ChildCount(); ++i) {
    const TBox& c = *page.Child(i);
    if ((c.Flags & bfSectionBody) || &c == page.HeaderArea) top = std::max(top, c.Twips.Bottom);
  }
  body->Twips = Rect(0, top, page.Width(), top);
  body->HeightLimit = heightLimit;
  if (page.FooterArea)
    page.Insert(page.IndexOf(page.FooterArea), body);
  else
    page.Add(body);

  TSection* section = nullptr;
  bool breakMet = false;
  bool pageBreak = false;
  bool retry = false;
  int32_t columns = 1;
  TTextRange range{};
  for (int32_t i = 0; i < columns; ++i) {
    TLine* last = FindLastPlacedLine(doc);
    TSection* ended = SectionEndedBy(doc, last);
    if (i == 0) {
      section = DocSections(doc).GetSectionOfPar(NextParToPlace(doc, last));
      if (!section) section = DocSections(doc).GetSection(0);
      if (!section) break;
      columns = print ? ColumnCount(*section) : 1;
      NumberPageNotes(page, *section, last, ended != nullptr);
    }
    MakeColumn(page, *body, *section, i, columns);
    TBox& column = *body->Child(i);
    if (print && ended && i == 0) {
      const uint8_t kind = ended->Props.BreakKind;
      if ((kind == sbEvenPage && page.PageIndex % 2 == 0) || (kind == sbOddPage && page.PageIndex % 2 == 1)) break;
    }
    // Notes carried over from the page before come first.
    bool notesFill = false;
    if (HasPendingNotes(page.PendingFootnotes)) {
      (void)LayoutPendingNotes(column, akFootnotes);
      notesFill = HasPendingNotes(page.PendingFootnotes);
    }
    if (!notesFill && HasPendingNotes(page.PendingEndnotes) && (!print || ended || IsMainTextPlaced(doc))) {
      (void)LayoutPendingNotes(column, akEndnotes);
      notesFill = HasPendingNotes(page.PendingEndnotes);
    }
    if (IsMainTextPlaced(doc)) {
      if (notesFill) continue;
      break;
    }
    if (notesFill) continue;
    // The range to place.
    TTextPos start{DocCore(doc).StoryStart(stMain), 0};
    if (last) {
      const int32_t p = last->Par->GetIndex();
      if (DocTables(doc).IsTablePar(p)) {
        TBox* t = static_cast<TBox*>(last->Box)->GetTableBox();
        TTextRange table;
        DocTables(doc).GetTableRange(p, table);
        start = (t && (t->Flags & bfTableEnds)) ? TTextPos{table.End.Pos.Par + 1, 0} : table.Start.Pos;
      } else if (LineEndsPar(*last)) {
        start = TTextPos{LastPlacedPar(doc, *last) + 1, 0};
      } else {
        start = TTextPos{p, last->FirstChar + last->Count};
      }
    }
    range.Start.Pos = start;
    range.End.Pos =
        MainTextCut.Par >= 0 ? MainTextCut : TTextPos{DocCore(doc).GetStoryEnd(stMain), MainStoryEndOffset(doc)};
    page.PushSnapshot();
    TBox* area = column.GetAreaBox(akMain);
    const uint32_t f = LayoutBox(*area, range);
    if (f & lrRetry) {
      retry = true;
      page.DropLastSnapshot();
      break;
    }
    if (f & lrNothingPlaced) page.RestoreSnapshot();
    page.DropLastSnapshot();
    if (f & lrPageBreak) {
      pageBreak = true;
      break;
    }
    if (f & lrSectionBreak) {
      breakMet = true;
      // Endnotes at the end of each section follow its text.
      if (print && section->Endnotes.Position == 0) {
        if (TSection* ended = SectionEndedBy(doc, FindLastPlacedLine(doc))) {
          CollectSectionEndnotes(page, *ended);
          (void)LayoutPendingNotes(column, akEndnotes);
          if (HasPendingNotes(page.PendingEndnotes) && i + 1 < columns) continue;
        }
      }
      break;
    }
    if ((f & lrUsedUp) && MainTextCut.Par >= 0) break;
    if (f & lrUsedUp) {
      // The text is done: endnotes that go to the end of the document
      // follow it.
      TSection* lastSection = DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1);
      const int32_t first = DocCore(doc).StoryStart(stEndnotes), last = DocCore(doc).GetStoryEnd(stEndnotes);
      if (print && lastSection && lastSection->Endnotes.Position == 0) {
        CollectSectionEndnotes(page, *lastSection);
        (void)LayoutPendingNotes(column, akEndnotes);
        if (HasPendingNotes(page.PendingEndnotes) && i + 1 < columns) continue;
      } else if (print && lastSection && lastSection->Endnotes.Position == 3 && last >= first) {
        EnsureFragment(page.PendingEndnotes);
        page.PendingEndnotes->SetCount(0);
        page.PendingEndnotes->Add(first, 0, last, DocCore(doc).GetParLength(last));
        (void)LayoutPendingNotes(column, akEndnotes);
        if (HasPendingNotes(page.PendingEndnotes) && i + 1 < columns) continue;
      }
      break;
    }
    if ((f & lrNothingPlaced) && !(f & lrColumnBreak) && !(f & lrBoxFull)) break;
  }
  LastSectionLaidOut = section;
  if (retry) return 2;
  // A little room below each column's last line box, kept for the line
  // between columns.
  for (int i = 0; i < body->ChildCount(); ++i) {
    TBox& column = *body->Child(i);
    TBox* area = column.LastChild();
    TBox* lineBox = area ? area->LastChild() : nullptr;
    int32_t granted = 0;
    if (lineBox && (lineBox->Flags & bfLineBox)) (void)RequestHeight(*lineBox, 48, true, &granted);
    column.ColumnSpare = static_cast<uint16_t>(std::clamp(granted, 0, 65535));
  }
  if (!section) return 1;
  const int32_t mainEnd = DocCore(doc).GetStoryEnd(stMain);
  if (section->LastPar >= mainEnd) return 1;
  if (!breakMet) return 1;
  TLine* last = FindLastPlacedLine(doc);
  if (section->Props.BreakKind == sbContinuous && !pageBreak && !(last && last->EndsWithPageBreak()) &&
      !body->IsEmpty())
    return 0;
  return 1;
}

int LayoutPageBody(TPage& page) {
  TDoc& doc = *page.Doc;
  const bool print = IsPrint(doc);
  page.PushSnapshot();
  TPageSnapshot* snapshot = page.LastSnapshot();
  int result = LayoutSectionBody(page, INT32_MAX);
  TSection* section = LastSectionLaidOut;
  auto lastBody = [&page]() -> TBox* {
    for (int i = page.ChildCount() - 1; i >= 0; --i)
      if (page.Child(i)->Flags & bfSectionBody) return page.Child(i);
    return nullptr;
  };
  // A floating shape placed on the way lays the body out again with the
  // shape kept.
  auto layOut = [&page, &doc, snapshot](int32_t limit) {
    int r = LayoutSectionBody(page, limit);
    for (int attempt = 0; r == 2 && !DocObjects(doc).FloatingShapes.empty() && attempt < MaxShapeAttempts; ++attempt) {
      RestoreForRetry(page, snapshot);
      r = LayoutSectionBody(page, limit);
    }
    return r;
  };
  if (result == 0 && section && ColumnCount(*section) > 1 && print) {
    // The smallest body height at which the section still ends here.
    TBox* body = lastBody();
    int32_t lo = 1, hi = body ? body->Height() : 1;
    {
      TPushedMode balancing(DocCore(doc), mfBalancingColumns);
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        page.RestoreSnapshot();
        const int r = layOut(mid);
        if (r == 0)
          hi = mid;
        else
          lo = mid + 1;
      }
      page.RestoreSnapshot();
    }
    result = layOut(hi);
  }
  if (result != 2) {
    TBox* body = lastBody();
    if (body && body->IsEmpty()) {
      page.RestoreSnapshot();
    } else if (body) {
      if (result == 1 && print) {
        const int32_t room = page.Height() - page.GetBodyBottomMargin() - body->Twips.Bottom;
        if (room > 0) (void)RequestHeight(*body, room, true);
      }
      body->HeightLimit = body->Height();
      const bool notesAtBottom = !section || section->Footnotes.Position == 1;
      for (int i = 0; i < body->ChildCount(); ++i) {
        TBox& column = *body->Child(i);
        if (body->Height() > column.Height()) (void)RequestHeight(column, body->Height() - column.Height(), true);
        for (int k = 0; k < column.ChildCount(); ++k) column.Child(k)->AlignChildrenTop();
        // Main text, then endnotes, then footnotes.
        TBox* footnotes = nullptr;
        for (int k = 0; k < column.ChildCount(); ++k)
          if (column.Child(k)->AreaKind == akFootnotes) footnotes = column.Child(k);
        if (footnotes && notesAtBottom) {
          column.Remove(footnotes);
          column.Add(footnotes);
        }
        column.AlignChildrenTop();
        if (footnotes && notesAtBottom && column.ChildCount() > 1) {
          // The footnotes go to the column's bottom; the box before them
          // grows to meet them.
          const int32_t h = footnotes->Height();
          footnotes->Twips.Bottom = column.Height() - column.Margins.Bottom;
          footnotes->Twips.Top = footnotes->Twips.Bottom - h;
          TBox& before = *column.Child(column.ChildCount() - 2);
          before.Twips.Bottom = std::max(before.Twips.Bottom, footnotes->Twips.Top);
        }
      }
      body->HeightLimit = INT32_MAX;
      if (body->ChildCount() > 1 && section && section->Props.LineBetween == 1) {
        int32_t rule = 0;
        for (int i = 0; i < body->ChildCount(); ++i) {
          const TBox& column = *body->Child(i);
          if (column.ChildCount() > 0) rule = std::max(rule, column.LastChild()->Twips.Bottom - column.ColumnSpare);
        }
        body->ColumnRuleHeight = static_cast<uint16_t>(std::clamp(rule, 0, 65535));
      }
    }
  }
  page.DropSnapshot(snapshot);
  return result;
}

// ---- Pages

namespace {

// The page's bodies until it is full.  A floating shape placed on the way
// makes the page be laid out again with the shape in the way of the text;
// a shape that pushes its own anchor off the page is deferred to the next
// page, and the text of this page then ends before its anchor.
void LayoutPageWithShapes(TPage& page) {
  TDoc& doc = *page.Doc;
  if (!page.DeferredShapes) page.DeferredShapes = new TList;
  page.PushSnapshot();
  TPageSnapshot* snapshot = page.LastSnapshot();
  TShape* remembered = nullptr;
  auto anchorPlaced = [&page](const TShape* shape) { return IsShapeAnchorOnPage(page, *shape); };
  for (int attempt = 0; attempt < MaxShapeAttempts; ++attempt) {
    int r = 0;
    for (int bodies = 0; bodies < 10000; ++bodies)
      if ((r = LayoutPageBody(page)) != 0) break;
    if (r == 2) {
      if (remembered && !anchorPlaced(remembered) &&
          !(remembered->AnchorPar == DocCore(doc).GetPar(0) && remembered->AnchorOffset == 0))
        page.DeferredShapes->Add(remembered);
      remembered = page.Shapes->Count() > 0 ? static_cast<TShape*>(page.Shapes->Last()) : nullptr;
      RestoreForRetry(page, snapshot);
      continue;
    }
    if (!remembered || anchorPlaced(remembered)) break;
    // The shape went to the page but its anchor did not: the page ends
    // before the anchor and the shape waits for the next page.
    const int32_t p = remembered->AnchorPar ? remembered->AnchorPar->GetIndex() : -1;
    if (p < 0) break;
    const int32_t length = DocCore(doc).GetParLength(p);
    if (remembered->AnchorOffset > 0 && remembered->AnchorOffset < length - 1)
      MainTextCut = TTextPos{p, remembered->AnchorOffset};
    else if (p > DocCore(doc).StoryStart(stMain))
      MainTextCut = TTextPos{p - 1, DocCore(doc).GetParLength(p - 1)};
    else
      break;
    page.DeferredShapes->Add(remembered);
    remembered = nullptr;
    RestoreForRetry(page, snapshot);
    for (int i = page.Shapes->Count() - 1; i >= 0; --i) {
      const TShape* shape = static_cast<const TShape*>(page.Shapes->Items(i));
      if (shape->Story != stHeadersFooters && !anchorPlaced(shape)) page.Shapes->Delete(i);
    }
  }
  MainTextCut = TTextPos{-1, 0};
  page.DropSnapshot(snapshot);
  delete page.DeferredShapes;
  page.DeferredShapes = nullptr;
}

}  // namespace

void Paginate(TDoc& doc, int32_t fromPage, int32_t toPage) {
  // A header or footer being laid out for a page belongs to a pagination
  // under way: what its fields ask about pages never starts another one.
  if (DocCore(doc).Mode(mfUpdatingPageFields)) return;
  TPageList& list = Pages(doc);
  DocSections(doc).UpdateSectionTable();
  fromPage = std::clamp(fromPage, 0, list.Count());
  list.ReleaseFrom(fromPage);
  // The pages go on from the last line placed before them; a page whose
  // last line no longer belongs to the text (its paragraph was changed or
  // removed without its page being marked) is laid out again too, and so is
  // one that leaves notes for the next in paragraph indexes that paragraphs
  // coming or going have moved since (back to the page that began them:
  // each page of the run hands the rest on).
  while (fromPage > 0) {
    const TLine* last = FindLastPlacedLine(doc);
    if (!(last && !IsLiveLine(doc, *last)) && !LeavesMovedNotes(doc, *list.Page(fromPage - 1))) break;
    list.ReleaseFrom(--fromPage);
  }
  DocCore(doc).SetMode(mfPaginationComplete, false);
  DocCore(doc).SetMode(mfPaginationAux, false);
  TPushedMode paginating(DocCore(doc), mfPaginating);
  ResetLayoutState();
  int emptyPages = 0;
  for (;;) {
    if (IsTextFullyPlaced(doc)) {
      list.Complete = true;
      DocCore(doc).SetMode(mfPaginationComplete, true);
      DocView(doc).KeepShownPageTotal = false;
      break;
    }
    if (list.Count() > toPage) break;
    TLine* before = FindLastPlacedLine(doc);
    TPage* page = NewPage(&doc);
    page->PageIndex = list.Count();
    page->ParNumbering = DocCore(doc).ParNumbering();
    if (TPage* previous = GetPage(doc, list.Count() - 1)) {
      if (HasPendingNotes(previous->PendingFootnotes))
        page->PendingFootnotes = CloneFragment(*previous->PendingFootnotes);
      if (HasPendingNotes(previous->PendingEndnotes)) page->PendingEndnotes = CloneFragment(*previous->PendingEndnotes);
    }
    list.Append(page);
    page->Section = DocSections(doc).GetPageGroupSection(NextParToPlace(doc, before));
    if (!page->Section) page->Section = DocSections(doc).GetSection(0);
    const TPageParams& g = page->Section->PageParams;
    if (IsPrint(doc)) {
      page->Twips = Rect(0, 0, g.PageWidth, g.PageHeight);
      page->Margins.Top = g.TopMargin;
      page->Margins.Bottom = g.BottomMargin;
      if (!DocCore(doc).Mode(mfDialogSample)) LayoutHeadersFooters(*page);
    } else {
      page->Twips =
          Rect(0, 0, g.TextWidth, DocObjects(doc).FloatingShapes.empty() ? DraftPageHeight : DraftPageHeightWithShapes);
    }
    if (DocObjects(doc).FloatingShapes.empty()) {
      int bodies = 0;
      while (LayoutPageBody(*page) == 0 && ++bodies < 10000) {
      }
    } else {
      LayoutPageWithShapes(*page);
    }
    // A page with nothing but its header and footer shows neither.
    int areas = 0;
    for (int i = 0; i < page->ChildCount(); ++i)
      if (page->Child(i) == page->HeaderArea || page->Child(i) == page->FooterArea) ++areas;
    if (areas > 0 && areas == page->ChildCount()) {
      ReleaseChildren(page);
      page->HeaderArea = page->FooterArea = nullptr;
      page->HeaderShown = page->FooterShown = nullptr;
    }
    // A page that could place nothing twice running ends the pagination
    // rather than making pages without end.
    emptyPages = page->GetFirstLine(asMainAndNotes) == nullptr ? emptyPages + 1 : 0;
    if (emptyPages > 2) break;
  }
}

void PaginateAll(TDoc& doc) {
  if (!IsPaginationComplete(doc)) Paginate(doc, GetPageCount(doc), INT32_MAX);
}
