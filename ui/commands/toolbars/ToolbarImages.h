// The glyph strip of every command: the picture "TOOLBARIMAGES" drawn at
// the glyph size of the current button size and screen, and the list
// "TOOLBARIMAGECOMMANDS" that names the command of each cell.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TBitmap;
class TCanvas;

// Glyph-only ids of the strip.
constexpr int32_t glyphScrollLeft = 151120, glyphScrollRight = 151121, glyphScrollUp = 151122, glyphScrollDown = 151123,
                  glyphSplitArrow = 151130;

// The commands whose buttons have an arrow part.
bool IsSplitButtonCommand(int32_t id);
// The id whose glyph a command uses (itself when it has no alias).
int32_t GlyphAlias(int32_t id);

// The start-up routine of the toolbar images: the cell list from its
// resource, the metrics of a 96-dpi screen with normal compact buttons.
void LoadToolbarImages();
// Computes the metrics for the screen's dpi, the spacing and the button
// size, draws the strip at the glyph size and recomputes the colours.
void SetToolbarMetrics(bool compact, uint8_t buttonSize, int32_t dpi = 0);
void FreeToolbarImages();

// The cell of an id (after its alias) or -1.
int32_t GetGlyphIndex(int32_t id);
// The strip at the current glyph size (cell i at x = i * G), every cell
// drawn; empty before SetToolbarMetrics.  The toolbars draw each cell when
// first shown (DrawGlyphCell).
const TBitmap& ToolbarStrip();
// True once SetToolbarMetrics made the strip (nothing is drawn to tell).
bool ToolbarStripReady();
// A G x G bitmap with the command's cell; null for an id without a cell
// (index 0 or less).
std::unique_ptr<TBitmap> MakeCommandGlyph(int32_t id);

// Draws a cell (0 for an unknown one) at (x, y): width x height pixels from
// the middle of the cell (a narrow glyph shows the middle part).
void DrawGlyphCell(TCanvas& canvas, int32_t cell, int32_t x, int32_t y, int32_t width, int32_t height);
// The drawn size of a cell: G, or F for the cells that keep the fixed size.
int32_t GlyphCellSize(int32_t cell);

// Parses the cell list: ids as decimal numbers separated by blanks, line
// breaks or commas, ";" starting a comment to the end of the line.  The ids
// must rise; the list is refused (empty) when they do not or a word is not a
// number.
std::vector<int32_t> ParseGlyphCommandList(std::string_view text);
// The cells in use (tests).
const std::vector<int32_t>& GlyphCommands();
