/*
 * Gives controls their pointer shape by number: numbers below 10 become Qt's stock shapes, the
 * others are looked up as text resources, parsed into cells, turned into an image and set as a
 * custom QCursor. Finished cursors are kept in one map shared by all controls, so setting a shape
 * again at the same scale needs no parsing. The same parsed cells can also be painted straight
 * onto a canvas, which bypasses that map.
 */
#include "platform/controls/Cursors.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>

#include "platform/base/Resources.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/qt/Host.h"

namespace {

constexpr int32_t kMaxCells = 64;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Takes one unsigned number off the front of s and leaves the rest, so calls can follow each
// other: "12 7" gives 12 and leaves " 7". At most four digits are read, which rules out overflow;
// a fifth digit, a sign or a letter is then no separator and makes the read fail.
bool ReadNumber(std::string_view& s, int32_t& value) {
  s = Trim(s);
  size_t n = 0;
  value = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9' && n < 4) value = value * 10 + (s[n++] - '0');
  if (n == 0 || (n < s.size() && s[n] != ' ' && s[n] != '\t')) return false;
  s.remove_prefix(n);
  return true;
}

QImage PictureImage(const TCursorPicture& p, int32_t scale) {
  QImage image(p.Width, p.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < p.Height; ++y)
    for (int32_t x = 0; x < p.Width; ++x) {
      const uint8_t c = p.Cells[static_cast<size_t>(y * p.Width + x)];
      image.setPixel(x, y, c == 1 ? 0xff000000u : c == 2 ? 0xffffffffu : 0u);
    }
  if (scale == 100) return image;
  const int32_t w = std::max(1, p.Width * scale / 100), h = std::max(1, p.Height * scale / 100);
  // scaled() samples the nearest pixel by default, so the resized picture keeps hard edges and
  // gains no blended colours; 32 cells at 150 become 48 pixels.
  return image.scaled(w, h);
}

Qt::CursorShape DesktopShape(int32_t id) {
  switch (id) {
    case 2: return Qt::SizeBDiagCursor;
    case 3: return Qt::SizeVerCursor;
    case 4: return Qt::SizeFDiagCursor;
    case 5: return Qt::SizeHorCursor;
    case 6: return Qt::WaitCursor;
    case 7: return Qt::ForbiddenCursor;
    case 8: return Qt::PointingHandCursor;
    case 9: return Qt::IBeamCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

bool ParseCursorPicture(std::string_view text, TCursorPicture& picture) {
  picture = TCursorPicture{};
  bool hot = false;
  std::vector<std::string_view> rows;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.rfind("hotspot", 0) == 0) {
      line.remove_prefix(7);
      if (hot || !ReadNumber(line, picture.HotX) || !ReadNumber(line, picture.HotY) || !Trim(line).empty())
        return false;
      hot = true;
      continue;
    }
    if (line.find_first_not_of(".Xo") != std::string_view::npos) return false;
    // Equal widths give Cells exactly Width * Height entries, which the row * Width + column
    // indexing elsewhere relies on.
    if (!rows.empty() && line.size() != rows.front().size()) return false;
    rows.push_back(line);
    if (static_cast<int32_t>(rows.size()) > kMaxCells || static_cast<int32_t>(line.size()) > kMaxCells) return false;
  }
  if (!hot || rows.empty()) return false;
  picture.Width = static_cast<int32_t>(rows.front().size());
  picture.Height = static_cast<int32_t>(rows.size());
  // Cells count from 0, so a picture 16 wide takes a HotX of 0 to 15; ReadNumber has already
  // refused negatives.
  if (picture.HotX >= picture.Width || picture.HotY >= picture.Height) return false;
  for (std::string_view row : rows)
    for (char c : row) picture.Cells.push_back(c == 'X' ? 1 : c == 'o' ? 2 : 0);
  return true;
}

bool FindCursorPicture(int32_t id, TCursorPicture& picture) {
  const TResourceData data = FindResource("CURSOR", std::to_string(id));
  if (!data) return false;
  return ParseCursorPicture(std::string_view(reinterpret_cast<const char*>(data.Data), data.Size), picture);
}

void SetControlCursorId(TControl& control, int32_t id, int32_t scale) {
  QWidget* widget = WidgetOf(&control);
  if (!widget) return;
  if (id < 10) {
    widget->setCursor(DesktopShape(id));
    return;
  }
  // Made once for each picture and scale.
  static std::map<std::pair<int32_t, int32_t>, QCursor> made;
  const auto key = std::make_pair(id, scale);
  auto it = made.find(key);
  if (it == made.end()) {
    TCursorPicture picture;
    // A failed lookup is not stored, so it is tried again on the next call.
    if (!FindCursorPicture(id, picture)) {
      widget->setCursor(Qt::ArrowCursor);
      return;
    }
    const QPixmap pixmap = QPixmap::fromImage(PictureImage(picture, scale));
    it = made.emplace(key, QCursor(pixmap, picture.HotX * scale / 100, picture.HotY * scale / 100)).first;
  }
  widget->setCursor(it->second);
}

void SetControlCursorHidden(TControl& control, bool hidden) {
  QWidget* widget = WidgetOf(&control);
  if (!widget) return;
  if (hidden)
    widget->setCursor(Qt::BlankCursor);
  else
    widget->unsetCursor();
}

// cursor() of a widget without a shape of its own reports its parent's, so the attribute is tested
// first: a blank pointer set on the parent does not count here.
bool ControlCursorHidden(TControl& control) {
  QWidget* widget = WidgetOf(&control);
  return widget && widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::BlankCursor;
}

void DrawCursorPicture(TCanvas& canvas, int32_t id, int32_t x, int32_t y, int32_t scale) {
  TCursorPicture picture;
  if (!FindCursorPicture(id, picture)) return;
  const int32_t cell = std::max(1, scale);
  for (int32_t row = 0; row < picture.Height; ++row)
    for (int32_t col = 0; col < picture.Width; ++col) {
      const uint8_t c = picture.Cells[static_cast<size_t>(row * picture.Width + col)];
      if (!c) continue;
      canvas.Brush.Color = c == 1 ? 0x000000 : 0xffffff;
      canvas.Brush.Style = TBrushStyle::bsSolid;
      // Both edges are computed from the cell index instead of adding up a rounded cell size, so
      // neighbours meet without gaps: at scale 150 the first three columns span 0-1, 1-3 and 3-4.
      canvas.FillRect(
          TRect{x + col * cell / 100, y + row * cell / 100, x + (col + 1) * cell / 100, y + (row + 1) * cell / 100});
    }
}
