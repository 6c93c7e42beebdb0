/*
 * Moves the values of the less simple Options controls between the form and the edit copy, and
 * previews some of them live. The constructor finds the controls, takes a snapshot of the current
 * state and attaches the events. From then on Fill writes the controls and Take reads them back,
 * with FFilling keeping the first from triggering the second. Colours, spelling underline and text
 * rendering act at once, so Revert has to restore them from the snapshot. Folder, language and
 * scale wait in FFolder, FLanguage and FScale until AfterOk compares them with the saved values
 * and offers a restart.
 */
#include "ui/dialogs/options/OptionsMorePages.h"

#include <algorithm>
#include <cstdio>

#include "document/layout/render/Direct2D.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/List.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/Processes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SysData.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/options/DocColorItems.h"
#include "ui/dialogs/options/GuiColorPicker.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/settings/CaretOptionsDialog.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"
#include "ui/dialogs/settings/PlainTextFilesDialog.h"

namespace {

// An index into this table is not a row of the language box: rows go through LanguagesByName. The
// empty code of English also tells LanguageChosen that no pack file is needed.
constexpr TInterfaceLanguage kLanguages[InterfaceLanguageCount] = {
    {"de", "Deutsch"},
    {"", "English"},
    {"es", "Español"},
    {"fr", "Français"},
    {"pl", "Polski"},
    {"zh", "简体中文 (Simplified Chinese)"},
    {"zht", "繁體中文 (Traditional Chinese)"},
};

// "SCFlags": spelling as you type; bit 5 is always set.
constexpr uint32_t scAsYouType = 0x80, scUnderline = 0x100, scAlwaysOn = 0x20;
// [Edit] "Flags": Vizav Eriz on, and switched off together with spelling.
constexpr uint32_t efVizavEriz = 0x1000, efVizavErizOffWithSpelling = 0x2000;
constexpr uint8_t omDisableWithVizavEriz = 33, omAlsoEnableVizavEriz = 34;
// "FlagsDOn" bit 20 adjusts text colours to the background, "FlagsDOff"
// bit 19 makes them black or white.
constexpr uint32_t kAdjustTextColors = 1u << 20, kBlackOrWhite = 1u << 19;
// "FlagsDOn" bits 0 and 1: the two justification options.
constexpr uint32_t kJustifyBits = 3;
// These give 11 rows, 100% to 150%. Fill and Take convert between percent and row with the same
// three numbers, so row 3 is 100 + 3 * 5 = 115%.
constexpr int32_t kMinScale = 100, kMaxScale = 150, kScaleStep = 5;
// SCUL packs two values: the colour in the low 24 bits and the boldness, 0 to 4, in the top byte.
// Boldness 2 with colour 0x0000FF is 0x020000FF.
constexpr uint32_t kUnderlineColorMask = 0xFFFFFF;
// "Flags" bit 17: a newer pack of the interface language is to be fetched.
constexpr uint32_t kNewerLangPackFlag = 0x20000;

// The black or white bit counts only while adjusting is on: with bit 20 clear the level is 0
// whatever bit 19 holds. Bit 20 alone gives 1, both bits give 2.
uint8_t BlendLevel(const TGeneralOptions& g) {
  return !(g.FlagsDOn & kAdjustTextColors) ? 0 : (g.FlagsDOff & kBlackOrWhite) ? 2 : 1;
}

// The reference leads into the live mode, not into the edit copy, so a write through it changes
// the colours in use. That is why FSavedModes is needed for Cancel.
TColorMode& EditedMode() { return LiveColorMode(CurrentColorModeIndex()); }

// Interface languages sorted by name, as the box lists them.
std::vector<int> LanguagesByName() {
  // Element r of the result is the kLanguages index shown in row r. The table is constant, so
  // repeated calls give the same order and a row number stays meaningful between them.
  std::vector<int> order(InterfaceLanguageCount);
  for (int i = 0; i < InterfaceLanguageCount; ++i) order[static_cast<size_t>(i)] = i;
  // Names compare byte by byte, not by locale: "English" comes before "Español" because n is below
  // s, and the Chinese names follow the Latin ones.
  std::sort(order.begin(), order.end(),
            [](int a, int b) { return std::string(kLanguages[a].Name) < std::string(kLanguages[b].Name); });
  return order;
}

// English may be written as an empty code or as "en" in any case, and both normalize to empty.
// Other codes differ only by more than ASCII case: "ZH" equals "zh", but "zht" does not.
bool SameLanguage(const std::string& a, const std::string& b) {
  auto norm = [](const std::string& c) { return SameText(c, "en") ? std::string() : LowerCaseAscii(c); };
  return norm(a) == norm(b);
}

}  // namespace

// An index out of range is clamped rather than refused: -1 gives the first entry and 7 the last.
const TInterfaceLanguage& InterfaceLanguage(int index) {
  return kLanguages[std::clamp(index, 0, InterfaceLanguageCount - 1)];
}

// Both references are kept, so the form and the edit copy must outlive this object. The snapshot
// is taken before any handler is attached, so that no preview can get into it.
TOptionsMorePages::TOptionsMorePages(TOptionsForm6& form, TGlobalDynamicOptions& edit)
    : FForm(form), FEdit(edit), FPresetNames(std::make_unique<TStringList>()) {
  // The control type is deduced from the field passed in. A missing control throws here with its
  // name, which lets the other methods use these fields without null checks.
  auto part = [&form]<class T>(T*& field, const char* name) {
    field = form.Find<T>(name);
    if (!field) throw Exception(std::string("Options form part missing: ") + name);
  };
  part(FFolderEdit, "UserFolderEdt");
  part(FSafeguardBox, "SafeguardChkBx");
  part(FSafeguard, "SafeguardEdt");
  part(FMode, "ColorModeCmbBx");
  part(FAutoMode, "AutoModeChkBx");
  part(FGuiColor, "GuiColorCmbBx");
  part(FPreset, "PresetCmbBx");
  part(FItems, "DocColorsLstBx");
  part(FItemColor, "DocColorCmbBx");
  part(FRestore, "RestoreColorsBtn");
  part(FSpellAsYouType, "SpellAsYouTypeChkBx");
  part(FBoldness, "ULBoldBar");
  part(FUnderlineColor, "ULColorCmbBx");
  part(FLanguageBox, "LanguageCmbBx");
  part(FScaleBox, "ScaleCmbBx");
  part(FRender, "RenderCmbBx");
  part(FAccels, "AccelsCmbBx");
  const char* positions[4] = {"CurPosTopBtn", "CurPosMiddleBtn", "CurPosBottomBtn", "CurPosAnyBtn"};
  for (int i = 0; i < 4; ++i) part(FCurPos[i], positions[i]);

  const TGeneralOptions& g = *FEdit.General;
  // Colour edits go straight into the live modes, so this copy is the one Revert hands back.
  FSavedModes = CopyColorModesForEditing();
  if (TOptionsHolder* h = GetOptionsHolder()) FSavedBlend = h->ShadingBlendLevel;
  // Read from GeneralOptions rather than from the edit copy, because the underline preview
  // overwrites the value there.
  FSavedSCUL = GeneralOptions.SCUL;
  FSavedRender = g.TxtRender;
  FSavedJustify = g.FlagsDOn & kJustifyBits;
  // With system data present this is the requested folder, where empty stands for the default one.
  // Without it the folder in use serves as the starting value.
  FSavedFolder = FFolder = GetSysData() ? GetSysData()->ReadTag(sdRequestedFolder) : UserDataFolder();
  FSavedLanguage = FLanguage = InterfaceLanguageCode();
  FSavedScale = FScale = GetUiScalePercent();

  // Load/Save.
  FSafeguard->Min = 0;
  FSafeguard->Max = 120;
  FSafeguard->SetMaxLength(3);
  if (IsPortableCopy()) form.Find<TButton>("BrowseBtn")->SetEnabled(false);

  // Colors.  This toolkit cannot tell whether the desktop prefers dark
  // applications, so the automatic switch is not offered (its flag is kept).
  FAutoMode->SetVisible(false);
  if (TControl* l = form.Find<TControl>("AutoMode2Lbl")) l->SetVisible(false);
  // The call yields the schemes and their names in the same order, so a row of the preset box is
  // also the index into FPresets. Sorting one of them alone would apply the wrong scheme.
  FPresets = BuildColorSchemeList(*FPresetNames);
  for (int i = 0; i < FPresetNames->Count(); ++i) FPreset->AddItem(FPresetNames->Strings(i));
  FItems->Style = TListBoxStyle::lbOwnerDrawFixed;
  // The rows get empty strings because DrawColorItem supplies both swatch and caption. The loop
  // just makes one row for each of the 15 entries in DocColorItemOrder.
  for (int32_t slot : DocColorItemOrder) {
    (void)slot;
    FItems->AddItem("");
  }
  FItems->SetItemIndex(0);
  FItems->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) {
    DrawColorItem(index, rect, state);
  };
  // The selected row decides which slot FItemColor shows and edits, so the page has to be
  // refreshed after a new selection.
  FItems->OnSelect = [this](TListBox*) { FForm.UpdatePage(); };
  TColorPal* pal = FItemColor->Palette();
  // Entry 0 of the palette stands for "no colour of its own": Take stores clAutomatic as NotSet,
  // and Fill translates NotSet back.
  pal->ShowSpecial[0] = true;
  pal->SpecialColors[0] = clAutomatic;
  pal->SpecialCaptions[0] = Txt(txtSystemColor);
  // The built-in colours are copied over the live mode in place. The page is refreshed last so
  // that the preset box and this button's own state are worked out from the restored colours.
  FRestore->OnClick = [this](TControl*) {
    CopyColorMode(EditedMode(), BuiltInColorMode(CurrentColorModeIndex()));
    ColorsChangedNow();
    FForm.UpdatePage();
  };

  // Spellcheck.
  FBoldness->SetParams(2, 0, 4);
  FBoldness->OnChange = [this](TControl* s) { FForm.ControlChange(s); };
  TButton* dictionaries = form.Find<TButton>("DictionariesBtn");
  dictionaries->SetEnabled(OptionsDialogHost().HasSpellcheckersDialog());
  dictionaries->OnClick = [](TControl*) { OptionsDialogHost().EditSpellcheckers(); };

  // Accessibility.
  if (LanguageTestMode()) {
    FLanguageBox->AddItem(Txt(txtInterfaceInTestMode));
    FLanguageBox->SetEnabled(false);
  } else {
    for (int i : LanguagesByName()) FLanguageBox->AddItem(kLanguages[i].Name);
  }
  for (int32_t s = kMinScale; s <= kMaxScale; s += kScaleStep) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", s);
    FScaleBox->AddItem(text);
  }
  // Without the glyph-run renderer only the three whole-pixel choices remain.
  if (!Direct2DAvailable())
    while (FRender->Count() > 3) {
      // Each pass copies the rows, drops the last and puts the list back, until three are left.
      // Fill clamps TxtRender to the rows that remain, so a stored value beyond them shows as the
      // last one.
      TStringList items;
      items.Assign(FRender->Items());
      items.Delete(items.Count() - 1);
      FRender->SetItems(items);
    }
  for (TRadioButton* b : FCurPos) b->OnClick = [this](TControl* s) { FForm.ControlChange(s); };
}

TOptionsMorePages::~TOptionsMorePages() {
  // The list owns its schemes and they are freed with it, while the names belong to FPresetNames.
  if (FPresets) FreeListAndItems(FPresets);
}

int TOptionsMorePages::CurrentMode() const { return CurrentColorModeIndex(); }

// The first equal scheme wins. A scheme edited by hand usually equals none, and the -1 then leaves
// the preset box without a selection.
int TOptionsMorePages::MatchingPreset() const {
  const TColorScheme& current = EditedMode().Scheme;
  for (int i = 0; i < FPresets->Count(); ++i)
    if (*static_cast<const TColorScheme*>(FPresets->Items(i)) == current) return i;
  return -1;
}

// Both bits are compared together, so a change from 1 to 3 counts, while ticking a box and
// unticking it again does not.
bool TOptionsMorePages::JustificationChanged() const {
  return (FEdit.General->FlagsDOn & kJustifyBits) != FSavedJustify;
}

bool TOptionsMorePages::SafeguardValid() const { return !FSafeguardBox->Checked() || FSafeguard->IsValid(); }

// ---------------------------------------------------------------- filling

void TOptionsMorePages::Fill(const TControl* typing) {
  // Setting a control may raise its change event. While this flag is on, Take returns at once, so
  // half-filled controls cannot overwrite the edit copy.
  FFilling = true;
  TGeneralOptions& g = *FEdit.General;
  TLoadSaveOptions& ls = *FEdit.LoadSave;

  // Load/Save.
  FFolderEdit->SetText(IsPortableCopy() ? UserDataFolder() : DefaultUserFolder(FFolder));
  FSafeguardBox->SetChecked(ls.AutoSave != 0);
  // Rewriting the edit during typing would replace a half-typed number, so the control being typed
  // in keeps its text. An interval of 0 means off and shows as empty.
  if (typing != FSafeguard) {
    if (ls.AutoSave != 0)
      FSafeguard->SetValue(ls.AutoSave);
    else
      FSafeguard->SetText("");
  }
  if (TControl* binary = FForm.Control("BinaryPicsChkBx")) binary->SetEnabled(FEdit.LoadSave->Flags & lsCompactRtf);

  // Colors.
  const int mode = CurrentColorModeIndex();
  // The live mode index is the source here, and the edit copy follows it.
  g.ColorMode = static_cast<uint8_t>(mode);
  FMode->SetItemIndex(mode);
  FAutoMode->SetChecked(g.ColorModeFollowsSystem != 0);
  const TColorMode& m = EditedMode();
  FGuiColor->Invalidate();
  FPreset->SetItemIndex(MatchingPreset());
  // With no row selected the index is -1, which clamps to row 0, so there is a valid slot to show.
  const int row = std::clamp(FItems->ItemIndex(), 0, 14);
  const int32_t slot = DocColorItemOrder[row];
  TColorPal* pal = FItemColor->Palette();
  // The automatic entry displays the colour the slot falls back to in the current scheme, which
  // can differ from mode to mode.
  pal->SpecialShownColors[0] = DefaultItemColor(m.Scheme, slot);
  const int32_t stored = m.Scheme.Slots[slot];
  FItemColor->SetSelectedColor(stored == TColorScheme::NotSet ? clAutomatic : static_cast<TColor>(stored));
  FRestore->SetEnabled(!ColorModesEqual(m, BuiltInColorMode(mode)));
  FItems->Invalidate();
  if (TControl* bw = FForm.Control("BlackWhiteChkBx")) bw->SetEnabled(g.FlagsDOn & kAdjustTextColors);

  // Spellcheck.
  const bool asYouType = g.SCFlags & scAsYouType;
  FSpellAsYouType->SetChecked(asYouType);
  // The underline settings need both bits: with spelling as you type off they are disabled even if
  // the underline bit is still stored.
  const bool underline = asYouType && (g.SCFlags & scUnderline);
  if (TControl* u = FForm.Control("UnderlineChkBx")) u->SetEnabled(asYouType);
  for (const char* name : {"ULBoldLbl", "ULColorLbl"})
    if (TControl* c = FForm.Control(name)) c->SetEnabled(underline);
  FBoldness->SetEnabled(underline);
  FUnderlineColor->SetEnabled(underline);
  // The top byte can hold up to 255, so it is limited to the bar's maximum: 0x020000FF gives
  // position 2, and 0x090000FF gives 4.
  FBoldness->SetPosition(static_cast<int32_t>(std::min<uint32_t>(g.SCUL >> 24, 4)));
  FUnderlineColor->SetSelectedColor(g.SCUL & kUnderlineColorMask);

  // Accessibility.
  if (!LanguageTestMode()) {
    const std::vector<int> order = LanguagesByName();
    // Stays -1, an empty selection, when the stored code matches no language in the table.
    int shown = -1;
    for (size_t i = 0; i < order.size(); ++i)
      if (SameLanguage(kLanguages[order[i]].Code, FLanguage)) shown = static_cast<int>(i);
    FLanguageBox->SetItemIndex(shown);
  } else {
    FLanguageBox->SetItemIndex(0);
  }
  // The scale is clamped before the division: 125 gives (125 - 100) / 5 = row 5, and 90 gives row
  // 0.
  FScaleBox->SetItemIndex((std::clamp(FScale, kMinScale, kMaxScale) - kMinScale) / kScaleStep);
  FRender->SetItemIndex(std::clamp(g.TxtRender, 0, FRender->Count() - 1));
  FAccels->SetItemIndex(std::clamp(g.KAccels, 0, 2));
  const int pos = std::clamp(FEdit.Edit->PrefCurPos, 0, 3);
  for (int i = 0; i < 4; ++i) FCurPos[i]->SetChecked(i == pos);
  FFilling = false;
}

// The swatch is twice as wide as high with a margin of 2 pixels: a row 20 high gives side 16 and a
// swatch of 32 by 16. The lower limit of 4 keeps a visible inside in very low rows.
void TOptionsMorePages::DrawColorItem(int index, const TRect& rect, uint32_t state) {
  if (index < 0 || index >= 15) return;
  TCanvas& c = FItems->Canvas();
  c.FillRect(rect);
  const int32_t slot = DocColorItemOrder[index];
  const int32_t side = std::max(4, rect.Height() - 4);
  const TRect swatch = Bounds(rect.Left + 2, rect.Top + 2, side * 2, side);
  // A black rectangle is filled first and the colour one pixel inside it, which leaves a black
  // frame that keeps swatches close to the background colour visible.
  c.Brush = TBrushSpec{0x000000};
  c.FillRect(swatch);
  c.Brush = TBrushSpec{EffectiveItemColor(EditedMode().Scheme, slot)};
  c.FillRect(TRect{swatch.Left + 1, swatch.Top + 1, swatch.Right - 1, swatch.Bottom - 1});
  c.Brush.Style = TBrushStyle::bsClear;
  (void)state;
  // Captions are numbered by row, not by slot: row 4 takes the fifth text although its slot is 14.
  // The texts must therefore stay in the order of DocColorItemOrder.
  c.TextOut(swatch.Right + 6, rect.Top + 1, Txt(static_cast<uint16_t>(txtDocColorAutoText + index)));
}

// ---------------------------------------------------------------- changes

void TOptionsMorePages::Take(TControl* sender) {
  // Besides Fill, an open question in SpellAsYouTypeClicked sets this flag, so changes made
  // meanwhile are ignored.
  if (FFilling) return;
  TGeneralOptions& g = *FEdit.General;
  TLoadSaveOptions& ls = *FEdit.LoadSave;

  // Load/Save: ticking the box sets 3 minutes, unticking sets 0, and a
  // valid number typed into the edit becomes the value.
  if (sender == FSafeguardBox) {
    ls.AutoSave = FSafeguardBox->Checked() ? 3 : 0;
  } else if (sender == FSafeguard && FSafeguard->IsValid() && !FSafeguard->Text().empty()) {
    ls.AutoSave = FSafeguard->Value();
  }

  // Colors.
  bool colors = false;
  if (sender == FMode && FMode->ItemIndex() >= 0) {
    // Choosing a mode by hand ends following the system, which could otherwise override the
    // choice.
    g.ColorModeFollowsSystem = 0;
    ApplyColorMode(FMode->ItemIndex());
    colors = true;
  } else if (sender == FGuiColor) {
    // The picker changed the mode's colour in place and has settled.
    colors = true;
  } else if (sender == FPreset && FPreset->ItemIndex() >= 0) {
    // The scheme is copied by value, so later edits of single colours leave the preset itself
    // intact.
    EditedMode().Scheme = *static_cast<const TColorScheme*>(FPresets->Items(FPreset->ItemIndex()));
    colors = true;
  } else if (sender == FItemColor) {
    // The slot comes from the selected row by the same clamped lookup as in Fill, so the colour
    // goes to the item whose colour was shown.
    const int32_t slot = DocColorItemOrder[std::clamp(FItems->ItemIndex(), 0, 14)];
    const TColor c = FItemColor->SelectedColor();
    EditedMode().Scheme.Slots[slot] =
        c == clAutomatic || c == clNoColor ? TColorScheme::NotSet : static_cast<int32_t>(c & 0xFFFFFF);
    colors = true;
  } else if (sender == FForm.Control("AdjustTextChkBx") || sender == FForm.Control("BlackWhiteChkBx")) {
    // BlendLevel reads the two flag words, so the new checkbox bits must already be in the edit
    // copy at this point.
    if (TOptionsHolder* h = GetOptionsHolder()) h->ShadingBlendLevel = BlendLevel(g);
    colors = true;
  }
  g.ColorMode = static_cast<uint8_t>(CurrentColorModeIndex());
  if (colors) ColorsChangedNow();

  // Spellcheck.
  if (sender == FSpellAsYouType) SpellAsYouTypeClicked();
  // The other bits are kept and bit 5 is forced on: 0x100 with the box ticked becomes 0x100 | 0x80
  // | 0x20 = 0x1A0.
  g.SCFlags = (g.SCFlags & ~scAsYouType) | (FSpellAsYouType->Checked() ? scAsYouType : 0) | scAlwaysOn;
  const uint32_t scul = (static_cast<uint32_t>(std::clamp(FBoldness->Position(), 0, 4)) << 24) |
                        (FUnderlineColor->SelectedColor() & kUnderlineColorMask);
  // This part runs for any sender, so the comparison avoids repainting the documents when an
  // unrelated control changed.
  if (scul != g.SCUL) {
    g.SCUL = scul;
    PreviewSpellingUnderline();
  }

  // Accessibility.
  if (sender == FLanguageBox) LanguageChosen();
  if (FScaleBox->ItemIndex() >= 0) FScale = kMinScale + FScaleBox->ItemIndex() * kScaleStep;
  // The form may report the box without a real change. Comparing first spares a new layout of all
  // windows.
  if (sender == FRender && FRender->ItemIndex() >= 0 && FRender->ItemIndex() != g.TxtRender) {
    g.TxtRender = FRender->ItemIndex();
    // Applied at once: the caches measure and draw text the new way.
    SetTxtRender(g.TxtRender);
    OptionsDialogHost().RelayoutWindows();
  }
  if (FAccels->ItemIndex() >= 0) g.KAccels = FAccels->ItemIndex();
  for (int i = 0; i < 4; ++i)
    if (FCurPos[i]->Checked()) FEdit.Edit->PrefCurPos = i;
}

// Setting FColorsChanged first matters for Cancel: Revert restores colours only when it is set.
void TOptionsMorePages::ColorsChangedNow() {
  FColorsChanged = true;
  ApplyColorModeToUI();
  // The open documents show the colours while the dialog is up.
  OptionsDialogHost().RepaintDocuments();
  FGuiColor->Invalidate();
  FItems->Invalidate();
}

// Just this one value is copied to GeneralOptions ahead of OK. The flag is shared with the
// colours, so Revert also restores FSavedSCUL.
void TOptionsMorePages::PreviewSpellingUnderline() {
  FColorsChanged = true;
  GeneralOptions.SCUL = FEdit.General->SCUL;
  OptionsDialogHost().RepaintDocuments();
}

// Vizav Eriz needs spelling as you type: switching spelling off offers to
// switch it off too, and switching spelling on offers it back.
void TOptionsMorePages::SpellAsYouTypeClicked() {
  uint32_t& edit = FEdit.Edit->Flags;
  const bool ticked = FSpellAsYouType->Checked();
  // Ticking the box back below could raise a change event, and the message box lets other events
  // in. Both are kept out of Take until the answer is dealt with.
  FFilling = true;
  if (!ticked && (edit & efVizavEriz)) {
    if (ShowOptionalMessage(Txt(txtOptDisableCheckAsYouType), mkConfirm, omDisableWithVizavEriz) == idYes)
      edit = (edit & ~efVizavEriz) | efVizavErizOffWithSpelling;
    else
      FSpellAsYouType->SetChecked(true);
  } else if (ticked && !(edit & efVizavEriz) && (edit & efVizavErizOffWithSpelling)) {
    // The second bit records that Vizav Eriz went off together with spelling, so the offer is not
    // made to someone who had it off anyway. Yes clears the bit, and No keeps it for the next time
    // spelling is switched on.
    if (ShowOptionalMessage(Txt(txtOptAlsoEnableVizavEriz), mkConfirm, omAlsoEnableVizavEriz) == idYes)
      edit = (edit | efVizavEriz) & ~efVizavErizOffWithSpelling;
  }
  FFilling = false;
}

void TOptionsMorePages::LanguageChosen() {
  const int row = FLanguageBox->ItemIndex();
  if (row < 0 || LanguageTestMode()) return;
  // The row is mapped back through the same sorted order that filled the box.
  const TInterfaceLanguage& lang = kLanguages[LanguagesByName()[static_cast<size_t>(row)]];
  if (SameLanguage(lang.Code, FLanguage)) return;
  // English, or a language whose pack is already on disk, is accepted without a question.
  if (!*lang.Code || FileExists(LanguagePackPath(lang.Code))) {
    FLanguage = lang.Code;
    return;
  }
  if (ShowMessageBoxFmt(Txt(txtDownloadLanguagePack), lang.Name, mkConfirm, mbYesNo) == idYes) {
    // The pack is kept only when it matches the checksum the update list
    // publishes for it.
    GetMainWindowService().BeginProgress(0, Txt(txtDownloadingLanguagePack));
    const uint8_t result = GetDownloadService().DownloadChecked(
        "https", ProgramWebHost(), LanguagePackHostPath(lang.Code), 0, LanguagePackPath(lang.Code));
    // Progress ends before the result is looked at, so it is closed on failure too and before a
    // message box opens.
    GetMainWindowService().EndProgress(false);
    if (result == drDone) {
      FLanguage = lang.Code;
      // A newer pack asked for is here now.
      FEdit.General->Flags &= ~kNewerLangPackFlag;
      // The flag is cleared in both copies, because the pack is on disk whether the dialog ends
      // with OK or Cancel.
      GeneralOptions.Flags &= ~kNewerLangPackFlag;
      SetLanguagePackDownloadRequest(false);
      return;
    }
    if (result == drMismatch) ShowMessageBoxFmt(Txt(txtLanguagePackBadChecksum), lang.Name, mkError, mbOK);
    if (result == drNoChecksum) ShowMessageBoxFmt(Txt(txtLanguagePackNoChecksum), lang.Name, mkInformation, mbOK);
  }
  // The language stays as it was, and the box shows it again.
  const std::vector<int> order = LanguagesByName();
  for (size_t i = 0; i < order.size(); ++i)
    if (SameLanguage(kLanguages[order[i]].Code, FLanguage)) FLanguageBox->SetItemIndex(static_cast<int>(i));
}

bool TOptionsMorePages::ButtonClick(TControl* sender) {
  const std::string& name = sender->Name;
  if (name == "BrowseBtn") {
    Browse();
  } else if (name == "BackupBtn") {
    ShowBackupFilesDialog(*FEdit.LoadSave);
  } else if (name == "TxtFilesBtn") {
    ShowPlainTextFilesDialog(FEdit.LoadSave->TxtEncoding, FEdit.LoadSave->TxtLineEnd);
  } else if (name == "CaretBtn") {
    // The caret dialog works on a separate copy, so cancelling it leaves the edit copy untouched.
    TCaretOptions caret = CaretOptionsOf(*FEdit.Edit);
    if (ShowCaretOptionsDialog(caret)) SetCaretOptions(*FEdit.Edit, caret);
  } else {
    return false;
  }
  return true;
}

// Cancelling the folder dialog or failing the location check leaves FFolder as it was. The
// trailing backslash is added on both sides of the comparison so that the same folder written with
// or without it counts as equal.
void TOptionsMorePages::Browse() {
  std::string folder = DefaultUserFolder(FFolder);
  if (!BrowseForFolder(Txt(txtChooseUserFolder), folder)) return;
  if (!CheckFileLocation(folder)) return;
  // The default folder is kept as "none chosen".
  FFolder = IncludeTrailingBackslash(folder) == IncludeTrailingBackslash(DefaultUserFolder(std::string()))
                ? std::string()
                : folder;
}

// ---------------------------------------------------------------- closing

void TOptionsMorePages::ClosePicker() {
  // Flush can still apply a pending colour to the live mode. On Cancel this must come before
  // Revert, or that colour would land on top of the restored ones.
  FGuiColor->PopupForm()->Hide();
  FGuiColor->Palette()->Flush();
}

void TOptionsMorePages::Revert() {
  // Take keeps the edit copy equal to the rendering in use, so this comparison tells whether a
  // preview has to be undone.
  if (FEdit.General->TxtRender != FSavedRender) {
    SetTxtRender(FSavedRender);
    OptionsDialogHost().RelayoutWindows();
  }
  FFolder = FSavedFolder;
  FLanguage = FSavedLanguage;
  FScale = FSavedScale;
  if (FColorsChanged) {
    // The underline, contrast and modes all go back before the interface and documents are
    // refreshed, so that they are redrawn with the restored values.
    GeneralOptions.SCUL = FSavedSCUL;
    if (TOptionsHolder* h = GetOptionsHolder()) h->ShadingBlendLevel = FSavedBlend;
    ApplyEditedColorModes(FSavedModes);
    ApplyColorModeToUI();
    OptionsDialogHost().RepaintDocuments();
  }
}

// The contrast comes from GeneralOptions, not from FEdit, so the edit copy must have been taken
// over before this call.
bool TOptionsMorePages::AfterOk() {
  if (TOptionsHolder* h = GetOptionsHolder()) h->ShadingBlendLevel = BlendLevel(GeneralOptions);
  const bool folder = FFolder != FSavedFolder, scale = FScale != FSavedScale,
             language = !SameLanguage(FLanguage, FSavedLanguage);
  // The new language is set before the restart question and put back if the answer is No.
  if (language) SetInterfaceLanguageCode(FLanguage);
  if (!folder && !scale && !language) return false;
  if (!PromptRestart()) {
    // The language goes back to the one in use.
    SetInterfaceLanguageCode(CurrentLanguageCode());
    GeneralOptions.UiLang = CurrentLanguageCode();
    return false;
  }
  GeneralOptions.UiLang = FLanguage;
  // Folder and scale are written just when they changed and after a Yes. After a No, the system
  // data keeps its old values.
  if (TSysData* sd = GetSysData()) {
    if (folder) sd->WriteTag(sdRequestedFolder, FFolder);
    if (scale) sd->WriteTag(sdUiScale, std::to_string(FScale));
    (void)sd->StampAndSave();
  }
  return true;
}
