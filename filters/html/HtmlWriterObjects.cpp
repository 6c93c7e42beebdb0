// The HTML writer's objects: tables with collapsed borders whose columns are
// the distinct cell edges of all rows, pictures copied into the picture
// folder, horizontal rules, and symbol-font characters drawn as small PNG
// pictures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/files/pipeline/WriterContext.h"
#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlColors.h"
#include "filters/html/HtmlFormatCss.h"
#include "filters/html/HtmlWriter.h"
#include "filters/html/internal/HtmlWriteState.h"
#include "foundation/files/TempFiles.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace fs = std::filesystem;

namespace {

// The last edge within 3 twips of x, -1 when none.
int32_t FindColumnEdge(const std::vector<TColumnEdge>& edges, int32_t x) {
  // The loop runs on after a match, so of two edges that both lie within 3 twips of x the one with
  // the higher index wins.
  int32_t found = -1;
  // An undefined position matches nothing. WriteTable then gives the cell one column, or starts
  // the row at edge 0.
  if (x == UndefinedProp) return found;
  for (size_t i = 0; i < edges.size(); ++i)
    if (std::abs(int64_t(edges[i].X) - x) <= 3) found = static_cast<int32_t>(i);
  return found;
}

std::string Int(int64_t v) { return std::to_string(v); }

// Twips as CSS pixels (96 a inch), to the nearest pixel.
int32_t TwipsToCssPx(int64_t twips) { return static_cast<int32_t>((twips * 96 + (twips < 0 ? -720 : 720)) / 1440); }

// The wrap distance of a shape (stored in EMU) as CSS points.
std::string WrapDistance(const TShape& shape, int32_t id) { return TwipsToCssPt(shape.Props.GetProp(id) / EmuPerTwip); }

bool WriteNewFile(const std::string& path, const std::string& bytes) {
  // O_CREAT with O_EXCL makes the open fail with EEXIST when the name is taken, even by a dangling
  // link. WritePictureFile reads that errno to decide whether to try another number.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that arrives before any byte is written is no failure, so the same write is tried
    // again. A partial write only moves done forward, and the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The close stands first so that the descriptor is released after a short write too. A close
  // that reports an error counts as a failed write.
  const bool ok = ::close(fd) == 0 && done == bytes.size();
  // A partly written file is removed, so the page cannot refer to a broken picture and the name is
  // free again.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

// ---- Picture files

const std::string& THtmlWriter::PictureFolder() {
  if (!FPictureFolder.empty()) return FPictureFolder;
  // Without a page folder or a folder name the pictures go to a temporary folder.
  // PrivatePictureFolder then makes WritePictureFile return bare file names and PictureSource turn
  // them into full file URLs.
  if (PageFolder.empty() || PictureFolderName.empty()) {
    FPictureFolder = MakeTempFolder();
    PrivatePictureFolder = true;
    return FPictureFolder;
  }
  FPictureFolder = PageFolder + PictureFolderName + "/";
  std::error_code ec;
  // An error is not reported here. If the folder is missing, the open in WriteNewFile fails and
  // the caller gets an empty path.
  fs::create_directories(FPictureFolder, ec);
  return FPictureFolder;
}

std::string THtmlWriter::WritePictureFile(std::string_view stem, std::string_view extension, const std::string& bytes) {
  if (bytes.empty()) return std::string();
  // This call has to come before PrivatePictureFolder is read below, because the first call is
  // what sets that flag.
  const std::string& folder = PictureFolder();
  // The next free name: a file already there is never replaced.
  for (int tries = 0; tries < 10000; ++tries) {
    // One counter serves all stems, and a failed try uses up its number too: an image followed by
    // a symbol gives image1 and symbol2, and if symbol2 already exists the symbol becomes symbol3.
    const std::string name = std::string(stem) + Int(++PictureCounter) + "." + std::string(extension);
    if (WriteNewFile(folder + name, bytes)) return PrivatePictureFolder ? name : PictureFolderName + "/" + name;
    // Only a taken name is worth another number. Any other error, such as a missing folder, would
    // come back on each try.
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

std::string THtmlWriter::WriteNamedPicture(int32_t name, const std::string& bytes) {
  if (!Setup || name < 0 || name >= static_cast<int32_t>(Setup->Names.size())) return std::string();
  // A name already written returns its path without a look at bytes, so several shapes that share
  // a list entry share one file.
  if (const auto at = WrittenNames.find(name); at != WrittenNames.end()) return at->second;
  if (bytes.empty()) return std::string();
  const std::string& relative = Setup->Names[static_cast<size_t>(name)];
  const std::string path = PageFolder + relative;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // A failure is not entered in WrittenNames, so a later call with the same name tries again. A
  // file that already exists under this name counts as a failure, since the name is fixed by the
  // list and no other number can be tried.
  if (!WriteNewFile(path, bytes)) return std::string();
  WrittenNames[name] = relative;
  return relative;
}

std::string THtmlWriter::WriteListedPicture(const std::string& extension, const std::string& bytes) {
  // The empty case is settled before NextWebImageName is called, so a picture without data asks
  // for no name.
  if (!Setup || bytes.empty()) return std::string();
  return WriteNamedPicture(NextWebImageName(*Setup, PageFolder, extension), bytes);
}

std::string THtmlWriter::PictureSource(const std::string& relative) const {
  // The bare names of a private folder and the paths in a fragment need a full file URL, because
  // there is no page location to resolve them against. A saved page keeps relative paths, so it
  // can be moved together with its pictures. FPictureFolder is read directly, so the picture must
  // have been written first.
  if (PrivatePictureFolder) return HtmlUrlPath("file://" + FPictureFolder + relative);
  if (Fragment) return HtmlUrlPath("file://" + PageFolder + relative);
  return HtmlUrlPath(relative);
}

void THtmlWriter::WriteBackgroundPicture(std::string& body) {
  const std::string& path = SaveAsWebOptions.BkImg;
  if (path.empty() || PageFolder.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A background that has its own entry in the page setup's list uses that name alone. If its file
  // cannot be written the attribute is left out, with no second try in the picture folder.
  if (Setup && Setup->BackgroundName >= 0) {
    const std::string name = WriteNamedPicture(Setup->BackgroundName, bytes);
    if (!name.empty()) body += " background=\"" + HtmlAttrValue8(PictureSource(name)) + "\"";
    return;
  }
  // A path without a dot gives an empty extension here and ends up as "img". When the last dot
  // belongs to a folder, as in "x.y/photo", the text taken is "y/photo"; the loop makes it
  // "y_photo", and its 7 characters then turn it into "img" as well.
  std::string extension = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.') + 1);
  for (char& c : extension)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  if (extension.empty() || extension.size() > 5) extension = "img";
  const std::string name = WritePictureFile("background", extension, bytes);
  if (!name.empty()) body += " background=\"" + HtmlAttrValue8(PictureSource(name)) + "\"";
}

// ---- Tables

int32_t THtmlWriter::WriteTable(int32_t index) {
  std::vector<TTableRow*> all;
  TTextRange range{};
  DocTables(D).GetTableRows(index, all, range);
  // The range's end is cut to the last paragraph of the document, so the loops below cannot ask
  // for a paragraph that does not exist.
  const int32_t lastPar = std::min(range.End.Pos.Par, DocCore(D).ParCount() - 1);
  // The rows of this table's own level (a table nested in a cell belongs
  // to the cell), each with its row-end paragraph.
  int32_t level = INT32_MAX;
  for (int32_t p = index; p <= lastPar; ++p)
    level = std::min(level, std::max(1, ParFormatGetProp(DocCore(D).GetPar(p)->Format, ppTableLevel)));
  // The two lists run in parallel: rowEnds[r] is the paragraph that closes rows[r].
  std::vector<TTableRow*> rows;
  std::vector<int32_t> rowEnds;
  for (int32_t p = index; p <= lastPar; ++p)
    if (DocTables(D).IsRowEndPar(p) && ParFormatGetProp(DocCore(D).GetPar(p)->Format, ppTableLevel) <= level)
      if (TTableRow* row = DocTables(D).GetTableRow(p)) {
        rows.push_back(row);
        rowEnds.push_back(p);
      }
  // Without a usable row the first paragraph is written as plain text. Returning index + 1 keeps
  // the caller moving forward.
  if (rows.empty() || lastPar < index) {
    WriteParagraph(index);
    return index + 1;
  }
  const std::vector<TColumnEdge> edges = DocTables(D).GetColumnEdges(index, &rows, true);
  // Fewer than two edges bound no column, so the text is written without a table. The row-end
  // paragraphs are left out, as they only mark structure.
  if (edges.size() < 2) {
    for (int32_t p = index; p <= lastPar; ++p)
      if (!DocTables(D).IsRowEndPar(p)) WriteParagraph(p);
    return lastPar + 1;
  }
  const int32_t columns = static_cast<int32_t>(edges.size()) - 1;
  const int32_t tableWidth = edges.back().X - edges.front().X;
  const TRowDefinition& firstDef = rows.front()->Def;
  const int32_t preferred = firstDef.PreferredWidth;
  // Both arguments are edge indices, not column widths. With a preferred width the result is a
  // share of the table to two decimals: 1440 of 4320 twips gives 3333 after rounding, thus 33.33%.
  // Otherwise it is a fixed width in points.
  const auto columnWidth = [&](int32_t from, int32_t to) {
    const int32_t width = edges[to].X - edges[from].X;
    if (preferred > 0 && tableWidth > 0)
      return "width:" + CssNumber(std::round(width * 10000.0 / tableWidth) / 100.0, 8) + "%;";
    return "width:" + TwipsToCssPt(width) + ";";
  };

  // Row spans of the first cells of vertical merges.
  std::vector<std::vector<int32_t>> spans(rows.size());
  bool heightCells = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TRowDefinition& def = rows[r]->Def;
    spans[r].assign(def.CellCount(), 1);
    for (int32_t c = 0; c < def.CellCount(); ++c) {
      if (!def.Cells[c].MergeFirst) continue;
      int32_t span = 1;
      // Cells of different rows are matched by their right edge, not by their index, since rows
      // may divide the width differently. The first row without a continuing cell at that edge
      // ends the span, and a cell that starts a new merge does not continue the old one.
      for (size_t below = r + 1; below < rows.size(); ++below) {
        const TRowDefinition& next = rows[below]->Def;
        bool merged = false;
        for (int32_t k = 0; k < next.CellCount(); ++k)
          if (std::abs(int64_t(next.Cells[k].RightEdge) - def.Cells[c].RightEdge) <= 3 && next.Cells[k].Merged &&
              !next.Cells[k].MergeFirst)
            merged = true;
        if (!merged) break;
        ++span;
      }
      spans[r][c] = span;
      // A spanning cell in a row of set height makes every row get an extra cell of zero width at
      // its end, which carries that row's own height.
      if (span > 1 && def.Height != 0) heightCells = true;
    }
  }
  // The first row with as many cells as there are columns is the one whose cells carry the column
  // widths. If none has, widthRow stays -1 and a row made only for the widths is added at the end.
  int32_t widthRow = -1;
  for (size_t r = 0; r < rows.size() && widthRow < 0; ++r)
    if (rows[r]->Def.CellCount() == columns) widthRow = static_cast<int32_t>(r);

  std::string style = "border-spacing:0;border-collapse:collapse;";
  if (firstDef.Alignment == 0 && edges.front().X != 0) style += "margin-left:" + TwipsToCssPt(edges.front().X) + ";";
  // The preferred width is in fiftieths of a percent, so 2500 becomes 50%.
  style += "width:" + (preferred > 0 ? Int(preferred / 50) + "%" : TwipsToCssPt(tableWidth));
  if (firstDef.Alignment == 1) style += ";margin-left:auto;margin-right:auto";
  if (firstDef.Alignment == 2) style += ";margin-left:auto;margin-right:0";
  Html += "<table style=\"" + style + "\">\r\n";

  int32_t par = index;
  for (size_t r = 0; r < rows.size() && par <= lastPar; ++r) {
    const TRowDefinition& def = rows[r]->Def;
    const int32_t rowEnd = rowEnds[r];
    Html += def.Height != 0 ? "<tr style=\"height:" + TwipsToCssPt(std::abs(def.Height)) + "\">\r\n"
                            : std::string("<tr>\r\n");
    // A left edge that is not found counts as edge 0, so the row starts at the table's left side.
    int32_t previous = std::max(0, FindColumnEdge(edges, def.Left));
    // A row that starts further right is filled up with one borderless cell: a start at edge 2
    // gives a colspan of 2.
    if (previous > 0)
      Html += "<td colspan=\"" + Int(previous) + "\" style=\"" + columnWidth(0, previous) + "border:none\"></td>\r\n";
    int32_t cell = 0;
    while (par < rowEnd) {
      // The paragraphs of one cell.
      // The paragraphs of one cell (the cell ends of a table nested in it
      // do not end it).
      int32_t cellEnd = par;
      // The search stops at rowEnd - 1 at the latest, so the row-end paragraph does not become
      // part of the last cell even when a cell end mark is missing.
      while (cellEnd < rowEnd - 1 && !(GetParEndChar(*DocCore(D).GetPar(cellEnd)) == chCellEnd &&
                                       ParFormatGetProp(DocCore(D).GetPar(cellEnd)->Format, ppTableLevel) <= level))
        ++cellEnd;
      // The text may hold more cells than the row's definition. Such a cell has no TTableCell and
      // is written with no borders, margins or colour of its own.
      const bool known = cell < def.CellCount();
      const TTableCell* c = known ? &def.Cells[cell] : nullptr;
      int32_t right = c ? FindColumnEdge(edges, c->RightEdge) : -1;
      // An edge that is unknown or not to the right of the previous one would give an empty or
      // negative span. The cell then takes the next single column, but does not go past the last.
      if (right <= previous) right = std::min(previous + 1, columns);
      // The rowspan of the cell above already covers this place, so no td is written and its
      // paragraphs are skipped. The column position still has to advance, or the cells after it
      // would shift to the left.
      if (c && c->Merged && !c->MergeFirst) {
        previous = right;
        par = cellEnd + 1;
        ++cell;
        continue;
      }
      std::string td = "<td";
      if (c)
        td += c->VertAlign == 0 ? " valign=\"top\"" : c->VertAlign == 1 ? " valign=\"middle\"" : " valign=\"bottom\"";
      if (c && c->MergeFirst && spans[r][cell] > 1) td += " rowspan=\"" + Int(spans[r][cell]) + "\"";
      if (right - previous > 1) td += " colspan=\"" + Int(right - previous) + "\"";
      std::string css;
      if (static_cast<int32_t>(r) == widthRow) css += columnWidth(previous, right);
      if (c) {
        // Cell margins: top, left, right, bottom; the row's: left, top,
        // right, bottom.
        const auto margin = [&](int cellSide, int rowSide) {
          // Only an undefined cell margin falls back to the row's. A margin of 0 is a real value
          // and stays.
          return c->Padding[cellSide] != UndefinedProp ? c->Padding[cellSide] : def.Padding[rowSide];
        };
        css += PaddingToCss(margin(1, 0), margin(2, 2), margin(0, 1), margin(3, 3));
        if (c->BgColor != AutoColor)
          css += "background:" + ColorToCss(static_cast<TColor>(c->BgColor) & 0xFFFFFF) + ";";
        css += BorderSetToCss(c->Borders[0], c->Borders[2], c->Borders[1], c->Borders[3]);
      }
      td += " style=\"" + HtmlAttrValue8(css) + "\">\r\n";
      Html += td;
      // A table nested in the cell is written as plain paragraphs.
      for (int32_t p = par; p <= cellEnd; ++p)
        if (p == par || !DocTables(D).IsRowEndPar(p)) WriteParagraph(p);
      Html += "</td>\r\n";
      previous = right;
      par = cellEnd + 1;
      ++cell;
    }
    // A row that ends before the table's last edge is filled up in the same way as one that starts
    // late.
    if (previous < columns)
      Html += "<td colspan=\"" + Int(columns - previous) + "\" style=\"" + columnWidth(previous, columns) +
              "border:none\"></td>\r\n";
    if (heightCells)
      Html += "<td style=\"width:0;height:" + TwipsToCssPt(std::abs(def.Height)) + ";border:none\"></td>\r\n";
    Html += "</tr>\r\n";
    par = rowEnd + 1;
  }
  // No row showed each column on its own, so a last row of zero height gives one cell, and thus
  // one width, per column.
  if (widthRow < 0) {
    Html += "<tr style=\"height:0;border:none\">\r\n";
    for (int32_t n = 0; n < columns; ++n) Html += "<td style=\"" + columnWidth(n, n + 1) + "border:none\"></td>\r\n";
    if (heightCells) Html += "<td style=\"width:0;border:none\"></td>\r\n";
    Html += "</tr>\r\n";
  }
  Html += "</table>\r\n";
  // The result lies past the whole table even if the row loop stopped early, so the caller does
  // not write its paragraphs again.
  return std::max(par, lastPar + 1);
}

// ---- Shapes

void THtmlWriter::WriteShape(TShape& shape, int32_t /*par*/, bool /*inTable*/, bool inLabel) {
  const TShapeProps& props = shape.Props;
  if (shape.IsHorizontalRule()) {
    std::string width;
    const int32_t percent = props.GetProp(spPctHR);
    // The share is in tenths of a percent: 500 gives a width of 50% and side margins of 25%.
    // Outside 1% to 100% the fixed width in twips is used, and the full width when that is below
    // 1.
    if (percent >= 10 && percent <= 1000) {
      const int32_t p = percent / 10;
      const int32_t side = std::max(0, (100 - p) / 2);
      width = Int(p) + "%;margin-left:" + Int(side) + "%;margin-right:" + Int(side) + "%";
    } else {
      const int32_t w = props.GetProp(spWidthHR);
      width = w < 1 ? std::string("100%") : TwipsToCssPt(w);
    }
    int32_t height = props.GetProp(spHeightHR);
    // A height out of range becomes 30 twips, which is 1.5 points.
    if (height < 2 || height > 31680) height = 30;
    std::string tail;
    // The tail ends the style, and in CSS the later declaration wins, so its zero margin replaces
    // the percentage margin on that side.
    const int32_t align = props.GetProp(spAlignHR);
    if (align == 0) tail = ";text-align:left;margin-left:0";
    if (align == 2) tail = ";text-align:right;margin-right:0";
    Pending += "<hr style=\"width:" + width + ";height:" + TwipsToCssPt(height) +
               ";background:" + ColorToCss(static_cast<TColor>(props.GetProp(spFillColor)) & 0xFFFFFF) + ";border:0" +
               tail + "\">";
    LineStart = false;
    return;
  }
  TDocGraphic* picture = shape.Picture.get();
  if (!picture) return;
  // JPEG, PNG and SVG pictures as stored, the others drawn as PNG.
  std::string bytes;
  const std::string extension = WebImageExtension(shape);
  // Noted before EnsurePngData, which may load the picture. One that was unloaded before can then
  // be unloaded again when memory is short.
  const bool wasUnloaded = picture->Unloaded;
  if (picture->Kind == gkJpeg || picture->Kind == gkPng || picture->Kind == gkSvg) {
    bytes = picture->ReadBytes();
  } else {
    bytes = picture->EnsurePngData();
    if (wasUnloaded && IsPictureMemoryExceeded()) picture->SetUnloaded(true);
  }
  std::string name;
  const auto named = Setup ? Setup->ShapeNames.find(&shape) : std::map<const TShape*, int32_t>::const_iterator();
  if (Setup && named != Setup->ShapeNames.end())
    name = WriteNamedPicture(named->second, bytes);
  else if (Setup)
    name = WriteListedPicture(extension, bytes);
  else
    name = WritePictureFile("image", extension.substr(1), bytes);
  if (name.empty()) return;
  // The text before the picture still waits in Pending. It has to reach Html first, or the picture
  // would appear ahead of it.
  FlushRun();
  Html += "<img alt=\"\" src=\"" + HtmlAttrValue8(PictureSource(name)) + "\"";
  if (!shape.IsFloating() || inLabel) {
    const TSize size = shape.GetShownSizeTwips();
    Html += " width=\"" + Int(TwipsToCssPx(size.cx)) + "\" height=\"" + Int(TwipsToCssPx(size.cy)) + "\">";
    return;
  }
  const int32_t position = props.GetProp(spPosH);  // 1 left, 2 centre, 3 right
  const std::string top = WrapDistance(shape, spWrapDistTop), bottom = WrapDistance(shape, spWrapDistBottom);
  std::string style;
  // The margin lists top, right, bottom and left. Position 1 sets the left margin to 0 and
  // position 3 the right one, each with the other side auto; any other position leaves both auto,
  // which centres the picture.
  if (props.WrapKind == wkTopBottom) {
    // A block of its own, placed by its side margins; one margin
    // declaration, so the wrap distances above and below do not undo the
    // placement.
    style =
        "display:block;margin:" + top + (position == 3 ? " 0 " : " auto ") + bottom + (position == 1 ? " 0" : " auto");
  } else {
    // Only position 3 floats to the right; a centred picture floats left too. The side wrap
    // distance goes on the side that faces the text, and the outer side gets 0.
    const bool right = position == 3;
    style = std::string("float:") + (right ? "right" : "left") + ";margin:" + top + " " +
            (right ? std::string("0") : WrapDistance(shape, spWrapDistRight)) + " " + bottom + " " +
            (right ? WrapDistance(shape, spWrapDistLeft) : std::string("0"));
  }
  int64_t w = shape.Rectangle.Right - shape.Rectangle.Left;
  int64_t h = shape.Rectangle.Bottom - shape.Rectangle.Top;
  // A floating shape without a usable rectangle falls back to the size that inline pictures use.
  if (w <= 0 || h <= 0) {
    const TSize size = shape.GetShownSizeTwips();
    w = size.cx;
    h = size.cy;
  }
  Html += " style=\"" + style + "\" width=\"" + Int(TwipsToCssPx(w)) + "\" height=\"" + Int(TwipsToCssPx(h)) + "\">";
}

// ---- Symbol pictures

void THtmlWriter::WriteSymbolGlyph(char16_t c, int32_t par) {
  TCharFormat key = UndefinedCharFormat();
  // Only these five properties enter the key, so two runs that differ in something else, such as
  // underline, share one picture.
  for (const int n : {cpFont, cpSize, cpBold, cpItalic, cpColor}) key[n] = Current[n];
  std::string path;
  for (const TSymbolGlyph& glyph : Glyphs)
    if (glyph.Char == c && CharFormatsEqual(glyph.Format, key)) path = glyph.Path;
  if (path.empty()) {
    const TRegFont* font = RegFontFromHandle(key[cpFont]);
    TPNGImage image;
    // The canvas needs an image to measure the text with. The real size is set once the extent is
    // known.
    image.SetSize(1, 1);
    TCanvas& canvas = image.Canvas();
    canvas.Font.Name = font ? Utf16ToUtf8(font->Name) : std::string("Symbol");
    const int32_t halfPoints = key[cpSize] > 0 && key[cpSize] != UndefinedProp ? key[cpSize] : CommonChar[cpSize];
    const int32_t points = std::clamp(halfPoints / 2, 1, 1638);
    // A font size of 24 half-points is 12 points and gives 16 pixels. The minus sign asks for the
    // height of the characters rather than of the line cell.
    canvas.Font.Height = -std::max(1, points * 96 / 72);
    canvas.Font.Style = (key[cpBold] > 0 ? fsBold : 0) | (key[cpItalic] > 0 ? fsItalic : 0);
    const int32_t color = key[cpColor];
    canvas.Font.Color = color != UndefinedProp && color != AutoColor && color != AutoTextColor(AutoColor, par)
                            ? static_cast<TColor>(color) & 0xFFFFFF
                            : static_cast<TColor>(AutoTextColor(AutoColor, par)) & 0xFFFFFF;
    const std::u16string text(1, c);
    const TSize extent = canvas.TextExtentW(text);
    // The limits keep the image at least one pixel wide and high for a character without extent,
    // and bound it for very large fonts.
    image.SetSize(std::clamp<int32_t>(extent.cx, 1, 4000), std::clamp<int32_t>(extent.cy, 1, 4000));
    image.Fill(clWhite);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOutW(0, 0, text);
    std::string bytes;
    try {
      ReduceToPaletteBitmap(image);
      TMemoryStream stream;
      image.SaveToStream(stream);
      bytes.assign(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    } catch (const Exception&) {
      // Both picture writers answer empty bytes with an empty path, so this failure ends at the
      // same return as a failed write.
      bytes.clear();
    }
    // A picture that cannot be made leaves the character out, as a picture
    // file that cannot be written does.
    path = Setup ? WriteListedPicture(".png", bytes) : WritePictureFile("symbol", "png", bytes);
    if (path.empty()) return;
    // Only a picture that was written is remembered. After a failure the next use of the same
    // character tries again.
    Glyphs.push_back({key, c, path});
  }
  FlushRun();
  Html += "<img alt=\"\" src=\"" + HtmlAttrValue8(PictureSource(path)) + "\">";
}
