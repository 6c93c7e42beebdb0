// Every message box of the program goes through ShowMessageBox: a text, a
// kind and a set of buttons go in, the result code of the pressed button
// comes out.  Around it: thin wrappers, the optional messages that the user
// can switch off with "Do not ask again", and two standard boxes.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/core/TextFormat.h"
#include "platform/controls/Forms.h"

class TButton;
class TCheckBox;
class TLabel;
class TMemo;
class TImage;
class TBevel;

// Kinds of message boxes.
constexpr uint8_t mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirm = 3, mkNone = 4;

// Button indexes; a button set has bit i for button index i.
constexpr uint8_t biYes = 0, biNo = 1, biOK = 2, biCancel = 3, biAbort = 4, biRetry = 5, biIgnore = 6, biAll = 7,
                  biNoToAll = 8, biYesToAll = 9, biHelp = 10;
constexpr uint8_t kMessageButtonCount = 11;
constexpr uint16_t mbYes = 1 << biYes, mbNo = 1 << biNo, mbOK = 1 << biOK, mbCancel = 1 << biCancel,
                   mbAbort = 1 << biAbort, mbRetry = 1 << biRetry, mbIgnore = 1 << biIgnore, mbAll = 1 << biAll,
                   mbNoToAll = 1 << biNoToAll, mbYesToAll = 1 << biYesToAll, mbHelp = 1 << biHelp;
constexpr uint16_t mbYesNo = mbYes | mbNo;                 // 3
constexpr uint16_t mbYesNoCancel = mbYes | mbNo | mbCancel;  // 11
constexpr uint16_t mbRetryCancel = mbRetry | mbCancel;       // 40
constexpr uint16_t mbNoIgnore = mbNo | mbIgnore;             // 66

// Result codes (the standard dialog result numbers).
constexpr uint16_t idOK = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7, idAll = 8,
                   idNoToAll = 9, idYesToAll = 10;
// The result code of a button index (Help gives 0).
uint16_t MessageButtonResult(uint8_t index);

// The pending box.  DefaultButton, LastButton and Caption may be set right
// before a box is shown; they apply to that one box and are reset by it.
struct TMessageDlgInfo {
  std::string Text;  // ampersands doubled
  uint8_t Kind = mkNone;
  uint16_t Buttons = 0;
  uint8_t DefaultButton = 255;  // 255: chosen automatically
  uint8_t LastButton = 255;     // a button placed last; 255: none
  const char* Caption = nullptr;  // not owned; null: the kind's caption
  uint8_t OptionalId = 255;       // 255: an ordinary box
};
extern TMessageDlgInfo MessageDlgInfo;

// While above zero, ShowMessageBox shows nothing and returns 2.
extern uint8_t MessageBoxSuppression;
// 1 doubles the width of the buttons.
extern uint8_t MessageBoxWideButtons;
// When set, the next ShowOptionalMessage shows an ordinary box.
extern uint8_t PlainNextOptionalMessage;

// The button captions are the interface texts txtBtnYes .. txtBtnHelp; a
// caller may point the first two at other texts (SetTxt) for one box and
// restore them afterwards.
uint16_t ShowMessageBox(std::string_view text, uint8_t kind, uint16_t buttons);
// Shows the box that MessageDlgInfo describes; used by ShowMessageBox.
uint16_t ExecuteMessageDialog();

// Wrappers.  A format is an interface text formatted with its arguments;
// a result longer than 4,095 bytes is cut there.
uint16_t ShowMessageBoxFmt(std::string_view fmt, std::string_view arg, uint8_t kind, uint16_t buttons);
uint16_t ShowMessageBoxFmt(std::string_view fmt, std::initializer_list<TFormatArg> args, uint8_t kind,
                           uint16_t buttons);
uint16_t ShowMessageBoxFmtW(std::string_view fmt, std::u16string_view arg, uint8_t kind, uint16_t buttons);
uint16_t InfoMsg(std::string_view text);
void InfoMsgFmtInt(std::string_view fmt, int32_t arg);
void InfoMsgFmt(std::string_view fmt, std::string_view arg);
void InfoMsgFmtPChar(std::string_view fmt, const char* arg);
void InfoMsgFmtW(std::string_view fmt, std::u16string_view arg);
bool ConfirmYesNo(std::string_view text);
uint16_t WarningMsg(std::string_view text);
void WarningMsgFmt(std::string_view fmt, std::string_view arg);
void WarningMsgFmt(std::string_view fmt, std::initializer_list<TFormatArg> args);
void WarningMsgFmtW(std::string_view fmt, std::u16string_view arg);
uint16_t ErrorMsg(std::string_view text);
void ErrorMsgFmtW(std::string_view fmt, std::u16string_view arg);

// Optional messages: 49 numbered questions and notices.
constexpr uint8_t kOptionalMessageCount = 49;
struct TOptionalMessageDef {
  uint16_t TextId;
  uint16_t Buttons;
};
// The table entry of an id (masked with 127); null for an id without one.
const TOptionalMessageDef* OptionalMessageDef(uint8_t id);
// The state bytes of the optional messages, one per id: bit 7 set means
// switched off, bits 0 to 6 hold the remembered answer as a button index.
// They belong to the general options and are saved with the settings
// ("OptMsg").
std::array<uint8_t, kOptionalMessageCount>& OptionalMessageStates();
bool IsOptionalMessageEnabled(uint8_t id);
uint16_t ShowOptionalMessage(std::string_view text, uint8_t kind, uint8_t id);
uint16_t ShowOptionalMessageFmtW(std::string_view fmt, std::u16string_view arg, uint8_t kind, uint8_t id);
// For the messages whose texts take several arguments.
uint16_t ShowOptionalMessageFmt(std::string_view fmt, std::initializer_list<TFormatArg> args, uint8_t kind,
                                uint8_t id);

// The file-access error: which 0 cannot create file, 1 error writing file,
// 2 cannot create folder, 3 error moving file.  0 and 1 offer Retry and
// Cancel (callers retry while the result is 4), 2 and 3 OK.  With the
// system's reason ("File name too long") the message gives it in place of
// the advice about security software.
uint16_t ShowFileAccessError(std::u16string_view path, uint8_t which, std::string_view reason = {});
uint16_t ShowValueCannotBeBlank();

// The window of a message box, laid out from MessageDlgInfo.
class TMessageDlgForm : public TForm {
 public:
  explicit TMessageDlgForm(TComponent* owner);
  ~TMessageDlgForm() override;
  const char* ClassName() const override { return "TMessageDlgForm"; }

  // Click handler of the "Do not ask again" check box.
  void UpdateAnswerChooser();
  // Click handler of every button.
  void AnswerButtonClick(TControl* sender);

  TButton* Button(uint8_t index) const { return index < kMessageButtonCount ? FButtons[index] : nullptr; }
  TCheckBox* CheckBox() const { return FCheckBox; }
  // The text: a label, or for a text taller than the screen holds a box
  // that scrolls it (the other one is null).
  TLabel* TextLabel() const { return FLabel; }
  TMemo* TextBox() const { return FTextBox; }
  TImage* Icon() const { return FIcon; }
  TLabel* Hint() const { return FHint; }
  TBevel* HintBevel() const { return FBevel; }
  int32_t CheckBoxWidth() const { return FCheckWidth; }
  // The buttons in the order they stand in the row, left to right.
  std::vector<TButton*> ButtonRow() const;

 private:
  uint16_t FButtonSet = 0;
  uint8_t FOptionalId = 255;
  std::array<TButton*, kMessageButtonCount> FButtons{};
  TLabel* FLabel = nullptr;
  TMemo* FTextBox = nullptr;
  TImage* FIcon = nullptr;
  TCheckBox* FCheckBox = nullptr;
  TLabel* FHint = nullptr;
  TBevel* FBevel = nullptr;
  int32_t FCheckWidth = 0;
};
