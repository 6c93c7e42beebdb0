/*
 * Runs the modal options dialog over a private copy of the option set and, on OK, carries that
 * copy into the live options. UpdatePage writes the copy into the controls; a change in a control
 * goes through ControlChange, which reads the controls back into the copy and calls UpdatePage
 * again, with FFilling stopping the loop. Favourite fonts, optional message states and default
 * templates are kept beside the copy, so ApplyEditedOptions and Finish deal with them separately.
 * ShowOptionsDialog fixes the order: copy, modal loop, apply or revert, finish the templates, then
 * the follow-up work on open documents once the form is gone. Loading a settings file takes
 * another route: it replaces the file on disk, ends the dialog as cancelled and asks for a
 * restart.
 */
#include "ui/dialogs/options/OptionsDialog.h"

#include <algorithm>
#include <filesystem>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/Processes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/options/GuiColorPicker.h"
#include "ui/dialogs/options/OptionsMorePages.h"
#include "ui/dialogs/options/OptionsTable.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/SmallSettingsDialogs.h"

namespace {

constexpr uint32_t kFontHelp = 9000, kParHelp = 10000;
// "Edit" "ColH": collapsible headings disabled.
constexpr int32_t kHeadingsDisabled = 2;
// "FlagsDOn": the new-document view mode follows the last active document.
constexpr uint32_t kViewModeOfLastDoc[2] = {1u << 4, 1u << 5};
// A bit of the word GeneralFlagsDOff. ControlChange passes over it in a portable copy, where the
// tick on screen is forced and says nothing about the stored option.
constexpr uint32_t kNoTrashBit = 1u << 15;
// The view modes of the list, by their number in the options (0 Print
// Layout, 1 Draft, 2 Draft wrapped); the last item stands for the bit.
constexpr int kViewModeItem[3] = {2, 0, 1};
// In twips, 1440 to the inch, so the limit is 11 inches.
constexpr uint32_t kMaxMarginBell = 15840;

// A page number from the page table, not a row of the category list.
int gLastPage = 0;
// Not owned. While it is null, OptionsDialogHost hands out a host that does nothing.
TOptionsDialogHost* gHost = nullptr;

KST_SEAM("OptionsDialogHost", [] { return !gHost; });

// Turns a page number into its row in the category list. An unknown number gives -1, which the
// callers raise to 0 so that the first page is shown.
int PageRow(int page) {
  const auto pages = OptionPages();
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].Index == page) return static_cast<int>(i);
  return -1;
}

// The bit number must be below 32; a larger shift of a 32-bit word is undefined.
bool BitSet(uint32_t word, uint8_t bit) { return (word >> bit) & 1u; }
void PutBit(uint32_t& word, uint8_t bit, bool on) { word = on ? word | (1u << bit) : word & ~(1u << bit); }

}  // namespace

// Only the pointer is kept, so the host must stay alive until it is replaced or reset with null.
void SetOptionsDialogHost(TOptionsDialogHost* host) { gHost = host; }

// Returns a usable host even when none is set, so callers need no null test.
TOptionsDialogHost& OptionsDialogHost() {
  static TOptionsDialogHost none;
  return gHost ? *gHost : none;
}

int LastOptionsPage() { return gLastPage; }

// ---------------------------------------------------------------- the form

TOptionsForm6::TOptionsForm6(TComponent* owner, TGlobalDynamicOptions& edit, int page)
    : TStdDlgForm(owner, (TGUIColorPalComboBox::Register(), DialogFormChain("TOptionsForm6"))), FEdit(edit) {
  // The base initializer above registers the colour box class before the form chain is handed
  // over; the comma operator guarantees that order.
  SetHelpContext(kOptionsHelpContext);
  // Controls are found by component name, so a name changed in the form must be changed here too.
  FCategories = FormPart<TListBox>(this, "CategoryLstBx");
  FMeasure = FormPart<TComboBox>(this, "MeasureCmbBx");
  FHistories = FormPart<TUpDownEdit>(this, "HistEdt");
  FUserName = FormPart<TEdit>(this, "UserNameEdt");
  FFieldShading = FormPart<TComboBox>(this, "FldShadingCmbBx");
  FViewKind = FormPart<TComboBox>(this, "ViewModeKindCmbBx");
  FViewMode = FormPart<TComboBox>(this, "ViewModeCmbBx");
  FColH = FormPart<TComboBox>(this, "ColHCmbBx");
  FMarginBell = FormPart<TUpDownEdit>(this, "MargBellEdt");
  FLinkColor = FormPart<TColorPalComboBox>(this, "HLinkColorCmbBx");
  FLinkUnderline = FormPart<TCheckBox>(this, "HLinkULineChkBx");
  FDefaultsFor = FormPart<TComboBox>(this, "DefaultsCmbBx");

  FMeasure->Clear();
  // The item index is stored directly as the Measurements value, so the order of these text ids
  // has to match the numbering of the units.
  for (uint16_t id = txtUnitCentimeters; id <= txtUnitMillimeters; ++id) FMeasure->AddItem(Txt(id));
  FHistories->Min = 0;
  FHistories->Max = 30;
  FHistories->SetMaxLength(2);
  FMarginBell->UseMeasurementUnitTail();
  FMarginBell->Min = 0;
  FMarginBell->Max = ToCurrentUnit(kMaxMarginBell);
  // These two boxes hold no option. The first selects whose view mode is shown, the second which
  // template the default-format buttons open.
  FViewKind->SetItemIndex(0);
  FDefaultsFor->SetItemIndex(0);

  // Every control of the pages reports its changes to ControlChange.
  for (const TOptionPage& p : OptionPages()) {
    // Components are listed for the whole form, so the parent test picks those lying directly on
    // this page's panel; a control nested deeper gets no handler here.
    TPanel* panel = FormPart<TPanel>(this, p.Panel);
    for (int i = 0; i < ComponentCount(); ++i) {
      auto* c = dynamic_cast<TControl*>(Components(i));
      if (!c || c->Parent() != panel) continue;
      // The first matching type wins, so a class must be tested before any class it derives from.
      if (auto* box = dynamic_cast<TCheckBox*>(c))
        box->OnClick = [this](TControl* s) { ControlChange(s); };
      else if (auto* combo = dynamic_cast<TComboBox*>(c))
        combo->OnChange = [this](TControl* s) { ControlChange(s); };
      else if (auto* number = dynamic_cast<TValEdit*>(c))
        number->OnChange = [this](TControl* s) { ControlChange(s); };
      else if (auto* text = dynamic_cast<TEdit*>(c))
        text->OnChange = [this](TControl* s) { ControlChange(s); };
      else if (auto* button = dynamic_cast<TButton*>(c))
        button->OnClick = [this](TControl* s) { ButtonClick(s); };
    }
  }
  // Comes after the loop, so this handler replaces the general ButtonClick if the loop has set it.
  // The same holds for the file buttons below.
  TButton* books = FormPart<TButton>(this, "AddrBooksBtn");
  books->SetEnabled(OptionsDialogHost().HasAddressBookManager());
  // The host is looked up at the click, not captured, so a host set later is still the one asked.
  books->OnClick = [](TControl*) { OptionsDialogHost().ShowAddressBookManager(); };
  // One kind of file dialog here: the choice is not offered (its bit is kept).
  if (TControl* classic = Find<TControl>("ClassicDlgChkBx")) classic->SetVisible(false);
  FormPart<TButton>(this, "SaveFileBtn")->OnClick = [this](TControl*) { SaveToFile(); };
  TButton* load = FormPart<TButton>(this, "LoadFileBtn");
  load->OnClick = [this](TControl*) { LoadFromFile(); };
  load->SetEnabled(!SettingsSwitches().DontLoad);
  FCategories->OnSelect = [this](TListBox*) { UpdatePage(); };

  // The tallest page fits; the file buttons sit in the row of OK and Cancel.
  int32_t tallest = 0;
  for (const TOptionPage& p : OptionPages()) tallest = std::max(tallest, FormPart<TPanel>(this, p.Panel)->Height());
  FCategories->SetBounds(FCategories->Left(), FCategories->Top(), FCategories->Width(), tallest);
  const TDlgButtons* row = DlgButtons();
  // The height is the list's top, the tallest page and one button row with a margin above and
  // below. With top 8, page 400, button 24 and margin 8 that is 8 + 400 + 24 + 16 = 448, unless
  // the maximum form height is less.
  SetClientSize(ClientWidth(),
                std::min(FCategories->Top() + tallest + row->ButtonHeight + 2 * row->BottomMargin, GetMaxFormHeight()));
  DlgButtons()->Rebuild();
  for (const char* name : {"SaveFileBtn", "LoadFileBtn"}) {
    // The top is counted up from the client height, so this must follow SetClientSize.
    TButton* b = FormPart<TButton>(this, name);
    b->SetBounds(b->Left(), ClientHeight() - row->BottomMargin - row->ButtonHeight, b->Width(), row->ButtonHeight);
  }

  // Edited as a separate list and put into the option set only on OK.
  FFavFonts.Assign(FontManager() ? FontManager()->FavouriteFonts : FEdit.General->FavFonts);
  // A copy of the live states; the live ones stay as they are until OK.
  FOptionalMessages = OptionalMessageStates();
  // Must exist before SelectPage, whose UpdatePage also fills the controls this object looks
  // after.
  FMore = std::make_unique<TOptionsMorePages>(*this, FEdit);
  SelectPage(page);
}

// Defined here because the header only declares TOptionsMorePages, and unique_ptr needs the
// complete type to delete it.
TOptionsForm6::~TOptionsForm6() = default;

// May return null for a name the form lacks; the option loops skip such rows.
TControl* TOptionsForm6::Control(const char* name) const {
  return const_cast<TOptionsForm6*>(this)->Find<TControl>(name);
}

// Gives the page number, which may differ from the row; with no row selected it gives 0.
int TOptionsForm6::Page() const {
  const int row = FCategories->ItemIndex();
  const auto pages = OptionPages();
  return row >= 0 && row < static_cast<int>(pages.size()) ? pages[static_cast<size_t>(row)].Index : 0;
}

void TOptionsForm6::SelectPage(int page) {
  FCategories->SetItemIndex(std::max(0, PageRow(page)));
  UpdatePage();
}

// Switches panels and help context without refilling the controls. ValidateEdits relies on this: a
// full UpdatePage would replace the invalid number the user should see.
void TOptionsForm6::ShowSelectedPage() {
  const int page = Page();
  for (const TOptionPage& p : OptionPages()) FormPart<TPanel>(this, p.Panel)->SetVisible(p.Index == page);
  SetHelpContext(kOptionsHelpContext + static_cast<uint32_t>(page));
}

// Fills the controls of hidden pages too, since ControlChange later reads them all back. FFilling
// stays set meanwhile, so that change events raised by the filling do not store half-filled
// controls.
void TOptionsForm6::UpdatePage(const TControl* typing) {
  FFilling = true;
  ShowSelectedPage();

  for (const TOptionBit& row : OptionBits()) {
    TControl* c = Control(row.Control);
    if (!c) continue;
    // TickedWhenClear turns the meaning round. With the bit set and TickedWhenClear true, on is 1
    // != 1, so the box is unticked; ControlChange then computes false != true and writes the bit
    // back as 1.
    const bool on = BitSet(OptionWordIn(FEdit, row.Word), row.Bit) != row.TickedWhenClear;
    if (row.Kind == TOptionControl::FirstItemIsSet) {
      if (auto* combo = dynamic_cast<TComboBox*>(c)) combo->SetItemIndex(on ? 0 : 1);
    } else if (auto* box = dynamic_cast<TCheckBox*>(c)) {
      box->SetChecked(on);
    }
  }
  TGeneralOptions& g = *FEdit.General;
  // A portable copy never moves files to the trash: shown ticked, not changed.
  if (auto* trash = Find<TCheckBox>("NoTrashChkBx"); trash && IsPortableCopy()) {
    // After the loop above, which has just set the tick from the stored bit.
    trash->SetChecked(true);
    trash->SetEnabled(false);
  }
  // Rewriting the field being typed in would disturb the user's entry.
  if (typing != FHistories) FHistories->SetValue(g.Histories);
  // An invalid entry falls back on the stored number. If 10 is stored and the field holds
  // something invalid, the dependent boxes stay enabled.
  const bool histories = FHistories->IsValid() ? FHistories->Value() > 0 : g.Histories > 0;
  for (const char* name :
       {"RemoveObsoleteChkBx", "ClearFilesChkBx", "ClearFoldersChkBx", "ClearSearchChkBx", "ClearEbookChkBx"})
    if (TControl* c = Control(name)) c->SetEnabled(histories);
  FMeasure->SetItemIndex(std::clamp(g.Measurements, 0, 4));
  if (typing != FUserName) FUserName->SetText(Utf16ToUtf8(g.UsrName));

  FFieldShading->SetItemIndex(std::clamp(FEdit.View->FldShading, 0, 2));
  const int kind = std::max(0, FViewKind->ItemIndex());
  // The bit takes precedence over the stored mode, which is left as it is.
  if (g.FlagsDOn & kViewModeOfLastDoc[kind]) {
    FViewMode->SetItemIndex(3);
  } else {
    const int mode = kind == 0 ? FEdit.NewDocViewMode : FEdit.NewDocViewModeTxt;
    // Stored mode 1 gives kViewModeItem[1] = 0, the first item of the list. The clamp keeps an odd
    // stored value from indexing outside the table.
    FViewMode->SetItemIndex(kViewModeItem[std::clamp(mode, 0, 2)]);
  }

  FColH->SetItemIndex(std::clamp(FEdit.Edit->ColH, 0, 2));
  if (typing != FMarginBell) FMarginBell->SetValueInTwips(FEdit.Edit->MargBellArea);
  FLinkColor->SetSelectedColor(static_cast<TColor>(FEdit.Edit->HLinkColor));
  FLinkUnderline->SetChecked(FEdit.Edit->HLinkULine == 1);
  // Null only while the constructor has not yet created it.
  if (FMore) FMore->Fill(typing);
  FFilling = false;
}

// Takes over the state of all option controls, not just the sender's; the sender matters only for
// the few exceptions below. This works because UpdatePage keeps the controls equal to the copy
// between changes.
void TOptionsForm6::ControlChange(TControl* sender) {
  if (FFilling || (FMore && FMore->Busy())) return;
  TGeneralOptions& g = *FEdit.General;
  const bool portable = IsPortableCopy();
  for (const TOptionBit& row : OptionBits()) {
    TControl* c = Control(row.Control);
    if (!c || (portable && row.Word == TOptionWord::GeneralFlagsDOff && (1u << row.Bit) == kNoTrashBit)) continue;
    bool on;
    if (row.Kind == TOptionControl::FirstItemIsSet) {
      auto* combo = dynamic_cast<TComboBox*>(c);
      // A control of an unexpected type leaves its bit unchanged.
      if (!combo) continue;
      on = combo->ItemIndex() == 0;
    } else {
      auto* box = dynamic_cast<TCheckBox*>(c);
      if (!box) continue;
      on = box->Checked();
    }
    PutBit(OptionWordIn(FEdit, row.Word), row.Bit, on != row.TickedWhenClear);
  }
  // Stays set once raised, even if the box is later put back.
  if (sender == Find<TCheckBox>("FavOnlyChkBx")) FFontsChanged = true;
  // An invalid number leaves the last valid one in the copy; ValidateEdits catches it before OK or
  // saving.
  if (FHistories->IsValid()) g.Histories = FHistories->Value();
  g.Measurements = std::max(0, FMeasure->ItemIndex());
  g.UsrName = Utf8ToUtf16(FUserName->Text());

  FEdit.View->FldShading = std::max(0, FFieldShading->ItemIndex());
  // The kind box only chooses which kind the mode box shows.
  if (sender != FViewKind) {
    // When the kind box itself changes, the mode box still shows the previous kind's mode. Storing
    // it now would write one kind's mode into the other.
    const int kind = std::max(0, FViewKind->ItemIndex());
    const int item = FViewMode->ItemIndex();
    if (item == 3 || item < 0) {
      g.FlagsDOn |= kViewModeOfLastDoc[kind];
    } else {
      g.FlagsDOn &= ~kViewModeOfLastDoc[kind];
      // The inverse of the table: item 2 stands at position 0, so mode 0 is stored. Items 0 to 2
      // are all in the table, so the search finds them.
      const uint8_t mode = static_cast<uint8_t>(std::find(std::begin(kViewModeItem), std::end(kViewModeItem), item) -
                                                std::begin(kViewModeItem));
      (kind == 0 ? FEdit.NewDocViewMode : FEdit.NewDocViewModeTxt) = mode;
    }
  }

  FEdit.Edit->ColH = std::max(0, FColH->ItemIndex());
  if (FMarginBell->IsValid()) FEdit.Edit->MargBellArea = FMarginBell->GetValueInTwips();
  FEdit.Edit->HLinkColor = static_cast<uint32_t>(FLinkColor->SelectedColor());
  FEdit.Edit->HLinkULine = FLinkUnderline->Checked() ? 1 : 0;
  FMore->Take(sender);
  // Refills so that dependent controls follow, while the sender is spared if it is a field being
  // typed in.
  UpdatePage(sender);
}

void TOptionsForm6::ButtonClick(TControl* sender) {
  const std::string& name = sender->Name;
  // The empty branch means the other pages' object has handled the button.
  if (FMore->ButtonClick(sender)) {
  } else if (name == "DocFmtsBtn") {
    ShowDocFormatsDialog(FEdit.DefDocTemplates);
  } else if (name == "OptMsgBtn") {
    ShowOptionalMessagesDialog(FOptionalMessages);
  } else if (name == "DefZoomBtn") {
    ShowDefaultZoomDialog(FEdit.View->DefZoom);
  } else if (name == "FontSizesBtn") {
    if (ShowFontSizesDialog(FEdit.General->FontSizes)) FFontsChanged = true;
  } else if (name == "FavFontsBtn") {
    TStringList all;
    if (TFontManager* fm = FontManager()) {
      // Every installed font is offered, not only the favourites.
      const bool only = fm->ListFavouritesOnly;
      // The flag belongs to the shared font manager, so it is put back as soon as the list is
      // filled.
      fm->ListFavouritesOnly = false;
      fm->FillFontList(all);
      fm->ListFavouritesOnly = only;
    }
    TStringList fonts;
    // The list editor works on a copy, so cancelling it leaves FFavFonts unchanged.
    fonts.Assign(FFavFonts);
    if (TStrLstEditForm::Execute(fonts, &all, Txt(txtFavoriteFontsCaption), Txt(txtFavoriteFontsLabel), 0, false)) {
      FFavFonts.Assign(fonts);
      FFontsChanged = true;
    }
  } else if (name == "FontFmtBtn") {
    DefaultFormatClick(cmdFontFormat);
  } else if (name == "ParFmtBtn") {
    DefaultFormatClick(cmdParFormat);
  } else if (name == "PageFmtBtn") {
    DefaultFormatClick(cmdPageSettings);
  }
  // No control is spared here, so an invalid number still standing in an edit is replaced by the
  // stored one.
  UpdatePage();
}

// Stops at the first invalid number, in the order of pages 0, 2 and 3. Needed before OK and before
// saving, because the copy then still holds the last valid number, not what the screen shows.
bool TOptionsForm6::ValidateEdits() {
  // The page of an invalid number is shown with the number as typed.
  for (auto [edit, page] : {std::pair<TUpDownEdit*, int>{FHistories, 0}, {FMarginBell, 2}}) {
    if (edit->IsValid()) continue;
    FCategories->SetItemIndex(std::max(0, PageRow(page)));
    ShowSelectedPage();
    return edit->Validate();
  }
  if (!FMore->SafeguardValid()) {
    FCategories->SetItemIndex(std::max(0, PageRow(3)));
    ShowSelectedPage();
    return FMore->SafeguardEdit()->Validate();
  }
  return true;
}

void TOptionsForm6::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class has already set the result; mrNone takes it back and keeps the dialog open.
  // Cancel is not validated.
  if (ModalResult() == mrOk && !ValidateEdits()) SetModalResult(mrNone);
}

// ---------------------------------------------------------------- default templates

TDoc* TOptionsForm6::OpenTemplate(int kind) {
  TTemplateEdit& t = FTemplates[kind];
  // Opened once per kind and reused, so successive format changes collect in one document. A
  // failed load leaves null, and the next click tries again.
  if (t.Doc) return t.Doc;
  int32_t format = kind == 1 ? dfPlainText : FEdit.DefDocTemplates.DefDocFmt;
  // Kind 0 means formatted documents. If the default format is plain text, RTF stands in, so that
  // this kind does not open the plain text template of kind 1.
  if (kind == 0 && format == dfPlainText) format = dfRtf;
  const std::string path = TemplatePath(TemplateNameOf(FEdit.DefDocTemplates, format));
  if (!FileExists(path)) {
    ErrorMsg(::Format(Txt(txtCannotOpenFile), {path}));
    return nullptr;
  }
  t.Doc = LoadTemplateDocument(path);
  // Finish undoes back to this position on Cancel.
  if (t.Doc) t.UndoIndex = DocUndo(*t.Doc).UndoIndex;
  return t.Doc;
}

void TOptionsForm6::DefaultFormatClick(int32_t command) {
  const int kind = std::clamp(FDefaultsFor->ItemIndex(), 0, 1);
  TDoc* doc = OpenTemplate(kind);
  if (!doc) return;
  TTextRange range;
  DocText(*doc).GetMainTextRange(range);
  bool changed = false;
  if (command == cmdFontFormat) {
    // The dialog starts from the format at the very beginning, but its result is applied to the
    // whole main text.
    TCharFormat format = DocFormats(*doc).GetCharFormatAt(TTextPos{0, 0});
    if (ExecuteFontFormatDialog(format, 0, kFontHelp)) {
      DocState(*doc).DoOperation(ocFormatFont, nullptr, &range, &format, nullptr, nullptr);
      changed = true;
    }
  } else if (command == cmdParFormat) {
    TParFormat format{};
    TTextRange first = range;
    // An empty range at the start reads the first paragraph's format; the full range is used when
    // applying.
    first.End = first.Start;
    DocFormats(*doc).GetSelParFormat(nullptr, first, format);
    if (ExecuteParFormatDialog(format, 0, kParHelp)) {
      DocState(*doc).DoOperation(ocFormatParagraphs, nullptr, &range, &format, nullptr, nullptr);
      changed = true;
    }
  } else if (command == cmdPageSettings) {
    TPageParams params = DocSections(*doc).GetCaretPageParams();
    uint8_t scope = scWholeDocument;
    if (ExecutePageSettingsDialog(doc, params, scope, pscDefaults)) {
      changed = DocFormats(*doc).ApplySectionFormat(scWholeDocument, nullptr, &params, 0);
    }
  }
  // Only ever raised, so cancelling a later format dialog does not lose an earlier change.
  if (changed) FTemplates[kind].Changed = true;
}

void TOptionsForm6::Finish(bool ok) {
  for (TTemplateEdit& t : FTemplates) {
    if (!t.Doc) continue;
    if (t.Changed) {
      if (ok) {
        (void)DocFiles(*t.Doc).Save();
      } else if (GetDocDispatcher().IsOpen(t.Doc)) {
        // Matters for a template that is also open in the program. With position 4 stored and 6
        // now, it undoes until 4 is reached; the break ends the loop if an undo does not move the
        // position.
        while (DocUndo(*t.Doc).UndoIndex > t.UndoIndex) {
          const int32_t before = DocUndo(*t.Doc).UndoIndex;
          DocUndo(*t.Doc).Undo();
          if (DocUndo(*t.Doc).UndoIndex == before) break;
        }
        // Otherwise Redo could bring the cancelled changes back.
        DocUndo(*t.Doc).ClearRedoList();
      }
    }
    FreeTemplateDocument(t.Doc);
    t.Doc = nullptr;
  }
}

// ---------------------------------------------------------------- settings files

void TOptionsForm6::SaveToFile() {
  if (!ValidateEdits()) return;
  TSaveDialog dialog(nullptr);
  dialog.Title = Txt(txtSaveSettingsTitle);
  dialog.Filter = Txt(txtIniFilesFilter);
  dialog.Options |= ofOverwritePrompt;
  if (!dialog.Execute()) return;
  const std::string path = Utf16ToUtf8(dialog.FileName);
  std::array<uint8_t, 49> live = OptionalMessageStates();
  // WriteSettingsFile receives no message states, so the edited ones take the live place for the
  // duration of the call.
  OptionalMessageStates() = FOptionalMessages;
  std::string error;
  const bool written = WriteSettingsFile(FEdit, path, &error);
  OptionalMessageStates() = live;
  if (!written) ErrorMsg(::Format(Txt(txtErrorWritingFile), {path}));
}

void TOptionsForm6::LoadFromFile() {
  TOpenDialog dialog(nullptr);
  dialog.Title = Txt(txtLoadSettingsTitle);
  dialog.Filter = Txt(txtIniFilesFilter);
  dialog.Options |= ofFileMustExist;
  if (!dialog.Execute()) return;
  const std::string path = Utf16ToUtf8(dialog.FileName);
  if (ShowMessageBoxFmt(Txt(txtLoadSettingsConfirm), path, mkConfirm, mbYesNo) != idYes) return;
  const std::string target = SettingsFilePath();
  switch (ReplaceSettingsFile(path, target)) {
    // On either failure the dialog stays open and no restart is scheduled.
    case TSettingsReplace::NotSettings: ErrorMsg(::Format(Txt(txtNotSettingsFile), {path})); return;
    case TSettingsReplace::WriteFailed: ErrorMsg(::Format(Txt(txtErrorWritingFile), {target})); return;
    case TSettingsReplace::Replaced: break;
  }
  ScheduleRestart();
  // The file just copied must not be overwritten at exit.
  SettingsSwitches().DontSave = true;
  FRestart = true;
  // Cancel, so that ShowOptionsDialog does not apply and save the edit copy over the file just put
  // in place. FRestart carries the request to close the main window.
  SetModalResult(mrCancel);
}

TSettingsReplace ReplaceSettingsFile(const std::string& source, const std::string& target) {
  // Settings files are small; anything larger is not one.
  constexpr int64_t kMaxSettingsFile = 64 << 20;
  const int64_t size = GetFileSizeByName(source);
  // Exactly 64 MiB is still accepted; an empty file is not.
  if (size <= 0 || size > kMaxSettingsFile) return TSettingsReplace::NotSettings;
  {
    // The inner block ends the reader's life before the file is opened again for copying.
    TIniFile ini(source, TIniFile::imRead);
    // One key in the General section is enough to count as a settings file.
    if (ini.SectionKeys("General").empty()) return TSettingsReplace::NotSettings;
  }
  try {
    // Others may not write to the source while it is read. The whole content is in memory before
    // the target is touched.
    TFileStream in(source, fmOpenRead | fmShareDenyWrite);
    std::string bytes(static_cast<size_t>(in.Size()), '\0');
    in.ReadBuffer(bytes.data(), bytes.size());
    SaveFileAtomically(target, bytes.data(), bytes.size());
  } catch (const Exception&) {
    // A failure to open or read the source ends here too.
    return TSettingsReplace::WriteFailed;
  }
  return TSettingsReplace::Replaced;
}

// ---------------------------------------------------------------- running the dialog

namespace {

// The view page's bits that change how pages are placed and drawn.
bool ViewLayoutChanged(const TGlobalDynamicOptions& edit) {
  // Compares the copy with the live set, so it must run before the copy is taken over. The
  // full-screen word is left out because ApplyEditedOptions reports it separately.
  for (const TOptionBit& row : OptionBits()) {
    if (row.Page != 1 || row.Word == TOptionWord::ViewFullScreen) continue;
    const uint32_t before = OptionWordIn(LiveOptions(), row.Word);
    const uint32_t after = OptionWordIn(const_cast<TGlobalDynamicOptions&>(edit), row.Word);
    // The exclusive or leaves the differing bits: 6 against 4 gives 2, so only a row for bit 1
    // reports a change.
    if (BitSet(before ^ after, row.Bit)) return true;
  }
  return edit.View->FldShading != ViewOptions.FldShading;
}

void ExpandCollapsedHeadings() {
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) {
    for (int guard = 0; guard < 1000; ++guard) {
      // Computed afresh after each toggle, since opening one heading alters the ranges. The
      // heading is the paragraph before the range: a range starting at 5 belongs to paragraph 4.
      // The guard ends the loop if toggling does not empty the list.
      const TCollapsedRanges ranges = ComputeCollapsedRanges(*doc);
      if (ranges.empty()) break;
      ToggleCollapsedHeading(*doc, ranges.front().first - 1);
    }
  }
}

// OK: the edit copy becomes the live set and the program follows it.
TOptionsChanges ApplyEditedOptions(TOptionsForm6& form) {
  TGlobalDynamicOptions& e = form.Edit();
  TOptionsChanges c;
  // With no format left nothing could be copied: all four are put back.
  if ((e.Edit->ClipFmts & 15) == 15) e.Edit->ClipFmts = 0;
  const bool wasDisabled = EditOptions.ColH == kHeadingsDisabled, disabled = e.Edit->ColH == kHeadingsDisabled;
  // Set only when switching off, whereas the relayout below is needed in both directions.
  c.HeadingsDisabled = disabled && !wasDisabled;
  c.ApostropheChanged = ((GeneralOptions.FlagsDOff ^ e.General->FlagsDOff) & 1) != 0;
  c.Relayout = wasDisabled != disabled || EditOptions.PrefCurPos != e.Edit->PrefCurPos || c.ApostropheChanged ||
               ViewLayoutChanged(e);
  c.FullScreenChanged = OptionsDialogHost().IsFullScreen() && ViewOptions.FS_GUI != e.View->FS_GUI;
  c.FontsChanged = form.FontsChanged();
  c.Relayout = c.Relayout || form.More().JustificationChanged();
  // Fast navigation switched off: its marks go.
  const bool fastNavigationOff = !(EditOptions.Flags & 0x100000) && (e.Edit->Flags & 0x100000);
  c.SpellingChanged = GeneralOptions.SCFlags != e.General->SCFlags || GeneralOptions.SCUL != e.General->SCUL ||
                      form.More().ColorsChanged();
  // The separately edited lists go in first, so that the copy below takes the fonts along.
  e.General->FavFonts.Assign(form.FavoriteFonts());
  OptionalMessageStates() = form.OptionalMessages();
  // From here on the old values are gone. The comparisons above must stay before this line, and
  // the steps that make the program follow the new options after it.
  CopyOptionsSet(e, LiveOptions());
  if (fastNavigationOff) GetDocDispatcher().ClearNavigationMarks();
  if (TFontManager* fm = FontManager()) fm->ApplySettings();
  ApplySettingsToUi();
  SetApostropheIsDelimiter(2);
  OptionsDialogHost().OptionsApplied(c);
  SaveSettingsAndDictionaries();
  return c;
}

}  // namespace

bool ShowOptionsDialog(int page) {
  TGlobalDynamicOptions edit;
  // The form keeps a reference to this local copy, which therefore has to outlive it.
  CopyOptionsSet(LiveOptions(), edit);
  TOptionsDialogHost& host = OptionsDialogHost();
  host.SetDialogOpen(true);
  host.BeginSpellFilesBackup();
  bool ok = false, restart = false;
  TOptionsChanges changes;
  try {
    TOptionsForm6 form(nullptr, edit, page);
    ok = form.ShowModal() == mrOk;
    // The argument decides the backup's fate: true drops it, false gives the old spelling files
    // back.
    host.EndSpellFilesBackup(ok);
    // The colour picker holds back a slider change for up to 200 ms, so it is closed before the
    // options are applied or reverted, not after.
    form.More().ClosePicker();
    if (ok)
      changes = ApplyEditedOptions(form);
    else
      form.More().Revert();
    form.Finish(ok);
    gLastPage = form.Page();
    // AfterOk is asked only after OK. A loaded settings file requests the restart although the
    // dialog ended with Cancel.
    restart = form.RestartAfterClose() || (ok && form.More().AfterOk());
  } catch (...) {
    // An exception counts as Cancel for the spelling files. If it comes after the normal call
    // above, the host gets a second one.
    host.EndSpellFilesBackup(false);
    host.SetDialogOpen(false);
    throw;
  }
  host.SetDialogOpen(false);
  // Before the relayout, so that the reopened paragraphs are included in it. On Cancel the changes
  // keep their false defaults and neither step runs.
  if (changes.HeadingsDisabled) ExpandCollapsedHeadings();
  if (changes.Relayout) GetDocDispatcher().RefreshAllLayouts();
  GetMainWindowService().MarkUiDirty();
  if (restart)
    if (TForm* main = GetMainWindowService().GetMainForm()) main->Close();
  // Also false after a settings file was loaded, even though the program is about to restart.
  return ok;
}
