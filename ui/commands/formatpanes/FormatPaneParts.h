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

class TDoc;
class TCompoundFragment;
// The paragraphs of a style in the main text and notes (in the header or
// footer being edited instead), each from its start to its end; row ends
// are left out, and a cell's last paragraph leaves its cell mark out when
// another paragraph of the row has another style.  False when none is.
bool CollectStyleParagraphs(TDoc& doc, int32_t style, TCompoundFragment& fragment);
// Those paragraphs become the selection, the caret at its start, and the
// document window gets the focus; false (nothing changed) when there are none.
bool SelectStyleParagraphs(TDoc& doc, int32_t style);
