/*
 * Checks the font dialog against a character format record: how the controls are filled, how one
 * property changes another, what OK and Cancel leave behind, and which pixels the preview draws.
 * Modal cases queue their steps in a TModalDriver and then call ExecuteFontFormatDialog; the
 * others build TFontFormatForm directly, work its controls and read its Format field. Several
 * cases set process-wide state, such as the preview text, the copied font format or the template
 * changer, and reset it before they end so that later cases start from a known state.
 */
#include "ui/dialogs/font/FontFormatDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/editing/formatting/CopiedFormats.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/WindowImage.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/common/FormatDialogSupport.h"

namespace fontformatdialogtest {

namespace {

// The record stores size in half points, spacing in twips and offset in whole points, so 24 is 12
// pt and 40 is 2 pt. Most values differ from a plain default so that a control left unfilled shows
// up.
TCharFormat Fixture() {
  TCharFormat f = GetDefaultCharFormat();
  f[cpFont] = FindFontByName(u"Arial", 0)->Handle;
  f[cpSize] = 24;
  f[cpBold] = 1;
  f[cpSpacing] = 40;  // expanded 2 pt
  f[cpOffset] = -3;   // lowered 3 pt
  f[cpScale] = 150;
  // Set to a defined value so that finding it undefined after OK shows that the dialog removed it.
  f[cpLanguage] = 1033;
  return f;
}

// These three lookups go by control name, and most callers dereference the result at once, so the
// name and the type must match a control of the form.
TCheckBox* Box(TFontFormatForm& f, const char* name) { return f.Find<TCheckBox>(name); }
TValEdit* Edit(TFontFormatForm& f, const char* name) { return f.Find<TValEdit>(name); }
TComboBox* Combo(TFontFormatForm& f, const char* name) { return f.Find<TComboBox>(name); }

// A choice in a list box as the user makes it.
void Choose(TComboBox* box, int index) {
  // The index is set before the handler is called, because the handler has to see the new choice.
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

// The cast is unchecked, so the form passed in must derive from TStdDlgForm. The point 3, 3 lies
// just inside the button's corner.
void PressOk(TForm* form) { SimulateClick(static_cast<TStdDlgForm*>(form)->DlgButtons()->Button(dbkOK), 3, 3); }

}  // namespace

TEST(FontFormatDialog, FillsTheControlsAndHandsTheEditBackWithoutLanguage) {
  TCharFormat format = Fixture();
  TModalDriver driver;
  // The step is queued first because ExecuteFontFormatDialog returns only after the dialog has
  // closed. Inside the step the form has to be looked up, since the test never holds a pointer to
  // it.
  driver.Then([&] {
    TFontFormatForm* d = FindOpenForm<TFontFormatForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Font Format");
    EXPECT_EQ(d->Find<TEdit>("FontEdt")->Text(), "Arial");
    // The edit counts in tenths of a point: 24 half points are 12 pt, hence 120.
    EXPECT_EQ(Edit(*d, "FontSizeEdt")->Value(), 120);
    EXPECT_EQ(Box(*d, "BChkBx")->State(), TCheckBoxState::cbChecked);
    EXPECT_EQ(Box(*d, "IChkBx")->State(), TCheckBoxState::cbUnchecked);
    // The row follows the sign of the spacing: 0 is normal, 1 expanded, 2 compressed.
    EXPECT_EQ(Combo(*d, "IntervalTypeCmbBx")->ItemIndex(), 1);
    // This edit counts in hundredths of a point: 40 twips at 20 to the point are 2 pt, hence 200.
    EXPECT_EQ(Edit(*d, "IntervalValUpDnEdt")->Value(), 200);
    // Row 2 is lowered, chosen because the offset is negative; the value edit below still keeps
    // the minus sign.
    EXPECT_EQ(Combo(*d, "LocatTypeCmbBx")->ItemIndex(), 2);
    EXPECT_EQ(Edit(*d, "LocatValUpDnEdt")->Value(), -3);
    EXPECT_EQ(Edit(*d, "CharScaleUpDnEdt")->Value(), 150);
    EXPECT_EQ(Combo(*d, "UStyleCmbBx")->ItemIndex(), 0);
    EXPECT_FALSE(d->Find<TColorPalComboBox>("UColorCmbBx")->Enabled());  // no underline
    EXPECT_EQ(d->ClearMenu(), nullptr);
    EXPECT_EQ(d->HelpContext(), 9000u);
    Box(*d, "IChkBx")->Toggle();
    Edit(*d, "FontSizeEdt")->SetText("12.3");  // rounded to the nearest half point
    Choose(Combo(*d, "UStyleCmbBx"), 2);       // single
    EXPECT_TRUE(d->Find<TColorPalComboBox>("UColorCmbBx")->Enabled());
    PressOk(d);
  });
  ASSERT_TRUE(ExecuteFontFormatDialog(format, 0, 9000));
  EXPECT_EQ(format[cpItalic], 1);
  // 12.3 pt is 24.6 half points, and the nearest whole number is 25.
  EXPECT_EQ(format[cpSize], 25);
  EXPECT_EQ(format[cpUnderline], 1);
  // Bold was not touched in the dialog, so it has to come back as it went in.
  EXPECT_EQ(format[cpBold], 1);
  // It went in as 1033; undefined on return marks the language as no part of the edit.
  EXPECT_EQ(format[cpLanguage], UndefinedProp);

  // Cancel leaves the record as it was.
  const TCharFormat before = format;
  // The same driver serves the second run, with a step queued just before it.
  driver.Then([&] {
    TFontFormatForm* d = FindOpenForm<TFontFormatForm>();
    // Something has to change before Cancel, or an unchanged record would prove nothing.
    Box(*d, "BChkBx")->Toggle();
    SimulateClick(d->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_FALSE(ExecuteFontFormatDialog(format, 0, 9000));
  EXPECT_TRUE(CharFormatsEqual(format, before));
}

TEST(FontFormatDialog, MixedValuesShowGrayedOrBlankAndStayUntouched) {
  TCharFormat format = Fixture();
  // UndefinedProp stands for a property whose value differs across the text being formatted.
  format[cpItalic] = UndefinedProp;
  format[cpSize] = UndefinedProp;
  format[cpScale] = UndefinedProp;
  format[cpSpacing] = UndefinedProp;
  format[cpScript] = UndefinedProp;
  TFontFormatForm d(nullptr, format, 0, 9000);
  EXPECT_EQ(Box(d, "IChkBx")->State(), TCheckBoxState::cbGrayed);
  // With options 0, a box accepts the grayed state only if its property was undefined when the
  // form opened.
  EXPECT_TRUE(Box(d, "IChkBx")->AllowGrayed());
  EXPECT_FALSE(Box(d, "BChkBx")->AllowGrayed());  // defined at open: no way back to mixed
  // Superscript and subscript share the single property cpScript, so an undefined script grays the
  // superscript box.
  EXPECT_EQ(Box(d, "SupChkBx")->State(), TCheckBoxState::cbGrayed);
  EXPECT_TRUE(Edit(d, "FontSizeEdt")->Text().empty());
  EXPECT_TRUE(Edit(d, "CharScaleUpDnEdt")->Text().empty());
  // No row is chosen, since neither normal, expanded nor compressed holds for mixed spacing.
  EXPECT_EQ(Combo(d, "IntervalTypeCmbBx")->ItemIndex(), -1);
  // Editing another control leaves the mixed ones undefined; without the
  // option an emptied edit does not make its property undefined either.
  Box(d, "BChkBx")->Toggle();
  Edit(d, "CharScaleUpDnEdt")->SetText("");
  Edit(d, "LocatValUpDnEdt")->SetText("");
  EXPECT_EQ(d.Format[cpBold], 0);
  EXPECT_EQ(d.Format[cpItalic], UndefinedProp);
  EXPECT_EQ(d.Format[cpSize], UndefinedProp);
  EXPECT_EQ(d.Format[cpScript], UndefinedProp);
  // The offset was defined at opening and its edit was emptied above, yet the last value stays.
  EXPECT_EQ(d.Format[cpOffset], -3);
}

TEST(FontFormatDialog, UndefinedAllowedOffersClear) {
  // The option fdoAllowUndefined is the only difference in kind from the forms built with 0: it
  // brings the clear menu and lets a defined property become undefined.
  TFontFormatForm d(nullptr, Fixture(), fdoAllowUndefined, 9100);
  ASSERT_NE(d.ClearMenu(), nullptr);
  // Bold is defined here, and without the option the same box refuses the grayed state.
  EXPECT_TRUE(Box(d, "BChkBx")->AllowGrayed());
  d.ClearMenu()->ClearFor(Edit(d, "FontSizeEdt"));
  EXPECT_EQ(d.Format[cpSize], UndefinedProp);
  EXPECT_TRUE(Edit(d, "FontSizeEdt")->Text().empty());
  // The form keeps the font twice, as a handle in Format and as text in FontName, and clearing has
  // to empty both.
  d.ClearMenu()->ClearFor(d.Find<TEdit>("FontEdt"));
  EXPECT_EQ(d.Format[cpFont], UndefinedProp);
  EXPECT_TRUE(d.FontName.empty());
  // An emptied edit makes its property undefined.
  Edit(d, "CharScaleUpDnEdt")->SetText("");
  EXPECT_EQ(d.Format[cpScale], UndefinedProp);
  // Graying Small caps grays All caps; unchecking unchecks it.
  d.Format[cpSmallCaps] = 1;
  // Writing to Format does not move the controls. Without this call the box would still show its
  // old state and the toggle would start from there.
  d.FillControls();
  Box(d, "SmallCapsChkBx")->Toggle();  // checked -> grayed
  EXPECT_EQ(d.Format[cpSmallCaps], UndefinedProp);
  EXPECT_EQ(d.Format[cpAllCaps], UndefinedProp);
}

TEST(FontFormatDialog, ChangeRules) {
  // One row of the table: prepare puts the form in a starting state, act works one control, and
  // then a single property is compared. The property checked is often not the one the control
  // edits.
  struct Case {
    const char* what;
    std::function<void(TFontFormatForm&)> prepare;
    std::function<void(TFontFormatForm&)> act;
    int prop;
    int32_t expected;
  };
  // Returns a step that stores a value and refreshes the controls, so that the next action starts
  // from a form that agrees with its record. The captures are copies because the step runs long
  // after this call has returned.
  auto set = [](int prop, int32_t v) {
    return [prop, v](TFontFormatForm& d) {
      d.Format[prop] = v;
      d.FillControls();
    };
  };
  auto toggle = [](const char* name) { return [name](TFontFormatForm& d) { Box(d, name)->Toggle(); }; };
  // The row number i is the position in the combo box, not the value stored in the record.
  auto kind = [](const char* name, int i) { return [name, i](TFontFormatForm& d) { Choose(Combo(d, name), i); }; };
  // Joins two steps in order, for cases whose starting state needs two properties, such as white
  // text together with emboss.
  auto both = [](auto a, auto b) {
    return [a, b](TFontFormatForm& d) {
      a(d);
      b(d);
    };
  };
  // Distances are in the record's units. Expanding from 0 gives 1 pt, which is 20 twips; a typed
  // -1.5 pt gives -1.5 x 20 = -30 twips. Kerning is in half points like the size, so it takes 24
  // from the fixture, and with an undefined size it falls back to 20, which is 10 pt.
  const Case cases[] = {
      {"strikeout turns double strikeout off", set(cpDoubleStrike, 1), toggle("StrikeChkBx"), cpDoubleStrike, 0},
      {"double strikeout turns strikeout off", set(cpStrike, 1), toggle("DblStrikeChkBx"), cpStrike, 0},
      {"small caps turn all caps off", set(cpAllCaps, 1), toggle("SmallCapsChkBx"), cpAllCaps, 0},
      {"all caps turn small caps off", set(cpSmallCaps, 1), toggle("AllCapsChkBx"), cpSmallCaps, 0},
      {"subscript stores 2", set(cpScript, 0), toggle("SubChkBx"), cpScript, 2},
      {"superscript stores 1", set(cpScript, 0), toggle("SupChkBx"), cpScript, 1},
      {"emboss whitens automatic text", set(cpColor, AutoColor), toggle("EmbossChkBx"), cpColor, 0xFFFFFF},
      {"unchecking emboss makes white automatic", both(set(cpColor, 0xFFFFFF), set(cpEmboss, 1)), toggle("EmbossChkBx"),
       cpColor, AutoColor},
      {"engrave clears emboss", set(cpEmboss, 1), toggle("EngraveChkBx"), cpEmboss, 0},
      {"shadow clears engrave", set(cpEngrave, 1), toggle("ShadChkBx"), cpEngrave, 0},
      {"outline turns white text automatic", set(cpColor, 0xFFFFFF), toggle("OutlChkBx"), cpColor, AutoColor},
      {"expanded from 0 is 1 pt", set(cpSpacing, 0), kind("IntervalTypeCmbBx", 1), cpSpacing, 20},
      {"expanded 2 pt compressed is -2 pt", set(cpSpacing, 40), kind("IntervalTypeCmbBx", 2), cpSpacing, -40},
      {"normal spacing is 0", set(cpSpacing, 40), kind("IntervalTypeCmbBx", 0), cpSpacing, 0},
      {"typed -1.5 pt compresses by 30 twips", set(cpSpacing, 0),
       [](TFontFormatForm& d) { Edit(d, "IntervalValUpDnEdt")->SetText("-1.5"); }, cpSpacing, -30},
      {"raised from 0 is 3 pt", set(cpOffset, 0), kind("LocatTypeCmbBx", 1), cpOffset, 3},
      {"kerning takes the font size", set(cpKerning, 0), toggle("KernChkBx"), cpKerning, 24},
      {"kerning with a mixed size is 10 pt", both(set(cpKerning, 0), set(cpSize, UndefinedProp)), toggle("KernChkBx"),
       cpKerning, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCharFormat f = Fixture();
    // The fixture's spacing of 40 and offset of -3 are removed so that they cannot influence a
    // case about something else.
    f[cpSpacing] = 0;
    f[cpOffset] = 0;
    // Each case gets a form of its own, so no rule can act on what an earlier case left.
    TFontFormatForm d(nullptr, f, 0, 9000);
    c.prepare(d);
    c.act(d);
    EXPECT_EQ(d.Format[c.prop], c.expected);
  }
}

TEST(FontFormatDialog, OutOfRangeSizeKeepsTheDialogOpen) {
  TCharFormat format = Fixture();
  // The answer is queued before the dialog runs, because the refused OK raises its message box
  // while the test is still inside the modal call.
  TMessageBoxScript::Instance().Push(1);
  TModalDriver driver;
  driver.Then([&] {
    TFontFormatForm* d = FindOpenForm<TFontFormatForm>();
    // 2000 lies above the upper limit of 1000, so this OK must be refused.
    Edit(*d, "FontSizeEdt")->SetText("2000");
    PressOk(d);
  });
  // This step can find the form only if the first OK did not close it, so finding it is itself the
  // check.
  driver.Then([&] {
    TFontFormatForm* d = FindOpenForm<TFontFormatForm>();
    ASSERT_NE(d, nullptr);  // still open
    ASSERT_FALSE(TMessageBoxScript::Instance().Shown().empty());
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "The number must be between 1 and 1000.");
    Edit(*d, "FontSizeEdt")->SetText("20");
    PressOk(d);
  });
  ASSERT_TRUE(ExecuteFontFormatDialog(format, 0, 9000));
  // 20 pt is stored as 40 half points; the refused 2000 leaves no trace.
  EXPECT_EQ(format[cpSize], 40);
}

TEST(FontFormatDialog, CopyAndPasteShareTheCopiedFontFormat) {
  // The copied format outlives a form and a test, so it is emptied to make Paste start out
  // disabled.
  CopiedFontFormat() = {};
  CopiedFormatsChanged = false;
  {
    TFontFormatForm d(nullptr, Fixture(), 0, 9000);
    EXPECT_FALSE(d.Find<TButton>("PasteBtn")->Enabled());
    // The button is passed as the sender straight to ControlChange, which picks the action by the
    // control it receives.
    d.ControlChange(d.Find<TButton>("CopyBtn"));
    EXPECT_TRUE(CopiedFontFormat().Valid);
    EXPECT_TRUE(CopiedFormatsChanged);
    EXPECT_EQ(CopiedFontFormat().Format[cpScale], 150);
  }
  TCharFormat other = GetDefaultCharFormat();
  other[cpFont] = FindFontByName(u"Courier New", 0)->Handle;
  // The first form is gone by now, so what gets pasted can only come from the shared copied
  // format.
  TFontFormatForm d(nullptr, other, 0, 9000);
  EXPECT_TRUE(d.Find<TButton>("PasteBtn")->Enabled());
  d.ControlChange(d.Find<TButton>("PasteBtn"));
  // Scale was not set on this record, so 150 must have come from the copy. The font has to arrive
  // in FontName and in the edit as well.
  EXPECT_EQ(d.Format[cpScale], 150);
  EXPECT_EQ(d.FontName, u"Arial");
  EXPECT_EQ(d.Find<TEdit>("FontEdt")->Text(), "Arial");
  CopiedFontFormat() = {};
}

TEST(FontFormatDialog, PreviewSampleText) {
  TCharFormat f = Fixture();
  {
    // The sample is chosen in order: the preview text with its outer blanks trimmed, then the font
    // name, then the word Preview.
    FontPreviewText = u"  1.  ";
    TFontFormatForm d(nullptr, f, 0, 9000);
    EXPECT_EQ(d.SampleText(), u"1.");
    // Cleared so that the next form falls through to the font name.
    FontPreviewText.clear();
  }
  TFontFormatForm d(nullptr, f, 0, 9000);
  EXPECT_EQ(d.SampleText(), u"Arial");
  d.FontName.clear();
  EXPECT_EQ(d.SampleText(), u"Preview");
  // The preview is drawn into the image's bitmap.
  EXPECT_EQ(d.PreviewImage()->Picture().Width(), 380);
}

TEST(FontFormatDialog, DefaultAppliesTheRecordWithoutLanguageToTheTemplatesText) {
  TTestDoc templateDoc{"one two"};
  // The language is read from the document rather than assumed, and compared again at the end.
  const int32_t language = DocFormats(templateDoc.Doc()).GetCharFormatAt(TTextPos{0, 1})[cpLanguage];
  std::string asked;
  // Takes the place of the code that changes the template: it records the question and applies the
  // change to the test document at once.
  SetDefaultTemplateChanger([&](const std::string& question, const std::function<void(TDoc&)>& apply) {
    asked = question;
    apply(templateDoc.Doc());
    return true;
  });
  {
    TCharFormat f = Fixture();
    // Picks a language that surely differs from the document's: 1036 if that is 1031, otherwise
    // 1031. With equal values the last check would pass even if the language were applied.
    f[cpLanguage] = language == 1031 ? 1036 : 1031;
    TFontFormatForm d(nullptr, f, 0, 9000);
    ASSERT_TRUE(d.Find<TButton>("DefaultBtn")->Visible());
    Box(d, "IChkBx")->Toggle();
    d.ControlChange(d.Find<TButton>("DefaultBtn"));
  }
  // The changer captures locals of this test by reference, so it must be removed before they go.
  SetDefaultTemplateChanger(nullptr);
  EXPECT_EQ(asked, "Do you want the current font settings to become the default font settings?");
  const TCharFormat after = DocFormats(templateDoc.Doc()).GetCharFormatAt(TTextPos{0, 1});
  EXPECT_EQ(after[cpItalic], 1);
  // Scale comes from the fixture and was not edited here, which shows that the whole record is
  // applied and not just the change.
  EXPECT_EQ(after[cpScale], 150);
  EXPECT_EQ(after[cpLanguage], language);
}

namespace {

// The preview of a record.
TBitmap PreviewOf(const TCharFormat& format) {
  // The form lives only for this call, so the picture is handed back as a bitmap by value.
  TFontFormatForm d(nullptr, format, 0, 9000);
  return d.PreviewImage()->Picture();
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  // Bitmaps of different sizes count as different, which also keeps the loops below within both
  // images.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

}  // namespace

// The preview is the document's own layout of the sample: every property
// that shows in a document changes its pixels.
TEST(FontFormatDialog, PreviewShowsEveryVisibleProperty) {
  std::unique_ptr<TFontManager> manager;
  // A font manager is made only if none exists yet, and it is kept to the end because every
  // preview below needs it.
  if (!FontManager()) manager = std::make_unique<TFontManager>();
  // Fixes the sample; otherwise the font name would be drawn.
  FontPreviewText = u"Sample";
  TCharFormat plain = GetDefaultCharFormat();
  // Glyphs must show (the layout test font draws none): an installed font.
  plain[cpFont] = FindFontByName(u"Arial", 0)->Handle;
  plain[cpSize] = 24;
  plain[cpUnderline] = 0;
  const TBitmap base = PreviewOf(plain);
  // Counts pixels that are not white, leaving out the outermost rows and columns so that a frame
  // alone cannot pass for text.
  int32_t ink = 0;
  for (int32_t y = 1; y + 1 < base.Height(); ++y)
    for (int32_t x = 1; x + 1 < base.Width(); ++x) ink += base.Pixel(x, y) != 0xFFFFFF;
  EXPECT_GT(ink, 0) << "the plain sample is drawn";

  struct Case {
    const char* Name;
    int Prop;
    int32_t Value;
  };
  const Case cases[] = {
      {"bold", cpBold, 1},
      {"italic", cpItalic, 1},
      {"strike", cpStrike, 1},
      {"double strike", cpDoubleStrike, 1},
      {"small caps", cpSmallCaps, 1},
      {"all caps", cpAllCaps, 1},
      {"shadow", cpShadow, 1},
      {"outline", cpOutline, 1},
      {"emboss", cpEmboss, 1},
      {"engrave", cpEngrave, 1},
      {"colour", cpColor, 0x0000FF},
      {"highlight", cpHighlight, 0x00FFFF},
      {"superscript", cpScript, 1},
      {"subscript", cpScript, 2},
      {"scale", cpScale, 150},
      {"spacing", cpSpacing, 60},
      {"raised", cpOffset, 4},
      {"lowered", cpOffset, -4},
      {"size", cpSize, 36},
  };
  for (const Case& c : cases) {
    // Each variant starts from the plain record again, so any difference from the base comes from
    // that one property.
    TCharFormat f = plain;
    f[c.Prop] = c.Value;
    EXPECT_FALSE(SamePixels(PreviewOf(f), base)) << c.Name;
  }
  // The find criteria's "(Any)" highlight is drawn as none.
  TCharFormat any = plain;
  // This value is meant for searching and is no colour, so it must leave the preview exactly as it
  // was.
  any[cpHighlight] = kAnyHighlight;
  EXPECT_TRUE(SamePixels(PreviewOf(any), base)) << "(Any) highlight";
  // Each underline kind draws, and each differs from single; the colour
  // of an underline shows too.
  TCharFormat single = plain;
  single[cpUnderline] = 1;
  const TBitmap singleLine = PreviewOf(single);
  EXPECT_FALSE(SamePixels(singleLine, base)) << "single underline";
  for (int32_t kind : {2, 3, 6, 4, 20, 7, 23, 39, 55, 9, 25, 10, 26, 11, 27, 43}) {
    TCharFormat f = plain;
    f[cpUnderline] = kind;
    const TBitmap preview = PreviewOf(f);
    EXPECT_FALSE(SamePixels(preview, base)) << "underline kind " << kind;
    // Words only matches single under a sample of one word.
    if (kind != 2) {
      EXPECT_FALSE(SamePixels(preview, singleLine)) << "underline kind " << kind;
    }
  }
  TCharFormat coloured = single;
  // Compared with the single underline and not with the base, since the line itself would already
  // differ from the base.
  coloured[cpUnderlineColor] = 0x0000FF;
  EXPECT_FALSE(SamePixels(PreviewOf(coloured), singleLine)) << "underline colour";
  FontPreviewText.clear();
}

// The closed Underline style box shows the chosen kind: a line sample in
// the text colour for the line kinds, the kind's name for the others; the
// list is never left open.
TEST(FontFormatDialog, ClosedUnderlineBoxShowsTheChosenKind) {
  TFontFormatForm d(nullptr, Fixture(), 0, 9000);
  TComboBox* box = Combo(d, "UStyleCmbBx");
  ASSERT_NE(box, nullptr);
  // The area of the chosen item, inside the frame and left of the button.
  struct TInk {
    int32_t Pixels = 0;   // pixels that are not the background
    int32_t LongRun = 0;  // the longest run of them in one row
  };
  // Chooses a row, checks that the list did not stay open, and captures the box as drawn.
  auto closedBox = [&](int index, TBitmap& image) {
    Choose(box, index);
    EXPECT_FALSE(box->DroppedDown());
    GrabWindowImage(*box, image);
  };
  auto inkOf = [&](const TBitmap& image) {
    TInk ink;
    const TRect edit = box->EditRect();
    EXPECT_GE(image.Width(), edit.Right);
    EXPECT_GE(image.Height(), edit.Bottom);
    // The top left pixel of the item area is taken as the background, so nothing may be drawn
    // there. The mask leaves only the three colour bytes to compare.
    const TColor background = image.Pixel(edit.Left, edit.Top) & 0xFFFFFF;
    // The expectations above do not stop the test, so the bounds are also cut to the image size.
    for (int32_t y = edit.Top; y < std::min(edit.Bottom, image.Height()); ++y) {
      int32_t run = 0;
      for (int32_t x = edit.Left; x < std::min(edit.Right, image.Width()); ++x) {
        const bool inked = (image.Pixel(x, y) & 0xFFFFFF) != background;
        ink.Pixels += inked;
        // A background pixel ends the run: ink, ink, gap, ink counts 1, 2, 0, 1 and leaves LongRun
        // at 2.
        run = inked ? run + 1 : 0;
        ink.LongRun = std::max(ink.LongRun, run);
      }
    }
    return ink;
  };
  const int32_t width = box->EditRect().Right - box->EditRect().Left;
  struct TCase {
    int Index;
    int32_t Kind;
    bool Solid;  // a line across the whole item
  };
  // The rows of the list and the stored kinds are numbered differently: row 4 stands for kind 6,
  // for instance.
  const TCase cases[] = {{2, 1, true},  {3, 3, true},   {4, 6, true},    {5, 4, false},
                         {7, 7, false}, {11, 9, false}, {15, 11, false}, {17, 43, false}};
  TBitmap single;
  for (const TCase& c : cases) {
    SCOPED_TRACE("underline kind " + std::to_string(c.Kind));
    TBitmap image;
    closedBox(c.Index, image);
    // The kind is stored as a number in the item's object pointer, so it is cast back and not
    // dereferenced.
    ASSERT_EQ(static_cast<int32_t>(reinterpret_cast<intptr_t>(box->Items().Objects(box->ItemIndex()))), c.Kind);
    const TInk ink = inkOf(image);
    // The limits scale with the box: at a width of 90, at least 30 inked pixels are needed, and a
    // solid line must run for 67 in one row.
    EXPECT_GE(ink.Pixels, width / 3) << "the closed box is blank";
    if (c.Solid) {
      EXPECT_GE(ink.LongRun, width * 3 / 4);
    }
    if (c.Kind == 1) single = image;
  }
  // Single and double differ; "(none)" shows its name, not a line.
  TBitmap doubled, none;
  closedBox(3, doubled);
  closedBox(0, none);
  EXPECT_GT(inkOf(none).Pixels, 0);
  // Letters have gaps between them, so a name stays below the run length demanded of a solid line.
  EXPECT_LT(inkOf(none).LongRun, width * 3 / 4);
  bool differ = false;
  // Only the area common to both images is compared, and the search stops at the first differing
  // pixel.
  for (int32_t y = 0; y < std::min(single.Height(), doubled.Height()) && !differ; ++y)
    for (int32_t x = 0; x < std::min(single.Width(), doubled.Width()) && !differ; ++x)
      differ = single.Pixel(x, y) != doubled.Pixel(x, y);
  EXPECT_TRUE(differ);
}

}  // namespace fontformatdialogtest
