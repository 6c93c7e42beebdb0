/*
 * Fills a menu with pictures of the table documents in the clip library's Tables folder, followed
 * by the commands to edit them or see more. FillTableTemplates lists the files, renders previews
 * only when the list differs from the cached one, and turns each preview into a normal and a
 * highlighted picture. It then adds as many items as TableTemplatesThatFit allows. The cache is
 * shared by all calls and its two lists run in step by index. With no files the menu gets nothing,
 * not even the commands.
 */
#include "ui/commands/toolbars/TableTemplateMenu.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/docwindow/preview/DocPreviewer.h"

namespace {

// The preview of a table, pixels at 96 dpi: its width, its tallest height
// and the rows that fade out at the bottom of a cut preview.
constexpr int32_t kPreviewWidth = 250, kPreviewHeight = 100, kFadeRows = 40;
// The border around the preview and the caption.
constexpr int32_t kPad = 4;

// Folds ASCII letters only; other bytes pass unchanged, so UTF-8 names stay intact and the result
// does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

bool IsTableFile(const std::string& path) {
  const std::string name = Lower(FileNameOf(path));
  // The name must be longer than the extension, so a file called just ".rtf" is not a template.
  for (const std::string_view ext : {".rtf", ".doc", ".docx"})
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return true;
  return false;
}

std::string NameWithoutExtension(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "Plan.v2.docx" gives "Plan.v2". A name whose only dot comes
  // first is kept whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Mixes one 8-bit colour channel, picked by shift, in a straight line. From 100 to 200 at step 10
// of 40 it gives 125, and at the last step exactly the target. The channels are signed here
// because the difference can be negative; steps must not be zero.
uint8_t Blend(uint32_t from, uint32_t to, int shift, int32_t step, int32_t steps) {
  const int32_t a = static_cast<int32_t>((from >> shift) & 0xFF), b = static_cast<int32_t>((to >> shift) & 0xFF);
  return static_cast<uint8_t>(a + (b - a) * step / steps);
}

// The preview of the file: its content reflowed to the preview width, as
// tall as the content up to the tallest height; a cut preview fades into
// the background at the bottom.  Null when the file cannot be read.
std::shared_ptr<TBitmap> RenderTablePreview(const std::string& path) {
  TDocPreviewer previewer;
  if (!previewer.LoadFile(path, 7)) return nullptr;
  auto preview = std::make_shared<TBitmap>(1, 1);
  const int32_t tallest = ScaleByDpi(kPreviewHeight);
  previewer.RenderReflowed(*preview, ScaleByDpi(kPreviewWidth), tallest);
  previewer.Close();
  // Reaching the height limit is the sign that the content was cut; a shorter preview is left as
  // rendered.
  if (preview->Height() >= tallest) {
    const uint32_t background = InterfaceColors.Surface & 0xFFFFFF;
    const int32_t rows = std::min(preview->Height(), ScaleByDpi(kFadeRows));
    for (int32_t i = 1; i <= rows; ++i) {
      uint32_t* line = preview->ScanLine(preview->Height() - rows + i - 1);
      for (int32_t x = 0; x < preview->Width(); ++x) {
        const uint32_t p = line[x] & 0xFFFFFF;
        // The top byte of the pixel is kept; only the three colour channels are mixed.
        line[x] = (line[x] & 0xFF000000) | Blend(p, background, 0, i, rows) |
                  uint32_t(Blend(p, background, 8, i, rows)) << 8 | uint32_t(Blend(p, background, 16, i, rows)) << 16;
      }
    }
  }
  return preview;
}

// Files[i] belongs to Previews[i], so both lists must change together. A file that could not be
// read has a null preview, which also keeps it from being tried again until the list changes.
struct TCache {
  std::vector<TTableTemplateFile> Files;
  std::vector<std::shared_ptr<TBitmap>> Previews;
};

TCache& Cache() {
  static TCache cache;
  return cache;
}

// The item's picture: the preview on the background with the caption
// under it, framed.
std::shared_ptr<const TBitmap> ItemPicture(const TBitmap* preview, const std::string& caption, bool highlighted) {
  const int32_t pad = ScaleByDpi(kPad);
  const int32_t width = ScaleByDpi(kPreviewWidth) + 2 * pad;
  // The one-pixel bitmap provides a canvas to measure the text with, since the final height
  // depends on it.
  auto picture = std::make_shared<TBitmap>(1, 1);
  TCanvas& c = picture->Canvas();
  c.Font = TFontSpec{};
  const int32_t text = c.TextHeight("Xg");
  // Without a preview the item keeps a blank area of half the tallest height, 50 pixels at 96 dpi,
  // above its caption.
  const int32_t previewHeight = preview ? preview->Height() : ScaleByDpi(kPreviewHeight) / 2;
  picture->SetSize(width, pad + previewHeight + pad + text + pad);
  TCanvas& canvas = picture->Canvas();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = InterfaceColors.Surface;
  canvas.FillRect({0, 0, picture->Width(), picture->Height()});
  if (preview) canvas.Draw(pad, pad, *preview);
  canvas.Font = TFontSpec{};
  canvas.Font.Color = InterfaceColors.Text;
  canvas.Brush.Style = TBrushStyle::bsClear;
  const int32_t captionWidth = canvas.TextWidth(caption);
  // The caption is centred, but one that is too wide starts at the left border so that its
  // beginning stays readable.
  canvas.TextOut(std::max(pad, (width - captionWidth) / 2), pad + previewHeight + pad, caption);
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = highlighted ? InterfaceColors.Highlight : InterfaceColors.Frame;
  canvas.FrameRect({0, 0, picture->Width(), picture->Height()});
  // The highlight is a second frame inside the first. Both pictures keep the same size, so the
  // menu does not shift as the selection moves.
  if (highlighted) canvas.FrameRect({1, 1, picture->Width() - 1, picture->Height() - 1});
  return picture;
}

}  // namespace

std::vector<TTableTemplateFile> ListTableTemplates(const std::string& folder) {
  std::vector<TTableTemplateFile> files;
  if (folder.empty()) return files;
  // Both sides of the folder comparison below get a trailing separator, so the caller may pass the
  // folder with or without one.
  const std::string own = IncludeTrailingBackslash(folder);
  TStringList list;
  ListFiles(own, ".*", list);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& path = list[i];
    // Only the folder's own files, not those of its subfolders.
    if (path.empty() || path.back() == '/' || IncludeTrailingBackslash(FolderOf(path)) != own) continue;
    if (!IsTableFile(path)) continue;
    files.push_back({path, GetFileModifiedTime(path)});
  }
  // Names are ordered without regard to ASCII case; the stable sort leaves names that differ only
  // in case as they were listed.
  std::stable_sort(files.begin(), files.end(), [](const TTableTemplateFile& a, const TTableTemplateFile& b) {
    return Lower(FileNameOf(a.Path)) < Lower(FileNameOf(b.Path));
  });
  return files;
}

// Counts the places in a grid and keeps some for the commands. Items of 258 by 130 in a room of
// 1920 by 520 give 7 columns and 4 rows, so 28 places. With 27 files all are shown beside the edit
// command; with 28 files only 26 are, since two commands follow.
int32_t TableTemplatesThatFit(int32_t files, int32_t itemWidth, int32_t itemHeight, int32_t roomWidth,
                              int32_t roomHeight) {
  if (files <= 0) return 0;
  // Rows stay between 1 and 12, and an item height of zero counts as 12 rows, which also avoids
  // the division.
  const int32_t rows = std::clamp(itemHeight > 0 ? roomHeight / itemHeight : 12, 1, 12);
  const int32_t columns = std::max(1, itemWidth > 0 ? roomWidth / itemWidth : 1);
  // The templates and "Edit Quick Tables..." share the columns.
  const int32_t room = rows * columns;
  if (files + 1 <= room) return files;
  // "More..." takes one more place.
  return std::max(0, room - 2);
}

void FillTableTemplates(TMenu& menu, TDoc* doc) {
  TCache& cache = Cache();
  const std::vector<TTableTemplateFile> files = ListTableTemplates(GetClipLibrary().RootPath() + "Tables/");
  if (files.empty()) {
    FreeTableTemplatePreviews();
    return;
  }
  if (files != cache.Files) {
    cache.Files = files;
    cache.Previews.clear();
    for (const TTableTemplateFile& file : files) cache.Previews.push_back(RenderTablePreview(file.Path));
  }
  // The framed pictures are composed at every fill, while the slower reading and rendering of
  // documents is left to the cache.
  std::vector<std::shared_ptr<const TBitmap>> pictures, highlighted;
  int32_t itemWidth = 0, itemHeight = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string caption = NameWithoutExtension(files[i].Path);
    pictures.push_back(ItemPicture(cache.Previews[i].get(), caption, false));
    highlighted.push_back(ItemPicture(cache.Previews[i].get(), caption, true));
    itemWidth = std::max(itemWidth, pictures.back()->Width());
    itemHeight = std::max(itemHeight, pictures.back()->Height());
  }
  const TRect area = GetMonitorWorkArea(nullptr);
  // The menu opens above or below its button: at least half the height.
  const int32_t shown = TableTemplatesThatFit(static_cast<int32_t>(files.size()), itemWidth, itemHeight,
                                              area.Right - area.Left, (area.Bottom - area.Top) / 2);
  for (int32_t i = 0; i < shown; ++i) {
    const std::string path = files[static_cast<size_t>(i)].Path;
    auto item = std::make_unique<TMenuItem>(menu.Kind());
    item->SetCaption(EscapeMenuCaption(NameWithoutExtension(path)));
    // Template tags run -1, -2 and so on, so none of them is 0.
    item->Tag = -(i + 1);
    item->Picture = pictures[static_cast<size_t>(i)];
    item->HighlightedPicture = highlighted[static_cast<size_t>(i)];
    item->SetEnabled(doc != nullptr);
    // The handler holds its own copy of the path, because the file list is gone by the time the
    // item is clicked.
    item->OnClick = [path](TMenuItem*) {
      // Insert Clip inserts the selected clip: the template is that clip
      // while the command runs.
      const std::string kept = SelectedClip();
      SetSelectedClip(path);
      CommandCalls().Execute(cmdInsertClip);
      SetSelectedClip(kept);
    };
    menu.Items()->Add(std::move(item));
  }
  // Both commands carry the same tag and differ only in caption and default mark.
  auto addCommand = [&](const std::string& caption, bool isDefault) {
    auto item = std::make_unique<TMenuItem>(menu.Kind());
    item->SetCaption(caption);
    item->Tag = cmdQuickTables;
    item->SetDefault(isDefault);
    menu.Items()->Add(std::move(item));
  };
  addCommand(Txt(txtEditQuickTables), true);
  if (shown < static_cast<int32_t>(files.size())) addCommand(Txt(txtMoreTableTemplates), false);
}

// Empties both lists together, so the next fill that finds files renders them again. Items already
// in a menu share ownership of their own pictures and are not affected.
void FreeTableTemplatePreviews() {
  Cache().Files.clear();
  Cache().Previews.clear();
}
