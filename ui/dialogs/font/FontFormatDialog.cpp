/*
 * Runs a modal dialog that edits a private copy of a character format and shows the result in a
 * live preview. User changes arrive in ControlChange, which updates Format or FontName, settles
 * options that exclude each other, and calls FillControls to bring the controls and the preview
 * back in line. FUpdating stops those programmatic updates from coming back as user edits. A typed
 * font name is held apart from the font handle until ValidateChildEdits runs, so validation has to
 * come before the record is copied or handed back. ExecuteFontFormatDialog writes the record back
 * to the caller after OK only.
 */
#include "ui/dialogs/font/FontFormatDialog.h"

#include <cstdlib>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CopiedFormats.h"
#include "document/layout/paint/LinePainter.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/DrawUtils.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/List.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/SystemInfo.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/docwindow/form/DocForm.h"

std::u16string FontPreviewText;

namespace {

// The underline kinds in the order the list shows them.
constexpr int32_t kUnderlineOrder[UnderlineKindCount] = {0,  2,  1, 3,  6,  4,  20, 7,  23,
                                                         39, 55, 9, 25, 10, 26, 11, 27, 43};
// The white used as ink for embossed and engraved text has the same value as the page, but the two
// are separate roles: changing the page colour must not change which text colour ControlChange
// swaps with AutoColor.
constexpr int32_t kPageColor = 0xFFFFFF, kTextColor = 0x000000, kWhite = 0xFFFFFF;
// The page last closed with OK; the dialog shows every control on one page,
// so only the index is kept for callers that ask.
int gActivePage = 0;

// An undefined property counts as 0 here, so ControlChange takes its fallback amount instead of
// using the marker as a number.
int32_t Magnitude(int32_t v) { return v == UndefinedProp ? 0 : std::abs(v); }

// Fills special slot 0 of a colour box: picking it yields clAutomatic, while its square is painted
// in the shown colour. FillControls later changes that square for the underline colour.
void SetupAutoEntry(TColorPalComboBox* box, const char* caption, TColor shown) {
  TColorPal* pal = box->Palette();
  pal->SpecialColors[0] = clAutomatic;
  pal->SpecialShownColors[0] = shown;
  pal->SpecialCaptions[0] = caption;
  pal->ShowSpecial[0] = true;
}

// Turns a signed amount into the index of the kind box: 0 gives 0, 40 gives 1, -40 gives 2, and
// undefined gives -1 for no selection. ControlChange does the reverse when it picks the sign from
// the index.
int32_t KindIndex(int32_t value) {
  if (value == UndefinedProp) return -1;
  return value == 0 ? 0 : value > 0 ? 1 : 2;
}

}  // namespace

// Binds the controls by name, fills the lists, sets ranges and tags, attaches the handlers and
// only then loads the record. FillControls must stay last, because it looks values up in the font,
// size and underline lists filled here.
TFontFormatForm::TFontFormatForm(TComponent* owner, const TCharFormat& format, uint32_t options, uint32_t helpContext)
    : TStdDlgForm(owner, DialogFormChain("TFontFormatForm")), Format(format), FOptions(options) {
  SetHelpContext(helpContext);
  FFontEdt = FormPart<TEdit>(this, "FontEdt");
  FFontLst = FormPart<TListBox>(this, "FontLstBx");
  FSizeEdt = FormPart<TValEdit>(this, "FontSizeEdt");
  FSizeLst = FormPart<TListBox>(this, "FontSizeLstBx");
  FColor = FormPart<TColorPalComboBox>(this, "ColorCmbBx");
  FHilite = FormPart<TColorPalComboBox>(this, "HiliteCmbBx");
  FUStyle = FormPart<TComboBox>(this, "UStyleCmbBx");
  FUColor = FormPart<TColorPalComboBox>(this, "UColorCmbBx");
  FBold = FormPart<TCheckBox>(this, "BChkBx");
  FItalic = FormPart<TCheckBox>(this, "IChkBx");
  FStrike = FormPart<TCheckBox>(this, "StrikeChkBx");
  FDblStrike = FormPart<TCheckBox>(this, "DblStrikeChkBx");
  FSup = FormPart<TCheckBox>(this, "SupChkBx");
  FSub = FormPart<TCheckBox>(this, "SubChkBx");
  FSmallCaps = FormPart<TCheckBox>(this, "SmallCapsChkBx");
  FAllCaps = FormPart<TCheckBox>(this, "AllCapsChkBx");
  FShadow = FormPart<TCheckBox>(this, "ShadChkBx");
  FOutline = FormPart<TCheckBox>(this, "OutlChkBx");
  FEmboss = FormPart<TCheckBox>(this, "EmbossChkBx");
  FEngrave = FormPart<TCheckBox>(this, "EngraveChkBx");
  FScale = FormPart<TUpDownEdit>(this, "CharScaleUpDnEdt");
  FSpacingKind = FormPart<TComboBox>(this, "IntervalTypeCmbBx");
  FSpacing = FormPart<TUpDownEdit>(this, "IntervalValUpDnEdt");
  FLocationKind = FormPart<TComboBox>(this, "LocatTypeCmbBx");
  FLocation = FormPart<TUpDownEdit>(this, "LocatValUpDnEdt");
  FKern = FormPart<TCheckBox>(this, "KernChkBx");
  FKernEdt = FormPart<TValEdit>(this, "KernEdt");
  FPreview = FormPart<TImage>(this, "PreviewImg");
  FDefault = FormPart<TButton>(this, "DefaultBtn");
  FCopy = FormPart<TButton>(this, "CopyBtn");
  FPaste = FormPart<TButton>(this, "PasteBtn");

  // An undefined or unregistered font leaves FontName empty, and the font edit then shows blank.
  if (const TRegFont* font = RegFontFromHandle(Format[cpFont]); font && Format[cpFont] != UndefinedProp)
    FontName = font->Name;

  // Fonts, favourites first; a double click in either list acts as OK.
  if (FontManager()) {
    TStringList fonts;
    FontManager()->FillFontList(fonts);
    for (int i = 0; i < fonts.Count(); ++i) FFontLst->AddItem(fonts[i]);
  }
  // Sizes are stored in half points: 21 is listed as "10.5" and 24 as "12". The half-point number
  // travels in the item's object slot, so selecting a size never has to parse the caption.
  for (int32_t halfPoints : GeneralOptions.FontSizes) {
    FSizeLst->AddItem(halfPoints % 2 ? std::to_string(halfPoints / 2) + ".5" : std::to_string(halfPoints / 2),
                      reinterpret_cast<void*>(static_cast<intptr_t>(halfPoints)));
  }
  FFontLst->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };
  FSizeLst->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };

  SetupAutoEntry(FColor, Txt(txtAuto), kTextColor);
  SetupAutoEntry(FHilite, Txt(txtNone), kPageColor);
  SetupAutoEntry(FUColor, Txt(txtAuto), kTextColor);
  if (FOptions & ffoNoHighlight) FHilite->SetEnabled(false);
  // Special slot 1 offers the "any highlight" criterion. Its value is a marker and not a colour,
  // hence no square, and PaintPreviewLine replaces it before drawing.
  if (FOptions & ffoAnyHighlight) {
    TColorPal* pal = FHilite->Palette();
    pal->SpecialColors[1] = static_cast<TColor>(kAnyHighlight);
    pal->SpecialShownColors[1] = clNoSquare;
    pal->SpecialCaptions[1] = Txt(txtFmtDlgAny);
    pal->ShowSpecial[1] = true;
  }
  FUStyle->Clear();
  // The captions are empty because the items are drawn by hand; the object slot carries the
  // underline kind to the draw handler. Item positions must match kUnderlineOrder, which both
  // FillControls and ControlChange index directly.
  for (int32_t kind : kUnderlineOrder) FUStyle->AddItem("", reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
  FUStyle->DropDownCount = UnderlineKindCount;
  // Each kind, in the list and in the closed box, is a sample line in the
  // text colour on the item's background (the highlight when selected).
  FUStyle->OnDrawItem = [](TComboBox* box, TCanvas& canvas, int index, const TRect& rect, uint32_t state) {
    TColor ink = canvas.Font.Color;
    if (state & odSelected) {
      canvas.Brush = TBrushSpec{GetSysColor(TSysColor::Highlight)};
      ink = GetSysColor(TSysColor::HighlightText);
    } else if (state & odDisabled) {
      ink = GetSysColor(TSysColor::GrayText);
    }
    if (ink == clDefault) ink = GetSysColor(TSysColor::WindowText);
    canvas.FillRect(rect);
    // The background is already filled at this point, so a box without a selection is painted as
    // an empty field, and no object is read for a bad index.
    if (index < 0 || index >= box->Count()) return;
    canvas.Font.Color = ink;
    canvas.Brush.Color = ink;  // the sample's lines take the brush colour
    DrawUnderlineSample(canvas, rect, static_cast<int32_t>(reinterpret_cast<intptr_t>(box->Items().Objects(index))),
                        true);
  };

  // Check boxes: tag = property; grayed clicks only where undefined values
  // are allowed or the property was mixed at open.
  const std::pair<TCheckBox*, int> boxes[] = {
      {FBold, cpBold},     {FItalic, cpItalic},   {FStrike, cpStrike},       {FDblStrike, cpDoubleStrike},
      {FSup, cpScript},    {FSub, cpScript},      {FSmallCaps, cpSmallCaps}, {FAllCaps, cpAllCaps},
      {FShadow, cpShadow}, {FOutline, cpOutline}, {FEmboss, cpEmboss},       {FEngrave, cpEngrave},
      {FKern, cpKerning}};
  for (auto [box, prop] : boxes) {
    box->Tag = prop;
    // Decided once from the record as opened: a property that was mixed then can be set back to
    // grayed later, even after the user has given it a definite value.
    box->SetAllowGrayed((FOptions & fdoAllowUndefined) || Format[prop] == UndefinedProp);
    box->OnClick = [this](TControl* c) { ControlChange(c); };
  }

  // The edit works in tenths of a point and the record in half points, hence the factor 5 in
  // FillControls and ControlChange: 23 half points show as 115, read as 11.5. The limits 10 and
  // 10000 therefore mean 1 to 1000 points.
  FSizeEdt->SetSepDigits(1);
  FSizeEdt->Min = 10;
  FSizeEdt->Max = 10000;
  FScale->Min = 1;
  FScale->Max = 600;
  FScale->SetTailString("%");
  // Hundredths of a point.
  FSpacing->SetSepDigits(2);
  // The record keeps spacing in twentieths of a point, so it also differs from the edit by a
  // factor of 5: 20 in the record is 100 here, shown as 1.00 pt. An increment of 100 steps by one
  // whole point.
  FSpacing->Min = -100000;
  FSpacing->Max = 100000;
  FSpacing->Increment = 100;
  FSpacing->SetTailString(" pt");
  // The offset is kept in whole points in both the record and the edit, so it is the one amount
  // with a unit that needs no scaling.
  FLocation->Min = -1000;
  FLocation->Max = 1000;
  FLocation->Increment = 1;
  FLocation->SetTailString(" pt");
  FKernEdt->SetSepDigits(1);
  FKernEdt->Min = 10;
  FKernEdt->Max = 10000;

  const std::pair<TControl*, int> tagged[] = {
      {FFontEdt, cpFont},    {FFontLst, cpFont},        {FSizeEdt, cpSize},          {FSizeLst, cpSize},
      {FColor, cpColor},     {FHilite, cpHighlight},    {FUColor, cpUnderlineColor}, {FUStyle, cpUnderline},
      {FScale, cpScale},     {FSpacingKind, cpSpacing}, {FSpacing, cpSpacing},       {FLocationKind, cpOffset},
      {FLocation, cpOffset}, {FKernEdt, cpKerning}};
  // The clear menu exists only where undefined values are allowed; ClearMenu() returns null
  // otherwise. It must be created before the loop below, which attaches it to each tagged control.
  if (FOptions & fdoAllowUndefined)
    FClear = std::make_unique<TClearMenu>(this, [this](intptr_t t) { ClearProperty(t); });
  for (auto [control, prop] : tagged) {
    // The tag is the property index. ControlChange uses it to store colours, and ClearProperty
    // receives it from the clear menu, so a control with a wrong tag would change another
    // property.
    control->Tag = prop;
    if (FClear) FClear->Attach(control);
  }
  auto change = [this](TControl* c) { ControlChange(c); };
  FFontEdt->OnChange = change;
  FSizeEdt->OnChange = change;
  FScale->OnChange = change;
  FSpacing->OnChange = change;
  FLocation->OnChange = change;
  FKernEdt->OnChange = change;
  FFontLst->OnSelect = [this](TListBox* l) { ControlChange(l); };
  FSizeLst->OnSelect = [this](TListBox* l) { ControlChange(l); };
  for (TComboBox* box : {static_cast<TComboBox*>(FColor), static_cast<TComboBox*>(FHilite),
                         static_cast<TComboBox*>(FUColor), FUStyle, FSpacingKind, FLocationKind})
    box->OnChange = change;
  FDefault->OnClick = change;
  FCopy->OnClick = change;
  FPaste->OnClick = change;

  FillControls();
}

// Defined here because the header only forward-declares TClearMenu, and the unique_ptr needs the
// complete type to delete it.
TFontFormatForm::~TFontFormatForm() = default;

// Leaves the text, list and amount control that caused the change alone, since rewriting an edit
// during typing would replace a half-entered number with the stored value. Colour and check boxes
// are set regardless of the cause.
void TFontFormatForm::FillControls(const TControl* cause) {
  // Setting a control may raise its change event; while this flag is up, ControlChange returns at
  // once, so a refresh cannot alter the record or start another refresh.
  FUpdating = true;
  if (cause != FFontEdt) FFontEdt->SetText(Utf16ToUtf8(FontName));
  if (cause != FFontLst) FFontLst->SetItemIndex(FFontLst->Items().IndexOf(Utf16ToUtf8(FontName)));
  const int32_t size = Format[cpSize];
  if (cause != FSizeEdt) {
    if (size == UndefinedProp)
      FSizeEdt->SetBlank(true);
    else
      FSizeEdt->SetValue(size * 5);
  }
  if (cause != FSizeLst) {
    // A size that is not in the list, or an undefined one, leaves found at -1 and clears the
    // selection, while the size edit still shows the exact value.
    int found = -1;
    for (int i = 0; i < FSizeLst->Count(); ++i)
      if (reinterpret_cast<intptr_t>(FSizeLst->Items().Objects(i)) == size) found = i;
    FSizeLst->SetItemIndex(found);
  }
  FColor->SetSelectedColor(static_cast<TColor>(Format[cpColor]));
  FHilite->SetSelectedColor(static_cast<TColor>(Format[cpHighlight]));
  FUColor->SetSelectedColor(static_cast<TColor>(Format[cpUnderlineColor]));
  int kindIndex = -1;
  for (int i = 0; i < UnderlineKindCount; ++i)
    if (kUnderlineOrder[i] == Format[cpUnderline]) kindIndex = i;
  if (cause != FUStyle) FUStyle->SetItemIndex(kindIndex);
  const int32_t color = Format[cpColor];
  // An automatic underline colour is shown in the text's own colour, so the square has to be
  // refreshed whenever the text colour changes.
  FUColor->Palette()->SpecialShownColors[0] =
      color == UndefinedProp || color == AutoColor ? kTextColor : static_cast<TColor>(color);
  FUColor->SetEnabled((FOptions & fdoAllowUndefined) || Format[cpUnderline] != 0);

  SetCheckBoxValue(*FBold, Format[cpBold]);
  SetCheckBoxValue(*FItalic, Format[cpItalic]);
  SetCheckBoxValue(*FStrike, Format[cpStrike]);
  SetCheckBoxValue(*FDblStrike, Format[cpDoubleStrike]);
  // Superscript and subscript share one property: 1 is superscript, 2 is subscript and 0 is
  // neither. Both boxes are derived from it, so ticking one unticks the other on the next refresh.
  const int32_t script = Format[cpScript];
  SetCheckBoxValue(*FSup, script == UndefinedProp ? UndefinedProp : script == 1);
  SetCheckBoxValue(*FSub, script == UndefinedProp ? UndefinedProp : script == 2);
  SetCheckBoxValue(*FSmallCaps, Format[cpSmallCaps]);
  SetCheckBoxValue(*FAllCaps, Format[cpAllCaps]);
  SetCheckBoxValue(*FShadow, Format[cpShadow]);
  SetCheckBoxValue(*FOutline, Format[cpOutline]);
  SetCheckBoxValue(*FEmboss, Format[cpEmboss]);
  SetCheckBoxValue(*FEngrave, Format[cpEngrave]);

  if (cause != FScale) {
    if (Format[cpScale] == UndefinedProp)
      FScale->SetBlank(true);
    else
      FScale->SetValue(Format[cpScale]);
  }
  const int32_t spacing = Format[cpSpacing], offset = Format[cpOffset], kerning = Format[cpKerning];
  if (cause != FSpacingKind) FSpacingKind->SetItemIndex(KindIndex(spacing));
  if (cause != FSpacing) {
    // Zero is shown as a blank amount because the kind box already says that there is no extra
    // spacing. The offset and kerning edits follow the same rule.
    if (spacing == UndefinedProp || spacing == 0)
      FSpacing->SetBlank(true);
    else
      FSpacing->SetValue(spacing * 5);
  }
  if (cause != FLocationKind) FLocationKind->SetItemIndex(KindIndex(offset));
  if (cause != FLocation) {
    if (offset == UndefinedProp || offset == 0)
      FLocation->SetBlank(true);
    else
      FLocation->SetValue(offset);
  }
  SetCheckBoxValue(*FKern, kerning);
  // The kerning property holds a size in half points, with 0 for off, so 20 is shown as 10.0.
  if (cause != FKernEdt) {
    if (kerning == UndefinedProp || kerning == 0)
      FKernEdt->SetBlank(true);
    else
      FKernEdt->SetValue(kerning * 5);
  }
  FPaste->SetEnabled(CopiedFontFormat().Valid);
  DrawPreview();
  FUpdating = false;
}

// Stores the box's state as it is, with 1 for a checked box. Properties that use other numbers are
// corrected by the caller afterwards: subscript becomes 2, and kerning becomes a size.
void TFontFormatForm::StoreCheck(TCheckBox* box, int prop) { Format[prop] = CheckBoxValue(*box); }

// Each branch changes the record first, and FillControls then shows the outcome, including side
// effects on other properties. Branches that return early skip that refresh.
void TFontFormatForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  const bool allowUndefined = FOptions & fdoAllowUndefined;
  // Converts a valid edit to record units: 11.5 points arrive as 115 and are stored as 23. An
  // emptied edit becomes undefined where that is allowed. Other invalid input leaves the last good
  // value in the record, so the preview stays usable during typing.
  auto editValue = [allowUndefined](TValEdit* edit, int32_t& prop, int32_t divisor) {
    if (edit->IsValid()) {
      int32_t v = 0;
      edit->GetValueIfValid(v);
      prop = divisor > 1 ? RoundDiv(v, divisor) : v;
    } else if (allowUndefined && edit->Text().empty()) {
      prop = UndefinedProp;
    }
  };
  if (sender == FFontEdt) {
    // Only the name follows the typing; the handle in the record keeps its old value, as a partly
    // typed name need not match a font. ValidateChildEdits brings the two together.
    FontName = Utf8ToUtf16(FFontEdt->Text());
    if (allowUndefined && FontName.empty()) Format[cpFont] = UndefinedProp;
  } else if (sender == FFontLst) {
    if (FFontLst->ItemIndex() >= 0) {
      FontName = Utf8ToUtf16(FFontLst->Items()[FFontLst->ItemIndex()]);
      Format[cpFont] = FindFontByName(FontName, 0)->Handle;
    }
  } else if (sender == FSizeEdt) {
    editValue(FSizeEdt, Format[cpSize], 5);
  } else if (sender == FSizeLst) {
    if (FSizeLst->ItemIndex() >= 0)
      Format[cpSize] =
          static_cast<int32_t>(reinterpret_cast<intptr_t>(FSizeLst->Items().Objects(FSizeLst->ItemIndex())));
  } else if (sender == FColor || sender == FHilite || sender == FUColor) {
    Format[sender->Tag] = static_cast<int32_t>(static_cast<TColorPalComboBox*>(sender)->SelectedColor());
  } else if (sender == FUStyle) {
    if (FUStyle->ItemIndex() >= 0) Format[cpUnderline] = kUnderlineOrder[FUStyle->ItemIndex()];
  } else if (sender == FBold || sender == FItalic || sender == FStrike || sender == FDblStrike) {
    StoreCheck(static_cast<TCheckBox*>(sender), static_cast<int>(sender->Tag));
    // Single and double strike exclude each other, and the box clicked last wins. A grayed or
    // unticked box leaves the other one as it is.
    if (sender == FStrike && Format[cpStrike] == 1 && Format[cpDoubleStrike] == 1) Format[cpDoubleStrike] = 0;
    if (sender == FDblStrike && Format[cpStrike] == 1 && Format[cpDoubleStrike] == 1) Format[cpStrike] = 0;
  } else if (sender == FSup || sender == FSub) {
    StoreCheck(static_cast<TCheckBox*>(sender), cpScript);
    // A checked box stores 1, which means superscript, so subscript has to be turned into 2.
    // Unticking stores 0 and needs no correction.
    if (sender == FSub && Format[cpScript] == 1) Format[cpScript] = 2;
  } else if (sender == FSmallCaps || sender == FAllCaps) {
    auto* box = static_cast<TCheckBox*>(sender);
    const int self = sender == FSmallCaps ? cpSmallCaps : cpAllCaps;
    const int other = self == cpSmallCaps ? cpAllCaps : cpSmallCaps;
    StoreCheck(box, self);
    // Ticking one kind of capitals switches the other off. Where undefined values are allowed, an
    // unticked or grayed state is copied to the other property too, so the pair is cleared or left
    // undefined together. Otherwise unticking one leaves the other alone.
    if (allowUndefined || box->State() == TCheckBoxState::cbChecked)
      Format[other] = Format[self] == 1 ? 0 : Format[self];
  } else if (sender == FShadow || sender == FOutline) {
    const int self = static_cast<int>(sender->Tag);
    StoreCheck(static_cast<TCheckBox*>(sender), self);
    // Shadow and outline can be combined with each other but not with emboss or engrave. A grayed
    // box makes no decision, so the other effects stay.
    if (Format[self] != UndefinedProp) {
      Format[cpEmboss] = 0;
      Format[cpEngrave] = 0;
      // White is the colour that the emboss and engrave branch sets; switching to shadow or
      // outline returns it to automatic so that the text does not vanish on a white page.
      if (Format[self] == 1 && Format[cpColor] == kWhite) Format[cpColor] = AutoColor;
    }
  } else if (sender == FEmboss || sender == FEngrave) {
    const int self = static_cast<int>(sender->Tag);
    StoreCheck(static_cast<TCheckBox*>(sender), self);
    if (Format[self] != UndefinedProp) {
      Format[cpShadow] = 0;
      Format[cpOutline] = 0;
      Format[self == cpEmboss ? cpEngrave : cpEmboss] = 0;
    }
    // Raised and sunken text is drawn in white, so turning the effect on replaces the automatic
    // colour and turning it off brings it back. Colours other than these two are left alone.
    if (Format[self] == 1 && Format[cpColor] == AutoColor)
      Format[cpColor] = kWhite;
    else if (Format[self] != 1 && Format[cpColor] == kWhite)
      Format[cpColor] = AutoColor;
  } else if (sender == FScale) {
    editValue(FScale, Format[cpScale], 1);
  } else if (sender == FSpacingKind || sender == FLocationKind) {
    const int prop = sender == FSpacingKind ? cpSpacing : cpOffset;
    // The starting amount when there is none to keep: 20 twentieths is 1 point of spacing, and the
    // offset starts at 3 points.
    const int32_t fallback = prop == cpSpacing ? 20 : 3;
    const int kind = static_cast<TComboBox*>(sender)->ItemIndex();
    if (kind == 0) {
      Format[prop] = 0;
    } else if (kind > 0) {
      // Switching the direction keeps the amount: spacing of 30 becomes -30 for kind 2. From 0 or
      // undefined, kind 2 gives -20 for spacing and -3 for the offset.
      const int32_t m = Magnitude(Format[prop]) ? Magnitude(Format[prop]) : fallback;
      Format[prop] = kind == 2 ? -m : m;
    }
  } else if (sender == FSpacing) {
    editValue(FSpacing, Format[cpSpacing], 5);
  } else if (sender == FLocation) {
    editValue(FLocation, Format[cpOffset], 1);
  } else if (sender == FKern) {
    StoreCheck(FKern, cpKerning);
    // The 1 from the check box would mean half a point, so it is replaced by the current text
    // size: 24 half points start kerning at 12 points. With a mixed size it starts at 20, or 10
    // points.
    if (Format[cpKerning] == 1) Format[cpKerning] = Format[cpSize] == UndefinedProp ? 20 : Format[cpSize];
  } else if (sender == FKernEdt) {
    editValue(FKernEdt, Format[cpKerning], 5);
  } else if (sender == FDefault) {
    // Validation comes first so that the record carries the handle of the typed font before it is
    // copied for the template.
    if (!ValidateChildEdits()) return;
    // The lambda captures its own copy with the language set to undefined, so the default language
    // of the template is left as it was.
    TCharFormat record = Format;
    record[cpLanguage] = UndefinedProp;
    ChangeDefaultTemplate(Txt(txtFmtDlgDefaultFont), [record](TDoc& doc) {
      TTextRange range;
      DocText(doc).GetMainTextRange(range);
      DocState(doc).DoOperation(ocFormatFont, nullptr, &range, &record, nullptr, nullptr);
    });
    return;
  } else if (sender == FCopy) {
    if (!ValidateChildEdits()) return;
    CopiedFontFormat().Format = Format;
    // The copied format lives outside the dialog, so it can be pasted in a later run. The refresh
    // at the end of this method enables the Paste button from this flag.
    CopiedFontFormat().Valid = true;
    CopiedFormatsChanged = true;
  } else if (sender == FPaste) {
    if (!CopiedFontFormat().Valid) return;
    Format = CopiedFontFormat().Format;
    // The record holds a handle only, so the name has to be looked up again; otherwise the edit
    // would keep the previous font's name and validation would work with that name.
    const TRegFont* font = Format[cpFont] == UndefinedProp ? nullptr : RegFontFromHandle(Format[cpFont]);
    FontName = font ? font->Name : std::u16string();
  }
  const bool rewriteAll = sender == FPaste || sender == FCopy;
  FillControls(rewriteAll ? nullptr : sender);
}

// Changes the record directly instead of going through ControlChange, then refreshes without a
// cause, so that the cleared control itself is blanked as well. Tags outside the property range
// are ignored.
void TFontFormatForm::ClearProperty(intptr_t tag) {
  if (tag < 0 || tag >= CharPropCount) return;
  Format[static_cast<int>(tag)] = UndefinedProp;
  if (tag == cpFont) FontName.clear();
  FillControls();
}

// Settles the font before the number edits. With a font manager, the check is left to it. Without
// one, a blank name passes only when the font is undefined, and any other name is resolved to a
// handle here.
bool TFontFormatForm::ValidateChildEdits() {
  if (FontManager()) {
    if (!FontManager()->CheckFontName(Format[cpFont], FontName, FFontEdt)) return false;
  } else if (FontName.empty()) {
    if (Format[cpFont] != UndefinedProp) {
      ShowValueCannotBeBlank();
      return false;
    }
  } else {
    Format[cpFont] = FindFontByName(FontName, 0)->Handle;
  }
  return TStdDlgForm::ValidateChildEdits();
}

// The inherited handler sets the modal result first. On OK a failed validation resets it to
// mrNone, which keeps the dialog open for correction.
void TFontFormatForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk && !ValidateChildEdits()) SetModalResult(mrNone);
}

// Takes the first source that gives visible text: the caller's text, the first selected range of
// the active document, the font name, then a localized phrase.
std::u16string TFontFormatForm::SampleText() const {
  auto trim = [](std::u16string s) {
    const size_t a = s.find_first_not_of(u' ');
    if (a == std::u16string::npos) return std::u16string();
    return s.substr(a, s.find_last_not_of(u' ') - a + 1);
  };
  std::u16string text = FontPreviewText;
  if (text.empty()) {
    if (TDoc* doc = GetActiveDoc(); doc && DocSelection(*doc).HasSelection() && DocSelection(*doc).Selection &&
                                    DocSelection(*doc).Selection->Count() > 0) {
      TTextRange range = *DocSelection(*doc).Selection->GetItem(0);
      // A selection across paragraphs is cut to its first one, as the preview shows a single line.
      // From paragraph 2, offset 5 to paragraph 4, the end becomes paragraph 2 with the largest
      // offset, which stands for the end of that paragraph.
      if (range.End.Pos.Par != range.Start.Pos.Par) {
        range.End = range.Start;
        range.End.Pos.Offset = INT32_MAX;
      }
      DocText(*doc).GetRangeText(range, 0, text);
    }
  }
  // Trimming comes before the test for empty text, so a selection of nothing but spaces falls
  // through to the font name.
  text = trim(text);
  if (text.empty()) text = FontName;
  if (text.empty()) text = Utf8ToUtf16(Txt(txtFmtDlgPreview));
  return text;
}

void TFontFormatForm::DrawPreview() {
  TBitmap& bmp = FPreview->Picture();
  const int32_t w = FPreview->Width() > 0 ? FPreview->Width() : 380;
  const int32_t h = FPreview->Height() > 0 ? FPreview->Height() : 66;
  bmp.SetSize(w, h);
  bmp.Fill(kPageColor);
  PaintPreviewLine(bmp);
  TCanvas& canvas = bmp.Canvas();
  // Painting the line leaves the brush clear, so it must be solid again for the frame. The frame
  // is drawn last to stay on top of oversized text.
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = 0x808080;
  canvas.FrameRect(TRect{0, 0, w, h});
  FPreview->Invalidate();
}

void TFontFormatForm::PaintPreviewLine(TBitmap& bmp) const {
  // The sample is laid out by the document's own engine: a scratch document
  // with one very wide page without margins, the sample centred between
  // underscores, and the dialog's record applied to the sample alone.
  constexpr int32_t kSamplePageWidth = 31680;
  const int32_t w = bmp.Width(), h = bmp.Height();
  // Without the fonts nothing can be laid out: the page colour alone.
  if (!FontManager() || w <= 0 || h <= 0) return;
  // The scratch document belongs to this pointer and is released on each way out, including the
  // early returns below.
  TDocPtr sample(NewWindowedDoc());
  DocFiles(*sample).InitNewDocument();
  DocCore(*sample).SetMode(mfPreview, true);
  DocCore(*sample).SetMode(mfDialogSample, true);
  TTextRange all;
  DocText(*sample).GetMainTextRange(all);
  TPageParams page = DocSections(*sample).GetCaretPageParams();
  page.PageWidth = kSamplePageWidth;
  page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
  DocState(*sample).DoOperation(ocChangePageParams, &page, &all, nullptr, nullptr, nullptr);

  std::u16string text = u"_______   " + SampleText() + u"   _______";
  // Non-breaking spaces give the layout no place to wrap, which keeps the sample and its
  // underscores together on the first line, the only one painted.
  for (char16_t& c : text)
    if (c == u' ') c = 0x00A0;
  DocState(*sample).DoDataOperation(ocTypeText, &text);

  TParFormat centred = UndefinedParFormat();
  ParFormatSetProp(centred, ppAlignment, 1);
  // The range is read again because typing has made the text longer since the first call.
  DocText(*sample).GetMainTextRange(all);
  DocState(*sample).DoOperation(ocFormatParagraphs, nullptr, &all, &centred, nullptr, nullptr);

  TCharFormat record = Format;
  // The search marker is not a paintable colour, so the sample is shown without it. Only this
  // local copy changes; the dialog's record keeps the criterion.
  if (record[cpHighlight] == kAnyHighlight) record[cpHighlight] = AutoColor;
  TTextRange words = all;
  // Seven underscores and three spaces stand on either side of the sample, so it starts at offset
  // 10. At the end, ten characters and one position for the paragraph end are dropped. Changing
  // the decoration above means changing both numbers.
  words.Start.Pos.Offset = 10;
  words.End.Pos.Offset -= 11;
  if (words.End.Pos.Offset > words.Start.Pos.Offset)
    DocState(*sample).DoOperation(ocFormatFont, nullptr, &words, &record, nullptr, nullptr);

  DocSelection(*sample).ClearSelection(0);
  DocSelection(*sample).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  DocCore(*sample).SetMode(mfInterfaceRefresh, false);
  if (TDocForm* form = DocFormOf(sample.get())) form->SetViewSize(w, h);
  DocCore(*sample).SetMode(mfKeepScrollState, true);
  DocView(*sample).SetZoom(100);
  DocView(*sample).ArrangePages();
  DocCore(*sample).SetMode(mfPaginationComplete, true);

  TPar* par = DocCore(*sample).ParCount() > 0 ? DocCore(*sample).GetPar(0) : nullptr;
  // Pages not yet shown have no lines: break the sample's paragraph for
  // the page width.
  if (par && (!par->Lines || par->Lines->Count() == 0)) par->Relayout(true, kSamplePageWidth);
  if (!par || !par->Lines || par->Lines->Count() == 0) return;
  TLine& line = *static_cast<TLine*>(par->Lines->Items(0));
  const int32_t lineHeight = line.GetPixelHeight();
  // The text height with 40 percent added leaves room for an underline below the letters: 60
  // pixels count as 84.
  const int32_t tall = DocView(*sample).TwipsToPixelsY(line.TextAscent + line.Descent) * 14 / 10;
  // Normally the line is centred: 30 pixels in a height of 66 start at 18. Underlined text too
  // tall for the picture is aligned to the bottom instead, so 84 pixels start at -18, and the tops
  // of the letters are cut rather than the underline.
  const int32_t top = record[cpUnderline] > 0 && tall > h ? h - tall : (h - lineHeight) / 2;
  // The page is far wider than the picture, so this is normally negative and puts the middle of
  // the page on the middle of the picture. At 96 pixels per inch the page is 2112 pixels wide, and
  // a picture of 380 starts at -866.
  const int32_t left = (w - DocView(*sample).TwipsToPixelsX(kSamplePageWidth)) / 2;
  TCanvas& canvas = bmp.Canvas();
  // A clear brush keeps the text background from covering the page colour already in the bitmap.
  canvas.Brush.Style = TBrushStyle::bsClear;
  line.Paint(canvas, left, pmAll, top);
}

// On any result but OK the caller's record stays untouched. The sample text is emptied either way,
// after the dialog is gone, so that one caller's text does not show up in the next run.
bool ExecuteFontFormatDialog(TCharFormat& format, uint32_t options, uint32_t helpContext) {
  bool ok = false;
  {
    TFontFormatForm dialog(nullptr, format, options, helpContext);
    if (dialog.ShowModal() == mrOk) {
      format = dialog.Format;
      format[cpLanguage] = UndefinedProp;
      gActivePage = 0;
      ok = true;
    }
  }
  FontPreviewText.clear();
  return ok;
}
