#include "ui/commands/toolbars/ToolbarImages.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "foundation/CommandIds.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/texts/LanguagePack.h"
#include "platform/base/Resources.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SvgDocument.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

// clang-format off
const int32_t kSplit[] = {cmdNew, cmdOpen, cmdSaveAs, cmdSendByEmail, cmdOptions, cmdAutocorrect, cmdAddToFavorites, cmdPaste, cmdBankCollects, cmdBetweenLayouts, cmdInsertCurrentDate, cmdInsertCurrentTime, cmdInsertSymbol, cmdInsertPicture, cmdInsertFile, cmdSelectAll,
                          cmdFormatBrushTool, cmdHighlightTool, cmdFontColorTool, cmdLanguage, cmdColumns, cmdInsertTable, cmdBullets, cmdNumbering, cmdOutlineList, cmdUnderline, cmdHelpContents, cmdHomeSite};
const int32_t kAliases[][2] = {
    {cmdClosePreview, cmdCloseHeaderFooter}, {cmdFirstBrowseKind, cmdFind}, {cmdBrowseGraphic, cmdPicturesMenu}, {cmdBrowseHeading, cmdPaneSelector}, {cmdBrowseSection, cmdSelectSectionsPane}, {cmdBrowsePage, cmdNew}, {cmdBrowseField, cmdInsertField},
    {cmdBrowseHyperlink, cmdInsertHyperlink}, {cmdBrowseBookmark, cmdNewBookmark}, {cmdBrowseFootnote, cmdInsertFootnote}, {cmdBrowseEndnote, cmdInsertEndnote}, {cmdLastBrowseKind, cmdInsertTable}, {cmdSelectIndexPane, cmdInsertIndex}, {cmdCloseHyperlinkHistory, cmdCloseHeaderFooter},
    {cmdSortIndexEntriesAlphabetically, cmdSortBookmarksByName}, {cmdCloseSpotlight, cmdCloseHeaderFooter}, {cmdCloseSplit, cmdCloseHeaderFooter}, {cmdFindParFormat, cmdParFormat}, {cmdParagraphFormatToReplaceWith, cmdParFormat}, {cmdFindStyle, cmdStyleDialog}, {cmdStyleToReplaceWith, cmdStyleDialog},
    {cmdAddNewListFormat, cmdNewList}, {cmdEditListFormat, cmdEditList}, {cmdDeleteListFormat, cmdRemoveList}, {cmdMoveListFormatLeft, cmdPromoteHeadings}, {cmdMoveListFormatRight, cmdDemoteHeadings}, {cmdSelectStylesPane, cmdStyleDialog}, {cmdSelectListsPane, cmdNumbering},
    {cmdRemoveBullets, cmdRemoveList}, {cmdEditBulletList, cmdEditList}, {cmdSelectBulletedList, cmdSelectListInDocument}, {cmdUpdateHighlightedStyle, cmdUpdateStyle}, {cmdFindFontFormat, cmdFontFormat}, {cmdFontFormatToReplaceWith, cmdFontFormat}, {cmdFindLanguage, cmdLanguage},
    {cmdLanguageToReplaceWith, cmdLanguage}, {cmdMergeSectionIntoPrevious, cmdMergeWithPrevious}, {cmdMergeSectionIntoNext, cmdMergeWithNext}, {cmdSideBySideHorizontal, cmdTileHorizontal}, {cmdSideBySideVertical, cmdTileVertical},
    {cmdSelectFindPane, cmdFind}, {cmdSelectBookmarksPane, cmdNewBookmark}, {cmdSelectSectionsPane, cmdSectionBreakType}, {cmdSelectSelectionPane, cmdShowMoreSelections}, {cmdSelectClipLibraryPane, cmdAddToClipLibrary}, {cmdSelectPalettePane, cmdCopyParFormat},
    // The Control Board's pane bars.
    {cmdGoToBookmark, cmdGoTo}, {cmdLinkToBookmark, cmdInsertHyperlink}, {cmdNewBookmark2, cmdNewBookmark}, {cmdRenameClip, cmdRenameBookmark}, {cmdCopyToClipboard, cmdCopy}, {cmdClipLibraryOptions, cmdOptions}, {cmdNewIndexEntry2, cmdNewIndexEntry},
    {cmdSortIndexEntriesByLocation, cmdSortBookmarksByLocation}, {cmdGoToIndexEntry, cmdGoTo}, {cmdCopyLockedFragment, cmdCopy}, {cmdApplyHighlightedStyle, cmdStyleDialog}, {cmdInsertSectionBreak, cmdSectionBreakType}, {cmdLoadIntoBrush, cmdFormatBrushTool}};
// clang-format on

struct TImages {
  std::vector<int32_t> Commands;
  TBitmap Strip;       // every cell at G
  TBitmap FixedStrip;  // cells of F from FixedFirst on, for the cells that keep the fixed size
  // The first cell taken from FixedStrip (the cell count when F is G).
  size_t FixedFirst = 0;
  // What the strips were drawn for: the sizes and the language pack (its
  // button pictures); -1 before the first drawing.
  int32_t DrawnG = -1, DrawnF = -1, DrawnPack = -1;
  // Cells are drawn when first shown: the picture's text, cut into the
  // part before the cells, each cell's group and the part after them
  // (Cells empty when the text is not cut so: the whole picture is drawn
  // at once), and the cells drawn so far in each strip.
  std::string Source;
  std::string_view Head, Tail;
  std::vector<std::string_view> Cells;
  std::vector<bool> StripDrawn, FixedDrawn;
};
TImages* gImages = nullptr;
TBitmap gEmpty;

// Cells from the split arrow on keep the fixed glyph size when the strip is
// drawn at another size (the split arrow and the document bar's pictures).
bool IsFixedSizeCell(size_t cell) {
  return gImages && cell < gImages->Commands.size() && gImages->Commands[cell] >= glyphSplitArrow;
}

// Cuts the picture into its cells: the root element on a line of its own,
// then one group per cell, each on a line of its own ("<g ...>...</g>"),
// in cell order, with nothing but comments and blank lines around them.
// False (nothing cut) for any other text.
bool CutIntoCells(TImages& images) {
  const std::string_view text = images.Source;
  std::vector<std::string_view> cells;
  enum { BeforeRoot, InRoot, AfterRoot } state = BeforeRoot;
  size_t headEnd = 0;
  bool inComment = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    line.remove_suffix(line.size() - (line.find_last_not_of(" \t\r") + 1));
    const auto starts = [&](std::string_view s) { return line.substr(0, s.size()) == s; };
    const auto ends = [&](std::string_view s) {
      return line.size() >= s.size() && line.substr(line.size() - s.size()) == s;
    };
    if (inComment || starts("<!--")) {
      const size_t close = line.find("-->");
      inComment = close == std::string_view::npos;
      if (!inComment && close + 3 != line.size()) return false;
      continue;
    }
    if (state == BeforeRoot && starts("<?xml")) continue;
    if (state == BeforeRoot && starts("<svg") && ends(">") && !ends("/>")) {
      state = InRoot;
      headEnd = std::min(end + 1, text.size());
    } else if (state == InRoot && (starts("<g ") || starts("<g>")) && ends("</g>")) {
      cells.push_back(line);
    } else if (state == InRoot && line == "</svg>") {
      state = AfterRoot;
    } else {
      return false;
    }
  }
  if (state != AfterRoot || inComment || cells.size() != images.Commands.size()) return false;
  images.Head = text.substr(0, headEnd);
  images.Tail = "</svg>\n";
  images.Cells = std::move(cells);
  return true;
}

// The picture, or one cell of it, ready to draw (null when it cannot be).
// It is the program's own, read by the renderer alone.
std::unique_ptr<TSvgDocument> PreparePicture(std::string_view text) {
  if (!SvgRendererAvailable()) return nullptr;
  std::unique_ptr<TSvgDocument> svg = TSvgDocument::ParseProgramPicture(text);
  const double n = static_cast<double>(gImages->Commands.size());
  if (svg && !svg->Prepare(24 * n, 24)) svg.reset();
  return svg;
}

// Draws the picture into a strip whose cells start at first; the picture
// is placed as in the whole strip, so the cells are the same to the pixel.
void RenderInto(TBitmap& strip, TSvgDocument* svg, size_t first) {
  const int32_t size = strip.Height();
  const int32_t skipped = static_cast<int32_t>(first) * size;
  if (svg && !strip.Empty()) svg->Render(strip, TRect{-skipped, 0, strip.Width(), strip.Height()});
}

// Draws the cell into the strip (Strip, or FixedStrip from FixedFirst on)
// unless it is there already.  Without cut cells the whole picture is
// drawn the first time.
void EnsureCell(bool fixed, size_t cell) {
  std::vector<bool>& drawn = fixed ? gImages->FixedDrawn : gImages->StripDrawn;
  if (cell >= drawn.size() || drawn[cell]) return;
  TBitmap& strip = fixed ? gImages->FixedStrip : gImages->Strip;
  const size_t first = fixed ? gImages->FixedFirst : 0;
  if (gImages->Cells.empty()) {
    const std::unique_ptr<TSvgDocument> svg = PreparePicture(gImages->Source);
    RenderInto(strip, svg.get(), first);
    std::fill(drawn.begin(), drawn.end(), true);
    return;
  }
  std::string text;
  text.reserve(gImages->Head.size() + gImages->Cells[cell].size() + gImages->Tail.size() + 1);
  text.append(gImages->Head).append(gImages->Cells[cell]).append("\n").append(gImages->Tail);
  const std::unique_ptr<TSvgDocument> svg = PreparePicture(text);
  RenderInto(strip, svg.get(), first);
  drawn[cell] = true;
}

void EnsureStrip(bool fixed) {
  const size_t n = gImages->Commands.size();
  std::vector<bool>& drawn = fixed ? gImages->FixedDrawn : gImages->StripDrawn;
  // Nothing drawn yet: the whole picture at once.
  if (std::none_of(drawn.begin(), drawn.end(), [](bool d) { return d; })) {
    const std::unique_ptr<TSvgDocument> svg = PreparePicture(gImages->Source);
    RenderInto(fixed ? gImages->FixedStrip : gImages->Strip, svg.get(), fixed ? gImages->FixedFirst : 0);
    std::fill(drawn.begin(), drawn.end(), true);
    return;
  }
  for (size_t cell = fixed ? gImages->FixedFirst : 0; cell < n; ++cell) EnsureCell(fixed, cell);
}

// A white strip of the cells from first on at a cell size, none drawn.
TBitmap BlankStrip(size_t cells, int32_t size, size_t first) {
  TBitmap bmp(static_cast<int32_t>(cells - std::min(first, cells)) * size, size);
  bmp.Fill(clWhite);
  return bmp;
}

// The language pack's button pictures (24 x 24, named by command id)
// replace their cells; a cell drawn at another size is resampled.
void ApplyLanguagePackButtons(const TToolbarMetrics& m) {
  if (!PackHasButtonImages()) return;
  const size_t n = gImages->Commands.size();
  EnsureStrip(false);
  EnsureStrip(true);
  TBitmap strip24;
  if (m.G == 24) {
    strip24 = gImages->Strip;
  } else {
    strip24 = BlankStrip(n, 24, 0);
    RenderInto(strip24, PreparePicture(gImages->Source).get(), 0);
  }
  const TBitmap before = strip24;
  ApplyPackButtonImages(strip24, [](int32_t id) {
    const auto& c = gImages->Commands;
    const auto it = std::lower_bound(c.begin(), c.end(), id);
    return (it != c.end() && *it == id && it != c.begin()) ? static_cast<int>(it - c.begin()) : -1;
  });
  for (size_t cell = 1; cell < n; ++cell) {
    const int32_t x0 = static_cast<int32_t>(cell) * 24;
    bool replaced = false;
    for (int32_t y = 0; y < 24 && !replaced; ++y)
      replaced = !std::equal(before.ScanLine(y) + x0, before.ScanLine(y) + x0 + 24, strip24.ScanLine(y) + x0);
    if (!replaced) continue;
    TBitmap cellBitmap(24, 24);
    cellBitmap.Canvas().CopyRect(TRect{0, 0, 24, 24}, strip24, TRect{x0, 0, x0 + 24, 24});
    // The cell in the strip it is shown from, and in the whole strip at G.
    for (const bool fixed : {false, true}) {
      if (fixed && cell < gImages->FixedFirst) continue;
      TBitmap& target = fixed ? gImages->FixedStrip : gImages->Strip;
      const int32_t size = target.Height();
      const int32_t tx = static_cast<int32_t>(cell - (fixed ? gImages->FixedFirst : 0)) * size;
      if (size == 24)
        target.Canvas().Draw(tx, 0, cellBitmap);
      else
        target.Canvas().StretchDraw(TRect{tx, 0, tx + size, size}, cellBitmap);
    }
  }
}

}  // namespace

bool IsSplitButtonCommand(int32_t id) {
  return std::find(std::begin(kSplit), std::end(kSplit), id) != std::end(kSplit);
}

int32_t GlyphAlias(int32_t id) {
  for (const auto& a : kAliases)
    if (a[0] == id) return a[1];
  return id;
}

std::vector<int32_t> ParseGlyphCommandList(std::string_view text) {
  std::vector<int32_t> ids;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ';') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
      ++i;
      continue;
    }
    int32_t v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr == text.data() + i) return {};
    i = static_cast<size_t>(r.ptr - text.data());
    if (i < text.size() &&
        !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' || text[i] == ',' || text[i] == ';'))
      return {};
    if (!ids.empty() && v <= ids.back()) return {};
    ids.push_back(v);
  }
  return ids;
}

void LoadToolbarImages() {
  if (!gImages) gImages = new TImages;
  const TResourceData list = FindResource("TOOLBARS", "TOOLBARIMAGECOMMANDS");
  gImages->Commands = list ? ParseGlyphCommandList(list.AsText()) : std::vector<int32_t>{};
  if (gImages->Commands.empty()) gImages->Commands = {0};
  gImages->DrawnG = -1;
  SetCurrentToolbarMetrics(ComputeToolbarMetrics(UiMetrics.Dpi, true, 1));
}

void SetToolbarMetrics(bool compact, uint8_t buttonSize, int32_t dpi) {
  if (!gImages) LoadToolbarImages();
  const TToolbarMetrics m = ComputeToolbarMetrics(dpi > 0 ? dpi : UiMetrics.Dpi, compact, buttonSize);
  SetCurrentToolbarMetrics(m);
  // The strips are drawn again only for other sizes or another pack (the
  // start asks twice, before and after the settings are read); a test
  // folder's pictures may change on disk, so they are always read again.
  if (m.G == gImages->DrawnG && m.F == gImages->DrawnF && LanguagePackChanges() == gImages->DrawnPack &&
      !LanguageTestMode()) {
    UpdateToolbarColors();
    return;
  }
  const TResourceData strip = FindResource("TOOLBARS", "TOOLBARIMAGES");
  gImages->Source = strip ? std::string(strip.AsText()) : std::string();
  gImages->Cells.clear();
  CutIntoCells(*gImages);
  const size_t n = gImages->Commands.size();
  gImages->Strip = BlankStrip(n, m.G, 0);
  gImages->StripDrawn.assign(n, false);
  // The fixed cells end the strip; when the sizes agree they are drawn from
  // the strip itself.
  size_t fixedFirst = 0;
  while (m.F != m.G && fixedFirst < n && !IsFixedSizeCell(fixedFirst)) ++fixedFirst;
  gImages->FixedFirst = m.F == m.G ? n : fixedFirst;
  gImages->FixedStrip = BlankStrip(n, m.F, gImages->FixedFirst);
  gImages->FixedDrawn.assign(n, false);
  for (size_t cell = 0; cell < gImages->FixedFirst; ++cell) gImages->FixedDrawn[cell] = true;
  ApplyLanguagePackButtons(m);
  gImages->DrawnG = m.G;
  gImages->DrawnF = m.F;
  gImages->DrawnPack = LanguagePackChanges();
  UpdateToolbarColors();
}

void FreeToolbarImages() {
  delete gImages;
  gImages = nullptr;
}

int32_t GetGlyphIndex(int32_t id) {
  if (!gImages) return -1;
  id = GlyphAlias(id);
  const auto& c = gImages->Commands;
  const auto it = std::lower_bound(c.begin(), c.end(), id);
  return (it != c.end() && *it == id) ? static_cast<int32_t>(it - c.begin()) : -1;
}

const TBitmap& ToolbarStrip() {
  if (!gImages) return gEmpty;
  EnsureStrip(false);
  return gImages->Strip;
}

bool ToolbarStripReady() { return gImages && !gImages->Strip.Empty(); }

const std::vector<int32_t>& GlyphCommands() {
  static const std::vector<int32_t> none;
  return gImages ? gImages->Commands : none;
}

std::unique_ptr<TBitmap> MakeCommandGlyph(int32_t id) {
  const int32_t cell = GetGlyphIndex(id);
  if (cell <= 0) return nullptr;
  const int32_t g = ToolbarMetrics().G;
  auto bmp = std::make_unique<TBitmap>(g, g);
  bmp->Fill(clWhite);
  DrawGlyphCell(bmp->Canvas(), cell, 0, 0, g, g);
  return bmp;
}

void DrawGlyphCell(TCanvas& canvas, int32_t cell, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!gImages) return;
  if (cell < 0 || static_cast<size_t>(cell) >= gImages->Commands.size()) cell = 0;
  const bool fixed = static_cast<size_t>(cell) >= gImages->FixedFirst;
  const TBitmap& strip = fixed ? gImages->FixedStrip : gImages->Strip;
  if (strip.Empty()) return;
  EnsureCell(fixed, static_cast<size_t>(cell));
  const int32_t size = strip.Height();
  const int32_t place = cell - (fixed ? static_cast<int32_t>(gImages->FixedFirst) : 0);
  // A narrow glyph shows the middle of its cell.
  const int32_t w = std::min(width, size), h = std::min(height, size);
  const int32_t sx = place * size + (size - w) / 2, sy = (size - h) / 2;
  canvas.CopyRect(TRect{x, y, x + w, y + h}, strip, TRect{sx, sy, sx + w, sy + h});
}

int32_t GlyphCellSize(int32_t cell) {
  if (cell >= 0 && IsFixedSizeCell(static_cast<size_t>(cell))) return ToolbarMetrics().F;
  return ToolbarMetrics().G;
}
