// Text fitted to a width: broken into lines, or cut with an ellipsis.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TCanvas;
struct TFontSpec;

// Measures a piece of text (pixels).
using TTextMeasure = std::function<int32_t(std::u16string_view)>;

// The lines of a text drawn in a width: a line ends at the text's own line
// ends ("\r\n", "\r" or "\n"), else before the word that no longer fits; a
// word wider than the whole width is broken after the last character that
// fits (after a path separator where one lies in the second half of the
// line).  Spaces at a break are dropped.  A width of 0 or less breaks only
// at the text's own line ends.
std::vector<std::u16string> WrapTextLines(std::u16string_view text, int32_t width, const TTextMeasure& measure);
// The same in the canvas's font, for UTF-8 text.
std::vector<std::string> WrapTextLines(TCanvas& canvas, std::string_view utf8, int32_t width);
// The text with a line end ("\n") wherever it wraps at the width in the
// font as the toolkit draws it in controls.
std::string WrapTextToWidth(const TFontSpec& font, std::string_view utf8, int32_t width);

// The text cut to the width with an ellipsis ("\u2026") in the canvas's font;
// the whole text when it fits.
std::string FitWithEllipsis(TCanvas& canvas, const std::string& text, int32_t width);
