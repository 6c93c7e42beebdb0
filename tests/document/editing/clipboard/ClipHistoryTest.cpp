// The clipboard history: what the idle step collects from the clipboard of
// the offscreen platform (on a manual clock), the captions, data marked
// secret, the store made again over its folder, pasting an entry, and the
// picture files it keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipHistory.h"
#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/HistoryBitmap.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/files/TempFiles.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t efClipboardHistory = 0x800;

std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// A picture of the given number of colours (the columns repeat them).
TBitmap Picture(int32_t colours, int32_t width = 0, int32_t height = 3) {
  if (width == 0) width = colours;
  TBitmap bitmap(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t c = x % colours;
      bitmap.SetPixel(x, y, static_cast<TColor>((c & 0xFF) | ((c >> 8) << 8) | 0x070000));
    }
  return bitmap;
}

std::string Png(const TBitmap& bitmap) {
  TPNGImage png;
  static_cast<TBitmap&>(png) = bitmap;
  TMemoryStream out;
  png.SaveToStream(out);
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

std::string MainText(TDoc& doc) {
  std::string out;
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    if (p > 0) out += '\n';
    for (int32_t i = 0; i < par.CharCount; ++i) {
      const char16_t c = par.GetChar(i);
      if (c == chParMark) continue;
      out += c == chShape ? '@' : c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  return out;
}

uint32_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0xFFFFFFFFu;
  return st.st_mode & 0777;
}

std::vector<std::u16string> Captions(TClipHistory& history) {
  std::vector<std::u16string> captions;
  for (size_t i = 0; i < history.Count(); ++i) captions.push_back(history.Item(i).Caption);
  return captions;
}

// The history on, ten items, a new manager over an empty store, a manual
// clock; every option put back afterwards.
class ClipHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FEditFlags = EditOptions.Flags;
    FHistories = GeneralOptions.Histories;
    EditOptions.Flags |= efClipboardHistory;
    GeneralOptions.Histories = 10;
    // A new manager over a new store: the caption counter starts again.
    FreeClipboardManager();
    std::error_code ec;
    fs::remove_all(GetTempFolder() + "KstHistory/", ec);
  }
  void TearDown() override {
    Manager().History().Clear();
    FreeClipboardManager();
    EditOptions.Flags = FEditFlags;
    GeneralOptions.Histories = FHistories;
    Clipboard().Clear();
  }
  static TClipboardManager& Manager() { return GetClipboardManager(); }
  TClipHistory& History() { return Manager().History(); }

  // Another program copies; the idle step runs once the user was idle long
  // enough.
  bool CopyAndCollect(const TMimeItems& items) {
    PutForeignClipboard(items);
    Manager().ClipboardChanged();
    FClock.Clock.Advance(60);
    return Manager().IdleCollect();
  }

  TScopedManualClock FClock;

 private:
  uint32_t FEditFlags = 0;
  int32_t FHistories = 0;
};

TEST_F(ClipHistoryTest, CollectsASequenceOfCopiesWhenTheUserIsIdle) {
  PutForeignClipboard({{"text/plain", "first text"}});
  Manager().ClipboardChanged();
  // Not before the user has been idle for 50 ms, and only once per change.
  FClock.Clock.Advance(49);
  EXPECT_FALSE(Manager().IdleCollect());
  EXPECT_EQ(History().Count(), 0u);
  FClock.Clock.Advance(1);
  EXPECT_TRUE(Manager().IdleCollect());
  EXPECT_FALSE(Manager().IdleCollect());
  ASSERT_EQ(History().Count(), 1u);

  ASSERT_TRUE(CopyAndCollect({{"text/rtf", "{\\rtf1 rich {\\b text}\\par}"}, {"text/plain", "rich text"}}));
  ASSERT_TRUE(CopyAndCollect({{"image/png", Png(Picture(5))}}));
  ASSERT_TRUE(CopyAndCollect({{"image/png", Png(Picture(7))}}));
  // The same content again is not a change.
  ASSERT_TRUE(CopyAndCollect({{"image/png", Png(Picture(7))}}));

  EXPECT_EQ(Captions(History()), (std::vector<std::u16string>{u"Clip 2 (picture)", u"Clip 1 (picture)",
                                                              u"\"rich text\"", u"\"first text\""}));
  EXPECT_EQ(History().Item(0).Format, CF_BITMAP);
  EXPECT_EQ(History().Item(2).Format, RtfClipFormat());
  EXPECT_EQ(History().Item(3).Format, CF_UNICODETEXT);
  EXPECT_EQ(History().LoadData(History().Item(2)), "{\\rtf1 rich {\\b text}\\par}");
  EXPECT_EQ(History().LoadData(History().Item(3)), Utf16Bytes(u"first text"));
  // The picture comes back as PNG with its pixels.
  const std::string png = History().LoadData(History().Item(0));
  TPNGImage back;
  TPointerStream in(png.data(), png.size());
  back.LoadFromStream(in);
  EXPECT_EQ(back.Width(), 7);
  EXPECT_EQ(back.Pixel(6, 2), Picture(7).Pixel(6, 2));
  // Every file is private to the user.
  EXPECT_EQ(ModeOf(History().Folder()), 0700u);
  for (size_t i = 0; i < History().Count(); ++i)
    EXPECT_EQ(ModeOf(History().Folder() + History().Item(i).FileName), 0600u) << i;
}

TEST_F(ClipHistoryTest, DataMarkedSecretIsNeitherKeptNorCollected) {
  const size_t filesBefore =
      static_cast<size_t>(std::distance(fs::directory_iterator(History().Folder()), fs::directory_iterator()));
  ASSERT_TRUE(CopyAndCollect({{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}));
  EXPECT_EQ(History().Count(), 0u);
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(History().Folder()), fs::directory_iterator())),
            filesBefore);
  // Asked directly, the history refuses it as well.
  ASSERT_TRUE(Manager().Open(0));
  EXPECT_TRUE(Manager().IsSecret());
  EXPECT_FALSE(Manager().AddHistoryItem());
  Manager().Close();
  // A copy that is not marked secret is kept.
  ASSERT_TRUE(CopyAndCollect({{"text/plain", "public"}, {"x-kde-passwordManagerHint", "public"}}));
  EXPECT_EQ(Captions(History()), std::vector<std::u16string>{u"\"public\""});
}

TEST_F(ClipHistoryTest, NothingIsRecordedWhenSwitchedOffOrWhileTheVedovoRudaCollects) {
  EditOptions.Flags &= ~efClipboardHistory;
  ASSERT_TRUE(CopyAndCollect({{"text/plain", "a"}}));
  EditOptions.Flags |= efClipboardHistory;
  GeneralOptions.Histories = 0;
  ASSERT_TRUE(CopyAndCollect({{"text/plain", "b"}}));
  GeneralOptions.Histories = 10;
  ASSERT_TRUE(Manager().Open(0));
  Manager().CollectsClipboard = true;
  EXPECT_FALSE(Manager().AddHistoryItem());
  Manager().CollectsClipboard = false;
  Manager().Close();
  EXPECT_EQ(History().Count(), 0u);
}

TEST_F(ClipHistoryTest, TheOldestItemGoesWhenTheListIsFull) {
  GeneralOptions.Histories = 30;
  std::string firstFile;
  for (int i = 1; i <= 31; ++i) {
    ASSERT_TRUE(CopyAndCollect({{"text/plain", "copy " + std::to_string(i)}}));
    if (i == 1) firstFile = History().Folder() + History().Item(0).FileName;
  }
  ASSERT_EQ(History().Count(), 30u);
  EXPECT_EQ(History().Item(0).Caption, u"\"copy 31\"");
  EXPECT_EQ(History().Item(29).Caption, u"\"copy 2\"");
  EXPECT_FALSE(fs::exists(firstFile));
  // Fewer allowed afterwards: the options cut the list.
  GeneralOptions.Histories = 3;
  Manager().ApplyHistoryOptions();
  EXPECT_EQ(History().Count(), 3u);
  EditOptions.Flags &= ~efClipboardHistory;
  Manager().ApplyHistoryOptions();
  EXPECT_EQ(History().Count(), 0u);
}

TEST_F(ClipHistoryTest, PastingTheNthItemInsertsItAndMovesItToTheFront) {
  for (const char* text : {"alpha", "beta", "gamma"}) ASSERT_TRUE(CopyAndCollect({{"text/plain", text}}));
  // What the clipboard holds now is something else.
  PutForeignClipboard({{"text/plain", "clipboard now"}});
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  Manager().PasteHistoryItem(doc, 2);
  EXPECT_EQ(MainText(doc), "alphax");
  EXPECT_EQ(Captions(History()), (std::vector<std::u16string>{u"\"alpha\"", u"\"gamma\"", u"\"beta\""}));
  EXPECT_EQ(Manager().PastingItem(), nullptr);
  // A picture item pastes as a picture.
  ASSERT_TRUE(CopyAndCollect({{"image/png", Png(Picture(3))}}));
  Manager().PasteHistoryItem(doc, 0);
  EXPECT_NE(MainText(doc).find('@'), std::string::npos) << MainText(doc);
  // An index past the end does nothing.
  Manager().PasteHistoryItem(doc, 99);
}

TEST(ClipHistoryStore, SurvivesBeingMadeAgainOverItsFolder) {
  TTempFolders folders;
  const std::string folder = folders.Path("history/");
  std::vector<std::string> files;
  {
    TClipHistory history(folder);
    for (const char16_t* text : {u"one", u"two"}) {
      TDataObject data;
      data.SetText(text);
      Clipboard().SetDataObject(data);
      TClipboardManager manager;
      ASSERT_TRUE(manager.Open(0));
      history.AddFront(history.Capture(manager, CF_UNICODETEXT), 10);
    }
    files = {history.Item(0).FileName, history.Item(1).FileName};
    history.MoveToFront(1);
  }
  Clipboard().Clear();
  TClipHistory again(folder);
  ASSERT_EQ(again.Count(), 2u);
  EXPECT_EQ(again.Item(0).Caption, u"\"one\"");
  EXPECT_EQ(again.Item(1).Caption, u"\"two\"");
  EXPECT_EQ(again.LoadData(again.Item(0)), Utf16Bytes(u"one"));
  // New files never take the name of a kept one.
  TDataObject data;
  data.SetText(u"three");
  Clipboard().SetDataObject(data);
  TClipboardManager manager;
  ASSERT_TRUE(manager.Open(0));
  again.AddFront(again.Capture(manager, CF_UNICODETEXT), 10);
  EXPECT_EQ(again.LoadData(again.Item(1)), Utf16Bytes(u"one"));
  EXPECT_EQ(again.LoadData(again.Item(0)), Utf16Bytes(u"three"));
  again.Clear();
  EXPECT_EQ(TClipHistory(folder).Count(), 0u);
  for (const std::string& f : files) EXPECT_FALSE(fs::exists(folder + f));
  Clipboard().Clear();
}

TEST(ClipHistoryStore, ADamagedListStartsEmptyAndNamesOutsideTheFolderAreDropped) {
  TTempFolders folders;
  const std::string folder = folders.Path("history/");
  fs::create_directories(folder);
  std::ofstream(folders.Path("secret.txt")) << "outside";
  auto writeList = [&](const std::string& bytes) {
    std::ofstream out(folder + "history", std::ios::binary | std::ios::trunc);
    out << bytes;
  };
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto str = [&](const std::string& s) { return u32(static_cast<uint32_t>(s.size())) + s; };
  const std::string head = "KSTCLIPHISTORY1\n" + u32(0) + u32(0);
  const std::string outside = head + u32(1) + str("../secret.txt") + u32(CF_TEXT) + str("") + str("") + str("");
  const std::string inside = head + u32(1) + str("item9.tmp") + u32(CF_TEXT) + str("") + str("") + str("");
  struct TCase {
    std::string Bytes;
    size_t Items;
  };
  for (const TCase& c : {TCase{outside, 0}, TCase{inside, 1}, TCase{head + u32(1000000), 0},
                         TCase{inside.substr(0, inside.size() - 2), 0}, TCase{"garbage", 0}}) {
    writeList(c.Bytes);
    TClipHistory history(folder);
    EXPECT_EQ(history.Count(), c.Items);
    if (history.Count() == 0) continue;
    // A file that is missing reads as nothing.
    EXPECT_EQ(history.LoadData(history.Item(0)), "");
  }
  EXPECT_TRUE(fs::exists(folders.Path("secret.txt")));
}

TEST(ClipHistoryCaption, TextCaptions) {
  const std::u16string long200(200, u'x');
  struct TCase {
    std::u16string Text;
    std::u16string Caption;
  };
  const TCase cases[] = {
      {long200, u"\"" + std::u16string(75, u'x') + u"...\""},
      {std::u16string(75, u'y'), u"\"" + std::u16string(75, u'y') + u"\""},
      {u"  \tleading and trailing  ", u"\"leading and trailing\""},
      {u"first line\r\nsecond line", u"\"first line\""},
      {u"unix line\nnext", u"\"unix line\""},
      {u"cut\0after", u"\"cut\""},
      {u" \r\n ", u""},
      {u"", u""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ClipHistoryTextCaption(Utf16Bytes(c.Text)), c.Caption) << Utf16Bytes(c.Text).size();
  // A break beyond the first 75 characters does not count; the dots do.
  EXPECT_EQ(ClipHistoryTextCaption(Utf16Bytes(std::u16string(80, u'z') + u"\rmore")),
            u"\"" + std::u16string(75, u'z') + u"...\"");
}

TEST(HistoryBitmap, PicturesKeepTheirPixelsAndTakeTheSmallestForm) {
  struct TCase {
    int32_t Colours;
    int32_t Width;
    int Bits;
  };
  for (const TCase& c : {TCase{2, 9, 1}, TCase{2, 33, 1}, TCase{11, 5, 4}, TCase{200, 201, 8}, TCase{300, 301, 24}}) {
    const TBitmap picture = Picture(c.Colours, c.Width);
    const std::string bmp = HistoryBitmapFromPng(Png(picture));
    ASSERT_GE(bmp.size(), 30u);
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), c.Bits) << c.Colours;
    const TBitmap back = ReadHistoryBitmap(bmp);
    ASSERT_EQ(back.Width(), picture.Width());
    ASSERT_EQ(back.Height(), picture.Height());
    bool same = true;
    for (int32_t y = 0; y < back.Height(); ++y)
      for (int32_t x = 0; x < back.Width(); ++x) same &= back.Pixel(x, y) == picture.Pixel(x, y);
    EXPECT_TRUE(same) << c.Colours;
    EXPECT_EQ(back.IsPaletteFormat(), c.Bits != 24);
  }
}

TEST(HistoryBitmap, EveryHeaderFieldIsCheckedAgainstTheBlock) {
  const std::string good = WriteHistoryBitmap([] {
    TBitmap b = Picture(3, 5, 2);
    b.PixelFormat = TPixelFormat::pf4bit;
    b.Palette = {b.Pixel(0, 0), b.Pixel(1, 0), b.Pixel(2, 0), b.Pixel(0, 1), b.Pixel(1, 1), b.Pixel(2, 1)};
    return b;
  }());
  ASSERT_NO_THROW((void)ReadHistoryBitmap(good));
  auto patched = [&](size_t at, uint32_t value, int bytes) {
    std::string s = good;
    for (int i = 0; i < bytes; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
  };
  struct TCase {
    const char* What;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"signature", patched(0, 'X', 1)},
      {"file size", patched(2, static_cast<uint32_t>(good.size() + 1), 4)},
      {"pixel offset", patched(10, 0x40, 4)},
      {"info header size", patched(14, 108, 4)},
      {"width", patched(18, 0x7FFFFFFF, 4)},
      {"negative height", patched(22, 0xFFFFFFFE, 4)},
      {"huge picture", patched(18, 0x10000, 4)},
      {"planes", patched(26, 2, 2)},
      {"bit count", patched(28, 32, 2)},
      {"compression", patched(30, 1, 4)},
      {"image size", patched(34, 4, 4)},
      {"colours used", patched(46, 17, 4)},
      {"important colours", patched(50, 7, 4)},
      {"pixel beyond the palette",
       [&] {
         std::string s = good;
         s[s.size() - 8] = static_cast<char>(0xFF);
         return s;
       }()},
  };
  for (const TCase& c : cases) EXPECT_THROW((void)ReadHistoryBitmap(c.Bytes), EBadInput) << c.What;
  for (size_t n = 0; n < good.size(); ++n) EXPECT_THROW((void)ReadHistoryBitmap(good.substr(0, n)), EBadInput) << n;
  EXPECT_THROW((void)PngFromHistoryBitmap("BM"), EBadInput);
}

// The fuzz target's seeds and every input that once crashed it, replayed
// as the target runs them: the seeds read, the rest read or fail with
// EBadInput.
TEST(HistoryBitmap, FuzzInputsReplay) {
  const auto replay = [](const std::string& bytes) {
    const TBitmap bitmap = ReadHistoryBitmap(bytes);
    EXPECT_EQ(ReadHistoryBitmap(WriteHistoryBitmap(bitmap)).Width(), bitmap.Width());
    EXPECT_FALSE(PngFromHistoryBitmap(bytes).empty());
  };
  const std::vector<std::string> seeds = FilesInFolder(SourceDir() + "/tools/fuzz/seeds/cliphistory");
  EXPECT_FALSE(seeds.empty());
  for (const std::string& f : seeds) EXPECT_NO_THROW(replay(ReadFileBytes(f))) << f;
  for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/cliphistory")) {
    try {
      replay(ReadFileBytes(f));
    } catch (const EBadInput&) {
    }
  }
}

// Every byte of every seed set to a few telling values: the reader reads
// the result or refuses it with EBadInput, and what it reads has the size
// its header promised.
TEST(HistoryBitmap, ChangedBytesReadOrFailCleanly) {
  for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/seeds/cliphistory")) {
    const std::string seed = ReadFileBytes(f);
    for (size_t at = 0; at < seed.size(); ++at)
      for (const uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        std::string bytes = seed;
        bytes[at] = static_cast<char>(value);
        try {
          const TBitmap bitmap = ReadHistoryBitmap(bytes);
          int32_t width = 0;
          std::memcpy(&width, bytes.data() + 18, 4);
          EXPECT_EQ(bitmap.Width(), width) << f << " " << at;
        } catch (const EBadInput&) {
        }
      }
  }
}

}  // namespace
