/*
 * Edits the spacing rules of one language's options, and the on/off rules a language has of its
 * own. The options store the characters that take no space, while the edits show the opposite,
 * those that do; TakingSpace and SetFromEdit convert between the two. Setup fills the controls and
 * Apply writes them back, and SmartSpaceRulesDialog calls Apply only after OK, so Cancel needs no
 * undoing. LEdt goes with NoSpaceAfter and REdt with NoSpaceBefore.
 */
#include "ui/proofing/AutocorrectRulesDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "foundation/controls/FormClasses.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/symbols/SymbolDialog.h"

namespace {

constexpr uint32_t kRulesHelp = 20175;
constexpr int32_t lgFrench = 12;

// Box i shows bit i of kThinBits, so both arrays must keep the same order, and the loops over them
// count to 3.
const char* const kThinBoxes[] = {"ThinNbspBox1", "ThinNbspBox2", "ThinNbspBox3"};
constexpr uint8_t kThinBits[] = {af2ThinBeforeMarks, af2ThinInGuillemets, af2ThinBeforeColon};

// The rule characters that are not in the set, in code order, one space
// between them.
std::string TakingSpace(const std::u16string& set) {
  std::u16string out;
  for (char16_t c : SpaceRuleChars()) {
    // The search needs a sorted set, which is why SetFromEdit sorts before it finishes.
    if (std::binary_search(set.begin(), set.end(), c)) continue;
    if (!out.empty()) out += u' ';
    out += c;
  }
  return Utf16ToUtf8(out);
}

// The set with its rule characters taken from the edit: those the edit
// lacks belong to it.
void SetFromEdit(std::u16string& set, const std::string& text) {
  const std::u16string typed = Utf8ToUtf16(text);
  // Characters that are not rule characters stay in the set. If the rule characters were ; and :
  // and the edit held only ";", then ":" would be added as taking no space.
  set.erase(std::remove_if(set.begin(), set.end(), IsSpaceRuleChar), set.end());
  for (char16_t c : SpaceRuleChars())
    if (typed.find(c) == std::u16string::npos) set += c;
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
}

}  // namespace

TAutocorrectRulesForm::TAutocorrectRulesForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TAutocorrectRulesForm")) {
  SetHelpContext(kRulesHelp);
  FREdt = FormPart<TEdit>(this, "REdt");
  FLEdt = FormPart<TEdit>(this, "LEdt");
  FormPart<TButton>(this, "RMapBtn")->OnClick = [this](TControl*) { PickInto(FREdt); };
  FormPart<TButton>(this, "LMapBtn")->OnClick = [this](TControl*) { PickInto(FLEdt); };
  Box("NbspBox")->OnClick = [this](TControl*) { NbspBoxClick(); };
}

TAutocorrectRulesForm::~TAutocorrectRulesForm() = default;

// FormPart takes a non-const form, hence the cast; it lets the const method Apply read the boxes.
TCheckBox* TAutocorrectRulesForm::Box(const char* name) const {
  return FormPart<TCheckBox>(const_cast<TAutocorrectRulesForm*>(this), name);
}

void TAutocorrectRulesForm::Setup(const TAutocorrectLangOptions& options) {
  FLEdt->SetText(TakingSpace(options.NoSpaceAfter));
  FREdt->SetText(TakingSpace(options.NoSpaceBefore));
  Box("TwoSpacesBox")->SetChecked(options.Flags2 & af2DoubleSpace);
  Box("NbspBox")->SetChecked(options.Flags2 & af2NoBreakSpaces);
  for (size_t i = 0; i < 3; ++i) Box(kThinBoxes[i])->SetChecked(options.Flags2 & kThinBits[i]);
  // Thin spaces belong to French typography only.
  const bool french = (options.Language & 0x3FF) == lgFrench;
  FormPart<TLabel>(this, "ThinNbspLbl")->SetVisible(french);
  for (const char* name : kThinBoxes) Box(name)->SetVisible(french);
  // Brings the enabled state of the thin-space controls in line with the tick just set.
  NbspBoxClick();
}

void TAutocorrectRulesForm::NbspBoxClick() {
  const bool on = Box("NbspBox")->Checked();
  FormPart<TLabel>(this, "ThinNbspLbl")->SetEnabled(on);
  for (const char* name : kThinBoxes) Box(name)->SetEnabled(on);
}

void TAutocorrectRulesForm::Apply(TAutocorrectLangOptions& options) const {
  SetFromEdit(options.NoSpaceAfter, FLEdt->Text());
  SetFromEdit(options.NoSpaceBefore, FREdt->Text());
  // Clears just the bits this dialog owns; the rest of Flags2 is kept. The thin-space boxes are
  // read back even when hidden or disabled, so for other languages their bits return as Setup
  // loaded them.
  uint8_t flags2 = options.Flags2 & static_cast<uint8_t>(~af2SpaceRuleBits);
  if (Box("TwoSpacesBox")->Checked()) flags2 |= af2DoubleSpace;
  if (Box("NbspBox")->Checked()) flags2 |= af2NoBreakSpaces;
  for (size_t i = 0; i < 3; ++i)
    if (Box(kThinBoxes[i])->Checked()) flags2 |= kThinBits[i];
  options.Flags2 = flags2;
}

void TAutocorrectRulesForm::AppendChar(TEdit* edit, char16_t c) {
  std::u16string text = Utf8ToUtf16(edit->Text());
  // A character already in the edit is not added twice, and the text then stays exactly as typed.
  if (text.find(c) != std::u16string::npos) return;
  if (!text.empty() && text.back() != u' ') text += u' ';
  text += c;
  edit->SetText(Utf16ToUtf8(text));
}

// Offers just the rule characters and checks the result again before the cast to 16 bits, so a
// pick of 0 or less adds nothing. The focus returns to the edit either way.
void TAutocorrectRulesForm::PickInto(TEdit* edit) {
  std::u16string font = u"Times New Roman";
  std::vector<int32_t> allowed;
  for (char16_t c : SpaceRuleChars()) allowed.push_back(c);
  const int32_t code = PickSymbol(font, 0, &allowed, 2);
  if (code > 0 && code <= 0xFFFF && IsSpaceRuleChar(static_cast<char16_t>(code)))
    AppendChar(edit, static_cast<char16_t>(code));
  edit->SetFocus();
}

bool SmartSpaceRulesDialog(TAutocorrectLangOptions& options) {
  TAutocorrectRulesForm form(nullptr);
  form.Setup(options);
  if (TButton* ok = form.DlgButtons()->Button(dbkOK)) form.SetActiveControl(ok);
  if (form.ShowModal() != mrOk) return false;
  form.Apply(options);
  return true;
}

// ---------------------------------------------------------------- language flags

TLangSpecificFlagsForm::TLangSpecificFlagsForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TLangFlagsForm")) {
  TCheckListBox::Register();
  FList = FormPart<TCheckListBox>(this, "ChkLstBx");
}

TLangSpecificFlagsForm::~TLangSpecificFlagsForm() = default;

bool EditLangSpecificFlags(const char* caption, const TLangRuleRow& row, uint32_t& flags) {
  // The list class is registered before a form that contains such a list is built.
  TCheckListBox::Register();
  TLangSpecificFlagsForm form(nullptr);
  form.SetCaption(caption);
  TCheckListBox* list = form.List();
  // At most three rules are shown, whatever the row says, and a negative count gives an empty
  // list.
  const int32_t count = std::clamp(row.Count, 0, 3);
  TStringList items;
  for (int32_t i = 0; i < count; ++i) items.Add(Txt(row.Texts[i]));
  list->SetItems(items);
  for (int32_t i = 0; i < count; ++i) list->SetChecked(i, flags & (1u << i));
  if (count > 0) list->SetItemIndex(0);
  if (form.ShowModal() != mrOk) return false;
  // Bits from count upwards are not touched. With two rules and flags 101 in binary, unticking box
  // 0 and ticking box 1 gives 110: bit 2 survives.
  for (int32_t i = 0; i < count; ++i) {
    if (list->Checked(i))
      flags |= 1u << i;
    else
      flags &= ~(1u << i);
  }
  return true;
}
