// The EPUB export's picture and font files: pictures saved as JPEG or PNG
// files under "Ops/images/" (identical files stored once), the cover as
// "cover.jpg", and the faces of the fonts used copied under "Ops/fonts/"
// when fonts are embedded.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/internal/EpubWriteState.h"
#include "foundation/core/Geometry.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/TextIds.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Fonts.h"

namespace {

// An error in creating the folder is ignored here because opening the file then fails too. The
// stream is tested after closing, so that a failure while the last buffered bytes are flushed is
// also noticed.
void WriteBytes(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw EWriteError(Format(Txt(txtErrorWritingFile), {path}));
}

// The shape's displayed size in twips.
TSize ShapeTwips(const TShape& shape) {
  const TShapeProps& props = shape.Props;
  // A floating shape is measured by its edges unless the left or right one holds INT32_MIN. Other
  // shapes use the stored picture size times the scale in percent.
  if (shape.IsFloating() && props.Position.Left != INT32_MIN && props.Position.Right != INT32_MIN)
    return {props.Position.Right - props.Position.Left, props.Position.Bottom - props.Position.Top};
  const TSize scale = shape.GetScale();
  return {ScalePercent(props.PictureWidth, scale.cx), ScalePercent(props.PictureHeight, scale.cy)};
}

}  // namespace

// Returns the file name under "images/". The name is remembered by the shape's address, so a
// second request for the same shape neither writes a file nor adds an item.
std::string TEpubWriter::SaveEpubPicture(TShape& shape) {
  const auto known = PictureNames.find(&shape);
  if (known != PictureNames.end()) return known->second;
  TDocGraphic* picture = shape.Picture.get();
  const bool cover = &shape == Cover;
  std::string bytes;
  bool jpeg = false;
  // Noted before the bytes are read, since reading may load the picture. Below, only a picture
  // that was unloaded before is unloaded again, and only when picture memory is exceeded.
  const bool wasUnloaded = picture ? picture->Unloaded : true;
  if (picture) {
    if (picture->Kind == gkJpeg) {
      bytes = picture->ReadBytes();
      // The cover test comes before the PNG test because the cover's name is fixed as "cover.jpg":
      // a PNG cover must be converted, not copied. Without a bitmap the bytes stay empty and the
      // error below is raised.
      jpeg = true;
    } else if (cover) {
      if (std::unique_ptr<TBitmap> bitmap = picture->CreateBitmap()) {
        TJPEGImage image;
        image.Assign(*bitmap);
        bytes.assign(image.Data().begin(), image.Data().end());
      }
      jpeg = true;
    } else if (picture->Kind == gkPng) {
      bytes = picture->ReadBytes();
    } else if (std::unique_ptr<TBitmap> bitmap = picture->CreateBitmap()) {
      // A metafile or SVG picture as PNG, with a palette where its colours
      // allow it.
      TPNGImage png;
      static_cast<TBitmap&>(png) = *bitmap;
      ReduceToPaletteBitmap(png);
      TMemoryStream stream;
      png.SaveToStream(stream);
      bytes.assign(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    }
    if (wasUnloaded && IsPictureMemoryExceeded()) picture->SetUnloaded(true);
  }
  // A picture that cannot be saved is reported: the book would miss it.
  if (bytes.empty()) throw EWriteError(Txt(txtEpubPictureNotSaved));

  std::string name, id;
  // The cover keeps its fixed name and does not use up a picture number. It is still entered in
  // SavedPictures, so a later picture with the same bytes refers to "cover.jpg" instead of getting
  // its own file.
  if (cover) {
    name = "cover.jpg";
    id = "cover";
  } else {
    // A picture written for a picture topic gets its own file even when its bytes match an earlier
    // one. Elsewhere the shape is mapped to the earlier name and no number is used.
    if (!InPictureTopic)
      for (const auto& [earlier, data] : SavedPictures)
        if (data == bytes) {
          PictureNames[&shape] = earlier;
          return earlier;
        }
    ++PictureNumber;
    id = "img" + std::to_string(PictureNumber);
    name = id + (jpeg ? ".jpg" : ".png");
  }
  // Written before it is recorded: if the write throws, neither the name lists nor the package
  // items mention a missing file.
  WriteBytes(Ops + "images/" + name, bytes);
  SavedPictures.emplace_back(name, bytes);
  PictureItems.push_back({id, "images/" + name, jpeg ? "image/jpeg" : "image/png"});
  PictureNames[&shape] = name;
  return name;
}

// The tag is built with the last attribute's quote left open: each added piece begins by closing
// it and ends inside a new value. A new piece must keep this pattern, or the markup breaks.
std::string TEpubWriter::PictureElement(TShape& shape, int32_t par) {
  const std::string name = SaveEpubPicture(shape);
  std::string out = "<img src=\"images/" + name;
  const TSize size = ShapeTwips(shape);
  const TShapeProps& props = shape.Props;
  const bool fullPage = (shape.Flags & sfFullPage) != 0;
  bool sized = false;
  if (fullPage && DocTables(D).IsTablePar(par)) {
    out += "\" style=\"width:100%;max-height:100%";
  } else if (InPictureTopic) {
    // The longer side fills the page and the other is only limited, so the proportions are kept: a
    // portrait picture gets height 100%, a square or landscape one width 100%.
    out += size.cy > size.cx ? "\" style=\"height:100%;max-width:100%" : "\" style=\"width:100%;max-height:100%";
  } else {
    sized = true;
    // Wrap distances are in EMU, 635 to a twip, and become em of an 11 point text. For example,
    // 114300 EMU are 180 twips, and 180 / 220 gives ".818em".
    const auto emu = [](int32_t value) { return EpubEm(value / EmuPerTwip, 22); };
    if (props.WrapKind == wkTopBottom) {
      out += "\" style=\"display:block;margin:" + emu(props.GetProp(spWrapDistTop)) + " auto " +
             emu(props.GetProp(spWrapDistBottom)) + " auto";
    } else if (shape.IsFloating()) {
      // The margin is 0 on the side the picture floats to, and the wrap distance applies on the
      // side facing the text. The four values follow the CSS order top, right, bottom, left.
      const bool right = props.GetProp(spPosH) == 3;
      out += std::string("\" style=\"float:") + (right ? "right" : "left") +
             ";margin:" + emu(props.GetProp(spWrapDistTop)) + " " +
             (right ? "0" : emu(props.GetProp(spWrapDistRight))) + " " + emu(props.GetProp(spWrapDistBottom)) + " " +
             (right ? emu(props.GetProp(spWrapDistLeft)) : "0");
    }
  }
  if (sized && shape.Picture) {
    // A pixel at 96 dpi is 15 twips, and adding 7 rounds to the nearest: 1000 twips give 1007 / 15
    // = 67. The attributes are left out when they would repeat the picture's own pixel size or
    // when a side rounds to 0.
    const int32_t width = (size.cx + 7) / 15, height = (size.cy + 7) / 15;
    if (width > 0 && height > 0 && (width != shape.Picture->PixelWidth() || height != shape.Picture->PixelHeight()))
      out += "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height);
  }
  out += "\" alt=\"" + name + "\"/>";
  return out;
}

// Draws one character as a PNG and returns its name. Equal requests share a file through
// GlyphNames, whose key holds what affects the drawing: character, font, size, bold, italic and
// colour.
std::string TEpubWriter::SaveSymbolGlyph(char16_t c, const TCharFormat& format) {
  const TRegFont* font = RegFontFromHandle(format[cpFont]);
  const int32_t size = format[cpSize] > 0 ? format[cpSize] : 24;
  const bool bold = format[cpBold] > 0, italic = format[cpItalic] > 0;
  // Automatic and undefined colours become black before the key is made, so that they share one
  // picture with explicit black.
  const TColor color = format[cpColor] == AutoColor || format[cpColor] == UndefinedProp
                           ? clBlack
                           : static_cast<TColor>(format[cpColor] & 0xFFFFFF);
  const std::string key = std::to_string(c) + "/" + std::to_string(format[cpFont]) + "/" + std::to_string(size) + "/" +
                          std::to_string(bold) + std::to_string(italic) + "/" + std::to_string(color);
  const auto known = GlyphNames.find(key);
  if (known != GlyphNames.end()) return known->second;

  // The character drawn in its font on white, at the size in points as
  // pixels of 96 dpi.
  TFontRequest request;
  request.Name = font ? Utf16ToUtf8(font->Name) : std::string();
  // The size is in half points: 24 gives 12 points, which is 16 pixels.
  request.EmPixels = size / 2.0 * 96.0 / 72.0;
  request.Bold = bold;
  request.Italic = italic;
  const std::shared_ptr<TPlatformFont> face = TPlatformFont::Create(request);
  std::string bytes;
  if (face) {
    const TTextMetric& metric = face->TextMetric();
    // The advance is rounded up so that the last column is not cut off, 6.2 giving 7 pixels. The
    // minimum of 1 keeps the bitmap from being empty for a character without width.
    const int32_t width = std::max(1, static_cast<int32_t>(face->CharAdvance(c) + 0.999));
    const int32_t height = std::max(1, metric.tmAscent + metric.tmDescent);
    TPNGImage png;
    png.SetSize(width, height);
    png.Fill(clWhite);
    const std::u16string text(1, c);
    RenderText(png, nullptr, *face, 0, metric.tmAscent, text, nullptr, color, true);
    ReduceToPaletteBitmap(png);
    TMemoryStream stream;
    png.SaveToStream(stream);
    bytes.assign(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  }
  if (bytes.empty()) throw EWriteError(Txt(txtEpubPictureNotSaved));
  // The counter is shared with SaveEpubPicture, which keeps names and item ids apart between
  // pictures and glyphs.
  ++PictureNumber;
  const std::string id = "img" + std::to_string(PictureNumber), name = id + ".png";
  WriteBytes(Ops + "images/" + name, bytes);
  PictureItems.push_back({id, "images/" + name, "image/png"});
  GlyphNames[key] = name;
  return name;
}

// Gathers the faces that text really uses, finds an installed file for each, copies it and appends
// an "@font-face" rule. One font that cannot be found or copied ends the export with an exception.
void TEpubWriter::SaveFontFiles(std::string& css) {
  // The faces used: font handle, bold, italic.
  std::set<std::tuple<int32_t, bool, bool>> faces;
  for (const TEpubFile& file : Files)
    for (int32_t p = file.First; p < file.End; ++p) {
      // Each paragraph starts from the default format and its codes change it from there, so
      // nothing carries over from the paragraph before.
      TCharFormat f = GetDefaultCharFormat();
      const TPar& par = *DocCore(D).GetPar(p);
      const uint8_t* q = par.Text->Data();
      const uint8_t* e = q + par.Text->Length();
      bool text = false;
      for (; q < e; q += ItemSizeAt(q)) {
        if (IsCodeAt(q)) {
          if (IsFormatCode(CodeAt(q))) {
            // A face counts only if text stood under it since the last format code. Codes that
            // follow one another without text between them do not demand a font file.
            if (text) faces.insert({f[cpFont], f[cpBold] > 0, f[cpItalic] > 0});
            text = false;
            f[CodeAt(q)] = CodeValueAt(q);
          }
          continue;
        }
        text = true;
      }
      if (text) faces.insert({f[cpFont], f[cpBold] > 0, f[cpItalic] > 0});
    }
  std::vector<std::u16string> excluded;
  // Splits at "||" and skips empty names. In "A||B" the first name ends at 1, the search goes on
  // at 3, and the second ends at the length 4; then 6 is past the end and the loop stops.
  for (size_t at = 0; at <= Options.FontsNeverEmbedded.size();) {
    size_t next = Options.FontsNeverEmbedded.find(u"||", at);
    if (next == std::u16string::npos) next = Options.FontsNeverEmbedded.size();
    if (next > at) excluded.push_back(Options.FontsNeverEmbedded.substr(at, next - at));
    at = next + 2;
  }
  const std::vector<TInstalledFont> installed = EnumerateInstalledFonts();
  std::set<std::string> copied;
  for (const auto& [handle, bold, italic] : faces) {
    const TRegFont* font = RegFontFromHandle(handle);
    if (!font || font->Symbol) continue;
    if (std::find(excluded.begin(), excluded.end(), font->Name) != excluded.end()) continue;
    const std::string family = ResolveFontFamily(Utf16ToUtf8(font->Name));
    const TInstalledFont* best = nullptr;
    int bestScore = -1;
    for (const TInstalledFont& face : installed) {
      if (face.Family != family || !face.Scalable || face.File.empty()) continue;
      // Matching weight counts 2 and matching slant 1, so for a bold italic face an upright bold
      // file is preferred to a regular italic one. On a tie the first file stays. Starting from -1
      // lets a face that matches in neither still be chosen.
      const int score = ((face.Weight >= 600) == bold ? 2 : 0) + ((face.Style != 0) == italic ? 1 : 0);
      if (score > bestScore) {
        best = &face;
        bestScore = score;
      }
    }
    // A font the book uses but whose file cannot be had is reported.
    if (!best) throw EReadError(Format(Txt(txtEpubFontNotFound), {Utf16ToUtf8(font->Name)}));
    std::string fileName = std::filesystem::path(best->File).filename().string();
    // The name stands without quotes in "url()", where a space would break the rule.
    fileName.erase(std::remove(fileName.begin(), fileName.end(), ' '), fileName.end());
    // Several faces may end up with the same file. It is copied and listed once, but each face
    // still gets its own rule below.
    if (copied.insert(fileName).second) {
      std::error_code ec;
      std::filesystem::create_directories(Ops + "fonts", ec);
      std::filesystem::copy_file(best->File, Ops + "fonts/" + fileName,
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) throw EReadError(Format(Txt(txtEpubFontNotFound), {Utf16ToUtf8(font->Name)}));
      FontItems.push_back(
          {"idfont" + std::to_string(FontItems.size() + 1), "fonts/" + fileName, "application/vnd.ms-opentype"});
    }
    // The rule carries the document's font name, not the resolved family, because EpubCharCss
    // writes that same name in "font-family" and the two must match.
    css += "@font-face{font-family:\"" + Utf16ToUtf8(font->Name) + "\";font-style:" + (italic ? "italic" : "normal") +
           ";font-weight:" + (bold ? "bold" : "normal") + ";src:url(fonts/" + fileName + ")}\r\n";
  }
}
