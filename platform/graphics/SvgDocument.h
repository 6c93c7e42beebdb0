// SVG documents drawn by the toolkit's SVG renderer.  Documents come from
// files the user opens, so nothing outside the document is ever loaded:
// before parsing, every reference to outside data (links to other files or
// addresses in href attributes and url(...) values, style-sheet
// instructions, the document type with its entities) is taken out, and
// only references inside the document ("#id") and embedded data ("data:")
// stay.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

class TBitmap;
class TCanvas;

// True when SVG documents can be drawn: the toolkit's renderer is part of
// the program.
bool SvgRendererAvailable();

// The bytes with the outside references removed; empty when they are not
// well-formed XML.
std::string RemoveSvgExternalReferences(std::string_view bytes);

class TSvgDocument {
 public:
  // Reads the root element (after RemoveSvgExternalReferences); nil when
  // the bytes are not well-formed XML with an "svg" root.
  static std::unique_ptr<TSvgDocument> Parse(std::string_view bytes);
  // A picture of the program's own resources, which holds no outside
  // references: the renderer reads it as written, without the cleaning
  // (half the work of a small picture).  A root without a view box takes
  // the way of Parse.  The root's attributes are not read.
  static std::unique_ptr<TSvgDocument> ParseProgramPicture(std::string_view bytes);
  // Hands the document to the renderer with the root's user size (px) as
  // its view box when it has none; false when the renderer cannot draw it
  // (another size may be tried).
  [[nodiscard]] bool Prepare(double userWidth, double userHeight);
  ~TSvgDocument();
  TSvgDocument(const TSvgDocument&) = delete;
  TSvgDocument& operator=(const TSvgDocument&) = delete;

  // The root element's attributes as written (empty when missing).
  std::string WidthAttribute, HeightAttribute, ViewBoxAttribute;

  // Draws the prepared document scaled into dest (pixels of the bitmap),
  // over what is there.
  void Render(TBitmap& target, const TRect& dest) const;
  // Draws it onto a print device's canvas as shapes, scaled into dest.
  void Render(TCanvas& device, const TRect& dest) const;

 private:
  TSvgDocument();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
