/*
 * Runs the first start-up step and keeps the scaled desktop sizes the rest of the interface reads.
 * InitProcess passes the parsed switches to the settings layer, loads the system data, then fills
 * g_metrics and copies part of it into UiMetrics. Text sizes take a second path: only the scale is
 * stored, and ProcessTextMetrics measures on its first call. Both paths go through ScaleByPercent.
 */
#include "foundation/startup/ProcessSetup.h"

#include "foundation/startup/CommandLine.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SysData.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/system/DesktopMetrics.h"
#include "platform/base/Types.h"

const char* const SymbolFontName = "Symbol";
const char* const DefaultFontFace = "Arial";

namespace {
TProcessMetrics g_metrics;
// The interface scale InitProcess found, for the text metrics.
int32_t g_textScale = 100;
}  // namespace

const TProcessMetrics& ProcessMetrics() { return g_metrics; }

const TProcessTextMetrics& ProcessTextMetrics() {
  // The static is filled once, so the first call must come after InitProcess: an earlier one would
  // fix the sizes at 100 % for the whole run.
  static const TProcessTextMetrics metrics = ScaleProcessTextMetrics(GetDesktopTextMetrics(), g_textScale);
  return metrics;
}

int32_t ScaleByPercent(int32_t value, int32_t scalePercent, int32_t capPercent) {
  if (scalePercent == 100) return value;
  // With a cap of 125, a scale of 150 turns 20 into 25, while a scale of 110 stays below the cap
  // and gives 22.
  const int32_t by = capPercent != 0 && capPercent <= scalePercent ? capPercent : scalePercent;
  return MulDiv(value, by, 100);
}

void ScaleByUiScalePercent(int32_t& value, int32_t capPercent) {
  value = ScaleByPercent(value, GetUiScalePercent(), capPercent);
}

TProcessMetrics ScaleProcessMetrics(const TDesktopMetrics& d, int32_t scale) {
  TProcessMetrics m;
  m.DragHeight = ScaleByPercent(d.DragHeight, scale, 0);
  m.DragWidth = ScaleByPercent(d.DragWidth, scale, 0);
  m.CheckMarkHeight = ScaleByPercent(d.CheckMarkHeight, scale, 0);
  m.CheckMarkWidth = ScaleByPercent(d.CheckMarkWidth, scale, 0);
  m.HScrollHeight = ScaleByPercent(d.HScrollHeight, scale, 0);
  m.VScrollWidth = ScaleByPercent(d.VScrollWidth, scale, 0);
  // A width below 1 counts as 2 before scaling, so at 150 % the caret becomes 3.
  m.CaretWidth = ScaleByPercent(d.CaretWidth < 1 ? 2 : d.CaretWidth, scale, 0);
  return m;
}

TProcessTextMetrics ScaleProcessTextMetrics(const TDesktopTextMetrics& d, int32_t scale) {
  TProcessTextMetrics m;
  m.MenuBarHeight = ScaleByPercent(d.MenuBarHeight, scale, 125);
  m.MenuFontHeight = ScaleByPercent(d.MenuFontHeight, scale, 120);
  m.CaptionFontHeight = ScaleByPercent(d.CaptionFontHeight, scale, 0);
  m.StatusFontHeight = ScaleByPercent(d.StatusFontHeight, scale, 0);
  m.UnscaledMessageFontHeight = d.MessageFontHeight;
  m.MessageFontHeight = ScaleByPercent(d.MessageFontHeight, scale, 0);
  return m;
}

void InitProcess() {
  ParseCommandLine();
  TSettingsSwitches& switches = SettingsSwitches();
  switches.DontLoad = HasSwitch(swDontLoadSettings);
  switches.DontSave = HasSwitch(swDontSaveSettings);
  switches.FileGiven = HasSwitch(swSettingsFile);
  switches.FileName = SwitchValueOr(swSettingsFile, std::string());
  switches.Maximized = HasSwitch(swMaximized);
  switches.Restored = HasSwitch(swRestored);
  // Where the program runs from, and whether it runs portable.
  ResetProgramLocation();
  ProgramLocation();
  // Must precede the metrics below, since the interface scale comes from this data.
  LoadSystemData();
  g_metrics = ScaleProcessMetrics(GetDesktopMetrics(), GetUiScalePercent());
  g_textScale = GetUiScalePercent();
  UiMetrics.VScrollWidth = g_metrics.VScrollWidth;
  UiMetrics.HScrollHeight = g_metrics.HScrollHeight;
  UiMetrics.DragWidth = g_metrics.DragWidth;
  UiMetrics.DragHeight = g_metrics.DragHeight;
}
