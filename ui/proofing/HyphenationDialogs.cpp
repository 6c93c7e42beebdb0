/*
 * Lets the user change a document's hyphenation settings and the exception words of its language.
 * HyphenationCommand passes a copy of the settings to RunHyphOptions and then, unless cancelled,
 * either starts the manual pass or stores them through a document operation. The exceptions take
 * another path: TCustomizeHyphForm edits its own list and writes it to the language data on its
 * OK, and RunHyphOptions restores the old words if the options dialog is cancelled later. In that
 * form FKeys and the list lines run in parallel, sorted by key, so each insertion or deletion must
 * be made in both.
 */
#include "ui/proofing/HyphenationDialogs.h"

#include <algorithm>
#include <filesystem>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/proofing/ManualHyphenation.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kOptionsHelp = 37510, kCustomizeHelp = 37500;
// The zone limits are in twips, 1440 to the inch: 144 is 0.1 inch and 31680 is 22 inches.
constexpr int32_t kMinZone = 144, kMaxZone = 31680, kMaxLimit = 32767;
// Optional message 22: manual hyphenation switches automatic hyphenation off.
constexpr uint8_t kManualQuestion = 22;

// The key is the word without hyphens and in lower case: "Ta-ble" and "tab-le" both give "table".
// Two patterns with the same key are thus two ways to hyphenate one word.
std::u16string KeyOf(const std::u16string& pattern) {
  std::u16string key;
  for (char16_t c : pattern)
    if (c != u'-') key += LowerCaseChar16(c);
  return key;
}

std::string LanguageCaption(int32_t textId, int32_t language) {
  return Format(Txt(textId), {LanguageName(uint32_t(language))});
}

}  // namespace

// ---- THyphOptForm

THyphOptForm::THyphOptForm(TComponent* owner, THyphSettings& settings, int32_t language)
    : TStdDlgForm(owner, DialogFormChain("THyphOptForm")),
      FSettings(settings),
      FData(GetHyphManager().GetLangData(language)) {
  FAuto = FormPart<TCheckBox>(this, "AutoBx");
  FCaps = FormPart<TCheckBox>(this, "CapsBx");
  FZone = FormPart<TUpDownEdit>(this, "HyphZoneEdt");
  FLimit = FormPart<TUpDownEdit>(this, "HyphLimitEdt");
  FCustomize = FormPart<TButton>(this, "CustomizeBtn");
  FManual = FormPart<TButton>(this, "ManBtn");
  SetHelpContext(kOptionsHelp);
  SetCaption(LanguageCaption(txtHyphOptCaption, language));
  FAuto->SetChecked(settings.Automatic != 0);
  FCaps->SetChecked(settings.Capitals != 0);
  FZone->UseMeasurementUnitTail();
  // The limits are given in the unit on display, while the value is set in twips. Clamping it
  // first brings a stored zone outside the range to the nearest limit.
  FZone->Min = ToCurrentUnit(kMinZone);
  FZone->Max = ToCurrentUnit(kMaxZone);
  FZone->SetValueInTwips(std::clamp(settings.Zone, kMinZone, kMaxZone));
  FLimit->Min = 0;
  FLimit->Max = kMaxLimit;
  FLimit->Increment = 1;
  // The "no limit" text stands for 0, whatever the case of its ASCII letters. For other text the
  // handler returns false and leaves the value alone.
  FLimit->OnParseText = [](const std::string& text, int32_t& value) {
    if (LowerCaseAscii(text) != LowerCaseAscii(Txt(txtHyphNoLimit))) return false;
    value = 0;
    return true;
  };
  const int32_t limit = std::clamp(settings.Limit, 0, kMaxLimit);
  FLimit->SetValue(limit);
  // Comes after SetValue so that the words replace the number 0 in the edit.
  if (limit == 0) FLimit->SetText(Txt(txtHyphNoLimit));
  FCustomize->OnClick = [this](TControl*) { CustomizeClick(); };
  FManual->OnClick = [this](TControl*) { ManualClick(); };
}

THyphOptForm::~THyphOptForm() = default;

void THyphOptForm::CustomizeClick() { (void)EditHyphExceptions(FData, {}); }

bool THyphOptForm::TakeValues() {
  // Both edits are checked before anything is written, so a failed check leaves the settings
  // unchanged.
  if (!FZone->Validate() || !FLimit->Validate()) return false;
  FSettings.Automatic = FAuto->Checked() ? 1 : 0;
  FSettings.Capitals = FCaps->Checked() ? 1 : 0;
  // Clamped again, because the value comes back through a conversion from the displayed unit.
  FSettings.Zone = std::clamp(FZone->GetValueInTwips(), kMinZone, kMaxZone);
  FSettings.Limit = std::clamp(FLimit->Value(), 0, kMaxLimit);
  return true;
}

void THyphOptForm::ManualClick() {
  if (FAuto->Checked()) {
    // Any answer but Yes leaves the dialog as it was. Yes clears the tick, so TakeValues stores
    // Automatic as 0 before the manual pass.
    if (ShowOptionalMessage(Txt(txtOptManualHyphenation), mkConfirm, kManualQuestion) != idYes) return;
    FAuto->SetChecked(false);
  }
  if (!TakeValues()) return;
  // Both ways of accepting end with mrOk; FResult tells RunHyphOptions which one it was.
  FResult = hoManual;
  SetModalResult(mrOk);
}

void THyphOptForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk) {
    if (!TakeValues()) {
      // The base class has already accepted OK at this point. Setting mrNone takes that back, and
      // the dialog stays open for the wrong value to be corrected.
      SetModalResult(mrNone);
      return;
    }
    FResult = hoOk;
  }
}

int32_t RunHyphOptions(THyphSettings& settings, int32_t language) {
  // The form works on this copy, and the caller's settings are assigned only once the result is
  // known not to be a cancel.
  THyphSettings edited = settings;
  // Cancel takes back what Customize changed.
  TLangHyphData& data = GetHyphManager().GetLangData(language);
  // This has to be a copy: OK in the Customize dialog replaces the exceptions while the options
  // dialog is still open.
  const std::vector<std::u16string> saved = data.Exceptions;
  THyphOptForm dialog(nullptr, edited, language);
  const int32_t modal = dialog.ShowModal();
  const int32_t result = modal == mrOk ? dialog.Result() : hoCancel;
  if (result == hoCancel) {
    data.SetExceptions(saved);
    return hoCancel;
  }
  settings = edited;
  return result;
}

// ---- TCustomizeHyphForm

TCustomizeHyphForm::TCustomizeHyphForm(TComponent* owner, TLangHyphData& data, const std::u16string& proposed)
    : TStdDlgForm(owner, DialogFormChain("TCustomizeHyphForm")), FData(data) {
  FEdit = FormPart<TEdit>(this, "PatternEdt");
  FList = FormPart<TListBox>(this, "PatternLstBx");
  FAdd = FormPart<TButton>(this, "AddBtn");
  FDelete = FormPart<TButton>(this, "DelBtn");
  SetHelpContext(kCustomizeHelp);
  SetCaption(LanguageCaption(txtCustomizeHyphCaption, data.Language));
  // The keys must match the exceptions by index and be sorted, because UpdateState searches them
  // and uses the position found as the list index.
  FKeys = data.ExceptionKeys;
  for (const std::u16string& line : data.Exceptions) FList->AddItem(Utf16ToUtf8(line));
  FEdit->SetText(Utf16ToUtf8(proposed));
  FEdit->OnChange = [this](TControl*) { UpdateState(); };
  FList->OnSelect = [this](TListBox*) { ListSelect(); };
  FAdd->OnClick = [this](TControl*) { AddClick(); };
  FDelete->OnClick = [this](TControl*) { DeleteClick(); };
  FormPart<TButton>(this, "LoadBtn")->OnClick = [this](TControl*) {
    auto* open = FormPart<TOpenDialog>(this, "OpenDlg");
    if (open && open->Execute()) LoadFile(open->Files.empty() ? Utf16ToUtf8(open->FileName) : open->Files.front());
  };
  FormPart<TButton>(this, "SaveBtn")->OnClick = [this](TControl*) {
    auto* save = FormPart<TSaveDialog>(this, "SaveDlg");
    if (!save) return;
    const std::string folder = IncludeTrailingBackslash(DefaultDocumentsFolder(1));
    std::string name;
    // Proposes the first numbered name not in use: if 1 and 2 exist, it suggests 3. If all numbers
    // up to 9999 are taken, the last one stands. A failed existence check counts as a free name.
    for (int32_t n = 1; n < 10000; ++n) {
      name = folder + Format(Txt(txtHyphPatternsFileName), {n});
      std::error_code ec;
      if (!fs::exists(name, ec)) break;
    }
    save->FileName = Utf8ToUtf16(name);
    if (save->Execute() && !SaveFile(Utf16ToUtf8(save->FileName))) ShowFileAccessError(save->FileName, 1);
  };
  // UpdateState returns at once until this is set, so events raised while the controls are being
  // filled have no effect.
  FReady = true;
  UpdateState();
}

TCustomizeHyphForm::~TCustomizeHyphForm() = default;

// Brings the typed text into the form the list uses: blanks and tabs go, soft hyphens become plain
// ones, runs of hyphens shrink to one, and hyphens at either end are cut. For example, "-hy--phen
// ation-" becomes "hy-phenation".
std::u16string TCustomizeHyphForm::Pattern() const {
  std::u16string p;
  for (char16_t c : Utf8ToUtf16(FEdit->Text())) {
    if (c == u' ' || c == u'\t') continue;
    if (c == u'\u00AD') c = u'-';
    if (c == u'-' && !p.empty() && p.back() == u'-') continue;
    p += c;
  }
  while (!p.empty() && p.front() == u'-') p.erase(0, 1);
  while (!p.empty() && p.back() == u'-') p.pop_back();
  return p;
}

std::vector<std::u16string> TCustomizeHyphForm::Lines() const {
  std::vector<std::u16string> lines;
  for (int i = 0; i < FList->Count(); ++i) lines.push_back(Utf8ToUtf16(FList->Items()[i]));
  return lines;
}

void TCustomizeHyphForm::UpdateState() {
  if (!FReady) return;
  const std::u16string pattern = Pattern();
  const std::u16string key = KeyOf(pattern);
  // If the typed word is already listed, however it is hyphenated, its line is selected. The
  // binary search relies on the sorted keys.
  auto it = std::lower_bound(FKeys.begin(), FKeys.end(), key);
  if (!key.empty() && it != FKeys.end() && *it == key) {
    const int index = int(it - FKeys.begin());
    if (FList->ItemIndex() != index) FList->SetItemIndex(index);
    if (!FFromList) FList->MakeVisible(index);
  }
  FFromList = false;
  bool present = false;
  const std::string text = Utf16ToUtf8(pattern);
  // Compares the whole pattern, not the key. With "ta-ble" in the list, typing "tab-le" selects
  // that line, leaves the button enabled and labels it for replacing; typing "ta-ble" disables it.
  for (int i = 0; i < FList->Count() && !present; ++i) present = FList->Items()[i] == text;
  FAdd->SetEnabled(!pattern.empty() && !present);
  const int selected = FList->ItemIndex();
  const bool replacing = selected >= 0 && selected < int(FKeys.size()) && FKeys[size_t(selected)] == key;
  FAdd->SetCaption(Txt(replacing ? txtHyphReplace : txtHyphAdd));
  FDelete->SetEnabled(selected >= 0);
}

void TCustomizeHyphForm::AddClick() {
  const std::u16string pattern = Pattern();
  if (pattern.empty()) return;
  const std::u16string key = KeyOf(pattern);
  if (key.empty()) return;
  const int selected = FList->ItemIndex();
  if (selected >= 0 && selected < int(FKeys.size()) && FKeys[size_t(selected)] == key) {
    // The word is the same and only its hyphens or case differ, so the key and the position stay
    // valid.
    FList->Items().SetString(selected, Utf16ToUtf8(pattern));
    FList->ItemsChanged();
  } else {
    // Inserting the key and the line at the same index keeps both sorted and in step. For a key
    // already present, lower_bound gives the place before the first equal one.
    auto it = std::lower_bound(FKeys.begin(), FKeys.end(), key);
    const int index = int(it - FKeys.begin());
    FKeys.insert(it, key);
    FList->InsertItem(index, Utf16ToUtf8(pattern));
    FList->SetItemIndex(index);
  }
  UpdateState();
}

void TCustomizeHyphForm::DeleteClick() {
  const int index = FList->ItemIndex();
  if (index < 0 || index >= FList->Count()) return;
  FList->DeleteItem(index);
  if (index < int(FKeys.size())) FKeys.erase(FKeys.begin() + index);
  // Selects the entry that moved into the gap, or the new last one: of five entries, deleting
  // index 1 selects 1 again, deleting index 4 selects 3. An emptied list gives -1, which also
  // clears the edit.
  const int next = std::min(index, FList->Count() - 1);
  FList->SetItemIndex(next);
  FFromList = true;
  FEdit->SetText(next >= 0 ? FList->Items()[next] : std::string());
  UpdateState();
}

void TCustomizeHyphForm::ListSelect() {
  const int index = FList->ItemIndex();
  if (index < 0) return;
  FFromList = true;
  FEdit->SetText(FList->Items()[index]);
  UpdateState();
}

void TCustomizeHyphForm::LoadFile(const std::string& path) {
  TStringList lines;
  try {
    // The file is read before the list is touched, so if reading fails the present entries remain.
    lines.LoadFromFile(path);
  } catch (const std::exception&) {
    ErrorMsg(Format(Txt(txtCannotOpenFile), {path}));
    return;
  }
  std::vector<std::pair<std::u16string, std::u16string>> items;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::u16string line = Utf8ToUtf16(lines[i]);
    const std::u16string key = KeyOf(line);
    // Skips lines with nothing but hyphens or no text at all, and lines longer than 256 UTF-16
    // units.
    if (key.empty() || line.size() > 256) continue;
    items.emplace_back(key, line);
  }
  // The file may be in any order, but the keys must be sorted. The stable sort keeps lines with
  // equal keys in file order.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  FKeys.clear();
  FList->Clear();
  for (const auto& item : items) {
    FKeys.push_back(item.first);
    FList->AddItem(Utf16ToUtf8(item.second));
  }
  FEdit->SetText(std::string());
  UpdateState();
}

// Failure is reported by the return value instead of an exception, and the handler of the Save
// button then shows the error.
bool TCustomizeHyphForm::SaveFile(const std::string& path) const {
  TStringList lines;
  for (int i = 0; i < FList->Count(); ++i) lines.Add(FList->Items()[i]);
  try {
    lines.SaveToFile(path);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TCustomizeHyphForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // An enabled Add button means that the edit holds a pattern the list lacks. Unless the user
  // agrees to drop it, the dialog stays open and nothing is stored.
  if (FAdd->Enabled() &&
      ShowMessageBoxFmt(Txt(txtHyphCloseWithoutAdding), Utf16ToUtf8(Pattern()), mkConfirm, mbYesNo) != idYes) {
    SetModalResult(mrNone);
    return;
  }
  // Up to here the changes existed only in the list and FKeys, so leaving the dialog any other way
  // has nothing to undo.
  FData.SetExceptions(Lines());
}

bool EditHyphExceptions(TLangHyphData& data, const std::u16string& proposed) {
  TCustomizeHyphForm dialog(nullptr, data, proposed);
  return dialog.ShowModal() == mrOk;
}

// ---- the commands

int32_t HyphenationLanguageOf(TDoc& doc) {
  // Where the current format has no defined, positive language, the language of the text at the
  // caret is used.
  int32_t language = DocFormats(doc).CurrentCharFormat[cpLanguage];
  if (language == UndefinedProp || language <= 0)
    language = DocFormats(doc).GetLanguageAt(DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  return language;
}

void HyphenationCommand(TDoc& doc) {
  THyphSettings settings = DocFormats(doc).HyphSettings;
  const int32_t result = RunHyphOptions(settings, HyphenationLanguageOf(doc));
  // Returns before any document operation, so a cancelled dialog leaves the document's settings
  // alone.
  if (result == hoCancel) return;
  if (result == hoManual)
    HyphenateDocument(doc, settings);
  else
    DocState(doc).DoDataOperation(ocSetHyphenationOptions, &settings);
  MarkUiDirty();
}

void ToggleAutoHyphenation(TDoc& doc) {
  THyphSettings settings = DocFormats(doc).HyphSettings;
  // Any non-zero value counts as on and becomes 0. The other settings travel along unchanged,
  // since the operation is given the whole record.
  settings.Automatic = settings.Automatic ? 0 : 1;
  DocState(doc).DoDataOperation(ocSetHyphenationOptions, &settings);
  MarkUiDirty();
}
