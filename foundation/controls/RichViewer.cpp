/*
 * Breaks a marked-up text into lines and paints them. SetText turns spaces that must not break
 * into no-break spaces, then Layout fills FLines through LayoutLines. Each line records its range
 * in FText, codes included, and the style at its start, so Paint can begin at a line's start and
 * apply the codes again as it goes. Layout and Paint both take widths from CharWidth, which keeps
 * the drawn text where the layout put it. FitWidth runs the same line breaking without storing
 * lines.
 */
#include "foundation/controls/RichViewer.h"

#include <algorithm>

#include "foundation/core/CharClasses.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/system/SystemInfo.h"

namespace {

constexpr char16_t kNoBreakSpace = 0xA0;
// The code letters; a colour code is the index of its letter here.
constexpr char16_t kCodes[] = u"dbiuARBGCDp";

// The code is an index into kCodes, so 5 is the R and 9 the D; 4, the A, takes the default branch.
TColor CodeColor(uint8_t code) {
  switch (code) {
    case 5: return 0x0000FF;
    case 6: return 0xFF0000;
    case 7: return 0x008000;
    case 8: return 0xED9564;
    case 9: return 0x3C14DC;
    default: return GetSysColor(TSysColor::InfoText);
  }
}

// Applies the code letter after a "^"; false for "p" (handled by the caller).
void ApplyCode(char16_t letter, TRVStyle& st) {
  switch (letter) {
    case u'd': st = TRVStyle{}; break;
    case u'b': st.Bold = !st.Bold; break;
    case u'i': st.Italic = !st.Italic; break;
    case u'u': st.Underline = !st.Underline; break;
    case u'A': case u'R': case u'B': case u'G': case u'C': case u'D':
      for (uint8_t k = 0; kCodes[k]; ++k)
        if (kCodes[k] == letter) st.Color = k;
      break;
    default: break;  // unknown codes are dropped
  }
}

bool IsAlnum(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  // Letters beyond ASCII count as alphanumeric except punctuation blocks.
  return c >= 0xC0 && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) && c != 0xD7 && c != 0xF7;
}

// Characters after which a space does not break.
bool KeepsSpaceBefore(char16_t c) {
  // SetText passes the character that follows the space, so the space in "wait !" does not break.
  if ((c >= 0x02 && c <= 0x09) || c == 0x0B || c == 0x0C || c == 0x10 || c == 0x20) return true;
  if (c < 0x80) return std::u16string_view(u"!%)*+,-./:;?@]^_}~|").find(c) != std::u16string_view::npos;
  if (c == 0xA0 || c == 0xB0 || c == 0xBB || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200B) return true;
  return c == 0x2011 || c == 0x201D || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

TRichViewer::TRichViewer(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  SetFocusable(false);
}

int32_t TRichViewer::Margin() const { return ScaleByUiFont(1); }

TFontSpec TRichViewer::StyleFont(const TRVStyle& st) const {
  TFontSpec f = Font();
  f.Style = (f.Style & ~(fsBold | fsItalic | fsUnderline)) | (st.Bold ? fsBold : 0) | (st.Italic ? fsItalic : 0) |
            (st.Underline ? fsUnderline : 0);
  f.Color = CodeColor(st.Color);
  return f;
}

// Each character is measured once per bold and italic combination; underline and colour are left
// out of the key, so they share an entry. A first measurement also raises FLineHeight, so the
// tallest character met sets the height of every line.
int32_t TRichViewer::CharWidth(char16_t c, const TRVStyle& st) {
  if (c == kNoBreakSpace) c = u' ';
  const uint32_t key = c | (st.Bold ? 0x10000u : 0) | (st.Italic ? 0x20000u : 0);
  if (const auto it = FWidthCache.find(key); it != FWidthCache.end()) return it->second;
  TCanvas& cv = Canvas();
  cv.Font = StyleFont(st);
  const TSize s = cv.TextExtentW(std::u16string(1, c));
  FLineHeight = std::max(FLineHeight, s.cy);
  FWidthCache.emplace(key, s.cx);
  return s.cx;
}

void TRichViewer::SetText(const std::u16string& text) {
  FText = text;
  // In English (no language pack in use) an article never ends a line.
  if (CurrentLanguageCode().empty()) {
    for (const char16_t* word : {u" a ", u" A ", u" an ", u" An ", u" the ", u" The "}) {
      const std::u16string_view w(word);
      // Only the space after the article changes; the line may still break before it.
      for (size_t p = FText.find(w); p != std::u16string::npos; p = FText.find(w, p + 1))
        FText[p + w.size() - 1] = kNoBreakSpace;
    }
  }
  // In a run of spaces all but the last are followed by a space and become no-break, which leaves
  // one place to break. The "^" is among the tested characters too, so a space before a code does
  // not break.
  for (size_t i = 0; i + 1 < FText.size(); ++i)
    if (FText[i] == u' ' && KeepsSpaceBefore(FText[i + 1])) FText[i] = kNoBreakSpace;
  Layout();
  Invalidate();
}

// Fills lines greedily, word by word, up to W pixels and returns their number; with out null it
// only counts. Codes take no width but change the style that later characters are measured in.
int32_t TRichViewer::LayoutLines(int32_t W, std::vector<TRVLine>* out) {
  const int32_t n = static_cast<int32_t>(FText.size());
  const auto at = [&](int32_t i) { return FText[static_cast<size_t>(i)]; };
  TRVStyle st;
  int32_t count = 0;
  TRVLine line{st, 0, 0, 0};
  int32_t x = 0;  // where the next word goes
  bool empty = true;
  const auto finish = [&](int32_t end) {
    line.Length = end - line.Start;
    ++count;
    if (out) out->push_back(line);
  };
  int32_t i = 0;
  while (i < n) {
    if (at(i) == u'^' && i + 1 < n && at(i + 1) == u'p') {
      // The line's length takes in the "^p" itself, and the style carries over into the next
      // paragraph. A "^p" directly after another gives an empty line.
      finish(i + 2);
      i += 2;
      line = TRVLine{st, i, 0, 0};
      x = 0;
      empty = true;
      continue;
    }
    // One word: up to and including a space, or up to a CJK character.
    const TRVStyle before = st;
    const int32_t start = i;
    int32_t width = 0, space = 0, shown = 0;
    char16_t first = 0;
    while (i < n) {
      const char16_t c = at(i);
      if (c == u'^') {
        if (i + 1 < n && at(i + 1) == u'p') break;
        if (i + 1 < n) ApplyCode(at(i + 1), st);
        i += 2;
        continue;
      }
      const int32_t w = CharWidth(c, st);
      ++i;
      if (c == u' ') {
        space = w;
        width += w;
        break;
      }
      width += w;
      if (!shown++) first = c;
      if (IsCJKChar(c)) break;
    }
    // A lone "^" at the end of the text moves i one past n.
    i = std::min(i, n);
    int32_t next = 0;
    // A word that ended without a space, as after a CJK character, must leave room for the next
    // character as well. With W 100, x 80 and two characters of 12, the sum is 104 and the first
    // one already moves to the next line.
    if (!space) {
      // The character that follows the word on the line.
      TRVStyle ahead = st;
      for (int32_t k = i; k < n; ++k) {
        if (at(k) == u'^') {
          if (k + 1 < n && at(k + 1) == u'p') break;
          if (k + 1 < n) ApplyCode(at(k + 1), ahead);
          ++k;
          continue;
        }
        next = CharWidth(at(k), ahead);
        break;
      }
    }
    // A single character that is not alphanumeric stays on the line even beyond W, so such a mark
    // does not begin a line by wrapping.
    const bool lone = shown == 1 && !IsAlnum(first);
    // The word's own space need not fit: at x 80 with W 100, a word of 18 and a space of 4 come to
    // 98 and stay. A word wider than W stays on an empty line and runs over.
    if (!(x + width - space + next <= W || empty || lone)) {
      finish(start);
      // The line begins before the word's codes, so it needs the style from before them. Paint
      // applies them again, and with the later style a "^b" in the word would toggle twice.
      line = TRVLine{before, start, 0, 0};
      x = 0;
    }
    x += width;
    line.Width = x - space;
    if (shown || space) empty = false;
  }
  // An empty text has no lines, and a "^p" at the very end adds no empty one after it.
  if (n > line.Start) finish(n);
  return count;
}

void TRichViewer::Layout() {
  FLines.clear();
  // The widths hold for one font, so they go first. The cleared cache also makes CharWidth measure
  // again and raise FLineHeight from its new start below.
  FWidthCache.clear();
  FLineHeight = 0;
  Canvas().Font = StyleFont(TRVStyle{});
  FLineHeight = Canvas().TextExtentW(u"Ag").cy;
  LayoutLines(Width() - 2 * Margin(), &FLines);
}

void TRichViewer::Resize() {
  Layout();
  TCustomControl::Resize();
}

// A binary search: hi is always a width known to keep the line count, lo the smallest still
// possible. From 300 with minWidth 100 it tries 200 first, then goes on in 100 to 200 or 201 to
// 300. A minWidth above the current width leaves the width as it is.
void TRichViewer::FitWidth(int32_t minWidth) {
  const int32_t current = Width();
  const int32_t target = LayoutLines(current - 2 * Margin(), nullptr);
  int32_t lo = std::min(minWidth, current), hi = current;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (LayoutLines(mid - 2 * Margin(), nullptr) <= target)
      hi = mid;
    else
      lo = mid + 1;
  }
  SetWidth(hi);
  // The search stored no lines, so FLines is rebuilt for the final width.
  Layout();
}

void TRichViewer::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::InfoBk)};
  c.FillRect(ClientRect());
  const int32_t m = Margin();
  for (size_t li = 0; li < FLines.size(); ++li) {
    const TRVLine& line = FLines[li];
    TRVStyle st = line.State;
    const int32_t y = m + static_cast<int32_t>(li) * FLineHeight;
    int32_t x = m;
    const int32_t end = line.Start + line.Length;
    std::u16string run;
    std::vector<int32_t> advances;
    int32_t runX = x;
    TRVStyle runStyle = st;
    // Draws the characters gathered so far in one call, in the style they began with. It must run
    // before a code changes the style and once more at the line's end.
    const auto flush = [&] {
      if (run.empty()) return;
      c.Font = StyleFont(runStyle);
      c.Brush.Style = TBrushStyle::bsClear;
      c.ExtTextOut(runX, y, run, advances.data());
      c.Brush.Style = TBrushStyle::bsSolid;
      run.clear();
      advances.clear();
    };
    for (int32_t k = line.Start; k < end; ++k) {
      const char16_t ch = FText[static_cast<size_t>(k)];
      if (ch == u'^') {
        flush();
        if (k + 1 < end && FText[static_cast<size_t>(k + 1)] != u'p') ApplyCode(FText[static_cast<size_t>(k + 1)], st);
        ++k;
        continue;
      }
      const int32_t w = CharWidth(ch, st);
      // A trailing space at the end of the line is not drawn.
      const bool trailing = ch == u' ' && k == end - 1;
      if (!trailing) {
        if (run.empty()) {
          runX = x;
          runStyle = st;
        }
        run += ch == kNoBreakSpace ? u' ' : ch;
        advances.push_back(w);
      }
      x += w;
    }
    flush();
  }
}
