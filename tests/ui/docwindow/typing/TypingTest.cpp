#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/undo/Operation.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/WindowImage.h"
#include "tests/support/ScopedSeam.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/typing/CharCodes.h"

namespace {

TEST(CharCodes, CodesGiveTheirCharacters) {
  struct TCase {
    const char* Code;
    char16_t Expected;
  };
  const TCase cases[] = {
      {"65", u'A'},   {"1", 0x263A},     {"31", 0x25BC},    {"130", 0x00E9},  // OEM code page
      {"0065", u'A'}, {"00233", 0x00E9}, {"300", 0x012C},   {"065", u'A'},    // prefixes
      {"X41", u'A'},  {"X00E9", 0x00E9}, {"X2022", 0x2022}, {"65533", 0xFFFD},
      {"65534", 0},   {"0", 0},          {"001", 0},        {"01", 0},  // out of range
      {"", 0},        {"12a", 0},        {"XZZ", 0},        {"256", 0x0100},
  };
  for (const TCase& c : cases) EXPECT_EQ(CharForCode(c.Code), c.Expected) << c.Code;
}

class TypingTest : public TDocWindowTest {};

TEST_F(TypingTest, TypedCharactersAndCodesGoInAtTheCaret) {
  TDoc& doc = Open("abc");
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
  Form->TextInput(u"xy");
  EXPECT_EQ(Doc->Describe(0), "{font=" + std::to_string(TestFont) + "}axybc");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 3));
  // Control characters are not typed.
  Form->TypeChar(7);
  EXPECT_EQ(DocCore(doc).GetParLength(0), 6);
  Form->InsertCharByCode("0065");
  EXPECT_EQ(DocCore(doc).GetParChar(0, 3), u'A');
  // Alt+X: the digits before the caret become their character, and a
  // character becomes its digits.
  Form->TextInput(u"00e9");
  Form->InsertCharByCode("X");
  EXPECT_EQ(DocCore(doc).GetParChar(0, 4), 0x00E9);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 5));
  Form->InsertCharByCode("X");
  EXPECT_EQ(DocCore(doc).GetParChar(0, 4), u'0');
  EXPECT_EQ(DocCore(doc).GetParChar(0, 7), u'9');
  // A code that no installed font has a character for says so and types
  // nothing.
  const int32_t length = DocCore(doc).GetParLength(0);
  TMessageBoxScript::Instance().Push(idOK);
  Form->InsertCharByCode("888");
  EXPECT_EQ(DocCore(doc).GetParLength(0), length);
  ASSERT_FALSE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "No font on your system has a character with code 888.");
}

// Real key events, one per character, as the keyboard delivers them: a
// key with its one character, and a character beyond the first plane as
// one event that carries both of its halves.
TEST_F(TypingTest, KeyEventsTypeTheirCharacters) {
  TDoc& doc = Open("abc");
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
  for (char16_t ch : std::u16string(u"xY é")) {
    const uint16_t vk = ch >= u'a' && ch <= u'z' ? static_cast<uint16_t>(ch - 32) : ch == u' ' ? VK_SPACE : 0;
    SimulateKey(Form, vk, ch == u'Y' ? ssShift : 0, ch);
  }
  SimulateText(Form, u"\U0001D538");
  SimulateKey(Form, 'Z', ssShift, u'Z');
  std::u16string typed;
  for (int32_t i = 0; i < DocCore(doc).GetParLength(0) - 1; ++i) typed += DocCore(doc).GetParChar(0, i);
  EXPECT_EQ(typed, u"axY é\U0001D538Zbc");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 8));
  // Control characters are the key handling's (Enter and Tab run their
  // commands through the hot keys); with Ctrl a key types nothing.
  SimulateKey(Form, VK_RETURN, 0, u'\r');
  SimulateKey(Form, VK_TAB, 0, u'\t');
  SimulateKey(Form, 'Q', ssCtrl, u'q');
  EXPECT_EQ(DocCore(doc).GetParLength(0), 11);
  // The halves of a character that arrive one key at a time meet; a lone
  // second half is no character.
  SimulateKey(Form, 0, 0, u'\xD835');
  SimulateKey(Form, 0, 0, u'\xDD38');
  SimulateKey(Form, 0, 0, u'\xDD38');
  EXPECT_EQ(DocCore(doc).GetParLength(0), 13);
  EXPECT_EQ(DocCore(doc).GetParChar(0, 8), 0xD835);
  EXPECT_EQ(DocCore(doc).GetParChar(0, 9), 0xDD38);
  // What an input method or a compose sequence commits goes the same way.
  SimulateInputMethod(Form, u"", 0, u"\u00F1");
  EXPECT_EQ(DocCore(doc).GetParChar(0, 10), 0x00F1);
}

// The pixels of the window that differ between two pictures of it, within
// the rectangle.
int32_t ChangedPixels(const TBitmap& before, const TBitmap& after, const TRect& r) {
  int32_t changed = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x)
      if ((before.Pixel(x, y) & 0xFFFFFF) != (after.Pixel(x, y) & 0xFFFFFF)) ++changed;
  return changed;
}

// What an edit changes shows in the window at once, without anything else
// asking for a repaint: typed keys, then undo and redo.
TEST_F(TypingTest, TypedTextShowsInTheWindow) {
  // A font that draws (the test font's glyphs leave no ink).
  const std::string serif =
      "{font=" + std::to_string(FindFontByName(u"Liberation Serif", DEFAULT_CHARSET)->Handle) + "}";
  TDoc& doc = Open(serif + "abc\n" + serif + "def");
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 3), 0, 0}, 4);
  // Shown, so that taking its picture does not lay the window out again.
  Form->Show();
  Form->Repaint();
  TBitmap before;
  GrabWindowImage(*Form, before);
  const TPoint at = Form->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
  // Three characters of 10 pixels in a line of 20.
  const TRect typedArea{at.X, at.Y, at.X + 30, at.Y + 20};
  for (char16_t ch : std::u16string(u"xyz")) SimulateKey(Form, static_cast<uint16_t>(ch - 32), 0, ch);
  ASSERT_EQ(DocCore(doc).GetParLength(0), 7);
  TBitmap typed;
  GrabWindowImage(*Form, typed);
  EXPECT_GT(ChangedPixels(before, typed, typedArea), 20);
  // The second line did not move.
  EXPECT_EQ(ChangedPixels(before, typed, TRect{at.X - 30, at.Y + 20, at.X + 60, at.Y + 40}), 0);
  while (DocCore(doc).GetParLength(0) > 4 && DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
  ASSERT_EQ(DocCore(doc).GetParLength(0), 4);
  TBitmap undone;
  GrabWindowImage(*Form, undone);
  EXPECT_EQ(ChangedPixels(before, undone, typedArea), 0);
}

// Typed keys leave undo steps that Undo takes back a word at a time (the
// word with the space before it), and each alone with grouping off.
TEST_F(TypingTest, UndoTakesBackTypedWordsWhole) {
  // "Group undo" of the Edit options.
  constexpr uint32_t kGroupUndo = 2;
  const auto text = [](TDoc& doc) {
    std::u16string s;
    for (int32_t i = 0; i < DocCore(doc).GetParLength(0) - 1; ++i) s += DocCore(doc).GetParChar(0, i);
    return s;
  };
  const auto type = [this](std::u16string_view keys) {
    for (char16_t ch : keys)
      SimulateKey(Form, ch == u' ' ? static_cast<uint16_t>(VK_SPACE) : static_cast<uint16_t>(ch - 32), 0, ch);
  };
  TDoc& doc = Open("ab");
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
  EditOptions.Flags |= kGroupUndo;
  type(u" cd ef  gh");
  ASSERT_EQ(text(doc), u"ab cd ef  gh");
  // A partly typed word goes with the space before it; of two spaces after
  // a word, the last goes alone and the other with the word.
  const std::u16string steps[] = {u"ab cd ef ", u"ab cd ", u"ab ", u"ab"};
  for (const std::u16string& expected : steps) {
    DocUndo(doc).Undo();
    EXPECT_EQ(text(doc), expected);
  }
  DocUndo(doc).Redo();
  EXPECT_EQ(text(doc), u"ab cd");
  // Without grouping every key is a step of its own.
  EditOptions.Flags &= ~kGroupUndo;
  DocUndo(doc).Undo();
  EXPECT_EQ(text(doc), u"ab c");
}

TEST_F(TypingTest, ReadOnlyDocumentTakesNoTypedKeys) {
  TDoc& doc = Open("abc");
  DocCore(doc).SetMode(mfReadOnly, true);
  TMessageBoxScript::Instance().Begin({idOK});
  SimulateKey(Form, 'X', 0, u'x');
  EXPECT_EQ(DocCore(doc).GetParLength(0), 4);
  // The user is told why, once for the key.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
}

// Alt+X both ways, also beyond the first plane (a character of two UTF-16
// units is one code point), on a selection, and refusing what is no
// character.
TEST_F(TypingTest, AltXConvertsBetweenACodeAndItsCharacter) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    int32_t SelStart, SelEnd;  // SelStart -1: the caret at the end, no selection
    std::u16string Expected;
    bool KeepsSelection;
  };
  const TCase cases[] = {
      {"four digits", u"263a", -1, 0, u"\u263A", false},
      {"a character", u"\u263A", -1, 0, u"263a", false},
      {"letters before the digits stay", u"word263a", -1, 0, u"word\u263A", false},
      {"a leading zero", u"0041", -1, 0, u"A", false},
      {"a character beyond the first plane", u"x\U0001F600", -1, 0, u"x1f600", false},
      {"five digits", u"x1f600", -1, 0, u"x\U0001F600", false},
      {"six digits with a letter before", u"ab1f600", -1, 0, u"ab\U0001F600", false},
      {"a surrogate half is no code", u"d83d", -1, 0, u"d83d", false},
      {"U+FFFE is no character", u"fffe", -1, 0, u"fffe", false},
      {"U+FFFD is", u"fffd", -1, 0, u"\uFFFD", false},
      {"below 32", u"1f", -1, 0, u"1f", false},
      {"one digit is a character", u"a", -1, 0, u"0061", false},
      {"a selected code", u"ab263acd", 2, 6, u"ab\u263Acd", true},
      {"a selected character", u"a\u263Ab", 1, 2, u"a263ab", true},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open("x");
    DocSelection(doc).SetSelection(0, 0, 0, 1, 0);
    std::u16string text = c.Text;
    DocState(doc).DoDataOperation(ocTypeText, &text);
    const int32_t length = DocCore(doc).GetParLength(0) - 1;
    if (c.SelStart >= 0) {
      DocSelection(doc).SetSelection(0, c.SelStart, 0, c.SelEnd, 0);
    } else {
      DocSelection(doc).SetCaret(TCaretPos{MakePos(0, length), 0, 0}, 4);
    }
    Form->InsertCharByCode("X");
    std::u16string after;
    for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(0); ++i) after += DocCore(doc).GetParChar(0, i);
    EXPECT_EQ(Utf16ToUtf8(after), Utf16ToUtf8(c.Expected)) << c.Name;
    EXPECT_EQ(DocSelection(doc).HasSelection(), c.KeepsSelection) << c.Name;
    Close(Form, Doc);
  }
  // Round trip of a character beyond the first plane.
  TDoc& doc = Open("x");
  Form->TextInput(u"\U0001F600");
  Form->InsertCharByCode("X");
  Form->InsertCharByCode("X");
  EXPECT_EQ(DocCore(doc).GetParLength(0), 4);
  EXPECT_EQ(DocCore(doc).GetParChar(0, 0), 0xD83D);
  EXPECT_EQ(DocCore(doc).GetParChar(0, 1), 0xDE00);
}

// An input method's committed text arrives whole, a character beyond the
// first plane with both its halves.
TEST_F(TypingTest, InputMethodCommitsTypeTheirText) {
  TDoc& doc = Open("x");
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
  SimulateInputMethod(Form, u"a", 1, u"");
  SimulateInputMethod(Form, u"", 0, u"ab");
  SimulateInputMethod(Form, u"", 0, u"\U0001F600");
  std::u16string text;
  for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(0); ++i) text += DocCore(doc).GetParChar(0, i);
  EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(u"ab\U0001F600x"));
}

// Sounds the typing makes, recorded; the events listed in Have have a
// sound.
class TRecordedSounds : public TSoundService {
 public:
  void FireSoundEvent(uint32_t id) override { Events.push_back(id); }
  void SuspendSounds() override { ++Suspended; }
  void ResumeSounds() override { --Suspended; }
  bool HasSound(uint32_t id) override { return Have.count(id) != 0; }
  bool KeySoundsOn() override { return KeySounds; }
  void SetLastTypedKey(uint32_t key) override { LastKey = key; }
  uint32_t LastTypedKey() override { return LastKey; }
  void FireRepeatSoundEvent(uint32_t id) override { Repeats.push_back(id); }
  std::vector<uint32_t> Events, Repeats;
  uint32_t LastKey = 0;
  std::set<uint32_t> Have{12470, 12500};
  bool KeySounds = false;
  int Suspended = 0;
};

// The Caps Lock and Num Lock warning and the margin bell exclude each
// other; the typewriter sound follows the key; a character beyond the sound
// keys is typed all the same.
TEST_F(TypingTest, TypingSoundsWarnRingOrClick) {
  struct TCase {
    const char* Name;
    uint16_t LockKey;  // 0 none
    uint16_t Key;
    char16_t Ch;
    int32_t Offset;  // the caret: 13 is near the right margin
    bool KeySounds;
    std::vector<uint32_t> Events;
  };
  const TCase cases[] = {
      {"Caps Lock warns, no bell", VK_CAPITAL, 'X', u'x', 13, false, {12470}},
      {"near the margin the bell rings", 0, 'X', u'x', 13, false, {12500}},
      {"Num Lock warns only for a digit", VK_NUMLOCK, 'X', u'x', 13, false, {12500}},
      {"Num Lock and a digit", VK_NUMLOCK, '5', u'5', 2, false, {12470}},
      {"far from the margin nothing rings", 0, 'X', u'x', 2, false, {}},
      {"a key sound without its own sound is a keystroke", 0, 'X', u'x', 2, true, {12000}},
      {"the space's sound", 0, VK_SPACE, u' ', 2, true, {12300}},
      {"a warning holds the key sound back", VK_CAPITAL, 'X', u'x', 2, true, {12470}},
      {"a character without a sound key is typed silently", 0, 0, u'\u0142', 2, true, {}},
  };
  for (const TCase& c : cases) {
    TRecordedSounds sounds;
    sounds.KeySounds = c.KeySounds;
    sounds.Have.insert(12300);
    TScopedSeam<TSoundService> seam{SetSoundService, GetSoundService, &sounds};
    TDoc& doc = Open("abcdefghijklm");
    EditOptions.MargBellArea = 720;
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, c.Offset), 0, 0}, 4);
    if (c.LockKey) {
      uint16_t k = c.LockKey;
      Form->KeyDown(k, 0);
    }
    Form->Keys.Last = 0;
    if (c.Key) {
      uint16_t k = c.Key;
      Form->KeyDown(k, 0);
    }
    char16_t ch = c.Ch;
    Form->KeyPress(ch);
    EXPECT_EQ(DocCore(doc).GetParChar(0, c.Offset), c.Ch) << c.Name;
    EXPECT_EQ(sounds.Events, c.Events) << c.Name;
    EXPECT_EQ(sounds.Suspended, 0) << c.Name;
    Close(Form, Doc);
  }
}

// A held key repeats its sound as the repeat of the same event; another
// key, or the same key pressed again, starts its own.
TEST_F(TypingTest, AHeldKeyRepeatsItsSound) {
  TRecordedSounds sounds;
  sounds.KeySounds = true;
  TScopedSeam<TSoundService> seam{SetSoundService, GetSoundService, &sounds};
  Open("abc");
  auto press = [&](uint16_t key, char16_t ch) {
    uint16_t k = key;
    Form->KeyDown(k, 0);
    Form->KeyPress(ch);
  };
  auto release = [&](uint16_t key) {
    uint16_t k = key;
    Form->KeyUp(k, 0);
  };
  press('X', u'x');
  press('X', u'x');
  press('X', u'x');
  EXPECT_EQ(sounds.Events, std::vector<uint32_t>{12000});
  EXPECT_EQ(sounds.Repeats, (std::vector<uint32_t>{12000, 12000}));
  release('X');
  press('X', u'x');
  press('Y', u'y');
  EXPECT_EQ(sounds.Events, (std::vector<uint32_t>{12000, 12000, 12000}));
  EXPECT_EQ(sounds.Repeats.size(), 2u);
}

// In overwrite mode a typed character replaces the next one (never the
// paragraph mark) and sounds as overtyping, also with key sounds off.
TEST_F(TypingTest, OverwriteTypingReplacesTheNextCharacterWithItsOwnSound) {
  struct TCase {
    const char* Name;
    uint8_t Overwrite;
    int32_t Offset;
    bool HasOvertypeSound;
    bool KeySounds;
    const char16_t* Text;
    std::vector<uint32_t> Events;
  };
  const TCase cases[] = {
      {"overwrite in the text", 1, 1, true, false, u"axc", {12460}},
      {"overwrite replaces the typewriter's sound", 1, 1, true, true, u"axc", {12460}},
      {"at the paragraph's end it inserts, silently", 1, 3, true, false, u"abcx", {}},
      {"at the end the key sounds as usual", 1, 3, true, true, u"abcx", {12000}},
      {"no overtyping sound: the key's", 1, 0, false, true, u"xbc", {12000}},
      {"insert mode inserts", 0, 1, true, false, u"axbc", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordedSounds sounds;
    sounds.KeySounds = c.KeySounds;
    if (c.HasOvertypeSound) sounds.Have.insert(12460);
    TScopedSeam<TSoundService> seam{SetSoundService, GetSoundService, &sounds};
    TDoc& doc = Open("abc");
    OvertypeMode = c.Overwrite;
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, c.Offset), 0, 0}, 4);
    uint16_t k = 'X';
    Form->KeyDown(k, 0);
    char16_t ch = u'x';
    Form->KeyPress(ch);
    OvertypeMode = 0;
    std::u16string typed;
    for (int32_t i = 0; i < DocCore(doc).GetParLength(0) - 1; ++i) typed += DocCore(doc).GetParChar(0, i);
    EXPECT_TRUE(typed == c.Text);
    EXPECT_EQ(sounds.Events, c.Events);
    Close(Form, Doc);
  }
}

// Typing over three selected ranges types at each place; the removal and
// the three characters are one undo step, and the next character goes to
// the same places until a movement key ends it.
TEST_F(TypingTest, TypingOverAMultipleSelectionTypesAtEachPlace) {
  TDoc& doc = Open("alpha beta gamma");
  auto text = [&doc] {
    std::u16string t;
    for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(0); ++i) t += DocCore(doc).GetParChar(0, i);
    return Utf16ToUtf8(t);
  };
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 0, 0, 2);
  DocSelection(doc).Selection->Add(0, 6, 0, 8);
  DocSelection(doc).Selection->Add(0, 11, 0, 13);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 13), 0, 0};
  const int32_t before = DocUndo(doc).UndoIndex;
  auto type = [this](char16_t ch) {
    uint16_t key = static_cast<uint16_t>(ch - u'a' + 'A');
    Form->KeyDown(key, 0);
    Form->KeyPress(ch);
    key = static_cast<uint16_t>(ch - u'a' + 'A');
    Form->KeyUp(key, 0);
  };
  type(u'x');
  EXPECT_EQ(text(), "xpha xta xmma");
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  type(u'y');
  EXPECT_EQ(text(), "xypha xyta xymma");
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
  EXPECT_LE(DocSelection(doc).Caret.Pos.Offset, 4) << "the caret stays at the first place";
  // Each key stroke is one step.
  DocUndo(doc).Undo(true);
  EXPECT_EQ(text(), "xpha xta xmma");
  DocUndo(doc).Undo(true);
  EXPECT_EQ(text(), "alpha beta gamma");
  EXPECT_EQ(DocUndo(doc).UndoIndex, before);
  DocUndo(doc).Redo();
  EXPECT_EQ(text(), "xpha xta xmma");
  // A movement key ends typing at several places.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
  uint16_t right = VK_RIGHT;
  Form->KeyDown(right, 0);
  type(u'z');
  EXPECT_EQ(text(), "xpzha xta xmma");
}

// The layout service of the window tests, counting the paginations asked of
// it.
class TCountingLayoutView : public TLayoutViewService {
 public:
  void Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage) override {
    ++Paginations;
    TLayoutViewService::Paginate(doc, firstPage, lastPage);
  }
  int Paginations = 0;
};

// A key stroke over many selected places (a selected column of a long
// table) lays the pages out once, not after each of the steps it takes at
// every place: a column of some hundred cells made typing a word take
// minutes.  The text and the one undo step per key stroke stay.
TEST_F(TypingTest, AKeyStrokeOverManySelectedPlacesLaysThePagesOutOnce) {
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "word number " + std::to_string(i) + "\n";
  TDoc& doc = Open(lines + "end");
  TCountingLayoutView counting;
  TScopedSeam<TDocViewService> view{SetDocViewService, GetDocViewService, &counting};
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->SetCount(0);
  for (int32_t par = 0; par < 12; ++par) DocSelection(doc).Selection->Add(par, 0, par, 4);
  DocSelection(doc).Caret = TCaretPos{MakePos(11, 4), 0, 0};
  const int32_t before = DocUndo(doc).UndoIndex;
  for (char16_t ch : {u'x', u' '}) {
    counting.Paginations = 0;
    Form->KeyPress(ch);
    EXPECT_LE(counting.Paginations, 1);
  }
  auto text = [&doc](int32_t par) {
    std::u16string t;
    for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(par); ++i) t += DocCore(doc).GetParChar(par, i);
    return Utf16ToUtf8(t);
  };
  for (int32_t par = 0; par < 12; ++par) EXPECT_EQ(text(par), "x  number " + std::to_string(par));
  // Each key stroke is one step.
  DocUndo(doc).Undo(true);
  EXPECT_EQ(text(5), "x number 5");
  DocUndo(doc).Undo(true);
  EXPECT_EQ(text(5), "word number 5");
  EXPECT_EQ(DocUndo(doc).UndoIndex, before);
}

// The places AutoCorrect was asked to look back from.
class TRecordedAutoCorrect : public TAutoCorrectService {
 public:
  void AutoCorrectAtCaret(TDoc&, const TAutoCorrectRequest& request) override { Requests.push_back(request); }
  std::vector<TAutoCorrectRequest> Requests;
};

// A delimiter typed at several places lets AutoCorrect look back over the
// word before each of them, as typing at one place does; a letter does
// not, nor anything with AutoCorrect switched off.
TEST_F(TypingTest, AutoCorrectLooksBackAtEveryPlaceOfTypingOverAMultipleSelection) {
  const uint32_t saved = AutocorrectSettings.Flags;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "AutoCorrect on" : "AutoCorrect off");
    AutocorrectSettings.Flags = on ? (saved | 0x0001) : (saved & ~0x0001u);
    TRecordedAutoCorrect autoCorrect;
    SetAutoCorrectService(&autoCorrect);
    TDoc& doc = Open("alpha beta gamma");
    DocSelection(doc).Selection->Reset();
    DocSelection(doc).Selection->SetCount(0);
    DocSelection(doc).Selection->Add(0, 0, 0, 2);
    DocSelection(doc).Selection->Add(0, 6, 0, 8);
    DocSelection(doc).Selection->Add(0, 11, 0, 13);
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 13), 0, 0};
    for (const char16_t c : {u'x', u' '}) {
      const uint16_t vk = c == u' ' ? static_cast<uint16_t>(VK_SPACE) : static_cast<uint16_t>('X');
      uint16_t key = vk;
      Form->KeyDown(key, 0);
      char16_t ch = c;
      Form->KeyPress(ch);
      key = vk;
      Form->KeyUp(key, 0);
      if (c == u'x') {
        EXPECT_TRUE(autoCorrect.Requests.empty());
      }
    }
    std::u16string text;
    for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(0); ++i) text += DocCore(doc).GetParChar(0, i);
    EXPECT_EQ(Utf16ToUtf8(text), "x pha x ta x mma");
    if (on) {
      // At each place, right after its space as the text stood then: the
      // places are typed at from the last, so the earlier ones have not
      // grown yet ("xpha xta x |mma", "xpha x |ta x mma", "x |pha x ta x mma").
      ASSERT_EQ(autoCorrect.Requests.size(), 3u);
      std::vector<int32_t> after;
      for (const TAutoCorrectRequest& r : autoCorrect.Requests) {
        EXPECT_EQ(r.Typed, u' ');
        EXPECT_EQ(r.Pos.Par, 0);
        ASSERT_GT(r.Pos.Offset, 0);
        after.push_back(r.Pos.Offset);
      }
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, (std::vector<int32_t>{2, 7, 11}));
    } else {
      EXPECT_TRUE(autoCorrect.Requests.empty());
    }
    SetAutoCorrectService(nullptr);
    Close(Form, Doc);
  }
  AutocorrectSettings.Flags = saved;
}

// Alt+X after a character of a symbol font writes its code in the first
// style's font, so that the digits can be read; one Undo puts the
// character back in its font.
TEST_F(TypingTest, TheCodeOfASymbolFontCharacterIsWrittenInTheStyleFont) {
  TRegFont* symbol = FindFontByName(u"Kestrane Test Symbols", SYMBOL_CHARSET);
  ASSERT_NE(symbol, nullptr);
  symbol->Symbol = 1;
  // (No hexadecimal digits before the caret: the character is converted.)
  TDoc& doc = Open("xy{font=" + std::to_string(symbol->Handle) + "}q");
  ASSERT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 3))[cpFont], symbol->Handle);
  if (DocFormats(doc).Styles->Count() == 0) {
    // The first style, in the test font.
    TStyle* normal = DocFormats(doc).Styles->NewStyle();
    CharFormatClear(normal->CharFormat);
    normal->CharFormat[cpFont] = TestFont;
    DocFormats(doc).Styles->Append(normal);
  }
  TCharFormat style;
  CharFormatClear(style);
  ApplyStyleChain(*DocFormats(doc).Styles->Style(0), &style, nullptr, 0);
  ASSERT_NE(style[cpFont], symbol->Handle);
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 3), 0, 0}, 4);
  const int32_t before = DocUndo(doc).UndoIndex;
  Form->InsertCharByCode("X");
  std::u16string text;
  for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(0); ++i) text += DocCore(doc).GetParChar(0, i);
  EXPECT_EQ(Utf16ToUtf8(text), "xy0071");
  for (int32_t i = 3; i <= 6; ++i)
    EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, i))[cpFont], style[cpFont]) << i;
  DocUndo(doc).Undo(true);
  EXPECT_EQ(DocUndo(doc).UndoIndex, before);
  EXPECT_EQ(DocCore(doc).GetParChar(0, 2), u'q');
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 3))[cpFont], symbol->Handle);
}

}  // namespace
