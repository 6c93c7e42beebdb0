/*
 * Asks the toolkit's current style and system fonts for pixel sizes and returns them by value.
 * Without an application object both queries hand back the defaults of their structures.
 */
#include "platform/system/DesktopMetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenuBar>
#include <QStyle>

namespace {

int32_t FontHeight(QFontDatabase::SystemFont which) {
  return QFontMetrics(QFontDatabase::systemFont(which)).height();
}

}  // namespace

TDesktopMetrics GetDesktopMetrics() {
  TDesktopMetrics m;
  if (!QApplication::instance()) return m;
  const QStyle* style = QApplication::style();
  // Without a style the scroll bar, check mark and caret sizes keep their defaults; the drag
  // distance does not depend on it.
  if (style) {
    m.VScrollWidth = m.HScrollHeight = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    m.CheckMarkWidth = style->pixelMetric(QStyle::PM_IndicatorWidth);
    m.CheckMarkHeight = style->pixelMetric(QStyle::PM_IndicatorHeight);
    m.CaretWidth = style->pixelMetric(QStyle::PM_TextCursorWidth);
  }
  m.DragWidth = m.DragHeight = QApplication::startDragDistance();
  return m;
}

TDesktopTextMetrics GetDesktopTextMetrics() {
  TDesktopTextMetrics m;
  if (!QApplication::instance()) return m;
  m.MenuFontHeight = FontHeight(QFontDatabase::GeneralFont);
  m.CaptionFontHeight = FontHeight(QFontDatabase::TitleFont);
  m.StatusFontHeight = FontHeight(QFontDatabase::SmallestReadableFont);
  m.MessageFontHeight = FontHeight(QFontDatabase::GeneralFont);
  // The bar is never shown; it gets one menu so that its size hint covers a text item.
  QMenuBar bar;
  bar.addMenu(QStringLiteral("File"));
  m.MenuBarHeight = bar.sizeHint().height();
  return m;
}
