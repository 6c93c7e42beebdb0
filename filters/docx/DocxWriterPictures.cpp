// The DOCX writer's pictures: inline and floating pictures as DrawingML
// drawings, horizontal rules as VML rectangles, picture bullets as VML
// shapes, and SVG pictures as their PNG rendition with the SVG file
// attached.
#include <string>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/internal/DocxWriteState.h"
#include "filters/xml/XML.h"
#include "foundation/core/Geometry.h"

namespace {

// These two begin with a slash and are passed to AddNamespaceAttr, even for the uri attribute. The
// SVG namespace is a full address and goes through AddAttr.
constexpr const char* DrawingMain = "/drawingml/2006/main";
constexpr const char* DrawingPicture = "/drawingml/2006/picture";
constexpr const char* SvgBlipExtension = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
constexpr const char* SvgNamespace = "http://schemas.microsoft.com/office/drawing/2016/SVG/main";

// Indexed by the wrap kind, so the order has to follow the wk constants. The first entry is null,
// and WriteDocxShape checks the range before it uses the table.
constexpr const char* WrapElements[] = {nullptr,       "wp:wrapTopAndBottom", "wp:wrapSquare",
                                        "wp:wrapNone", "wp:wrapTight",        "wp:wrapThrough"};
constexpr const char* WrapTexts[] = {"bothSides", "left", "right", "largest"};
constexpr const char* RelativeH[] = {"margin",     "page",        "column",       "character",
                                     "leftMargin", "rightMargin", "insideMargin", "outsideMargin"};
constexpr const char* RelativeV[] = {"margin",    "page",         "paragraph",    "line",
                                     "topMargin", "bottomMargin", "insideMargin", "outsideMargin"};
// Indexed by the position property. Entry 0 is null because 0 means no alignment, in which case an
// offset is written.
constexpr const char* AlignH[] = {nullptr, "left", "center", "right", "inside", "outside"};
constexpr const char* AlignV[] = {nullptr, "top", "center", "bottom", "inside", "outside"};

// Gives the fallback for an index outside the table and for a null entry: index 9 in the eight
// horizontal bases yields "column".
const char* FromTable(const char* const* table, int size, int32_t index, const char* fallback) {
  return index >= 0 && index < size && table[index] ? table[index] : fallback;
}

std::string Text(int64_t value) { return std::to_string(value); }

// One position element of an anchor: relativeFrom with an alignment or an
// offset in EMU.
void WritePosition(TXML* anchor, const char* name, const char* relativeFrom, const char* align, int64_t offset) {
  TXML* position = anchor->AddChild(name);
  position->AddAttr("relativeFrom", relativeFrom);
  if (align)
    position->AddChild("wp:align")->Text = std::u16string(align, align + std::char_traits<char>::length(align));
  else
    position->AddChild("wp:posOffset")->SetTextInt(static_cast<int32_t>(offset));
}

}  // namespace

// A horizontal rule becomes a VML rectangle and a shape with a picture a drawing. Any other shape,
// or a picture that yields no bytes, writes nothing, and the empty run is then removed by the
// paragraph walk.
void TDocxWriter::WriteDocxShape(TShape& shape, TXML* run) {
  const TShapeProps& props = shape.Props;
  if (shape.IsHorizontalRule()) {
    std::string style;
    const int32_t width = props.GetProp(spWidthHR), height = props.GetProp(spHeightHR);
    // Sizes are in twips, twenty to the point, so a width of 9000 becomes 450pt. A size of zero or
    // less is left out of the style.
    if (width > 0) style = "width:" + DocxNumber(width / 20.0) + "pt";
    if (height > 0) style += (style.empty() ? "" : ";") + std::string("height:") + DocxNumber(height / 20.0) + "pt";
    TXML* rect = run->AddWChild("pict")->AddChild("v:rect");
    if (!style.empty()) rect->AddAttr("style", style);
    const int32_t percent = props.GetProp(spPctHR);
    if (percent >= 0) rect->AddAttrInt("o:hrpct", percent);
    const int32_t align = props.GetProp(spAlignHR);
    rect->AddAttr("o:hralign", align == 1 ? "center" : align == 2 ? "right" : "left");
    rect->AddAttr("o:hrstd", "t");
    rect->AddAttr("o:hrnoshade", "t");
    rect->AddAttr("o:hr", "t");
    rect->AddAttr("fillcolor", "#" + DocxColor(props.GetProp(spFillColor)));
    rect->AddAttr("stroked", "f");
    return;
  }
  TDocGraphic* picture = shape.Picture.get();
  if (!picture) return;

  // The media first: the PNG or JPEG bytes, a PNG rendition of other
  // pictures, and for SVG pictures the SVG file as well.
  std::string embed, svgEmbed;
  // Noted before the rendering below loads the picture. Only a picture that was unloaded
  // beforehand is unloaded again, and only when picture memory is exceeded, so pictures already in
  // use stay loaded.
  const bool wasUnloaded = picture->Unloaded;
  if (picture->Kind == gkJpeg || picture->Kind == gkPng) {
    const std::string bytes = picture->ReadBytes();
    // JPEG and PNG bytes go into the package as they are, with no new encoding.
    if (!bytes.empty()) embed = AddMediaBytes(bytes, picture->Kind == gkJpeg ? "jpeg" : "png");
  } else {
    picture->SetUnloaded(false);
    const std::string png = picture->EnsurePngData();
    if (!png.empty()) embed = AddMediaBytes(png, "png");
    if (picture->Kind == gkSvg) {
      const std::string svg = picture->ReadBytes();
      if (!svg.empty()) svgEmbed = AddMediaBytes(svg, "svg");
    }
    if (wasUnloaded && IsPictureMemoryExceeded()) picture->SetUnloaded(true);
  }
  // Without an embedded picture no drawing is begun, so no blip can refer to an empty relationship
  // id. An SVG without a PNG rendition is left out for the same reason.
  if (embed.empty()) return;

  const bool inline_ = props.WrapKind == wkInline;
  int64_t cx = 0, cy = 0;
  if (inline_) {
    int32_t scaleX = props.ScaleX, scaleY = props.ScaleY;
    // A uniform scale other than 0 replaces both separate scales. A picture 2880 twips wide at 50
    // percent is 1440 twips, which at 635 EMU to the twip gives 914400, one inch.
    if (props.UniformScaleFlag && props.UniformScale != 0) scaleX = scaleY = props.UniformScale;
    cx = static_cast<int64_t>(ScalePercent(props.PictureWidth, scaleX)) * EmuPerTwip;
    cy = static_cast<int64_t>(ScalePercent(props.PictureHeight, scaleY)) * EmuPerTwip;
  } else {
    // A floating picture takes its size from its position rectangle, without the scales. The
    // subtraction is done in 64 bits, and a reversed rectangle ends up as size 0 below.
    cx = (static_cast<int64_t>(props.Position.Right) - props.Position.Left) * EmuPerTwip;
    cy = (static_cast<int64_t>(props.Position.Bottom) - props.Position.Top) * EmuPerTwip;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  TXML* drawing = run->AddWChild("drawing");
  TXML* frame = drawing->AddChild(inline_ ? "wp:inline" : "wp:anchor");
  if (!inline_) {
    frame->AddAttrInt("distL", props.GetProp(spWrapDistLeft));
    frame->AddAttrInt("distT", props.GetProp(spWrapDistTop));
    frame->AddAttrInt("distR", props.GetProp(spWrapDistRight));
    frame->AddAttrInt("distB", props.GetProp(spWrapDistBottom));
    frame->AddAttr("simplePos", "0");
    frame->AddAttrInt("relativeHeight", props.ZOrder);
    frame->AddAttrInt("behindDoc", props.GetProp(spBehindDocument) ? 1 : 0);
    frame->AddAttr("locked", "0");
    frame->AddAttrInt("layoutInCell", props.GetProp(spLayoutInCell) ? 1 : 0);
    frame->AddAttr("allowOverlap", "1");
    TXML* simple = frame->AddChild("wp:simplePos");
    simple->AddAttr("x", "0");
    simple->AddAttr("y", "0");
    const int32_t posh = props.GetProp(spPosH), posv = props.GetProp(spPosV);
    // An alignment takes the place of the offset: with a position property of 0 the left edge is
    // written in EMU, otherwise only the alignment's name.
    WritePosition(frame, "wp:positionH", FromTable(RelativeH, 8, props.GetProp(spPosRelH), "column"),
                  posh != 0 ? FromTable(AlignH, 6, posh, "left") : nullptr,
                  static_cast<int64_t>(props.Position.Left) * EmuPerTwip);
    WritePosition(frame, "wp:positionV", FromTable(RelativeV, 8, props.GetProp(spPosRelV), "paragraph"),
                  posv != 0 ? FromTable(AlignV, 6, posv, "top") : nullptr,
                  static_cast<int64_t>(props.Position.Top) * EmuPerTwip);
  }
  TXML* extent = frame->AddChild("wp:extent");
  extent->AddAttr("cx", Text(cx));
  extent->AddAttr("cy", Text(cy));
  // Inline pictures and wrap kinds outside the table get no wrap element.
  if (!inline_ && props.WrapKind >= wkTopBottom && props.WrapKind <= wkThrough) {
    TXML* wrap = frame->AddChild(WrapElements[props.WrapKind]);
    const bool sided = props.WrapKind == wkSquare || props.WrapKind == wkTight || props.WrapKind == wkThrough;
    if (sided) wrap->AddAttr("wrapText", FromTable(WrapTexts, 4, props.WrapSide, "bothSides"));
    if (props.WrapKind == wkTight || props.WrapKind == wkThrough) {
      const bool stored = props.HasWrapPolygon() && !props.WrapPolygon.empty();
      // The whole picture as a polygon, in units where each side is 21600. It serves tight and
      // through wrapping when the shape has no polygon of its own, so there is at least one point
      // to read.
      static const std::vector<TWrapPoint> square = {{21600, 0}, {21600, 21600}, {0, 21600}, {0, 0}};
      const std::vector<TWrapPoint>& points = stored ? props.WrapPolygon : square;
      TXML* polygon = wrap->AddChild("wp:wrapPolygon");
      polygon->AddAttr("edited", stored ? "1" : "0");
      const auto point = [&](const char* name, const TWrapPoint& p) {
        TXML* e = polygon->AddChild(name);
        e->AddAttr("x", Text(static_cast<uint32_t>(p.X)));
        e->AddAttr("y", Text(static_cast<uint32_t>(p.Y)));
      };
      // The outline starts at the last point and then visits each point in turn, which closes it.
      // The square starts at 0,0, runs through 21600,0 and 21600,21600 and 0,21600, and returns to
      // 0,0.
      point("wp:start", points.back());
      for (const TWrapPoint& p : points) point("wp:lineTo", p);
    }
  }
  TXML* docPr = frame->AddChild("wp:docPr");
  // Every drawing of the package has an id of its own.
  docPr->AddAttrInt("id", ++DrawingCounter);
  docPr->AddAttr("name", "");
  if (props.GetProp(spLockAspectRatio)) {
    TXML* locks = frame->AddChild("wp:cNvGraphicFramePr")->AddChild("a:graphicFrameLocks");
    // The lock element stands outside a:graphic, so it has to declare the prefix itself.
    locks->AddNamespaceAttr("xmlns:a", DrawingMain);
    locks->AddAttr("noChangeAspect", "1");
  }
  TXML* graphic = frame->AddChild("a:graphic");
  graphic->AddNamespaceAttr("xmlns:a", DrawingMain);
  TXML* data = graphic->AddChild("a:graphicData");
  data->AddNamespaceAttr("uri", DrawingPicture);
  TXML* pic = data->AddChild("pic:pic");
  pic->AddNamespaceAttr("xmlns:pic", DrawingPicture);
  TXML* nv = pic->AddChild("pic:nvPicPr");
  TXML* cNvPr = nv->AddChild("pic:cNvPr");
  cNvPr->AddAttr("id", "0");
  cNvPr->AddAttr("name", "");
  nv->AddChild("pic:cNvPicPr");
  TXML* fill = pic->AddChild("pic:blipFill");
  TXML* blip = fill->AddChild("a:blip");
  blip->AddAttr("r:embed", embed);
  // The blip keeps the PNG as its main picture and names the SVG file in an extension, so a reader
  // that does not know the extension still shows the PNG.
  if (!svgEmbed.empty()) {
    TXML* ext = blip->AddChild("a:extLst")->AddChild("a:ext");
    ext->AddAttr("uri", SvgBlipExtension);
    TXML* svg = ext->AddChild("asvg:svgBlip");
    svg->AddAttr("xmlns:asvg", SvgNamespace);
    svg->AddAttr("r:embed", svgEmbed);
  }
  fill->AddChild("a:srcRect");
  fill->AddChild("a:stretch")->AddChild("a:fillRect");
  TXML* spPr = pic->AddChild("pic:spPr");
  spPr->AddAttr("bwMode", "auto");
  TXML* xfrm = spPr->AddChild("a:xfrm");
  TXML* off = xfrm->AddChild("a:off");
  off->AddAttr("x", "0");
  off->AddAttr("y", "0");
  TXML* ext = xfrm->AddChild("a:ext");
  // The same size as in wp:extent. The two have to change together.
  ext->AddAttr("cx", Text(cx));
  ext->AddAttr("cy", Text(cy));
  TXML* geometry = spPr->AddChild("a:prstGeom");
  geometry->AddAttr("prst", "rect");
  geometry->AddChild("a:avLst");
  spPr->AddChild("a:noFill");
  if (props.UniformScaleFlag) {
    TXML* item = frame->AddChild("kdr:zoomToFitPage");
    item->Text = u"1";
    // Tag 1 marks a private item, the same way AddPrivateItem does for styles and document
    // properties.
    item->Tag = 1;
  }
}

// Takes the size in twips and writes points, so a width of 300 at 100 percent becomes 15pt. The
// relationship id has to belong to the part that holds the parent element, which is why
// WriteNumberingPart switches MediaPart before adding the bullets' bytes.
void TDocxWriter::WriteVmlPicture(const std::string& relId, int32_t width, int32_t height, int32_t scaleX,
                                  int32_t scaleY, TXML* parent) {
  TXML* shape = parent->AddWChild("pict")->AddChild("v:shape");
  shape->AddAttr("style", "width:" + DocxNumber(ScalePercent(width, scaleX) * 0.05) +
                              "pt;height:" + DocxNumber(ScalePercent(height, scaleY) * 0.05) + "pt");
  TXML* image = shape->AddChild("v:imagedata");
  image->AddAttr("r:id", relId);
  image->AddAttr("o:title", "");
}
