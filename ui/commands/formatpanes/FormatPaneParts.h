// The Styles and Format Palette panes in the program: their makers in the
// board's pane registry, the commands of their bars, the palette in the
// settings, and what the command rules ask of them.
#pragma once
#include <cstdint>
#include <string>

void RegisterFormatPaneParts();
void UnregisterFormatPaneParts();

// For the command host: the rows highlighted in the Styles pane (0 or 1)
// and the highlighted style's name; the palette's formats and whether the
// default palette is loaded.
int StylesPaneSelectionCount();
std::string StylesPaneHighlightedName();
int FormatPaletteFormatCount();
bool FormatPaletteIsDefault();
