/*
 * Runs the Sounds dialog directly on the manager's live settings. Each action changes the settings
 * and then calls Refresh, which loads the scheme they name and brings the controls into line with
 * them; the control handlers only pass the user's input on to these actions. A timer plays a
 * sample once the volume has come to rest. The constructor keeps a copy of the settings, and any
 * end of the dialog other than OK puts that copy back and loads its scheme again.
 */
#include "services/sounds/SoundsDialog.h"

#include <algorithm>
#include <iterator>

#include "foundation/TextIds.h"
#include "foundation/controls/DrawUtils.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "services/sounds/SoundScheme.h"
#include "services/sounds/StandardScheme.h"

namespace {

constexpr uint32_t kHelpContext = 23000;
constexpr uint32_t kTimer = 1;
constexpr uint32_t kVolumePreviewDelay = 200;
constexpr int32_t kKeystroke = 12000;

// Keystroke first, then the events in the order of their numbers.
constexpr TSoundEventTitle kTitles[] = {
    {12000, txtSoundEvent12000}, {200, txtSoundEvent200},     {220, txtSoundEvent220},     {400, txtSoundEvent400},
    {410, txtSoundEvent410},     {900, txtSoundEvent900},     {1000, txtSoundEvent1000},   {1001, txtSoundEvent1001},
    {1002, txtSoundEvent1002},   {1003, txtSoundEvent1003},   {2000, txtSoundEvent2000},   {2020, txtSoundEvent2020},
    {2040, txtSoundEvent2040},   {2060, txtSoundEvent2060},   {2065, txtSoundEvent2065},   {2070, txtSoundEvent2070},
    {2075, txtSoundEvent2075},   {2080, txtSoundEvent2080},   {2100, txtSoundEvent2100},   {2120, txtSoundEvent2120},
    {2160, txtSoundEvent2160},   {2180, txtSoundEvent2180},   {2190, txtSoundEvent2190},   {2200, txtSoundEvent2200},
    {2300, txtSoundEvent2300},   {2320, txtSoundEvent2320},   {2340, txtSoundEvent2340},   {2360, txtSoundEvent2360},
    {2380, txtSoundEvent2380},   {2385, txtSoundEvent2385},   {2400, txtSoundEvent2400},   {2420, txtSoundEvent2420},
    {2460, txtSoundEvent2460},   {2500, txtSoundEvent2500},   {2520, txtSoundEvent2520},   {2540, txtSoundEvent2540},
    {2560, txtSoundEvent2560},   {2660, txtSoundEvent2660},   {3020, txtSoundEvent3020},   {4000, txtSoundEvent4000},
    {4001, txtSoundEvent4001},   {4002, txtSoundEvent4002},   {4003, txtSoundEvent4003},   {4100, txtSoundEvent4100},
    {4200, txtSoundEvent4200},   {4220, txtSoundEvent4220},   {4240, txtSoundEvent4240},   {4400, txtSoundEvent4400},
    {8300, txtSoundEvent8300},   {9000, txtSoundEvent9000},   {10000, txtSoundEvent10000}, {10020, txtSoundEvent10020},
    {10040, txtSoundEvent10040}, {10060, txtSoundEvent10060}, {10080, txtSoundEvent10080}, {10100, txtSoundEvent10100},
    {10120, txtSoundEvent10120}, {10140, txtSoundEvent10140}, {11000, txtSoundEvent11000}, {11020, txtSoundEvent11020},
    {11040, txtSoundEvent11040}, {11060, txtSoundEvent11060}, {11080, txtSoundEvent11080}, {12460, txtSoundEvent12460},
    {12470, txtSoundEvent12470}, {12500, txtSoundEvent12500}, {13000, txtSoundEvent13000}, {15000, txtSoundEvent15000},
};

// "/a/b.ksn" gives "b.ksn"; a name without a slash comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The filter's parts alternate between a type's name and its pattern: parts 0 and 1 make the first
// pair, 2 and 3 the second. The first empty name ends the list.
std::vector<std::pair<std::string, std::string>> FileTypes(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> types;
  for (size_t i = 0; !TextPart(filter, i).empty(); i += 2) types.emplace_back(TextPart(filter, i), TextPart(filter, i + 1));
  return types;
}

// Gives an empty string when the user cancels, which the callers take as no change.
std::string ChooseFile(const std::string& title, const std::string& filter, const std::string& folder,
                       const std::string& name) {
  TFileDialogRequest request;
  request.Title = title;
  request.Types = FileTypes(filter);
  request.Folder = folder;
  request.FileName = name;
  request.PathMustExist = true;
  request.FileMustExist = true;
  const TFileDialogResult result = RunFileDialog(request, {});
  return result.Ok && !result.Files.empty() ? result.Files[0] : std::string();
}

}  // namespace

int SoundEventTitleCount() { return static_cast<int>(std::size(kTitles)); }
// The index is not checked: it must lie from 0 to SoundEventTitleCount() - 1.
const TSoundEventTitle& SoundEventTitle(int index) { return kTitles[index]; }

std::string SoundEventDisplayName(const TSoundEventTitle& title) {
  const TTranslatedNameList& list = LoadNameList(nlEvents);
  // The binary search needs the list's ids in ascending order. Texts runs parallel to Ids, so the
  // position found in one serves for the other.
  const auto it = std::lower_bound(list.Ids.begin(), list.Ids.end(), title.Id);
  if (it != list.Ids.end() && *it == title.Id) return list.Texts[static_cast<size_t>(it - list.Ids.begin())];
  return Txt(title.Text);
}

// FKept is copied from the manager before any control exists, so it holds the settings as they
// were before the first change.
TSoundSettingsForm2::TSoundSettingsForm2(TComponent* owner, TSoundManager& manager)
    : TStdDlgForm(owner, DialogFormChain("TSoundSettingsForm2")), FManager(manager), FKept(manager.Settings) {
  SetHelpContext(kHelpContext);
  FEvents = FormPart<TListBox>(this, "EventLstBx");
  FEnabled = FormPart<TCheckBox>(this, "EnabledChk");
  FPlay = FormPart<TButton>(this, "PlayBtn");
  FRemove = FormPart<TButton>(this, "SchemeRemoveBtn");
  FClear = FormPart<TButton>(this, "CustomClearBtn");
  FScheme = FormPart<TEdit>(this, "SchemeEdt");
  FCustom = FormPart<TEdit>(this, "CustomEdt");
  FTypewriter = FormPart<TComboBox>(this, "TypewriterCmb");
  FVolumeLabel = FormPart<TLabel>(this, "VolumeLbl");
  FVolume = FormPart<TScrollBar>(this, "VolumeBar");
  FScheme->SetReadOnly(true);
  FCustom->SetReadOnly(true);
  FTypewriter->SetStyle(TComboBoxStyle::csDropDownList);
  FEvents->Style = TListBoxStyle::lbOwnerDrawFixed;
  FEvents->SetItemHeight(std::max(FEvents->ItemHeight(), ScaleByUiFont(18)));
  // The event number travels in the row's object pointer, as a number and not as an address;
  // EventAt turns it back.
  for (const TSoundEventTitle& t : kTitles)
    FEvents->AddItem(SoundEventDisplayName(t), reinterpret_cast<void*>(static_cast<intptr_t>(t.Id)));
  FEvents->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t) { DrawEvent(index, rect); };
  FEvents->SetItemIndex(0);
  FVolume->SetParams(FManager.Settings.Volume, 1, 10);

  // The handlers are attached after the first row and the volume have been set, so that filling in
  // the dialog does not count as input from the user.
  FEvents->OnSelect = [this](TListBox*) { Refresh(); };
  FEvents->OnDblClick = [this](TControl*) {
    if (FPlay->Enabled()) Preview(SelectedEvent(), true);
  };
  FPlay->OnClick = [this](TControl*) { Preview(SelectedEvent(), true); };
  FEnabled->OnClick = [this](TControl*) {
    // The box and the settings disagree exactly when both values are equal: a ticked box (true) on
    // a disabled event (true) toggles it. When they already agree, a toggle would undo the state
    // the box shows.
    if (!FRefreshing && FEnabled->Checked() == FManager.Settings.Disabled(SelectedEvent())) ToggleEnabled();
  };
  FormPart<TButton>(this, "EnableAllBtn")->OnClick = [this](TControl*) { EnableAll(); };
  FormPart<TButton>(this, "DisableAllBtn")->OnClick = [this](TControl*) { DisableAll(); };
  FRemove->OnClick = [this](TControl*) { RemoveScheme(); };
  FClear->OnClick = [this](TControl*) { ClearCustomSound(); };
  FormPart<TButton>(this, "SchemeBrowseBtn")->OnClick = [this](TControl*) {
    const std::string& current = FManager.Settings.SchemeFile;
    const std::string file = ChooseFile(Txt(txtChooseSoundScheme), Txt(txtSoundSchemeFilter), GetProgramFolder(4),
                                        current.empty() ? std::string() : BaseName(current));
    if (!file.empty()) ChooseScheme(file);
  };
  FormPart<TButton>(this, "CustomBrowseBtn")->OnClick = [this](TControl*) {
    const std::string file = ChooseFile(Txt(txtChooseSoundFile), Txt(txtSoundFileFilter), std::string(),
                                        std::string());
    if (!file.empty()) ChooseCustomSound(file);
  };
  FTypewriter->OnSelect = [this](TControl*) {
    if (!FRefreshing) ChooseTypewriter(FTypewriter->ItemIndex());
  };
  FVolume->OnChange = [this](TControl*) {
    if (!FRefreshing) SetVolume(FVolume->Position());
  };
  Refresh();
  // The timer runs every 50 ms for as long as the dialog lives, but does nothing until SetVolume
  // has noted a change.
  SetTimer(Handle(), kTimer, 50);
}

TSoundSettingsForm2::~TSoundSettingsForm2() { KillTimer(Handle(), kTimer); }

// The user's own file is looked at first and hides a scheme sound. Keystroke also counts as having
// a scheme sound when the scheme has typewriters: without an own file or an event sample, but with
// two typewriters, it gives 3 when enabled and 4 when disabled.
int32_t TSoundSettingsForm2::EventGlyph(int32_t id) const {
  const TSoundSettings& s = FManager.Settings;
  const bool off = s.Disabled(id);
  if (!s.GetOverrideFile(id).empty()) return off ? 6 : 5;
  const TSoundScheme* scheme = FManager.SchemeLoaded ? FManager.Scheme() : nullptr;
  const bool schemeSound = scheme && (scheme->HasEventSound(id) || (id == kKeystroke && scheme->TypewriterCount() > 0));
  if (schemeSound) return off ? 4 : 3;
  return off ? 2 : -1;
}

void TSoundSettingsForm2::DrawEvent(int row, const TRect& rect) {
  if (row < 0 || row >= FEvents->Count()) return;
  TCanvas& c = FEvents->Canvas();
  c.FillRect(rect);
  const int32_t cell = EventGlyph(EventAt(row));
  const int32_t left = rect.Left + 2, size = ScaleByUiFont(16);
  if (cell >= 0) {
    // Made on the row's current background colour, so that the glyph blends into a selected row as
    // well.
    const TBitmap glyph = MakeGlyphBitmap(cell, c.Brush.Color);
    c.Draw(left, rect.Top + std::max(0, (rect.Height() - glyph.Height()) / 2), glyph);
  }
  // With a clear brush the text does not paint a background of its own over the row.
  c.Brush.Style = TBrushStyle::bsClear;
  // The text starts at the same place whether or not there is a glyph: for a row at 0 and an
  // unscaled font, 2 + 16 + 4 = 22.
  c.TextOut(left + size + 4, rect.Top + std::max(0, (rect.Height() - c.TextHeight("Ag")) / 2),
            FEvents->Items().Strings(row));
}

int32_t TSoundSettingsForm2::EventAt(int row) const {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(FEvents->Items().Objects(row)));
}

int32_t TSoundSettingsForm2::SelectedEvent() const {
  const int row = FEvents->ItemIndex();
  // Without a selected row the actions apply to Keystroke, so callers always get an event the
  // dialog lists.
  return row < 0 ? kKeystroke : EventAt(row);
}

// False, with the selection left as it was, when the event is not in the list.
bool TSoundSettingsForm2::SelectEvent(int32_t id) {
  for (int row = 0; row < FEvents->Count(); ++row)
    if (EventAt(row) == id) {
      FEvents->SetItemIndex(row);
      Refresh();
      return true;
    }
  return false;
}

void FillTypewriterBox(TComboBox& box, TSoundManager& manager) {
  TSoundScheme* scheme = manager.Scheme();
  const int count = scheme && manager.SchemeLoaded ? std::max(scheme->TypewriterCount(), 1) : 1;
  // The items are rebuilt only when their number changes, as Refresh comes here after every
  // action. The selection below is set in either case, since clearing the box loses it.
  if (box.Count() != count) {
    box.Clear();
    for (int n = 1; n <= count; ++n) box.AddItem(Format(Txt(txtTypewriterN), {n}));
  }
  // A number beyond the scheme's typewriters shows the last one.
  const int32_t chosen = manager.Settings.Typewriter;
  // Typewriters count from 1 and rows from 0: with three typewriters, a setting of 2 selects row
  // 1, a setting of 5 selects row 2, and 0 selects nothing.
  box.SetItemIndex(chosen <= 0 ? -1 : std::min(count, chosen) - 1);
  box.SetEnabled(count > 1);
}

void TSoundSettingsForm2::FillTypewriterBox() { ::FillTypewriterBox(*FTypewriter, FManager); }

// Every action ends here. The order matters: the scheme is loaded first, because the typewriter
// box, the Play button and the row glyphs all depend on it.
void TSoundSettingsForm2::Refresh() {
  // While this is set, the handlers of the check box, the typewriter box and the volume bar ignore
  // changes, so that values set here are not taken for the user's. It is a plain flag, so Refresh
  // must not be called from within itself.
  FRefreshing = true;
  TSoundSettings& s = FManager.Settings;
  FManager.LoadScheme();
  FScheme->SetCaption(s.SchemeFile.empty() ? Txt(txtNone) : BaseName(s.SchemeFile));
  FRemove->SetEnabled(!s.SchemeFile.empty());
  FillTypewriterBox();
  const int32_t id = SelectedEvent();
  const auto custom = s.OverrideFiles.find(id);
  const bool hasCustom = custom != s.OverrideFiles.end();
  FCustom->SetCaption(hasCustom ? custom->second : std::string());
  FCustom->SetEnabled(hasCustom);
  FClear->SetEnabled(hasCustom);
  const bool schemeSound = FManager.Scheme() && FManager.Scheme()->HasEventSound(id);
  const bool typewriter = id == kKeystroke && FManager.Scheme() && FManager.Scheme()->TypewriterCount() > 0;
  // Play needs something to play, whether the event is enabled or not: an own file, a scheme
  // sample or, for Keystroke, a typewriter.
  FPlay->SetEnabled(!s.GetOverrideFile(id).empty() || schemeSound || typewriter);
  FEnabled->SetChecked(!s.Disabled(id));
  // The setting runs from 1 to 10 and is shown times ten: 8 appears as 80.
  FVolumeLabel->SetCaption(Format(Txt(txtSoundVolume), {s.Volume * 10}));
  FVolume->SetPosition(s.Volume);
  FEvents->Invalidate();
  FRefreshing = false;
}

void TSoundSettingsForm2::ToggleEnabled() {
  std::vector<int32_t>& list = FManager.Settings.DisabledEvents;
  const int32_t id = SelectedEvent();
  const auto it = std::find(list.begin(), list.end(), id);
  if (it == list.end())
    list.push_back(id);
  else
    list.erase(it);
  Refresh();
}

void TSoundSettingsForm2::EnableAll() {
  FManager.Settings.DisabledEvents.clear();
  Refresh();
}

// The list is built anew from the rows, so a disabled event that the dialog does not list drops
// out of it.
void TSoundSettingsForm2::DisableAll() {
  std::vector<int32_t>& list = FManager.Settings.DisabledEvents;
  list.clear();
  for (int row = 0; row < FEvents->Count(); ++row) list.push_back(EventAt(row));
  Refresh();
}

// Only the setting is cleared here; the LoadScheme call in Refresh makes the manager follow.
void TSoundSettingsForm2::RemoveScheme() {
  FManager.Settings.SchemeFile.clear();
  Refresh();
}

void TSoundSettingsForm2::ChooseScheme(const std::string& path) {
  FManager.Settings.SchemeFile = path;
  Refresh();
}

void TSoundSettingsForm2::ChooseCustomSound(const std::string& path) {
  FManager.Settings.OverrideFiles[SelectedEvent()] = path;
  Refresh();
}

void TSoundSettingsForm2::ClearCustomSound() {
  FManager.Settings.OverrideFiles.erase(SelectedEvent());
  Refresh();
}

void TSoundSettingsForm2::ChooseTypewriter(int index) {
  if (index < 0) return;
  // Row 0 is Keystroke, the event this choice affects, so the other controls show its state while
  // it is heard.
  FEvents->SetItemIndex(0);
  FManager.Settings.Typewriter = index + 1;
  Refresh();
  Preview(kKeystroke, false);
}

void TSoundSettingsForm2::SetVolume(int32_t volume) {
  FManager.Settings.Volume = std::clamp(volume, 1, 10);
  Refresh();
  // Each change starts the wait afresh, so dragging the bar plays one sample at the end and not
  // one for each step.
  FVolumeChanged = GetTickCount();
  // Zero means that no preview is waiting, so a tick count that happens to be 0 is stored as 1.
  if (FVolumeChanged == 0) FVolumeChanged = 1;
}

bool TSoundSettingsForm2::Preview(int32_t id, bool report) {
  // Stopped first, so that quick previews do not sound over one another.
  FManager.StopSounds();
  const std::string file = FManager.Settings.GetOverrideFile(id);
  bool played = false;
  if (!file.empty()) {
    if (!FileExists(file)) {
      if (report) ShowMessageBoxFmt(Txt(txtCannotOpenFile), file, mkWarning, mbOK);
      // Returns at once, so that a missing file brings up one message and not the general one
      // below as well.
      return false;
    }
    played = FManager.PlaySound(file, nullptr, id);
  } else {
    // A disabled event is heard all the same.
    std::vector<int32_t> disabled;
    // The swap leaves the settings with an empty list for the length of the call, and the second
    // swap puts the old one back in its order. Nothing between the two may return, or the user's
    // disabled events would be lost.
    disabled.swap(FManager.Settings.DisabledEvents);
    // A keystroke sound needs a key, and none has been typed here, so A stands in.
    FManager.LastTypedChar = 'A';
    played = FManager.PlayEvent(id);
    disabled.swap(FManager.Settings.DisabledEvents);
  }
  if (!played && report) ShowMessageBox(Txt(txtUnableToPlaySound), mkWarning, mbOK);
  return played;
}

void TSoundSettingsForm2::TimerTick() {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0xD8 it is
  // 232, which is past the delay of 200.
  if (FVolumeChanged == 0 || GetTickCount() - FVolumeChanged < kVolumePreviewDelay) return;
  // Cleared before playing, so that one change gives one preview.
  FVolumeChanged = 0;
  int32_t id = SelectedEvent();
  // The selected event has no sound, so the first listed event with a scheme sample is played to
  // let the new volume be heard. Here 0 means none found yet, as no listed event has that number;
  // if it stays 0, nothing is played.
  if (!FPlay->Enabled()) {
    id = 0;
    for (int row = 0; row < FEvents->Count() && id == 0; ++row)
      if (FManager.Scheme() && FManager.Scheme()->HasEventSound(EventAt(row))) id = EventAt(row);
  }
  if (id != 0) Preview(id, false);
}

void TSoundSettingsForm2::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class handles the button first, so that the modal result is known here.
  if (ModalResult() == mrCancel) {
    FManager.Settings = FKept;
    FManager.LoadScheme();
  }
}

void TSoundSettingsForm2::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kTimer) {
    TimerTick();
    return;
  }
  TStdDlgForm::WndProc(msg);
}

bool ShowSoundsDialog() {
  TSoundManager* manager = GetSoundManager();
  if (!manager) return false;
  // The standard scheme is offered while it is missing.
  DownloadStandardScheme(false);
  TSoundSettingsForm2 dialog(nullptr, *manager);
  if (dialog.ShowModal() == mrOk) return true;
  // Also covers a dialog closed without its Cancel button; after Cancel it restores the same
  // settings a second time, which changes nothing.
  manager->Settings = dialog.Kept();
  manager->LoadScheme();
  return false;
}
