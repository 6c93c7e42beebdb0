// The Word 97 writer's pictures: an inline picture is character 1 whose
// picture record (a picture description, an OfficeArt shape and the
// picture itself) lies in the "Data" stream; a floating picture is
// character 8 with a shape anchor record, a shape in the drawing of its
// story and its picture in the drawing group's picture store, whose bytes
// follow the text in the document stream.  Picture bullets are hidden
// inline pictures.
#include <algorithm>
#include <cmath>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "filters/doc/EscherRecords.h"
#include "filters/doc/WordWriteContext.h"
#include "foundation/core/Constant.h"

namespace wordwrite {

namespace {

// Set on a shape by NumberPictureBullets and tested by WriteInlinePicture, which hides the
// character of such a picture.
constexpr uint8_t PictureBulletShapeFlag = 0x10;
constexpr uint32_t KindJpeg = 5, KindPng = 6;
// Larger goal sizes are scaled down to this, so that they fit the signed 16-bit goal fields of the
// picture description.
constexpr int32_t MaxGoal = 31680;
// The part of a picture entry before its picture, and the part of a
// picture record before the image (identifier and tag).
constexpr uint32_t FbseSize = 36, BlipPrefix = 17;
// The shape ids of inline pictures start here, clear of the drawings' ids
// (1024 on in the main text's, 2048 on in the headers'): a picture whose
// shape has no id is drawn at its picture's own size by other readers.
constexpr uint32_t FirstInlineShapeId = 3072;

// Sets one bit in the header's flag word and keeps the others, so it may be called for each
// picture.
void SetHasPicture(TWordWriteContext& c) {
  const uint32_t flags = c.Fib[10] | uint32_t(c.Fib[11]) << 8;
  c.SetFib16(10, flags | 0x0008);
}

// The bytes of a shape's picture as written: PNG and JPEG as they are,
// other kinds as their PNG rendition.  The picture is unloaded again when
// pictures take more memory than allowed.
std::string PictureData(TShape& shape, uint32_t& kind) {
  // The kind is set before the early return, so a shape without a picture still gives its caller a
  // valid kind, along with empty bytes.
  kind = KindPng;
  TDocGraphic* picture = shape.Picture.get();
  if (!picture) return {};
  std::string bytes;
  if (picture->Kind == gkPng || picture->Kind == gkJpeg) {
    kind = picture->Kind == gkJpeg ? KindJpeg : KindPng;
    bytes = picture->ReadBytes();
  } else if (picture->Kind != gkNone) {
    bytes = picture->EnsurePngData();
  }
  if (IsPictureMemoryExceeded()) picture->SetUnloaded(true);
  return bytes;
}

// The picture record: its 8-byte header, whose length counts everything
// behind the header (identifier, tag and image), then 16 zero bytes of the
// identifier, the tag and the image.
std::string BlipRecord(const std::string& image, uint32_t kind) {
  std::string out;
  // The upper twelve bits are the instance, 0x46A for JPEG and 0x6E0 for PNG. These values tell a
  // reader that one 16-byte identifier precedes the tag, not two.
  Put16(out, kind == KindJpeg ? 0x46A0 : 0x6E00);
  Put16(out, kind == KindJpeg ? 0xF01D : 0xF01E);
  Put32(out, static_cast<uint32_t>(image.size()) + BlipPrefix);
  out.append(BlipPrefix, '\0');
  out += image;
  return out;
}

// The 36 bytes of a picture entry (FBSE) for an image of a kind.
std::string FbseBody(uint32_t kind, size_t imageSize, uint32_t count, uint32_t offset) {
  std::string out;
  Put8(out, kind);
  Put8(out, kind);
  out.append(16, '\0');
  Put16(out, 0);
  // The size covers the whole picture record with its header: an image of 1000 bytes gives 1000 +
  // 8 + 17 = 1025.
  Put32(out, static_cast<uint32_t>(imageSize) + 8 + BlipPrefix);
  Put32(out, count);
  Put32(out, offset);
  Put32(out, 0);
  return out;
}

// Gives the fallback for a property that is not set, so callers never write the undefined marker
// into the file.
int32_t PropOr(const TShapeProps& props, int32_t id, int32_t fallback) {
  const int32_t v = props.GetProp(id);
  return v == ShapePropUndefined ? fallback : v;
}

uint32_t LockValue(const TShapeProps& props) {
  return PropOr(props, spLockAspectRatio, 0) > 0 ? 0x00E10080 : 0x00E10000;
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// Gives each level that has a picture bullet its index in PictureBullets. The map is keyed by the
// level's address, so the lists must not move their levels while it is in use. It has to run
// before the bullets are written as inline pictures, because it sets the flag that hides them.
void NumberPictureBullets(TWordWriteContext& c) {
  for (TAutoList* list : c.Lists) {
    const int levels = list->IsSimple() ? 1 : ListLevelCount;
    for (int l = 0; l < levels; ++l) {
      const TListLevel& level = list->Levels[l];
      TShape* shape = level.Picture ? TShape::FromHandle(level.Picture->Shape) : nullptr;
      if (!shape) continue;
      c.PictureBulletNumbers[&level] = static_cast<int32_t>(c.PictureBullets.size());
      shape->Flags |= PictureBulletShapeFlag;
      c.PictureBullets.push_back(shape);
    }
  }
}

// Builds the picture's whole entry for the data stream: a 68-byte description, the shape container
// and, except for a horizontal rule, a picture entry with the image inside it. The length at the
// front is filled in last, when everything has been appended.
std::string BuildInlinePictureRecord(TShape& shape, uint32_t shapeId) {
  const TShapeProps& props = shape.Props;
  const bool rule = shape.IsHorizontalRule();
  const bool fit = props.UniformScaleFlag != 0 && props.UniformScale != 0;
  std::string picf(68, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(picf.data());
  Set16(bytes + 4, 68);
  // With 100 here the reader looks for drawing records behind the description; 1 to 8 would
  // announce a metafile.
  Set16(bytes + 6, 100);
  double factor = 1;
  int32_t goalX = 0, goalY = 0, scaleX = props.ScaleX, scaleY = props.ScaleY;
  if (rule) {
    goalX = props.PictureWidth;
    const int32_t height = PropOr(props, spHeightHR, 0);
    // A rule without a usable height gets 30.
    goalY = height >= 2 && height <= MaxGoal ? height : 30;
  } else {
    const int32_t larger = std::max(props.PictureWidth, props.PictureHeight);
    // Both sides shrink by one factor and the scale grows by its inverse, so the shown size stays
    // the same. A width of 63360 gives the factor 0.5: the goal becomes 31680 and a scale of 100
    // is written as 100 * 10 / 0.5 = 2000, which is 200 percent.
    if (larger > MaxGoal) factor = double(MaxGoal) / larger;
    goalX = RoundEven(props.PictureWidth * factor);
    goalY = RoundEven(props.PictureHeight * factor);
    if (fit) scaleX = scaleY = props.UniformScale;
  }
  Set16(bytes + 28, static_cast<uint32_t>(goalX));
  Set16(bytes + 30, static_cast<uint32_t>(goalY));
  // Scales are stored in tenths of a percent, so 100 percent is written as 1000.
  Set16(bytes + 32, static_cast<uint32_t>(RoundEven(scaleX * 10 / factor)));
  Set16(bytes + 34, static_cast<uint32_t>(RoundEven(scaleY * 10 / factor)));
  bytes[44] = fit ? 1 : 0;

  // The shape and its properties.
  TEscherRecord shapeRecord(0x000F, ertSpContainer);
  TEscherRecord* fsp = shapeRecord.AddChild(static_cast<uint16_t>(2 | (rule ? 1 : ShapeTypePictureFrame) << 4), ertSp);
  Put32(fsp->Body, shapeId);
  Put32(fsp->Body, 0x0A00);
  TEscherRecord* primary = shapeRecord.AddChild(3, ertOpt);
  // Collected apart from the tree and attached only when something was put in, so an ordinary
  // picture carries no empty tertiary table.
  TEscherRecord tertiary(3, ertTertiaryOpt);
  if (!rule) {
    primary->AddProperty(0x007F, LockValue(props));
    // Picture number 1 is the single entry written behind this shape, not one in the document's
    // picture store.
    primary->AddProperty(0x4104, 1);
    primary->AddProperty(0x01FF, 0x00080000);
  }
  for (const auto& [id, value] : props.Pairs()) {
    if (id == spFillColor) primary->AddProperty(static_cast<uint16_t>(id), static_cast<uint32_t>(value));
    if (id >= spPctHR && id <= spWidthHR) tertiary.AddProperty(static_cast<uint16_t>(id), static_cast<uint32_t>(value));
  }
  if (rule) {
    primary->AddProperty(0x01BF, 0x00100010);
    primary->AddProperty(0x01FF, 0x00080000);
    tertiary.AddProperty(0x03BF, 0x38003800);
  }
  if (!tertiary.Body.empty()) {
    TEscherRecord* t = shapeRecord.AddChild(tertiary.VersionAndInstance, ertTertiaryOpt);
    t->Body = tertiary.Body;
  }
  TEscherRecord* anchor = shapeRecord.AddChild(0, ertClientAnchor);
  Put32(anchor->Body, rule ? 0x80000000u : 0);
  std::string records;
  shapeRecord.Write(records);
  if (!rule) {
    uint32_t kind = KindPng;
    const std::string image = PictureData(shape, kind);
    std::string entry;
    // The entry's header is put together by hand because the entry follows the shape container as
    // a sibling. Its length counts the 36 bytes of the entry and the complete picture record: 36 +
    // 8 + 17 + 1000 = 1061 for an image of 1000 bytes. Count and offset are 0, since the picture
    // lies right here and not in the document stream.
    Put16(entry, 2 | kind << 4);
    Put16(entry, ertBse);
    Put32(entry, static_cast<uint32_t>(image.size()) + FbseSize + 8 + BlipPrefix);
    entry += FbseBody(kind, image.size(), 0, 0);
    entry += BlipRecord(image, kind);
    records += entry;
  }
  picf += records;
  // The length includes the description itself. The pointer is taken anew because appending may
  // have moved the string's memory.
  Set32(reinterpret_cast<uint8_t*>(picf.data()), static_cast<uint32_t>(picf.size()));
  return picf;
}

// Writes the picture's character with a run of its own. The pending run is flushed first, or the
// text before it would take on the picture's properties. The data offset is noted before the
// record is appended, so it points at the record's start.
void WriteInlinePicture(TWordWriteContext& c, TShape& shape) {
  FlushCharRun(c);
  const uint32_t at = static_cast<uint32_t>(c.Data.size());
  WriteChar(c, 1);
  std::string sprms;
  // The character's properties are the record's location in the data stream and the mark of a
  // special character; a picture bullet is hidden as well.
  Put16(sprms, 0x6A03);
  Put32(sprms, at);
  Put16(sprms, 0x0855);
  Put8(sprms, 1);
  if (shape.Flags & PictureBulletShapeFlag) {
    Put16(sprms, 0x083C);
    Put8(sprms, 1);
  }
  AddCharRunWith(c, c.Running, sprms);
  c.Data += BuildInlinePictureRecord(shape, FirstInlineShapeId + c.InlinePictures++);
  SetHasPicture(c);
}

// Writes the anchor character of a floating picture and notes its position, shape and anchor
// record for WriteDrawings and WriteShapeAnchors. Story 3 goes to the header drawing and every
// other story to the main one.
void WriteShapeAnchor(TWordWriteContext& c, TShape& shape) {
  const int drawing = c.Story == 3 ? 1 : 0;
  TWordWriteContext::TDrawing& d = c.Drawings[drawing];
  // Taken before the character is written, so that it names the anchor itself, counted from the
  // start of its story.
  d.AnchorCps.push_back(static_cast<uint32_t>(CurrentCp(c) - c.StoryStart));
  FlushCharRun(c);
  WriteChar(c, 8);
  std::string special;
  Put16(special, 0x0855);
  Put8(special, 1);
  AddCharRunWith(c, c.Running, special);
  d.Shapes.push_back(&shape);
  // The size already counts this shape, so the first gets 1026 in the main text, behind the
  // group's 1024 and the background's 1025, and 2049 in the headers, behind the group's 2048.
  const uint32_t id = static_cast<uint32_t>(d.Shapes.size()) + (drawing == 0 ? 1025 : 2048);
  c.ShapeIds[&shape] = id;
  const TShapeProps& props = shape.Props;
  TRect r = props.Position;
  // One unset edge is enough to drop the whole position. The picture then lies at the origin in
  // its scaled size: a width of 2880 at 50 percent gives a right edge of 1440.
  if (r.Left == INT32_MIN || r.Top == INT32_MIN || r.Right == INT32_MIN || r.Bottom == INT32_MIN)
    r = {0, 0, props.PictureWidth * props.ScaleX / 100, props.PictureHeight * props.ScaleY / 100};
  std::string spa;
  Put32(spa, id);
  Put32(spa, static_cast<uint32_t>(r.Left));
  Put32(spa, static_cast<uint32_t>(r.Top));
  Put32(spa, static_cast<uint32_t>(r.Right));
  Put32(spa, static_cast<uint32_t>(r.Bottom));
  // Bits 1 and 2 hold the horizontal reference, 3 and 4 the vertical one, 5 to 8 the wrap kind, 9
  // to 12 the wrap side and 14 the place behind the text. References of 2 and 2 with wrap kind 3
  // and side 0 give 4 + 16 + 96 = 116.
  const uint32_t flags = (PropOr(props, spPosRelH, 0) & 3) << 1 | (PropOr(props, spPosRelV, 0) & 3) << 3 |
                         (props.WrapKind & 15) << 5 | (props.WrapSide & 15) << 9 |
                         (PropOr(props, spBehindDocument, 0) > 0 ? 1u : 0u) << 14;
  Put16(spa, flags);
  // The anchor record is 26 bytes: the text-box count (none) ends it.
  Put32(spa, 0);
  d.Spas.push_back(spa);
  SetHasPicture(c);
}

// Writes the drawing group with its picture store to the table stream, then one drawing for the
// main text and one for the headers if they have shapes. All anchors must have been written
// before, since the counts and ids come from them. The pictures themselves are appended to the
// document stream on the way.
void WriteDrawings(TWordWriteContext& c) {
  std::vector<TShape*>& main = c.Drawings[0].Shapes;
  std::vector<TShape*>& header = c.Drawings[1].Shapes;
  if (main.empty() && header.empty()) return;
  // Shapes are stored from back to front, and equal depths keep their text order. Sorting cannot
  // disturb the anchors, because the ids were fixed in ShapeIds beforehand; the picture numbers
  // are given out only after it.
  for (std::vector<TShape*>* shapes : {&main, &header})
    std::stable_sort(shapes->begin(), shapes->end(),
                     [](const TShape* a, const TShape* b) { return a->Props.ZOrder < b->Props.ZOrder; });
  const uint32_t h = header.empty() ? 0 : 1;
  const uint32_t m = static_cast<uint32_t>(main.size()), k = static_cast<uint32_t>(header.size());

  TEscherRecord group(0x000F, ertDggContainer);
  TEscherRecord* dgg = group.AddChild(0, ertDgg);
  // With 3 main and 2 header shapes the counts are 3, then 3 + 1 + 1 + 2 = 7 shapes including a
  // group for each drawing, then 2 drawings. The pairs after them give a drawing's number and its
  // used ids: the main text has two beyond its shapes, for group and background, the headers one.
  // The headers' drawing takes number 1 when present, which moves the main text's to 2.
  Put32(dgg->Body, 0x1000);
  Put32(dgg->Body, 2 + h);
  Put32(dgg->Body, m + 1 + h + k);
  Put32(dgg->Body, 1 + h);
  Put32(dgg->Body, 1 + h);
  Put32(dgg->Body, m + 2);
  if (h) {
    Put32(dgg->Body, 1);
    Put32(dgg->Body, k + 1);
  }
  // The picture store: the entries here, the pictures after the text.
  TEscherRecord* store = group.AddChild(static_cast<uint16_t>((m + k) << 4 | 0xF), ertBStoreContainer);
  for (const std::vector<TShape*>* shapes : {&main, &header})
    for (TShape* shape : *shapes) {
      // A shape without picture bytes still gets an entry, so an entry's place in the store always
      // matches the number its shape refers to.
      uint32_t kind = KindPng;
      const std::string image = PictureData(*shape, kind);
      TEscherRecord* entry = store->AddChild(static_cast<uint16_t>(2 | kind << 4), ertBse);
      // The offset is the stream's size before the picture is appended, so it points at the
      // picture record's header.
      entry->Body = FbseBody(kind, image.size(), 1, static_cast<uint32_t>(c.Main.size()));
      c.Main += BlipRecord(image, kind);
    }

  std::string& t = c.Table;
  // The group and its drawings lie together from here on, and one offset and length in the file
  // header covers them all.
  const uint32_t start = static_cast<uint32_t>(t.size());
  group.Write(t);
  for (int drawing = 0; drawing < 2; ++drawing) {
    const std::vector<TShape*>& shapes = drawing == 0 ? main : header;
    if (drawing == 1 && !h) break;
    TEscherRecord container(0x000F, ertDgContainer);
    // These drawing numbers must agree with those in the group's table above.
    TEscherRecord* fdg = container.AddChild(static_cast<uint16_t>((drawing == 0 ? 1 + h : 1) << 4), ertDg);
    Put32(fdg->Body, static_cast<uint32_t>(shapes.size()) + 1);
    // The last id in use: three main shapes have 1026 to 1028, and 3 + 1025 is 1028.
    Put32(fdg->Body, drawing == 0 ? m + 1025 : k + 2048);
    TEscherRecord* spgr = container.AddChild(0x000F, ertSpgrContainer);
    // The group's own shape has to be the first child of the group container, as that is how a
    // reader recognises it.
    TEscherRecord* groupShape = spgr->AddChild(0x000F, ertSpContainer);
    groupShape->AddChild(1, ertSpgr)->Body.assign(16, '\0');
    TEscherRecord* groupFsp = groupShape->AddChild(2, ertSp);
    Put32(groupFsp->Body, drawing == 0 ? 1024 : 2048);
    Put32(groupFsp->Body, 5);
    for (size_t n = 0; n < shapes.size(); ++n) {
      TShape& shape = *shapes[n];
      const TShapeProps& props = shape.Props;
      TEscherRecord* sp = spgr->AddChild(0x000F, ertSpContainer);
      TEscherRecord* fsp = sp->AddChild(static_cast<uint16_t>(2 | ShapeTypePictureFrame << 4), ertSp);
      Put32(fsp->Body, c.ShapeIds[&shape]);
      Put32(fsp->Body, 0x0A00);
      TEscherRecord* opt = sp->AddChild(3, ertOpt);
      opt->AddProperty(0x007F, LockValue(props));
      // Picture numbers start at 1 and run on from the main text into the headers, like the store.
      // After 3 main pictures the first header shape gets 1 * 3 + 0 + 1 = 4.
      opt->AddProperty(0x4104, static_cast<uint32_t>(drawing) * m + static_cast<uint32_t>(n) + 1);
      opt->AddProperty(0x0106, 2);
      // The wrap polygon: its first vertex repeated at its end.
      std::vector<TWrapPoint> polygon;
      if (props.HasWrapPolygon()) {
        polygon = props.WrapPolygon;
        polygon.push_back(polygon.front());
      }
      bool polygonWritten = polygon.empty();
      auto writePolygonProperty = [&] {
        // The value of this property is the byte length of its data, a 6-byte array header and 8
        // bytes for each vertex. Four vertices become five when closed, which gives 46.
        opt->AddProperty(0x8383, static_cast<uint32_t>(polygon.size() * 8 + 6));
        polygonWritten = true;
      };
      for (const auto& [id, value] : props.Pairs()) {
        // Ids up to 262 are left out because the picture's own properties, of which 0x0106 is the
        // last, were written above. The polygon's vertices are not a plain value and go through
        // writePolygonProperty.
        if (id <= 262 || id == spLayoutInCell || id == spBehindDocument || id == spWrapPolygonVertices) continue;
        // Puts the polygon's entry before the first property with a higher id.
        if (!polygonWritten && id > spWrapPolygonVertices) writePolygonProperty();
        opt->AddProperty(static_cast<uint16_t>(id), static_cast<uint32_t>(value));
      }
      // Reached with the polygon still open when no property had a higher id.
      if (!polygonWritten) writePolygonProperty();
      const bool behind = PropOr(props, spBehindDocument, 0) > 0;
      opt->AddProperty(0x03BF, props.WrapKind == wkNone && !behind ? 0x00600000 : 0x00200020);
      // The vertices follow the complete property table, so every property has to be added before
      // this point. The array header gives the vertex count twice and then the size of one vertex,
      // 8 bytes.
      if (!polygon.empty()) {
        Put16(opt->Body, static_cast<uint32_t>(polygon.size()));
        Put16(opt->Body, static_cast<uint32_t>(polygon.size()));
        Put16(opt->Body, 8);
        for (const TWrapPoint& point : polygon) {
          Put32(opt->Body, static_cast<uint32_t>(point.X));
          Put32(opt->Body, static_cast<uint32_t>(point.Y));
        }
      }
      Put32(sp->AddChild(2, ertClientAnchor)->Body, 0);
      Put32(sp->AddChild(2, ertClientData)->Body, 1);
    }
    // Only the main text's drawing has a background, and its fixed id 1025 is why the shapes there
    // begin at 1026.
    if (drawing == 0) {
      // The background shape follows the group.
      TEscherRecord* background = container.AddChild(0x000F, ertSpContainer);
      TEscherRecord* fsp = background->AddChild(2 | 1 << 4, ertSp);
      Put32(fsp->Body, 1025);
      Put32(fsp->Body, 0x0E00);
      TEscherRecord* opt = background->AddChild(3, ertOpt);
      opt->AddProperty(0x01BF, 0x00100000);
      opt->AddProperty(0x01CB, 0);
      opt->AddProperty(0x01FF, 0x00080000);
      opt->AddProperty(0x0304, 9);
      opt->AddProperty(0x033F, 0x00010001);
      Put32(background->AddChild(2, ertClientData)->Body, 1);
    }
    // A single byte before each drawing tells its story, 0 for the main text and 1 for the
    // headers.
    Put8(t, static_cast<uint32_t>(drawing));
    container.Write(t);
  }
  c.SetPair(fpDggInfo, start, static_cast<uint32_t>(t.size()) - start);
}

// Writes the anchors of each story as a plex: all positions, a closing position, then the records
// in the same order. Two anchors take 3 * 4 + 2 * 26 = 64 bytes. It belongs after the last of the
// text, since the closing position is the current end. A story without anchors gets no table and
// its header entry is left alone.
void WriteShapeAnchors(TWordWriteContext& c) {
  const uint32_t total = static_cast<uint32_t>(CurrentCp(c));
  for (const int drawing : {1, 0}) {
    const TWordWriteContext::TDrawing& d = c.Drawings[drawing];
    if (d.AnchorCps.empty()) continue;
    std::string& t = c.Table;
    const uint32_t at = static_cast<uint32_t>(t.size());
    for (const uint32_t cp : d.AnchorCps) Put32(t, cp);
    Put32(t, total);
    for (const std::string& spa : d.Spas) t += spa;
    c.SetPair(drawing == 1 ? fpPlcSpaHdr : fpPlcSpaMom, at, static_cast<uint32_t>(t.size()) - at);
  }
}

}  // namespace wordwrite
