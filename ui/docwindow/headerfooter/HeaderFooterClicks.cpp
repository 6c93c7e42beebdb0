#include "ui/docwindow/headerfooter/HeaderFooterClicks.h"

#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/Document.h"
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
  if (!doc || doc->ViewMode != vmPrintLayout || doc->PrintPreview) return THeaderFooterZone::None;
  const TPoint d = form.ClientToDoc(TPoint{x, y});
  const int32_t count = GetPageCount(*doc);
  for (int32_t i = 0; i < count; ++i) {
    const TPage* p = GetPage(*doc, i);
    if (!p) break;
    const TRect& r = p->Pixels;
    if (d.X < r.Left || d.X >= r.Right || d.Y < r.Top || d.Y >= r.Bottom) continue;
    page = i;
    const int32_t local = d.Y - r.Top;
    if (local < doc->TwipsToPixelsY(p->GetBodyTop())) return THeaderFooterZone::Header;
    if (local >= (r.Bottom - r.Top) - doc->TwipsToPixelsY(p->GetBodyBottomMargin())) return THeaderFooterZone::Footer;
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
    if (!doc->EditedHeaderFooter) return false;
    // The body text under the point takes the caret.
    doc->ToggleHeaderFooterEditing(nullptr, 0);
    TDocHitInfo hit;
    form.HitTest(x, y, hit);
    if (hit.Caret.Pos.Par >= 0 && hit.Caret.Pos.Par < doc->ParCount()) form.PlaceCaretAt(hit.Caret);
    Refresh(form);
    return true;
  }
  const bool footer = zone == THeaderFooterZone::Footer;
  if (doc->EditedHeaderFooter && doc->EditedPage == page && EditingFooter(*doc) == footer) return false;
  if (!EditPageHeaderFooter(*doc, page, footer)) return false;
  Refresh(form);
  return true;
}

bool HeaderFooterPress(TDocForm& form, int32_t x, int32_t y) {
  TDoc* doc = form.Doc();
  if (!doc || !doc->EditedHeaderFooter) return false;
  int32_t page = -1;
  const THeaderFooterZone zone = HeaderFooterZoneAt(form, x, y, page);
  if (zone != THeaderFooterZone::Header && zone != THeaderFooterZone::Footer) return false;
  const bool footer = zone == THeaderFooterZone::Footer;
  if (doc->EditedPage == page && EditingFooter(*doc) == footer) return false;
  TField* shown = PageHeaderFooter(*doc, page, footer);
  if (!shown) return false;
  doc->EnterHeaderFooter(shown, page);
  Refresh(form);
  return doc->EditedHeaderFooter == shown;
}

void TDocWindowViewService::LeaveHeaderFooterEditing(TDoc& doc) {
  if (!doc.EditedHeaderFooter) return;
  doc.ToggleHeaderFooterEditing(nullptr, 0);
  if (TDocForm* form = DocFormOf(&doc)) Refresh(*form);
}
