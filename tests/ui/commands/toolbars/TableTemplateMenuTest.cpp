// The table-template drop-down: which files it lists, how many fit, and
// what a choice runs.
#include "ui/commands/toolbars/TableTemplateMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/toolbars/ToolbarMenus.h"
#include "ui/docwindow/form/DocForm.h"

namespace tabletemplatemenutest {

namespace fs = std::filesystem;

namespace {

// Notes each command with the clip selected while it runs.
class TClipCalls : public TCommandCalls {
 public:
  bool Enabled(TCommandId) override { return true; }
  void Execute(TCommandId id) override { Run.push_back(std::to_string(id) + ":" + SelectedClip()); }
  std::vector<std::string> Run;
};

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

const char* const kTable =
    "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000\\pard\\intbl Price\\cell Item\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl 12\\cell Pen\\cell\\row\\pard\\par}";

// The program's document windows for the life of the object.
struct TDocWindows {
  TDocWindows() { RegisterDocWindowFactory(); }
  ~TDocWindows() { SetDocWindowFactory(nullptr); }
};

// With the fonts, view and service bitmap of the document windows.
class TableTemplateMenu : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    Kept = GetClipLibrary().RootOverride;
    KeptClip = SelectedClip();
    GetClipLibrary().RootOverride = Folders.Path("Clip Library/");
    FreeTableTemplatePreviews();
    SetCommandCalls(&Calls);
  }
  void TearDown() override {
    SetCommandCalls(nullptr);
    FreeTableTemplatePreviews();
    GetClipLibrary().RootOverride = Kept;
    SetSelectedClip(KeptClip);
    TDocWindowTest::TearDown();
  }
  std::string Tables() const { return Folders.Path("Clip Library/Tables/"); }
  TTempFolders Folders;
  TClipCalls Calls;
  std::string Kept, KeptClip;
};

TEST_F(TableTemplateMenu, OnlyTheFoldersOwnTableFilesAreListedByName) {
  for (const char* name : {"b.RTF", "a.docx", "C.doc", "notes.txt", "sub/x.rtf", "rtf", "d.rtf.bak"})
    Write(Tables() + name, kTable);
  std::vector<std::string> names;
  for (const TTableTemplateFile& file : ListTableTemplates(Tables())) {
    names.push_back(file.Path.substr(Tables().size()));
    EXPECT_GT(file.Modified, 0) << file.Path;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.docx", "b.RTF", "C.doc"}));
  EXPECT_TRUE(ListTableTemplates(Folders.Path("missing/")).empty());
  EXPECT_TRUE(ListTableTemplates("").empty());
}

TEST_F(TableTemplateMenu, TooManyTemplatesLeaveRoomForMore) {
  const struct {
    int32_t Files, Width, Height, RoomWidth, RoomHeight, Shown;
  } cases[] = {
      {0, 100, 50, 1000, 1000, 0},
      {3, 100, 50, 1000, 1000, 3},
      // Two columns of at most 12 rows: 23 templates and the command fit.
      {23, 400, 50, 800, 1000, 23},
      {24, 400, 50, 800, 1000, 22},
      // Rows the height allows (5), one column: four and the command fit;
      // with five, three stay beside the two commands.
      {4, 400, 100, 400, 500, 4},
      {5, 400, 100, 400, 500, 3},
      // A room smaller than one item still shows the commands.
      {4, 400, 100, 100, 50, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TableTemplatesThatFit(c.Files, c.Width, c.Height, c.RoomWidth, c.RoomHeight), c.Shown)
        << c.Files << " in " << c.RoomWidth << "x" << c.RoomHeight;
}

TEST_F(TableTemplateMenu, EachTemplateIsAPictureAndAChoiceInsertsItAsTheClip) {
  // The previews lay the tables out and paint them in document windows, as
  // the running program does.
  const TDocWindows windows;
  Write(Tables() + "Price & List.rtf", kTable);
  Write(Tables() + "Grid.rtf", kTable);
  TTestDoc t("Text");
  TPopupMenu menu(nullptr);
  ASSERT_TRUE(FillOwnDropDownMenu(menu, "<TableTemplates>", &t.Doc()));
  ASSERT_EQ(menu.Items()->Count(), 3);
  EXPECT_EQ(menu.Items()->Items(0)->Caption(), "Grid");
  EXPECT_EQ(menu.Items()->Items(1)->Caption(), "Price && List");
  for (int i = 0; i < 2; ++i) {
    const TMenuItem* item = menu.Items()->Items(i);
    ASSERT_NE(item->Picture, nullptr);
    ASSERT_NE(item->HighlightedPicture, nullptr);
    EXPECT_NE(item->Picture->Pixel(0, 0), item->HighlightedPicture->Pixel(0, 0)) << "the frame shows the highlight";
    // The table's text is drawn inside the frame, above the caption.
    int32_t inked = 0;
    const TColor paper = item->Picture->Pixel(item->Picture->Width() / 2, 2);
    for (int32_t y = 2; y < item->Picture->Height() / 2; ++y)
      for (int32_t x = 2; x < item->Picture->Width() - 2; ++x) inked += item->Picture->Pixel(x, y) != paper;
    EXPECT_GT(inked, 50);
  }
  const TMenuItem* edit = menu.Items()->Items(2);
  EXPECT_EQ(edit->Caption(), "Edit Quick Tables...");
  EXPECT_EQ(edit->Tag, 5260);
  EXPECT_TRUE(edit->Default());
  SetSelectedClip("kept");
  menu.Items()->Items(1)->Click();
  EXPECT_EQ(Calls.Run, (std::vector<std::string>{"5200:" + Tables() + "Price & List.rtf"}));
  EXPECT_EQ(SelectedClip(), "kept") << "the clip chosen before stays selected";
}

TEST_F(TableTemplateMenu, NoTemplatesLeaveTheMenuEmpty) {
  Write(Tables() + "readme.txt", "no table");
  TTestDoc t("Text");
  TPopupMenu menu(nullptr);
  ASSERT_TRUE(FillOwnDropDownMenu(menu, "<TableTemplates>", &t.Doc()));
  EXPECT_EQ(menu.Items()->Count(), 0) << "the band shows \"(Empty)\"";
}

}  // namespace

}  // namespace tabletemplatemenutest
