/*
 * Answers questions about the desktop from fixed values or from Qt: colours are constants, font
 * and icon sizes scale with the primary screen's resolution, and monitor rectangles come from the
 * screen that shows a control's window. Both message boxes hand the message to the test script
 * first and open a modal Qt box only when the script gives no answer. The task bar edge is the one
 * piece of state kept here, written by the test setter and read by the getter.
 */
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "platform/testing/TestSeams.h"
#include "platform/qt/Host.h"
#include "platform/qt/QtGraphics.h"

// A value outside the enumeration falls out of the switch and gives 0, the same as BtnText.
TColor GetSysColor(TSysColor c) {
  switch (c) {
    case TSysColor::BtnFace: return 0xF0F0F0;
    case TSysColor::BtnShadow: return 0xA0A0A0;
    case TSysColor::BtnHighlight: return 0xFFFFFF;
    case TSysColor::BtnText: return 0x000000;
    case TSysColor::Window: return 0xFFFFFF;
    case TSysColor::WindowText: return 0x000000;
    case TSysColor::InfoBk: return 0xE1FFFF;
    case TSysColor::InfoText: return 0x000000;
    case TSysColor::Highlight: return 0xD77800;
    case TSysColor::HighlightText: return 0xFFFFFF;
    case TSysColor::WindowFrame: return 0x828790;
    case TSysColor::GrayText: return 0x6D6D6D;
  }
  return 0;
}

TFontSpec GetMessageFont() {
  TFontSpec f;
  f.Name = "DejaVu Sans";
  // Integer division cuts toward zero: -12 at 96 dpi, -15 at 120, and -12 again at 100 (-1200 /
  // 96).
  f.Height = -12 * GetScreenDpi() / 96;
  return f;
}

// A missing screen or a resolution that rounds to 0 or less gives 96, so sizes scaled by dpi / 96
// keep their base value.
int32_t GetScreenDpi() {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const int dpi = qRound(s->logicalDotsPerInch());
    if (dpi > 0) return dpi;
  }
  return 96;
}

int32_t GetSystemIconSize() { return 32 * GetScreenDpi() / 96; }

TBitmap GetSystemIcon(TSystemIcon icon, int32_t size) {
  TBitmap bmp(size, size);
  bmp.Fill(GetSysColor(TSysColor::BtnFace));
  // Nothing can be painted at such a size, so the style is not asked for an icon.
  if (size <= 0) return bmp;
  QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
  switch (icon) {
    case TSystemIcon::Warning: sp = QStyle::SP_MessageBoxWarning; break;
    case TSystemIcon::Error: sp = QStyle::SP_MessageBoxCritical; break;
    case TSystemIcon::Information: sp = QStyle::SP_MessageBoxInformation; break;
    case TSystemIcon::Question: sp = QStyle::SP_MessageBoxQuestion; break;
  }
  if (QStyle* style = QApplication::style()) {
    const QPixmap pm = style->standardIcon(sp).pixmap(size, size);
    // The icon is painted through img but bmp is returned, so this relies on img sharing bmp's
    // pixels. The painter is declared after img and therefore ends before it.
    QImage img = WrapBitmap(bmp);
    QPainter p(&img);
    // The icon may come smaller than asked for; drawing into the full rectangle stretches it to
    // size x size.
    p.drawPixmap(QRect(0, 0, size, size), pm);
  }
  return bmp;
}

namespace {

// The result is null when there is no control window with a screen and no primary screen either;
// callers must test it.
QScreen* ScreenOf(const TControl* control) {
  if (QWidget* w = WidgetOf(control))
    if (QScreen* s = w->window()->screen()) return s;
  return QGuiApplication::primaryScreen();
}

TRect FromQRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

TTaskbarEdge gTaskbarEdge = TTaskbarEdge::tbeNone;
bool gTaskbarOverride = false;

}  // namespace

TRect GetMonitorRect(const TControl* control) {
  QScreen* s = ScreenOf(control);
  // Without a screen a fixed 1024 x 768 area at the origin stands in, as in GetMonitorWorkArea.
  return s ? FromQRect(s->geometry()) : Bounds(0, 0, 1024, 768);
}

TRect GetMonitorWorkArea(const TControl* control) {
  QScreen* s = ScreenOf(control);
  return s ? FromQRect(s->availableGeometry()) : Bounds(0, 0, 1024, 768);
}

TTaskbarEdge GetAutoHideTaskbarEdge() {
  // Desktops on this platform do not report an auto-hiding panel; only a
  // test sets one.
  return gTaskbarOverride ? gTaskbarEdge : TTaskbarEdge::tbeNone;
}

// With active false the stored edge is ignored and the getter answers tbeNone again.
void SetAutoHideTaskbarEdgeForTest(TTaskbarEdge edge, bool active) {
  gTaskbarEdge = edge;
  gTaskbarOverride = active;
}

TSize MeasureWrappedText(const TFontSpec& font, std::string_view utf8, int32_t width) {
  const QFontMetrics fm(MakeQFont(font));
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // The pair goes first; otherwise "\r\n" would turn into two line breaks.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  // The tall rectangle leaves room for the wrapped lines. Wrapping happens between words, so a
  // single word wider than width makes the result wider than asked.
  const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000),
                                  Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, text);
  return TSize{r.width(), r.height()};
}

int32_t ShowPlainMessageBox(std::string_view utf8) {
  TShownMessage m;
  m.Text = std::string(utf8);
  m.Kind = 1;
  // Kind 1 equals TSystemIcon::Error; 4 lies outside TSystemBoxButtons (0 to 2), which lets a
  // script tell this box from ShowSystemMessageBox.
  m.Buttons = 4;
  int32_t answer = 2;
  // The script's answer only suppresses the box; its value is dropped.
  if (TMessageBoxScript::Instance().Answer(m, answer)) return 2;
  QMessageBox box(QMessageBox::Critical, QString(), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return 2;
}

int32_t ShowSystemMessageBox(std::string_view text, std::string_view caption, TSystemIcon icon,
                             TSystemBoxButtons buttons) {
  TShownMessage m;
  m.Text = std::string(text);
  m.Caption = std::string(caption);
  m.Kind = static_cast<int32_t>(icon);
  m.Buttons = static_cast<uint32_t>(buttons);
  int32_t answer = sbaCancel;
  if (TMessageBoxScript::Instance().Answer(m, answer)) return answer;
  QMessageBox::Icon qIcon = QMessageBox::NoIcon;
  switch (icon) {
    case TSystemIcon::Warning: qIcon = QMessageBox::Warning; break;
    case TSystemIcon::Error: qIcon = QMessageBox::Critical; break;
    case TSystemIcon::Information: qIcon = QMessageBox::Information; break;
    case TSystemIcon::Question: qIcon = QMessageBox::Question; break;
  }
  // OK alone is the default set; the two tests below replace it for the other sets.
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  if (buttons == TSystemBoxButtons::sbbYesNo) set = QMessageBox::Yes | QMessageBox::No;
  if (buttons == TSystemBoxButtons::sbbAbortRetryIgnore)
    set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  // Line breaks of the windowing system's texts ("\r", "\r\n") become "\n".
  QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(qIcon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), body, set);
  box.setWindowModality(Qt::ApplicationModal);
  // exec runs a nested event loop and returns only when the box is closed.
  switch (box.exec()) {
    case QMessageBox::Ok: return sbaOK;
    case QMessageBox::Yes: return sbaYes;
    case QMessageBox::No: return sbaNo;
    case QMessageBox::Abort: return sbaAbort;
    case QMessageBox::Retry: return sbaRetry;
    case QMessageBox::Ignore: return sbaIgnore;
    default: return sbaCancel;
  }
}
