/*
 * Offers completions for the word being typed and replaces the typed part with the chosen one. A
 * typed character first hands over the word it ends for collecting, then asks for suggestions; an
 * empty answer hides the list, any other is laid out at the caret and shown. Keys and clicks act
 * on one static service object, and the pop-up window paints straight from that object's Items and
 * Selected. Prefix keeps where the typed part stood when the list was shown, and accepting
 * compares it with the caret before any text is replaced. InstallWordCompletion registers the
 * object as the document windows' service.
 */
#include "ui/proofing/completion/WordCompletionPopup.h"

#include <algorithm>
#include <memory>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/SoundService.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/HintWindow.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "proofing/completion/CompletionSuggestions.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/typing/WordCompletionService.h"

namespace {

// Visual constants: the text's margin inside a row, the pop-up's margins
// and the room kept left of the word's first letter.
constexpr int32_t ItemMargin = 4, ListMargin = 8, WordOffset = 3;
// Sound event of the pop-up opening.
constexpr uint32_t seCompletionShown = 2190;

// An apostrophe belongs to the word whatever IsWordDelimiter says of it, so "don't" is scanned as
// one word. A null character never does.
bool IsWordChar(char16_t c) { return c && (IsApostrophe(c) || !IsWordDelimiter(c)); }

class TCompletionPopup;

class TWordCompletion : public TWordCompletionService {
 public:
  void CharTyped(TDocForm& form, uint32_t ch) override;
  bool KeyDown(TDocForm& form, uint16_t key, TShiftState shift) override;
  void Hide() override;
  void WindowGone(TDocForm& form) override;
  void Accept();

  std::unique_ptr<TCompletionPopup> Popup;
  std::vector<std::u16string> Items;  // top to bottom
  // -1 while the list is hidden; Show leaves it on an existing row, because CharTyped calls it
  // only with a non-empty result.
  int32_t Selected = -1;
  bool Shown = false;
  // Not owned. Hide clears it, and KeyDown compares it so that keys of another document window are
  // left alone.
  TDocForm* Form = nullptr;
  // The typed part of the word as a document position and length. Hide does not reset it, so it
  // means something only while Shown is true.
  TTextRun Prefix{};
  std::u16string Typed;

 private:
  void Show(TDocForm& form, const TCompletionResult& result);
};

TWordCompletion Service;

class TCompletionPopup : public THintWindow {
 public:
  TCompletionPopup() : THintWindow(nullptr) {
    OnPaint = [this](TControl*) { PaintItems(); };
    // A press only moves the selection; the double click accepts it. With rows 16 high, y 35 gives
    // row 2, and a press below the last item is ignored.
    OnMouseDown = [this](TControl*, TMouseButton, TShiftState, int32_t, int32_t y) {
      if (RowHeight > 0 && y / RowHeight < static_cast<int32_t>(Service.Items.size())) {
        Service.Selected = y / RowHeight;
        Invalidate();
      }
    };
    OnDblClick = [](TControl*) { Service.Accept(); };
  }
  void PaintItems() {
    TCanvas& c = Canvas();
    c.Font = Font();
    for (size_t i = 0; i < Service.Items.size(); ++i) {
      const bool selected = static_cast<int32_t>(i) == Service.Selected;
      const TRect row{0, static_cast<int32_t>(i) * RowHeight, Width(), static_cast<int32_t>(i + 1) * RowHeight};
      c.Brush = TBrushSpec{GetSysColor(selected ? TSysColor::Highlight : TSysColor::Window)};
      c.FillRect(row);
      c.Font.Color = GetSysColor(selected ? TSysColor::HighlightText : TSysColor::WindowText);
      c.Brush.Style = TBrushStyle::bsClear;
      c.TextOutW(row.Left + ItemMargin, row.Top, Service.Items[i]);
      c.Brush.Style = TBrushStyle::bsSolid;
    }
  }
  int32_t RowHeight = 16;
};

void TWordCompletion::CharTyped(TDocForm& form, uint32_t ch) {
  TDoc* doc = form.Doc();
  if (!doc) return;
  // A delimiter ends a word: a correct word is collected with the phrases
  // that end with it.
  if (ch <= 0xFFFF && IsWordDelimiter(static_cast<char16_t>(ch)) && !DocSelection(*doc).HasSelection()) {
    const TTextPos caret = DocSelection(*doc).Caret.Pos;
    if (caret.Par >= 0 && caret.Par < DocCore(*doc).ParCount() && caret.Offset >= 1) {
      const std::u16string text = TParText(*DocCore(*doc).GetPar(caret.Par)).Text;
      // The caret stands behind the delimiter, so the word ends one place before it. In "the cat "
      // with the caret at 8, end is 7 and the scan takes start back to 4. The minimum keeps end
      // inside a text shorter than the caret offset.
      int32_t end = std::min<int32_t>(caret.Offset - 1, static_cast<int32_t>(text.size()));
      int32_t start = end;
      while (start > 0 && IsWordChar(text[static_cast<size_t>(start - 1)])) --start;
      // Trailing apostrophes are not part of the word.
      while (end > start && IsApostrophe(text[static_cast<size_t>(end - 1)])) --end;
      // The language at the word's first letter decides which spellchecker judges it. The length
      // test after this counts without trailing apostrophes, so two letters and an apostrophe are
      // not collected.
      const int32_t language = end > start ? DocFormats(*doc).GetLanguageAt(caret.Par, start) : langNone;
      if (end - start >= 3 && language != langNone)
        if (TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, true, false)) {
          const std::u16string word = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
          if (checker->CheckWord(word, nullptr, true, nullptr, language) == wcCorrect) {
            TTextRun run{};
            run.Start.Pos = MakePos(caret.Par, start);
            run.Length = end - start;
            CollectTypedWord(*doc, run, *checker);
          }
        }
    }
  }
  TTextRun prefix{};
  // Asked after delimiters as well as letters, so a list left open by the previous letter closes
  // as soon as nothing fits.
  const TCompletionResult result = UpdateVizavErizSuggestions(*doc, prefix);
  if (result.Items.empty()) {
    Hide();
    return;
  }
  Prefix = prefix;
  Show(form, result);
}

void TWordCompletion::Show(TDocForm& form, const TCompletionResult& result) {
  TDoc& doc = *form.Doc();
  if (!Popup) Popup = std::make_unique<TCompletionPopup>();
  Form = &form;
  const std::u16string text = TParText(*DocCore(doc).GetPar(Prefix.Start.Pos.Par)).Text;
  // Prefix has to start within the paragraph's text: substr throws when the offset lies past the
  // end.
  Typed = text.substr(static_cast<size_t>(Prefix.Start.Pos.Offset), static_cast<size_t>(Prefix.Length));
  const TRect line = form.CaretLineRect();
  const TPoint lineTop = form.ClientToScreen(TPoint{line.Left, line.Top});
  const TPoint lineBottom = form.ClientToScreen(TPoint{line.Left, line.Bottom});
  // The list's font follows the text's height at the caret.
  TFontSpec font = Popup->Font();
  font.Name = "Arial";
  // Three quarters of the line's height but at least 11: a line of 20 gives -15, a line of 12
  // gives -11.
  font.Height = -std::max(11, (line.Bottom - line.Top) * 3 / 4);
  Popup->SetFont(font);
  TCanvas& canvas = Popup->Canvas();
  canvas.Font = font;
  const int32_t row = std::max(1, canvas.TextHeight("Ag"));
  int32_t widest = 0;
  for (const TCompletion& c : result.Items) widest = std::max(widest, canvas.TextWidth(Utf16ToUtf8(c.Text)));
  const TRect work = GetMonitorWorkArea(&form);
  // The list takes at most two fifths of the work area but at least one row. With a work area 1000
  // high and rows of 16, that is 400 / 16 = 25 rows.
  const int32_t rows =
      std::min<int32_t>(std::max(1, work.Height() * 2 / 5 / row), static_cast<int32_t>(result.Items.size()));
  Popup->RowHeight = row;
  TCompletionPlaceInput in;
  in.CaretLine = TRect{lineTop.X, lineTop.Y, lineTop.X + 1, lineBottom.Y};
  // The left of the typed part: the caret's place measured at the start of
  // the word (on its own line, which a wrapped word may not share with the
  // caret), then the caret is put back.  An unlocated line would measure
  // from the view's origin and put the list far left of a scrolled view.
  const TCaretPos caret = DocSelection(doc).Caret;
  TCaretPos wordStart{Prefix.Start.Pos, 0, LineNotLocated};
  DocSelection(doc).LocateLine(wordStart, false);
  DocSelection(doc).Caret = wordStart;
  DocSelection(doc).UpdateCaretPixelPos();
  const TPoint wordLeft =
      form.DocToClient(TPoint{DocSelection(doc).CaretX + DocSelection(doc).CaretGeometry[2], DocSelection(doc).CaretY});
  DocSelection(doc).Caret = caret;
  DocSelection(doc).UpdateCaretPixelPos();
  in.WordX = form.ClientToScreen(wordLeft).X - WordOffset;
  in.Width = widest + 2 * ItemMargin + ListMargin;
  in.Height = rows * row;
  in.WorkArea = work;
  // Shown still describes the list from before this call. It must be read before it is set below,
  // or a newly opened list would be placed as if it were already on the screen.
  in.Visible = Shown;
  in.Left = Popup->Left();
  in.Top = Popup->Top();
  const TCompletionPlace place = PlaceCompletionList(in);
  Items.clear();
  for (const TCompletion& c : result.Items) Items.push_back(c.Text);
  Selected = -1;
  // When the typed text is itself among the completions its row is selected, so Enter then leaves
  // the word as it was typed.
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i] == Typed) Selected = static_cast<int32_t>(i);
  if (place.Above) {
    // The first completion next to the caret.
    std::reverse(Items.begin(), Items.end());
    // The reversal mirrors the index: with 5 items a selection at 1 moves to 3. Without a match
    // the last row is taken, which now holds the first completion.
    if (Selected >= 0)
      Selected = static_cast<int32_t>(Items.size()) - 1 - Selected;
    else
      Selected = static_cast<int32_t>(Items.size()) - 1;
  } else if (Selected < 0) {
    Selected = 0;
  }
  // The sound marks the opening only; a list that is merely refilled by the next letter stays
  // silent.
  if (!Shown) {
    TSoundService& sound = GetSoundService();
    sound.FireSoundEvent(seCompletionShown);
  }
  Popup->ActivateHint(TRect{place.Left, place.Top, place.Left + in.Width, place.Top + in.Height});
  Shown = true;
}

bool TWordCompletion::KeyDown(TDocForm& form, uint16_t key, TShiftState shift) {
  if (!Shown || &form != Form) return false;
  const bool plain = (shift & (ssShift | ssCtrl | ssAlt)) == 0;
  if (key == VK_RETURN && plain) {
    Accept();
    return true;
  }
  // Tested without the plain condition, so Esc closes the list with Shift, Ctrl or Alt held too.
  if (key == VK_ESCAPE) {
    Hide();
    return true;
  }
  if ((key == VK_UP || key == VK_DOWN) && plain && !Items.empty()) {
    const int32_t n = static_cast<int32_t>(Items.size());
    // The selection stops at both ends and does not wrap around.
    Selected = std::clamp(Selected + (key == VK_DOWN ? 1 : -1), 0, n - 1);
    Popup->Invalidate();
    return true;
  }
  // Other keys that move the caret or delete close the list and do their
  // own work.
  if ((key >= VK_PRIOR && key <= VK_DOWN) || key == VK_BACK || key == VK_DELETE || key == VK_TAB || !plain) Hide();
  return false;
}

// Closes the list in every case, also when there is nothing to insert or the document is
// read-only.
void TWordCompletion::Accept() {
  if (!Shown || !Form || Selected < 0 || Selected >= static_cast<int32_t>(Items.size())) {
    Hide();
    return;
  }
  TDocForm& form = *Form;
  TDoc* doc = form.Doc();
  // The completion and the prefix are copied before Hide, which empties Items and clears Form.
  const std::u16string completion = Items[static_cast<size_t>(Selected)];
  const TTextRun prefix = Prefix;
  Hide();
  if (!doc || DocState(*doc).CheckReadOnly() || prefix.Start.Pos.Par < 0 ||
      prefix.Start.Pos.Par >= DocCore(*doc).ParCount())
    return;
  // The typed text must still be the one completed.
  const std::u16string text = TParText(*DocCore(*doc).GetPar(prefix.Start.Pos.Par)).Text;
  // The caret must still stand right behind the typed part: a prefix at offset 4 with length 3
  // needs it at 7 in the same paragraph. Otherwise the text is left alone.
  if (static_cast<size_t>(prefix.Start.Pos.Offset + prefix.Length) > text.size() ||
      DocSelection(*doc).Caret.Pos.Par != prefix.Start.Pos.Par ||
      DocSelection(*doc).Caret.Pos.Offset != prefix.Start.Pos.Offset + prefix.Length)
    return;
  // The typed part is selected first because the replacing call is given only the document and the
  // new text, not a position.
  DocSelection(*doc).SelectRun(prefix, 0);
  // The completed word is collected when the delimiter after it is typed.
  ReplaceSpellingSelection(*doc, completion);
  form.RecreateCaret();
}

// May be called with no list open, as it then only resets the fields. The window object is kept
// for the next Show.
void TWordCompletion::Hide() {
  if (Popup && Shown) Popup->Hide();
  Shown = false;
  Form = nullptr;
  Items.clear();
  Selected = -1;
  Typed.clear();
}

// The form is not looked at: the closing of any document window drops the list and its window, and
// the next Show creates a new one.
void TWordCompletion::WindowGone(TDocForm&) {
  Hide();
  Popup.reset();
}

}  // namespace

TCompletionPlace PlaceCompletionList(const TCompletionPlaceInput& in) {
  TCompletionPlace place;
  place.Top = in.CaretLine.Bottom;
  // For a caret line from 700 to 720, a list 100 high and a work area ending at 800, the list
  // would reach 820, so it goes to 600 with Above set.
  if (place.Top + in.Height > in.WorkArea.Bottom) {
    place.Top = in.CaretLine.Top - in.Height;
    place.Above = true;
  }
  // A list shown at 300 with its top unchanged stays there for a word at 340 and moves for one at
  // 280. A new left edge is pulled back so that the list's right edge does not pass the work area.
  if (!in.Visible || in.Top != place.Top || in.WordX < in.Left)
    place.Left = std::min(in.WordX, in.WorkArea.Right - in.Width);
  else
    place.Left = in.Left;
  return place;
}

void InstallWordCompletion() { SetWordCompletionService(&Service); }

bool CompletionListShown() { return Service.Shown; }
bool CompletionListWindowExists() { return Service.Popup != nullptr; }

std::vector<std::string> CompletionListItems() {
  std::vector<std::string> out;
  for (const std::u16string& s : Service.Items) out.push_back(Utf16ToUtf8(s));
  return out;
}

int32_t CompletionListSelected() { return Service.Selected; }

TRect CompletionListBounds() {
  if (!Service.Shown || !Service.Popup) return TRect{};
  return TRect{Service.Popup->Left(), Service.Popup->Top(), Service.Popup->Left() + Service.Popup->Width(),
               Service.Popup->Top() + Service.Popup->Height()};
}

void DoubleClickCompletionList() { Service.Accept(); }
