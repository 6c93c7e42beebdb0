/*
 * Shows message boxes and returns the result id of the button that answered them. The wrappers
 * format their text and end in ShowMessageBox, which pauses spelling, fills the global
 * MessageDlgInfo and calls ExecuteMessageDialog; that takes a remembered answer, a scripted one,
 * or the one given in a TMessageDlgForm. Callers set the caption, default button and last button
 * in MessageDlgInfo just before a call, and they serve one box, with null or 255 meaning not set.
 * Boxes can nest, because ticking the check box and answering opens a second one, so values needed
 * after the form has run are copied first.
 */
#include "foundation/forms/MessageBoxes.h"

#include <algorithm>
#include <bit>

#include "foundation/files/FileUtils.h"
#include "foundation/seams/ActiveDocService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/KeyRouting.h"
#include "platform/system/Folders.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/TextFit.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestSeams.h"

TMessageDlgInfo MessageDlgInfo;
// While above zero, ShowMessageBox returns idCancel without showing anything.
uint8_t MessageBoxSuppression = 0;
// Nonzero doubles the button width from 83 to 166 units before scaling.
uint8_t MessageBoxWideButtons = 0;
// Nonzero makes the next optional message an ordinary box, shown even if it was turned off and
// without a check box. ShowOptionalMessage sets it back to 0.
uint8_t PlainNextOptionalMessage = 0;

namespace {

// Indexed by button number, which is also the button's bit in a set and its place in
// kButtonCaptions; the three must keep the same order. The last entry, Help, has the result 0.
constexpr uint16_t kButtonResults[kMessageButtonCount] = {idYes,    idNo,      idOK,       idCancel, idAbort, idRetry,
                                                          idIgnore, idAll,     idNoToAll,  idYesToAll, 0};
// Indexed by message kind, in the same order as kIcons in the form's constructor.
constexpr uint16_t kKindCaptions[4] = {txtWarning, txtError, txtInformation, txtConfirm};
constexpr uint16_t kButtonCaptions[kMessageButtonCount] = {txtBtnYes,   txtBtnNo,    txtBtnOK,      txtBtnCancel,
                                                           txtBtnAbort, txtBtnRetry, txtBtnIgnore,  txtBtnAll,
                                                           txtBtnNoToAll, txtBtnYesToAll, txtBtnHelp};
// One bit for each button: the 11 listed above give 0x7FF. Masking with it drops bits that stand
// for no button.
constexpr uint16_t kAllButtons = (1 << kMessageButtonCount) - 1;

// The position in this table is the message id and also the index into OptionalMessageStates.
// Inserting or moving a row would attach remembered answers to the wrong messages.
const TOptionalMessageDef kOptionalMessages[kOptionalMessageCount] = {
    {txtOptFileInUseMakeCopy, mbYesNo},          {txtOptRevertToSaved, mbYesNo},
    {txtOptFormattingLost, mbYesNo},             {txtOptEditedByOtherApp, mbYesNoCancel},
    {txtOptRestoreSafeCopies, mbYesNo},          {txtOptTwoSidedPaperSize, mbNoIgnore},
    {txtOptAddAbsentStyle, mbYesNo},             {txtOptUseUnavailableFont, mbYesNo},
    {txtOptBackupsOff, mbOK},                    {txtOptAddEnvelopeAddress, mbYesNo},
    {txtOptSpellcheckRemainder, mbYesNo},        {txtOptOpenPossiblyHarmful, mbYesNo},
    {txtOptRemoveTocBookmarks, mbYesNo},         {txtOptPrintAttachedEnvelopes, mbYesNo},
    {txtOptSearchFromOtherEnd, mbYesNo},         {txtOptUsePreviousHeaderFooter, mbYesNo},
    {txtOptDeleteAddresses, mbYesNo},            {txtOptDeleteClip, mbYesNo},
    {txtOptMarginsOutsidePrintable, mbYesNoCancel}, {txtOptSectionMarginsOutside, mbYesNoCancel},
    {txtOptMarginsTooSmall, mbYesNoCancel},      {txtOptHyphenationUnsupported, mbOK},
    {txtOptManualHyphenation, mbYesNo},          {txtOptSpellcheckHeaderRemainder, mbYesNo},
    {txtOptSpellcheckHeadersNow, mbYesNo},       {txtOptSpellcheckOtherHeaders, mbYesNo},
    {txtOptBookmarkNotFound, mbYesNoCancel},     {txtOptPasteIntoVedovoRuda, mbYesNoCancel},
    {txtOptDetectExpression, mbYesNo},           {txtOptStyleListFormatCaution, mbOK},
    {txtOptSearchRemainder, mbYesNo},            {txtOptSelectBrokenHyperlinks, mbYesNo},
    {txtOptEnableCheckAsYouType, mbYesNo},       {txtOptDisableCheckAsYouType, mbYesNo},
    {txtOptAlsoEnableVizavEriz, mbYesNo},        {txtOptCloseWithoutAdding, mbYesNo},
    {txtOptSelectDuplicates, mbYesNo},           {txtOptContainerUnused, mbYesNo},
    {txtOptUpdateRenamedBookmarkLinks, mbYesNo}, {txtOptSpellcheckComplete, mbOK},
    {txtOptDownloadProofingModule, mbYesNo},     {txtOptWrongLanguage, mbYesNo},
    {txtOptOpenManyHyperlinks, mbYesNo},         {txtOptCommandUnavailable, mbOK},
    {txtOptDownloadKindleGen, mbYesNo},          {txtOptAccessDenied, mbOK},
    {txtOptStandardSchemeAvailable, mbOK},       {txtOptStandardSchemeUpdated, mbOK},
    {txtOptFontsUnavailable, mbOK},
};

// Doubles every "&" so that a label shows it; a text that is only "-"
// becomes "- " (a lone "-" would read as a separator).
std::string EscapeAmpersands(std::string_view text) {
  if (text == "-") return "- ";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // The form's constructor turns each pair back into one "&" before it measures the text.
    if (c == '&') out += '&';
  }
  return out;
}

std::string FormatMessage(std::string_view fmt, std::initializer_list<TFormatArg> args) {
  std::string s = Format(fmt, args);
  // The text is limited to 4095 bytes, counted after the arguments are filled in.
  if (s.size() > 4095) s.resize(4095);
  return s;
}

bool HasButton(uint16_t set, uint8_t index) { return (set >> index) & 1; }

// A caption that marks no letter (a caller's own, such as the first run's
// question has) gets the first of its letters that no other button of the
// box marks, so that Alt with it answers as with the standard captions;
// taken gains the letter.
std::string MarkFreeLetter(const std::string& caption, std::u16string& taken) {
  std::u16string text = Utf8ToUtf16(caption);
  if (AccessKeyOf(text)) return caption;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Letters are compared in upper case. With "S" taken, "Save" becomes "S&ave" and taken grows
    // to "SA". If no letter is free, the caption comes back unmarked.
    if (c == u'&' || !IsAccessKeyCharacter(c) || taken.find(UpperCaseChar16(c)) != std::u16string::npos) continue;
    taken += UpperCaseChar16(c);
    text.insert(i, 1, u'&');
    return Utf16ToUtf8(text);
  }
  return caption;
}

// Drops the top bit, so 130 and 2 mean the same message. The value 255, no optional message, would
// turn into 127, so callers test for it before masking.
uint8_t MaskId(uint8_t id) { return id & 127; }

// The default button of a box: the one asked for, else OK, Yes, Retry or
// Cancel, whichever the box has first.
uint8_t DefaultButtonOf(uint8_t asked, uint16_t set) {
  // The button asked for is not checked against the set, and the final Cancel may be absent from
  // it too; the form's constructor therefore tests that the button exists before giving it the
  // focus.
  if (asked != 255) return asked;
  if (HasButton(set, biOK)) return biOK;
  if (HasButton(set, biYes)) return biYes;
  if (HasButton(set, biRetry)) return biRetry;
  return biCancel;
}

}  // namespace

uint16_t MessageButtonResult(uint8_t index) { return index < kMessageButtonCount ? kButtonResults[index] : 0; }

// Gives null for an id beyond the table, which ShowOptionalMessage treats as a plain notice.
const TOptionalMessageDef* OptionalMessageDef(uint8_t id) {
  id = MaskId(id);
  return id < kOptionalMessageCount ? &kOptionalMessages[id] : nullptr;
}

std::array<uint8_t, kOptionalMessageCount>& OptionalMessageStates() {
  // Zero means that the message is shown. The top bit turns it off, and the lower seven bits then
  // hold the number of the remembered button: 129 is off with button 1, No.
  static std::array<uint8_t, kOptionalMessageCount> states{};
  return states;
}

bool IsOptionalMessageEnabled(uint8_t id) {
  id = MaskId(id);
  // An id without a table entry cannot be turned off.
  if (id >= kOptionalMessageCount) return true;
  return (OptionalMessageStates()[id] & 0x80) == 0;
}

// ---------------------------------------------------------------- ShowMessageBox

uint16_t ShowMessageBox(std::string_view text, uint8_t kind, uint16_t buttons) {
  // Leaves before anything is touched. The result is idCancel even for a box without a Cancel
  // button, so callers must be ready for it.
  if (MessageBoxSuppression > 0) return idCancel;

  // Spelling as you type pauses while the box is up.
  TSpellcheckService& spell = GetSpellcheckService();
  bool paused = false;
  uint16_t savedFlags = 0;
  if (spell.Available()) {
    // The whole flags value is kept and written back after the box; only bit 0x80 is cleared
    // meanwhile, and the pause mark is set only if that bit was on.
    savedFlags = spell.GetCheckFlags();
    if (savedFlags & 0x80) spell.SetPauseMark(true);
    spell.SetCheckFlags(static_cast<uint16_t>(savedFlags & ~0x80));
    paused = true;
  }

  // A message that will be answered from memory makes no sound. For the others the event number is
  // 1000 plus the kind, so kind 2 fires 1002.
  const bool willShow = MessageDlgInfo.OptionalId == 255 || IsOptionalMessageEnabled(MessageDlgInfo.OptionalId);
  const bool terminating = Application && Application->Terminated();
  if (willShow && kind <= mkConfirm) FireSoundEvent(1000u + kind);

  uint16_t result = idCancel;
  // While the application is ending, the plain box replaces the form, and the result stays
  // idCancel whatever buttons were asked for.
  if (terminating) {
    ShowPlainMessageBox(text);
  } else {
    try {
      MessageDlgInfo.Text = EscapeAmpersands(text);
      MessageDlgInfo.Kind = kind;
      MessageDlgInfo.Buttons = buttons;
      result = ExecuteMessageDialog();
    } catch (...) {
      // The form may have failed before it used up these settings, so they are reset here, or the
      // next box would inherit them. The text is still shown, in the plain box, and the failure is
      // reported as Cancel rather than thrown on.
      MessageDlgInfo.DefaultButton = MessageDlgInfo.LastButton = 255;
      MessageDlgInfo.Caption = nullptr;
      ShowPlainMessageBox(text);
      result = idCancel;
    }
  }

  if (paused) {
    spell.SetCheckFlags(savedFlags);
    spell.SetPauseMark(false);
  }
  TMainWindowService& main = GetMainWindowService();
  if (main.GetMainForm()) main.MarkUiDirty();
  GetActiveDocService().NoteMessageBoxShown();
  return result;
}

// Expects Text, Kind and Buttons to be filled in already. The remembered answer comes first, then
// the script, and only then is a form built; each of the three paths uses up the caption, default
// and last button.
uint16_t ExecuteMessageDialog() {
  TMessageDlgInfo& info = MessageDlgInfo;
  if (info.OptionalId != 255 && !IsOptionalMessageEnabled(info.OptionalId)) {
    // A remembered answer that is not a button of this box (a damaged
    // settings value) gives the box's default answer.
    const uint8_t remembered = OptionalMessageStates()[MaskId(info.OptionalId)] & 0x7F;
    const uint16_t set = info.Buttons & kAllButtons;
    const uint8_t answer = remembered < kMessageButtonCount && HasButton(set, remembered)
                               ? remembered
                               : DefaultButtonOf(info.DefaultButton, set);
    // The form's constructor normally resets these; no form is built on this path.
    info.DefaultButton = info.LastButton = 255;
    info.Caption = nullptr;
    return MessageButtonResult(answer);
  }

  TShownMessage shown;
  // This is the escaped text, so a script sees "&&" where the caller wrote "&".
  shown.Text = info.Text;
  shown.Kind = info.Kind;
  shown.Buttons = info.Buttons;
  if (info.Caption)
    shown.Caption = info.Caption;
  else if (info.Kind <= mkConfirm)
    shown.Caption = Txt(kKindCaptions[info.Kind]);
  int32_t answer = 0;
  // A scripted answer is returned as it is, without a check against the buttons of the box.
  if (TMessageBoxScript::Instance().Answer(shown, answer)) {
    info.DefaultButton = info.LastButton = 255;
    info.Caption = nullptr;
    return static_cast<uint16_t>(answer);
  }

  // Copied before the form runs: the notice opened by AnswerButtonClick overwrites
  // MessageDlgInfo.Buttons with mbOK, and the test after ShowModal needs this box's own set.
  const uint16_t set = info.Buttons;
  // Made without an owner, so it is deleted here on both the normal and the failing path.
  TMessageDlgForm* form = new TMessageDlgForm(nullptr);
  TModalResult r = mrCancel;
  try {
    r = form->ShowModal();
  } catch (...) {
    delete form;
    throw;
  }
  delete form;
  uint16_t result = static_cast<uint16_t>(r);
  // Closed through the close box: a box without Cancel answers No or OK.
  if (result == idCancel && !HasButton(set, biCancel)) result = HasButton(set, biNo) ? idNo : idOK;
  return result;
}

// ---------------------------------------------------------------- wrappers

uint16_t ShowMessageBoxFmt(std::string_view fmt, std::string_view arg, uint8_t kind, uint16_t buttons) {
  return ShowMessageBox(FormatMessage(fmt, {arg}), kind, buttons);
}

uint16_t ShowMessageBoxFmt(std::string_view fmt, std::initializer_list<TFormatArg> args, uint8_t kind,
                           uint16_t buttons) {
  return ShowMessageBox(FormatMessage(fmt, args), kind, buttons);
}

// ShowMessageBox takes UTF-8, so the forms ending in W convert their UTF-16 argument before
// formatting.
uint16_t ShowMessageBoxFmtW(std::string_view fmt, std::u16string_view arg, uint8_t kind, uint16_t buttons) {
  return ShowMessageBox(FormatMessage(fmt, {Utf16ToUtf8(arg)}), kind, buttons);
}

uint16_t InfoMsg(std::string_view text) { return ShowMessageBox(text, mkInformation, mbOK); }
void InfoMsgFmtInt(std::string_view fmt, int32_t arg) { ShowMessageBox(FormatMessage(fmt, {arg}), mkInformation, mbOK); }
void InfoMsgFmt(std::string_view fmt, std::string_view arg) {
  ShowMessageBox(FormatMessage(fmt, {arg}), mkInformation, mbOK);
}
void InfoMsgFmtPChar(std::string_view fmt, const char* arg) {
  ShowMessageBox(FormatMessage(fmt, {arg}), mkInformation, mbOK);
}
void InfoMsgFmtW(std::string_view fmt, std::u16string_view arg) {
  ShowMessageBox(FormatMessage(fmt, {Utf16ToUtf8(arg)}), mkInformation, mbOK);
}
// True only for Yes. A closed box, a suppressed one and one that fell back to the plain box all
// count as No.
bool ConfirmYesNo(std::string_view text) { return ShowMessageBox(text, mkConfirm, mbYesNo) == idYes; }
uint16_t WarningMsg(std::string_view text) { return ShowMessageBox(text, mkWarning, mbOK); }
void WarningMsgFmt(std::string_view fmt, std::string_view arg) {
  ShowMessageBox(FormatMessage(fmt, {arg}), mkWarning, mbOK);
}
void WarningMsgFmt(std::string_view fmt, std::initializer_list<TFormatArg> args) {
  ShowMessageBox(FormatMessage(fmt, args), mkWarning, mbOK);
}
void WarningMsgFmtW(std::string_view fmt, std::u16string_view arg) {
  ShowMessageBox(FormatMessage(fmt, {Utf16ToUtf8(arg)}), mkWarning, mbOK);
}
uint16_t ErrorMsg(std::string_view text) { return ShowMessageBox(text, mkError, mbOK); }
void ErrorMsgFmtW(std::string_view fmt, std::u16string_view arg) {
  ShowMessageBox(FormatMessage(fmt, {Utf16ToUtf8(arg)}), mkError, mbOK);
}

uint16_t ShowOptionalMessage(std::string_view text, uint8_t kind, uint8_t id) {
  const TOptionalMessageDef* def = OptionalMessageDef(id);
  // An id without a table entry shows as an ordinary notice.
  const uint16_t buttons = def ? def->Buttons : mbOK;
  // With PlainNextOptionalMessage set the id is withheld, so ShowMessageBox sees an ordinary box:
  // no state is consulted and no answer is remembered.
  if (!PlainNextOptionalMessage && def) MessageDlgInfo.OptionalId = MaskId(id);
  uint16_t result = idCancel;
  try {
    result = ShowMessageBox(text, kind, buttons);
  } catch (...) {
    // An id left behind would make the next ordinary box behave as this optional one, and even
    // stay hidden if the message is turned off.
    MessageDlgInfo.OptionalId = 255;
    PlainNextOptionalMessage = 0;
    throw;
  }
  MessageDlgInfo.OptionalId = 255;
  PlainNextOptionalMessage = 0;
  return result;
}

uint16_t ShowOptionalMessageFmtW(std::string_view fmt, std::u16string_view arg, uint8_t kind, uint8_t id) {
  return ShowOptionalMessage(FormatMessage(fmt, {Utf16ToUtf8(arg)}), kind, id);
}

uint16_t ShowOptionalMessageFmt(std::string_view fmt, std::initializer_list<TFormatArg> args, uint8_t kind,
                                uint8_t id) {
  return ShowOptionalMessage(FormatMessage(fmt, args), kind, id);
}

uint16_t ShowFileAccessError(std::u16string_view path, uint8_t which, std::string_view reason) {
  static constexpr uint16_t kFirstLines[4] = {txtCannotCreateFile, txtErrorWritingFile, txtCannotCreateFolder,
                                              txtErrorMovingFile};
  // Keeps the index inside the table of four: 5 is read as 1.
  which &= 3;
  const std::string first = FormatMessage(Txt(kFirstLines[which]), {Utf16ToUtf8(path)});
  // A given reason follows the first line after a blank one and replaces the standard advice,
  // which names the program's folder and path.
  const std::string text = !reason.empty()
                               ? first + "\r\r" + std::string(reason)
                               : FormatMessage(Txt(txtFileAccessAdvice),
                                               {first, GetSpecialFolder(TSpecialFolder::sfProgram), ProgramPath()});
  // Only the first two cases, creating and writing a file, offer Retry; the folder and move errors
  // have just OK.
  return ShowMessageBox(text, mkError, which <= 1 ? mbRetryCancel : mbOK);
}

uint16_t ShowValueCannotBeBlank() { return InfoMsg(Txt(txtValueCannotBeBlank)); }

// ---------------------------------------------------------------- TMessageDlgForm

TMessageDlgForm::TMessageDlgForm(TComponent* owner) : TForm(owner) {
  TMessageDlgInfo& info = MessageDlgInfo;
  // Kept in members because a box opened from this one changes the shared record while this form
  // still needs its own values.
  FButtonSet = info.Buttons & kAllButtons;
  FOptionalId = info.OptionalId;
  const int32_t M = ScaleByDpi(15), T = ScaleByDpi(13), H = ScaleByDpi(23), G = ScaleByDpi(6);
  const int32_t W = ScaleByDpi(83 * (1 + (MessageBoxWideButtons ? 1 : 0)));

  BorderStyle = TFormBorderStyle::bsDialog;
  if (info.Caption) {
    SetCaption(info.Caption);
    // Used up at once, so that a later box does not take over this caption.
    info.Caption = nullptr;
  } else {
    SetCaption(info.Kind <= mkConfirm ? Txt(kKindCaptions[info.Kind]) : "");
  }

  const int n = std::popcount(FButtonSet);
  // Width of the button row: unscaled, three buttons take 3 * 83 + 2 * 6 = 261. With no buttons
  // the sum would be -6, hence the lower limit of 0.
  const int32_t R = std::max(0, W * n + G * (n - 1));

  // The text, word-wrapped in the message font.
  const TFontSpec font = GetMessageFont();
  std::string shown;  // the text as the label shows it
  for (size_t i = 0; i < info.Text.size(); ++i) {
    shown += info.Text[i];
    // Skips the second "&" of a pair, undoing EscapeAmpersands, so that the width is measured on
    // what the reader sees.
    if (info.Text[i] == '&' && i + 1 < info.Text.size() && info.Text[i + 1] == '&') ++i;
  }
  const TRect monitor = ScreenMetrics().MonitorRect;
  const int32_t wrapWidth = std::min(ScaleByDpi(450), monitor.Width() / 2);
  // A word longer than a line (a long file name) breaks too, so the box
  // never grows wider than that.
  shown = WrapTextToWidth(font, shown, wrapWidth);
  const TSize textSize = MeasureWrappedText(font, shown, wrapWidth);
  int32_t textW = textSize.cx, textH = textSize.cy;
  // A text taller than the screen holds scrolls in a box of its own.
  const int32_t tallest = std::max(ScaleByDpi(60), ScreenMetrics().WorkArea.Height() - 3 * T - H - ScaleByDpi(120));
  const bool scrolls = textH > tallest;
  if (scrolls) {
    textH = tallest;
    // The text was wrapped without a scroll bar; the extra width makes room for one beside the
    // same lines.
    textW += UiMetrics.VScrollWidth + ScaleByDpi(8);
  }
  TRect textRect = Rect(0, 0, textW, textH);
  int32_t blockW = textW;
  if (info.Kind <= mkConfirm) {
    const int32_t S = GetSystemIconSize();
    // The icon and one margin move the text to the right. The text area becomes at least as high
    // as the icon, so a single line does not let the buttons run into it.
    blockW += M + S;
    textRect.Left += M + S;
    textRect.Right += M + S;
    textH = std::max(textH, S);
    static constexpr TSystemIcon kIcons[4] = {TSystemIcon::Warning, TSystemIcon::Error, TSystemIcon::Information,
                                              TSystemIcon::Question};
    FIcon = new TImage(this);
    FIcon->SetParent(this);
    FIcon->SetBounds(M, T, S, S);
    FIcon->SetPicture(GetSystemIcon(kIcons[info.Kind], S));
  }
  textRect.Left += M;
  textRect.Right += M;
  textRect.Top += T;
  textRect.Bottom = textRect.Top + textH;

  // "Do not ask again".
  const bool onlyOK = FButtonSet == mbOK;
  if (FOptionalId != 255) {
    FCheckBox = new TCheckBox(this);
    FCheckBox->SetParent(this);
    const char* caption = Txt(onlyOK ? txtDoNotShowAgain : txtDoNotAskAgain);
    FCheckBox->SetCaption(caption);
    // The width is measured without the "&" marks; the limit of 10000 keeps the caption on one
    // line, and 24 units are added for the box itself.
    std::string plain;
    for (const char* p = caption; *p; ++p)
      if (*p != '&') plain += *p;
    const int32_t cbHeight = ScaleByDpi(17);
    FCheckWidth = MeasureWrappedText(font, plain, 10000).cx + ScaleByDpi(24);
    // The lower edge lines up with that of the buttons, which start at 2 * T + textH and are H
    // high.
    FCheckBox->SetBounds(M / 2, 2 * T + textH + H - cbHeight, FCheckWidth, cbHeight);
    FCheckBox->OnClick = [this](TControl*) { UpdateAnswerChooser(); };
    // With OK alone there is no answer to choose, so FHint and FBevel stay null, and later code
    // tests for that.
    if (!onlyOK) {
      FBevel = new TBevel(this);
      FBevel->SetParent(this);
      FBevel->SetVisible(false);
      FHint = new TLabel(this);
      FHint->SetParent(this);
      FHint->SetWordWrap(true);
      FHint->SetVisible(false);
    }
  }

  const int32_t checkPart = FCheckBox ? FCheckWidth + 2 * M : 0;
  // Wide enough for the text block or for the check box and buttons side by side, whichever needs
  // more, plus a margin on both sides.
  const int32_t clientW = std::max(blockW, R + checkPart) + 2 * M;
  const int32_t clientH = textH + 3 * T + H;
  SetClientSize(clientW, clientH);
  // Follows SetClientSize, because centring uses the outer width and height that result from it.
  SetBounds(monitor.Left + (monitor.Width() - Width()) / 2, monitor.Top + (monitor.Height() - Height()) / 2, Width(),
            Height());

  if (scrolls) {
    FTextBox = new TMemo(this);
    FTextBox->SetParent(this);
    FTextBox->SetFont(font);
    FTextBox->SetReadOnly(true);
    FTextBox->SetCaption(shown);
    FTextBox->SetBounds(textRect.Left, textRect.Top, textRect.Width() + 1, textRect.Height());
  } else {
    FLabel = new TLabel(this);
    FLabel->SetParent(this);
    FLabel->SetFont(font);
    FLabel->SetWordWrap(true);
    // The "&" characters are escaped again for the label, while the memo above gets the text as it
    // is.
    FLabel->SetCaption(EscapeMenuCaption(shown));
    FLabel->SetBounds(textRect.Left, textRect.Top, textRect.Width() + 1, textRect.Height());
  }

  // Default and Esc buttons.
  const uint8_t def = DefaultButtonOf(info.DefaultButton, FButtonSet);
  // Escape presses Cancel, else No, else OK. If the box has none of these, no button is marked for
  // Escape.
  uint8_t esc = HasButton(FButtonSet, biCancel) ? biCancel : HasButton(FButtonSet, biNo) ? biNo : biOK;

  // Without a check box the row is centred. With one it starts after the check box, a quarter of
  // the spare room further on: a width of 400, a check part of 150 and a row of 172 give 150 + 78
  // / 4 = 169.
  int32_t x = FCheckBox ? checkPart + (clientW - checkPart - R) / 4 : (clientW - R) / 2;
  const int32_t y = textH + 2 * T;
  const uint8_t last = info.LastButton;
  // Every button but OK and Cancel (which Enter and Escape press) marks a
  // letter: first the standard ones take theirs.
  std::string captions[kMessageButtonCount];
  std::u16string taken;
  // This pass covers all buttons before any free letter is handed out; otherwise an unmarked
  // caption early in the row could take the letter of a standard one after it.
  for (uint8_t i = 0; i < kMessageButtonCount; ++i)
    if (HasButton(FButtonSet, i)) {
      captions[i] = Txt(kButtonCaptions[i]);
      if (const char16_t marked = AccessKeyOf(Utf8ToUtf16(captions[i]))) taken += marked;
    }
  for (uint8_t i = 0; i < kMessageButtonCount; ++i)
    if (HasButton(FButtonSet, i) && i != biOK && i != biCancel) captions[i] = MarkFreeLetter(captions[i], taken);
  // Each call places its button at x and moves x on, so the order of the calls is the order on
  // screen. Tag keeps the button number for AnswerButtonClick.
  auto makeButton = [&](uint8_t i) {
    auto* b = new TButton(this);
    b->SetParent(this);
    b->SetCaption(captions[i]);
    b->ModalResult = kButtonResults[i];
    b->Tag = i;
    b->OnClick = [this](TControl* sender) { AnswerButtonClick(sender); };
    b->SetBounds(x, y, W, H);
    x += W + G;
    if (i == def) b->SetDefault(true);
    if (i == esc) b->Cancel = true;
    FButtons[i] = b;
  };
  // The button asked to be last is left out here and added afterwards: Yes, No and Cancel with Yes
  // last appear as No, Cancel, Yes. The value 255 matches no button and keeps the usual order.
  for (uint8_t i = 0; i < kMessageButtonCount; ++i)
    if (HasButton(FButtonSet, i) && i != last) makeButton(i);
  if (last < kMessageButtonCount && HasButton(FButtonSet, last)) makeButton(last);
  // The default may be a button that this box lacks; its entry is then null and no focus is set.
  // Otherwise the focus waits until the form is shown.
  if (def < kMessageButtonCount && FButtons[def]) {
    TButton* b = FButtons[def];
    OnShow = [b](TForm*) { b->SetFocus(); };
  }
  info.DefaultButton = 255;
  info.LastButton = 255;

  // The hint shown while "Do not ask again" is ticked.
  if (FHint) {
    const int32_t margin = ScaleByUiFont(1);
    const int32_t hintW = clientW - M - 4;
    FHint->SetCaption(Txt(txtChooseDefaultAnswerHint));
    const int32_t hintH = MeasureWrappedText(FHint->Font(), Txt(txtChooseDefaultAnswerHint), hintW - 2 * margin).cy +
                          2 * margin;
    // Placed just below the client area, so it stays out of sight until UpdateAnswerChooser makes
    // the form taller.
    FHint->SetBounds(M / 2 + 2, ClientHeight(), hintW, hintH);
    const TRect r = FHint->BoundsRect();
    FBevel->SetBounds(r.Left - 2, r.Top - 2, r.Width() + 4, r.Height() + 4);
  }
}

TMessageDlgForm::~TMessageDlgForm() = default;

// FButtons is ordered by button number, which differs from the order on screen when a last button
// was asked for, hence the sort by left edge.
std::vector<TButton*> TMessageDlgForm::ButtonRow() const {
  std::vector<TButton*> row;
  for (TButton* b : FButtons)
    if (b) row.push_back(b);
  std::sort(row.begin(), row.end(), [](TButton* a, TButton* b) { return a->Left() < b->Left(); });
  return row;
}

void TMessageDlgForm::UpdateAnswerChooser() {
  if (FButtonSet == mbOK || !FCheckBox || !FHint) return;
  const bool on = FCheckBox->Checked();
  FHint->SetVisible(on);
  FBevel->SetVisible(on);
  // The hint's top equals the original client height, so unticking brings back the first size
  // exactly.
  SetClientSize(ClientWidth(), on ? FHint->Top() + FHint->Height() + ScaleByDpi(8) : FHint->Top());
  const TRect work = ScreenMetrics().WorkArea;
  // Moves the form up if the added height would pass the bottom of the work area; it is not moved
  // down again when the form shrinks.
  SetTop(std::min(Top(), work.Bottom - Height()));
}

// Remembers the answer if the check box is ticked. Cancel is not remembered, since it would
// silently cancel the command on later occasions.
void TMessageDlgForm::AnswerButtonClick(TControl* sender) {
  auto* b = dynamic_cast<TButton*>(sender);
  if (!b || !FCheckBox || !FCheckBox->Checked()) return;
  const auto index = static_cast<uint8_t>(b->Tag);
  if (index == biCancel) return;
  // A dialog key that presses the Escape button, such as No in a Yes/No box, answers this time
  // only; clicking No with the mouse is remembered.
  if (InDialogKeyClick() && b->Cancel) return;
  const uint8_t id = MaskId(FOptionalId);
  if (id >= kOptionalMessageCount) return;
  // Adding 128 sets the top bit that turns the message off: No, button 1, is stored as 129, and
  // ExecuteMessageDialog reads it back as 129 & 0x7F = 1.
  OptionalMessageStates()[id] = static_cast<uint8_t>(index + 128);
  const uint8_t saved = MessageDlgInfo.OptionalId;
  // The message has just been turned off, so with its id still set the notice below would count as
  // the same message and be answered from memory instead of shown. The id is put back afterwards,
  // also on failure.
  MessageDlgInfo.OptionalId = 255;
  try {
    InfoMsg(Txt(txtOptionalMessageDisabled));
  } catch (...) {
    MessageDlgInfo.OptionalId = saved;
    throw;
  }
  MessageDlgInfo.OptionalId = saved;
}
