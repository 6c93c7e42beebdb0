/*
 * Runs the autocorrect options dialog for one language and the commands that open it or switch its
 * settings. The form edits the live options directly: a control change goes through ControlChange
 * into the settings and Refresh then brings the controls back in line, while the replacement list
 * is rebuilt by RebuildList after each change to its entries. FReady is lowered while code sets
 * controls, so that their change events are not taken for the user's. Setup must run before the
 * form is used. ShowAutocorrectOptions takes copies beforehand and puts them back unless the
 * dialog ends with OK.
 */
#include "ui/proofing/AutocorrectOptionsDialog.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/autocorrect/AutocorrectRun.h"
#include "proofing/autocorrect/ReplacementListFile.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/proofing/AutocorrectPrompt.h"
#include "ui/proofing/AutocorrectRulesDialog.h"

namespace {

constexpr uint32_t kHelpContext = 20150, kOrdinalsHelp = 20200;
// Bits of GeneralOptions.FlagsDOn: the first makes RebuildList put the user's entries before the
// built-in ones, the second makes DrawEntry show them in bold.
constexpr uint32_t kUserFirst = 0x20000, kUserBold = 0x40000;
// The optional question of closing with an entry typed but not added.
constexpr uint8_t kCloseWithoutAddingMessage = 35;
// Lets the commands at the end find the open dialog, so that switching the list's order or bold
// type shows at once.
TAutocorrectOptionsForm* gRunning = nullptr;

struct TSwitchBox {
  const char* Name;
  uint32_t Bit;
};
// The constructor, Refresh and ControlChange all walk this table. A bit added here must also be
// taken out of kKeptBits: left in, it would survive the masking in ControlChange and clearing its
// box could not switch it off.
constexpr TSwitchBox kSwitches[] = {
    {"AsYouTypeChkBx", 0x0001}, {"InitCapsChkBx", 0x0002}, {"CapSentChkBx", 0x0004},  {"CapsLockChkBx", 0x0008},
    {"RmvSpacesChkBx", 0x0010}, {"RplcChkBx", 0x0020},     {"OrdinalChkBx", 0x0040},  {"FractChkBx", 0x0080},
    {"FmtUrlChkBx", 0x0100},    {"NumberingChkBx", 0x0200}, {"HRChkBx", 0x1000},
};
// Bits of the switches word that no check box shows: kept as they are.
constexpr uint32_t kKeptBits = ~(0x03FFu | 0x1000u);

// An entry is stored as one line, key, tab, replacement, so a tab typed into either edit would
// shift the border between the two. Refresh uses this to keep the Add and Replace buttons disabled
// for such text.
bool HasControlChar(const std::u16string& s) {
  return std::any_of(s.begin(), s.end(), [](char16_t c) { return c < 32; });
}

// Edits hold UTF-8 while the options hold UTF-16, so text is converted here before it is compared
// with entries.
std::u16string TextOf(TEdit* edit) { return Utf8ToUtf16(edit->Text()); }

std::vector<std::u16string> FromStringList(const TStringList& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(Utf8ToUtf16(list[i]));
  return out;
}

}  // namespace

TAutocorrectOptionsForm* TAutocorrectOptionsForm::Running() { return gRunning; }

// Finds the controls by name and wires their events, but loads no options: FOptions comes from
// Setup, which is why several handlers test it first.
TAutocorrectOptionsForm::TAutocorrectOptionsForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TAutocorrectOptionsForm")) {
  SetHelpContext(kHelpContext);
  FRplcEdt = FormPart<TEdit>(this, "RplcEdt");
  FWithEdt = FormPart<TEdit>(this, "WithEdt");
  FList = FormPart<TListBox>(this, "RplcLstBx");
  FOpenDlg = FormPart<TOpenDialog>(this, "OpenDlg");
  FSaveDlg = FormPart<TSaveDialog>(this, "SaveDlg");
  static const char* const quotes[4] = {"SmartQuotesRadBtn", "FrQuotesRadBtn", "GerQuotesRadBtn",
                                        "GerGuillQuotesRadBtn"};
  // The position in this array is the value stored in FOptions->Quotes, so the order of the names
  // must not change.
  for (int i = 0; i < 4; ++i) {
    FQuotes[i] = FormPart<TRadioButton>(this, quotes[i]);
    FQuotes[i]->OnClick = [this](TControl* s) { ControlChange(s); };
  }
  FRplcEdt->SetMaxLength(static_cast<int32_t>(MaxReplacementKeyLength));
  for (const TSwitchBox& s : kSwitches) Check(s.Name)->OnClick = [this](TControl* c) { ControlChange(c); };
  Check("RplcQuotesChkBx")->OnClick = [this](TControl* c) { ControlChange(c); };
  FRplcEdt->OnChange = [this](TControl* c) { ControlChange(c); };
  FWithEdt->OnChange = [this](TControl* c) { ControlChange(c); };
  // The arrow keys of the "Replace" edit move in the list.
  FRplcEdt->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState) {
    // Up, Down, Page Up and Page Down; other keys stay with the edit.
    if (key != 38 && key != 40 && key != 33 && key != 34) return;
    const int32_t i = FOptions ? FOptions->FindReplacement(TextOf(FRplcEdt)) : -1;
    const auto at = std::find(FDisplay.begin(), FDisplay.end(), i);
    const int32_t display = at == FDisplay.end() ? -1 : static_cast<int32_t>(at - FDisplay.begin());
    // When the typed key is an entry that is not the selected one, the first press only selects
    // it. Later presses move on from there.
    if (display >= 0 && FList->ItemIndex() != display) {
      FList->SetItemIndex(display);
      ListClick();
      key = 0;
      return;
    }
    const int32_t step = key == 38 ? -1 : key == 40 ? 1 : key == 33 ? -FList->VisibleRows() : FList->VisibleRows();
    if (FList->Count() == 0) return;
    // Clamping covers both ends and the state without a selection: with row 2 selected and 10
    // visible rows, Page Up gives -8 and so row 0; from -1, Down gives row 0.
    FList->SetItemIndex(std::clamp(FList->ItemIndex() + step, 0, FList->Count() - 1));
    ListClick();
    // Zero marks the key as used, so the edit does not move its caret as well.
    key = 0;
  };
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) {
    DrawEntry(index, rect, state);
  };
  FList->OnSelect = [this](TListBox*) { ListClick(); };
  FList->OnClick = [this](TControl*) { ListClick(); };
  Btn("AddBtn")->OnClick = [this](TControl*) { AddEntry(); };
  Btn("RplcBtn")->OnClick = [this](TControl*) { ReplaceEntry(); };
  Btn("DelBtn")->OnClick = [this](TControl*) { DeleteEntry(); };
  Btn("LoadBtn")->OnClick = [this](TControl*) {
    if (!FOpenDlg->Execute()) return;
    LoadList(FOpenDlg->Files.empty() ? Utf16ToUtf8(FOpenDlg->FileName) : FOpenDlg->Files[0]);
  };
  Btn("SaveBtn")->OnClick = [this](TControl*) {
    // The caption set in Setup contains the language name, so lists of different languages are
    // offered different file names.
    FSaveDlg->FileName = Utf8ToUtf16(RemoveFileNameChars(Caption()) + ".txt");
    if (!FSaveDlg->Execute()) return;
    SaveList(FSaveDlg->Files.empty() ? Utf16ToUtf8(FSaveDlg->FileName) : FSaveDlg->Files[0]);
  };
  Btn("RestoreBtn")->OnClick = [this](TControl*) { RestoreDefaults(); };
  Btn("CapSentExceptBtn")->OnClick = [this](TControl*) {
    EditList(FOptions->SentenceExceptionList(), Txt(txtAcExceptionsCaption), Txt(txtAcSentenceExceptionsLabel), 0,
             [](const std::string& text) {
               // An abbreviation: a mark at its end and no other delimiter
               // than "-" and "." before it.
               const std::u16string w = Utf8ToUtf16(text);
               // "etc." and "e.g." pass. A lone "." is too short, "etc" lacks the closing mark,
               // and "a b." fails because the space is not above u' '.
               if (w.size() < 2 || std::u16string_view(u".!?").find(w.back()) == std::u16string_view::npos)
                 return false;
               return std::all_of(w.begin(), w.end() - 1, [](char16_t c) {
                 return c == u'-' || c == u'.' || (c > u' ' && std::u16string_view(u"!?,;:()[]{}\"'/\\").find(c) ==
                                                                   std::u16string_view::npos);
               });
             });
  };
  Btn("OtherExBtn")->OnClick = [this](TControl*) {
    EditList(FOptions->OtherExceptionList(), Txt(txtAcExceptionsCaption), Txt(txtAcOtherExceptionsLabel), 0,
             nullptr);
  };
  Btn("OrdinalBtn")->OnClick = [this](TControl*) {
    EditList(FOptions->OrdinalList(), Txt(txtAcOrdinalsCaption), Txt(txtAcOrdinalsLabel), kOrdinalsHelp, nullptr);
  };
  Btn("FileExtBtn")->OnClick = [this](TControl*) {
    EditList(AutocorrectSettings.FileExts, Txt(txtAcFileExtsCaption), Txt(txtAcFileExtsLabel), 0,
             [](const std::string& text) { return !text.empty() && text[0] != '.'; });
  };
  Btn("BulOptBtn")->OnClick = [this](TControl* b) { OptionMenu(static_cast<TButton*>(b), "AUTOCORRECTRB"); };
  Btn("RplcOptBtn")->OnClick = [this](TControl* b) { OptionMenu(static_cast<TButton*>(b), "AUTOCORRECTRW"); };
  Btn("RplcMapBtn")->OnClick = [this](TControl*) { PickCharacter(FRplcEdt); };
  Btn("WithMapBtn")->OnClick = [this](TControl*) { PickCharacter(FWithEdt); };
  Btn("RulesBtn")->OnClick = [this](TControl*) {
    if (FOptions && SmartSpaceRulesDialog(*FOptions)) Refresh();
  };
  Btn("MoreOptBtn")->OnClick = [this](TControl*) {
    const TLangRuleRow* row = FOptions ? FOptions->RuleRow() : nullptr;
    // The editor writes straight into the live flags, which ShowAutocorrectOptions restores on
    // Cancel together with the rest of the language's options.
    if (row && EditLangSpecificFlags(Txt(txtAcMoreOptionsCaption), *row, FOptions->Flags)) Refresh();
  };
  gRunning = this;
}

TAutocorrectOptionsForm::~TAutocorrectOptionsForm() {
  // Only the form that is registered clears the pointer, so a form created later keeps its place
  // when an earlier one goes.
  if (gRunning == this) gRunning = nullptr;
}

// The cast is needed because FormPart takes a non-const form; the lookup is by the control's name.
TCheckBox* TAutocorrectOptionsForm::Check(const char* name) const {
  return FormPart<TCheckBox>(const_cast<TAutocorrectOptionsForm*>(this), name);
}
TButton* TAutocorrectOptionsForm::Btn(const char* name) const {
  return FormPart<TButton>(const_cast<TAutocorrectOptionsForm*>(this), name);
}

// Points the form at the live options of the language, then fills the list. The options object
// stays with the manager and is not copied here.
void TAutocorrectOptionsForm::Setup(int32_t language) {
  CreateAutocorrectManager();
  FOptions = &AutocorrectManager()->GetLangOptions(language);
  SetCaption(Format(Txt(txtAcOptionsCaption), {TFormatArg(LanguageName(uint32_t(language)))}));
  FBuiltIn = TAutocorrectLangOptions::BuiltInReplacements(language);
  // RebuildList looks entries up with binary_search, which needs this order.
  std::sort(FBuiltIn.begin(), FBuiltIn.end());
  RebuildList(-1);
}

// Turns the selected row into an index into FOptions->Replacements(), or -1 without a valid
// selection. The two numbers differ as soon as user entries are shown first, so a row must never
// be passed to the options directly.
int32_t TAutocorrectOptionsForm::SelectedEntry() const {
  const int32_t i = FList->ItemIndex();
  return i >= 0 && i < static_cast<int32_t>(FDisplay.size()) ? FDisplay[static_cast<size_t>(i)] : -1;
}

// Gives the entry lines in the order of the rows, which SaveList writes to the file.
std::vector<std::u16string> TAutocorrectOptionsForm::DisplayedEntries() const {
  std::vector<std::u16string> out;
  for (int32_t i : FDisplay) out.push_back(FOptions->Replacements()[static_cast<size_t>(i)]);
  return out;
}

// Sets every control from the options and works out which buttons make sense. With fromList true
// the list is left where it is, since the user has just picked a row there; otherwise it scrolls
// to the entry that matches the edits.
void TAutocorrectOptionsForm::Refresh(bool fromList) {
  if (!FOptions) return;
  // Setting the boxes below could raise their click events; with FReady down ControlChange ignores
  // them and does not write half-updated controls back to the settings.
  FReady = false;
  const uint32_t flags = AutocorrectSettings.Flags;
  for (const TSwitchBox& s : kSwitches) Check(s.Name)->SetChecked(flags & s.Bit);
  Btn("CapSentExceptBtn")->SetEnabled(flags & 0x0004);
  Btn("RulesBtn")->SetEnabled(flags & acSmartSpaces);
  Btn("MoreOptBtn")->SetVisible(FOptions->RuleRow() != nullptr);
  const bool smart = FOptions->Flags2 & af2SmartQuotes;
  Check("RplcQuotesChkBx")->SetChecked(smart);
  for (int i = 0; i < 4; ++i) {
    FQuotes[i]->SetChecked(FOptions->Quotes == i);
    FQuotes[i]->SetEnabled(smart);
  }
  Check("OrdinalChkBx")->SetEnabled(!FOptions->OrdinalList().empty());
  // The low ten bits of a language id name the primary language without its region: 1033 is 1024 +
  // 9 and gives 9, which is not in the list below. For the listed languages the ordinals button
  // stays hidden.
  const int32_t primary = FOptions->Language & 0x3FF;
  const bool ownOrdinals = primary == 5 || primary == 7 || primary == 10 || primary == 11 || primary == 16 ||
                           primary == 20 || primary == 22;
  Btn("OrdinalBtn")->SetVisible(FOptions->OrdinalsFromSettings && !ownOrdinals);
  if (!fromList) FollowEdits(nullptr);
  const std::u16string key = TextOf(FRplcEdt), with = TextOf(FWithEdt);
  const bool typed = !HasControlChar(key) && !HasControlChar(with) && !key.empty();
  const int32_t existing = FOptions->FindReplacement(key);
  // Add and Replace exclude each other: Add needs a key that is not yet in the list, Replace one
  // that is. The replacement may be empty, the key may not.
  Btn("AddBtn")->SetEnabled(typed && existing < 0);
  const std::vector<std::u16string>& all = FOptions->Replacements();
  // The whole line is compared, so with "teh", tab, "the" stored, Replace stays disabled until the
  // replacement or the spelling of the key differs.
  Btn("RplcBtn")->SetEnabled(typed && existing >= 0 &&
                             std::find(all.begin(), all.end(), key + u'\t' + with) == all.end());
  Btn("DelBtn")->SetEnabled(SelectedEntry() >= 0);
  // There is something to restore when the user has added or changed an entry, or when fewer
  // built-in entries are left than the language started with.
  Btn("RestoreBtn")->SetEnabled(!FUserIdx.empty() || FBuiltInIdx.size() < FBuiltIn.size());
  FReady = true;
}

// Scrolls the list to the entry closest to what is typed, without selecting it, so the edits are
// not overwritten while the user types. With FFollowWith set it goes by the "With" edit, otherwise
// by the "Replace" edit. Without a match the list stays put.
void TAutocorrectOptionsForm::FollowEdits(TControl* sender) {
  const std::vector<std::u16string>& all = FOptions->Replacements();
  auto displayOf = [&](int32_t index) {
    const auto at = std::find(FDisplay.begin(), FDisplay.end(), index);
    return at == FDisplay.end() ? -1 : static_cast<int32_t>(at - FDisplay.begin());
  };
  int32_t found = -1;
  if (FFollowWith) {
    const std::u16string with = TextOf(FWithEdt);
    size_t best = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      // Skips the key and its tab: in "teh", tab, "the" the key has 3 characters, so the
      // replacement starts at 4.
      const std::u16string_view r = std::u16string_view(all[i]).substr(ReplacementKey(all[i]).size() + 1);
      const size_t n = std::min(r.size(), with.size());
      size_t common = 0;
      while (common < n && r[common] == with[common]) ++common;
      // The longest common beginning wins, and the first entry among equals. A common length of 0
      // never counts as a match.
      if (common > best) {
        best = common;
        found = static_cast<int32_t>(i);
      }
    }
  } else {
    const std::u16string key = TextOf(FRplcEdt);
    if (key.empty()) return;
    // A beginning with the same case is preferred over the whole list before case is ignored, so
    // typing "Us" finds "Usb" even if "usa" comes earlier.
    for (size_t i = 0; i < all.size() && found < 0; ++i)
      if (all[i].compare(0, key.size(), key) == 0) found = static_cast<int32_t>(i);
    for (size_t i = 0; i < all.size() && found < 0; ++i)
      if (CompareIgnoringCase(std::u16string_view(all[i]).substr(0, key.size()), key) == 0)
        found = static_cast<int32_t>(i);
  }
  const int32_t display = found < 0 ? -1 : displayOf(found);
  if (display < 0) return;
  // While typing, the match goes to the top so that the entries after it can be seen; in other
  // cases the list scrolls only as far as needed.
  if (sender == FRplcEdt || FFollowWith)
    FList->SetTopIndex(display);
  else
    FList->MakeVisible(display);
}

// Sorts the entries into user and built-in ones, fills the rows and selects one: the row holding
// the given line if there is one, else row select. With -1 and no line nothing is selected and the
// edits keep their text. Must be called after each change to the replacements, as FDisplay,
// FUserIdx and FBuiltInIdx hold indexes that the change makes stale.
void TAutocorrectOptionsForm::RebuildList(int32_t select, const std::u16string& line) {
  FReady = false;
  FUserIdx.clear();
  FBuiltInIdx.clear();
  const std::vector<std::u16string>& all = FOptions->Replacements();
  for (size_t i = 0; i < all.size(); ++i) {
    // The full line is looked up, so a built-in key with a changed replacement counts as the
    // user's entry.
    const bool builtIn = std::binary_search(FBuiltIn.begin(), FBuiltIn.end(), all[i]);
    (builtIn ? FBuiltInIdx : FUserIdx).push_back(static_cast<int32_t>(i));
  }
  FDisplay.clear();
  if (GeneralOptions.FlagsDOn & kUserFirst) {
    FDisplay = FUserIdx;
    FDisplay.insert(FDisplay.end(), FBuiltInIdx.begin(), FBuiltInIdx.end());
  } else {
    for (size_t i = 0; i < all.size(); ++i) FDisplay.push_back(static_cast<int32_t>(i));
  }
  const int32_t top = FList->TopIndex();
  TStringList items;
  // The rows are drawn by DrawEntry from FDisplay, so the list box needs only their number, not
  // their text.
  for (size_t i = 0; i < FDisplay.size(); ++i) items.Add("");
  FList->SetItems(items);
  FList->SetTopIndex(std::min<int32_t>(top, std::max<int32_t>(0, FList->Count() - 1)));
  if (!FDisplay.empty()) {
    int32_t display = select;
    if (!line.empty()) {
      for (size_t i = 0; i < FDisplay.size(); ++i)
        if (all[static_cast<size_t>(FDisplay[i])] == line) display = static_cast<int32_t>(i);
    }
    // After the last of 6 rows is deleted, select is 5 but only 5 rows remain, so row 4 is taken.
    // After a deletion further up, the next entry moves into the selected row.
    FList->SetItemIndex(std::min<int32_t>(display, static_cast<int32_t>(FDisplay.size()) - 1));
  } else {
    FList->SetItemIndex(-1);
  }
  // Must come before ListClick, which does nothing while FReady is false.
  FReady = true;
  if (FList->ItemIndex() >= 0) ListClick();
  else Refresh();
  FList->Invalidate();
}

// Draws key and replacement as two columns. The row is cleared first, so an index outside FDisplay
// leaves it blank.
void TAutocorrectOptionsForm::DrawEntry(int index, const TRect& rect, uint32_t) {
  TCanvas& c = FList->Canvas();
  c.FillRect(rect);
  if (index < 0 || index >= static_cast<int>(FDisplay.size())) return;
  const int32_t entry = FDisplay[static_cast<size_t>(index)];
  const TReplaceTextPair pair = FOptions->GetReplacement(entry);
  std::u16string shown = pair.Replacement;
  // A no-break space would look like an ordinary one, so it is drawn as a degree sign; the entry
  // itself is not changed.
  std::replace(shown.begin(), shown.end(), u'\u00A0', u'\u00B0');
  const bool bold = (GeneralOptions.FlagsDOn & kUserBold) &&
                    std::find(FUserIdx.begin(), FUserIdx.end(), entry) != FUserIdx.end();
  const uint32_t style = c.Font.Style;
  if (bold) c.Font.Style = style | fsBold;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(rect.Left + 1, rect.Top + 1, Utf16ToUtf8(pair.Key));
  // The second column starts as far from the first as the "With" edit stands from the "Replace"
  // edit, which lines the columns up with the edits.
  c.TextOut(rect.Left + (FWithEdt->Left() - FRplcEdt->Left()), rect.Top + 1, Utf16ToUtf8(shown));
  // The canvas serves all rows, so bold left on would carry over to the next one.
  c.Font.Style = style;
}

// Copies the selected entry into the edits, or empties them without a selection. FReady is down
// while the texts change, so ControlChange does not run on a new key paired with the old
// replacement; Refresh raises it again at the end.
void TAutocorrectOptionsForm::ListClick() {
  if (!FReady) return;
  FReady = false;
  const int32_t entry = SelectedEntry();
  const TReplaceTextPair pair = FOptions->GetReplacement(entry);
  FRplcEdt->SetText(entry >= 0 ? Utf16ToUtf8(pair.Key) : "");
  FWithEdt->SetText(entry >= 0 ? Utf16ToUtf8(pair.Replacement) : "");
  // A control can take the focus only in a visible form, and the list is already filled in Setup,
  // before the dialog is shown.
  if (Visible()) FRplcEdt->SetFocus();
  FRplcEdt->SelectAll();
  Refresh(true);
}

// Reads all the switches back from the controls, whichever one changed, and so relies on Refresh
// having set them from the options before.
void TAutocorrectOptionsForm::ControlChange(TControl* sender) {
  if (!FReady || !FOptions) return;
  uint32_t flags = AutocorrectSettings.Flags & kKeptBits;
  for (const TSwitchBox& s : kSwitches)
    if (Check(s.Name)->Checked()) flags |= s.Bit;
  AutocorrectSettings.Flags = flags;
  // Only the smart quotes bit is replaced; the other bits of Flags2 stay as they were.
  FOptions->Flags2 = static_cast<uint8_t>((FOptions->Flags2 & ~af2SmartQuotes) |
                                          (Check("RplcQuotesChkBx")->Checked() ? af2SmartQuotes : 0));
  for (int i = 0; i < 4; ++i)
    if (FQuotes[i]->Checked()) FOptions->Quotes = static_cast<uint8_t>(i);
  // The list follows the "With" edit only while the "Replace" edit is empty, which lets the user
  // look an entry up by its replacement. The flag holds for this one change and is cleared below,
  // so later refreshes go by the key again.
  FFollowWith = sender == FWithEdt && FRplcEdt->Text().empty() && !FWithEdt->Text().empty();
  FReady = false;
  Refresh(sender == FList);
  // Refresh has already made the match visible; this second call, now with the sender, moves it to
  // the top.
  if (sender == FRplcEdt && !FFollowWith) FollowEdits(sender);
  FFollowWith = false;
}

// Relies on the state Refresh gave the button: enabled means a key that is not empty, is free of
// control characters and is not in the list yet.
void TAutocorrectOptionsForm::AddEntry() {
  if (!Btn("AddBtn")->Enabled()) return;
  const std::u16string key = TextOf(FRplcEdt), with = TextOf(FWithEdt);
  FOptions->SetReplacement(key, with);
  // The new entry is looked up by its line, because its index is not known here and its row
  // depends on the display order.
  RebuildList(-1, key + u'\t' + with);
}

// Overwrites the entry found for the typed key, key included, so a change in the key's spelling is
// stored too. The edited copy of the list goes back whole through SetReplacements.
void TAutocorrectOptionsForm::ReplaceEntry() {
  if (!Btn("RplcBtn")->Enabled()) return;
  const std::u16string key = TextOf(FRplcEdt), with = TextOf(FWithEdt);
  const int32_t i = FOptions->FindReplacement(key);
  if (i < 0) return;
  std::vector<std::u16string> all = FOptions->Replacements();
  all[static_cast<size_t>(i)] = key + u'\t' + with;
  FOptions->SetReplacements(std::move(all));
  RebuildList(-1, key + u'\t' + with);
}

void TAutocorrectOptionsForm::DeleteEntry() {
  // The row is remembered before the deletion so that RebuildList can select the entry that takes
  // its place.
  const int32_t display = FList->ItemIndex();
  const int32_t entry = SelectedEntry();
  if (entry < 0) return;
  FOptions->DeleteReplacement(entry);
  RebuildList(display);
}

// Replaces the whole list with the file's entries rather than adding to it. A read error, a file
// that is too large or one without entries leaves the current list untouched; skipped lines are
// reported only after the rest was taken over.
void TAutocorrectOptionsForm::LoadList(const std::string& path) {
  TReplacementListLoad load;
  try {
    load = LoadReplacementListFile(path);
  } catch (const std::exception& e) {
    ErrorMsg(e.what());
    return;
  }
  if (load.TooLarge) {
    ErrorMsg(Txt(txtAcListFileTooLarge));
    return;
  }
  if (load.Entries.empty()) {
    InfoMsg(Txt(txtAcListFileEmpty));
    return;
  }
  FOptions->SetReplacements(std::move(load.Entries));
  RebuildList(0);
  if (load.Skipped > 0) InfoMsgFmtInt(Txt(txtAcListLinesSkipped), load.Skipped);
}

// Writes the entries in the order shown, so the setting for user entries first also decides the
// order in the file.
void TAutocorrectOptionsForm::SaveList(const std::string& path) {
  try {
    SaveReplacementListFile(path, DisplayedEntries());
  } catch (const std::exception& e) {
    ErrorMsg(e.what());
  }
}

void TAutocorrectOptionsForm::RestoreDefaults() {
  if (!ConfirmYesNo(Txt(txtAcRestoreDefaults))) return;
  // Passes a copy, since FBuiltIn is still needed to tell the user's entries from the built-in
  // ones.
  FOptions->SetReplacements(FBuiltIn);
  RebuildList(0);
}

// Lets the user edit one of the word lists in a copy; the list itself changes only when the editor
// is accepted. A validate function, where given, decides which lines are allowed.
void TAutocorrectOptionsForm::EditList(std::vector<std::u16string>& list, const std::string& caption,
                                       const std::string& label, uint32_t helpContext,
                                       std::function<bool(const std::string&)> validate) {
  TStringList strings;
  for (const std::u16string& s : list) strings.Add(Utf16ToUtf8(s));
  if (!TStrLstEditForm::Execute(strings, nullptr, caption, label, helpContext, true, std::move(validate))) return;
  list = FromStringList(strings);
  FOptions->SortLists();
  // An ordinals list that became empty or got its first entry changes whether the ordinals box is
  // enabled.
  Refresh();
}

void TAutocorrectOptionsForm::OptionMenu(TButton* button, const char* resource) {
  // A reference to the field, so the menu made on first use is kept there for the next time. The
  // form owns the menu and frees it.
  TPopupMenu*& menu = std::string_view(resource) == "AUTOCORRECTRB" ? FBulletMenu : FReplaceMenu;
  if (!menu) {
    menu = new TPopupMenu(this);
    LoadMenuFromResource(*menu, resource);
  }
  RefreshMenu(*menu);
  if (TMenuItem* root = menu->Items()) {
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Tag == cmdUserFirst)
        root->Items(i)->SetCaption(Format(Txt(txtAcShowUserFirst), {TFormatArg(UserAddedCount())}));
  }
  const TPoint at = button->ClientToScreen(TPoint{-1, button->Height()});
  menu->Popup(at.X, at.Y);
}

void TAutocorrectOptionsForm::PickCharacter(TEdit* edit) {
  // Both are static, so the last picked character is offered again for either edit and the next
  // time the dialog opens.
  static std::u16string font = u"Times New Roman";
  static int32_t last = 0;
  const int32_t code = PickSymbol(font, last, nullptr, 2);
  if (code <= 0) return;
  last = code;
  std::u16string text = TextOf(edit);
  // Codes above 0xFFFF need two UTF-16 units. For 0x1F600 v is 0xF600; its upper part 0x3D gives
  // 0xD83D and its lower ten bits 0x200 give 0xDE00.
  if (code > 0xFFFF) {
    const int32_t v = code - 0x10000;
    text += static_cast<char16_t>(0xD800 + (v >> 10));
    text += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  } else {
    text += static_cast<char16_t>(code);
  }
  edit->SetText(Utf16ToUtf8(text));
  edit->SetFocus();
}

// The base class sets the modal result first. On OK, an enabled Add button means an entry was
// typed but not added; answering No resets the result, and the dialog stays open.
void TAutocorrectOptionsForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (Btn("AddBtn")->Enabled() &&
      ShowOptionalMessageFmtW(Txt(txtOptCloseWithoutAdding), TextOf(FRplcEdt), mkConfirm,
                              kCloseWithoutAddingMessage) == idNo)
    SetModalResult(mrNone);
}

// Returns true when the dialog was accepted. A given replaceText is put into the "Replace" edit
// and the cursor into the "With" edit, so only the replacement has to be typed.
bool ShowAutocorrectOptions(int32_t language, const std::u16string& replaceText) {
  CreateAutocorrectManager();
  TAutocorrectLangOptions& live = AutocorrectManager()->GetLangOptions(language);
  // Everything the dialog and the editors it opens may change, for Cancel.
  const TAutocorrectLangOptions copy = live;
  const uint32_t flags = AutocorrectSettings.Flags, bullets = AutocorrectSettings.AutoBullets;
  const std::vector<std::u16string> exts = AutocorrectSettings.FileExts;
  const uint32_t listBits = GeneralOptions.FlagsDOn & (kUserFirst | kUserBold);
  TAutocorrectOptionsForm dialog(nullptr);
  dialog.Setup(language);
  if (!replaceText.empty()) {
    // Set after Setup, because the change handler needs FOptions to find a matching entry and set
    // the buttons.
    dialog.RplcEdt()->SetText(Utf16ToUtf8(replaceText.substr(0, MaxReplacementKeyLength)));
    dialog.SetActiveControl(dialog.WithEdt());
  }
  if (dialog.ShowModal() == mrOk) {
    GetSpellcheckManager().RefreshSpellcheckers();
    return true;
  }
  live = copy;
  AutocorrectSettings.Flags = flags;
  AutocorrectSettings.AutoBullets = bullets;
  AutocorrectSettings.FileExts = exts;
  // Puts back just the two list bits; the other bits of the word keep their present values.
  GeneralOptions.FlagsDOn = (GeneralOptions.FlagsDOn & ~(kUserFirst | kUserBold)) | listBits;
  return false;
}

// ---------------------------------------------------------------- commands

namespace {

// Takes the language of the character before the caret, the one typed last: offset 5 asks for 4,
// and offset 0 stays at 0. Without a document 1033 is used.
int32_t TypingLanguage(TDoc* doc) {
  if (!doc) return 1033;
  const TTextPos at = DocSelection(*doc).Caret.Pos;
  return DocFormats(*doc).GetLanguageAt(at.Par, std::max(0, at.Offset - 1));
}

// Carries out the autocorrect commands, including those that switch list display settings while
// the dialog is open.
class TAutocorrectCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdAddToAutocorrect || id == cmdAutocorrect || id == cmdAutocorrectOptions ||
           id == cmdUserFirst || id == cmdUserBold || id == cmdChangeAllAdds || (id >= 1601 && id <= 1605);
  }
  void Execute(TCommandId id, const void*) override {
    switch (id) {
      case cmdAutocorrect: {
        TDoc* doc = GetCommandTargetDoc();
        // Returns without marking the interface dirty, as nothing was changed. The running check
        // keeps a second pass from starting inside the first.
        if (!doc || DocState(*doc).CheckReadOnly() || AutoCorrectRunning()) return;
        TAutocorrectPromptHost host;
        AutoCorrectDocument(*doc, host);
        break;
      }
      case cmdAutocorrectOptions: ShowAutocorrectOptions(TypingLanguage(GetCommandTargetDoc()), {}); break;
      case cmdAddToAutocorrect: {
        TSpellcheckManager& manager = GetSpellcheckManager();
        // WordAtCaret is read only after this update, so that it describes the word at the present
        // caret. If that word is misspelt, its own language picks the list to open and it becomes
        // the key.
        manager.UpdateMisspeltWordAtCaret();
        const TMisspeltWordAtCaret& word = manager.WordAtCaret;
        const int32_t language = word.Misspelt ? word.Language : TypingLanguage(GetCommandTargetDoc());
        ShowAutocorrectOptions(language, word.Misspelt ? word.Word : std::u16string());
        break;
      }
      case cmdUserFirst:
        GeneralOptions.FlagsDOn ^= kUserFirst;
        // The order of the rows changes, so the list has to be rebuilt; for bold type below a
        // redraw is enough, as the entries keep their rows.
        if (TAutocorrectOptionsForm* d = TAutocorrectOptionsForm::Running()) d->RebuildList(d->RplcLstBx()->ItemIndex());
        break;
      case cmdUserBold:
        GeneralOptions.FlagsDOn ^= kUserBold;
        if (TAutocorrectOptionsForm* d = TAutocorrectOptionsForm::Running()) d->RplcLstBx()->Invalidate();
        break;
      case cmdChangeAllAdds: AutocorrectSettings.Flags ^= acChangeAllAdds; break;
      default:
        // The five ids map to bits 0 to 4: 1603 switches 1 << 2, which is 4.
        if (id >= 1601 && id <= 1605) AutocorrectSettings.AutoBullets ^= 1u << (id - 1601);
        break;
    }
    MarkUiDirty();
  }
};

// Registered by address below, so it must live as long as the registration; both functions have to
// pass this same object.
TAutocorrectCommands g_commands;

}  // namespace

void RegisterAutocorrectCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_commands); }
void UnregisterAutocorrectCommands() { RemoveCommandFamilyPart(TCommandFamily::File, &g_commands); }
