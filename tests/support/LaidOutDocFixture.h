// A fixture for the view geometry and document painting tests: documents
// in the test font on small pages, with a window and the layout's view
// service registered.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"

struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

// Pages of 3000 by 3000 twips (200 by 200 pixels at 100 %) with margins of
// 300, in the test font (a line is 300 twips); a window of 800 by 600
// pixels.  The page gap is 10 pixels at 96 dpi.
class TLaidOutDocTest : public testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    Manager = std::make_unique<TFontManager>();
    TestFont = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
    SavedGeneral = GeneralOptions;
    SavedView = ViewOptions;
    SavedEdit = EditOptions;
    GeneralOptions.FlagsDOn &= ~(0x40u | 0x100u);
    GeneralOptions.FlagsDOff &= ~0x02u;
    ViewOptions.Flags &= ~(0x02u | vfHideWhiteSpace);
    EditOptions.PrefCurPos = 3;
  }
  void TearDown() override {
    Doc.reset();
    Manager.reset();
    Font.reset();
    GeneralOptions = SavedGeneral;
    ViewOptions = SavedView;
    EditOptions = SavedEdit;
  }

  // Every line of the description in the test font; a window of w x h.
  TDoc& Build(const std::string& description, int32_t w = 800, int32_t h = 600) {
    const std::string text = DescriptionInFont(description, TextFont ? TextFont : TestFont);
    Doc = std::make_unique<TTestDoc>(text);
    TDoc& doc = Doc->Doc();
    UseSmallTestPages(doc);
    Window = new TFakeDocWindow;
    Window->Width = w;
    Window->Height = h;
    DocState(doc).Window = Window;
    DocView(doc).UpdateSectionPixelMetrics();
    return doc;
  }
  // Lays out every page at the zoom and arranges them.
  void Arrange(TDoc& doc, int32_t zoom, uint8_t viewMode = vmPrintLayout, uint8_t fit = zfNone) {
    TDocView& view = DocView(doc);
    view.ViewMode = viewMode;
    DocZoom(doc).Zoom = DocZoom(doc).SecondZoom = zoom;
    view.ZoomedResX = view.ZoomedResY = 96 * zoom / 100;
    view.UpdateSectionPixelMetrics();
    DocCore(doc).SetMode(mfDocWidthComputed, false);
    DiscardLayout(doc);
    view.FitMode = fit;
    PaginateAll(doc);
    view.ArrangePages();
  }
  std::vector<TRect> PageRects(TDoc& doc) {
    std::vector<TRect> rects;
    for (int32_t i = 0; i < GetPageCount(doc); ++i) rects.push_back(GetPage(doc, i)->Pixels);
    return rects;
  }

  TDefaultFontsGuard Guard;
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  TFakeDocWindow* Window = nullptr;
  int32_t TestFont = 0;
  // The font of the text when not the test font (which draws nothing).
  int32_t TextFont = 0;
  TGeneralOptions SavedGeneral;
  TViewOptions SavedView;
  TEditOptions SavedEdit;
  TScopedSeam<TDocViewService> View{SetDocViewService, GetDocViewService, &LayoutViewService()};
};
