// The List Gallery: the built-in lists, picture bullets from the Clip
// Library, stored galleries that are not usable, edits and their defaults,
// and the way back into the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "tests/support/TestSupport.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace fs = std::filesystem;

namespace {

void WritePng(const std::string& path, int32_t width, int32_t height) {
  fs::create_directories(fs::path(path).parent_path());
  TPNGImage png;
  static_cast<TBitmap&>(png) = TBitmap(width, height);
  png.Fill(0x0000FF);
  TMemoryStream out;
  png.SaveToStream(out);
  out.SaveToFile(path);
}

class ListGalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved.Flags = GeneralOptions.Flags;
    Saved.ListGallery = GeneralOptions.ListGallery;
    Saved.DefBulList = GeneralOptions.DefBulList;
    Saved.DefNumList = GeneralOptions.DefNumList;
    Saved.DefOutlList = GeneralOptions.DefOutlList;
    GeneralOptions.Flags &= ~goListGalleryCustomized;
    GeneralOptions.ListGallery.clear();
    GeneralOptions.DefBulList = GeneralOptions.DefNumList = GeneralOptions.DefOutlList = 0;
    Root = Folders.Path("Clip Library/");
    FreeClipLibrary();
    GetClipLibrary().RootOverride = Root;
    FreeListGallery();
  }
  void TearDown() override {
    FreeListGallery();
    FreeClipLibrary();
    GeneralOptions.Flags = Saved.Flags;
    GeneralOptions.ListGallery = Saved.ListGallery;
    GeneralOptions.DefBulList = Saved.DefBulList;
    GeneralOptions.DefNumList = Saved.DefNumList;
    GeneralOptions.DefOutlList = Saved.DefOutlList;
  }
  static std::vector<size_t> KindCounts() {
    return {GalleryKindLists(lkSimpleBulleted).size(), GalleryKindLists(lkSimpleNumbered).size(),
            GalleryKindLists(lkOutline).size()};
  }
  TTempFolders Folders;
  std::string Root;
  TGeneralOptions Saved;
};

TEST_F(ListGalleryTest, BuiltInGalleryHoldsTheTwentyListsInKindOrder) {
  GetListGallery();
  TDoc* gallery = ListGalleryDoc();
  ASSERT_NE(gallery, nullptr);
  ASSERT_EQ(DocLists(*gallery).AutoListCount(), 20);
  EXPECT_EQ(KindCounts(), (std::vector<size_t>{8, 7, 5}));
  EXPECT_FALSE(IsListGalleryCustomized());
  for (int32_t i = 0; i < 20; ++i)
    EXPECT_EQ(DocLists(*gallery).GetAutoList(i)->GetKind(), i < 8    ? lkSimpleBulleted
                                                            : i < 15 ? lkSimpleNumbered
                                                                     : lkOutline)
        << i;
  // The first bullet is the Symbol font's dot; the first numbers are
  // "1.", the upper roman ones right-aligned.
  const TAutoList& dot = *DocLists(*gallery).GetAutoList(0);
  EXPECT_EQ(dot.Levels[0].LevelText, u"\u00B7");
  EXPECT_EQ(ParFormatGetProp(dot.Levels[0].ParFormat, ppFirstIndent), -360);
  EXPECT_EQ(ParFormatGetProp(dot.Levels[0].ParFormat, ppLeftIndent), 720);
  EXPECT_EQ(DocLists(*gallery).GetAutoList(8)->Levels[0].LevelText, std::u16string(u"\u0000.", 2));
  EXPECT_EQ(DocLists(*gallery).GetAutoList(10)->Levels[0].NumberType, ntUpperRoman);
  EXPECT_EQ(DocLists(*gallery).GetAutoList(10)->Levels[0].Alignment, laRight);
  // The outline level templates: the numbered one shows "1.1." on level 2,
  // the bulleted one bullets on every level.
  const auto numbered = GalleryLevelTemplates(false);
  EXPECT_EQ(numbered->Levels[1].LevelText, std::u16string(u"\u0000.\u0001.", 4));
  EXPECT_EQ(ParFormatGetProp(numbered->Levels[8].ParFormat, ppLeftIndent), 4320);
  const auto bulleted = GalleryLevelTemplates(true);
  for (const TListLevel& level : bulleted->Levels) EXPECT_TRUE(IsBulletNumberType(level.NumberType));
}

TEST_F(ListGalleryTest, ClipLibraryPicturesBecomeBulletListsAfterTheSymbolBullets) {
  WritePng(Root + "Images/Bullets/a.png", 40, 20);
  WritePng(Root + "Images/Bullets/b.png", 10, 10);
  WritePng(Root + "Images/Bullets/c.png", 12, 12);
  // Unreadable files and a picture too wide for any indent are left out.
  std::ofstream(Root + "Images/Bullets/broken.png") << "not a picture";
  WritePng(Root + "Images/Bullets/wide.png", 2200, 4);
  GetListGallery();
  TDoc& gallery = *ListGalleryDoc();
  EXPECT_EQ(KindCounts(), (std::vector<size_t>{11, 7, 5}));
  for (int32_t i = 8; i < 11; ++i) {
    ASSERT_NE(DocLists(gallery).GetAutoList(i)->Levels[0].Picture, nullptr) << i;
    EXPECT_EQ(DocLists(gallery).GetAutoList(i)->GetKind(), lkSimpleBulleted);
  }
  EXPECT_EQ(DocLists(gallery).GetAutoList(7)->Levels[0].Picture, nullptr);
  EXPECT_EQ(DocLists(gallery).GetAutoList(11)->GetKind(), lkSimpleNumbered);
  // 40 pixels are 600 twips: three steps of 90 reach 630, 105 % of it.
  const TListLevel& wide = DocLists(gallery).GetAutoList(8)->Levels[0];
  EXPECT_EQ(wide.Picture->Width, 600);
  EXPECT_EQ(ParFormatGetProp(wide.ParFormat, ppFirstIndent), -630);
  EXPECT_EQ(ParFormatGetProp(wide.ParFormat, ppLeftIndent), 990);
  // A small picture keeps the list's own indents.
  EXPECT_EQ(ParFormatGetProp(DocLists(gallery).GetAutoList(9)->Levels[0].ParFormat, ppFirstIndent), -360);
  EXPECT_FALSE(IsListGalleryCustomized());
}

TEST_F(ListGalleryTest, UnusableStoredGalleriesGiveTheBuiltInOneSilently) {
  struct TCase {
    const char* Name;
    std::string Stored;
  };
  // A gallery of the first two kinds only: the built-in one's bulleted and
  // numbered lists written back without the outline ones.
  GetListGallery();
  TDoc& built = *ListGalleryDoc();
  DocLists(built).AutoLists.resize(15);
  const std::string noOutline = ListGalleryRtf();
  ASSERT_FALSE(noOutline.empty());
  const TCase cases[] = {
      {"not RTF", "garbage"}, {"cut short", "{\\rtf1{\\*\\listtable{\\list"}, {"no outline lists", noOutline}};
  for (const TCase& c : cases) {
    FreeListGallery();
    GeneralOptions.ListGallery = c.Stored;
    GeneralOptions.DefNumList = 3;
    GetListGallery();
    EXPECT_EQ(KindCounts(), (std::vector<size_t>{8, 7, 5})) << c.Name;
    EXPECT_FALSE(IsListGalleryCustomized()) << c.Name;
    EXPECT_EQ(GeneralOptions.DefNumList, 0) << c.Name;
  }
}

TEST_F(ListGalleryTest, DefaultIndexesBeyondTheirKindsBecomeZero) {
  GeneralOptions.DefNumList = 12;
  GeneralOptions.DefBulList = 5;
  GetListGallery();
  EXPECT_EQ(GeneralOptions.DefNumList, 0);
  EXPECT_EQ(GeneralOptions.DefBulList, 5);
  EXPECT_EQ(GalleryDefaultList(lkSimpleBulleted), GalleryKindLists(lkSimpleBulleted)[5]);
}

TEST_F(ListGalleryTest, EditsKeepTheDefaultListAndRefuseToDeleteIt) {
  GeneralOptions.DefBulList = 2;
  GetListGallery();
  const auto& bullets = GalleryKindLists(lkSimpleBulleted);
  TAutoList* def = bullets[2];
  EXPECT_FALSE(DeleteGalleryList(def));
  EXPECT_EQ(DocLists(*ListGalleryDoc()).AutoListCount(), 20);
  EXPECT_FALSE(IsListGalleryCustomized());
  // Deleting the one before it: the same list stays default, one earlier.
  ASSERT_TRUE(DeleteGalleryList(bullets[1]));
  EXPECT_EQ(GalleryDefaultIndex(lkSimpleBulleted), 1);
  EXPECT_EQ(GalleryDefaultList(lkSimpleBulleted), def);
  EXPECT_TRUE(IsListGalleryCustomized());
  // Moving it right: the default follows it.
  ASSERT_TRUE(MoveGalleryList(def, 1));
  EXPECT_EQ(GalleryDefaultIndex(lkSimpleBulleted), 2);
  EXPECT_EQ(DocLists(*ListGalleryDoc()).GetAutoList(2), def);
  EXPECT_FALSE(MoveGalleryList(GalleryKindLists(lkSimpleBulleted).back(), 1));
  // A new numbered list goes after the last numbered one.
  std::unique_ptr<TAutoList> added = CloneAutoList(*GalleryKindLists(lkSimpleNumbered).front());
  added->Levels[0].StartNumber = 7;
  TAutoList* copy = AddGalleryList(std::move(added));
  EXPECT_EQ(DocLists(*ListGalleryDoc()).IndexOfAutoList(copy), 14);
  EXPECT_EQ(GalleryKindLists(lkSimpleNumbered).back(), copy);
  EXPECT_EQ(FindInGallery(*copy), 14);
}

TEST_F(ListGalleryTest, AnEditedGallerySurvivesTheSettingsAndRestoreWritesNothing) {
  GetListGallery();
  std::unique_ptr<TAutoList> added = CloneAutoList(*GalleryKindLists(lkSimpleNumbered).front());
  added->Levels[0].NumberType = ntLowerLetter;
  added->Levels[0].StartNumber = 3;
  AddGalleryList(std::move(added));
  SetGalleryDefault(GalleryKindLists(lkSimpleNumbered).back());
  StoreListGalleryInSettings();
  ASSERT_FALSE(GeneralOptions.ListGallery.empty());
  EXPECT_EQ(GeneralOptions.ListGallery.find('\n'), std::string::npos);
  // The next run reads it back.
  FreeListGallery();
  GetListGallery();
  EXPECT_TRUE(IsListGalleryCustomized());
  EXPECT_EQ(KindCounts(), (std::vector<size_t>{8, 8, 5}));
  const TAutoList* def = GalleryDefaultList(lkSimpleNumbered);
  EXPECT_EQ(def->Levels[0].NumberType, ntLowerLetter);
  EXPECT_EQ(def->Levels[0].StartNumber, 3);
  // Restored: nothing goes into the settings.
  RestoreDefaultListGallery();
  EXPECT_FALSE(IsListGalleryCustomized());
  EXPECT_EQ(GeneralOptions.DefNumList, 0);
  StoreListGalleryInSettings();
  EXPECT_TRUE(GeneralOptions.ListGallery.empty());
  // Customised but never built in this run: the value read goes back.
  FreeListGallery();
  GeneralOptions.Flags |= goListGalleryCustomized;
  GeneralOptions.ListGallery = "{\\rtf1 kept}";
  StoreListGalleryInSettings();
  EXPECT_EQ(GeneralOptions.ListGallery, "{\\rtf1 kept}");
}

}  // namespace
