/*
 * Turns clicks in the print layout into changes of the header or footer being edited.
 * HeaderFooterZoneAt classifies the point, and the double-click and press handlers compare its
 * page and zone with the editing state in DocSections before they switch. Refresh follows each
 * switch, so that the caret and the painting match the new state.
 */
#include "ui/docwindow/headerfooter/HeaderFooterClicks.h"

#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

void Refresh(TDocForm& form) {
  form.RecreateCaret();
  form.Invalidate();
}

}  // namespace

THeaderFooterZone HeaderFooterZoneAt(TDocForm& form, int32_t x, int32_t y, int32_t& page) {
  page = -1;
  TDoc* doc = form.Doc();
  if (!doc || DocView(*doc).ViewMode != vmPrintLayout || DocView(*doc).PrintPreview) return THeaderFooterZone::None;
  const TPoint d = form.ClientToDoc(TPoint{x, y});
  const int32_t count = GetPageCount(*doc);
  for (int32_t i = 0; i < count; ++i) {
    const TPage* p = GetPage(*doc, i);
    if (!p) break;
    const TRect& r = p->Pixels;
    // Right and bottom edges are exclusive. With Top 100, Bottom 1100 and 96-pixel margins, Y 195
    // is local 95, the header; Y 1004 is local 904, the first footer row.
    if (d.X < r.Left || d.X >= r.Right || d.Y < r.Top || d.Y >= r.Bottom) continue;
    page = i;
    const int32_t local = d.Y - r.Top;
    if (local < DocView(*doc).TwipsToPixelsY(p->GetBodyTop())) return THeaderFooterZone::Header;
    if (local >= (r.Bottom - r.Top) - DocView(*doc).TwipsToPixelsY(p->GetBodyBottomMargin()))
      return THeaderFooterZone::Footer;
    return THeaderFooterZone::Body;
  }
  return THeaderFooterZone::None;
}

bool HeaderFooterDoubleClick(TDocForm& form, int32_t x, int32_t y) {
  TDoc* doc = form.Doc();
  if (!doc) return false;
  int32_t page = -1;
  const THeaderFooterZone zone = HeaderFooterZoneAt(form, x, y, page);
  if (zone == THeaderFooterZone::None) return false;
  if (zone == THeaderFooterZone::Body) {
    if (!DocSections(*doc).EditedHeaderFooter) return false;
    // The body text under the point takes the caret.
    DocSections(*doc).ToggleHeaderFooterEditing(nullptr, 0);
    // Must follow the end of editing: while a header or footer is edited, HitTest looks for text
    // lines only in those areas and would miss the body.
    TDocHitInfo hit;
    form.HitTest(x, y, hit);
    // HitTest leaves the negative HitNone as paragraph when it finds no line; the caret then is
    // not placed, though editing has still ended.
    if (hit.Caret.Pos.Par >= 0 && hit.Caret.Pos.Par < DocCore(*doc).ParCount()) form.PlaceCaretAt(hit.Caret);
    Refresh(form);
    return true;
  }
  const bool footer = zone == THeaderFooterZone::Footer;
  if (DocSections(*doc).EditedHeaderFooter && DocSections(*doc).EditedPage == page && EditingFooter(*doc) == footer)
    return false;
  if (!EditPageHeaderFooter(*doc, page, footer)) return false;
  Refresh(form);
  return true;
}

bool HeaderFooterPress(TDocForm& form, int32_t x, int32_t y) {
  TDoc* doc = form.Doc();
  if (!doc || !DocSections(*doc).EditedHeaderFooter) return false;
  int32_t page = -1;
  const THeaderFooterZone zone = HeaderFooterZoneAt(form, x, y, page);
  if (zone != THeaderFooterZone::Header && zone != THeaderFooterZone::Footer) return false;
  const bool footer = zone == THeaderFooterZone::Footer;
  if (DocSections(*doc).EditedPage == page && EditingFooter(*doc) == footer) return false;
  TField* shown = PageHeaderFooter(*doc, page, footer);
  if (!shown) return false;
  DocSections(*doc).EnterHeaderFooter(shown, page);
  Refresh(form);
  // Compares the state actually reached, so a switch that did not take effect returns false.
  return DocSections(*doc).EditedHeaderFooter == shown;
}

void TDocWindowViewService::LeaveHeaderFooterEditing(TDoc& doc) {
  if (!DocSections(doc).EditedHeaderFooter) return;
  DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  // Editing ends even when the document has no window; only the refresh needs one.
  if (TDocForm* form = DocFormOf(&doc)) Refresh(*form);
}
