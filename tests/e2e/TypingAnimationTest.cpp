// The typed-character animation in the running program: with the option
// on, a typed letter grows out of a large start and shrinks onto its place;
// white space types without one; the text is saved as typed.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/TypingAnimation.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The general option "Animate typed characters" (a bit of "FlagsDOff").
constexpr uint32_t kTypingAnimationOption = 0x2000;

TEST(TypingAnimation, ATypedLetterAnimatesOntoItsPlaceAndIsSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello", "", "", "", "", "", "", "", "", "", "", "", "end"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    GeneralOptions.FlagsDOff |= kTypingAnimationOption;
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(12, 3), 0, 0}, 4);
    kdr.Idle();
    TBitmap before(1, 1);
    GrabWindowImage(*window, before);
    const TPoint at = window->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    const int32_t line = std::max(DocSelection(doc).CaretGeometry[1], 10);
    // The letter's own place, and the area above its line that only the
    // large early frames reach.
    const TRect place{at.X + 1, at.Y, at.X + line, at.Y + line};
    const TRect above{std::max(at.X - 2 * line, 0), std::max(at.Y - 8 * line, 0), at.X + 4 * line, at.Y - 2};
    kdr.Type("W");
    ASSERT_EQ(kdr.DocText(doc), "Hello\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nendW");
    ASSERT_TRUE(DocView(doc).TypingAnimation);
    // The painter noted the letter and the frames have begun.
    EXPECT_GE(DocView(doc).TypingAnimation->State, taFirstFrame);
    bool bigFrame = false;
    const bool ended = kdr.WaitFor(
        [&] {
          const uint8_t state = DocView(doc).TypingAnimation->State;
          if (state > taFirstFrame && state < 8 && !bigFrame) {
            TBitmap frame(1, 1);
            GrabWindowImage(*window, frame);
            bigFrame = ChangedPixels(before, frame, above) > 20;
          }
          return state == taIdle;
        },
        3000);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(bigFrame);
    EXPECT_EQ(AnimatingDocument(), nullptr);
    // The letter stands in its place and nothing is left above the line.
    TBitmap after(1, 1);
    GrabWindowImage(*window, after);
    EXPECT_GT(ChangedPixels(before, after, place), 20);
    EXPECT_EQ(ChangedPixels(before, after, above), 0);
    // A space types without an animation.
    kdr.Type(" ");
    EXPECT_EQ(DocView(doc).TypingAnimation->State, taIdle);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("endW "), std::string::npos);
  }));
}

TEST(TypingAnimation, WithTheOptionOffNothingAnimates) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    GeneralOptions.FlagsDOff &= ~kTypingAnimationOption;
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 5), 0, 0}, 4);
    kdr.Type("W");
    EXPECT_EQ(kdr.DocText(doc), "HelloW");
    EXPECT_TRUE(!DocView(doc).TypingAnimation || DocView(doc).TypingAnimation->State == taIdle);
  }));
}

}  // namespace
