// Document windows over fixture documents: pages of 3000 by 3000 twips
// (200 by 200 pixels at 100 %) with margins of 300 twips, text in the test
// font (a line is 300 twips, every character 150 twips wide), the layout's
// view service and a service bitmap.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "foundation/settings/Options.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"
#include "ui/docwindow/form/DocForm.h"

struct TDefaultFontsGuardForWindows {
  ~TDefaultFontsGuardForWindows() { SetDefaultFormatFonts(0, 0); }
};

class TDocWindowTest : public testing::Test {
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
    ViewOptions.Flags &= ~0x0Au;
    EditOptions.PrefCurPos = 3;
    CreateServiceBitmap(1200, 900);
  }
  void TearDown() override {
    Close(Form, Doc);
    Close(Form2, Doc2);
    FreeServiceBitmap();
    Manager.reset();
    Font.reset();
    GeneralOptions = SavedGeneral;
    ViewOptions = SavedView;
    EditOptions = SavedEdit;
    SetActiveDoc(nullptr);
  }
  static void Close(TDocForm*& form, std::unique_ptr<TTestDoc>& doc) {
    delete form;
    form = nullptr;
    doc.reset();
  }

  // A window of w x h client pixels over the described document (each line
  // a paragraph in the test font), laid out at 100 % in print layout.
  // prepare runs on the document before it is laid out.
  TDoc& Open(const std::string& description, int32_t w = 500, int32_t h = 400,
             const std::function<void(TDoc&)>& prepare = nullptr) {
    return OpenInto(description, w, h, Doc, Form, prepare);
  }
  TDoc& OpenInto(const std::string& description, int32_t w, int32_t h, std::unique_ptr<TTestDoc>& holder,
                 TDocForm*& form, const std::function<void(TDoc&)>& prepare = nullptr);

  TDefaultFontsGuardForWindows Guard;
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc, Doc2;
  TDocForm* Form = nullptr;
  TDocForm* Form2 = nullptr;
  int32_t TestFont = 0;
  TGeneralOptions SavedGeneral;
  TViewOptions SavedView;
  TEditOptions SavedEdit;
  TScopedSeam<TDocViewService> View{SetDocViewService, GetDocViewService, &LayoutViewService()};
};
