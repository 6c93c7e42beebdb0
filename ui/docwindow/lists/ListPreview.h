// List previews: a list format drawn as up to nine miniature list items,
// each its real label (bullet, picture or number, in the label's font and
// colour, at a fifth of its indents) followed by two grey bars for the
// item's text.  The list format dialog, its gallery cells and bullet box,
// the bullet picture size dialog, the Lists pane and the drop-downs of the
// list commands all draw with GenerateListPreview.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TAutoList;
class TCanvas;
class TDoc;
class TStringList;

// What a preview would need to be shown whole; filled when asked for.
struct TListPreviewInfo {
  uint8_t Truncated = 0;
  int32_t NeededWidth = 0;
  int32_t NeededHeight = 0;
  // Vertical offset of the first drawn level in the full-size preview.
  int32_t FirstOffset = 0;
  // The item the preview belongs to (set by the caller).
  int32_t Item = -1;
};

struct TGenerateListPreviewOptions {
  TGenerateListPreviewOptions();
  ~TGenerateListPreviewOptions();
  // The list whose first paragraph gives the text's format (nil: the first
  // list paragraph of the selection).
  TAutoList* List = nullptr;
  // The style being edited (-1 none).
  int32_t Style = -1;
  // Style names by the list level they are attached to (the object), shown
  // beside the level's bars unless suppressed.
  std::unique_ptr<TStringList> StyleNames;
  bool NoStyleNames = false;
};

// The undefined marker: a selection with several lists or with listed and
// unlisted text.
TAutoList* UndefinedListMarker();

// Flags: the default-list mark; only the label, centred.
constexpr uint32_t lpfDefaultMark = 1, lpfLabelOnly = 2;
// Automatic rows.
constexpr int32_t kAutoPreviewRows = -1;

// The small margin M and the bar thickness T of the previews.
int32_t ListPreviewMargin();
int32_t ListPreviewBarThickness();

// One drawn item.
struct TListPreviewItem {
  int32_t Level = 0;
  std::u16string Label;
  // Label font: name, pixel height (negative: em), bold, italic; colour.
  std::string FontName;
  int32_t FontHeight = 0;
  bool Bold = false, Italic = false;
  TColor Color = 0;
  // The label's left and the top of the item; the label's size (a
  // picture's fitted size when it is one).
  int32_t LabelX = 0, Top = 0, LabelWidth = 0, LabelHeight = 0;
  bool Picture = false;
  // The first bar: its left and colour; the second bar's left.
  int32_t BarX = 0, Bar2X = 0;
  TColor BarColor = 0;
};

struct TListPreviewLayout {
  int32_t Rows = 0;
  bool Squeezed = false;
  int32_t FirstLevel = 0;
  // Line height K and item height (two half-rows).
  int32_t LineHeight = 0, ItemHeight = 0;
  std::vector<TListPreviewItem> Items;
  TListPreviewInfo Info;
};

// The layout of a preview of a list in a rectangle of the size given (the
// drawing follows it exactly).  A measuring canvas is used for text.
TListPreviewLayout LayoutListPreview(const TAutoList& list, int32_t highlighted, const TDoc* doc, TColor background,
                                     const TGenerateListPreviewOptions* options, uint32_t flags, int32_t rows,
                                     int32_t width, int32_t height);

// The fitted size of a picture bullet of w x h (any unit) for a label font
// of that many pixels (em height), within a limit.
TSize FitPictureBulletSize(int32_t pictureWidth, int32_t pictureHeight, int32_t fontPixels, int32_t limit);

// Draws the preview of a list (nil: "(No list)"; the undefined marker:
// "(None)") into the rectangle of the canvas, on the background colour.
void GenerateListPreview(TAutoList* list, int32_t highlighted, const TDoc* doc, TColor background,
                         TListPreviewInfo* info, const TGenerateListPreviewOptions* options, uint32_t flags,
                         int32_t rows, const TRect& rect, TCanvas& canvas);
