// The second text renderer and the text-rendering setting.  The renderer
// that places glyphs at the exact layout positions, anti-aliased, is the
// platform's glyph-run path; it is set up once at start-up, and every user
// tests its availability first.  When it is missing (or fails while
// painting), text goes through the whole-pixel path throughout.
#pragma once
#include <cstdint>

// The setting "TxtRender": 0 system default, 1 no smoothing, 2 ClearType
// through the whole-pixel path, 3 glyph runs with greyscale smoothing, 4
// glyph runs with ClearType smoothing (drawn greyscale here).
constexpr int32_t TxtRenderDefault = 4;

// A colour of four floats, each channel / 255 and alpha 1.
struct TD2DColor {
  float R = 0, G = 0, B = 0, A = 1;
  bool operator==(const TD2DColor&) const = default;
};

// The start-up routine: finds the glyph-run renderer and sets the
// availability flag.  Harmless to run again.
void InitDirect2D();
// The finalisation: drops everything InitDirect2D made.
void DoneDirect2D();
// True only when the renderer was set up and has not failed since.
bool Direct2DAvailable();
// True when SVG pictures can be drawn (a registered probe says so and the
// renderer is available); false until the SVG unit registers its probe.
bool Direct2DSvgAvailable();
void RegisterSvgSupportProbe(bool (*probe)());

TD2DColor D2DColorFromRGB(uint8_t red, uint8_t green, uint8_t blue);

// The setting as read (0 to 4; other values give the default), with the
// values 3 and 4 taken as 0 when the renderer is not available.
int32_t NormalizeTxtRender(int32_t value);
// Stores the setting (normalised), applies its anti-alias mode and gives
// the shared fonts their quality; the settings reader calls it.
void SetTxtRender(int32_t value);
int32_t TxtRender();
// The font quality of every shared font by setting: 0 default, 3 no
// anti-aliasing, 5 ClearType (settings 2 to 4).
int32_t GdiFontQuality(int32_t setting);
// The anti-alias mode of the glyph-run path: 2 greyscale (setting 3),
// 1 ClearType (setting 4), 0 for the other settings.
int32_t D2DTextAntialiasMode();
// Whether text goes through the glyph-run path: the renderer is available
// and the setting is 3 or 4.
bool DirectWriteTextEnabled();
// A failure of the glyph-run path while painting: the renderer is off and
// the setting 0 for the rest of the run.
void DisableDirectWrite();
