/*
 * Turns a list format into a small picture in two stages. LayoutListPreview merges text and level
 * formats into label fonts, measures the labels, takes the tallest as the common line height and
 * places rows, labels and bars from it. GenerateListPreview then paints that layout into a bitmap
 * of the rectangle's size and copies it to the canvas in one step. Layout coordinates therefore
 * start at 0, 0, and whatever runs past the edges is cut off by the bitmap. Measuring goes through
 * one shared canvas, whose font must be set before each measurement.
 */
#include "ui/docwindow/lists/ListPreview.h"

#include <algorithm>
#include <cmath>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ColorContrast.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/TextIds.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr TColor kSilver = 0xC0C0C0, kBlack = 0x000000;
// The pixel limit for a picture's sides and the largest label font, 18 points. Every row takes the
// height of the tallest label, so one huge label would otherwise stretch them all.
constexpr int32_t kPictureLimit = 60, kMaxLabelHalfPoints = 36;
// Colours of the default mark by kind (red, green, blue).
constexpr TColor kMarkColours[3] = {0x0000FF, 0x008000, 0xFF0000};

// The properties a bullet never takes from the text.
constexpr int kPlainForBullets[] = {cpBold,    cpItalic, cpStrike,  cpDoubleStrike, cpSmallCaps,
                                    cpAllCaps, cpScript, cpSpacing, cpKerning};

// Made on first use and never freed. It is recognised by its address alone, so its contents don't
// matter.
TAutoList* MarkerList() {
  static TAutoList* marker = NewAutoList().release();
  return marker;
}

// Takes the last character's format: with a CharCount of 5 that is character 4. A count of 0 falls
// back to the end of the text's bytes.
TCharFormat FormatAtEnd(const TPar& par) {
  return CharFormatAtByte(*par.Text, par.CharCount > 0 ? par.CharToOffset(par.CharCount - 1) : par.Text->Length());
}

// The text format the levels start from: the end of the first paragraph
// of the list (at the level, for outline lists), else the document's
// default.
TCharFormat BaseFormat(const TAutoList& list, int32_t level, const TDoc* doc,
                       const TGenerateListPreviewOptions* options) {
  // The list in the options replaces the previewed one for this search, because paragraphs are
  // matched by list address and an edited copy would match none.
  const TAutoList* source = options && options->List ? options->List : &list;
  if (doc) {
    const TPar* any = nullptr;
    for (int32_t p = 0; p < DocCore(*doc).ParCount(); ++p) {
      if (DocLists(*doc).GetParList(p) != source) continue;
      const TPar* par = DocCore(*doc).GetPar(p);
      // Remembered as the fallback for an outline level that no paragraph uses.
      if (!any) any = par;
      if (source->IsSimple() || DocLists(*doc).GetParListLevel(p) == level) return FormatAtEnd(*par);
    }
    if (any) return FormatAtEnd(*any);
  }
  return GetDefaultCharFormat();
}

// Layers three formats, later ones winning: the document text, the reset for bullets, then what
// the level itself defines. The reset must come before the level's properties, or a bullet
// explicitly set to bold would lose it.
TCharFormat LabelFormat(const TAutoList& list, int32_t level, const TDoc* doc,
                        const TGenerateListPreviewOptions* options) {
  const TListLevel& l = list.Levels[list.MapLevel(level)];
  TCharFormat format = BaseFormat(list, level, doc, options);
  if (IsBulletNumberType(l.NumberType))
    for (int prop : kPlainForBullets) format[prop] = 0;
  for (int prop = 0; prop < CharPropCount; ++prop)
    if (l.CharFormat[prop] != UndefinedProp) format[prop] = l.CharFormat[prop];
  return format;
}

std::string FontNameOf(int32_t handle) {
  if (handle != UndefinedProp)
    if (const TRegFont* reg = RegFontFromHandle(handle)) return Utf16ToUtf8(reg->Name);
  return "Arial";
}

void ApplyFont(TFontSpec& font, const TListPreviewItem& item) {
  font.Name = item.FontName;
  font.Height = item.FontHeight;
  font.Style = (item.Bold ? fsBold : 0) | (item.Italic ? fsItalic : 0);
  font.Color = item.Color;
}

TCanvas& MeasuringCanvas() {
  static TBitmap bitmap(1, 1);
  return bitmap.Canvas();
}

// Picks the decoder from the data itself. Unknown formats, empty results and exceptions from
// damaged data all give false, so a bad picture can't stop the drawing.
bool DecodePicture(const std::vector<uint8_t>& data, TBitmap& bitmap) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  try {
    TPointerStream stream(data.data(), data.size());
    switch (DetectPictureFormat(bytes)) {
      case TPictureFormat::Png: {
        TPNGImage png;
        png.LoadFromStream(stream);
        bitmap = png;
        return !bitmap.Empty();
      }
      case TPictureFormat::Jpeg: {
        TJPEGImage jpeg;
        jpeg.LoadFromStream(stream);
        jpeg.AssignTo(bitmap);
        return !bitmap.Empty();
      }
      case TPictureFormat::Gif: {
        TGIFImage gif;
        gif.LoadFromStream(stream);
        gif.AssignTo(bitmap);
        return !bitmap.Empty();
      }
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

}  // namespace

// Constructor and destructor are defined here because the header only declares TStringList, and
// the unique_ptr needs the full type to delete it.
TGenerateListPreviewOptions::TGenerateListPreviewOptions() : StyleNames(std::make_unique<TStringList>()) {}
TGenerateListPreviewOptions::~TGenerateListPreviewOptions() = default;

TAutoList* UndefinedListMarker() { return MarkerList(); }

int32_t ListPreviewMargin() { return std::max(2, ScaleByDpi(4)); }
int32_t ListPreviewBarThickness() { return std::max(1, ScaleByDpi(2)); }

TSize FitPictureBulletSize(int32_t pictureWidth, int32_t pictureHeight, int32_t fontPixels, int32_t limit) {
  // Also keeps the division by the height below from meeting zero.
  if (pictureWidth <= 0 || pictureHeight <= 0) return {2, 2};
  // The height is 85% of the font's, whose sign is dropped since em heights are negative. A 60 x
  // 17 picture at 40 pixels becomes 120 x 34; a limit of 60 halves both sides to 60 x 17.
  double h = std::round(std::abs(fontPixels) * 0.85);
  double w = std::round(h * pictureWidth / pictureHeight);
  if (w > limit || h > limit) {
    const double scale = std::min(limit / w, limit / h);
    w = std::floor(w * scale);
    h = std::floor(h * scale);
  }
  return {std::max<int32_t>(2, static_cast<int32_t>(w)), std::max<int32_t>(2, static_cast<int32_t>(h))};
}

TListPreviewLayout LayoutListPreview(const TAutoList& list, int32_t highlighted, const TDoc* doc, TColor background,
                                     const TGenerateListPreviewOptions* options, uint32_t flags, int32_t rows,
                                     int32_t width, int32_t height) {
  TListPreviewLayout out;
  const int32_t m = ListPreviewMargin();
  const bool simple = list.IsSimple();
  const bool labelOnly = (flags & lpfLabelOnly) != 0;
  TCanvas& canvas = MeasuringCanvas();
  // Labels of every level, and the line height K.
  TListPreviewItem levels[ListLevelCount];
  canvas.Font = TFontSpec{};
  // The line height starts from 10 point text, so small labels never make the rows lower than
  // that.
  canvas.Font.Height = HalfPointsToFontHeight(20);
  int32_t k = canvas.TextHeight("Ag");
  const int32_t limit = labelOnly ? std::min(width, height) * 9 / 10 : kPictureLimit;
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    TListPreviewItem& item = levels[n];
    const TListLevel& level = list.Levels[list.MapLevel(n)];
    const TCharFormat format = LabelFormat(list, n, doc, options);
    item.Level = n;
    item.FontName = FontNameOf(format[cpFont]);
    const int32_t size = format[cpSize] == UndefinedProp ? 20 : std::clamp(format[cpSize], 2, kMaxLabelHalfPoints);
    item.FontHeight = HalfPointsToFontHeight(size);
    // Compared with 1 so that an undefined property doesn't count as bold.
    item.Bold = format[cpBold] == 1;
    item.Italic = format[cpItalic] == 1;
    const int32_t colour = format[cpColor];
    item.Color = colour == UndefinedProp || colour == AutoColor
                     ? InterfaceColors.Text
                     : EnsureContrastColor(static_cast<TColor>(colour) & 0xFFFFFF, background, 16);
    if (level.Picture) {
      // A fixed picture size stands for the label's font size (the limit
      // keeps a large one inside the preview).
      const int32_t fontHeight = level.PictureSize != VariablePictureSize
                                     ? HalfPointsToFontHeight(BoundPictureBulletSize(level.PictureSize))
                                     : item.FontHeight;
      const TSize fit = FitPictureBulletSize(level.Picture->Width, level.Picture->Height, fontHeight, limit);
      item.Picture = true;
      item.LabelWidth = fit.cx;
      item.LabelHeight = fit.cy;
    } else {
      ApplyFont(canvas.Font, item);
      if (doc)
        DocLists(*doc).ExpandLevelSample(list, n, item.Label);
      else
        item.Label = level.LevelText;
      const TSize extent = canvas.TextExtentW(item.Label);
      item.LabelWidth = extent.cx;
      // Measured on fixed text, so the height depends on the font and not on which characters the
      // label has.
      item.LabelHeight = canvas.TextHeight("Ag");
    }
    k = std::max(k, item.LabelHeight);
    // A simple list fills only entry 0, and the row loop below reads no other for it.
    if (simple) break;
  }
  out.LineHeight = k;
  // Rows.
  if (rows == kAutoPreviewRows || rows <= 0) {
    // Each row needs two lines, one per bar. With a margin of 4 and a line height of 16, a height
    // of 120 gives 112 / 32 = 3 rows. A height of 60 gives 1, which marks the layout squeezed
    // before the count is raised to 2.
    rows = (height - 2 * m) / (2 * k);
    if (rows <= 1) out.Squeezed = true;
  }
  rows = std::clamp(rows, 2, ListLevelCount);
  out.Rows = rows;
  // Height left over is shared among the half-rows: in the case of 3 rows, (112 - 96) / 6 = 2,
  // making half-rows of 18 and items of 36. When the rows don't fit, it stays 0 and they run past
  // the bottom.
  int32_t spare = std::max(0, (height - 2 * m - 2 * k * rows) / (2 * rows));
  const int32_t above = spare > 1 ? spare - spare / 2 : spare, below = spare > 1 ? spare / 2 : 0;
  const int32_t half = above + k + below;
  out.ItemHeight = 2 * half;
  // The first level drawn.
  int32_t first = 0;
  // Keeps the highlighted level near the middle without running off either end. With nine levels
  // and 4 rows, level 5 shows 3 to 6 and level 8 shows 5 to 8. A squeezed preview starts at the
  // highlighted level itself, so that it is certain to be visible.
  if (!simple && highlighted > 0)
    first = out.Squeezed ? highlighted : std::clamp(highlighted - rows / 2, 0, ListLevelCount - rows);
  first = std::clamp(first, 0, ListLevelCount - 1);
  out.FirstLevel = first;
  // Items.
  int32_t neededWidth = width;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t n = simple ? 0 : first + r;
    // Reached when a squeezed preview starts at the last level, which leaves a single item.
    if (n >= ListLevelCount) break;
    TListPreviewItem item = levels[n];
    item.Level = simple ? 0 : n;
    // Rows of a simple list share the font of level 0, but each label is expanded for its own row
    // and may differ in width.
    if (simple && doc && !item.Picture) {
      DocLists(*doc).ExpandLevelSample(list, r, item.Label);
      ApplyFont(canvas.Font, item);
      item.LabelWidth = canvas.TextExtentW(item.Label).cx;
    }
    const TListLevel& level = list.Levels[list.MapLevel(n)];
    const int32_t first1 = ParFormatGetProp(level.ParFormat, ppFirstIndent);
    const int32_t left = ParFormatGetProp(level.ParFormat, ppLeftIndent);
    // Each indent is divided separately. A left indent of 48 pixels and a first indent of -24 give
    // 9 and -4, so with a margin of 4 the label starts at 9.
    const int32_t leftPx = left == UndefinedProp ? 0 : TwipsToPixels(left) / 5;
    const int32_t firstPx = first1 == UndefinedProp ? 0 : TwipsToPixels(first1) / 5;
    item.Top = m + r * out.ItemHeight;
    // Only the first drawn level is kept, centred both ways; its indents and bars are ignored.
    if (labelOnly) {
      item.LabelX = (width - item.LabelWidth) / 2;
      item.Top = (height - item.LabelHeight) / 2;
      out.Items.push_back(item);
      break;
    }
    // A hanging indent larger than the left indent would otherwise push the label off the left
    // edge.
    item.LabelX = std::max(0, m + leftPx + firstPx);
    int32_t barX = item.LabelX + item.LabelWidth + m;
    if (level.Follow != lfNothing) barX += m;
    item.BarX = barX;
    // The second bar stands for wrapped text, so it starts at the left indent whatever the label's
    // width.
    item.Bar2X = m + leftPx;
    item.BarColor = !simple && n == highlighted ? kBlack : kSilver;
    neededWidth = std::max(neededWidth, 2 * m + item.LabelX + item.LabelWidth);
    out.Items.push_back(item);
  }
  // What a whole preview would need.
  TListPreviewInfo& info = out.Info;
  info.NeededWidth = neededWidth;
  // An outline list is counted with all its levels, drawn or not: nine items of 36 with margins of
  // 4 need 332.
  info.NeededHeight = std::max(height, (simple ? rows : ListLevelCount) * out.ItemHeight + 2 * m);
  info.FirstOffset = out.ItemHeight * first;
  info.Truncated = width < neededWidth || out.Squeezed || (!simple && rows < ListLevelCount);
  if (info.Truncated) info.NeededWidth += 20;
  return out;
}

void GenerateListPreview(TAutoList* list, int32_t highlighted, const TDoc* doc, TColor background,
                         TListPreviewInfo* info, const TGenerateListPreviewOptions* options, uint32_t flags,
                         int32_t rows, const TRect& rect, TCanvas& canvas) {
  const int32_t width = rect.Width(), height = rect.Height();
  // Leaves info untouched, as does the message branch below, so callers can't rely on it being
  // filled.
  if (width <= 0 || height <= 0) return;
  TBitmap bitmap(width, height);
  bitmap.Fill(background);
  TCanvas& c = bitmap.Canvas();
  c.Brush.Style = TBrushStyle::bsClear;
  if (!list || list == UndefinedListMarker()) {
    c.Font = TFontSpec{};
    c.Font.Color = InterfaceColors.Text;
    const std::string text = Txt(list ? txtNone : txtNoListPreview);
    c.TextOut((width - c.TextWidth(text)) / 2, (height - c.TextHeight(text)) / 2, text);
    canvas.Draw(rect.Left, rect.Top, bitmap);
    return;
  }
  const TListPreviewLayout layout =
      LayoutListPreview(*list, highlighted, doc, background, options, flags, rows, width, height);
  const int32_t m = ListPreviewMargin(), t = ListPreviewBarThickness();
  const int32_t half = layout.ItemHeight / 2;
  for (const TListPreviewItem& item : layout.Items) {
    const TListLevel& level = list->Levels[list->MapLevel(item.Level)];
    const bool labelOnly = (flags & lpfLabelOnly) != 0;
    // Centres the label in the upper half-row, beside the first bar. A label-only item already has
    // its final top.
    const int32_t labelTop = labelOnly ? item.Top : item.Top + (half - item.LabelHeight) / 2;
    if (item.Picture) {
      TBitmap picture;
      // When decoding fails the label's place stays blank and the bars are still drawn.
      if (DecodePicture(level.Picture->Data, picture))
        c.StretchDraw({item.LabelX, labelTop, item.LabelX + item.LabelWidth, labelTop + item.LabelHeight}, picture);
    } else {
      ApplyFont(c.Font, item);
      c.TextOutW(item.LabelX, labelTop, item.Label);
    }
    if (labelOnly) break;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = item.BarColor;
    const int32_t y1 = item.Top + (half - t) / 2;
    // A bar starting beyond the right margin is skipped, as its rectangle would be inverted.
    if (item.BarX < width - m) c.FillRect({item.BarX, y1, width - m, y1 + t});
    c.Brush.Color = kSilver;
    const int32_t y2 = item.Top + half + (half - t) / 2;
    if (item.Bar2X < width - m) c.FillRect({item.Bar2X, y2, width - m, y2 + t});
    // Back to clear before the next label, whose text would otherwise be painted on a box in the
    // bar's colour.
    c.Brush.Style = TBrushStyle::bsClear;
  }
  // Drawn after the items so that the mark stays on top of a bar or label reaching the corner.
  if (flags & lpfDefaultMark) {
    c.Font = TFontSpec{};
    c.Font.Name = "Times New Roman";
    c.Font.Style = fsBold;
    c.Font.Height = HalfPointsToFontHeight(height < 120 ? 14 : 16);
    c.Font.Color = kMarkColours[std::clamp(list->GetKind(), 0, 2)];
    c.TextOut(width - 3 - c.TextWidth("D"), 0, "D");
  }
  if (info) {
    // Item belongs to the caller, so it is carried across the assignment that replaces the whole
    // structure.
    const int32_t item = info->Item;
    *info = layout.Info;
    info->Item = item;
  }
  canvas.Draw(rect.Left, rect.Top, bitmap);
}
