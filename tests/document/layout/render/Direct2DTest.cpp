/*
 * Checks how the text rendering setting, the presence of a glyph run renderer and an SVG probe
 * together decide what may be drawn through Direct2D. All of this is state shared by the whole
 * process: tests change it through setters, call InitDirect2D to have the renderer's availability
 * taken up, then read the results. The fixture puts the state back after each test.
 */
#include <gtest/gtest.h>

#include "document/layout/render/Direct2D.h"
#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/graphics/Fonts.h"

namespace {

class Direct2D : public testing::Test {
 protected:
  // The order counts: availability is declared first, InitDirect2D takes it up, and the setting
  // comes last because values 3 and 4 hold only while the renderer is available.
  void TearDown() override {
    SetGlyphRunRendererAvailable(true);
    RegisterSvgSupportProbe(nullptr);
    InitDirect2D();
    SetTxtRender(TxtRenderDefault);
  }
};

TEST_F(Direct2D, TheSettingKeepsTheGlyphRunValuesOnlyWhenTheRendererExists) {
  InitDirect2D();
  ASSERT_TRUE(Direct2DAvailable());
  const int32_t with[] = {0, 1, 2, 3, 4, 4, 4};
  const int32_t without[] = {0, 1, 2, 0, 0, 0, 0};
  // The three arrays run in step: 5 becomes 4 with the renderer, but 0 without it, as the default
  // itself needs glyph runs.
  const int32_t values[] = {0, 1, 2, 3, 4, 5, -1};  // out of range: the default 4
  for (int i = 0; i < 7; ++i) EXPECT_EQ(NormalizeTxtRender(values[i]), with[i]) << values[i];
  SetGlyphRunRendererAvailable(false);
  InitDirect2D();
  EXPECT_FALSE(Direct2DAvailable());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(NormalizeTxtRender(values[i]), without[i]) << values[i];
  SetTxtRender(4);
  EXPECT_EQ(TxtRender(), 0);
  EXPECT_FALSE(DirectWriteTextEnabled());
  EXPECT_EQ(D2DTextAntialiasMode(), 0);
}

TEST_F(Direct2D, QualityAndAntialiasTablesFollowTheSetting) {
  InitDirect2D();
  // Settings 2, 3 and 4 share font quality 5; only the last two turn glyph runs on, and they
  // differ in antialiasing.
  const struct {
    int32_t Setting, Quality, Antialias;
    bool GlyphRuns;
  } cases[] = {{0, 0, 0, false}, {1, 3, 0, false}, {2, 5, 0, false}, {3, 5, 2, true}, {4, 5, 1, true}};
  for (auto& c : cases) {
    SetTxtRender(c.Setting);
    EXPECT_EQ(TxtRender(), c.Setting);
    EXPECT_EQ(GdiFontQuality(c.Setting), c.Quality);
    EXPECT_EQ(SharedFontQuality(), c.Quality);
    EXPECT_EQ(D2DTextAntialiasMode(), c.Antialias);
    EXPECT_EQ(DirectWriteTextEnabled(), c.GlyphRuns);
  }
}

TEST_F(Direct2D, AFailureWhilePaintingSwitchesToWholePixelsForTheRestOfTheRun) {
  InitDirect2D();
  SetTxtRender(3);
  ASSERT_TRUE(DirectWriteTextEnabled());
  // Takes effect at once, with no InitDirect2D in between, and lowers the setting already made
  // from 3 to 0.
  DisableDirectWrite();
  EXPECT_FALSE(Direct2DAvailable());
  EXPECT_EQ(TxtRender(), 0);
  SetTxtRender(4);  // a later settings read cannot bring it back
  EXPECT_EQ(TxtRender(), 0);
  EXPECT_FALSE(DirectWriteTextEnabled());
}

bool SvgYes() { return true; }
bool SvgNo() { return false; }

TEST_F(Direct2D, SvgNeedsBothTheRendererAndTheSvgProbe) {
  InitDirect2D();
  EXPECT_FALSE(Direct2DSvgAvailable());  // nothing registered
  // A newly registered probe counts without another InitDirect2D.
  RegisterSvgSupportProbe(SvgNo);
  EXPECT_FALSE(Direct2DSvgAvailable());
  SetTxtRender(4);
  EXPECT_TRUE(DirectWriteTextEnabled());  // text still takes the glyph runs
  RegisterSvgSupportProbe(SvgYes);
  EXPECT_TRUE(Direct2DSvgAvailable());
  SetGlyphRunRendererAvailable(false);
  InitDirect2D();
  EXPECT_FALSE(Direct2DSvgAvailable());
}

TEST_F(Direct2D, ColoursAreChannelsOver255) {
  // Exact comparison: 51 / 255 is 0.2, and the fourth channel is always 1 here.
  EXPECT_EQ(D2DColorFromRGB(255, 0, 51), (TD2DColor{1.0f, 0.0f, 0.2f, 1.0f}));
  EXPECT_FLOAT_EQ(D2DColorFromRGB(128, 128, 128).G, 128 / 255.0f);
}

TEST_F(Direct2D, TheSettingOfTheGeneralOptionsTakesEffectWhenTheOptionsAreApplied) {
  InitDirect2D();
  // The fixture does not restore GeneralOptions, so the test does; EXPECT lets it reach the last
  // line even after a mismatch.
  const int32_t saved = GeneralOptions.TxtRender;
  GeneralOptions.TxtRender = 1;
  ApplySettingsToUi();
  EXPECT_EQ(TxtRender(), 1);
  GeneralOptions.TxtRender = 3;
  ApplySettingsToUi();
  EXPECT_EQ(TxtRender(), 3);
  GeneralOptions.TxtRender = saved;
}

}  // namespace
