// Typed characters and characters entered by their code.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/CodePages.h"
#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/objects/Field.h"
#include "foundation/core/CharClasses.h"
#include "document/files/plaintext/TextEncodings.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/managers/FontManager.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/settings/Options.h"
#include "foundation/seams/SoundService.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/Line.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/SysUtils.h"
#include "ui/docwindow/form/ClipCompletionHook.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/typing/CharCodes.h"
#include "ui/docwindow/typing/WordCompletionService.h"

namespace {

// The glyphs of code page 437 for the codes 1 to 31.
const char16_t kOemLow[31] = {0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
                              0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
                              0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The optional hyphen a soft hyphen becomes.
constexpr char16_t OptionalHyphen = 31;

// A byte of the keyboard layout's ANSI code page.
char16_t AnsiChar(uint32_t byte) {
  const uint32_t page = KeyboardLayoutCodePage();
  if (byte >= 0x80 && page >= 1250 && page <= 1257) {
    const std::string bytes(1, static_cast<char>(byte));
    size_t pos = 0;
    char32_t ch = 0;
    if (DecodeTextChar(bytes, pos, static_cast<TTextEncoding>(page - 1246), ch) && ch <= 0xFFFF)
      return static_cast<char16_t>(ch);
  }
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return static_cast<char16_t>(byte);
}

bool IsHexDigit(char16_t c) { return c < 128 && std::isxdigit(static_cast<unsigned char>(c)); }

}  // namespace

char16_t CharForCode(std::string code) {
  if (code.empty()) return 0;
  bool hex = false;
  int prefix = 0;  // 0 none, 1 "0" (ANSI), 2 "00" (Unicode)
  if (code[0] == 'X' || code[0] == 'x') {
    hex = true;
    code.erase(0, 1);
  }
  if (!code.empty() && code[0] == '0') {
    prefix = 1;
    code.erase(0, 1);
    if (!code.empty() && code[0] == '0') {
      prefix = 2;
      code.erase(0, 1);
    }
  }
  if (code.empty() || code.size() > (hex ? 8u : 10u)) return 0;
  for (char c : code)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) return 0;
  const unsigned long long value = std::strtoull(code.c_str(), nullptr, hex ? 16 : 10);
  if (value >= 256 && value <= 65533) prefix = 2;
  if (value == 0 || (prefix != 0 && value < 32)) return 0;
  if (prefix == 2) return value <= 65533 ? static_cast<char16_t>(value) : 0;
  if (value >= 256) return 0;
  if (prefix == 1) return AnsiChar(static_cast<uint32_t>(value));
  if (value < 32) return kOemLow[value - 1];
  if (value < 128) return static_cast<char16_t>(value);
  const char16_t c = Oem437Char(static_cast<unsigned char>(value));
  return c == 0x00AD ? OptionalHyphen : c;
}

namespace {

// Sound events of typing.
constexpr uint32_t seKeystroke = 12000, seLetterA = 12100, seDigit0 = 12200, seSpace = 12300, seCarriageReturn = 12400,
                   seOvertyping = 12460, seLockWarning = 12470, seMarginBell = 12500, seAutoCorrect = 2200;

// The typewriter sound of a sound key; 0 none.
uint32_t KeySound(uint32_t key) {
  if (key == 32) return seSpace;
  if (key >= '0' && key <= '9') return seDigit0 + (key - '0');
  if (key >= 'A' && key <= 'Z') return seLetterA + (key - 'A');
  if (key == 96) return seDigit0;
  if (key >= 'a' && key <= 'z') return seLetterA + (key - 'a');
  return 0;
}

// The caret stands within "MargBellArea" of its line's right end, in a
// paragraph aligned left or justified.
bool AtMarginBell(TDoc& doc) {
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  if (par < 0 || par >= DocCore(doc).ParCount()) return false;
  TPar& p = *DocCore(doc).GetPar(par);
  const int32_t align = ParFormatGetProp(p.Format, ppAlignment);
  if (align != 0 && align != 3 && align != UndefinedProp) return false;
  if (!p.Lines || p.Lines->Count() == 0) return false;
  const int32_t index = std::clamp(DocSelection(doc).Caret.Line, 0, p.Lines->Count() - 1);
  const TLine& line = *static_cast<const TLine*>(p.Lines->Items(index));
  if (!line.XArray || line.AvailableWidth <= 0) return false;
  const int32_t n = std::clamp(DocSelection(doc).Caret.Pos.Offset - line.FirstChar + 1, 0, line.Count);
  const int32_t x = DocUnitsToTwips(line.XBefore(n), DocZoom(&doc));
  return line.AvailableWidth - x <= EditOptions.MargBellArea;
}

// The operation name "text input".
constexpr uint8_t kTextInputName = 15;

// The typing points of a multiple selection: hidden marks, one where each
// range was, which typing over the selection leaves behind (code 83).
bool IsTypingPoint(const TField& f) {
  return f.Kind == fkBookmark && (f.Flags & 4) && !f.Code.empty() && f.Code[0] == u'\x01';
}

std::vector<TField*> TypingPoints(TDoc& doc) {
  std::vector<TField*> points;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (IsTypingPoint(*DocFields(doc).GetField(i))) points.push_back(DocFields(doc).GetField(i));
  std::sort(points.begin(), points.end(), [&doc](TField* a, TField* b) {
    return ComparePos(DocFields(doc).GetFieldRangePtr(a)->Start.Pos, DocFields(doc).GetFieldRangePtr(b)->Start.Pos) < 0;
  });
  return points;
}

// More than one range is selected once the selection is normalised.
bool IsMultipleSelection(TDoc& doc) {
  if (!DocSelection(doc).Selection || DocSelection(doc).Selection->Count() < 2) return false;
  TCompoundFragment* ranges = CloneFragment(*DocSelection(doc).Selection);
  DocSelection(doc).NormalizeFragment(*ranges);
  const bool multiple = ranges->Count() > 1;
  ReleaseFragment(ranges);
  return multiple;
}

// Spelling as the user types: the word at the caret waits as the pending
// word until it is finished (a delimiter, the caret leaving it, or time);
// a delimiter checks the word before it at once.
void FollowTypedWord(TDoc& doc, bool delimiter) {
  const TCaretPos caret = DocSelection(doc).Caret;
  if (delimiter) {
    if (caret.Pos.Offset == 0) return;
    // The pending word is the one the caret stood behind before the
    // delimiter was typed.
    DocSelection(doc).Caret.Pos.Offset -= 1;
  }
  DocProofing(doc).SpellWordBeingTyped = true;
  DocProofing(doc).SetPendingWord(false);
  DocProofing(doc).SpellWordBeingTyped = false;
  DocSelection(doc).Caret = caret;
  if (delimiter) DocProofing(doc).CheckPendingWord(true);
}

}  // namespace

// Typing over a multiple selection: the ranges go and the character is
// typed where each of them was, the last first, as one undo step with the
// removal; the next characters go to the same places while the document
// keeps its typing points (a movement key ends it).  False when there is no
// multiple selection and no typing point.
bool TDocForm::TypeAtTypingPoints(const std::u16string& text) {
  TDoc& doc = *FDoc;
  if (!IsMultipleSelection(doc) && !DocCore(doc).Mode(mfOvertypeMultiSelection)) return false;
  // The steps of the key stroke (three a place: a column of a long table
  // has hundreds) leave the pages to be laid out once, at its end.
  TPostActionsHold hold(doc);
  bool joined = false;
  if (IsMultipleSelection(doc)) {
    DocState(doc).OperationNameOverride = kTextInputName;
    DocState(doc).DoSimpleOperation(ocBeginMultiOvertype);
    DocCore(doc).SetMode(mfOvertypeMultiSelection, true);
    joined = true;
  }
  std::vector<TField*> points = TypingPoints(doc);
  if (points.empty()) {
    DocCore(doc).SetMode(mfOvertypeMultiSelection, false);
    FlushHeldPostActions(doc);
    return joined;
  }
  TPushedMode noPaint(DocCore(doc), mfNoPaintAfterEdit);
  TPushedMode keepView(DocCore(doc), mfKeepView);
  // Every step after the first of the key stroke joins the one before it.
  auto step = [&](uint8_t code, void* data) {
    DocState(doc).DoDataOperation(code, data);
    if (joined) MarkLastOperation(doc, ofChained);
    joined = true;
  };
  bool corrected = false;
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    corrected = false;
    // The point's mark moves on behind the character typed there.
    TField* old = *it;
    const std::u16string name = old->Code;
    const uint8_t flags = old->Flags;
    const TCaretPos at{DocFields(doc).GetFieldRangePtr(old)->Start.Pos, 0, 0};
    DocSelection(doc).SetCaret(at, 4);
    step(ocRemoveFields, old);
    DocSelection(doc).SetCaret(at, 4);
    std::u16string typed = text;
    step(ocTypeText, &typed);
    // A word delimiter (or an apostrophe) lets AutoCorrect look back over
    // the word before it at this place too; its corrections join the key
    // stroke's step.
    const char16_t ch = text.size() == 1 ? text[0] : 0;
    if (ch && (AutocorrectSettings.Flags & 0x0001) && DocCore(doc).Mode(mfLastOperationHadRecords) &&
        (IsWordDelimiter(ch) || ch == u'\'')) {
      TAutoCorrectRequest request{ch, DocSelection(doc).Caret.Pos};
      DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
      if (DocCore(doc).Mode(mfLastOperationHadRecords)) {
        MarkLastOperation(doc, ofChained);
        corrected = true;
      }
    }
    TField* mark = DocFields(doc).NewStoryField(fkBookmark);
    mark->Code = name;
    mark->Flags = flags;
    step(ocInsertFieldMarks, mark);
  }
  FlushHeldPostActions(doc);
  // The sound of a correction, for the last place typed at.
  if (corrected) GetSoundService().FireSoundEvent(seAutoCorrect);
  return true;
}

namespace {

// The general option (a bit of "FlagsDOff") that animates typed characters.
constexpr uint32_t gfTypingAnimation = 0x2000;

// The space characters that type without an animation.
bool IsAnimationBlank(uint32_t ch) {
  return ch == 0x000B || ch == 0x0020 || ch == 0x00A0 || ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200B) ||
         ch == 0x202F || ch == 0x205F || ch == 0x3000 || ch == 0xFEFF;
}

}  // namespace

void TDocForm::TypeChar(uint32_t ch, bool fromKey) {
  if (!CanEdit() || ch < 32) return;
  TDoc& doc = *FDoc;
  if (DocState(doc).CheckReadOnly()) return;
  // The key whose sound the character makes; outside 32 to 255 it makes
  // none, but the character is typed all the same.
  const uint32_t soundKey = fromKey ? (Keys.Last >= 32 ? Keys.Last : ch) : (ch >= 128 ? 65 : ch);
  const bool sounds = soundKey >= 32 && soundKey <= 255;
  TSoundService& sound = GetSoundService();
  bool suspended = false;
  if (sounds) {
    // The Caps Lock and Num Lock warning, else the margin bell: at most one.
    const bool lock = (Flags & dfCapsLockPressed) || ((Flags & dfNumLockPressed) && ch >= '0' && ch <= '9');
    uint32_t warning = 0;
    if (lock && sound.HasSound(seLockWarning))
      warning = seLockWarning;
    else if (!DocSelection(doc).HasSelection() && sound.HasSound(seMarginBell) && AtMarginBell(doc))
      warning = seMarginBell;
    if (warning) {
      sound.FireSoundEvent(warning);
      sound.SuspendSounds();
      suspended = true;
    }
  }
  Flags &= ~(dfCapsLockPressed | dfNumLockPressed);
  const int32_t line = DocSelection(doc).Caret.Line;
  // Overwrite typing replaces a character when text follows the caret (the
  // paragraph mark is never replaced): that has a sound of its own.
  const bool overtypes =
      OvertypeMode == 1 && !DocSelection(doc).HasSelection() && DocSelection(doc).Caret.Pos.Par >= 0 &&
      DocSelection(doc).Caret.Pos.Par < DocCore(doc).ParCount() &&
      DocSelection(doc).Caret.Pos.Offset < DocCore(doc).GetParLength(DocSelection(doc).Caret.Pos.Par) - 1;
  std::u16string text;
  if (ch > 0xFFFF) {
    ch -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (ch >> 10));
    text += static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
    ch += 0x10000;
  } else {
    text += static_cast<char16_t>(ch);
  }
  // The typed character animates (not at several typing points, not white
  // space): a running animation ends first.
  if ((GeneralOptions.FlagsDOff & gfTypingAnimation) && !IsMultipleSelection(doc) &&
      !DocCore(doc).Mode(mfOvertypeMultiSelection)) {
    DocView(doc).FinishTypingAnimation(nullptr);
    if (!IsAnimationBlank(ch)) TypingAnimationOf(doc).State = taArmed;
  }
  const bool multiPoint = TypeAtTypingPoints(text);
  const bool delimiter = ch <= 0xFFFF && IsWordDelimiter(static_cast<char16_t>(ch));
  if (!multiPoint) {
    // The word being typed is not checked while the edit paints it.
    DocProofing(doc).SpellWordBeingTyped = !delimiter;
    DocState(doc).DoDataOperation(ocTypeText, &text);
    DocProofing(doc).SpellWordBeingTyped = false;
    // Undo takes typed words back whole.
    MarkLastOperation(doc, TypedCharOperationFlags(ch));
    // The writing time and speed of the status bar.
    DocInfo(doc).AccumulateEditingTime();
    ++DocInfo(doc).KeyStrokes;
  } else {
    DocSelection(doc).ScrollCaretIntoView(0);
    DocView(doc).Repaint();
  }
  // The overtyping sound plays even with key sounds off; the typewriter's
  // only with them on.
  const bool overtypeSound = overtypes && !multiPoint && sound.HasSound(seOvertyping);
  if (sounds && !suspended && (overtypeSound || sound.KeySoundsOn())) {
    uint32_t event = KeySound(soundKey);
    if (!event || !sound.HasSound(event)) event = seKeystroke;
    if (overtypeSound) event = seOvertyping;
    // The same key held down: its sound goes on rather than starting over.
    const bool repeat = Keys.DownCount > 1 && sound.LastTypedKey() == soundKey;
    sound.SetLastTypedKey(soundKey);
    if (repeat)
      sound.FireRepeatSoundEvent(event);
    else
      sound.FireSoundEvent(event);
    // The character wrapped the line.
    // (A caret whose line was not located before has no line to wrap from.)
    if (line != LineNotLocated && DocSelection(doc).Caret.Line == line + 1 && sound.KeySoundsOn())
      sound.FireSoundEvent(seCarriageReturn);
  }
  if (suspended) sound.ResumeSounds();
  // A word delimiter (or an apostrophe) ends what AutoCorrect looks back
  // over; its corrections are an undo step of their own after the typing.
  if (!multiPoint && (AutocorrectSettings.Flags & 0x0001) && ch <= 0xFFFF &&
      DocCore(doc).Mode(mfLastOperationHadRecords) && (IsWordDelimiter(static_cast<char16_t>(ch)) || ch == u'\'')) {
    TAutoCorrectRequest request{static_cast<char16_t>(ch), DocSelection(doc).Caret.Pos};
    DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
    if (DocCore(doc).Mode(mfLastOperationHadRecords)) sound.FireSoundEvent(seAutoCorrect);
  }
  if (!multiPoint) FollowTypedWord(doc, delimiter);
  // An animation the typing did not start (nothing was inserted or painted)
  // is dropped.
  if (DocView(doc).TypingAnimation &&
      (DocView(doc).TypingAnimation->State == taArmed || DocView(doc).TypingAnimation->State == taPlaced))
    DocView(doc).TypingAnimation->State = taIdle;
  Keys.Last = 0;
  RecreateCaret();
  GetClipCompletionHook().CharTyped(*this);
  GetWordCompletionService().CharTyped(*this, ch);
}

bool TDocForm::TypeUnit(char16_t unit) {
  const char16_t high = Keys.PendingHighSurrogate;
  Keys.PendingHighSurrogate = 0;
  if (unit >= 0xD800 && unit < 0xDC00) {
    // The second half follows in the next unit (a lone first half before
    // it is dropped).
    Keys.PendingHighSurrogate = unit;
    return true;
  }
  if (unit >= 0xDC00 && unit < 0xE000) {
    // A second half without its first is no character.
    if (high) TypeChar(0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (unit - 0xDC00), true);
    return true;
  }
  if (unit < 32) return false;
  TypeChar(unit, true);
  return true;
}

void TDocForm::KeyPress(char16_t& ch) {
  Keys.DeadChar = 0;
  TCommandForm::KeyPress(ch);
  if (!ch || !CanEdit()) return;
  // Control characters (Enter, Tab, Backspace) are the key handling's.
  if (TypeUnit(ch)) ch = 0;
}

void TDocForm::TextInput(std::u16string_view text) {
  Keys.DeadChar = 0;
  if (!CanEdit()) {
    TCommandForm::TextInput(text);
    return;
  }
  for (char16_t unit : text) TypeUnit(unit);
}

void TDocForm::InsertCharByCode(const std::string& code) {
  if (!CanEdit() || code.empty()) return;
  TDoc& doc = *FDoc;
  if (DocState(doc).CheckReadOnly()) return;
  if (code != "X" && code != "x") {
    if (const char16_t c = CharForCode(code)) {
      DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
      if (FontManager() && TDocText::FindFontWithChar(c, DocFormats(doc).TypingFormat).empty()) {
        ShowMessageBoxFmt(Txt(txtNoFontHasCode), code, mkInformation, mbOK);
        return;
      }
      // A character by its code makes no key sound.
      SuspendSounds();
      TypeChar(c);
      ResumeSounds();
    }
    return;
  }
  AltX();
}

namespace {

// The code point a run of hexadecimal digits stands for in Alt+X: 32 to
// U+FFFD, or a character of planes 1 to 3 (written with five or six
// digits); surrogate halves and U+FFFE, U+FFFF are no characters.  0 when
// the digits give none.
uint32_t AltXCodePoint(const std::u16string& digits) {
  if (digits.size() < 2 || digits.size() > 6) return 0;
  uint32_t value = 0;
  for (char16_t c : digits) {
    if (!IsHexDigit(c)) return 0;
    value = value * 16 + static_cast<uint32_t>(std::isdigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10);
  }
  if (digits.size() > 4) return value >= 0x10000 && value <= 0x3FFFF ? value : 0;
  if (value < 32 || (value >= 0xD800 && value < 0xE000) || value > 0xFFFD) return 0;
  return value;
}

std::u16string CodePointText(uint32_t cp) {
  if (cp <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(cp));
  cp -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

// The code of a character as Alt+X writes it: at least four lower-case
// hexadecimal digits.
std::u16string CodeText(uint32_t cp) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%.4x", cp);
  return Utf8ToUtf16(digits);
}

}  // namespace

void TDocForm::AltX() {
  TDoc& doc = *FDoc;
  // One range, within one paragraph: a selection, or the caret after the
  // paragraph's start.
  if (DocSelection(doc).Selection->Count() > 1) return;
  const TTextRange range = DocSelection(doc).Selection->GetSpan();
  const bool selected = DocSelection(doc).HasSelection();
  if (selected && range.Start.Pos.Par != range.End.Pos.Par) return;
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  const int32_t end = selected ? range.End.Pos.Offset : DocSelection(doc).Caret.Pos.Offset;
  if (end <= 0) return;
  auto at = [&](int32_t i) { return DocCore(doc).GetParChar(par, i); };
  // The candidate: the selected text, or the hexadecimal digits before the
  // caret (four, or five or six for a character beyond the first plane).
  int32_t start = end;
  uint32_t cp = 0;
  if (selected) {
    start = range.Start.Pos.Offset;
    std::u16string text;
    for (int32_t i = start; i < end; ++i) text += at(i);
    cp = AltXCodePoint(text);
  } else {
    int32_t run = end;
    while (run > 0 && end - run < 6 && IsHexDigit(at(run - 1))) --run;
    auto digits = [&](int32_t from) {
      std::u16string text;
      for (int32_t i = from; i < end; ++i) text += at(i);
      return text;
    };
    for (int32_t from = run; from < end - 4 && !cp; ++from)
      if (at(from) != u'0' && (cp = AltXCodePoint(digits(from)))) start = from;
    if (!cp && end - std::max(run, end - 4) >= 2) {
      // Two to four digits that are no character: nothing changes.
      start = std::max(run, end - 4);
      if (!(cp = AltXCodePoint(digits(start)))) return;
    }
  }
  std::u16string replacement;
  bool symbolFont = false;
  if (cp) {
    replacement = CodePointText(cp);
  } else {
    // Not a code: the character before the caret (or the one selected)
    // becomes its code, a character beyond the first plane as one.
    const char16_t last = at(end - 1);
    const bool pair = last >= 0xDC00 && last < 0xE000 && end >= 2 && at(end - 2) >= 0xD800 && at(end - 2) < 0xDC00;
    start = end - (pair ? 2 : 1);
    if (selected && start != range.Start.Pos.Offset) return;
    const uint32_t c = pair ? 0x10000 + ((static_cast<uint32_t>(at(end - 2)) - 0xD800) << 10) + (last - 0xDC00) : last;
    if (c < 32 || (c >= 0xD800 && c < 0xE000)) return;
    replacement = CodeText(c);
    const TRegFont* font = RegFontFromHandle(DocFormats(doc).GetCharFormatAt(MakePos(par, start + 1))[cpFont]);
    symbolFont = font && (font->Symbol || font->CharSet == SYMBOL_CHARSET);
  }
  DocSelection(doc).SetSelection(par, start, par, end, 1);
  DocState(doc).DoDataOperation(ocTypeText, &replacement);
  if (symbolFont && DocFormats(doc).Styles && DocFormats(doc).Styles->Count() > 0) {
    // The code of a symbol font's character is written in the font of the
    // first style, so that its digits can be read; same undo step.
    TCharFormat styleFormat;
    CharFormatClear(styleFormat);
    ApplyStyleChain(*DocFormats(doc).Styles->Style(0), &styleFormat, nullptr, 0);
    TCharFormat format;
    CharFormatClear(format);
    format[cpFont] = styleFormat[cpFont];
    TTextRange digits{};
    MakeRangeFromPositions(digits, MakePos(par, start), MakePos(par, start + static_cast<int32_t>(replacement.size())));
    DocState(doc).DoOperation(ocFormatFont, nullptr, &digits, &format, nullptr, nullptr);
    MarkLastOperation(doc, ofChained);
  }
  // A converted selection stays selected.
  if (selected) DocSelection(doc).SetSelection(par, start, par, start + static_cast<int32_t>(replacement.size()), 0);
  RecreateCaret();
}
