// The full-size preview windows in the running program: the Envelopes
// dialog's Preview shows the envelope rendered borderless, and the Clip
// Library pane's preview button shows a picture clip in the sizable window
// (also when "Show preview" is off) and a document clip borderless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/envelopes/EnvelopeDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/docwindow/preview/ImagePreviewForm.h"

namespace previewwindowstest {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kClipLibraryPane = 10;

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Near-black pixels: text drawn on the page.
int32_t InkPixels(const TBitmap& b) {
  int32_t n = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.Pixel(x, y);
      n += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 60;
    }
  return n;
}

// What the preview window showed when it was open.
struct TSeenWindow {
  bool Open = false;
  bool Sizable = false;
  int32_t Width = 0, Ink = 0;
};

// A step that records the open preview window and closes it with the key
// or a click, as a user would.
std::function<void()> SeeAndClose(TSeenWindow& seen, bool byKey) {
  return [&seen, byKey] {
    TImagePreviewForm* form = FindOpenForm<TImagePreviewForm>();
    ASSERT_NE(form, nullptr) << "the preview window is open";
    seen.Open = true;
    seen.Sizable = form->Sizable();
    seen.Width = form->Picture().Width();
    seen.Ink = InkPixels(form->Picture());
    if (byKey)
      SimulateKey(form, VK_ESCAPE);
    else
      SimulateClick(form, form->ClientWidth() / 2, form->ClientHeight() / 2);
  };
}

TClipLibPanel* ShowPane(TKdrSession& kdr) {
  EXPECT_TRUE(ClickBoardSelector(kdr, kClipLibraryPane));
  TClipLibPanel* panel = GetClipLibPanel();
  return panel && panel->Showing() ? panel : nullptr;
}

}  // namespace

TEST(PreviewWindows, TheEnvelopeDialogsPreviewShowsTheRenderedEnvelope) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  Write(path, MakeRtf({"Dear friend,"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TSeenWindow seen;
    TModalDriver driver;
    // A blank delivery address is refused before anything is rendered.
    driver.Then([&] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_NE(form->PreviewButton(), nullptr);
      EXPECT_TRUE(form->PreviewButton()->Visible());
      form->DeliveryMemo()->SetCaption("");
      form->ReturnMemo()->SetCaption("Milky Way Co.\n1 Star Road");
      kdr.Answer({1});
      SimulateClick(form->PreviewButton(), 3, 3);
      EXPECT_EQ(FindOpenForm<TImagePreviewForm>(), nullptr);
      form->DeliveryMemo()->SetCaption("Tracy T Johnson\n202N 1620 W\nEAST POINT UTAH 84015");
      SimulateClick(form->PreviewButton(), 3, 3);
    });
    driver.Then(SeeAndClose(seen, true));
    driver.Then([] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      ASSERT_NE(form, nullptr) << "the dialog stays after the preview";
      SimulateClick(form->Find<TButton>("CloseBtn"), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdEnvelopes));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("cannot be blank"), std::string::npos);
    EXPECT_TRUE(seen.Open);
    EXPECT_FALSE(seen.Sizable);
    EXPECT_GT(seen.Ink, 50) << "the addresses are drawn on the envelope";
    // The preview is no document of the user's.
    EXPECT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()).find("Tracy"), std::string::npos);
  }));
}

TEST(PreviewWindows, TheClipPanesPreviewButtonOpensTheClip) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  Write(path, MakeRtf({"Dear reader,"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    const std::string root = GetClipLibrary().RootPath();
    Write(root + "Images/Red.png", RedPngBytes(64, 48));
    Write(root + "Texts/Greeting.rtf", MakeRtf({"Hello from a clip"}));
    TClipLibPanel* panel = ShowPane(kdr);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->ChooseFolder(root + "Images/"));
    ASSERT_TRUE(panel->ChooseClip("Red.png"));
    kdr.Idle();
    TCommandBarButton* button = panel->PreviewButton();
    ASSERT_TRUE(button->Visible());
    // With "Show preview" off: drawn for the moment, then shown.
    const bool wasOn = panel->PreviewBox()->Checked();
    if (wasOn) SimulateClick(panel->PreviewBox(), 3, 3);
    kdr.Idle();
    TSeenWindow picture;
    TModalDriver driver;
    driver.Then(SeeAndClose(picture, false));
    SimulateClick(button, 3, 3);
    kdr.Idle();
    EXPECT_TRUE(picture.Open);
    EXPECT_TRUE(picture.Sizable);
    EXPECT_EQ(picture.Width, 64);
    EXPECT_FALSE(panel->PreviewBox()->Checked()) << "the option is left as it was";

    // A document clip, through a double click on the preview image.
    SimulateClick(panel->PreviewBox(), 3, 3);
    ASSERT_TRUE(panel->ChooseFolder(root + "Texts/"));
    ASSERT_TRUE(panel->ChooseClip("Greeting.rtf"));
    kdr.Idle();
    ASSERT_TRUE(panel->PreviewImage()->Visible());
    TSeenWindow document;
    driver.Then(SeeAndClose(document, true));
    SimulateDblClick(panel->PreviewImage(), 5, 5);
    kdr.Idle();
    EXPECT_TRUE(document.Open);
    EXPECT_FALSE(document.Sizable);
    EXPECT_GT(document.Ink, 20) << "the clip's text is drawn";
    EXPECT_EQ(FindOpenForm<TImagePreviewForm>(), nullptr);
    if (!wasOn) SimulateClick(panel->PreviewBox(), 3, 3);
  }));
}

}  // namespace previewwindowstest
