/*
 * Turns a description into a laid-out document window: the form and its view are attached and
 * sized before pagination, and the pages are arranged before the scroll bars are updated.
 */
#include "tests/support/DocWindowFixture.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"

TDoc& TDocWindowTest::OpenInto(const std::string& description, int32_t w, int32_t h, std::unique_ptr<TTestDoc>& holder,
                               TDocForm*& form, const std::function<void(TDoc&)>& prepare) {
  const std::string text = DescriptionInFont(description, TestFont);
  holder = std::make_unique<TTestDoc>(text);
  TDoc& doc = holder->Doc();
  UseSmallTestPages(doc);
  if (prepare) prepare(doc);
  // The fixture's Close deletes this form before it frees the document the form refers to.
  form = new TDocForm(doc);
  DocState(doc).Window = &form->View();
  DocCore(doc).SetMode(mfNoWindow, false);
  DocView(doc).UpdateSectionPixelMetrics();
  form->SetBounds(0, 0, w, h);
  form->ArrangeControls(form->ClientRect());
  PaginateAll(doc);
  DocView(doc).SetZoom(100);
  DocView(doc).ArrangePages();
  form->UpdateScrollBars();
  return doc;
}
