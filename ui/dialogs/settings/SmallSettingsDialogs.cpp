/*
 * Each dialog edits its own copy of the caller's value, held in a public member, and the Show
 * function copies it back only on OK. Event handlers change that copy first and then rebuild the
 * controls from it, so the copy leads and the controls follow. The zoom form needs a flag to keep
 * its own updates from coming back as user input. The font size form keeps its list sorted and
 * free of repeats, which its insertion relies on. The message form translates between list rows,
 * message ids and button indexes, three different numberings.
 */
#include "ui/dialogs/settings/SmallSettingsDialogs.h"

#include <algorithm>

#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace {

constexpr uint32_t kDefaultZoomHelp = 215100;
// Runs parallel to kZoomButtons: entry i is the zoom that button i sets, so both arrays must
// change together.
constexpr int32_t kZoomValues[7] = {200, 100, 75, -1, -2, -3, -4};
constexpr const char* kZoomButtons[7] = {"Btn200",       "Btn100",       "Btn75",      "PageWidthBtn",
                                         "TextWidthBtn", "WholePageBtn", "TwoPagesBtn"};

// The order in which the optional messages are listed.
constexpr uint8_t kMessageOrder[49] = {0,  45, 3,  4,  8,  1,  2,  44, 46, 47, 20, 19, 18, 13, 5,  11, 42,
                                       26, 31, 38, 12, 29, 6,  7,  48, 27, 17, 14, 30, 10, 23, 24, 25, 32,
                                       33, 34, 39, 40, 41, 21, 22, 9,  16, 15, 37, 35, 28, 36, 43};

// Bit b of the result stands for button index b. An id without a definition counts as having OK
// alone, which offers no choice of answer.
uint16_t ButtonsOf(uint8_t id) {
  const TOptionalMessageDef* def = OptionalMessageDef(id);
  return def ? def->Buttons : mbOK;
}

// The answers a switched-off message may assume: its buttons except Cancel.
std::vector<uint8_t> AnswersOf(uint8_t id) {
  // Answers come in button index order: a message with Yes, No and Cancel gives Yes and No. One
  // with Cancel alone gives an empty list, which CheckClick allows for.
  std::vector<uint8_t> answers;
  for (uint8_t b = 0; b < kMessageButtonCount; ++b)
    if (b != biCancel && (ButtonsOf(id) & (1u << b))) answers.push_back(b);
  return answers;
}

std::string ButtonCaption(uint8_t button) {
  static constexpr uint16_t kCaptions[kMessageButtonCount] = {txtBtnYes,     txtBtnNo,       txtBtnOK,     txtBtnCancel,
                                                              txtBtnAbort,   txtBtnRetry,    txtBtnIgnore, txtBtnAll,
                                                              txtBtnNoToAll, txtBtnYesToAll, txtBtnHelp};
  std::string caption = Txt(kCaptions[button]);
  // The captions are written for buttons, where "&" marks the access key; in the answer list it
  // would be stray text.
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  return caption;
}

}  // namespace

// ---------------------------------------------------------------- Default Zoom

TDefZoomForm::TDefZoomForm(TComponent* owner, int32_t zoom)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TDefZoomForm"))), Zoom(zoom) {
  SetHelpContext(kDefaultZoomHelp);
  FAlways = FormPart<TCheckBox>(this, "AlwaysChkBx");
  FEdit = FormPart<TUpDownEdit>(this, "Edt");
  FEdit->Min = 10;
  FEdit->Max = 500;
  FEdit->SetTailString("%");
  for (int i = 0; i < 7; ++i) {
    FButtons[i] = FormPart<TRadioButton>(this, kZoomButtons[i]);
    FButtons[i]->OnClick = [this, i](TControl*) {
      if (FFilling) return;
      Zoom = kZoomValues[i];
      Fill();
    };
  }
  FAlways->OnClick = [this](TControl*) {
    if (FFilling) return;
    // Switching on keeps a zoom that is already set and otherwise starts at 100. Switching off
    // stores 0 and forgets the old value, so 150 comes back as 100 after off and on.
    Zoom = FAlways->Checked() ? (Zoom ? Zoom : 100) : 0;
    Fill();
  };
  FEdit->OnChange = [this](TControl*) {
    // Blank or invalid text while typing leaves Zoom at its last good value; DlgButtonClick deals
    // with text that is still wrong at OK.
    if (FFilling || !FEdit->IsValid() || FEdit->Blank()) return;
    Zoom = FEdit->Value();
    Fill();
  };
  Fill();
}

TDefZoomForm::~TDefZoomForm() = default;

TRadioButton* TDefZoomForm::ButtonOf(int32_t zoom) const {
  for (int i = 0; i < 7; ++i)
    if (kZoomValues[i] == zoom) return FButtons[i];
  return nullptr;
}

// Shows Zoom in all controls. FFilling stays set throughout, because setting a check or a value
// may raise the same events as the user and would change Zoom halfway.
void TDefZoomForm::Fill() {
  FFilling = true;
  const bool on = Zoom != 0;
  FAlways->SetChecked(on);
  FEdit->SetEnabled(on);
  for (TRadioButton* b : FButtons) {
    b->SetEnabled(on);
    // For a percentage without a button, such as 150, ButtonOf gives null and all seven are
    // cleared.
    b->SetChecked(b == ButtonOf(Zoom));
  }
  if (Zoom > 0) {
    // Written only when it differs, so a value the user is just typing is not replaced under the
    // caret.
    if (!FEdit->IsValid() || FEdit->Blank() || FEdit->Value() != Zoom) FEdit->SetValue(Zoom);
  } else {
    // The page-fitting zooms and 0 have no percentage: the field gets a value within its range and
    // is then shown blank.
    FEdit->SetValue(100);
    FEdit->SetBlank(true);
  }
  FFilling = false;
}

void TDefZoomForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // Taking the result back to mrNone keeps the dialog open. The field is checked only when a
  // percentage is in force, since it is blank on purpose for the negative zooms.
  if (ModalResult() == mrOk && FAlways->Checked() && Zoom > 0 && !FEdit->Validate()) SetModalResult(mrNone);
}

bool ShowDefaultZoomDialog(int32_t& zoom) {
  TDefZoomForm form(nullptr, zoom);
  if (form.ShowModal() != mrOk) return false;
  zoom = form.Zoom;
  return true;
}

// ---------------------------------------------------------------- Font Sizes

const std::vector<int32_t>& DefaultFontSizes() {
  // In half-points: 16 is 8 pt and 144 is 72 pt.
  static const std::vector<int32_t> sizes{16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 72, 96, 144};
  return sizes;
}

TFontSizesForm::TFontSizesForm(TComponent* owner, const std::vector<int32_t>& sizes)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TFontSizesForm"))), Sizes(sizes) {
  FList = FormPart<TListBox>(this, "LstBx");
  FEdit = FormPart<TValEdit>(this, "Edt");
  FDefault = FormPart<TButton>(this, "DefaultBtn");
  // Points with one decimal: the value is in tenths of a point.
  FEdit->SetSepDigits(1);
  // In tenths too: from 2 to 2000 points, starting at 10.
  FEdit->Min = 20;
  FEdit->Max = 20000;
  FEdit->SetValue(100);
  FormPart<TButton>(this, "AddBtn")->OnClick = [this](TControl*) { Add(); };
  FormPart<TButton>(this, "RemoveBtn")->OnClick = [this](TControl*) { Remove(); };
  FDefault->OnClick = [this](TControl*) { RestoreDefault(); };
  // A damaged list is shown sorted and without repeats.
  std::sort(Sizes.begin(), Sizes.end());
  // unique drops only neighbouring repeats, so the sort has to come first. Add's binary search
  // needs the same order.
  Sizes.erase(std::unique(Sizes.begin(), Sizes.end()), Sizes.end());
  Fill(0);
}

TFontSizesForm::~TFontSizesForm() = default;

void TFontSizesForm::Fill(int select) {
  FList->Clear();
  for (int32_t halfPoints : Sizes) {
    std::string text = std::to_string(halfPoints / 2);
    // An odd count ends in a half: 21 is shown as "10", the local decimal separator and "5".
    if (halfPoints % 2) text += FormatSettings().DecimalSeparator + std::string("5");
    FList->AddItem(text);
  }
  // Clamping lets Remove pass the old row: after the last of three rows goes, row 2 becomes row 1.
  FList->SetItemIndex(Sizes.empty() ? -1 : std::clamp(select, 0, static_cast<int>(Sizes.size()) - 1));
  FDefault->SetEnabled(Sizes != DefaultFontSizes());
}

// Rounds the tenths to the nearest half-point: 10.3 pt is 103, (103 + 2) / 5 = 21, so 10.5 pt is
// added, while 10.2 pt gives 20, which is 10 pt.
void TFontSizesForm::Add() {
  if (!FEdit->Validate()) return;
  // Steps of half a point.
  const int32_t halfPoints = (FEdit->Value() + 2) / 5;
  auto at = std::lower_bound(Sizes.begin(), Sizes.end(), halfPoints);
  // Inserting at the lower bound keeps the order, and a size already present is only selected. The
  // iterator is taken anew from insert, which may move the storage.
  if (at == Sizes.end() || *at != halfPoints) at = Sizes.insert(at, halfPoints);
  Fill(static_cast<int>(at - Sizes.begin()));
}

void TFontSizesForm::Remove() {
  const int i = FList->ItemIndex();
  if (i < 0 || i >= static_cast<int>(Sizes.size())) return;
  // The last size cannot be removed, so the list handed back on OK is not emptied here.
  if (Sizes.size() == 1) {
    InfoMsg(Txt(txtFontSizesNotEmpty));
    return;
  }
  Sizes.erase(Sizes.begin() + i);
  Fill(i);
}

// The comma expression assigns the sizes before Fill runs and then yields 0, the row to select.
void TFontSizesForm::RestoreDefault() { Fill((Sizes = DefaultFontSizes(), 0)); }

bool ShowFontSizesDialog(std::vector<int32_t>& sizes) {
  TFontSizesForm form(nullptr, sizes);
  if (form.ShowModal() != mrOk) return false;
  sizes = form.Sizes;
  return true;
}

// ---------------------------------------------------------------- Optional Messages

TOptionalMsgForm::TOptionalMsgForm(TComponent* owner, const TOptionalStates& states)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TOptionalMsgForm"))), States(states) {
  FList = FormPart<TCheckListBox>(this, "MsgLstBx");
  FAnswerLbl = FormPart<TLabel>(this, "AnswerLbl");
  FAnswers = FormPart<TComboBox>(this, "AnswerCmbBx");
  FList->Clear();
  // States is indexed by message id, not by row: row 1 shows message 45. A tick means the message
  // still appears, so it is the reverse of bit 7.
  for (int row = 0; row < 49; ++row) {
    const uint8_t id = IdOfRow(row);
    FList->AddItem(ItemText(id));
    FList->SetChecked(row, !(States[id] & 0x80));
  }
  FList->OnClickCheck = [this](TCheckListBox*, int row) { CheckClick(row); };
  FList->OnSelect = [this](TListBox*) { SelectionChange(); };
  FAnswers->OnChange = [this](TControl*) { AnswerChange(); };
  FList->SetItemIndex(0);
  // Called directly so that the answer controls are right on opening, whether or not setting the
  // index raises OnSelect.
  SelectionChange();
}

TOptionalMsgForm::~TOptionalMsgForm() = default;

// A row out of range gives 0, which is also a real id, so callers that may have no selection must
// test the row itself.
uint8_t TOptionalMsgForm::IdOfRow(int row) { return row >= 0 && row < 49 ? kMessageOrder[row] : 0; }

// A blank is added for a line break only if none precedes it, so CR LF gives one: "Delete
// %s?\r\n%d files" becomes "Delete ###? # files". A "%" before other characters stays.
std::string TOptionalMsgForm::ItemText(uint8_t id) {
  const TOptionalMessageDef* def = OptionalMessageDef(id);
  const std::string text = def ? Txt(def->TextId) : "";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      out += "###";
      ++i;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
      out += "#";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void TOptionalMsgForm::CheckClick(int row) {
  const uint8_t id = IdOfRow(row);
  uint8_t& state = States[id];
  if (FList->Checked(row)) {
    // Clears the assumed answer along with bit 7.
    state = 0;
  } else {
    const std::vector<uint8_t> answers = AnswersOf(id);
    const uint8_t remembered = state & 0x7F;
    const bool known = std::find(answers.begin(), answers.end(), remembered) != answers.end();
    // Keeps the low bits if they name a button the message has, otherwise takes its first answer.
    // State 0 on a Yes/No message gives 0x80, as Yes is index 0; on a message with OK alone, 0 is
    // no valid answer and OK is taken.
    state = static_cast<uint8_t>(0x80 | (known ? remembered : answers.empty() ? biOK : answers.front()));
  }
  // AnswerChange writes to the selected row, so the row just clicked has to be the selected one.
  FList->SetItemIndex(row);
  SelectionChange();
}

void TOptionalMsgForm::SelectionChange() {
  const int row = FList->ItemIndex();
  const uint8_t id = IdOfRow(row);
  const bool off = row >= 0 && (States[id] & 0x80);
  // A message that still appears, or that has OK alone, leaves nothing to choose.
  const bool choice = off && ButtonsOf(id) != mbOK;
  FAnswerLbl->SetVisible(choice);
  FAnswers->SetVisible(choice);
  if (!choice) return;
  FAnswers->Clear();
  int selected = 0;
  for (uint8_t b : AnswersOf(id)) {
    // The count before adding is the row this answer is about to get.
    if (b == (States[id] & 0x7F)) selected = FAnswers->Count();
    // The button index travels with the row, because leaving out Cancel can make row numbers and
    // button indexes differ.
    FAnswers->AddItem(ButtonCaption(b), reinterpret_cast<void*>(static_cast<intptr_t>(b)));
  }
  FAnswers->SetItemIndex(selected);
}

void TOptionalMsgForm::AnswerChange() {
  const int row = FList->ItemIndex(), item = FAnswers->ItemIndex();
  if (row < 0 || item < 0) return;
  const auto button = static_cast<uint8_t>(reinterpret_cast<intptr_t>(FAnswers->Items().Objects(item)));
  // Bit 7 is set again with the answer, since the whole byte is replaced.
  States[IdOfRow(row)] = static_cast<uint8_t>(0x80 | button);
}

bool ShowOptionalMessagesDialog(TOptionalStates& states) {
  TOptionalMsgForm form(nullptr, states);
  if (form.ShowModal() != mrOk) return false;
  states = form.States;
  return true;
}
