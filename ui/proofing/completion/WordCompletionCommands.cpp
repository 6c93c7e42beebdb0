/*
 * Maintains the words that completion keeps for a language: one command adds the selected text to
 * the list, the other opens the list for editing together with the completion options. Execute
 * takes the target document and goes to AddSelection or EditVizavErizList; both find the language
 * with CommandLanguage and its checker with CompletionChecker, and stop if there is none. The
 * words live in the Collected list of the checker's data, which is marked Changed after an edit.
 * The options panel writes some settings at once, so a cancelled dialog has to put them back.
 */
#include "ui/proofing/completion/WordCompletionCommands.h"

#include <algorithm>
#include <cstdint>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextCase.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/completion/CompletionSuggestions.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// The longest text word completion keeps.
constexpr size_t MaxEntryLength = 63;
// The optional question that offers to switch spelling as you type on.
constexpr uint8_t omEnableCheckAsYouType = 32;
constexpr uint32_t efVizavErizOffWithSpelling = 0x2000;
// "SCFlags": spellcheck as you type.
constexpr uint32_t scCheckAsYouType = 0x80;
constexpr uint32_t HelpVizavEriz = 20010;

int CountCapitals(std::u16string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), IsUpperChar));
}

// The language of the caret's format, or at the first selected position.
int32_t CommandLanguage(TDoc& doc) {
  TTextPos pos = DocSelection(doc).Caret.Pos;
  if (DocSelection(doc).HasSelection()) pos = DocSelection(doc).Selection->GetItem(0)->Start.Pos;
  // A caret past the start asks one position back: at offset 5 it asks for 4, at 0 for 0. A
  // selection's start is used as it is.
  const int32_t offset = pos.Offset > 0 && !DocSelection(doc).HasSelection() ? pos.Offset - 1 : pos.Offset;
  return DocFormats(doc).GetLanguageAt(pos.Par, offset);
}

// The language's spellchecker with its lists complete, or null after
// telling the user there is none.
TSpellchecker* CompletionChecker(int32_t language) {
  if (language == langNone) {
    ShowMessageBox(Txt(txtVizavErizNoneLanguage), mkInformation, mbOK);
    return nullptr;
  }
  TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, true, true);
  if (!checker) {
    ShowMessageBoxFmt(Txt(txtVizavErizNoSpellchecker), CompletionLanguageName(language), mkInformation, mbOK);
    return nullptr;
  }
  checker->EnsureVizavErizData();
  return checker;
}

// Only leading blanks go; trailing ones stay in the entry and count towards its length. Blanks
// alone give an empty text.
std::u16string TrimLeft(std::u16string text) {
  size_t n = 0;
  while (n < text.size() && (text[n] == u' ' || text[n] == u'\t' || text[n] == 0xA0)) ++n;
  return text.substr(n);
}

void AddSelection(TDoc& doc) {
  const int32_t language = CommandLanguage(doc);
  TSpellchecker* checker = CompletionChecker(language);
  if (!checker) return;
  // Runs from the last range to the first. All go to one checker, that of the language where range
  // 0 starts, and an overlong text ends the command after one message.
  for (int32_t i = DocSelection(doc).Selection->Count(); i-- > 0;) {
    std::u16string text;
    DocText(doc).GetRangeText(*DocSelection(doc).Selection->GetItem(i), 0, text);
    if (!AddTextToVizavEriz(*checker, text, language)) {
      ShowMessageBox(Format(Txt(txtVizavErizOverlong), {static_cast<int32_t>(MaxEntryLength)}), mkInformation, mbOK);
      return;
    }
  }
}

// The options under the list editor's word list.
class TVizavErizOptionsPanel {
 public:
  // The click handlers capture this, so the panel must exist as long as its boxes can be clicked;
  // EditVizavErizList therefore holds it outside the dialog call.
  TVizavErizOptionsPanel(TStrLstEditForm* dialog, TSpellchecker& checker) : FDialog(dialog), FChecker(checker) {
    const int32_t left = dialog->StrLstBx()->Left();
    // y starts at the old bottom edge. With a height of 300 and boxes 20 high, the old controls
    // move down by 24, the collect box lands at 324, the exclude box at 346 and the length row at
    // 374, and the client height ends at 418.
    int32_t y = dialog->ClientHeight();
    FEnable = MakeBox(Txt(txtVizavErizEnable), left, 8);
    FEnable->SetChecked(EditOptions.Flags & efVizavErizOn);
    // Everything else moves down by the first box's height.
    const int32_t shift = FEnable->Height() + 4;
    for (int i = 0; i < dialog->ControlCount(); ++i)
      if (TControl* c = dialog->Controls(i); c != FEnable)
        c->SetBounds(c->Left(), c->Top() + shift, c->Width(), c->Height());
    y += shift;
    FCollect = MakeBox(Txt(txtVizavErizCollect), left, y);
    FCollect->SetChecked(checker.VizavErizCollects);
    y += FCollect->Height() + 2;
    // Nothing typed in an encrypted document is ever collected: the box
    // shows it, set and unavailable.
    FExclude = MakeBox(Txt(txtVizavErizExcludeEncrypted), left + 16, y);
    FExclude->SetChecked(true);
    y += FExclude->Height() + 8;
    auto* label = new TLabel(dialog);
    label->SetParent(dialog);
    label->SetCaption(Txt(txtVizavErizLongerBy));
    label->SetBounds(left, y, 220, 34);
    FLength = new TUpDownEdit(dialog);
    FLength->SetParent(dialog);
    FLength->Min = 1;
    FLength->Max = 20;
    FLength->Increment = 1;
    FLength->SetValue(std::clamp(EditOptions.VizavErizSuggAddedLength, 1, 20));
    FLength->SetBounds(left + 226, y + 4, 44, 24);
    // Made here rather than read from form data: what the user types is
    // read into the value from now on.
    FLength->Loaded();
    auto* chars = new TLabel(dialog);
    chars->SetParent(dialog);
    chars->SetCaption(Txt(txtVizavErizCharacters));
    chars->SetBounds(left + 290, y + 8, 90, 20);
    dialog->SetClientSize(dialog->ClientWidth(), y + 44);
    // Attached after the first SetChecked calls, so setting up the boxes cannot run the handlers.
    FEnable->OnClick = [this](TControl*) { EnableClicked(); };
    FCollect->OnClick = [this](TControl*) {
      FChecker.VizavErizCollects = FCollect->Checked();
      UpdateEnabled();
    };
    UpdateEnabled();
  }
  // The length box checks its value and tells the user when it fails.
  bool Validate() const { return FLength->Validate(); }
  int32_t Length() const { return FLength->Value(); }

 private:
  TCheckBox* MakeBox(const std::string& caption, int32_t left, int32_t top) {
    auto* box = new TCheckBox(FDialog);
    box->SetParent(FDialog);
    box->SetCaption(caption);
    box->SetBounds(left, top, 320, 20);
    return box;
  }
  // Completion is switched on here only together with spellcheck as you type. If that is off, the
  // user is asked: yes turns it on and renews results and layout, any other answer takes the tick
  // back. The flag is set last, so it follows the box's final state.
  void EnableClicked() {
    if (FEnable->Checked() && !(GeneralOptions.SCFlags & scCheckAsYouType)) {
      if (ShowOptionalMessage(Txt(txtOptEnableCheckAsYouType), mkConfirm, omEnableCheckAsYouType) == idYes) {
        GeneralOptions.SCFlags |= scCheckAsYouType;
        GetSpellcheckManager().InvalidateResults();
        RelayoutDocumentWindows();
        MarkUiDirty();
      } else {
        FEnable->SetChecked(false);
      }
    }
    if (FEnable->Checked())
      EditOptions.Flags |= efVizavErizOn;
    else
      EditOptions.Flags &= ~efVizavErizOn;
    UpdateEnabled();
  }
  void UpdateEnabled() {
    const bool on = FEnable->Checked();
    FCollect->SetEnabled(on);
    FLength->SetEnabled(on);
    FExclude->SetEnabled(false);
  }
  TStrLstEditForm* FDialog;
  TSpellchecker& FChecker;
  TCheckBox *FEnable = nullptr, *FCollect = nullptr, *FExclude = nullptr;
  TUpDownEdit* FLength = nullptr;
};

void EditVizavErizList(TDoc& doc) {
  const int32_t language = CommandLanguage(doc);
  TSpellchecker* checker = CompletionChecker(language);
  if (!checker) return;
  TVizavErizData& data = checker->EnsureVizavErizData();
  const uint32_t savedFlags = EditOptions.Flags;
  const int32_t savedLength = EditOptions.VizavErizSuggAddedLength;
  const bool savedCollects = checker->VizavErizCollects;
  TStringList list;
  // The use count travels in the object pointer of its row, as a plain number and not an address:
  // 7 goes in as the pointer value 7 and comes out as 7 below. It must not be dereferenced or
  // freed.
  for (const TVizavErizEntry& e : data.Collected.Items)
    list.Add(Utf16ToUtf8(e.Text), reinterpret_cast<void*>(static_cast<intptr_t>(e.Count)));
  std::unique_ptr<TVizavErizOptionsPanel> panel;
  const bool ok = TStrLstEditForm::Execute(
      list, nullptr, Format(Txt(txtVizavErizCaption), {CompletionLanguageName(language)}), Txt(txtVizavErizListLabel),
      HelpVizavEriz, true,
      [](const std::string& text) {
        // An empty entry or one longer than the pop-up keeps is refused.
        const std::u16string t = TrimLeft(Utf8ToUtf16(text));
        // Measured after the leading blanks are gone: 63 characters pass, 64 are refused with a
        // message, and an empty entry is refused without one.
        if (t.size() > MaxEntryLength) {
          ShowMessageBox(Format(Txt(txtVizavErizOverlong), {static_cast<int32_t>(MaxEntryLength)}), mkInformation,
                         mbOK);
          return false;
        }
        return !t.empty();
      },
      [&panel] { return !panel || panel->Validate(); },
      [&panel, checker](TStrLstEditForm* dialog) {
        panel = std::make_unique<TVizavErizOptionsPanel>(dialog, *checker);
      });
  if (!ok) {
    EditOptions.Flags = savedFlags;
    EditOptions.VizavErizSuggAddedLength = savedLength;
    checker->VizavErizCollects = savedCollects;
    return;
  }
  EditOptions.Flags &= ~efVizavErizOffWithSpelling;
  if (panel) EditOptions.VizavErizSuggAddedLength = panel->Length();
  if (checker->VizavErizCollects != savedCollects) checker->Changed = true;
  // The edited words keep their use counts; new ones start at 0.
  TVizavErizList edited;
  for (int i = 0; i < list.Count(); ++i) {
    const std::u16string text = TrimLeft(Utf8ToUtf16(list[i]));
    // Checked again, because rows that came from the stored list need not have passed the check
    // for typed text.
    if (text.empty() || text.size() > MaxEntryLength) continue;
    const int32_t count = static_cast<int32_t>(reinterpret_cast<intptr_t>(list.Objects(i)));
    // The value Count returns is the index of the text's entry. The carried count then overwrites
    // whatever that call left there; a negative one becomes 0.
    edited.Items[edited.Count(text, 0)].Count = std::max(count, 0);
  }
  data.Collected = std::move(edited);
  data.Changed = true;
}

class TWordCompletionCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdVizavErizOptions || id == cmdAddToVizavEriz; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    // Editing the list needs no selection; adding without one does nothing.
    if (id == cmdVizavErizOptions)
      EditVizavErizList(*doc);
    else if (DocSelection(*doc).HasSelection())
      AddSelection(*doc);
    MarkUiDirty();
  }
};

TWordCompletionCommands g_commands;

}  // namespace

// False means the text was too long and nothing was added. Blank text gives true, since there is
// nothing to tell the user about.
bool AddTextToVizavEriz(TSpellchecker& checker, std::u16string text, int32_t language) {
  text = TrimLeft(std::move(text));
  if (text.size() > MaxEntryLength) return false;
  if (text.empty()) return true;
  TVizavErizData& data = checker.EnsureVizavErizData();
  if (const int32_t at = data.Collected.Find(text); at >= 0) {
    TVizavErizEntry& e = data.Collected.Items[static_cast<size_t>(at)];
    // Of two spellings the one with fewer capitals is kept: if Find gives "House" with count 3 for
    // "house", the entry becomes "house" with count 4.
    if (CountCapitals(text) < CountCapitals(e.Text)) e.Text = text;
    if (e.Count < INT32_MAX) ++e.Count;
  } else if (IsAllLower(text)) {
    data.Collected.Count(text, 0);
  } else {
    // Capitals may come only from the place in a sentence, so the lowercase form is looked up
    // first. If it is correct, "House" is stored as "house". If the first suggestion differs from
    // it only in case, that suggestion is stored, such as "Paris" for "PARIS". Otherwise the text
    // stays as written.
    const std::u16string lower = LowerCase(text);
    TSuggestions suggestions;
    const uint8_t result = checker.LookUpWord(lower, nullptr, &suggestions, language);
    if (result == wcCorrect)
      data.Collected.Count(lower, 0);
    else if (!suggestions.empty() && SameNoCase(suggestions[0], lower))
      data.Collected.Count(suggestions[0], 0);
    else
      data.Collected.Count(text, 0);
  }
  // Reached by each path that altered the list; the early returns above leave the mark alone.
  data.Changed = true;
  return true;
}

void RegisterWordCompletionCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_commands); }
void UnregisterWordCompletionCommands() { RemoveCommandFamilyPart(TCommandFamily::File, &g_commands); }
