/*
 * Exercises TDoc from its mode flags through creation, units, zoom and scrolling to file names and
 * state queries. Where a window is needed, the test first creates fakes as locals and passes them
 * to nothing: NewWindowedDoc picks up the window factory that exists at that moment, and the test
 * then steers and reads the window through windows.Last. The fakes are declared before the
 * document so that they outlive it, as deleting a windowed document still releases its window. The
 * active document, the emergency document and UntitledNameCounter live outside any TDoc, so the
 * tests that use them set them explicitly or check that they are cleared again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/model/text/CompoundFragment.h"
#include "document/model/doc/Document.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "foundation/seams/ActiveDocService.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/StringList.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/FakeDocServices.h"

namespace {

// ---------------------------------------------------------------------------
// Mode flags

TEST(ModeFlags, PopRestoresTheValueBeforeThePush) {
  TDoc doc;
  // Both starting values are needed: a pop that simply inverted or cleared the flag would pass
  // with one of them and fail with the other.
  for (bool before : {false, true}) {
    doc.SetMode(5, before);
    doc.PushModeOn(5);
    EXPECT_TRUE(doc.Mode(5));
    doc.PopMode();
    EXPECT_EQ(doc.Mode(5), before);
    doc.PushModeOff(5);
    EXPECT_FALSE(doc.Mode(5));
    doc.PopMode();
    EXPECT_EQ(doc.Mode(5), before);
  }
  EXPECT_EQ(doc.ModeStackDepth(), 0);
}

// The flag mfNoRepaint goes false, on, off, on, with mfKeepView pushed just before the last step.
// Unwinding must therefore show false, then true, then the original false, which works only if
// each entry holds the value found at its own push.
TEST(ModeFlags, NestedPushesOfOneFlagUnwindInReverseOrder) {
  TDoc doc;
  doc.SetMode(mfNoRepaint, false);
  doc.PushModeOn(mfNoRepaint);
  doc.PushModeOff(mfNoRepaint);
  // Pushes two entries, mfKeepView first, so the depth rises from 2 to 4 and a single pop takes
  // back mfNoRepaint alone.
  doc.PushModesOn(mfKeepView, mfNoRepaint);
  EXPECT_TRUE(doc.Mode(mfKeepView));
  EXPECT_EQ(doc.ModeStackDepth(), 4);
  doc.PopMode();  // the second of the pair
  EXPECT_FALSE(doc.Mode(mfNoRepaint));
  EXPECT_TRUE(doc.Mode(mfKeepView));
  doc.PopMode();
  EXPECT_FALSE(doc.Mode(mfKeepView));
  doc.PopMode();
  EXPECT_TRUE(doc.Mode(mfNoRepaint));
  doc.PopModes(1);
  EXPECT_FALSE(doc.Mode(mfNoRepaint));
  // A pop without a push changes nothing (debug builds assert).
  TCountedAssertions assertions;
  doc.PopMode();
  EXPECT_EQ(assertions.Count(), TCountedAssertions::Expected(1));
  EXPECT_EQ(doc.ModeStackDepth(), 0);
  EXPECT_FALSE(doc.Mode(mfNoRepaint));
}

TEST(ModeFlags, TheStackDoublesWhenFull) {
  TDoc doc;
  EXPECT_EQ(doc.ModeStackCapacity(), 32);
  // The capacity counts two units for each push: 16 pushes fill the initial 32, and the 17th makes
  // it grow to 64.
  for (int i = 0; i < 16; ++i) doc.PushModeOn(i);
  EXPECT_EQ(doc.ModeStackCapacity(), 32);
  doc.PushModeOn(100);
  EXPECT_EQ(doc.ModeStackCapacity(), 64);
  for (int i = 0; i < 100; ++i) doc.PushModeOn(i % 160);
  // 16 + 1 + 100 pushes are outstanding here. Flags 0 to 15 were pushed twice, so their older
  // entries must survive the growth of the stack for the right values to come back.
  doc.PopModes(117);
  EXPECT_EQ(doc.ModeStackDepth(), 0);
  // After the full unwind exactly the five flags that a new document starts with are on. An entry
  // lost or misplaced while growing would show up as a wrong flag.
  for (int i = 0; i < 160; ++i) EXPECT_EQ(doc.Mode(i), i == mfNoWindow || i == mfSectionTableDirty ||
                                                         i == mfFitColumnWidths || i == mfFieldIndexDirty ||
                                                         i == mfCreationDirty)
                                     << i;
}

TEST(ModeFlags, AScopedPushPopsAtTheEndOfTheScope) {
  TDoc doc;
  {
    TPushedMode on(doc, mfKeepView);
    // The third argument false pushes the flag off. A plain TDoc starts with mfNoWindow on, so
    // both the push and its undoing are visible. The two scopes are destroyed in reverse order of
    // declaration, which matches the order the stack unwinds in.
    TPushedMode off(doc, mfNoWindow, false);
    EXPECT_TRUE(doc.Mode(mfKeepView));
    EXPECT_FALSE(doc.Mode(mfNoWindow));
  }
  EXPECT_FALSE(doc.Mode(mfKeepView));
  EXPECT_TRUE(doc.Mode(mfNoWindow));
  EXPECT_EQ(doc.ModeStackDepth(), 0);
}

// Every view change leaves the stack as it found it and the flags it
// switched for its own work as they were.
TEST(ModeFlags, ViewChangesKeepThePushesBalanced) {
  TFakeDocHost host;
  TFakeViewService view;
  TFakeWindowFactory windows;
  std::unique_ptr<TDoc> doc(NewWindowedDoc());
  ASSERT_NE(doc->Window, nullptr);
  // Starts one watched flag on, so that a step which leaves it cleared instead of restoring it is
  // caught too.
  doc->SetMode(mfInterfaceRefresh, true);
  const std::vector<int> watched = {mfNoWindowUpdate, mfKeepScrollState, mfNoZoomRepaint, mfInterfaceRefresh,
                                    mfNoOriginScroll, mfKeepSelectedShapes};
  auto snapshot = [&] {
    std::vector<bool> v;
    for (int n : watched) v.push_back(doc->Mode(n));
    return v;
  };
  const std::vector<bool> before = snapshot();
  // The steps run in this order on one document, each from the view the previous one left: the
  // second zoom, for instance, is tested in the wrapped draft view.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"zoom", [&] { doc->SetZoom(150); }},
      {"draft wrapped", [&] { doc->SetViewMode(vmDraftWrapped); }},
      {"zoom in draft", [&] { doc->SetZoom(120); }},
      {"print layout", [&] { doc->SetViewMode(vmPrintLayout); }},
      {"preview on", [&] { doc->SetPrintPreview(true); }},
      {"preview off", [&] { doc->SetPrintPreview(false); }},
      {"temporary view", [&] {
         doc->EnterTempViewMode(vmDraft);
         EXPECT_TRUE(doc->Mode(mfTempViewMode));
         // Entering the temporary view leaves its pushes on the stack until LeaveTempViewMode
         // takes them back, so the two calls must be paired. The depth was 0 before this step,
         // hence all 6 belong to the temporary view.
         EXPECT_EQ(doc->ModeStackDepth(), 6);
         doc->LeaveTempViewMode(true);
       }},
      {"scroll", [&] { doc->ScrollTo(TPoint{10, 300}); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    EXPECT_EQ(doc->ModeStackDepth(), 0) << name;
    EXPECT_EQ(snapshot(), before) << name;
  }
  EXPECT_EQ(doc->ViewMode, vmPrintLayout);
  EXPECT_FALSE(doc->Mode(mfTempViewMode));
}

// ---------------------------------------------------------------------------
// Creation

TEST(DocCreation, ANewDocumentHasOneParagraphOneSectionAndItsDirtyMarks) {
  TDoc doc;
  EXPECT_EQ(doc.ParCount(), 1);
  EXPECT_EQ(doc.GetParLength(0), 0);
  EXPECT_EQ(doc.StoryCounts[stMain], 1);
  ASSERT_EQ(doc.SectionCount(), 1);
  // Measures are in twips, 1440 to the inch: 12240 is a page width of 8.5 inches, and the tab
  // interval of 720 is half an inch.
  EXPECT_EQ(doc.GetSection(0)->PageParams.PageWidth, 12240);
  EXPECT_EQ(doc.DefaultTabInterval, 720);
  EXPECT_EQ(doc.Zoom, 100);
  EXPECT_EQ(doc.SplitPosition, 5000);
  EXPECT_EQ(doc.NoteReferenceFormats[0][cpScript], 1);
  EXPECT_EQ(doc.NoteReferenceFormats[1][cpBold], UndefinedProp);
  for (int n : {mfSectionTableDirty, mfFitColumnWidths, mfFieldIndexDirty, mfCreationDirty, mfNoWindow})
    EXPECT_TRUE(doc.Mode(n)) << n;
  EXPECT_FALSE(doc.Mode(mfWindowCreated));
  EXPECT_EQ(doc.Window, nullptr);
  TDoc second;
  // Serial numbers are handed out in order of creation, so this holds only while no other document
  // is created between the two.
  EXPECT_EQ(second.Serial, doc.Serial + 1);
}

TEST(DocCreation, AWindowedDocumentGetsItsWindowAndLetsGoOfIt) {
  {
    // Without a window layer a windowed document has none.
    std::unique_ptr<TDoc> doc(NewWindowedDoc());
    EXPECT_EQ(doc->Window, nullptr);
    EXPECT_TRUE(doc->Mode(mfNoWindow));
  }
  // Created only now, after the first document has gone, because the mere existence of the factory
  // decides whether NewWindowedDoc gets a window.
  TFakeWindowFactory windows;
  for (bool destroy : {false, true}) {
    TDoc* doc = NewWindowedDoc();
    EXPECT_EQ(doc->Window, windows.Last);
    EXPECT_FALSE(doc->Mode(mfNoWindow));
    EXPECT_TRUE(doc->Mode(mfWindowCreated));
    // This flag chooses what the destructor does with the window: destroy it, or detach from it
    // and leave it alive.
    doc->SetMode(mfDestroyWindow, destroy);
    // Made active so that the deletion has a global reference to clear; otherwise GetActiveDoc
    // would return a dangling pointer.
    SetActiveDoc(doc);
    delete doc;
    EXPECT_EQ(windows.Released, destroy ? "destroyed" : "detached");
    EXPECT_EQ(GetActiveDoc(), nullptr);
  }
}

TEST(DocCreation, FreeDocIfNotOpenKeepsOpenDocuments) {
  struct TOpenHost : TFakeDocHost {
    // Documents are told apart by address. While Open is null, no document counts as open.
    bool IsOpenDocument(const TDoc& doc) override { return &doc == Open; }
    const TDoc* Open = nullptr;
  } host;
  TDoc* open = NewHeadlessDoc();
  host.Open = open;
  SetActiveDoc(open);
  FreeDocIfNotOpen(open);  // stays
  EXPECT_EQ(open->ParCount(), 1);
  EXPECT_EQ(GetActiveDoc(), open);
  // Freed: its destructor lets go of it as the active document.
  TDoc* closed = NewHeadlessDoc();
  SetActiveDoc(closed);
  // The call deletes the document, so the pointer must not be used afterwards. That the active
  // document was reset is the evidence that the destructor ran.
  FreeDocIfNotOpen(closed);
  EXPECT_EQ(GetActiveDoc(), nullptr);
  // FreeDocIfNotOpen left this one alone, so the test still owns it.
  delete open;
}

TEST(DocCreation, InitNewDocumentPreparesAnEmptyDocument) {
  TFakeDocHost host;
  TDoc doc;
  doc.InitNewDocument();
  EXPECT_EQ(doc.Author, u"Ann Author");
  EXPECT_EQ(doc.LastSavedBy, u"Ann Author");
  EXPECT_EQ(doc.CreationTime, 45000.5);
  EXPECT_EQ(GetParEndChar(*doc.GetPar(0)), chParMark);
  // The constructor leaves the paragraph with length 0. InitNewDocument gives it an end mark, and
  // that mark counts as one character.
  EXPECT_EQ(doc.GetParLength(0), 1);
  ASSERT_GE(doc.Styles->Count(), 1);
  EXPECT_EQ(doc.Styles->Style(0)->InternalName, u"Normal");
  for (int n : {mfNotScrolledYet, mfInterfaceRefresh, mfKeyboardLayoutSwitched, mfFirstIdlePending, mfNeverSaved,
                mfNewDocument})
    EXPECT_TRUE(doc.Mode(n)) << n;
  // The constructor turns mfNoWindow on, so InitNewDocument has to switch it off.
  for (int n : {mfNoWindowUpdate, mfKeepScrollState, mfNoZoomRepaint, mfNoWindow, mfKeepView, mfPaginationComplete})
    EXPECT_FALSE(doc.Mode(n)) << n;
  EXPECT_TRUE(doc.IsModifiedOrNew());
}

TEST(DocCreation, ATabIntervalBelowOneTwipBecomesTheDefault) {
  TDoc doc;
  // The pairs sit on both sides of the limit: 1 is the smallest value kept, while 0 and negative
  // values fall back to 720. The first element spells out std::pair because the type of the list
  // is deduced from it.
  for (auto [given, stored] : {std::pair{360, 360}, {1, 1}, {0, 720}, {-720, 720}}) {
    doc.SetDefaultTabInterval(given);
    EXPECT_EQ(doc.DefaultTabInterval, stored) << given;
  }
}

// ---------------------------------------------------------------------------
// Units and zoom

TEST(DocUnits, ConversionsRoundHalfUpAtTheZoomedResolution) {
  TDoc doc;  // 96 dpi, zoom 100
  EXPECT_EQ(doc.ZoomedResY, 96);
  struct TCase {
    int32_t Twips, Pixels;
  };
  // Pixels are twips * 96 / 1440 here: 7 twips give 0.47 and round to 0, 8 give 0.53 and round to
  // 1. The negative values round to the same magnitudes.
  for (const TCase& c : {TCase{720, 48}, {7, 0}, {8, 1}, {1440, 96}, {-8, -1}, {-7, 0}})
    EXPECT_EQ(doc.TwipsToPixelsY(c.Twips), c.Pixels) << c.Twips;
  EXPECT_EQ(doc.PixelsToTwips(48), 720);
  // The size is in half points, so the height is size * resolution / 144, returned negative: 24
  // gives 24 * 96 / 144 = 16. Size 2 would give about 1.3, but the height does not go below 3
  // pixels.
  EXPECT_EQ(doc.FontSizeToLogicalHeight(2), -3);
  EXPECT_EQ(doc.FontSizeToLogicalHeight(24), -16);
  // The zoom is passed in and the document's own zoom of 100 stays out of it: 720 * 144 / 1440 =
  // 72.
  EXPECT_EQ(doc.TwipsToPixelsYAtZoom(720, 150), 72);
  EXPECT_EQ(doc.ApplyZoom(33), 33);
  doc.SetZoom(150);
  EXPECT_EQ(doc.ZoomedResX, 144);
  EXPECT_EQ(doc.TwipsToPixelsX(720), 72);
  EXPECT_EQ(doc.TwipsRectToPixels(TRect{0, 10, 1440, 720}), (TRect{0, 1, 144, 72}));
  EXPECT_EQ(doc.ApplyZoom(3), 5);  // 4.5 rounds up
  EXPECT_EQ(doc.FontSizeToLogicalHeight(24), -24);
  // Section metrics follow the zoom.
  const TPageParams& p = doc.GetSection(0)->PageParams;
  // The Px values stay at 100 % and the Zoomed ones follow the zoom: 12240 * 96 / 1440 = 816, and
  // 816 * 1.5 = 1224.
  EXPECT_EQ(p.PageWidthPx, 816);
  EXPECT_EQ(p.PageWidthZoomed, 1224);
  EXPECT_EQ(p.TextHeightPx, 864);
  EXPECT_EQ(doc.GetMaxPageExtents().WidestPageZoomed, 1224);
}

TEST(DocZoom, TheZoomStaysWithinItsRange) {
  TDoc doc;
  doc.SetZoom(7);
  EXPECT_EQ(doc.Zoom, 10);
  doc.SetZoom(650);
  EXPECT_EQ(doc.Zoom, 500);
}

TEST(DocZoom, FitModesComputeTheZoomFromTheWindow) {
  TFakeDocHost host;
  TFakeViewService view;
  TFakeWindowFactory windows;
  std::unique_ptr<TDoc> doc(NewWindowedDoc());
  TFakeDocWindow& window = *windows.Last;
  // Letter paper: 816 x 1056 pixels at 100 %, text 624 pixels wide.
  struct TCase {
    uint8_t Fit;
    int32_t Width, Height, Zoom;
  };
  // For the whole page the smaller of two zooms wins. The width gives (1649 - 17) * 100 / 816 =
  // 200, the height (545 - 17) * 100 / 1056 = 50.
  const TCase cases[] = {
      {zfPageWidth, 833, 600, 100},    // (833 - 17) * 100 / 816
      {zfPageWidth, 90, 600, 10},      // 9 % is raised to 10
      {zfPageWidth, 9000, 600, 500},   // 1100 % is lowered to 500
      {zfTextWidth, 664, 600, 100},    // (664 - 40) * 100 / 624
      {zfWholePage, 1649, 545, 50},    // page width gives 200, the height 50
      {zfTwoPages, 1665, 2000, 100},   // (1665 - 3 * 11) * 100 / 1632
      {zfNone, 10, 10, 100},
  };
  for (const TCase& c : cases) {
    window.Width = c.Width;
    window.Height = c.Height;
    doc->FitMode = c.Fit;
    // With a fit mode set, the argument gives way to the zoom computed from the window, so the
    // window size and FitMode have to be in place before the call. With zfNone the 100 is used as
    // given.
    doc->SetZoom(100);
    EXPECT_EQ(doc->Zoom, c.Zoom) << int(c.Fit) << " " << c.Width;
  }
  // A preview document keeps the zoom it is given.
  doc->FitMode = zfPageWidth;
  // The window is still 10 pixels wide from the last case, so fitting the page width would end at
  // the lower limit of 10 instead of the 80 asked for.
  doc->SetMode(mfPreview, true);
  doc->SetZoom(80);
  EXPECT_EQ(doc->Zoom, 80);
}

TEST(DocZoom, PrintPreviewTakesItsZoomAndGivesTheViewBack) {
  TFakeDocHost host;
  TFakeViewService view;
  TFakeWindowFactory windows;
  std::unique_ptr<TDoc> doc(NewWindowedDoc());
  SetActiveDoc(doc.get());
  // Zoom and view mode are set to values that differ from those of the preview, so that giving
  // them back on leaving can be told from merely keeping them.
  doc->SetZoom(120);
  doc->ViewMode = vmDraft;
  windows.Last->Split = true;
  doc->SetPrintPreview(true);
  EXPECT_EQ(doc->PrintPreview, 1);
  EXPECT_EQ(doc->Zoom, 75);
  EXPECT_EQ(doc->ViewMode, vmPrintLayout);
  EXPECT_FALSE(windows.Last->Split);
  doc->SetZoom(60);  // remembered for the next preview
  EXPECT_EQ(host.PreviewZoom, 60);
  doc->SetPrintPreview(false);
  EXPECT_EQ(doc->PrintPreview, 0);
  EXPECT_EQ(doc->Zoom, 120);
  EXPECT_EQ(doc->ViewMode, vmDraft);
  SetActiveDoc(nullptr);
}

TEST(DocScroll, TheOriginStaysInTheDocumentAndTheWindowScrollsOrRepaints) {
  TFakeDocHost host;
  TFakeViewService view;  // document 2000 x 5000 pixels
  TFakeWindowFactory windows;
  std::unique_ptr<TDoc> doc(NewWindowedDoc());
  TFakeDocWindow& window = *windows.Last;  // 800 x 600
  struct TCase {
    TPoint To, Origin;
    const char* Call;
  };
  // The cases build on each other, since each scrolls from the origin the previous one left. The
  // window moves by old minus new origin: from 0 to 100 is -100, from 100 to 50 is 50. The step
  // from 50 to 700 is 650 pixels, above 600 * 17 / 20 = 510. The lowest origin is 5000 - 600 =
  // 4400.
  const TCase cases[] = {
      {{0, 100}, {0, 100}, "scroll 0,-100"},
      {{0, 50}, {0, 50}, "scroll 0,50"},
      {{0, 700}, {0, 700}, "invalidate"},      // more than 17/20 of the height
      {{300, 800}, {300, 800}, "invalidate"},  // both axes
      {{-5, 9000}, {0, 4400}, "invalidate"},   // limited to the document
      {{0, 4400}, {0, 4400}, ""},              // no change, nothing done
  };
  for (const TCase& c : cases) {
    // Cleared for each case so that the last call recorded, or the absence of one, belongs to this
    // scroll.
    window.Calls.clear();
    doc->ScrollTo(c.To);
    EXPECT_EQ(doc->ViewOrigin, c.Origin);
    EXPECT_EQ(window.Calls.empty() ? "" : window.Calls.back(), std::string(c.Call)) << c.To.X << "," << c.To.Y;
  }
  // With window updates off only the origin moves.
  window.Calls.clear();
  // The origin stands at 4400, so going to 0 would invalidate the window if updates were on.
  doc->PushModeOn(mfNoWindowUpdate);
  doc->ScrollToY(0);
  doc->PopMode();
  EXPECT_EQ(doc->ViewOrigin.Y, 0);
  EXPECT_TRUE(window.Calls.empty());
}

TEST(DocScroll, ASideBySidePartnerFollowsTheUsersScrolling) {
  TFakeDocHost host;
  TFakeViewService view;
  TFakeWindowFactory windows;
  std::unique_ptr<TDoc> partner(NewWindowedDoc());
  // Created after the partner so that windows.Last is this document's window. The window holds a
  // plain pointer to the partner, which lives longer because it was declared first.
  std::unique_ptr<TDoc> doc(NewWindowedDoc());
  windows.Last->Partner = partner.get();
  windows.Last->PartnerOffset = 30;
  doc->ScrollToY(100);
  EXPECT_EQ(partner->ViewOrigin.Y, 0);  // not the user's scrolling
  doc->PushModeOn(mfUserScrolling);
  doc->ScrollToY(200);
  doc->PopMode();
  // The partner takes the new position plus its offset: 200 + 30.
  EXPECT_EQ(partner->ViewOrigin.Y, 230);
}

// ---------------------------------------------------------------------------
// Names

TEST(DocNames, UntitledNamesSkipExistingFilesAndWrapAfter99) {
  TTempFolders folders;
  TFakeDocHost host;
  host.Documents = folders.Path("docs/");
  std::filesystem::create_directories(host.Documents);
  WriteFileBytes(host.Documents + "Doc01.rtf", "x");
  WriteFileBytes(host.Documents + "Doc02.rtf", "x");
  TDoc doc;
  // The counter is global, so the test sets its start itself. Numbers 1 and 2 are taken by the
  // files above, 3 is used, and the counter moves on to 4.
  UntitledNameCounter = 1;
  EXPECT_EQ(doc.MakeUntitledName(), host.Documents + "Doc03.rtf");
  EXPECT_EQ(UntitledNameCounter, 4);
  // The format decides the extension of the name, here .txt instead of .rtf.
  doc.Format = dfPlainText;
  UntitledNameCounter = 99;
  EXPECT_EQ(doc.MakeUntitledName(), host.Documents + "Doc99.txt");
  EXPECT_EQ(UntitledNameCounter, 1);
}

TEST(DocNames, SuggestedNamesComeFromTheFirstSentence) {
  InitCharClasses();
  TFakeDocHost host;
  const std::string fallback = "/home/u/Documents/Doc01.rtf";
  struct TCase {
    const char* Text;
    bool AsTitle;
    std::string Name;
  };
  // Must stay alive as long as the cases, which keep a pointer into it.
  const std::string longWord(150, 'w');
  // The sentence comes from the first paragraph with real text, loses its closing mark, and is cut
  // at 100 characters. A file name takes its folder and extension from the fallback and has
  // forbidden characters blanked one by one, hence two spaces where ": " stood; a title keeps
  // them.
  const TCase cases[] = {
      {"Report! And more.", false, "/home/u/Documents/Report.rtf"},
      {"Report! And more.", true, "Report"},
      {"\nA plan: 1/2 done? Yes.", false, "/home/u/Documents/A plan  1 2 done.rtf"},
      {"\nA plan: 1/2 done? Yes.", true, "A plan: 1/2 done"},
      {"   \n...", false, fallback},  // nothing but punctuation
      {"", false, fallback},
      {longWord.c_str(), false, "/home/u/Documents/" + std::string(100, 'w') + ".rtf"},
  };
  for (const TCase& c : cases) {
    TTestDoc doc(c.Text);
    EXPECT_EQ(doc.Doc().SuggestFileName(fallback, c.AsTitle), c.Name) << c.Text;
  }
}

TEST(DocNames, SuggestedFileNamesFitTheNameLimitOfLinux) {
  TFakeDocHost host;
  // 100 characters of three bytes each would be 300 bytes.
  std::string text;
  for (int i = 0; i < 120; ++i) text += "\xE2\x82\xAC";  // euro signs
  TTestDoc doc(text);
  // Longer than 255 bytes by itself, to show that the limit applies to the file name and not to
  // the whole path.
  const std::string folder = "/" + std::string(300, 'f') + "/";
  const std::string name = doc.Doc().SuggestFileName(folder + "Doc01.docx", false);
  ASSERT_EQ(name.compare(0, folder.size(), folder), 0);
  const std::string file = name.substr(folder.size());
  EXPECT_LE(file.size(), 255u);
  EXPECT_EQ(file.substr(file.size() - 5), ".docx");
  // The extension takes 5 of the 255 bytes and leaves 250. 83 characters need 249 bytes; an 84th
  // would need 252.
  EXPECT_EQ(file.size(), 83 * 3 + 5u);  // whole characters only
  // An extension that leaves no room gives the fallback.
  const std::string hugeExtension = "/d/Doc01." + std::string(260, 'e');
  EXPECT_EQ(doc.Doc().SuggestFileName(hugeExtension, false), hugeExtension);
}

TEST(DocNames, MakeNameSafeBlanksControlAndForbiddenCharacters) {
  InitCharClasses();
  EXPECT_EQ(MakeNameSafe(u"a*b?c|d\"e", true), u"a b c d e");
  // The literal is split because a hexadecimal escape takes in all hex digits that follow, so
  // "\x02c" would be one character. Tab and control character become blanks, and blanks at both
  // ends are dropped.
  EXPECT_EQ(MakeNameSafe(u"  a\tb\x02" u"c ", false), u"a b c");
  // With false the path separators and the colon survive; with true, as in the next line,
  // separators are blanked as well.
  EXPECT_EQ(MakeNameSafe(u"a/b\\c:d", false), u"a/b\\c:d");
  EXPECT_EQ(MakeNameSafe(u"a/b\\c", true), u"a b c");
  EXPECT_EQ(MakeNameSafe(u"\x01\x03", true), u"");
}

// ---------------------------------------------------------------------------
// Queries

TEST(DocQueries, ReadOnlyDocumentsRefuseEditingUnlessTheOptionsAllowIt) {
  TFakeDocHost host;
  TDoc doc;
  EXPECT_FALSE(doc.CheckReadOnly());
  doc.SetMode(mfReadOnly, true);
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  // The script has to be running before the check, because CheckReadOnly puts up a message box
  // when it refuses. The call on the writable document above shows none.
  boxes.Begin({1});
  EXPECT_TRUE(doc.CheckReadOnly());
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text,
            "This command is currently unavailable because the active document was opened as read-only.");
  EXPECT_EQ(boxes.Shown()[0].Kind, mkInformation);
  boxes.End();
  // The mode flag stays set; the host's option alone makes the document editable again.
  host.AllowReadOnlyEditing = true;
  EXPECT_FALSE(doc.IsReadOnly());
}

TEST(DocQueries, TemplatesLieInTheTemplatesFolder) {
  TFakeDocHost host;
  host.Templates = "/data/Templates/";
  TDoc doc;
  // The folder is compared without regard to case, and a path that is merely a beginning of the
  // folder's name does not count as lying in it.
  for (auto [path, expected] : {std::pair{"/data/Templates/Normal.rtf", true}, {"/data/templates/x.rtf", true},
                                {"/data/Documents/x.rtf", false}, {"/data/Temp", false}}) {
    doc.FilePath = path;
    EXPECT_EQ(doc.IsTemplate(), expected) << path;
  }
  doc.FilePath = "/data/Templates/Normal.rtf";
  // A document that was never saved is not a template, even if its path points into the folder.
  doc.SetMode(mfNeverSaved, true);
  EXPECT_FALSE(doc.IsTemplate());
}

TEST(DocQueries, AMessageBoxDuringAnOperationIsNotedInTheActiveDocument) {
  InitDocumentModule();
  TDoc doc;
  SetActiveDoc(&doc);
  // The service is given no document and works on the active one. The note is taken only while
  // mfOperationRunning is set, so this first call changes nothing.
  GetActiveDocService().NoteMessageBoxShown();
  EXPECT_FALSE(doc.Mode(mfMessageShown));
  doc.SetMode(mfOperationRunning, true);
  GetActiveDocService().NoteMessageBoxShown();
  EXPECT_TRUE(doc.Mode(mfMessageShown));
  SetActiveDoc(nullptr);
}

TEST(DocQueries, SpotlightAppliesOutsidePrintPreviewAndItsDialog) {
  TFakeDocHost host;
  // Stops the time at 5000, which makes the move stamp below predictable.
  TScopedManualClock clock(5000);
  TDoc doc;
  EXPECT_FALSE(doc.IsSpotlightOn());
  doc.Spotlight = 1;
  EXPECT_TRUE(doc.IsSpotlightOn());
  doc.RequestSpotlightCentering();
  EXPECT_FALSE(doc.Mode(mfSpotlightRecenter));  // not centred
  host.Centered = true;
  doc.RequestSpotlightCentering();
  doc.StampSpotlightMove();
  EXPECT_TRUE(doc.Mode(mfSpotlightRecenter));
  EXPECT_EQ(doc.SpotlightMoveStamp, 5000u);
  doc.PrintPreview = 1;
  EXPECT_FALSE(doc.IsSpotlightOn());
}

TEST(DocQueries, NavigationTargetsMarkTheirIndexStale) {
  TDoc doc;
  doc.CurrentBookmarkIndex = 4;
  doc.SetCurrentBookmark(nullptr);
  // A stale index is stored as its bitwise complement, ~4 = -5, which keeps the old value
  // recoverable. Complementing it again would give 4 and make it look valid, so a repeated call
  // must leave it alone.
  EXPECT_EQ(doc.CurrentBookmarkIndex, ~4);
  doc.SetCurrentBookmark(nullptr);  // already stale
  EXPECT_EQ(doc.CurrentBookmarkIndex, ~4);
  doc.CurrentHeadingPar = 3;
  // While this mode is on, ResetNavigationTargets leaves the targets alone; after the pop the same
  // call sets them to -1.
  doc.PushModeOn(mfKeepPaneItems);
  doc.ResetNavigationTargets();
  EXPECT_EQ(doc.CurrentHeadingPar, 3);
  doc.PopMode();
  doc.ResetNavigationTargets();
  EXPECT_EQ(doc.CurrentHeadingPar, -1);
  EXPECT_EQ(doc.CurrentBookmarkIndex, -1);
}

TEST(DocQueries, TheEmergencyScopeNests) {
  TDoc doc;
  EXPECT_EQ(GetEmergencyDoc(), nullptr);
  doc.EnterEmergencyScope();
  doc.EnterEmergencyScope();
  // The scopes are counted: the inner leave keeps the document registered, and the one that
  // matches the first enter clears it.
  doc.LeaveEmergencyScope();
  EXPECT_EQ(GetEmergencyDoc(), &doc);
  doc.LeaveEmergencyScope();
  EXPECT_EQ(GetEmergencyDoc(), nullptr);
}

TEST(DocQueries, IndexEntryTextsCompareLevelByLevel) {
  EXPECT_LT(CompareIndexEntryTexts(u"apple", u"Banana"), 0);
  EXPECT_EQ(CompareIndexEntryTexts(u"Apple:Pie", u"apple:pie"), 0);
  EXPECT_LT(CompareIndexEntryTexts(u"Apple", u"Apple:Pie"), 0);  // shorter first
  EXPECT_GT(CompareIndexEntryTexts(u"Apple:Tart", u"Apple:Pie"), 0);
  // A colon separates the levels and case is ignored. "Apple" sorts before "Apples", so "Zed" on
  // the second level is of no account.
  EXPECT_LT(CompareIndexEntryTexts(u"Apple:Zed", u"Apples"), 0);  // the first level decides
}

}  // namespace
