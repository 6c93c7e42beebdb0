/*
 * Answers questions about the desktop and its user: screens, resolution, name, units and colours.
 * The screen and colour queries have fallbacks, so they also work before a Qt application exists.
 */
#include "platform/system/Desktop.h"

#include <pwd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QScreen>

std::vector<TRect> DesktopScreens() {
  std::vector<TRect> screens;
  if (qGuiApp) {
    // The primary screen goes first, so callers can rely on index 0; the loop below then skips it.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
      const QRect r = primary->geometry();
      screens.push_back(Bounds(r.x(), r.y(), r.width(), r.height()));
    }
    for (QScreen* s : QGuiApplication::screens()) {
      if (s == primary) continue;
      const QRect r = s->geometry();
      screens.push_back(Bounds(r.x(), r.y(), r.width(), r.height()));
    }
  }
  if (screens.empty()) screens.push_back(Bounds(0, 0, 1024, 768));
  return screens;
}

int32_t DesktopScreenDpi() {
  if (qGuiApp && QGuiApplication::primaryScreen()) {
    // Adding 0.5 rounds to the nearest whole number: 95.6 becomes 96.
    const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInch() + 0.5);
    if (dpi > 0) return dpi;
  }
  return 96;
}

TSize MinimumWindowSize() { return TSize{136, 39}; }

std::string SystemUserName() {
  const passwd* pw = ::getpwuid(::getuid());
  if (pw) {
    std::string full = pw->pw_gecos ? pw->pw_gecos : "";
    // The field can hold more after a comma, so "Full Name,Room 4" gives "Full Name". If nothing
    // is left, the login name is used, then USER.
    const size_t comma = full.find(',');
    if (comma != std::string::npos) full.resize(comma);
    if (!full.empty()) return full;
    if (pw->pw_name && *pw->pw_name) return pw->pw_name;
  }
  const char* user = ::getenv("USER");
  return user ? user : "";
}

bool LocaleUsesMetricSystem() { return QLocale::system().measurementSystem() == QLocale::MetricSystem; }

bool DesktopUsesDarkColors() {
  if (!qGuiApp) return false;
  const QPalette p = QGuiApplication::palette();
  // Text lighter than its background means a dark theme; equal lightness counts as light.
  return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}
