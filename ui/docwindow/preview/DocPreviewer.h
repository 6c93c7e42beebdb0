// Small previews of document files: a file is loaded into a private
// document with a window that is never shown, and its first page (or the
// whole layout, or its text reflowed to a width) is painted into a caller's
// bitmap.
#pragma once
#include <cstdint>
#include <string>

class TBitmap;
class TDoc;

class TDocPreviewer {
 public:
  TDocPreviewer() = default;
  ~TDocPreviewer();
  TDocPreviewer(const TDocPreviewer&) = delete;
  TDocPreviewer& operator=(const TDocPreviewer&) = delete;

  // Loads the file (format above 6: detect) in place of the document loaded
  // before; false, and nothing loaded, when it cannot be read.
  bool LoadFile(const std::string& path, int32_t format);
  // Starts a new blank document in print layout in place of the one loaded
  // before, for the caller to fill and then render.
  TDoc& NewDocument();
  // Paints the document: with fit the whole first page at the zoom that
  // fits it into the bitmap as it is; without, at 100 % into the bitmap
  // grown to at least the screen and the first page with its margin.
  void Render(TBitmap& bitmap, bool fit);
  // Paints the first page zoomed so that it fills the width, into the
  // bitmap made that wide and as tall as the page.
  void RenderToWidth(TBitmap& bitmap, int32_t width);
  // The readable preview: the text reflowed to the width as one long draft
  // page without margins (pictures no wider than the text), painted at
  // 100 % from the top into the bitmap made that wide and as tall as the
  // text, at most maxHeight pixels.
  void RenderReflowed(TBitmap& bitmap, int32_t width, int32_t maxHeight);
  // Frees the loaded document.
  void Close();

  bool Loaded() const { return FLoaded; }
  TDoc* Doc() const { return FDoc; }

 private:
  TDoc* FDoc = nullptr;
  bool FLoaded = false;
};
