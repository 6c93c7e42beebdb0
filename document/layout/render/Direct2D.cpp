/*
 * Keeps the program-wide text renderer state in one record and answers questions about it.
 * InitDirect2D finds out what is available and registers a settings client, which hands the option
 * TxtRender to SetTxtRender; that normalises it and derives the anti-alias mode and the shared
 * font quality. Normalising reads the availability, so a setting applied before InitDirect2D loses
 * the values 3 and 4. Nothing here takes a lock.
 */
#include "document/layout/render/Direct2D.h"

#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/graphics/Fonts.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

struct TDirect2DState {
  bool Available = false;
  bool SvgContext = false;
  int32_t TxtRender = TxtRenderDefault;
  int32_t AntialiasMode = 0;
};

TDirect2DState& State() {
  // Built on first use, so calls made during static initialisation find it ready.
  static TDirect2DState s;
  return s;
}

bool (*gSvgProbe)() = nullptr;

int32_t AntialiasModeFor(int32_t setting) {
  switch (setting) {
    case 3: return 2;
    case 4: return 1;
    default: return 0;
  }
}

// The setting "TxtRender" of the general options takes effect when the
// settings are read and whenever the options change.
class TTxtRenderSettings : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage&) override { SetTxtRender(GeneralOptions.TxtRender); }
  void SettingsApplied() override { SetTxtRender(GeneralOptions.TxtRender); }
};

}  // namespace

void InitDirect2D() {
  TDirect2DState& s = State();
  s.Available = GlyphRunRendererAvailable();
  s.SvgContext = s.Available && gSvgProbe && gSvgProbe();
  // Static because the registration keeps its address after this function returns. Unregistering
  // first keeps a repeated run from entering it twice.
  static TTxtRenderSettings settings;
  UnregisterSettingsClient(&settings);
  RegisterSettingsClient(TSettingsSlot::General, &settings);
}

void DoneDirect2D() {
  State().Available = false;
  State().SvgContext = false;
}

bool Direct2DAvailable() { return State().Available; }
bool Direct2DSvgAvailable() { return State().Available && State().SvgContext; }

void RegisterSvgSupportProbe(bool (*probe)()) {
  gSvgProbe = probe;
  // Before InitDirect2D the probe is only stored and is asked there; afterwards it is asked at
  // once, so either order works. A null probe turns SVG support off.
  if (State().Available) State().SvgContext = probe && probe();
}
KST_SEAM("SvgSupportProbe", [] { return !gSvgProbe; });

TD2DColor D2DColorFromRGB(uint8_t red, uint8_t green, uint8_t blue) {
  return TD2DColor{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
}

int32_t NormalizeTxtRender(int32_t value) {
  if (value < 0 || value > 4) value = TxtRenderDefault;
  // Comes after the default is filled in: without the renderer, 7 becomes 4 and then 0.
  if ((value == 3 || value == 4) && !Direct2DAvailable()) value = 0;
  return value;
}

void SetTxtRender(int32_t value) {
  TDirect2DState& s = State();
  s.TxtRender = NormalizeTxtRender(value);
  s.AntialiasMode = AntialiasModeFor(s.TxtRender);
  // Takes the normalised value: a 3 without the renderer gives quality 0, not 5.
  SetSharedFontQuality(GdiFontQuality(s.TxtRender));
}

int32_t TxtRender() { return State().TxtRender; }

int32_t GdiFontQuality(int32_t setting) {
  switch (setting) {
    case 1: return 3;
    case 2:
    case 3:
    case 4: return 5;
    default: return 0;
  }
}

int32_t D2DTextAntialiasMode() { return State().AntialiasMode; }

bool DirectWriteTextEnabled() {
  const TDirect2DState& s = State();
  // Both tests are needed, because DoneDirect2D clears the availability but leaves the setting.
  return s.Available && (s.TxtRender == 3 || s.TxtRender == 4);
}

void DisableDirectWrite() {
  TDirect2DState& s = State();
  // With this cleared, a later options change cannot bring 3 or 4 back, since SetTxtRender turns
  // them into 0.
  s.Available = false;
  s.SvgContext = false;
  s.TxtRender = 0;
  s.AntialiasMode = 0;
  SetSharedFontQuality(GdiFontQuality(0));
}
