#include "platform/graphics/TextFit.h"

#include <QFontMetrics>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/qt/QtGraphics.h"

namespace {

bool IsBreakSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Breaks one line of text (no line ends in it) into lines of the width.
void WrapLine(std::u16string_view line, int32_t width, const TTextMeasure& measure, std::vector<std::u16string>& out) {
  while (true) {
    if (width <= 0 || measure(line) <= width) {
      out.emplace_back(line);
      return;
    }
    // The longest start that fits, in characters.
    size_t fit = 0;
    size_t lo = 1, hi = line.size();
    while (lo <= hi) {
      const size_t mid = (lo + hi) / 2;
      if (measure(line.substr(0, mid)) <= width) {
        fit = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    // A character that does not fit alone still takes a line.
    if (fit == 0) fit = 1;
    // Keep a surrogate pair together.
    if (fit < line.size() && (line[fit] & 0xFC00) == 0xDC00 && fit > 1) --fit;
    size_t cut = fit, next = fit;
    if (fit < line.size()) {
      // Before the word that no longer fits: at the last space of the start.
      size_t space = std::u16string_view::npos;
      for (size_t i = fit + 1; i-- > 0;)
        if (i < line.size() && IsBreakSpace(line[i])) {
          space = i;
          break;
        }
      if (space != std::u16string_view::npos && space > 0) {
        cut = space;
        next = space;
      } else {
        // One long word: after a path separator in the second half, else
        // where it stops fitting.
        for (size_t i = fit; i > fit / 2; --i)
          if (line[i - 1] == u'/' || line[i - 1] == u'\\') {
            cut = next = i;
            break;
          }
      }
    }
    while (cut > 0 && IsBreakSpace(line[cut - 1])) --cut;
    out.emplace_back(line.substr(0, cut));
    while (next < line.size() && IsBreakSpace(line[next])) ++next;
    line.remove_prefix(next);
    if (line.empty()) return;
  }
}

}  // namespace

std::vector<std::u16string> WrapTextLines(std::u16string_view text, int32_t width, const TTextMeasure& measure) {
  std::vector<std::u16string> lines;
  size_t from = 0;
  while (true) {
    size_t end = from;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    WrapLine(text.substr(from, end - from), width, measure, lines);
    if (end >= text.size()) break;
    from = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> WrapTextLines(TCanvas& canvas, std::string_view utf8, int32_t width) {
  const auto measure = [&canvas](std::u16string_view s) { return canvas.TextExtentW(s).cx; };
  std::vector<std::string> out;
  for (const std::u16string& line : WrapTextLines(Utf8ToUtf16(utf8), width, measure)) out.push_back(Utf16ToUtf8(line));
  return out;
}

std::string WrapTextToWidth(const TFontSpec& font, std::string_view utf8, int32_t width) {
  const QFontMetrics fm(MakeQFont(font));
  const auto measure = [&fm](std::u16string_view s) {
    return static_cast<int32_t>(fm.horizontalAdvance(QString::fromStdU16String(std::u16string(s))));
  };
  std::string out;
  for (const std::u16string& line : WrapTextLines(Utf8ToUtf16(utf8), width, measure)) {
    out += Utf16ToUtf8(line);
    out += '\n';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string FitWithEllipsis(TCanvas& canvas, const std::string& text, int32_t width) {
  if (canvas.TextWidth(text) <= width) return text;
  const std::string ellipsis = "\u2026";
  std::u16string cut = Utf8ToUtf16(text);
  while (!cut.empty() && canvas.TextWidth(Utf16ToUtf8(cut) + ellipsis) > width) cut.pop_back();
  return Utf16ToUtf8(cut) + ellipsis;
}
