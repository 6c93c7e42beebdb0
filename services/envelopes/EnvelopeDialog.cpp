/*
 * Runs the envelope dialog, its print dialog and the commands that open them or insert addresses.
 * The controls write straight into the global EnvelopeOptions, and Refresh copies the options back
 * to the controls, with FUpdating raised so that the handlers ignore these changes. Adding,
 * printing and previewing first validate the input, then pass the addresses to AddEnvelopes, which
 * fills the active document or a temporary one. Printing envelopes that are already in the
 * document skips that step and prints the pages at the caret or selection. Since the options are
 * edited in place, closing the dialog does not undo them.
 */
#include "services/envelopes/EnvelopeDialog.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Printers.h"
#include "platform/system/SystemInfo.h"
#include "services/addressbooks/AddressBookDialogs.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/page/PageSample.h"
#include "ui/docwindow/preview/DocPreviewer.h"
#include "ui/docwindow/preview/ImagePreviewForm.h"

namespace {

constexpr uint32_t kEnvelopesHelp = 37000, kPrintEnvelopesHelp = 36000, kFontFormatHelp = 9000;
// Counted in UTF-16 units and applied wherever the return address is loaded, read or taken from an
// address book.
constexpr size_t kMaxReturnLength = 512;
// The glyph of the buttons that open a full-size preview.
constexpr int32_t kFullPreviewGlyph = 1000000024;

// Drops the carriage returns, so a document's "A\r\nB" reaches the memo as "A\nB".
std::string MemoCaption(const std::u16string& text) {
  std::string out = Utf16ToUtf8(text);
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  return out;
}

// An empty text counts as blank too. Only these four characters are skipped, so a non-breaking
// space counts as content.
bool BlankText(const std::u16string& text) { return text.find_first_not_of(u" \r\n\t") == std::u16string::npos; }

}  // namespace

// Changes the font of one envelope style. The styles are loaded into a temporary document, edited
// there and written back as one text that holds them all, so the delivery and return fonts share
// the option AddrFont. False when the style is missing, the user cancels or the text comes out
// empty; the option then keeps its value.
bool EditEnvelopeStyleFont(int32_t builtInId) {
  const TDocPtr styles = LoadEnvelopeStyles();
  const int32_t index = DocFormats(*styles).Styles->FindByBuiltInId(builtInId);
  if (index < 0) return false;
  TCharFormat& format = DocFormats(*styles).Styles->Style(index)->CharFormat;
  // The dialog works on a copy, and the style is changed only after it was accepted.
  TCharFormat edited = format;
  if (!ExecuteFontFormatDialog(edited, 1, kFontFormatHelp)) return false;
  format = edited;
  const std::string text = EnvelopeStylesText(*styles);
  if (text.empty()) return false;
  EnvelopeOptions.AddrFont = text;
  return true;
}

// Connects the controls to their handlers, loads the options into them and picks the starting
// mode. The document may be null, in which case the choice for existing envelopes stays disabled.
TEnvelopeForm::TEnvelopeForm(TComponent* owner, TDoc* doc)
    : TFormEx(owner, DialogFormChain("TEnvelopeForm")), FDoc(doc) {
  SetHelpContext(kEnvelopesHelp);
  // Radio button i stands for the value i of TAddresseeMode; Mode and SetMode convert between the
  // two by index, so their order must match.
  for (int i = 0; i < 3; ++i) {
    FRadios[i] = FormPart<TRadioButton>(this, ("AddresseeRadBtn" + std::to_string(i + 1)).c_str());
    FRadios[i]->OnClick = [this, i](TControl*) {
      if (!FUpdating) SetMode(static_cast<TAddresseeMode>(i));
    };
  }
  FDelivery = FormPart<TMemo>(this, "DelivAddrMemo");
  FReturn = FormPart<TMemo>(this, "RetAddrMemo");
  FListEdit = FormPart<TEdit>(this, "MailListEdt");
  FOmit = FormPart<TCheckBox>(this, "OmitChkBx");
  FSize = FormPart<TComboBox>(this, "SizeCmbBx");
  FWidth = FormPart<TUpDownEdit>(this, "WidthUpDnEdt");
  FHeight = FormPart<TUpDownEdit>(this, "HeightUpDnEdt");
  const char* const posNames[4] = {"DALeftEdt", "DATopEdt", "RALeftEdt", "RATopEdt"};
  const char* const posLabels[4] = {"DALeftOfLbl", "DATopOfLbl", "RALeftOfLbl", "RATopOfLbl"};
  // Limits of the positions, hundredths of a percent.
  const int32_t posMin[4] = {0, 4000, 0, 0}, posMax[4] = {8000, 8000, 8000, 2000};
  // Index order is delivery left, delivery top, return left, return top, here and in Refresh and
  // ReadMeasures. Values are hundredths of a percent: 4000 shows as 40.00%, and one step of 100 is
  // one percent.
  for (int i = 0; i < 4; ++i) {
    FPos[i] = FormPart<TUpDownEdit>(this, posNames[i]);
    FPos[i]->SetSepDigits(2);
    FPos[i]->SetTailString("%");
    FPos[i]->Min = posMin[i];
    FPos[i]->Max = posMax[i];
    FPos[i]->Increment = 100;
    FPos[i]->OnChange = [this](TControl*) {
      if (!FUpdating) ReadMeasures();
    };
    FPosLabels[i] = FormPart<TLabel>(this, posLabels[i]);
  }
  for (TUpDownEdit* e : {FWidth, FHeight}) {
    // The limits are 1440 and 31680 twips, one inch and 22 inches, converted to the unit the user
    // works in. ReadMeasures clamps to the same two numbers.
    e->UseMeasurementUnitTail();
    e->Min = ToCurrentUnit(1440);
    e->Max = ToCurrentUnit(31680);
    e->OnChange = [this](TControl*) {
      if (!FUpdating) ReadMeasures();
    };
  }
  // The change handlers are already connected. Without the flag, setting the first field would run
  // ReadMeasures, which would copy the fields not yet filled over the options.
  FUpdating = true;
  FWidth->SetValueInTwips(EnvelopeOptions.Width);
  FHeight->SetValueInTwips(EnvelopeOptions.Height);
  const int32_t positions[4] = {EnvelopeOptions.DA_Left, EnvelopeOptions.DA_Top, EnvelopeOptions.RA_Left,
                                EnvelopeOptions.RA_Top};
  for (int i = 0; i < 4; ++i) FPos[i]->SetValue(positions[i]);
  FUpdating = false;
  // The bound is inclusive, so the list holds one entry more than EnvelopeSizeCount.
  for (int32_t i = 0; i <= EnvelopeSizeCount(); ++i) FSize->AddItem(EnvelopeSizeName(i));
  FSize->OnChange = [this](TControl*) {
    if (!FUpdating) ChooseSize(FSize->ItemIndex());
  };
  FOmit->OnClick = [this](TControl*) {
    if (FUpdating) return;
    // Only the flag changes; the text stays in the memo, which Refresh makes read-only.
    SetEnvelopeOmitsReturn(EnvelopeOptions, FOmit->Checked());
    Refresh();
  };
  // Box i stands for feed method i, while the control names count from 1: method 0 is
  // "Feed1LstBx".
  for (int i = 0; i < 6; ++i) {
    FFeed[i] = FormPart<TPaintBox>(this, ("Feed" + std::to_string(i + 1) + "LstBx").c_str());
    FFeed[i]->OnPaint = [this, i](TControl*) { PaintFeed(i); };
    FFeed[i]->OnClick = [this, i](TControl*) { ChooseFeed(i); };
  }
  FFaceUp = FormPart<TRadioButton>(this, "FaceUpRadBtn");
  FFaceDown = FormPart<TRadioButton>(this, "FaceDnRadBtn");
  FFaceUp->OnClick = [this](TControl*) {
    if (FUpdating) return;
    SetEnvelopeFaceUp(EnvelopeOptions, true);
    Refresh();
  };
  FFaceDown->OnClick = [this](TControl*) {
    if (FUpdating) return;
    SetEnvelopeFaceUp(EnvelopeOptions, false);
    Refresh();
  };
  FPreview = FormPart<TPaintBox>(this, "PreviewPaintBx");
  // Reads the options anew on each paint, so an Invalidate from Refresh is enough to show a
  // changed size.
  FPreview->OnPaint = [this](TControl*) {
    TPageParams params{};
    params.PageWidth = EnvelopeOptions.Width;
    params.PageHeight = EnvelopeOptions.Height;
    // A width of 13680 and a height of 5940 give 1; a square envelope gives 0.
    params.Orientation = params.PageWidth > params.PageHeight ? 1 : 0;
    TCanvas& c = FPreview->Canvas();
    c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnFace)};
    PaintPageSample(c, FPreview->ClientRect(), params, psfEnvelope | psfFrame, pslWhole, nullptr, nullptr);
  };
  FPreview->OnClick = [this](TControl*) { ShowPreview(); };
  // The preview button at the right end of the "Preview:" row.
  const TToolbarMetrics& metrics = ToolbarMetrics();
  const int32_t side = ScaleByDpi(18);
  FPreviewButton = new TCommandBarButton(this);
  // Shares the preview's parent because its bounds are computed from the preview's own
  // coordinates.
  FPreviewButton->SetParent(FPreview->Parent());
  FPreviewButton->Tag = kFullPreviewGlyph;
  FPreviewButton->GlyphId = kFullPreviewGlyph;
  FPreviewButton->GreyFrame = true;
  FPreviewButton->GlyphWidth = metrics.Scaled[16];
  FPreviewButton->GlyphHeight = metrics.Scaled[15];
  // Right edges line up, with a gap of one scaled pixel below the button. Unscaled, a preview at
  // left 300, top 100 and 200 wide puts the 18-pixel button at left 482, top 81.
  FPreviewButton->SetBounds(FPreview->Left() + FPreview->Width() - side, FPreview->Top() - side - ScaleByDpi(1), side,
                            side);
  FPreviewButton->Hint = Txt(txtPreviewButtonHint);
  FPreviewButton->ShowHint = true;
  FPreviewButton->OnClick = [this](TControl*) { ShowPreview(); };
  FormPart<TButton>(this, "FontBtn")->OnClick = [](TControl*) { EditEnvelopeStyleFont(bsEnvelopeAddress); };
  FormPart<TButton>(this, "Font2Btn")->OnClick = [](TControl*) { EditEnvelopeStyleFont(bsEnvelopeReturn); };
  TButton* deliveryBook = FormPart<TButton>(this, "DelivBookBtn");
  deliveryBook->Hint = Txt(txtSelectDeliveryAddress);
  deliveryBook->ShowHint = true;
  deliveryBook->OnClick = [this](TControl*) { ChooseDelivery(); };
  TButton* listBook = FormPart<TButton>(this, "ListBookBtn");
  listBook->Hint = Txt(txtSelectDeliveryAddresses);
  listBook->ShowHint = true;
  listBook->OnClick = [this](TControl*) { ChooseList(); };
  TButton* returnBook = FormPart<TButton>(this, "RetBookBtn");
  returnBook->Hint = Txt(txtSelectReturnAddress);
  returnBook->ShowHint = true;
  returnBook->OnClick = [this](TControl*) { ChooseReturn(); };
  FPrint = FormPart<TButton>(this, "PrintBtn");
  FAdd = FormPart<TButton>(this, "AddToDocBtn");
  FPrint->OnClick = [this](TControl*) { PrintNow(); };
  FAdd->OnClick = [this](TControl*) { AddToDocument(); };
  FormPart<TButton>(this, "CloseBtn")->OnClick = [this](TControl*) {
    // Closing still keeps the typed return address, just as it keeps the options changed so far.
    StoreReturnAddress();
    SetModalResult(mrCancel);
  };

  // Envelopes at the caret: the third choice.
  bool found = false;
  // Only a caret in the main text is considered, so one in a header or a note leaves the third
  // choice disabled.
  if (FDoc && DocCore(*FDoc).GetStoryOfPar(DocSelection(*FDoc).Caret.Pos.Par) == stMain) {
    found = IsEnvelopeAtCaret(*FDoc);
    // The caret may be elsewhere while the document does have envelope pages. It is then moved to
    // the end of the main text and tested once more, and it stays there; a selection prevents the
    // move and is kept.
    if (!found && !DocSelection(*FDoc).HasSelection() && DocFormats(*FDoc).CountEnvelopePages() > 0) {
      MoveCaretToMainTextEnd(*FDoc);
      found = IsEnvelopeAtCaret(*FDoc);
    }
  }
  FRadios[2]->SetEnabled(found);
  FReturn->SetCaption(MemoCaption(EnvelopeOptions.RetAddr.substr(0, kMaxReturnLength)));
  // Keeps the click handler from running SetMode; the single Refresh below does that work.
  FUpdating = true;
  FRadios[found ? 2 : 0]->SetChecked(true);
  FUpdating = false;
  Refresh();
  // With existing envelopes found, the delivery memo is hidden, so it gets the focus only in the
  // other case.
  if (!found) SetActiveControl(FDelivery);
}

TEnvelopeForm::~TEnvelopeForm() = default;

// Falls back to single mode when no button is checked, so callers need no case for that.
TEnvelopeForm::TAddresseeMode TEnvelopeForm::Mode() const {
  for (int i = 0; i < 3; ++i)
    if (FRadios[i]->Checked()) return static_cast<TAddresseeMode>(i);
  return amSingle;
}

// Ignores the document mode while its button is disabled, since there is then no envelope at the
// caret to print.
void TEnvelopeForm::SetMode(TAddresseeMode mode) {
  if (mode == amDocument && !FRadios[2]->Enabled()) return;
  FUpdating = true;
  FRadios[mode]->SetChecked(true);
  FUpdating = false;
  Refresh();
}

std::u16string TEnvelopeForm::DeliveryText() const { return MemoText(FDelivery); }
std::u16string TEnvelopeForm::ReturnText() const { return MemoText(FReturn).substr(0, kMaxReturnLength); }

// Takes the text even when the return address is omitted, so it is back in the memo when the
// dialog next opens.
void TEnvelopeForm::StoreReturnAddress() { EnvelopeOptions.RetAddr = ReturnText(); }

// Brings all controls in line with the options and the current mode. It ends by lowering FUpdating
// whatever its value was before, so a caller that raises the flag itself must not count on it
// after this call.
void TEnvelopeForm::Refresh() {
  FUpdating = true;
  TEnvelopeOptions& o = EnvelopeOptions;
  const TAddresseeMode mode = Mode();
  const bool single = mode == amSingle, multiple = mode == amMultiple, fromDoc = mode == amDocument;
  FDelivery->SetVisible(single);
  FormPart<TLabel>(this, "DelivAddrLbl")->SetVisible(single);
  FormPart<TButton>(this, "DelivBookBtn")->SetVisible(single);
  FListEdit->SetVisible(multiple);
  FormPart<TLabel>(this, "MailListLbl")->SetVisible(multiple);
  FormPart<TButton>(this, "ListBookBtn")->SetVisible(multiple);
  FormPart<TLabel>(this, "DelivAddr3Lbl")->SetVisible(multiple);
  // The list field shows only a count; the addresses themselves are in FChosen.
  FListEdit->SetCaption(::Format(Txt(txtAddressesSelected), {static_cast<int32_t>(FChosen.size())}));
  for (const char* name : {"RetAddrLbl", "OmitChkBx", "RetAddrMemo", "RetBookBtn"})
    if (TControl* c = Find<TControl>(name)) c->SetVisible(!fromDoc);
  FOmit->SetChecked(EnvelopeOmitsReturn(o));
  FReturn->SetReadOnly(EnvelopeOmitsReturn(o));
  FReturn->SetColor(GetSysColor(EnvelopeOmitsReturn(o) ? TSysColor::BtnFace : TSysColor::Window));
  // Printing from the document keeps only the feed method.
  FormPart<TPanel>(this, "OptionsPnl")->SetVisible(!fromDoc);
  FAdd->SetVisible(!fromDoc);
  // Looked up from the measures, so typing the size of a listed envelope selects its entry.
  const int32_t sizeIndex = EnvelopeSizeIndex(o.Width, o.Height);
  FSize->SetItemIndex(sizeIndex);
  // Text that is not valid yet is left alone, because this also runs after each change in the
  // field and would overwrite what the user is still typing. Empty fields are filled.
  if (FWidth->IsValid() || FWidth->Caption().empty()) FWidth->SetValueInTwips(o.Width);
  if (FHeight->IsValid() || FHeight->Caption().empty()) FHeight->SetValueInTwips(o.Height);
  const int32_t values[4] = {o.DA_Left, o.DA_Top, o.RA_Left, o.RA_Top};
  const int32_t bases[4] = {o.Width, o.Height, o.Width, o.Height};
  // Even indices are left positions, measured against the width; odd ones are top positions,
  // measured against the height. A width of 13680 twips at 2500 gives 13680 * 2500 / 10000 = 3420
  // twips in the label.
  for (int i = 0; i < 4; ++i) {
    if (FPos[i]->IsValid() || FPos[i]->Caption().empty()) FPos[i]->SetValue(values[i]);
    FPosLabels[i]->SetCaption(::Format(Txt(i % 2 ? txtEnvelopeOfHeight : txtEnvelopeOfWidth),
                                       {FormatMeasurement(MulDiv(bases[i], values[i], 10000))}));
  }
  FFaceUp->SetChecked(EnvelopeFaceUp(o));
  FFaceDown->SetChecked(!EnvelopeFaceUp(o));
  // The boxes draw both the chosen method and the face from the options, so all of them are
  // painted again.
  for (TPaintBox* box : FFeed) box->Invalidate();
  FPreview->Invalidate();
  FUpdating = false;
}

// Copies the fields into the options. A field with invalid text is passed over and its option
// keeps the last good value; the others are clamped to their limits.
void TEnvelopeForm::ReadMeasures() {
  TEnvelopeOptions& o = EnvelopeOptions;
  if (FWidth->IsValid()) o.Width = std::clamp(FWidth->GetValueInTwips(), 1440, 31680);
  if (FHeight->IsValid()) o.Height = std::clamp(FHeight->GetValueInTwips(), 1440, 31680);
  int32_t* targets[4] = {&o.DA_Left, &o.DA_Top, &o.RA_Left, &o.RA_Top};
  for (int i = 0; i < 4; ++i)
    if (FPos[i]->IsValid()) *targets[i] = std::clamp(FPos[i]->Value(), FPos[i]->Min, FPos[i]->Max);
  Refresh();
}

void TEnvelopeForm::ChooseSize(int32_t index) {
  ChooseEnvelopeSize(index, EnvelopeOptions.Width, EnvelopeOptions.Height);
  FWidth->SetValueInTwips(EnvelopeOptions.Width);
  FHeight->SetValueInTwips(EnvelopeOptions.Height);
  Refresh();
}

void TEnvelopeForm::ChooseFeed(int32_t method) {
  SetEnvelopeFeedMethod(EnvelopeOptions, method);
  Refresh();
}

void TEnvelopeForm::PaintFeed(int32_t method) {
  // The feeder seen from above: the tray, and the envelope where the
  // method puts it; a face-down envelope is drawn shaded.
  TPaintBox* box = FFeed[method];
  TCanvas& c = box->Canvas();
  const TRect all = box->ClientRect();
  const bool current = method == EnvelopeFeedMethod(EnvelopeOptions);
  c.Brush = TBrushSpec{GetSysColor(current ? TSysColor::Highlight : TSysColor::Window)};
  c.FillRect(all);
  const int32_t w = all.Right - all.Left;
  // Leaves a sixth of the width free on either side and 4 pixels above and below: a box 60 by 40
  // gets a tray 40 by 32.
  const TRect tray{all.Left + w / 6, all.Top + 4, all.Right - w / 6, all.Bottom - 4};
  c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnFace)};
  c.FillRect(tray);
  const bool landscape = EnvelopeFeedLandscape(method);
  const int32_t tw = tray.Right - tray.Left, th = tray.Bottom - tray.Top;
  // In that tray a landscape envelope is 30 by 16 and a portrait one 20 by 24.
  const int32_t ew = landscape ? tw * 3 / 4 : tw / 2, eh = landscape ? th / 2 : th * 3 / 4;
  // The last two arguments are the free space in the tray, 10 by 16 for the landscape example. The
  // clamp below holds the result within that space, so the envelope cannot stick out.
  const TPoint at = EnvelopeFeedOffset(method, EnvelopeFaceUp(EnvelopeOptions), tw - ew, th - eh);
  const int32_t x = tray.Left + std::clamp(at.X, 0, tw - ew), y = tray.Top + std::clamp(at.Y, 0, th - eh);
  const TRect envelope{x, y, x + ew, y + eh};
  c.Brush = TBrushSpec{EnvelopeFaceUp(EnvelopeOptions) ? clWhite : GetSysColor(TSysColor::BtnShadow)};
  c.FillRect(envelope);
  // The frames come after the fills, which would otherwise paint over them.
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FrameRect(envelope);
  c.FrameRect(tray);
}

// Stops at the first problem, and nothing is printed, added or shown unless this returns true.
// Envelopes already in the document need no input and pass at once.
bool TEnvelopeForm::ValidateInput() {
  const TAddresseeMode mode = Mode();
  if (mode == amDocument) return true;
  auto refuse = [this](TWinControl* control, const std::string& text) {
    WarningMsg(text);
    // A control that cannot take the focus is only warned about.
    if (control->CanFocus()) control->SetFocus();
    return false;
  };
  if (mode == amSingle && BlankText(DeliveryText())) return refuse(FDelivery, Txt(txtValueCannotBeBlank));
  if (mode == amMultiple && FChosen.empty()) return refuse(FListEdit, Txt(txtNoAddressesSelected));
  // A blank return address is accepted only when the user chose to omit it.
  if (!EnvelopeOmitsReturn(EnvelopeOptions) && BlankText(ReturnText()))
    return refuse(FReturn, Txt(txtSpecifyReturnAddress));
  // Measures come last. ReadMeasures skipped invalid text, so the options may differ from what the
  // fields show until this check has passed.
  for (TUpDownEdit* e : {FWidth, FHeight, FPos[0], FPos[1], FPos[2], FPos[3]})
    if (!e->Validate()) return false;
  return true;
}

void TEnvelopeForm::AddToDocument() {
  // Stored before validation, so the typed address is kept even if the input is refused.
  StoreReturnAddress();
  if (!ValidateInput()) return;
  // The document given at construction may no longer be the active one. The pointers are only
  // compared, and the active document takes its place; a new one is created only when none is
  // active.
  if (!FDoc || FDoc != GetActiveDoc()) {
    if (!GetActiveDoc() && IsCommandEnabled(cmdNew)) ExecuteCommand(cmdNew);
    FDoc = GetActiveDoc();
  }
  // The command may be disabled or may not have produced a document; the dialog then stays open.
  if (!FDoc) return;
  GetDocViewService().LeaveHeaderFooterEditing(*FDoc);
  std::vector<std::u16string> addresses;
  if (Mode() == amSingle)
    addresses.push_back(DeliveryText());
  else
    for (const auto& e : FChosen) addresses.push_back(e->Address);
  // An empty return address is how AddEnvelopes is told that it is omitted.
  const std::u16string returnAddress = EnvelopeOmitsReturn(EnvelopeOptions) ? std::u16string() : ReturnText();
  AddEnvelopes(*FDoc, addresses, returnAddress, false);
  SetModalResult(mrOk);
  // Offered only for a typed address, as those in the list were chosen from an address book.
  if (Mode() == amSingle) OfferToAddEnvelopeAddress(DeliveryText());
}

// Prints pages of the open document in document mode; otherwise it builds a temporary document
// with the envelopes and prints all of it. Cancelling the print dialog leaves this dialog open.
void TEnvelopeForm::PrintNow() {
  StoreReturnAddress();
  if (!ValidateInput()) return;
  TEnvelopePrintTarget target;
  if (!ShowEnvelopePrintDialog(target)) return;
  if (Mode() == amDocument && FDoc) {
    // The pages of the selection, else the caret's page.
    PaginateAll(*FDoc);
    TDocViewService& view = GetDocViewService();
    int32_t first = view.PageOfPos(*FDoc, DocSelection(*FDoc).Caret.Pos), last = first;
    // Only a selection of exactly one range sets the pages; with several ranges the caret's page
    // is printed.
    if (DocSelection(*FDoc).HasSelection() && DocSelection(*FDoc).Selection->Count() == 1) {
      const TTextRange& r = *DocSelection(*FDoc).Selection->GetItem(0);
      const int32_t a = view.PageOfPos(*FDoc, r.Start.Pos), b = view.PageOfPos(*FDoc, r.End.Pos);
      // The range may have been selected backwards: a start on page 4 and an end on page 2 still
      // print 2, 3 and 4.
      first = std::min(a, b);
      last = std::max(a, b);
    }
    std::vector<int32_t> pages;
    // A negative first page is raised to 0; if the last one is negative too, the list stays empty.
    for (int32_t p = std::max(0, first); p <= last; ++p) pages.push_back(p);
    (void)PrintEnvelopePages(*FDoc, pages, target);
  } else {
    TDocPtr doc(NewHeadlessDoc());
    DocFiles(*doc).InitNewDocument();
    // The no-window mode is on until the offscreen window has been attached, so the document does
    // not leave it while Window is still unset.
    DocCore(*doc).SetMode(mfNoWindow, true);
    DocState(*doc).Window = new TOffscreenDocWindow(1024, 768);
    DocCore(*doc).SetMode(mfDestroyWindow, true);
    DocCore(*doc).SetMode(mfNoWindow, false);
    // View mode and zoom are set before the envelopes are added and paginated, as the page count
    // below is taken from that layout.
    DocView(*doc).ViewMode = vmPrintLayout;
    DocView(*doc).SetZoom(100);
    std::vector<std::u16string> addresses;
    if (Mode() == amSingle)
      addresses.push_back(DeliveryText());
    else
      for (const auto& e : FChosen) addresses.push_back(e->Address);
    const std::u16string returnAddress = EnvelopeOmitsReturn(EnvelopeOptions) ? std::u16string() : ReturnText();
    AddEnvelopes(*doc, addresses, returnAddress, true);
    PaginateAll(*doc);
    std::vector<int32_t> pages;
    for (int32_t p = 0; p < GetPageCount(*doc); ++p) pages.push_back(p);
    (void)PrintEnvelopePages(*doc, pages, target);
  }
  SetModalResult(mrOk);
  if (Mode() == amSingle) OfferToAddEnvelopeAddress(DeliveryText());
}

// Shows the first envelope only, built in the previewer's own document, so the user's document is
// not touched.
void TEnvelopeForm::ShowPreview() {
  if (Mode() == amDocument || !ValidateInput()) return;
  // front() relies on ValidateInput having refused an empty list.
  const std::u16string address = Mode() == amSingle ? DeliveryText() : FChosen.front()->Address;
  const std::u16string returnAddress = EnvelopeOmitsReturn(EnvelopeOptions) ? std::u16string() : ReturnText();
  TDocPreviewer previewer;
  TDoc& doc = previewer.NewDocument();
  DocView(doc).ClipToPrintableArea = true;
  AddEnvelopes(doc, {address}, returnAddress, true);
  PaginateAll(doc);
  TBitmap page;
  previewer.Render(page, false);
  ShowPictureWindow(page, std::string(), false);
}

// The memo changes only when an address was really chosen; without address books or after a cancel
// the typed text stays.
void TEnvelopeForm::ChooseDelivery() {
  if (!HasAddressBooks()) return;
  TEnvAddressList chosen;
  if (ChooseBookAddresses(std::string(), chosen, false) && !chosen.empty())
    FDelivery->SetCaption(MemoCaption(chosen[0]->Address));
}

void TEnvelopeForm::ChooseList() {
  if (!HasAddressBooks()) return;
  TEnvAddressList chosen;
  // An accepted choice replaces the earlier list rather than adding to it; a cancelled one keeps
  // it.
  if (ChooseBookAddresses(std::string(), chosen, true)) FChosen = std::move(chosen);
  Refresh();
}

// Fills the memo only. The option follows when the dialog is closed, prints or adds to the
// document.
void TEnvelopeForm::ChooseReturn() {
  if (!HasAddressBooks()) return;
  TEnvAddressList chosen;
  if (ChooseBookAddresses(std::string(), chosen, false) && !chosen.empty())
    FReturn->SetCaption(MemoCaption(chosen[0]->Address.substr(0, kMaxReturnLength)));
}

void ShowEnvelopeDialog() {
  TEnvelopeForm form(nullptr, GetActiveDoc());
  form.ShowModal();
}

// ---------------------------------------------------------------- Print Envelopes

namespace {}  // namespace

// Offers the installed printers with the default one selected. Without a printer the list shows a
// placeholder and is disabled, and printing to a file is ticked and locked, so the result cannot
// name a printer that does not exist.
TPrintEnvForm::TPrintEnvForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("TPrintEnvForm")) {
  SetHelpContext(kPrintEnvelopesHelp);
  Printer = FormPart<TComboBox>(this, "PrinterBx");
  ToFile = FormPart<TCheckBox>(this, "FileChk");
  Copies = FormPart<TUpDownEdit>(this, "CopiesEdt");
  Collate = FormPart<TCheckBox>(this, "CollateChk");
  Copies->Min = 1;
  Copies->Max = 9999;
  Copies->SetValue(1);
  Collate->SetChecked(true);
  const std::vector<std::string> printers = PrinterNames();
  for (const std::string& name : printers) Printer->AddItem(name);
  if (printers.empty()) {
    Printer->AddItem(Txt(txtPrintNoPrinter));
    Printer->SetItemIndex(0);
    Printer->SetEnabled(false);
    ToFile->SetChecked(true);
    ToFile->SetEnabled(false);
  } else {
    // IndexOf gives -1 when the default printer is not in the list; max then selects the first
    // entry.
    Printer->SetItemIndex(std::max(0, Printer->Items().IndexOf(DefaultPrinterName())));
  }
}

TPrintEnvForm::~TPrintEnvForm() = default;

void TPrintEnvForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // Runs after the base class has set the result: an OK with an invalid number of copies is turned
  // back into "no result", which keeps the dialog open.
  if (ModalResult() == mrOk && !Copies->Validate()) SetModalResult(mrNone);
}

// Fills the target from the print dialog and, for a file, from a save dialog. On false the target
// may already be partly filled, so the caller must not use it.
bool ShowEnvelopePrintDialog(TEnvelopePrintTarget& target) {
  bool toFile = false;
  {
    // The inner scope destroys the form before the file dialog opens; the tick for printing to a
    // file is therefore copied out first.
    TPrintEnvForm form(nullptr);
    if (form.ShowModal() != mrOk) return false;
    toFile = form.ToFile->Checked();
    // An empty printer name goes with printing to a file. For a real printer PdfPath is not
    // touched.
    target.Printer = toFile ? std::string() : form.Printer->Caption();
    target.Copies = form.Copies->Value();
    target.Collate = form.Collate->Checked();
  }
  if (!toFile) return true;
  TFileDialogRequest request;
  request.Save = true;
  request.Title = Txt(txtPrintPdfTitle);
  request.AcceptLabel = Txt(txtSave);
  request.Types = {{Txt(txtPrintPdfFiles), "*.pdf"}};
  request.Folder = GetDocumentHost().DocumentsFolder();
  request.FileName = "Envelopes.pdf";
  request.OverwritePrompt = true;
  request.PathMustExist = true;
  const TFileDialogResult result = RunFileDialog(request, {});
  if (!result.Ok || result.Files.empty()) return false;
  target.PdfPath = result.Files.front();
  return true;
}

// ---------------------------------------------------------------- commands

namespace {

void InsertAddresses() {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc || !HasAddressBooks()) return;
  TEnvAddressList chosen;
  if (!ChooseBookAddresses(std::string(), chosen, true)) return;
  std::u16string text;
  // Each address ends with a line break, and an empty line separates two of them: A and B become
  // "A\r\n\r\nB\r\n". A single address gets no empty line.
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (i) text += u"\r\n";
    text += chosen[i]->Address + u"\r\n";
  }
  uint32_t mode = 48;
  DocState(*doc).DoOperation(ocTypeText, &text, &mode, nullptr, nullptr, nullptr);
}

// Each object answers for one command, so the three commands can be registered in different
// families although they share the same Execute.
class TEnvelopeCommands : public TCommandExecutor {
 public:
  explicit TEnvelopeCommands(TCommandId id) : FId(id) {}
  bool Handles(TCommandId id) const override { return id == FId; }
  void Execute(TCommandId id, const void*) override {
    switch (id) {
      case cmdEnvelopes: ShowEnvelopeDialog(); break;
      case cmdInsertAddresses: InsertAddresses(); break;
      case cmdAddressBooks: ShowAddressBookManager(); break;
      default: break;
    }
  }

 private:
  TCommandId FId;
};

// The command families are given the addresses of these objects, so they live at namespace scope
// rather than inside the registering function.
TEnvelopeCommands g_envelopes(cmdEnvelopes), g_insertAddresses(cmdInsertAddresses), g_addressBooks(cmdAddressBooks);

}  // namespace

void RegisterEnvelopeCommands() {
  AddCommandFamilyPart(TCommandFamily::File, &g_envelopes);
  AddCommandFamilyPart(TCommandFamily::Edit, &g_insertAddresses);
  AddCommandFamilyPart(TCommandFamily::Edit, &g_addressBooks);
}

// Each part must be removed from the same family it was added to, so a change in the registration
// above has to be repeated here.
void UnregisterEnvelopeCommands() {
  RemoveCommandFamilyPart(TCommandFamily::File, &g_envelopes);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_insertAddresses);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_addressBooks);
}
