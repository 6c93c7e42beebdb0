/*
 * Runs the modal dialog for footnotes and endnotes and a smaller one that converts notes. The form
 * edits its own copy of the caller's data: a control event writes into that copy through
 * ControlChange, and FillControls then shows the copy again, with FUpdating blocking the events
 * this raises. ExecuteFootnoteDialog hands the copy back only after Insert or Apply. Conversion
 * works on the document at once, so cancelling the outer dialog afterwards does not take it back.
 */
#include "ui/dialogs/notes/FootnoteDialog.h"

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/font/FontFormatDialog.h"

namespace {

constexpr uint32_t kHelpContext = 37600, kMarkFontHelp = 14000;
// The number formats offered, in list order.
constexpr int32_t kFormats[6] = {0, 1, 2, 3, 4, 9};
// Placements by list index: footnotes, endnotes.
constexpr uint8_t kFootPlacements[2] = {1, 2}, kEndPlacements[2] = {0, 3};
TSymbolPicker gPicker;

// Gives the list index of a stored placement, or -1 for a value the list lacks. Among the endnote
// placements 3 gives 1, while 1 gives -1 and so selects nothing.
int IndexOf(const uint8_t (&values)[2], uint8_t v) { return values[0] == v ? 0 : values[1] == v ? 1 : -1; }

}  // namespace

// The constructor checks the picker once to show or hide the symbol button, so register it before
// the dialog is built.
void SetSymbolPicker(TSymbolPicker picker) { gPicker = std::move(picker); }

TFootnoteForm::TFootnoteForm(TComponent* owner, TDoc* doc, const TNoteDialogData& data, bool formatOnly,
                             bool noteOptions)
    : TFormEx(owner, DialogFormChain("TFootnoteForm")), Data(data), FFormatOnly(formatOnly), FDoc(doc) {
  SetHelpContext(kHelpContext);
  FFoot = FormPart<TRadioButton>(this, "FootRadBtn");
  FEnd = FormPart<TRadioButton>(this, "EndRadBtn");
  FFootLocation = FormPart<TComboBox>(this, "FootLocatCmbBx");
  FEndLocation = FormPart<TComboBox>(this, "EndLocatCmbBx");
  FNumberFormat = FormPart<TComboBox>(this, "NumFmtCmbBx");
  FMark = FormPart<TEdit>(this, "CustomMarkEdt");
  FStart = FormPart<TUpDownEdit>(this, "StartAtUpDnEdt");
  FNumbering = FormPart<TComboBox>(this, "NumberingCmbBx");
  FApplyTo = FormPart<TComboBox>(this, "ApplyCmbBx");
  FInsert = FormPart<TButton>(this, "InsertBtn");
  FCancel = FormPart<TButton>(this, "CancelBtn");
  FApply = FormPart<TButton>(this, "ApplyBtn");
  FConvert = FormPart<TButton>(this, "ConvertBtn");
  FSymbolBtn = FormPart<TButton>(this, "SymbBtn");
  // Current() turns Story into an index for the settings and mark formats. Anything but 1 or 2
  // becomes 1, so the checked button and that index agree.
  if (Data.Options.Story != 1 && Data.Options.Story != 2) Data.Options.Story = 1;
  (Current() == 0 ? FFoot : FEnd)->SetChecked(true);

  FNumberFormat->Clear();
  // Each entry shows the numbers 1 to 7 in its format. Entries follow the order of kFormats,
  // because ControlChange uses the item index to look up the format.
  for (int32_t format : kFormats) {
    std::u16string sample;
    for (int n = 1; n <= 7; ++n) sample += FormatNumberInStyle(n, format) + u", ";
    FNumberFormat->AddItem(Utf16ToUtf8(sample) + "...");
  }
  FStart->Min = 1;
  FStart->Max = 16383;
  FStart->Increment = 1;
  FMark->SetText(Utf16ToUtf8(Data.Options.CustomMark));
  FSymbol = !Data.Options.MarkFont.empty();
  FSymbolFont = Data.Options.MarkFont;

  auto change = [this](TControl* c) { ControlChange(c); };
  for (TComboBox* b : {FFootLocation, FEndLocation, FNumberFormat, FNumbering}) b->OnChange = change;
  FFoot->OnClick = change;
  FEnd->OnClick = change;
  // A double click on the note kind acts as Insert, but only while that button could be pressed
  // itself; it is hidden in two modes and disabled outside the main story.
  FFoot->OnDblClick = [this](TControl*) {
    if (FInsert->Enabled() && FInsert->Visible()) InsertClick();
  };
  FEnd->OnDblClick = FFoot->OnDblClick;
  FStart->OnChange = change;
  // Typing turns the mark into plain text: the symbol font is dropped, so StoreMark hands back an
  // empty font. SymbolClick sets FUpdating to keep its own text change out of here.
  FMark->OnChange = [this](TControl*) {
    if (FUpdating) return;
    FSymbol = false;
    FSymbolFont.clear();
    FMark->SetFont(Font());
  };
  FInsert->OnClick = [this](TControl*) { InsertClick(); };
  FApply->OnClick = [this](TControl*) { ApplyClick(); };
  FCancel->OnClick = [this](TControl*) {
    Result = ndCancel;
    SetModalResult(mrCancel);
  };
  FSymbolBtn->OnClick = [this](TControl*) { SymbolClick(); };
  FSymbolBtn->SetVisible(static_cast<bool>(gPicker));
  FormPart<TButton>(this, "FntBtn")->OnClick = [this](TControl*) { FontClick(); };
  FConvert->OnClick = [this](TControl*) { ConvertClick(); };

  if (formatOnly) {
    FApply->SetCaption(Txt(txtFmtDlgOK));
    FApply->SetDefault(true);
    // Apply takes the place of Insert, which is hidden further down, and Cancel moves next to it.
    FApply->SetBounds(FInsert->Left(), FInsert->Top(), FInsert->Width(), FInsert->Height());
    FCancel->SetLeft(FApply->Left() + FApply->Width() + 6);
    for (const char* name : {"CustomMarkLbl", "CustomMarkEdt", "SymbBtn", "ApplyLbl", "ApplyCmbBx", "ConvertBtn"})
      if (TControl* c = Find<TControl>(name)) c->SetVisible(false);
  } else {
    TStringList scopes;
    const uint8_t chosen = doc ? DocSections(*doc).FillApplyToList(scopes, 25) : scWholeDocument;
    FApplyTo->Clear();
    // The scope code travels in the item's object slot as an integer, not as a pointer to
    // anything; ExecuteFootnoteDialog casts it back the same way.
    for (int i = 0; i < scopes.Count(); ++i) FApplyTo->AddItem(scopes[i], scopes.Objects(i));
    for (int i = 0; i < FApplyTo->Count(); ++i)
      if (reinterpret_cast<intptr_t>(FApplyTo->Items().Objects(i)) == chosen) FApplyTo->SetItemIndex(i);
    // With the selection outside the main story no note can be inserted, but the settings can
    // still be applied.
    if (doc && DocSelection(*doc).GetSelectionStory() != stMain) {
      for (TControl* c : std::initializer_list<TControl*>{FMark, FSymbolBtn, FInsert}) c->SetEnabled(false);
      if (TControl* l = Find<TControl>("CustomMarkLbl")) l->SetEnabled(false);
    }
    FConvert->SetEnabled(doc &&
                         (DocCore(*doc).StoryCounts[stFootnotes] > 0 || DocCore(*doc).StoryCounts[stEndnotes] > 0));
  }
  if (formatOnly || noteOptions) FInsert->SetVisible(false);
  if (noteOptions) {
    for (const char* name : {"CustomMarkLbl", "CustomMarkEdt", "SymbBtn"})
      if (TControl* c = Find<TControl>(name)) c->SetVisible(false);
    // Apply and Cancel trade places, so the old left edge is saved before it is overwritten.
    const int32_t applyLeft = FApply->Left();
    FApply->SetLeft(FCancel->Left());
    FCancel->SetLeft(applyLeft);
    FApply->SetDefault(true);
  }
  FillControls();
}

TFootnoteForm::~TFootnoteForm() = default;

// Shows Data in the controls for the chosen note kind. The cause is the control the user is
// working in, or null for a plain refresh.
void TFootnoteForm::FillControls(const TControl* cause) {
  FUpdating = true;
  const TNoteSettings& s = Data.Settings[Current()];
  FFootLocation->SetItemIndex(IndexOf(kFootPlacements, Data.Settings[0].Position));
  FEndLocation->SetItemIndex(IndexOf(kEndPlacements, Data.Settings[1].Position));
  FFootLocation->SetEnabled(Current() == 0);
  FEndLocation->SetEnabled(Current() == 1);
  int formatIndex = -1;
  for (int i = 0; i < 6; ++i)
    if (kFormats[i] == s.NumberFormat) formatIndex = i;
  FNumberFormat->SetItemIndex(formatIndex);
  FStart->SetNumberFormat(s.NumberFormat);
  // The start number is not rewritten while the user types in it. Otherwise it is set only if the
  // field is empty, invalid or different from the stored number.
  if (cause != FStart && (FStart->Text().empty() || !FStart->IsValid() || FStart->Value() != s.StartNumber))
    FStart->SetValue(s.StartNumber);
  // Rebuilt on each call because restarting on every page exists for footnotes only. A stored 2
  // selects the third entry there, but with the two endnote entries it selects nothing.
  FNumbering->Clear();
  FNumbering->AddItem(Txt(txtFmtDlgContinuous));
  FNumbering->AddItem(Txt(txtFmtDlgRestartSection));
  if (Current() == 0) FNumbering->AddItem(Txt(txtFmtDlgRestartPage));
  FNumbering->SetItemIndex(s.Restart < FNumbering->Count() ? s.Restart : -1);
  FUpdating = false;
}

void TFootnoteForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  // Bound to the kind chosen before this event. The radio button branch changes Story without
  // using it, and FillControls then reads the settings of the new kind.
  TNoteSettings& s = Data.Settings[Current()];
  if (sender == FFootLocation) {
    if (FFootLocation->ItemIndex() >= 0) Data.Settings[0].Position = kFootPlacements[FFootLocation->ItemIndex()];
  } else if (sender == FEndLocation) {
    if (FEndLocation->ItemIndex() >= 0) Data.Settings[1].Position = kEndPlacements[FEndLocation->ItemIndex()];
  } else if (sender == FNumberFormat) {
    // An index of -1 means nothing is selected; the stored format then stays, even one the list
    // doesn't offer.
    if (FNumberFormat->ItemIndex() >= 0) s.NumberFormat = static_cast<uint8_t>(kFormats[FNumberFormat->ItemIndex()]);
  } else if (sender == FNumbering) {
    // The item index is the stored value itself: 0 continuous, 1 restart in each section, 2
    // restart on each page. The order of the entries must not change.
    if (FNumbering->ItemIndex() >= 0) s.Restart = static_cast<uint8_t>(FNumbering->ItemIndex());
  } else if (sender == FStart) {
    // While the number is empty or invalid, Data keeps the last good one. Insert and Apply
    // validate the field again before closing.
    if (!FStart->IsValid() || FStart->Text().empty()) return;
    s.StartNumber = FStart->Value();
  } else if (sender == FFoot || sender == FEnd) {
    Data.Options.Story = FFoot->Checked() ? 1 : 2;
  }
  FillControls(sender);
}

void TFootnoteForm::StoreMark() {
  Data.Options.CustomMark = Utf8ToUtf16(FMark->Text());
  Data.Options.MarkFont = FSymbol ? FSymbolFont : std::u16string();
}

// A start number that fails validation keeps the dialog open. Insert and Apply both close with
// mrOk, so only Result tells them apart.
void TFootnoteForm::InsertClick() {
  if (!FStart->Validate()) return;
  Result = ndInsert;
  SetModalResult(mrOk);
}

void TFootnoteForm::ApplyClick() {
  if (!FStart->Validate()) return;
  Result = ndApply;
  SetModalResult(mrOk);
}

void TFootnoteForm::SymbolClick() {
  if (!gPicker) return;
  // The picker starts from the first UTF-16 unit of the mark, or from a space if there is none.
  char16_t code = FMark->Text().empty() ? u' ' : Utf8ToUtf16(FMark->Text())[0];
  std::u16string font = FSymbolFont;
  if (!gPicker(code, font)) return;
  // Without the flag, setting the text would run the mark's change handler, which resets the font
  // and forgets the symbol.
  FUpdating = true;
  FMark->SetText(Utf16ToUtf8(std::u16string(1, code)));
  TFontSpec spec = FMark->Font();
  spec.Name = Utf16ToUtf8(font);
  FMark->SetFont(spec);
  FUpdating = false;
  FSymbol = true;
  FSymbolFont = font;
}

void TFootnoteForm::FontClick() {
  FontPreviewText = Utf8ToUtf16(FStart->Text());
  ExecuteFontFormatDialog(Data.MarkFormats[Current()], fdoAllowUndefined, kMarkFontHelp);
}

void TFootnoteForm::ConvertClick() {
  // Once notes have been converted the button reads Close, since leaving the dialog no longer
  // cancels everything.
  if (FDoc && ExecuteConvertNotesDialog(*FDoc)) FCancel->SetCaption(Txt(txtFmtDlgClose));
}

TConvertNotesForm::TConvertNotesForm(TComponent* owner, TDoc& doc)
    : TStdDlgForm(owner, DialogFormChain("TConvertNotesForm")), FDoc(doc) {
  const char* names[3] = {"F2ERadBtn", "E2FRadBtn", "SwapRadBtn"};
  const bool foot = DocCore(doc).StoryCounts[stFootnotes] > 0, end = DocCore(doc).StoryCounts[stEndnotes] > 0;
  // A choice needs notes to convert, and the swap needs both kinds. With 3 footnotes and no
  // endnotes only the first is enabled, and it is checked below.
  const bool enabled[3] = {foot, end, foot && end};
  for (int i = 0; i < 3; ++i) {
    FChoices[i] = FormPart<TRadioButton>(this, names[i]);
    FChoices[i]->SetEnabled(enabled[i]);
    FChoices[i]->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };
  }
  if (foot)
    FChoices[0]->SetChecked(true);
  else if (end)
    FChoices[1]->SetChecked(true);
}

TConvertNotesForm::~TConvertNotesForm() = default;

// The third choice gathers both kinds, footnotes first. With nothing checked the list is empty,
// and the caller converts nothing.
std::vector<TField*> TConvertNotesForm::NotesToConvert() const {
  std::vector<TField*> list, more;
  if (FChoices[0]->Checked() || FChoices[2]->Checked()) DocNotes(FDoc).ListNotes(list, stFootnotes);
  if (FChoices[1]->Checked() || FChoices[2]->Checked()) DocNotes(FDoc).ListNotes(more, stEndnotes);
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

int ExecuteFootnoteDialog(TDoc* doc, TNoteDialogData& data, bool formatOnly, bool noteOptions) {
  TFootnoteForm dialog(nullptr, doc, data, formatOnly, noteOptions);
  dialog.ShowModal();
  // Result starts as ndCancel, so closing the window in some other way also leaves the caller's
  // data untouched.
  if (dialog.Result == ndCancel) return ndCancel;
  if (!formatOnly) dialog.StoreMark();
  // Saved before the whole record is overwritten: in format-only mode the caller gets its own mark
  // and mark font back.
  const TInsertNote_Options previous = data.Options;
  data = dialog.Data;
  if (formatOnly) {
    data.Options.CustomMark = previous.CustomMark;
    data.Options.MarkFont = previous.MarkFont;
  } else {
    // Without a selected scope, as when the dialog had no document to list scopes from, the
    // settings go to the whole document.
    const int i = dialog.Find<TComboBox>("ApplyCmbBx")->ItemIndex();
    data.Scope = i < 0 ? scWholeDocument
                       : static_cast<uint8_t>(
                             reinterpret_cast<intptr_t>(dialog.Find<TComboBox>("ApplyCmbBx")->Items().Objects(i)));
  }
  return dialog.Result;
}

bool ExecuteConvertNotesDialog(TDoc& doc) {
  TConvertNotesForm dialog(nullptr, doc);
  if (dialog.ShowModal() != mrOk) return false;
  std::vector<TField*> notes = dialog.NotesToConvert();
  if (notes.empty()) return false;
  // The operation gets the list but not the choice made in the dialog. The list is a local, so it
  // is valid only during this call.
  DocState(doc).DoDataOperation(ocConvertNotes, &notes);
  return true;
}
