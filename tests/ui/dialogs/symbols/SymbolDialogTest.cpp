// The Symbols & Characters window and the symbol picker: codes in two bases,
// codes a font lacks, favourites, subsets, inserting, the picker's result
// and the names of symbol clips.
#include "ui/dialogs/symbols/SymbolDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/graphics/Fonts.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"
#include "ui/dialogs/symbols/SymbolCodes.h"
#include "ui/docwindow/symbols/SymbolWindowHost.h"

namespace {

// The two family names differ only in the last letter, so one can be written over the other in the
// font's bytes without moving anything.
constexpr const char16_t* kTestFont = u"Kestrane Test Fixed";
// The same font under another name with only a Macintosh character map.
constexpr const char16_t* kNoMapFont = u"Kestrane Test Fixem";

// Stands in for the main window. Tests fill in the favourites, the hot keys and the active
// document, and read back the commands that were run and the tick hook the dialog has set.
class TFakeHost : public TSymbolWindowHost {
 public:
  TStringList Favourites;
  TDoc* Doc = nullptr;
  std::vector<std::pair<int32_t, TDoc*>> Commands;
  std::map<std::pair<uint32_t, std::string>, uint32_t> Keys;
  TStringList* FavouriteSymbols() override { return &Favourites; }
  uint32_t FindSymbolHotKey(uint32_t code, const std::string& font, int& line) override {
    auto it = Keys.find({code, font});
    line = it == Keys.end() ? -1 : 0;
    return it == Keys.end() ? 0 : it->second;
  }
  bool CanRunCommands() override { return true; }
  void ExecuteCommand(int32_t id, TDoc* target) override { Commands.emplace_back(id, target); }
  TDoc* ActiveDocument() override { return Doc; }
  void SetTickHook(std::function<void()> hook) override { Tick = std::move(hook); }
  std::function<void()> Tick;
};

// A copy of the test font whose family name ends in "m" and whose only
// character map is a Macintosh one.
std::string NoUnicodeMapFontFile(const std::string& folder) {
  std::string bytes = TestFontBytes();
  // Numbers in the font file are big-endian. The casts to uint8_t keep a byte above 127 from being
  // sign-extended where char is signed.
  const uint16_t tables = static_cast<uint16_t>((uint8_t(bytes[4]) << 8) | uint8_t(bytes[5]));
  for (size_t i = 0; i < tables; ++i) {
    // The table directory starts at byte 12 and has 16 bytes per table, with the tag at 0 and the
    // table's offset at 8.
    const size_t rec = 12 + 16 * i;
    if (bytes.compare(rec, 4, "cmap") != 0) continue;
    const size_t at = (size_t(uint8_t(bytes[rec + 8])) << 24) | (size_t(uint8_t(bytes[rec + 9])) << 16) |
                      (size_t(uint8_t(bytes[rec + 10])) << 8) | uint8_t(bytes[rec + 11]);
    // The cmap header takes four bytes, so the platform number fills bytes 4 and 5, and its low
    // byte is at 5.
    bytes[at + 5] = 1;  // the first encoding record's platform: Macintosh
  }
  // The name is stored as two-byte characters, high byte first. The length 10 must be given, or
  // the string would end at its first zero byte.
  const std::string from("\0F\0i\0x\0e\0d", 10), to("\0F\0i\0x\0e\0m", 10);
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
    bytes.replace(at, from.size(), to);
  const std::string file = folder + "/KestraneTestFixem.ttf";
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before its name is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

class SymbolWindow : public testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    Folder = std::filesystem::path(Font->FileName()).parent_path().string();
    ASSERT_TRUE(AddPrivateFontFile(NoUnicodeMapFontFile(Folder)));
    FlushFontCaches();
    Manager = std::make_unique<TFontManager>();
    // Window() and the dialog write into the global options, so they are kept here and put back in
    // TearDown.
    Saved = GeneralOptions;
    SetSymbolCodesInHex(false);
  }
  void TearDown() override {
    // The window goes first, while the host, the font manager and the fonts it uses still exist.
    FreeSymbolDialog();
    GeneralOptions = Saved;
    Manager.reset();
    Font.reset();
  }
  // The dialog takes its starting code and font from the options, not from arguments. The
  // reference is good until FreeSymbolDialog.
  TInsertSymbolForm& Window(int32_t code, const char16_t* font = kTestFont) {
    GeneralOptions.InsSymbolChar = code;
    GeneralOptions.InsSymbolFont = font;
    ShowSymbolDialog();
    return *TInsertSymbolForm::Window();
  }
  static void Click(TRadioButton* b) {
    b->SetChecked(true);
    b->Click();
  }
  // Selecting the entry is followed by the handler call that a user's choice would bring. FAIL
  // returns from the function, which gtest allows only where the return type is void.
  static void ChooseFont(TInsertSymbolForm& w, const std::u16string& name) {
    TComboBox* box = w.FontBox();
    for (int i = 0; i < box->Count(); ++i)
      if (box->Items()[i] == Utf16ToUtf8(name)) {
        box->SetItemIndex(i);
        w.FontChanged();
        return;
      }
    FAIL() << "font not listed";
  }

  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::string Folder;
  TGeneralOptions Saved;
  TFakeHost Host;
  // Declared after Host, so it is set up when Host exists and destroyed before it.
  TScopedSeam<TSymbolWindowHost> Seam{SetSymbolWindowHost, SymbolWindowHost, &Host};
};

}  // namespace

// Closing the window while a grid has the focus: the focus moving between
// its controls as they go calls nothing of the closing window, and the
// main window's tick is not left calling a freed grid.
TEST_F(SymbolWindow, ClosingWithAGridFocusedLeavesNoCallsIntoTheClosedWindow) {
  for (const bool favourites : {false, true}) {
    SCOPED_TRACE(favourites ? "favourites" : "characters");
    TInsertSymbolForm& w = Window('A');
    TCharMap* grid = favourites ? w.FavCharMap() : w.CharMap();
    grid->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(grid->Focused());
    // The focused grid must have set the hook, or finding it empty after the close would prove
    // nothing.
    ASSERT_TRUE(Host.Tick);
    FreeSymbolDialog();
    // Messages still queued by the close are delivered now, when a call into the freed window
    // would show.
    Application->ProcessMessages();
    EXPECT_FALSE(Host.Tick);
  }
}

TEST_F(SymbolWindow, TheCodeSwitchesBetweenDecimalAndHexadecimal) {
  TInsertSymbolForm& w = Window(169);
  EXPECT_EQ(w.CharMap()->Current(), 169);
  EXPECT_EQ(w.CodeBox()->Text(), "169");
  Click(w.Find<TRadioButton>("HexBtn"));
  EXPECT_EQ(w.CodeBox()->Text(), "00a9");
  EXPECT_TRUE(SymbolCodesInHex());
  EXPECT_EQ(w.TypedCode(), 169);
  Click(w.Find<TRadioButton>("DecBtn"));
  EXPECT_EQ(w.CodeBox()->Text(), "169");
  EXPECT_FALSE(SymbolCodesInHex());
  // A typed code moves the grid when the font has it.
  w.CodeBox()->SetText("8364");
  EXPECT_EQ(w.CharMap()->Current(), 0x20AC);
}

TEST_F(SymbolWindow, CodesAreReadAndWrittenAsTheBoxShowsThem) {
  // cmNone is the result for text that is not a code as a whole: "12x" is not cut to 12, and a
  // minus sign is refused. Blanks around the digits and upper-case hexadecimal digits are
  // accepted.
  const struct {
    const char* Text;
    bool Hex;
    int32_t Code;
  } cases[] = {{"169", false, 169}, {"00a9", true, 169},    {"A9", true, 169},    {" 65 ", false, 65},
               {"", false, cmNone}, {"12x", false, cmNone}, {"zz", true, cmNone}, {"-5", false, cmNone}};
  for (const auto& c : cases) EXPECT_EQ(ParseSymbolCode(c.Text, c.Hex), c.Code) << c.Text;
  EXPECT_EQ(FormatSymbolCode(169, true), "00a9");
  // Four digits are the least width, not a limit, so a five-digit code is written in full.
  EXPECT_EQ(FormatSymbolCode(0x12345, true), "12345");
  EXPECT_EQ(FormatSymbolCode(169, false), "169");
}

TEST_F(SymbolWindow, ACodeTheFontLacksAsksToSearchTheInstalledFonts) {
  TTestDoc doc{"x"};
  Host.Doc = &doc.Doc();
  TInsertSymbolForm& w = Window(65);
  w.CodeBox()->SetText("9829");  // U+2665, not in the test font
  // The grid stays where it was when the font lacks the typed code. The box keeps 9829, and that
  // is what InsertClick acts on.
  EXPECT_EQ(w.CharMap()->Current(), 65);
  auto& script = TMessageBoxScript::Instance();
  script.Push(idNo);
  w.InsertClick();
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_NE(script.Shown().back().Text.find("has no character with code 9829."), std::string::npos);
  EXPECT_EQ(w.CharMap()->FontName, kTestFont);
  EXPECT_EQ(doc.DescribeAll(), "x");
  // Yes finds a font that has it and shows it there.
  script.Push(idYes);
  // Yes only takes the window to the other font and the character there; this click inserts
  // nothing, and the document still reads "x".
  w.InsertClick();
  EXPECT_NE(w.CharMap()->FontName, kTestFont);
  EXPECT_EQ(w.FontBox()->Items()[w.FontBox()->ItemIndex()], Utf16ToUtf8(w.CharMap()->FontName));
  EXPECT_EQ(w.CharMap()->Current(), 0x2665);
  EXPECT_EQ(doc.DescribeAll(), "x");
  // Not a number.
  w.CodeBox()->SetText("abc");
  script.Push(idOK);
  w.InsertClick();
  EXPECT_EQ(script.Shown().back().Text, "The specified number is invalid.");
}

TEST_F(SymbolWindow, APickerOfOneFontOnlyReportsAMissingCode) {
  std::u16string font = kTestFont;
  const std::vector<int32_t> allowed = {0x41, 0x42, 0x43};
  TModalDriver driver;
  // PickSymbol does not return until the dialog closes, so the steps are queued beforehand and run
  // while it is open.
  driver.Then([&] {
    TInsertSymbolForm* p = TInsertSymbolForm::Picker();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->FontBox()->Visible());
    EXPECT_FALSE(p->SubsetBox()->Visible());
    // 68 is 'D', outside the allowed A to C, so it counts as missing. With the font fixed no
    // search is offered, and OK is the only button.
    p->CodeBox()->SetText("68");
    TMessageBoxScript::Instance().Push(idOK);
    p->InsertClick();
    const auto& shown = TMessageBoxScript::Instance().Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Text, "The selected font has no character with code 68.");
    EXPECT_EQ(shown.back().Buttons, mbOK);
    p->CodeBox()->SetText("66");
    p->InsertClick();
  });
  EXPECT_EQ(PickSymbol(font, 0x41, &allowed, smPickOfFont), 0x42);
  EXPECT_EQ(font, kTestFont);
}

TEST_F(SymbolWindow, TheSubsetBoxListsTheFontsBlocksInOrder) {
  TInsertSymbolForm& w = Window(65);
  std::vector<std::string> names;
  for (int i = 0; i < w.SubsetBox()->Count(); ++i) names.push_back(w.SubsetBox()->Items()[i]);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Basic Latin", "Latin-1", "Latin Extended-A", "General Punctuation",
                                      "Currency Symbols", "CJK Symbols and Punctuation", "CJK Unified Ideographs"}));
  EXPECT_TRUE(w.SubsetBox()->Visible());
  // Choosing a block shows its first character and as much of it as fits.
  w.SubsetBox()->SetItemIndex(3);
  w.SubsetChanged();
  EXPECT_EQ(w.CharMap()->Current(), 0x2000);
  const int32_t index = w.CharMap()->SelectedIndex();
  // A row holds 16 characters, so index / 16 is the row of the block's first character, and that
  // row must stand at the top.
  EXPECT_EQ(w.CharMap()->TopRow(), index / 16);
  // Characters outside every block come last, as the specials.
  TCharMap grid(nullptr);
  // 0x7C0 and 0x7C1 belong to no named block. They share one entry although 0x2000 lies between
  // them, and it comes after the named ones.
  grid.Chars = {0x41, 0x7C0, 0x2000, 0x7C1};
  const std::vector<TCharSubset> subsets = grid.Subsets();
  ASSERT_EQ(subsets.size(), 3u);
  EXPECT_EQ(subsets[0].Name, "Basic Latin");
  EXPECT_EQ(subsets[1].Name, "General Punctuation");
  EXPECT_EQ(subsets[2].Name, "Specials");
  EXPECT_EQ(subsets[2].Block, cmNone);
}

TEST_F(SymbolWindow, AFontWithoutAUnicodeMapShowsTheFirstTwoHundredCodesWithoutSubsets) {
  TInsertSymbolForm& w = Window(65, kNoMapFont);
  ASSERT_EQ(w.CharMap()->FontName, kNoMapFont);
  EXPECT_FALSE(w.CharMap()->HasUnicodeMap());
  const std::vector<int32_t>& chars = w.CharMap()->Chars;
  // 32 to 127 and 160 to 255 are 96 codes each. 128 to 159 are left out, so index 95 holds 127 and
  // index 96 holds 160.
  ASSERT_EQ(chars.size(), 96u + 96u);
  EXPECT_EQ(chars.front(), 32);
  EXPECT_EQ(chars[95], 127);
  EXPECT_EQ(chars[96], 160);
  EXPECT_EQ(chars.back(), 255);
  EXPECT_FALSE(w.SubsetBox()->Visible());
  // An unavailable font opens as Arial.
  w.SetFontAndChar(u"No Such Font Here", 65);
  EXPECT_EQ(w.CharMap()->FontName, u"Arial");
}

TEST_F(SymbolWindow, InsertPutsTheCharacterInItsFontIntoTheActiveDocument) {
  TInsertSymbolForm& w = Window(0x20AC);
  // No document: nothing to insert into, and the grid still browses.
  EXPECT_FALSE(w.Find<TButton>("InsertBtn")->Enabled());
  w.InsertClick();
  TTestDoc doc{"x"};
  Host.Doc = &doc.Doc();
  DocSelection(doc.Doc()).Caret.Pos = TTextPos{0, 1};
  // The document was put into the host directly, so the button's state has to be worked out again
  // here.
  w.UpdateControls();
  EXPECT_TRUE(w.Find<TButton>("InsertBtn")->Enabled());
  w.InsertClick();
  w.InsertClick();
  // Both characters in the test font (the paragraph tidied: when an edit
  // tidies it is not the question here).
  const std::string font = "{font=" + std::to_string(FindFontByName(kTestFont, DEFAULT_CHARSET)->Handle) + "}";
  doc.Par(0).Normalize();
  const std::string text = doc.DescribeAll();
  // Position 0 means that the text starts with this; what follows it is left open.
  EXPECT_EQ(text.find("x" + font + "\u20AC\u20AC"), 0u) << text;
  // The special characters run their commands.
  w.ShowPage(1);
  w.SpecialList()->SetItemIndex(8);
  w.InsertClick();
  ASSERT_EQ(Host.Commands.size(), 1u);
  EXPECT_EQ(Host.Commands[0].first, 3004);
  EXPECT_EQ(Host.Commands[0].second, nullptr);
  // Closing hides the window, which is kept.
  w.Show();
  w.Close();
  EXPECT_EQ(TInsertSymbolForm::Window(), &w);
  EXPECT_FALSE(w.Visible());
}

TEST_F(SymbolWindow, FavouritesAreOnePerSymbolAndFontAndSurviveASave) {
  // Of these six entries only the first is kept. The others have no tab, the code 20, an empty
  // font name, a third field, or a code above 0xFFFF.
  Host.Favourites.Add("Arial\t65");
  Host.Favourites.Add("damaged");
  Host.Favourites.Add("Arial\t20");
  Host.Favourites.Add("\t66");
  Host.Favourites.Add("Arial\t67\t1");
  Host.Favourites.Add("Arial\t70000");
  TInsertSymbolForm& w = Window(0x41);
  TCharMap* fav = w.FavCharMap();
  ASSERT_EQ(fav->Chars, std::vector<int32_t>{65});
  w.AddFavourite();
  // Adding the same symbol in the same font again changes nothing, while the same code in another
  // font is a favourite of its own.
  w.AddFavourite();
  EXPECT_EQ(fav->Chars, (std::vector<int32_t>{65, 65}));
  EXPECT_EQ(fav->Fonts, (std::vector<std::u16string>{u"Arial", kTestFont}));
  EXPECT_EQ(fav->CurrentFont(), kTestFont);
  // The list kept with the hot keys follows, in the grid's order.
  ASSERT_EQ(Host.Favourites.Count(), 2);
  // With two lines left, the entries that could not be read have gone from the stored list as
  // well.
  EXPECT_EQ(Host.Favourites[1], "Kestrane Test Fixed\t65");
  EXPECT_EQ(GeneralOptions.InsSymbolFont, kTestFont);
  EXPECT_EQ(GeneralOptions.InsSymbolChar, 65);
  // A window made again from that list shows the same favourites.
  FreeSymbolDialog();
  TInsertSymbolForm& again = Window(0x42);
  EXPECT_EQ(again.FavCharMap()->Fonts, (std::vector<std::u16string>{u"Arial", kTestFont}));
  // Deleting the last leaves the main grid the one worked in.
  again.SetActiveGrid(again.FavCharMap());
  again.DeleteFavourite();
  EXPECT_EQ(again.FavCharMap()->Chars.size(), 1u);
  again.DeleteFavourite();
  EXPECT_TRUE(again.FavCharMap()->Chars.empty());
  EXPECT_EQ(again.ActiveGrid(), again.CharMap());
  EXPECT_FALSE(again.Find<TButton>("DelFavBtn")->Enabled());
  EXPECT_EQ(Host.Favourites.Count(), 0);
}

TEST_F(SymbolWindow, APickerReturnsTheChosenGridsCodeAndFont) {
  // Cancel: 0, the font unchanged.
  std::u16string font = u"Arial";
  TModalDriver driver;
  driver.Then([] {
    TInsertSymbolForm* p = TInsertSymbolForm::Picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Find<TButton>("InsertBtn")->Caption(), "OK");
    EXPECT_EQ(p->Find<TButton>("CloseBtn")->Caption(), "Cancel");
    EXPECT_FALSE(p->FavCharMap()->Visible());
    p->Find<TButton>("CloseBtn")->Click();
  });
  // The font argument is both the starting font and the result, and 0 tells the caller that
  // nothing was chosen.
  EXPECT_EQ(PickSymbol(font, 0x42, nullptr, smPickAny), 0);
  EXPECT_EQ(font, u"Arial");
  // OK on a favourite: that favourite's font.
  font = kTestFont;
  driver.Then([] {
    TInsertSymbolForm* p = TInsertSymbolForm::Picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CharMap()->Current(), 0x20AC);
    p->AddFavourite();
    // The main grid moves to another font after the favourite is added, so the returned font shows
    // which grid the result came from.
    ChooseFont(*p, u"DejaVu Sans");
    p->SetActiveGrid(p->FavCharMap());
    p->Find<TButton>("InsertBtn")->Click();
  });
  EXPECT_EQ(PickSymbol(font, 0x20AC, nullptr, smPickAny), 0x20AC);
  EXPECT_EQ(font, kTestFont);
  // OK on the main grid: its font.
  driver.Then([] {
    TInsertSymbolForm* p = TInsertSymbolForm::Picker();
    // A new picker works in its main grid, so this step needs no SetActiveGrid.
    ChooseFont(*p, u"DejaVu Sans");
    p->Find<TButton>("InsertBtn")->Click();
  });
  EXPECT_EQ(PickSymbol(font, 0x41, nullptr, smPickAny), 0x41);
  EXPECT_EQ(font, u"DejaVu Sans");
}

TEST(SymbolClips, NamesStayInsideTheSymbolsFolder) {
  EXPECT_EQ(SpecialCharacterClipName("1/4 Em Space"), "1_4 Em Space.rtf");
  EXPECT_EQ(SymbolClipName(u"Wingdings", 74), "Wingdings (#00074).rtf");
  const struct {
    const char16_t* Font;
    const char* Name;
  } cases[] = {{u"../../etc", ".._.._etc (#00065).rtf"},
               {u"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i (#00065).rtf"},
               {u"tab\there", "tab_here (#00065).rtf"},
               {u"[x]{y}", "_x__y_ (#00065).rtf"}};
  for (const auto& c : cases) {
    // Each refused character becomes one underscore, so "[x]{y}" has two in a row. Dots stay:
    // "../../etc" loses only its slashes, and with them its meaning as a path.
    const std::string name = SymbolClipName(c.Font, 65);
    EXPECT_EQ(name, c.Name);
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}
