/*
 * Runs the step-by-step personalization window and applies or undoes what the user chose in it.
 * RunQuickPersonalization first saves the user's settings, then puts temporary values in force,
 * and shows the form modally. In the form, GoTo selects a step, Fill copies live settings into its
 * controls, and Change writes a control's new value to the live settings at once, then fills
 * again. A timer blinks a frame around the part being discussed, or types a sample sentence,
 * through the shared highlight bits. End either restores the saved settings or saves the font and
 * works out which spellcheckers to remove or download.
 */
#include "services/personalize/Personalize.h"

#include <algorithm>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/layout/pictures/BitmapHelpers.h"
#include "document/layout/pictures/JPEG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/PersonalizeHighlight.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/Locales.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/notifications/Notifications.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundScheme.h"
#include "services/sounds/SoundsDialog.h"
#include "services/sounds/StandardScheme.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/dialogs/options/GuiColorPicker.h"
#include "ui/dialogs/settings/CaretOptionsDialog.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/rulers/Ruler.h"

// The order is that of the rows in the language list: FillLanguages adds one row per entry and End
// reads row i as entry i. Adding, removing or moving an entry is fine as long as both go on
// walking the array from its start.
const std::array<int32_t, 30> PersonalizeLanguages{0x0402, 0x0405, 0x0406, 0x0413, 0x0409, 0x0809, 0x0425, 0x040C,
                                                   0x0407, 0x0408, 0x040E, 0x083C, 0x0410, 0x0476, 0x0426, 0x0427,
                                                   0x0414, 0x0814, 0x0415, 0x0416, 0x0816, 0x0419, 0x041A, 0x0C1A,
                                                   0x041B, 0x0424, 0x040A, 0x041D, 0x041F, 0x0422};

namespace {

constexpr int32_t kTypewriterEvent = 12000;
// "SCFlags": spelling as you type; "Edit" "Flags": Vizav Eriz.
constexpr uint32_t scAsYouType = 1u << 7, efVizavEriz = 0x1000;
// "FlagsDOff" bit 13: text typing animation; "LoadSave" "Flags" bit 4: backups.
constexpr uint32_t gfTypingAnimation = 1u << 13, lsBackups = 1u << 4;
// "PrefCurPos" 3, the caret line anywhere: ordinary scrolling, the view
// moves only as far as the caret needs.
constexpr int32_t kCaretLineAnywhere = 3;
// Documents the document bar step shows.
constexpr int kDocBarDocuments = 10;
// Help contexts of the steps (0: none).
constexpr uint32_t kHelpContexts[psCount] = {223000, 0, 223100, 0, 222100, 0, 223200, 0, 31000};
// Indexed by step id like the help contexts above, so a new step needs its entry at the same place
// in both tables.
constexpr uint16_t kTitles[psCount] = {txtPzTitleToolbars, txtPzTitleButtons, txtPzTitleDocBar,
                                       txtPzTitleAutohide, txtPzTitleBoard,   txtPzTitleColors,
                                       txtPzTitleRulers,   txtPzTitleText,    txtPzTitleBackups};
// Document bar radio tags: Embedded 0, Top 1, Bottom 2, Left 3, Right 4.
struct TNamedTag {
  const char* Name;
  uint8_t Tag;
};
// Fill compares the tag with the document bar's position, and Change adds it to cmdDocBarEmbedded
// to get the command. The five commands must therefore have consecutive ids in tag order:
// "DocBarBottomBtn" has tag 2 and runs cmdDocBarEmbedded + 2.
constexpr TNamedTag kDocBarButtons[] = {{"DocBarEmbeddedBtn", dbEmbedded},
                                        {"DocBarTopBtn", dbTop},
                                        {"DocBarBottomBtn", dbBottom},
                                        {"DocBarLeftBtn", dbLeft},
                                        {"DocBarRightBtn", dbRight}};
// The place in the array is the value stored in ButtonSize: 0 for "SmallBtn", 2 for "LargeBtn".
constexpr const char* kSizeButtons[3] = {"SmallBtn", "NormalBtn", "LargeBtn"};
constexpr const char* kBoardButtons[3] = {"BoardLeftBtn", "BoardRightBtn", "BoardBothBtn"};

// The window while it exists: Quick Personalization does not start twice.
TPersonalizeForm2* gRunning = nullptr;
uint32_t gSeed = 0;
bool gSeedSet = false;

TGeneralOptions& G() { return GeneralOptions; }

// Changes just the given bit, which matters because the flag words hold other options too.
void PutBit(uint32_t& word, uint32_t bit, bool on) { word = on ? word | bit : word & ~bit; }

// Index 0 is the horizontal ruler and 1 the vertical one. Without an options holder both count as
// hidden.
uint8_t RulerShown(int index) {
  TOptionsHolder* holder = GetOptionsHolder();
  return holder ? holder->CurrentBars[static_cast<size_t>(index)] : 0;
}

// Repaints a control and every control inside it.
void InvalidateTree(TControl* control) {
  // Callers pass panels that may not exist at the moment, so null is accepted here and not tested
  // at each call.
  if (!control) return;
  control->Invalidate();
  if (auto* parent = dynamic_cast<TWinControl*>(control))
    for (int i = 0; i < parent->ControlCount(); ++i) InvalidateTree(parent->Controls(i));
}

// Loads the scheme if that has not happened yet, so asking can change the manager's state. A file
// the user set for the event is enough by itself; after that the scheme counts, with either a
// sound for the event or typewriter sounds of its own.
bool TypewriterHasSound(TSoundManager& manager) {
  if (!manager.SchemeLoaded) manager.LoadScheme();
  if (!manager.Settings.GetOverrideFile(kTypewriterEvent).empty()) return true;
  TSoundScheme* scheme = manager.Scheme();
  return scheme && (scheme->HasEventSound(kTypewriterEvent) || scheme->TypewriterCount() > 0);
}

// The document the sample sentence types into: the active document when
// it is one the wizard opened.
TDoc* TypingDoc(const std::vector<TDoc*>& demo) {
  TDoc* active = GetActiveDoc();
  // Null when the user has switched to another document. Callers then skip their work, which keeps
  // the sample sentence out of the user's text.
  return active && std::find(demo.begin(), demo.end(), active) != demo.end() ? active : nullptr;
}

// The interface and every open document show the colours at once.
void ColorsChanged() {
  ApplyColorModeToUI();
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) DocView(*doc).Repaint();
}

// Both sides are normalized, so two codes that stand for the same proofing language match even
// when their numbers differ.
bool SameLanguage(int32_t a, int32_t b) { return NormalizeProofingLang(a) == NormalizeProofingLang(b); }

// The red frame: nested one-pixel rectangles around the highlighted
// control, in the coordinates of the control being painted.
void PaintHighlightFrame(TControl& highlighted, TControl& painted, TCanvas& canvas) {
  // The highlighted control and the painted one may have different parents, so the position goes
  // through screen coordinates.
  const TPoint at = painted.ScreenToClient(highlighted.ClientToScreen(TPoint{0, 0}));
  TRect r{at.X, at.Y, at.X + highlighted.Width(), at.Y + highlighted.Height()};
  const int32_t thickness = std::max(1, ScaleByDpi(2));
  const TBrushSpec brush = canvas.Brush;
  canvas.Brush = TBrushSpec{static_cast<TColor>(0x0000FF)};
  // A control smaller than the frame ends the loop early. With thickness 4 and a control of 20 by
  // 3, the rectangles 20 by 3 and 18 by 1 are drawn; the next would have a negative height.
  for (int32_t i = 0; i < thickness && r.Width() > 0 && r.Height() > 0; ++i) {
    canvas.FrameRect(r);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  // The canvas belongs to the control being painted, so its brush is put back for whatever it
  // draws next.
  canvas.Brush = brush;
}

}  // namespace

// Takes effect for forms created afterwards, since the constructor reads the seed. A fixed seed
// gives the same sequence of typing pauses in each run; without one the tick count is used.
void SetPersonalizeRandomSeed(uint32_t seed) {
  gSeed = seed;
  gSeedSet = true;
}

// ---------------------------------------------------------------- temporaries

struct TPersonalizeTemporaries::TSettingsHook : TSettingsClient {
  explicit TSettingsHook(TPersonalizeTemporaries& owner) : Owner(owner) {}
  // A settings save can happen while the wizard runs. The user's values return to the live options
  // for the length of the save, so that the temporary ones are not written out as if the user had
  // chosen them.
  void BeforeSettingsSaved(const std::string&, bool) override {
    Owner.PutUserValues();
    Swapped = true;
  }
  void AfterSettingsSaved() override {
    // Without a preceding swap there is nothing to turn back, and putting the wizard's values in
    // would be wrong.
    if (!Swapped) return;
    Swapped = false;
    Owner.PutWizardValues();
  }
  TPersonalizeTemporaries& Owner;
  bool Swapped = false;
};

// The initializers copy the user's values, so they must all be done before PutWizardValues in the
// body overwrites the live ones.
TPersonalizeTemporaries::TPersonalizeTemporaries()
    : FAutoSave(LoadSaveOptions.AutoSave),
      FSCFlags(GeneralOptions.SCFlags),
      FEditFlags(EditOptions.Flags),
      FNewDocViewMode(LiveOptions().NewDocViewMode),
      FPrefCurPos(EditOptions.PrefCurPos),
      FUntitled(UntitledNameCounter),
      FBackupsRunning(PendingWork(pwBackupsRunning)) {
  FHook = std::make_unique<TSettingsHook>(*this);
  RegisterSettingsClient(TSettingsSlot::General, FHook.get());
  PutWizardValues();
  // The active document shows its pages while the wizard runs.
  if (TDoc* doc = GetActiveDoc(); doc && DocView(*doc).ViewMode != vmPrintLayout) {
    // Document and mode are noted before the command changes the view; Restore needs both to go
    // back.
    FViewDoc = doc;
    FViewMode = DocView(*doc).ViewMode;
    ExecuteCommand(cmdPrintLayoutView);
  }
}

// After a normal run Restore has been called already and returns at once. When an exception leaves
// the block that holds this object, this call is the one that gives the user's values back.
TPersonalizeTemporaries::~TPersonalizeTemporaries() {
  try {
    Restore();
  } catch (...) {
    // A destructor must not throw; the values are back already.
  }
}

void TPersonalizeTemporaries::PutWizardValues() {
  LoadSaveOptions.AutoSave = 0;
  GeneralOptions.SCFlags = FSCFlags & ~scAsYouType;
  EditOptions.Flags = FEditFlags & ~efVizavEriz;
  LiveOptions().NewDocViewMode = vmPrintLayout;
  EditOptions.PrefCurPos = kCaretLineAnywhere;
  PendingWork(pwBackupsRunning) = 1;
}

// In the two flag words only the wizard's own bit comes from the saved copy; the other bits keep
// their live values. For SCFlags, a saved 0x81 and a live 0x03 give 0x83: bit 7 from the copy, the
// low bits as they are now.
void TPersonalizeTemporaries::PutUserValues() {
  LoadSaveOptions.AutoSave = FAutoSave;
  GeneralOptions.SCFlags = (GeneralOptions.SCFlags & ~scAsYouType) | (FSCFlags & scAsYouType);
  EditOptions.Flags = (EditOptions.Flags & ~efVizavEriz) | (FEditFlags & efVizavEriz);
  LiveOptions().NewDocViewMode = FNewDocViewMode;
  EditOptions.PrefCurPos = FPrefCurPos;
  PendingWork(pwBackupsRunning) = FBackupsRunning;
}

void TPersonalizeTemporaries::Restore() {
  if (!FActive) return;
  // Cleared before the work, so a second call does nothing even if the view command below throws.
  FActive = false;
  // The hook goes first: a save after this point must not bring the wizard's values back.
  UnregisterSettingsClient(FHook.get());
  PutUserValues();
  // The demonstration documents used up no untitled numbers.
  UntitledNameCounter = FUntitled;
  // IsOpen comes before any use of the pointer, because the user may have closed the document
  // meanwhile. A view that is no longer print layout was changed during the run and is left alone.
  if (FViewDoc && GetDocDispatcher().IsOpen(FViewDoc) && DocView(*FViewDoc).ViewMode == vmPrintLayout) {
    // The command acts on the target document, and another one may be active by now. The target is
    // popped on both paths, or later commands would go to this document too.
    PushCommandTargetDoc(FViewDoc);
    try {
      ExecuteCommand(FViewMode == vmDraftWrapped ? cmdDraftWrapView : cmdDraftView);
    } catch (...) {
      PopCommandTargetDoc();
      throw;
    }
    PopCommandTargetDoc();
  }
}

// ---------------------------------------------------------------- saved state

TPersonalizeSaved::TPersonalizeSaved()
    : ColorModes(CopyColorModesForEditing()),
      ToolBands(std::make_unique<TToolbarSettings>(tsToolBands)),
      Classic(std::make_unique<TToolbarSettings>(tsClassic)),
      Sounds(std::make_unique<TSoundSettings>()) {
  // The first argument is the source: live options into the copy here, and the copy into the live
  // options in Restore.
  CopyOptionsSet(LiveOptions(), Options);
  TToolbarManager& toolbars = GetToolbarManager();
  ToolBands->Assign(toolbars.ToolBandLayout());
  Classic->Assign(toolbars.ClassicLayout());
  // Without a sound manager the copy keeps its initial values, which does no harm because Restore
  // then skips the sounds as well.
  if (TSoundManager* sounds = GetSoundManager()) *Sounds = sounds->Settings;
  Rulers[0] = RulerShown(0);
  Rulers[1] = RulerShown(1);
}

TPersonalizeSaved::~TPersonalizeSaved() = default;

void TPersonalizeSaved::Restore() {
  // The rulers and the board's side through their commands, which lay the
  // windows out again.
  if ((RulerShown(0) != 0) != (Rulers[0] != 0)) ExecuteCommand(cmdHorzRuler);
  // The ruler commands toggle, so they run only when shown and saved state differ. Both are
  // compared as yes or no, not as raw bytes.
  if ((RulerShown(1) != 0) != (Rulers[1] != 0)) ExecuteCommand(cmdVertRuler);
  // The side is checked against 2 because it is added to a command id: 0, 1 and 2 select left,
  // right and both. A larger value would run some unrelated command.
  const uint8_t side = Options.View->ControlBoard[1];
  if (ViewOptions.ControlBoard[0] && ViewOptions.ControlBoard[1] != side && side <= 2)
    ExecuteCommand(cmdBoardLeft + side);
  // Comes after the commands above, which compare the state the wizard left with the saved one and
  // change the live options themselves.
  CopyOptionsSet(Options, LiveOptions());
  TToolbarManager& toolbars = GetToolbarManager();
  toolbars.ToolBandLayout().Assign(*ToolBands);
  toolbars.ClassicLayout().Assign(*Classic);
  ApplyEditedColorModes(ColorModes);
  ApplySettingsToUi();
  ColorsChanged();
  if (TSoundManager* sounds = GetSoundManager()) {
    sounds->Settings = *Sounds;
    sounds->LoadScheme();
  }
  // Rebuilding waits until options and both layouts are back, since the bars are built from them.
  RebuildToolbars();
  if (TMainForm* main = GetMainForm()) {
    main->UpdateControlBoards();
    main->UpdateDocBar();
    main->MarkUiDirty();
  }
}

// ---------------------------------------------------------------- the form

TPersonalizeForm2::TPersonalizeForm2(TComponent* owner, bool firstRun, std::unique_ptr<TPersonalizeSaved> saved)
    : TStdDlgForm(owner,
                  (TGUIColorPalComboBox::Register(), TCheckListBox::Register(), DialogFormChain("TPersonalizeForm2"))),
      FFirstRun(firstRun),
      FSaved(saved ? std::move(saved) : std::make_unique<TPersonalizeSaved>()),
      FRandom(gSeedSet ? gSeed : GetTickCount()),
      FPresetNames(std::make_unique<TStringList>()) {
  // Set as soon as the form exists and cleared in the destructor; RunQuickPersonalization refuses
  // to start while it is set.
  gRunning = this;
  FPicture = FormPart<TPaintBox>(this, "PictureBox");
  FTitle = FormPart<TPaintBox>(this, "TitleBox");
  FBack = FormPart<TButton>(this, "BackBtn");
  FMoreInfo = FormPart<TButton>(this, "MoreInfoBtn");
  FFontBox = FormPart<TComboBox>(this, "FontCmbBx");
  FSizeBox = FormPart<TComboBox>(this, "SizeCmbBx");
  FTypewriter = FormPart<TComboBox>(this, "TypewriterCmbBx");
  FColorMode = FormPart<TComboBox>(this, "ColorModeCmbBx");
  FPreset = FormPart<TComboBox>(this, "PresetCmbBx");
  FGuiColor = FormPart<TGUIColorPalComboBox>(this, "GuiColorCmbBx");
  FLanguages = FormPart<TCheckListBox>(this, "LangLstBx");

  FPicture->OnPaint = [this](TControl*) { PaintPicture(); };
  FTitle->OnPaint = [this](TControl*) { PaintTitle(); };
  FBack->SetCaption(Txt(txtPzBack));
  FBack->OnClick = [this](TControl*) { Back(); };
  FMoreInfo->OnClick = [this](TControl*) {
    // Steps with context 0 have no help page; Fill hides the button for them as well.
    if (const uint32_t context = kHelpContexts[Step()]) GetHelpService().ShowContextHelp(context);
  };
  // The Back and More Info buttons stand in the row of Next and Cancel.
  TDlgButtons* row = DlgButtons();
  const int32_t y = ClientHeight() - row->BottomMargin - row->ButtonHeight;
  if (TDlgButton* next = row->Button(dbkOK)) {
    // Back stands one spacing to the left of Next. With Next at 300, a spacing of 8 and a button
    // width of 75, it starts at 217.
    FBack->SetBounds(next->Left() - row->Spacing - row->ButtonWidth, y, row->ButtonWidth, row->ButtonHeight);
  }
  FMoreInfo->SetBounds(FMoreInfo->Left(), y, FMoreInfo->Width(), row->ButtonHeight);

  // Every control of the steps reports its changes.
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Components(i));
    // These buttons have handlers of their own. Giving them this one would send navigation through
    // Change, which handles settings.
    if (!c || c == FBack || c == FMoreInfo || dynamic_cast<TDlgButton*>(c)) continue;
    if (auto* box = dynamic_cast<TCheckBox*>(c))
      box->OnClick = [this](TControl* s) { Change(s); };
    else if (auto* radio = dynamic_cast<TRadioButton*>(c))
      radio->OnClick = [this](TControl* s) { Change(s); };
    else if (auto* combo = dynamic_cast<TComboBox*>(c))
      combo->OnChange = [this](TControl* s) { Change(s); };
    else if (auto* button = dynamic_cast<TButton*>(c))
      button->OnClick = [this](TControl* s) { Change(s); };
  }
  // The palette has its own event, so its changes are passed on under the colour box's name;
  // Change compares the sender with FGuiColor.
  FGuiColor->Palette()->OnChange = [this] { Change(FGuiColor); };
  FLanguages->OnClickCheck = [this](TCheckListBox*, int) { Change(FLanguages); };
  // This toolkit cannot tell whether the desktop prefers dark
  // applications: automatic switching is not offered.
  if (TControl* automatic = Control("AutoModeChkBx")) automatic->SetVisible(false);
  // Names and schemes come in the same order, so a row of the box is also the index into FPresets.
  // The form owns the list and frees it with its items in the destructor.
  FPresets = BuildColorSchemeList(*FPresetNames);
  for (int i = 0; i < FPresetNames->Count(); ++i) FPreset->AddItem(FPresetNames->Strings(i));

  // The template's font and size; a missing or damaged template gives the
  // built-in ones.
  const std::string name = GetDefaultTemplateName(DefaultDocumentFormat());
  const std::string path = TemplatePath(name);
  const bool exists = FileExists(path);
  FTemplate = LoadTemplateDocument(name);
  // Damaged means that a file is there but the document loaded for it is not marked as a template,
  // and is not simply one the user has open. End then does not save over that file.
  FTemplateDamaged =
      exists && FTemplate && !DocCore(*FTemplate).Mode(mfTemplateDoc) && !GetDocDispatcher().IsOpen(FTemplate);
  int32_t handle = DefaultFontHandle();
  if (FTemplate) {
    // The format at the very start of the template stands for its default font. A font handle that
    // is not registered, or a size that is undefined or not positive, leaves the built-in value in
    // place.
    const TCharFormat format = DocFormats(*FTemplate).GetCharFormatAt(TTextPos{0, 0});
    if (RegFontFromHandle(format[cpFont])) handle = format[cpFont];
    if (format[cpSize] > 0 && format[cpSize] != UndefinedProp) FStartSize = format[cpSize];
  }
  if (TRegFont* font = RegFontFromHandle(handle)) FStartFont = font->Name;
  FFont = FStartFont;
  FSize = FStartSize;
  TStringList fonts;
  if (TFontManager* fm = FontManager()) fm->FillFontList(fonts);
  for (int i = 0; i < fonts.Count(); ++i) FFontBox->AddItem(fonts[i]);
  // The template's font may be missing from the system's list. It gets a row anyway, so that
  // FillText can select it.
  if (FFontBox->Items().IndexOf(Utf16ToUtf8(FFont)) < 0) FFontBox->AddItem(Utf16ToUtf8(FFont));
  // Row 0 is 8 points and row 8 is 16 points; FillText and Change convert with the same offset of
  // 8.
  for (int points = 8; points <= 16; ++points) FSizeBox->AddItem(std::to_string(points) + " " + Txt(txtPointsTail));
  FillLanguages();

  SetTimer(Handle(), 1, PersonalizeTickMs);
  // Comes last, because showing the first step selects rows in the lists filled above.
  GoTo(0);
}

TPersonalizeForm2::~TPersonalizeForm2() {
  KillTimer(Handle(), 1);
  if (FPresets) FreeListAndItems(FPresets);
  // End normally frees the template and clears the pointer, so this is for a form destroyed
  // without End.
  if (FTemplate) FreeTemplateDocument(FTemplate);
  if (gRunning == this) gRunning = nullptr;
}

TControl* TPersonalizeForm2::Control(const char* name) const {
  return const_cast<TPersonalizeForm2*>(this)->Find<TControl>(name);
}

// Ticks each language that has a spellchecker, and selects and ticks the first row matching the
// user's own language. That row is ticked even without a spellchecker, so finishing with it
// unchanged puts the language on the download list.
void TPersonalizeForm2::FillLanguages() {
  TSpellcheckManager& spelling = GetSpellcheckManager();
  const int32_t mine = static_cast<int32_t>(UserDefaultLanguage());
  int selected = -1;
  for (size_t i = 0; i < PersonalizeLanguages.size(); ++i) {
    const int32_t language = PersonalizeLanguages[i];
    const int row = FLanguages->AddItem(LanguageName(static_cast<uint32_t>(language)));
    bool ticked = false;
    for (const auto& checker : spelling.Spellcheckers)
      if (checker && SameLanguage(checker->Language, language)) ticked = true;
    if (selected < 0 && SameLanguage(language, mine)) {
      selected = row;
      ticked = true;
    }
    FLanguages->SetChecked(row, ticked);
  }
  if (selected >= 0) FLanguages->SetItemIndex(selected);
}

// ---------------------------------------------------------------- steps

void TPersonalizeForm2::GoTo(int index) {
  index = std::clamp(index, 0, psCount - 1);
  // Both calls belong to the step being left, so they run before FStep changes: the frame is
  // repainted away and the typed sample is removed.
  ClearHighlight();
  StopTyping();
  FStep = index;
  if (Step() == psDocBar) OpenDemoDocuments(kDocBarDocuments, false);
  if (Step() == psText) {
    OpenDemoDocuments(0, true);
    FTypingPos = 0;
  }
  // Restarting the clock gives the new step a full interval before its first blink or letter.
  FLastTick = GetTickCount();
  FTypingDelay = NextTypingDelay();
  Fill();
}

void TPersonalizeForm2::Next() {
  // On the last step, index psCount - 1, Next closes the window. Both FFinish and the modal result
  // are set because RunQuickPersonalization asks for both before it treats the run as finished.
  if (FStep + 1 >= psCount) {
    FFinish = 1;
    SetModalResult(mrOk);
    return;
  }
  GoTo(FStep + 1);
}

void TPersonalizeForm2::Back() {
  if (FStep > 0) GoTo(FStep - 1);
}

// The number wanted counts all open documents, the user's included: with 3 open and 10 wanted, 7
// are added. Just the added ones enter FDemoDocs, which is the list End closes.
void TPersonalizeForm2::OpenDemoDocuments(int wanted, bool atLeastOne) {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  auto open = [&] {
    TDoc* doc = dispatcher.NewDocumentQuietly();
    if (doc) FDemoDocs.push_back(doc);
    return doc != nullptr;
  };
  // The sample sentence types into a document of the wizard's own, never
  // into one of the user's.
  std::erase_if(FDemoDocs, [&](TDoc* d) { return !dispatcher.IsOpen(d); });
  // If no document can be opened, the step goes on without typing. Otherwise the document is made
  // active, because TypingDoc accepts only an active demonstration document.
  if (atLeastOne) {
    if (FDemoDocs.empty() && !open()) return;
    dispatcher.ActivateDocument(*FDemoDocs.back());
    ApplyChosenFont(*FDemoDocs.back());
  }
  // Stops at the first failure; trying again without end would hang the window.
  while (static_cast<int>(dispatcher.OpenDocuments().size()) < wanted)
    if (!open()) break;
}

// Deletes the text as an ordinary operation, then clears the undo list and the modified state, so
// the removed sample cannot be brought back by Undo and does not count as unsaved work.
void TPersonalizeForm2::EmptyDocument(TDoc& doc) {
  DocSelection(doc).SelectAll();
  if (DocSelection(doc).HasSelection()) DocState(doc).DoDataOperation(ocDeleteSelection, DocSelection(doc).Selection);
  DocUndo(doc).ClearUndoList();
  DocState(doc).SetModified(false);
}

// Starts from a format in which everything is undefined, so only font and size change and other
// formatting stays. A font that is not found leaves just the size. It also clears the modified
// state, which a caller that wants to save must set again.
void TPersonalizeForm2::ApplyChosenFont(TDoc& doc) {
  TRegFont* font = FindFontByName(FFont, DEFAULT_CHARSET);
  TCharFormat format = UndefinedCharFormat();
  if (font) format[cpFont] = font->Handle;
  format[cpSize] = FSize;
  TTextRange range;
  DocText(doc).GetMainTextRange(range);
  DocState(doc).DoOperation(ocFormatFont, nullptr, &range, &format, nullptr, nullptr);
  DocUndo(doc).ClearUndoList();
  DocState(doc).SetModified(false);
}

void TPersonalizeForm2::StopTyping() {
  // The bit is set once Tick has typed something, so without it there is no text to remove.
  if (!(PersonalizeHighlight() & phTyping)) return;
  PersonalizeHighlight() &= static_cast<uint8_t>(~phTyping);
  if (TDoc* doc = TypingDoc(FDemoDocs)) {
    EmptyDocument(*doc);
    ApplyChosenFont(*doc);
  }
  FTypingPos = 0;
}

void TPersonalizeForm2::ClearHighlight() {
  // The old bits are read first, since they tell which parts still show a frame and need painting.
  // The typing bit is kept: StopTyping relies on it.
  const uint8_t was = PersonalizeHighlight();
  PersonalizeHighlight() &= phTyping;
  RepaintHighlighted(was & ~phTyping);
}

void TPersonalizeForm2::RepaintHighlighted(uint8_t bits) {
  if (bits & phToolbar) InvalidateTree(CommandBarBand());
  if (bits & phDocBar) InvalidateTree(MainWindowPanels().DocBar());
  if (bits & phControlBoard)
    for (int board = 0; board < 2; ++board) InvalidateTree(MainWindowPanels().ControlBoard(board));
  // Only the active document's window is repainted; when there is none, nothing is done.
  if (bits & phRulers)
    if (TDocForm* form = DocFormOf(GetActiveDoc())) {
      form->Rulers.Invalidate();
    }
}

uint32_t TPersonalizeForm2::NextTypingDelay() {
  // A linear congruential step in unsigned arithmetic, which wraps instead of overflowing. The low
  // 8 bits are dropped because they repeat in short cycles. The result lies between 100 and 799
  // ms: from 0 the state becomes 1013904223, shifted 3960563, remainder 663, so the pause is 763
  // ms.
  FRandom = FRandom * 1664525u + 1013904223u;
  return 100 + (FRandom >> 8) % 700;
}

void TPersonalizeForm2::Tick() {
  const int step = Step();
  // These two steps have nothing in the main window to frame.
  if (step == psColors || step == psBackups) return;
  const uint32_t now = GetTickCount();
  const uint32_t wait = step == psText ? FTypingDelay : PersonalizeBlinkMs;
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32.
  if (now - FLastTick < wait) return;
  FLastTick = now;
  uint8_t& set = PersonalizeHighlight();
  switch (step) {
    case psToolbars:
    case psButtons:
    case psAutohide:
      // Toolbars that are not steadily shown do not blink; the same kind of test guards the other
      // parts below.
      if (BandMode() == bmShown) {
        // Each tick flips the bit, and the repaint draws the part with or without the frame
        // accordingly.
        set ^= phToolbar;
        RepaintHighlighted(phToolbar);
      }
      break;
    case psDocBar:
      if (DocBarSwitchedOn() && MainWindowPanels().DocBar() && MainWindowPanels().DocBar()->Visible()) {
        set ^= phDocBar;
        RepaintHighlighted(phDocBar);
      }
      break;
    case psBoard:
      if (ViewOptions.ControlBoard[0]) {
        set ^= phControlBoard;
        RepaintHighlighted(phControlBoard);
      }
      break;
    case psRulers:
      if (RulerShown(0) || RulerShown(1)) {
        set ^= phRulers;
        RepaintHighlighted(phRulers);
      }
      break;
    case psText: {
      FTypingDelay = NextTypingDelay();
      TDoc* doc = TypingDoc(FDemoDocs);
      TDocForm* form = doc ? DocFormOf(doc) : nullptr;
      // Happens when the user has activated another document. Typing goes on at the same letter
      // once the demonstration document is active again.
      if (!form) break;
      const std::u16string sample = Utf8ToUtf16(Txt(txtPzSample));
      if (FTypingPos >= sample.size()) {
        // The sentence is complete: it starts again from its first letter.
        EmptyDocument(*doc);
        ApplyChosenFont(*doc);
        FTypingPos = 0;
      }
      // One letter per tick, entered through the document window like a typed key. Undo list and
      // modified state are cleared after each one, so the demonstration leaves no trace in them.
      form->TypeChar(sample[FTypingPos], false);
      ++FTypingPos;
      DocUndo(*doc).ClearUndoList();
      DocState(*doc).SetModified(false);
      set |= phTyping;
      break;
    }
    default: break;
  }
}

void TPersonalizeForm2::WndProc(TMessage& msg) {
  // Timer 1 is the one the constructor starts; other timers go to the base class.
  if (msg.Msg == WM_TIMER && msg.WParam == 1) {
    Tick();
    return;
  }
  TStdDlgForm::WndProc(msg);
}

// ---------------------------------------------------------------- filling

void TPersonalizeForm2::Fill() {
  // Setting a control may fire its change event. While this flag is up Change ignores them;
  // otherwise filling would execute commands and call itself again.
  FFilling = true;
  const int step = Step();
  for (int id = 0; id < psCount; ++id)
    if (TControl* panel = Control(("Step" + std::to_string(id) + "Pnl").c_str())) panel->SetVisible(id == step);
  auto check = [this](const char* name, bool on) {
    if (auto* c = dynamic_cast<TCheckBox*>(Control(name))) c->SetChecked(on);
  };
  auto radio = [this](const char* name, bool on) {
    // Only switches a button on. The others of its group go off by themselves, so a false value
    // needs no action.
    if (auto* r = dynamic_cast<TRadioButton*>(Control(name)); r && on) r->SetChecked(true);
  };
  auto show = [this](const char* name, bool on) {
    if (TControl* c = Control(name)) c->SetVisible(on);
  };
  TToolbarSettings& active = GetToolbarManager().GetActiveSettings();
  switch (step) {
    case psToolbars:
      radio("BandsBtn", ViewOptions.Toolbars[1] == tsToolBands);
      radio("ClassicBtn", ViewOptions.Toolbars[1] == tsClassic);
      break;
    case psButtons:
      for (uint8_t i = 0; i < 3; ++i) radio(kSizeButtons[i], active.ButtonSize == i);
      radio("CompactBtn", active.CompactSpacing);
      radio("UncondensedBtn", !active.CompactSpacing);
      break;
    case psDocBar: {
      const bool on = ViewOptions.DocBar[0] != 0;
      check("DocBarChkBx", on);
      show("DocBarPosPnl", on);
      for (const TNamedTag& b : kDocBarButtons) radio(b.Name, GetDocBarPosition() == b.Tag);
      check("DocBarSingleChkBx", (ViewOptions.Flags & vfDocBarOnlyWithMany) != 0);
      break;
    }
    case psAutohide: check("AutoHideChkBx", ViewOptions.Toolbars[0] == bmAutoHide); break;
    case psBoard: {
      const bool on = ViewOptions.ControlBoard[0] != 0;
      check("BoardChkBx", on);
      show("BoardSidePnl", on);
      for (uint8_t i = 0; i < 3; ++i) radio(kBoardButtons[i], ViewOptions.ControlBoard[1] == i);
      break;
    }
    case psColors: FillColors(); break;
    case psRulers:
      if (auto* box = dynamic_cast<TCheckBox*>(Control("RulersChkBx"))) {
        // One box stands for two rulers; when just one of them is shown it is greyed to say so.
        const bool h = RulerShown(0) != 0, v = RulerShown(1) != 0;
        if (h != v)
          box->SetState(TCheckBoxState::cbGrayed);
        else
          box->SetChecked(h && v);
      }
      break;
    case psText: FillText(); break;
    case psBackups: {
      const bool on = (LoadSaveOptions.Flags & lsBackups) != 0;
      check("BackupChkBx", on);
      // The button needs both backups switched on and a command that is available now.
      if (TControl* c = Control("CustomizeBtn")) c->SetEnabled(on && IsCommandEnabled(cmdBackupOptions));
      break;
    }
    default: break;
  }
  FMoreInfo->SetVisible(kHelpContexts[step] != 0);
  FBack->SetVisible(FStep > 0);
  if (TDlgButton* next = DlgButtons()->Button(dbkOK))
    next->SetCaption(Txt(FStep + 1 >= psCount ? txtPzFinish : txtPzNext));
  FPicture->Invalidate();
  FTitle->Invalidate();
  FFilling = false;
}

void TPersonalizeForm2::FillColors() {
  FColorMode->SetItemIndex(CurrentColorModeIndex());
  const TColorScheme& current = CurrentColorMode().Scheme;
  // Schemes are compared by content. When the current one matches no preset, the index stays -1
  // and the box shows no selection.
  int preset = -1;
  for (int i = 0; i < (FPresets ? FPresets->Count() : 0); ++i)
    if (*static_cast<const TColorScheme*>(FPresets->Items(i)) == current) preset = i;
  FPreset->SetItemIndex(preset);
  FGuiColor->Invalidate();
}

void TPersonalizeForm2::FillText() {
  FFontBox->SetItemIndex(FFontBox->Items().IndexOf(Utf16ToUtf8(FFont)));
  // FSize is in half points and the rows start at 8 points: 24 is 12 points, row 4. Sizes outside
  // the list show its nearest end.
  FSizeBox->SetItemIndex(std::clamp(FSize / 2, 8, 16) - 8);
  TSoundManager* sounds = GetSoundManager();
  auto* box = dynamic_cast<TCheckBox*>(Control("SoundChkBx"));
  // Fill runs again after each handled change, so the flag is set before the offer is made and the
  // question comes up once per form.
  if (!FSchemeOffered) {
    FSchemeOffered = true;
    // The "Standard" scheme is offered once (nothing when it is there or
    // the user declines).
    if (sounds && DownloadStandardScheme(false)) sounds->LoadScheme();
  }
  const bool has = sounds && TypewriterHasSound(*sounds);
  // The box can be ticked when a sound exists already or when a scheme file is there that Change
  // could switch to.
  const bool available = has || FileExists(UserDataPath(StandardSchemeName)) || FileExists(UserDataPath("Basic.ksn"));
  if (box) {
    box->SetEnabled(sounds && available);
    box->SetChecked(has && !sounds->Settings.Disabled(kTypewriterEvent));
  }
  if (sounds) {
    FillTypewriterBox(*FTypewriter, *sounds);
    // Reads the box after it was set just above. With a single entry there is nothing to choose,
    // so the list stays disabled.
    FTypewriter->SetEnabled(box && box->Checked() && FTypewriter->Count() > 1);
  } else {
    FTypewriter->Clear();
    FTypewriter->SetEnabled(false);
  }
  if (auto* anim = dynamic_cast<TCheckBox*>(Control("AnimChkBx")))
    anim->SetChecked((G().FlagsDOff & gfTypingAnimation) != 0);
}

// ---------------------------------------------------------------- changes

void TPersonalizeForm2::Change(TControl* sender) {
  if (FFilling || !sender) return;
  const std::string& name = sender->Name;
  // What is hidden stops blinking at once.
  if (auto* box = dynamic_cast<TCheckBox*>(sender); box && !box->Checked()) ClearHighlight();
  auto checked = [sender] {
    auto* box = dynamic_cast<TCheckBox*>(sender);
    return box && box->Checked();
  };
  auto* radio = dynamic_cast<TRadioButton*>(sender);
  // A radio button may also report being switched off; only the one now switched on carries the
  // choice.
  if (radio && !radio->Checked()) return;
  TMainForm* main = GetMainForm();
  auto refresh = [main] {
    if (main) main->MarkUiDirty();
  };
  if (name == "BandsBtn" || name == "ClassicBtn") {
    // The classic command must directly follow cmdToolBands, since its id is formed by adding 1.
    ExecuteCommand(cmdToolBands + (name == "ClassicBtn" ? 1 : 0));
  } else if (name == "SmallBtn" || name == "NormalBtn" || name == "LargeBtn" || name == "CompactBtn" ||
             name == "UncondensedBtn") {
    TToolbarSettings& s = GetToolbarManager().GetActiveSettings();
    for (uint8_t i = 0; i < 3; ++i)
      if (name == kSizeButtons[i]) s.ButtonSize = i;
    if (name == "CompactBtn" || name == "UncondensedBtn") s.CompactSpacing = name == "CompactBtn";
    s.Changed = true;
    RebuildToolbars();
  } else if (name == "DocBarChkBx") {
    ViewOptions.DocBar[0] = checked() ? 1 : 0;
    if (main) main->UpdateDocBar();
    refresh();
  } else if (name.rfind("DocBar", 0) == 0 && radio) {
    // The test for a radio button keeps "DocBarSingleChkBx" out of this branch: its name has the
    // same beginning but it is a check box, handled next.
    for (const TNamedTag& b : kDocBarButtons)
      if (name == b.Name) ExecuteCommand(cmdDocBarEmbedded + b.Tag);
  } else if (name == "DocBarSingleChkBx") {
    PutBit(ViewOptions.Flags, vfDocBarOnlyWithMany, checked());
    if (main) main->UpdateDocBar();
    refresh();
  } else if (name == "AutoHideChkBx") {
    ViewOptions.Toolbars[0] = checked() ? bmAutoHide : bmShown;
    PendingWork(pwToolRowsBuilt) = 0;
    if (checked()) ClearHighlight();
    RebuildToolbars();
  } else if (name == "BoardChkBx") {
    ViewOptions.ControlBoard[0] = checked() ? 1 : 0;
    if (main) main->UpdateControlBoards();
    refresh();
  } else if (radio && (name == kBoardButtons[0] || name == kBoardButtons[1] || name == kBoardButtons[2])) {
    for (int i = 0; i < 3; ++i)
      if (name == kBoardButtons[i] && ViewOptions.ControlBoard[1] != i) ExecuteCommand(cmdBoardLeft + i);
  } else if (sender == FColorMode && FColorMode->ItemIndex() >= 0) {
    // A mode picked by hand ends following the system, or the system's mode could replace it.
    G().ColorModeFollowsSystem = 0;
    ApplyColorMode(FColorMode->ItemIndex());
    // Stores the index actually in force after applying, not the row that was clicked.
    G().ColorMode = static_cast<uint8_t>(CurrentColorModeIndex());
    ColorsChanged();
  } else if (sender == FGuiColor) {
    ColorsChanged();
  } else if (sender == FPreset && FPreset->ItemIndex() >= 0 && FPresets) {
    // Copies the preset into the current colour mode, so the mode keeps its place and only its
    // colours change.
    LiveColorMode(CurrentColorModeIndex()).Scheme =
        *static_cast<const TColorScheme*>(FPresets->Items(FPreset->ItemIndex()));
    ColorsChanged();
  } else if (name == "RulersChkBx") {
    const bool on = checked();
    // Each ruler is toggled only if it differs from the box. With the horizontal one shown and the
    // vertical one hidden, ticking the box runs just the second command.
    if ((RulerShown(0) != 0) != on) ExecuteCommand(cmdHorzRuler);
    if ((RulerShown(1) != 0) != on) ExecuteCommand(cmdVertRuler);
  } else if (sender == FFontBox || sender == FSizeBox) {
    if (FFontBox->ItemIndex() >= 0) FFont = Utf8ToUtf16(FFontBox->Items()[FFontBox->ItemIndex()]);
    // The reverse of the row calculation in FillText: row 4 gives 2 * 12 = 24 half points.
    if (FSizeBox->ItemIndex() >= 0) FSize = 2 * (8 + FSizeBox->ItemIndex());
    if (TDoc* doc = TypingDoc(FDemoDocs)) ApplyChosenFont(*doc);
  } else if (name == "SoundChkBx") {
    if (TSoundManager* sounds = GetSoundManager()) {
      std::vector<int32_t>& disabled = sounds->Settings.DisabledEvents;
      // Removed in either case and added again below when switched off, so the event is listed at
      // most once.
      std::erase(disabled, kTypewriterEvent);
      if (checked()) {
        // Ticking the box needs something to play. An existing sound is kept; otherwise the
        // standard scheme is taken, then "Basic.ksn", and with neither file the scheme name is
        // emptied.
        if (!TypewriterHasSound(*sounds)) {
          if (FileExists(UserDataPath(StandardSchemeName)))
            sounds->Settings.SchemeFile = StandardSchemeName;
          else if (FileExists(UserDataPath("Basic.ksn")))
            sounds->Settings.SchemeFile = "Basic.ksn";
          else
            sounds->Settings.SchemeFile.clear();
        }
      } else {
        disabled.push_back(kTypewriterEvent);
      }
      sounds->LoadScheme();
    }
  } else if (sender == FTypewriter && FTypewriter->ItemIndex() >= 0) {
    // The stored number starts at 1: row 0 is typewriter 1.
    if (TSoundManager* sounds = GetSoundManager()) sounds->Settings.Typewriter = FTypewriter->ItemIndex() + 1;
  } else if (name == "AnimChkBx") {
    PutBit(G().FlagsDOff, gfTypingAnimation, checked());
  } else if (name == "CaretBtn") {
    TCaretOptions caret = CaretOptionsOf(EditOptions);
    // The dialog edits a copy, so cancelling it leaves the options untouched.
    if (ShowCaretOptionsDialog(caret)) SetCaretOptions(EditOptions, caret);
  } else if (name == "BackupChkBx") {
    PutBit(LoadSaveOptions.Flags, lsBackups, checked());
  } else if (name == "CustomizeBtn") {
    ExecuteCommand(cmdBackupOptions);
  } else {
    // The language list ends up here: its ticks change nothing until End reads them.
    return;
  }
  // Shows what the change really led to, including controls that appear, vanish or become enabled
  // with it.
  Fill();
}

// ---------------------------------------------------------------- closing

bool TPersonalizeForm2::ConfirmCancel() {
  // The program closing takes no questions.
  if (TMainForm* main = GetMainForm(); main && main->Closing()) return true;
  std::string text = Txt(txtPzCancelQuestion);
  if (FFirstRun) text += std::string(" ") + Txt(txtPzCancelDefaults);
  return ShowMessageBox(text, mkConfirm, mbYesNo) == idYes;
}

void TPersonalizeForm2::DlgButtonClick(TControl* sender) {
  auto* button = dynamic_cast<TDlgButton*>(sender);
  if (!button) return;
  if (button->Kind == dbkOK) {
    // The result is cleared before Next is called, so the window stays open between steps; on the
    // last step Next sets mrOk, which must not be overwritten afterwards.
    SetModalResult(mrNone);
    Next();
  } else if (button->Kind == dbkCancel) {
    if (ConfirmCancel()) {
      FFinish = 2;
      SetModalResult(mrCancel);
    } else {
      SetModalResult(mrNone);
    }
  }
}

// Must run while the form still exists and before the temporary values are taken back. The timer
// stops first, so that no tick types or blinks while documents are being closed. A cancelled run
// restores the saved settings; a finished one works out the font and language results.
void TPersonalizeForm2::End(bool finished) {
  KillTimer(Handle(), 1);
  StopTyping();
  ClearHighlight();
  PersonalizeHighlight() = 0;
  FFinish = finished ? 1 : 2;
  if (!finished) {
    FSaved->Restore();
  } else {
    // The template takes the new default font (a damaged template is left
    // as it is: it is the user's file).
    if (FTemplate && !FTemplateDamaged && (FFont != FStartFont || FSize != FStartSize)) {
      // ApplyChosenFont clears the modified state, so it is set again for the save that follows.
      ApplyChosenFont(*FTemplate);
      DocState(*FTemplate).SetModified(true);
      (void)DocFiles(*FTemplate).Save();
    }
    std::vector<int32_t> ticked;
    for (int i = 0; i < FLanguages->Count() && i < static_cast<int>(PersonalizeLanguages.size()); ++i)
      if (FLanguages->Checked(i)) ticked.push_back(PersonalizeLanguages[static_cast<size_t>(i)]);
    TSpellcheckManager& spelling = GetSpellcheckManager();
    for (size_t i = 0; i < spelling.Spellcheckers.size(); ++i) {
      const int32_t language = spelling.Spellcheckers[i]->Language;
      // A ticked language that has a spellchecker is struck off the list; a spellchecker whose
      // offered language is not ticked is marked for removal; what remains ticked is to be
      // downloaded. With spellcheckers for German and Dutch and ticks at German and French, Dutch
      // is removed and French downloaded.
      const auto it = std::find_if(ticked.begin(), ticked.end(), [&](int32_t l) { return SameLanguage(l, language); });
      if (it != ticked.end()) {
        ticked.erase(it);
      } else if (std::any_of(PersonalizeLanguages.begin(), PersonalizeLanguages.end(),
                             [&](int32_t l) { return SameLanguage(l, language); })) {
        // Only the languages the list offers can have been unticked.
        FRemove.push_back(i);
      }
    }
    FDownload = ticked;
  }
  if (FTemplate) {
    FreeTemplateDocument(FTemplate);
    // Keeps the destructor from freeing the template a second time.
    FTemplate = nullptr;
  }
  TDocDispatcher& dispatcher = GetDocDispatcher();
  for (TDoc* doc : FDemoDocs)
    if (dispatcher.IsOpen(doc)) {
      // The user may have typed into a demonstration document; that text is dropped, not offered
      // for saving.
      DocState(*doc).SetModified(false);
      dispatcher.CloseDocument(doc, true);
    }
  FDemoDocs.clear();
}

// ---------------------------------------------------------------- painting

void TPersonalizeForm2::PaintPicture() {
  TCanvas& c = FPicture->Canvas();
  const TRect all = FPicture->ClientRect();
  const int32_t w = all.Width();
  TColor fill = 0x4A2B1D;
  try {
    TJPEGImage picture;
    LoadJpegResource("PERSONALIZE", picture);
    if (picture.Width() > 0 && picture.Height() > 0) {
      // The picture is drawn as a square as wide as the box. Its bottom left pixel colours the
      // whole background first, so the area below the square continues in the picture's colour.
      fill = picture.Bitmap().Pixel(0, picture.Height() - 1);
      c.Brush = TBrushSpec{fill};
      c.FillRect(all);
      c.StretchDraw(TRect{0, 0, w, w}, picture.Bitmap());
    }
  } catch (const std::exception&) {
    // A picture that cannot be loaded must not break painting: the plain fill takes its place and
    // the step text is still drawn.
    c.Brush = TBrushSpec{fill};
    c.FillRect(all);
  }
  c.Pen.Color = 0x800000;
  c.MoveTo(all.Right - 1, 0);
  c.LineTo(all.Right - 1, all.Bottom);
  c.Font = Font();
  c.Font.Color = 0xFFFFFF;
  c.Brush.Style = TBrushStyle::bsClear;
  const std::string text = Format(Txt(txtPzStepOf), {FStep + 1, static_cast<int>(psCount)});
  const int32_t th = c.TextHeight(text);
  const int32_t ty = all.Bottom - 5 * th;
  c.TextOut((w - c.TextWidth(text)) / 2, ty, text);
  const TRect bar{w / 8, ty + th + th / 10, w * 7 / 8, ty + th + th / 10 + th * 8 / 10};
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush = TBrushSpec{static_cast<TColor>(0x696969)};
  c.FrameRect(bar);
  // Multiplies before dividing to keep the precision of whole numbers. With a width of 160 the bar
  // runs from 20 to 140, its inside is 118 wide, and step 3 of 9 fills 118 * 3 / 9 = 39. The last
  // step fills it completely.
  const int32_t done = (bar.Width() - 2) * (FStep + 1) / psCount;
  c.Brush = TBrushSpec{static_cast<TColor>(0xEE687B)};
  c.FillRect(TRect{bar.Left + 1, bar.Top + 1, bar.Left + 1 + done, bar.Bottom - 1});
}

void TPersonalizeForm2::PaintTitle() {
  TCanvas& c = FTitle->Canvas();
  const TRect all = FTitle->ClientRect();
  c.Brush = TBrushSpec{static_cast<TColor>(0xF5F5F5)};
  c.FillRect(all);
  c.Pen.Color = 0x800000;
  c.MoveTo(0, all.Bottom - 1);
  c.LineTo(all.Right, all.Bottom - 1);
  c.Font = Font();
  c.Font.Style = fsBold;
  // A negative height means the character height without the leading. The factor 4 / 3 turns
  // points into pixels at 96 dpi: 16 gives -21.
  c.Font.Height = -ScaleByDpi(16) * 4 / 3;
  c.Font.Color = 0;
  c.Brush.Style = TBrushStyle::bsClear;
  const std::string title = Txt(kTitles[Step()]);
  // The margin that centres the title vertically is used at the left too: a height of 50 with text
  // 26 high gives 12 on both sides. A title taller than the box starts at 0.
  const int32_t inset = std::max(0, (all.Height() - c.TextHeight(title)) / 2);
  c.TextOut(inset, inset, title);
}

// ---------------------------------------------------------------- running

namespace {

// The indexes refer to the manager's list as End saw it, so the list must not change in between.
// One question covers all of them, and anything but Yes keeps every spellchecker.
void RemoveSpellcheckers(const std::vector<size_t>& indexes) {
  if (indexes.empty()) return;
  TSpellcheckManager& spelling = GetSpellcheckManager();
  std::string text = Txt(txtPzRemoveSpellcheckers);
  for (size_t i : indexes)
    if (i < spelling.Spellcheckers.size())
      text += "\n" + LanguageName(static_cast<uint32_t>(spelling.Spellcheckers[i]->Language));
  if (ShowMessageBox(text, mkConfirm, mbYesNo) != idYes) return;
  // From the last, so that the indexes stay valid.
  std::vector<size_t> sorted = indexes;
  // Sorts in descending order. For 1 and 3, removing 1 first would move the other one to 2.
  std::sort(sorted.rbegin(), sorted.rend());
  for (size_t i : sorted) spelling.RemoveSpellchecker(i);
}

void DownloadLanguages(const std::vector<int32_t>& languages) {
  // Spellcheckers arrive only through the proofing download, which checks
  // what it fetches; without one nothing is fetched.
  const TProofingModuleDownloader download = ProofingModuleDownloader();
  if (!download) return;
  // The result is ignored, so a download that does not start does not hold up the next language.
  for (int32_t language : languages) (void)download(static_cast<uint32_t>(language));
}

class TPersonalizeCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdQuickPersonalization; }
  // Started from the menu this is not a first run, so the message at the end is left out.
  void Execute(TCommandId, const void*) override { RunQuickPersonalization(0); }
};
TPersonalizeCommand gCommand;

}  // namespace

void RunQuickPersonalization(int32_t firstRun) {
  if (gRunning) return;
  TMainForm* main = GetMainForm();
  if (main && main->IsFullScreen()) ExecuteCommand(cmdFullScreen);
  if (TDoc* doc = GetActiveDoc(); doc && DocView(*doc).PrintPreview) ExecuteCommand(cmdPrintPreview);
  // Read after full screen has been left, so that the state put back at the end is that of the
  // ordinary window.
  const TWindowState state = main ? main->WindowState() : TWindowState::wsNormal;
  std::vector<size_t> remove;
  std::vector<int32_t> download;
  bool finished = false;
  {
    // What Cancel puts back is taken before anything changes.
    auto saved = std::make_unique<TPersonalizeSaved>();
    // Created after the saved copy, which would otherwise hold the wizard's temporary values. Its
    // destructor covers each way out of this block.
    TPersonalizeTemporaries temporaries;
    // Hidden toolbars show while the wizard talks about them.
    if (ViewOptions.Toolbars[0] == bmHidden) {
      // The saved copy still says hidden, so Cancel hides the toolbars again.
      ViewOptions.Toolbars[0] = bmShown;
      PendingWork(pwToolRowsBuilt) = 0;
      if (main) main->MarkUiDirty();
    }
    if (main) main->SetWindowState(TWindowState::wsMaximized);
    std::unique_ptr<TPersonalizeForm2> form;
    try {
      // The form takes over the saved copy, and its End is what restores from it.
      form = std::make_unique<TPersonalizeForm2>(nullptr, firstRun != 0, std::move(saved));
      finished = form->ShowModal() == mrOk && form->FinishState() == 1;
      form->End(finished);
    } catch (...) {
      if (form) {
        try {
          // An error during this clean-up is dropped, so that the one that caused it is the one
          // passed on.
          form->End(false);
        } catch (...) {
        }
      }
      PersonalizeHighlight() = 0;
      if (main) main->SetWindowState(state);
      throw;
    }
    // The results are copied out because the form is destroyed before they are used.
    remove = form->SpellcheckersToRemove();
    download = form->LanguagesToDownload();
    form.reset();
    // Called here and not left to the destructor, so the user's values are back before the window
    // returns to its old state.
    temporaries.Restore();
    if (main) {
      main->SetWindowState(state);
      main->MarkUiDirty();
    }
  }
  // A termination request ended the wizard: nothing more is asked or told.
  if (Application && Application->Terminated()) return;
  // Questions and downloads wait until the form is gone and the user's own settings are in force
  // again.
  if (finished) {
    RemoveSpellcheckers(remove);
    DownloadLanguages(download);
  }
  if (firstRun) InfoMsg(Txt(finished ? txtPzReady : txtPzLater));
}

// Until this has run, the command has no executor and the main window's controls have no painter
// for the red frame.
void RegisterQuickPersonalization() {
  SetQuickPersonalization(RunQuickPersonalization);
  SetPersonalizeHighlightPainter(PaintHighlightFrame);
  AddCommandFamilyPart(TCommandFamily::File, &gCommand);
}
