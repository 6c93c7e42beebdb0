/*
 * Turns a clip into one bitmap and shows it in a modal window. A picture file is read directly;
 * any other file goes through a local TDocPreviewer, which loads it, has its fields updated and
 * renders it.
 */
#include "ui/docwindow/preview/ClipPreview.h"

#include "document/editing/clipboard/Paste.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/preview/DocPreviewer.h"
#include "ui/docwindow/preview/ImagePreviewForm.h"

namespace {
constexpr int32_t kDetectFormat = 7;
}  // namespace

bool ShowClipPreview(const std::string& path) {
  if (path.empty()) return false;
  if (IsPictureFile(path)) {
    TBitmap picture;
    if (!ReadClipPicture(path, picture) || picture.Empty()) return false;
    ShowPictureWindow(picture, path, true);
    return true;
  }
  TDocPreviewer previewer;
  if (!previewer.LoadFile(path, kDetectFormat) || !previewer.Doc()) return false;
  TDoc& doc = *previewer.Doc();
  TTextRange range{};
  DocText(doc).GetMainTextRange(range);
  // This has to come before Render, because the window shows a finished bitmap that later field
  // changes would not reach.
  UpdateFields(doc, nullptr, &range, UpdatableFieldTypes());
  TBitmap page;
  previewer.Render(page, false);
  if (page.Empty()) return false;
  ShowPictureWindow(page, std::string(), false);
  return true;
}
