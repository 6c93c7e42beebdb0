/*
 * Walks through text line by line and asks the user where to divide the word that did not fit at
 * the end of a line. HyphenateDocument applies the settings, collects the ranges and passes their
 * paragraphs to TManualRun, which finds each word in the laid-out lines, works out how much of it
 * would fit and opens the dialog. The dialog shows the word in a THyphenationBox, where a gap
 * between two characters is chosen. The answer becomes an optional hyphen in the text, and since
 * every edit shifts offsets and line breaks, the layout is brought up to date before lines are
 * read again. The edits are chained to the settings operation.
 */
#include "ui/proofing/ManualHyphenation.h"

#include <algorithm>
#include <optional>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/hyphenation/DocHyphenator.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "ui/proofing/HyphenationDialogs.h"

namespace {

constexpr uint32_t kHelpContext = 37520;
constexpr uint32_t kSpellAsYouType = 0x80;
// TColor keeps blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr TColor kGrey = 0xC0C0C0, kRed = 0x0000FF, kBlue = 0xFF0000;

// Where the dialog stood last: its left edge and its bottom.
std::optional<int32_t> gLastLeft, gLastBottom;

bool IsQuoteMark(char16_t c) { return c == u'\'' || c == u'\u2019'; }

// Quote marks are let through before the delimiter test, so an apostrophe does not split a word
// such as "don't". Control characters below 0x20 end a word.
bool IsWordChar(char16_t c) { return c >= 0x20 && (IsQuoteMark(c) || !IsWordDelimiter(c)); }

}  // namespace

// ---- THyphenationBox

THyphenationBox::THyphenationBox(TComponent* owner) : TCustomControl(owner) {}

// Builds the gap table that painting and mouse clicks share: one entry more than the word has
// characters, entry i being the left edge of character i. Characters 5 and 7 pixels wide give 0, 6
// and 14, with one pixel added after each. The choice is reset without calling OnChoose, so the
// caller must refresh whatever depends on it.
void THyphenationBox::SetWord(const std::u16string& word, const std::vector<int32_t>& suggestions, int32_t fixed,
                              int32_t blocked) {
  FWord = word;
  FSuggestions = suggestions;
  FFixed = std::max(fixed, 0);
  FBlocked = std::max(blocked, 0);
  TCanvas& c = Canvas();
  // The font must be set before measuring and have the same height as in Paint, or the gaps would
  // not match the drawn characters.
  c.Font.Height = -ScaleByUiFont(16);
  FGaps.assign(1, 0);
  for (char16_t ch : FWord) FGaps.push_back(FGaps.back() + c.TextExtentW(std::u16string(1, ch)).cx + 1);
  FChosen = -1;
}

// Takes the gap nearest to the click, after subtracting the left margin of 4 that Paint uses. On a
// tie the left one stays: with gaps 0, 6 and 14, a click at x = 14 is 4 away from both 6 and 14
// and gives gap 1.
int32_t THyphenationBox::GapAt(int32_t x) const {
  int32_t best = 0;
  for (int32_t i = 1; i < int32_t(FGaps.size()); ++i)
    if (std::abs(FGaps[size_t(i)] - (x - 4)) < std::abs(FGaps[size_t(best)] - (x - 4))) best = i;
  return best;
}

// Position -1 means no choice. Any other value is pulled into the allowed range, or turned into -1
// when that range is empty, so callers may pass a gap that is not allowed.
void THyphenationBox::Choose(int32_t position) {
  if (position != -1) {
    if (LastAllowed() < FirstAllowed())
      position = -1;
    else
      position = std::clamp(position, FirstAllowed(), LastAllowed());
  }
  // An unchanged choice causes no repaint and no OnChoose call.
  if (position == FChosen) return;
  FChosen = position;
  Invalidate();
  if (OnChoose) OnChoose();
}

void THyphenationBox::MouseDown(TMouseButton button, TShiftState, int32_t x, int32_t) {
  if (button == TMouseButton::mbLeft && !FWord.empty()) Choose(GapAt(x));
}

void THyphenationBox::Paint() {
  TCanvas& c = Canvas();
  const int32_t w = Width(), h = Height();
  c.Font.Height = -ScaleByUiFont(16);
  c.Brush.Color = clWhite;
  c.FillRect(TRect{0, 0, w, h});
  const int32_t n = int32_t(FWord.size());
  if (n > 0) {
    c.Brush.Color = kGrey;
    // The grey areas end exactly at the outermost allowed gaps. With 10 characters, 3 fixed and 3
    // blocked, grey covers the text up to gap 4 and from gap 7 on. The min and max keep the index
    // inside the gap table.
    if (FFixed > 0) c.FillRect(TRect{1, 1, 4 + FGaps[size_t(std::min(FFixed + 1, n))], h - 1});
    if (FBlocked > 0) c.FillRect(TRect{4 + FGaps[size_t(std::max(n - FBlocked, 0))], 1, w - 1, h - 1});
  }
  c.Pen.Color = kRed;
  for (int32_t s : FSuggestions)
    if (s > 0 && s < n) {
      c.MoveTo(4 + FGaps[size_t(s)], 2);
      c.LineTo(4 + FGaps[size_t(s)], h - 2);
    }
  // With a clear brush the text is drawn without a background, which would otherwise cover the
  // suggestion lines and grey areas.
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Color = clBlack;
  const int32_t textHeight = c.TextExtentW(u"Xg").cy;
  // Characters are drawn one at a time at their own gap, because a whole string would lack the
  // extra pixel counted in the table.
  for (int32_t i = 0; i < n; ++i)
    c.TextOutW(4 + FGaps[size_t(i)], (h - textHeight) / 2, std::u16string(1, FWord[size_t(i)]));
  c.Brush.Style = TBrushStyle::bsSolid;
  if (FChosen >= 0 && FChosen <= n) {
    const bool suggested = std::find(FSuggestions.begin(), FSuggestions.end(), FChosen) != FSuggestions.end();
    const TColor color = suggested ? kRed : kBlue;
    const int32_t x = 4 + FGaps[size_t(FChosen)];
    c.Brush.Color = color;
    // Small steps at the top and the bottom, a line between them.
    static constexpr int32_t steps[5][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The first number is the row counted from the edge, the second the half width: the rows are
    // 3, 3, 5, 7 and 9 pixels wide, mirrored at the bottom.
    for (const auto& s : steps) {
      c.FillRect(TRect{x - s[1], 1 + s[0], x + s[1] + 1, 2 + s[0]});
      c.FillRect(TRect{x - s[1], h - 2 - s[0], x + s[1] + 1, h - 1 - s[0]});
    }
    c.Pen.Color = color;
    c.MoveTo(x, 1);
    c.LineTo(x, h - 1);
  }
  c.Pen.Color = 0x808080;
  c.Brush.Color = 0x808080;
  c.FrameRect(TRect{0, 0, w, h});
}

// ---- TManualHyphForm

TManualHyphForm::TManualHyphForm(TComponent* owner, const std::u16string& word, int32_t language,
                                 const std::vector<int32_t>& suggestions, int32_t blocked, int32_t fixed)
    : TFormEx(owner, DialogFormChain("TManualHyphForm")), FWord(word), FLanguage(language) {
  SetHelpContext(kHelpContext);
  SetCaption(Format(Txt(txtManualHyphCaption), {LanguageName(uint32_t(language))}));
  TLabel* lbl1 = FormPart<TLabel>(this, "Lbl1");
  FLbl2 = FormPart<TLabel>(this, "Lbl2");
  FYes = FormPart<TButton>(this, "YesBtn");
  FNo = FormPart<TButton>(this, "NoBtn");
  FCancel = FormPart<TButton>(this, "CancelBtn");
  FBox = new THyphenationBox(this);
  FBox->SetParent(this);
  FBox->SetWord(word, suggestions, fixed, blocked);
  // Measured only after SetWord, which sets the font height on this canvas.
  const int32_t textHeight = FBox->Canvas().TextExtentW(u"Xg").cy;
  const int32_t boxWidth = FBox->Gaps().back() + 8;
  const int32_t top = lbl1->Top() + lbl1->Height() + 8;
  // A long word widens the dialog; a short one is centred in the existing width. The 8 in the box
  // width is the margin of 4 on either side.
  const int32_t width = std::max(ClientWidth(), boxWidth + 2 * lbl1->Left());
  const int32_t left = std::max(lbl1->Left(), (width - boxWidth) / 2);
  FBox->SetBounds(left, top, boxWidth, textHeight + 8);
  const int32_t below = top + textHeight + 8 + 10;
  FLbl2->SetTop(below);
  FLbl2->SetVisible(!suggestions.empty());
  const int32_t buttons = below + FLbl2->Height() + 12;
  for (TButton* b : {FYes, FNo, FormPart<TButton>(this, "CustomizeBtn"), FCancel}) b->SetTop(buttons);
  SetClientSize(width, buttons + FYes->Height() + 12);
  FBox->OnChoose = [this] { Chosen(); };
  FormPart<TButton>(this, "CustomizeBtn")->OnClick = [this](TControl*) { CustomizeClick(); };
  // The last suggestion that may be taken.
  int32_t start = -1;
  for (int32_t s : suggestions)
    if (s >= FBox->FirstAllowed() && s <= FBox->LastAllowed()) start = s;
  // Without a usable suggestion this passes -1, which equals the current choice and so triggers no
  // callback. The direct call of Chosen afterwards sets the buttons in that case.
  FBox->Choose(start);
  Chosen();
  // The top is derived from the remembered bottom edge and the present height, so this has to
  // follow SetClientSize.
  if (gLastLeft && gLastBottom) {
    SetLeft(*gLastLeft);
    SetTop(*gLastBottom - Height());
  }
}

TManualHyphForm::~TManualHyphForm() = default;

// Enter means Yes while a gap is chosen and No otherwise; Yes cannot be pressed without a gap.
void TManualHyphForm::Chosen() {
  const bool any = FBox->Chosen() >= 0;
  FYes->SetEnabled(any);
  FYes->SetDefault(any);
  FNo->SetDefault(!any);
}

void TManualHyphForm::CustomizeClick() {
  TLangHyphData& data = GetHyphManager().GetLangData(FLanguage);
  std::u16string proposal;
  const std::vector<int32_t>& s = FBox->Suggestions();
  // Builds the proposed exception in lower case with "-" at the suggestions: "Example" with gaps 2
  // and 4 becomes "ex-am-ple". Gap 0 is left out, as it would give a leading hyphen.
  for (size_t i = 0; i < FWord.size(); ++i) {
    if (std::find(s.begin(), s.end(), int32_t(i)) != s.end() && i > 0) proposal += u'-';
    proposal += LowerCaseChar16(FWord[i]);
  }
  if (!EditHyphExceptions(data, proposal)) return;
  std::vector<int32_t> suggestions;
  data.HyphenateWord(FWord, suggestions);
  // The fixed and blocked counts are recovered from the allowed range, since only the suggestions
  // have changed: 3 fixed characters mean a first allowed gap of 4, and 4 - 1 is 3 again.
  FBox->SetWord(FWord, suggestions, FBox->FirstAllowed() - 1, int32_t(FWord.size()) - FBox->LastAllowed());
  // Each permitted suggestion is chosen in turn, so the last one remains, as in the constructor.
  for (int32_t p : suggestions)
    if (p >= FBox->FirstAllowed() && p <= FBox->LastAllowed()) FBox->Choose(p);
  FLbl2->SetVisible(!suggestions.empty());
  // Needed even when nothing was chosen above, because SetWord cleared the choice silently and the
  // buttons would still show the old state.
  Chosen();
  FBox->Invalidate();
}

// Returns true for Yes with the chosen gap and for No with -1. Any other way of closing returns
// false and leaves the position untouched, which the walk takes as a cancel.
bool RunManualHyphDialog(const std::u16string& word, int32_t language, const std::vector<int32_t>& suggestions,
                         int32_t& position, int32_t blocked, int32_t fixed) {
  TManualHyphForm form(nullptr, word, language, suggestions, blocked, fixed);
  const int32_t result = form.ShowModal();
  gLastLeft = form.Left();
  gLastBottom = form.Top() + form.Height();
  if (result == mrYes && form.Box()->Chosen() >= 0) {
    position = form.Box()->Chosen();
    return true;
  }
  if (result == mrNo) {
    position = -1;
    return true;
  }
  return false;
}

// ---- the walk over the text

namespace {

struct TManualRun {
  TDoc& Doc;
  int32_t Skipped = 0;
  bool Cancelled = false;

  // Applies to the operation done last, so it must directly follow each edit.
  void Chain() { MarkLastOperation(Doc, ofChained); }

  // One paragraph from start to end; false when the user cancelled.
  bool Paragraph(int32_t p, int32_t start, int32_t end) {
    if (DocText(Doc).IsParHidden(p)) return true;
    TPar* par = DocCore(Doc).GetPar(p);
    const int32_t noHyphenation = ParFormatGetProp(par->Format, ppNoHyphenation);
    // An undefined property counts as hyphenation allowed. Only paragraphs that forbid it are
    // counted for the closing message; hidden ones are passed over uncounted.
    if (noHyphenation != 0 && noHyphenation != UndefinedProp) {
      ++Skipped;
      return true;
    }
    int32_t offset = std::min(start, par->CharCount);
    // Both limits are read again on every pass, because the edits below change the paragraph's
    // length and the end of the range.
    while (offset < std::min(end, par->CharCount)) {
      GetDocViewService().EnsureParLaidOut(Doc, p);
      par = DocCore(Doc).GetPar(p);
      if (!par->Lines || par->Lines->Count() == 0) return true;
      int32_t li = 0;
      // Finds the last line starting at or before the offset. With lines starting at 0, 40 and 78,
      // offset 40 belongs to the second line.
      while (li + 1 < par->Lines->Count() && static_cast<const TLine*>(par->Lines->Items(li + 1))->FirstChar <= offset)
        ++li;
      // The last line has no successor whose first word could be drawn up.
      if (li + 1 >= par->Lines->Count()) return true;
      const TLine& line = *static_cast<const TLine*>(par->Lines->Items(li));
      const TLine& next = *static_cast<const TLine*>(par->Lines->Items(li + 1));
      const int32_t nextFirst = next.FirstChar;
      std::u16string text;
      {
        TParText t(*par);
        text.assign(t.Text, size_t(par->CharCount));
      }
      // The word that did not fit: from the next line's start, with the
      // part of it already on this line and its optional hyphens.
      int32_t ws = nextFirst, we = nextFirst;
      // Optional hyphens are accepted explicitly so that a word already containing them is found
      // as a whole.
      auto inWord = [&](int32_t i) { return IsWordChar(text[size_t(i)]) || text[size_t(i)] == chOptionalHyphen; };
      while (ws > line.FirstChar && inWord(ws - 1)) --ws;
      while (we < par->CharCount && inWord(we)) ++we;
      std::u16string word;
      std::vector<int32_t> hyphens;  // paragraph offsets
      // The dialog and the hyphenator get the word without its optional hyphens, while their
      // paragraph offsets are kept for removing them later.
      for (int32_t i = ws; i < we; ++i) {
        if (text[size_t(i)] == chOptionalHyphen)
          hyphens.push_back(i);
        else
          word += text[size_t(i)];
      }
      // Opening quotes are dropped, and the start moves along with them so that word positions can
      // still be turned into paragraph offsets.
      while (!word.empty() && IsQuoteMark(word.front())) {
        word.erase(0, 1);
        ++ws;
      }
      const int32_t language = DocFormats(Doc).GetLanguageAt(p, std::min(ws + 1, par->CharCount));
      const int32_t n = int32_t(word.size());
      // Characters of the word on this line already, and those that would
      // fit into the room left (with a hyphen about half a character wide).
      int32_t fixed = 0;
      // Optional hyphens are not counted, so this number is a position in the cleaned word, like
      // the suggestions and the dialog's answer.
      for (int32_t i = ws; i < nextFirst; ++i) fixed += text[size_t(i)] != chOptionalHyphen;
      // Line positions are in document units that depend on the zoom and are converted to twips to
      // match the available width.
      const int32_t room = line.AvailableWidth - DocUnitsToTwips(line.XBefore(line.Count), &DocZoom(Doc));
      int32_t fitting = fixed, used = 0;
      for (int32_t k = 0; nextFirst + k < we && k < next.Count; ++k) {
        const int32_t width = DocUnitsToTwips(next.XBefore(k + 1) - next.XBefore(k), &DocZoom(Doc));
        // Half of the character's own width is reserved for the hyphen. With room for 500 and
        // characters of 200, the second needs 200 + 200 + 100 and just fits; the third needs 700
        // and ends the count.
        if (used + width + width / 2 > room) break;
        used += width;
        if (text[size_t(nextFirst + k)] != chOptionalHyphen) ++fitting;
      }
      // Words that cannot be offered are passed over by moving to the next line's start, which
      // keeps the loop advancing.
      if (n < 2 || language == 1024 || n > MaxHyphenatedWordLength) {
        offset = nextFirst;
        continue;
      }
      std::vector<int32_t> suggestions;
      TLangHyphData& data = GetHyphManager().GetLangData(language);
      // A language without patterns or exceptions gives no suggestions, but the dialog still opens
      // and a gap can be chosen by hand.
      if (data.HasPatterns() || data.HasExceptions()) data.HyphenateWord(word, suggestions);
      // The word selected, the caret at its end.
      DocSelection(Doc).SetSelection(p, ws, p, we, 0);
      DocSelection(Doc).ScrollCaretIntoView(0);
      int32_t position = -1;
      if (!RunManualHyphDialog(word, language, suggestions, position, n - fitting, fixed)) {
        Cancelled = true;
        return false;
      }
      // The optional hyphens of the word go, from the last; then the new one.
      int32_t removed = 0;
      // Going backwards keeps the remaining offsets valid: with hyphens at 12 and 17, deleting 17
      // leaves 12 where it was. Afterwards the word's characters lie next to each other, so start
      // plus position is the right place for the new hyphen.
      for (auto it = hyphens.rbegin(); it != hyphens.rend(); ++it) {
        DocSelection(Doc).SetSelection(p, *it, p, *it + 1, 0);
        DocState(Doc).DoSimpleOperation(ocDeleteSelection);
        Chain();
        ++removed;
      }
      // Only a gap inside the word gets a hyphen; -1, the answer No, inserts nothing.
      if (position > 0 && position < n) {
        DocSelection(Doc).SetSelection(p, ws + position, p, ws + position, 0);
        std::u16string hyphen(1, u'\u00AD');
        DocState(Doc).DoDataOperation(ocTypeText, &hyphen);
        Chain();
      }
      // The edits may have moved the line breaks, so the paragraph is laid out and fetched again
      // before its lines are searched below.
      GetDocViewService().EnsureParLaidOut(Doc, p);
      par = DocCore(Doc).GetPar(p);
      // The range end moves with the text: two hyphens removed and one inserted turn 50 into 49.
      end += (position > 0 ? 1 : 0) - removed;
      // On with the line after the one that now ends the word.
      const int32_t after = position > 0 ? ws + position + 1 : we - removed;
      offset = std::max(after, nextFirst - removed);
      int32_t lineEnd = offset;
      for (int32_t i = 0; par->Lines && i < par->Lines->Count(); ++i) {
        const TLine& l = *static_cast<const TLine*>(par->Lines->Items(i));
        // The strict comparison picks the line before a break that falls exactly at the offset.
        // For a word at 40 divided after 4 characters the offset is 45, and a line covering 5 to
        // 45 is the one found.
        if (l.FirstChar < offset && l.FirstChar + l.Count >= offset) lineEnd = l.FirstChar + l.Count;
      }
      offset = std::max(lineEnd, offset);
    }
    return true;
  }
};

}  // namespace

void HyphenateDocument(TDoc& doc, const THyphSettings& settings) {
  const uint32_t savedFlags = GeneralOptions.SCFlags;
  // Switched off during the walk and restored before either way out, so a new early return must
  // restore the flags as well.
  GeneralOptions.SCFlags &= ~kSpellAsYouType;
  THyphSettings copy = settings;
  // This operation comes first and is not chained itself; the walk's edits are chained after it.
  DocState(doc).DoDataOperation(ocSetHyphenationOptions, &copy);
  std::vector<TTextRange> ranges;
  // The ranges are copied before the walk starts, because it replaces the selection at every word
  // it shows.
  if (DocSelection(doc).HasSelection()) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  } else {
    TTextRange story{};
    DocText(doc).GetCurrentStoryRange(story);
    ranges.push_back(story);
  }
  TManualRun run{doc};
  for (const TTextRange& r : ranges) {
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < DocCore(doc).ParCount(); ++p) {
      // Only the outer paragraphs of a range are cut. A range from paragraph 2, offset 5, to
      // paragraph 4, offset 7, takes 2 from offset 5, all of 3, and 4 up to offset 7.
      const int32_t from = p == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
      const int32_t to = p == r.End.Pos.Par ? r.End.Pos.Offset : DocCore(doc).GetPar(p)->CharCount;
      if (!run.Paragraph(p, from, to)) break;
    }
    if (run.Cancelled) break;
  }
  DocView(doc).RefreshLayout();
  DocSelection(doc).SetCaret(DocSelection(doc).Caret, 4);
  GeneralOptions.SCFlags = savedFlags;
  // After a cancel no completion message appears; the settings and the hyphens already entered
  // stay in the document.
  if (run.Cancelled) return;
  if (run.Skipped > 0)
    InfoMsgFmtInt(Txt(txtHyphCompleteSkipped), run.Skipped);
  else
    InfoMsg(Txt(txtHyphComplete));
}
