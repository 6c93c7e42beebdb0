// Pictures in RTF: "{\pict ...}" groups read into inline picture shapes and
// inline picture shapes written as such groups.  SVG pictures travel as
// their zlib-packed source in "{\*\svgdata}" with a PNG rendition as the
// picture's bitmap.
#include <algorithm>
#include <string>

#include "document/files/pipeline/WriterContext.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/SVG.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Constant.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/Streams.h"

namespace {

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Picture kinds as the blip words give them.
enum : int { bkNone = 0, bkEmf = 1, bkWmf = 2, bkJpeg = 3, bkPng = 4, bkSvg = 5 };

}  // namespace

// Appends the bytes of a run of hex digits to out and reads through the group's closing brace; the
// caller clears out if it wants a fresh start. Characters that are no hex digit are passed over
// even between the two digits of a byte, so '4', line break, 'a' gives 0x4A. A last digit without
// a partner is dropped.
void TRtfReader::ReadHexData(std::string& out) {
  int high = -1;
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '}') return;
    const int v = HexValue(c);
    if (v < 0) continue;  // line breaks and blanks between the digits
    if (high < 0) {
      high = v;
      continue;
    }
    // Tested before the byte is added; the limit also counts what out held on entry, such as \bin
    // data read earlier by ReadPicture.
    if (out.size() >= static_cast<size_t>(MaxRtfBinaryLength)) FIn.Fail("picture data too large");
    out += static_cast<char>(high << 4 | v);
    high = -1;
  }
}

namespace {

bool IsHorizontalRuleProps(const TShapeProps& props) {
  if (props.HasProp(spPctHR) || props.HasProp(spHeightHR) || props.HasProp(spWidthHR)) return true;
  const int32_t rule = props.GetProp(spHorizRule);
  return rule != ShapePropUndefined && rule > 0;
}

}  // namespace

// Runs after the word \pict has been read and reads through the group's closing brace, also when
// the picture is then dropped. The finished picture goes to the shape being read, to
// FListPictures, or as an inline code to the current paragraph, tested in that order.
void TRtfReader::ReadPicture() {
  std::string data, svg, jpeg;
  int kind = bkNone, privateKind = bkNone;
  int32_t mappingMode = 8, picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
  bool fitToPage = false;
  TShapeProps pictureProps;
  const bool inShape = !FShapeFrames.empty() && (FFlags & rfInShape);
  TShapeProps& props = inShape ? FShapeFrames.back()->Props : pictureProps;
  bool done = false;
  while (!done && !FIn.AtEnd()) {
    const int c = FIn.Peek();
    if (c == '}') {
      FIn.Skip(1);
      break;
    }
    if (c == '{') {
      FIn.Skip(1);
      const uint8_t* p = FIn.Data() + FIn.Position();  // padded input
      if (p[0] == '\\' && p[1] == '*' && p[2] == '\\' && IsAsciiLetter(p[3])) {
        FIn.Skip(3);
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        // The private data words give the picture itself; the blip after
        // them is its stand-in for other readers.
        if (token.Index == kw_svgdata) {
          // A repeated group replaces the data of the one before. ReadHexData has read the closing
          // brace, so the loop goes on without SkipGroupRest.
          svg.clear();
          ReadHexData(svg);
          privateKind = bkSvg;
          continue;
        }
        if (token.Index == kw_jpegdata) {
          jpeg.clear();
          ReadHexData(jpeg);
          privateKind = bkJpeg;
          continue;
        }
        if (token.Index == kw_picprop) {
          ReadPictureProps(props);
          continue;
        }
        if (token.Index == kw_bin) SkipBinary(token);
      }
      SkipGroupRest();
      continue;
    }
    if (c == '\\') {
      FIn.Skip(1);
      if (FIn.AtEnd()) break;
      if (!IsAsciiLetter(FIn.Peek())) {
        FIn.Skip(1);
        continue;
      }
      TRtfToken token;
      ScanRtfControlWord(FIn, token);
      switch (token.Index) {
        case kw_bin: {
          if (token.Param < 0) FIn.Fail("negative \\bin length");
          if (token.Param > MaxRtfBinaryLength) FIn.Fail("\\bin block too large");
          // A block said to be longer than the input is cut to the bytes left. The data is raw, so
          // it is copied by length and not searched for braces.
          const size_t n = std::min(static_cast<size_t>(token.Param), FIn.Left());
          data.append(reinterpret_cast<const char*>(FIn.Data() + FIn.Position()), n);
          FIn.Skip(n);
          break;
        }
        // The first blip word decides the kind; later ones are ignored, and a later \wmetafile
        // then leaves the mapping mode alone too.
        case kw_emfblip: kind = kind ? kind : bkEmf; break;
        case kw_wmetafile:
          if (!kind) {
            kind = bkWmf;
            mappingMode = token.Param;
          }
          break;
        case kw_jpegblip: kind = kind ? kind : bkJpeg; break;
        case kw_pngblip: kind = kind ? kind : bkPng; break;
        case kw_picw: picw = token.Param; break;
        case kw_pich: pich = token.Param; break;
        case kw_picwgoal: goalw = token.Param; break;
        case kw_pichgoal: goalh = token.Param; break;
        case kw_picscalex: scalex = std::clamp(token.Param, 1, 1000); break;
        case kw_picscaley: scaley = std::clamp(token.Param, 1, 1000); break;
        case kw_zoomtofitpage: fitToPage = true; break;
        default: break;
      }
      continue;
    }
    if (HexValue(c) >= 0) {
      // The hexadecimal data ends the picture.
      ReadHexData(data);
      done = true;
      continue;
    }
    FIn.Skip(1);
  }
  // Tested after the loop so that the reader stands behind the group even when the picture is not
  // wanted. Inside a shape the picture is kept although text is being skipped.
  if (SkipText() && !inShape) return;
  TDoc& doc = FContext.Doc;
  std::string source;
  if (privateKind == bkSvg) {
    // Packed SVG data is unpacked up to a limit: larger data is dropped,
    // never held whole, and the blip stands in.
    if (!InflateZlib(svg, source, MaxRtfSvgSourceSize)) source.clear();
  } else if (privateKind == bkJpeg) {
    source = std::move(jpeg);
  }
  // The blip is used when there was no private data or it could not be unpacked; without a blip
  // word the bytes have no known kind and are left out.
  if (source.empty() && kind != bkNone) source = std::move(data);
  const bool rule = IsHorizontalRuleProps(props);
  if (source.empty() && !rule) return;
  TShape* shape = nullptr;
  try {
    if (rule) {
      // A horizontal line is a band of its fill colour.
      auto line = std::make_unique<TShape>(&doc);
      line->Props.Assign(props);
      line->Props.PictureWidth = goalw > 0 ? goalw : 1440;
      line->Props.PictureHeight = goalh > 0 ? goalh : 15;
      line->MakeFillColorPicture();
      shape = line.release();
      DocObjects(doc).AddShape(shape);
    } else {
      TPictureSource picture;
      picture.Bytes = source;
      // The goal size counts as a pair. With \picwgoal1440 and no \pichgoal both sizes become 0
      // and both scales 100, so no half-given size reaches the shape.
      picture.WidthTwips = goalw > 0 && goalh > 0 ? goalw : 0;
      picture.HeightTwips = goalw > 0 && goalh > 0 ? goalh : 0;
      picture.ScaleX = picture.WidthTwips ? scalex : 100;
      picture.ScaleY = picture.WidthTwips ? scaley : 100;
      if (kind == bkWmf) {
        picture.MetafileHeader[0] = mappingMode;
        picture.MetafileHeader[1] = picw;
        picture.MetafileHeader[2] = pich;
      }
      shape = NewPictureShape(doc, picture);
    }
  } catch (const std::exception&) {
    return;  // a picture that cannot be kept is dropped
  }
  if (shape->Picture->Kind == gkNone) {
    DocObjects(doc).DeleteShape(shape);
    return;
  }
  // A picture scaled to fit the page keeps that mode; its scale words carry
  // the fit scale.
  if (fitToPage && !rule) {
    shape->Props.UniformScaleFlag = 1;
    shape->Props.UniformScale = std::clamp(scalex, 1, 1000);
  }
  if (inShape) {
    // The shape being read keeps the picture; a later one replaces it.
    TShapeFrame& frame = *FShapeFrames.back();
    if (TShape* old = TShape::FromHandle(frame.Picture)) DocObjects(doc).DeleteShape(old);
    frame.Picture = shape->Handle();
    return;
  }
  // Outside a shape the properties were gathered in pictureProps and are applied now; the shape
  // type is left out so that the new shape keeps the one it was made with.
  for (const auto& [id, value] : pictureProps.Pairs())
    if (id != spShapeType) shape->Props.SetProp(id, value);
  if (FFlags & rfInListPictures) {
    FListPictures.push_back(shape->Handle());
    return;
  }
  // The position is the paragraph's length before the code is appended, which is where the code
  // will stand; the two calls must keep this order.
  shape->StandAt(*FContext.CurrentPar, FContext.CurrentPar->CharCount);
  FContext.CurrentPar->AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
}

// Writes one \pict group, or nothing when the handle, the picture or its bytes are missing.
// Properties, private data and size words come before the picture bytes, because ReadPicture takes
// the first hex digits as the data that ends the group.
void TRtfWriter::WritePicture(uint32_t handle, bool withProps) {
  TShape* shape = TShape::FromHandle(handle);
  if (!shape) return;
  TDocGraphic& picture = *shape->Picture;
  if (picture.Kind == gkNone) return;
  std::string bytes = picture.ReadBytes();
  if (bytes.empty()) return;
  std::string svgPacked;
  if (picture.Kind == gkSvg) {
    // The source goes packed; the picture's bitmap is a PNG rendition.
    svgPacked = DeflateSettingsBlob(bytes);
    TSVGImage svg;
    svg.LoadFromBytes(bytes);
    TMemoryStream png;
    svg.GetPng().SaveToStream(png);
    bytes.assign(reinterpret_cast<const char*>(png.Memory()), static_cast<size_t>(png.Size()));
  }
  // Compact RTF carries a metafile as its PNG rendition.
  bool asPng = false;
  if (FCompact && picture.Kind == gkMetafile) {
    const std::string& png = picture.EnsurePngData();
    if (!png.empty()) {
      bytes = png;
      asPng = true;
    }
  }
  OpenGroupKeyword(kw_pict);
  const std::string props = withProps ? shape->Props.ToRtf() : std::string();
  if (!props.empty()) {
    OpenStarGroup(kw_picprop);
    WriteText(props);
    WriteText("}");
  }
  if (!svgPacked.empty()) {
    OpenStarGroup(kw_svgdata);
    WriteText(" ");
    WriteText(svgPacked);
    WriteText("}");
  }
  const TSize scale = shape->GetScale();
  WriteKeywordNum(kw_picscalex, scale.cx);
  WriteKeywordNum(kw_picscaley, scale.cy);
  if (shape->Props.UniformScaleFlag) WriteKeyword(kw_zoomtofitpage);
  if (picture.Kind == gkMetafile && !asPng) {
    // Without an extent in the header it is worked out in hundredths of a millimetre: 1440 twips
    // are one inch, so 1440 * 2540 / 1440 = 2540.
    const int32_t width =
        picture.MetafileHeader[1] ? picture.MetafileHeader[1] : shape->Props.PictureWidth * 2540 / 1440;
    const int32_t height =
        picture.MetafileHeader[2] ? picture.MetafileHeader[2] : shape->Props.PictureHeight * 2540 / 1440;
    WriteKeywordNum(kw_picw, width);
    WriteKeywordNum(kw_pich, height);
  } else {
    // Pixels at 96 to the inch, 15 twips each: 1440 twips give 96.
    WriteKeywordNum(kw_picw, shape->Props.PictureWidth / 15);
    WriteKeywordNum(kw_pich, shape->Props.PictureHeight / 15);
  }
  WriteKeywordNum(kw_picwgoal, shape->Props.PictureWidth);
  WriteKeywordNum(kw_pichgoal, shape->Props.PictureHeight);
  switch (picture.Kind) {
    case gkJpeg: WriteKeyword(kw_jpegblip); break;
    case gkMetafile:
      if (asPng)
        WriteKeyword(kw_pngblip);
      else if (picture.FromWindowsMetafile)
        WriteKeywordNum(kw_wmetafile, picture.MetafileHeader[0] ? picture.MetafileHeader[0] : 8);
      else
        WriteKeyword(kw_emfblip);
      break;
    default: WriteKeyword(kw_pngblip); break;
  }
  if (FBinary) {
    // The blank ends the control word and is not counted; the length must be the exact number of
    // raw bytes, since a reader finds the closing brace by it.
    WriteKeywordNum(kw_bin, static_cast<int32_t>(bytes.size()));
    WriteText(" ");
    WriteText(bytes);
    WriteText("}");
    return;
  }
  // Without the line break the first digits would be read as the parameter of the blip word:
  // \pngblip followed by 89 would become \pngblip89.
  WriteText("\r\n");
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // char may be signed; the cast keeps b >> 4 between 0 and 15. The high half goes first, as
    // ReadHexData expects: 0x4A becomes 4a.
    const uint8_t b = static_cast<uint8_t>(ch);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  WriteText(hex);
  WriteText("}");
}
