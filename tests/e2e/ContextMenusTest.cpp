// The document window's context menus and the selections made with Ctrl and
// Alt in the running program: the spelling menu of a misspelt word, the
// text menu elsewhere and from the keyboard, Ctrl+drag ranges and Alt+drag
// blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/tools/SpellingMenu.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/dialogs/font/DropCapDialog.h"
#include "ui/dialogs/references/TocDialog.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace contextmenustest {

namespace fs = std::filesystem;

namespace {

// A small English dictionary with the words of these scenarios.
void InstallDictionary(const TTempFolders& tmp,
                       const std::string& words = "8\nwe\nreceive\nletters\nfirst\nsecond\nline\nof\ntext\n") {
  InstallEnglishDictionary(tmp, words);
}

// A client point over the character at an offset of a paragraph, inside
// the line (not beside it).
bool PointOver(TDocForm& form, int32_t par, int32_t offset, TPoint& point) {
  for (int32_t y = 0; y < form.ClientHeight(); y += 2)
    for (int32_t x = 0; x < form.ClientWidth(); x += 2) {
      TDocHitInfo hit;
      form.HitTest(x, y, hit);
      if (!hit.BesideLine && hit.InLineHeight && hit.Caret.Pos.Par == par && hit.Caret.Pos.Offset == offset) {
        point = TPoint{x, y};
        return true;
      }
    }
  return false;
}

void RightClick(TDocForm* form, TPoint p) {
  SimulateMouseDown(form, TMouseButton::mbRight, p.X, p.Y);
  SimulateMouseUp(form, TMouseButton::mbRight, p.X, p.Y);
}

// A left-button drag between two client points with the keys held.
void Drag(TKdrSession& kdr, TDocForm* form, TPoint from, TPoint to, TShiftState keys) {
  SimulateMouseDown(form, TMouseButton::mbLeft, from.X, from.Y, keys);
  SimulateMouseMove(form, (from.X + to.X) / 2, (from.Y + to.Y) / 2, keys);
  SimulateMouseMove(form, to.X, to.Y, keys);
  SimulateMouseUp(form, TMouseButton::mbLeft, to.X, to.Y, keys);
  kdr.Idle();
}

// The selected ranges as "par:start-end" items (ranges within paragraphs).
std::string Ranges(TDoc& doc) {
  std::string out;
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
    out += (out.empty() ? "" : " ") + std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset) + "-" +
           std::to_string(r.End.Pos.Offset);
  }
  return out;
}

}  // namespace

TEST(ContextMenus, TheFirstSuggestionOfARightClickedMisspellingCorrectsTheWordOnDisk) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"We recieve letters."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TPoint point;
    ASSERT_TRUE(PointOver(*form, 0, 5, point));
    RightClick(form, point);
    kdr.Idle();
    TPopupMenu* menu = SpellingContextMenu();
    ASSERT_NE(menu, nullptr) << "no spelling menu opened";
    // The menu opens with its first suggestion active, below the word's
    // line, so the line stays readable.
    TMenuItem* first = menu->ActiveItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, menu->Items()->Items(0));
    EXPECT_EQ(first->Tag, SuggestionTag(0));
    EXPECT_EQ(first->Caption(), "receive");
    const TRect line = form->CaretLineRect();
    EXPECT_GE(menu->PopupPoint().Y, form->ClientToScreen(TPoint{0, line.Bottom}).Y);
    SimulateMenuChoice(first);
    menu->CloseUp();
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(*doc), "We receive letters.");
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));  // File, Save
    EXPECT_FALSE(DocState(*doc).IsModifiedOrNew());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{},
                     [&](TKdrSession& kdr) { EXPECT_EQ(kdr.ReadDocumentText(path), "We receive letters."); }));
}

// A misspelt word in a bulleted paragraph: the spelling menu keeps the
// list's menu below its own items.
TEST(ContextMenus, TheSpellingMenuOfAMisspeltWordInABulletedListEndsWithTheListMenu) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 We recieve letters."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Command(cmdBullets);  // Bullets
    kdr.Idle();
    ASSERT_NE(DocLists(*doc).GetParList(0), nullptr);
    TPoint point;
    ASSERT_TRUE(PointOver(*form, 0, 5, point));
    RightClick(form, point);
    kdr.Idle();
    TPopupMenu* menu = SpellingContextMenu();
    ASSERT_NE(menu, nullptr) << "no spelling menu opened";
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "receive");
    std::vector<intptr_t> tags;
    for (int i = 0; i < menu->Items()->Count(); ++i) tags.push_back(menu->Items()->Items(i)->Tag);
    const auto at = [&](intptr_t tag) { return std::find(tags.begin(), tags.end(), tag) - tags.begin(); };
    const auto thesaurus = at(880), bullets = at(150210);
    ASSERT_LT(thesaurus, static_cast<ptrdiff_t>(tags.size()));
    ASSERT_LT(bullets, static_cast<ptrdiff_t>(tags.size())) << "no list menu";
    EXPECT_LT(thesaurus, bullets);
    // The list's submenu works: Remove Bullets takes the list away.
    TMenuItem* list = menu->Items()->Items(static_cast<int>(bullets));
    TMenuItem* remove = nullptr;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->Tag == cmdRemoveBullets) remove = list->Items(i);
    ASSERT_NE(remove, nullptr);
    SimulateMenuChoice(remove);
    menu->CloseUp();
    kdr.Idle();
    EXPECT_EQ(DocLists(*doc).GetParList(0), nullptr);
  }));
}

TEST(ContextMenus, TheListHeadingAndPictureSubmenusAreNamedForWhatIsThere) {
  const std::string pict =
      "{\\pict\\pngblip\\picw20\\pich20\\picwgoal600\\pichgoal600 " + HexOfBytes(RedPngBytes(20, 20)) + "}";
  // Where the caret goes (the keys a user presses) and the submenu the
  // menu key then shows.
  struct TCase {
    const char* Name;
    std::function<void(TKdrSession&, TDoc&)> Place;
    int32_t Submenu;
    const char* Caption;
  };
  const TCase cases[] = {
      {"heading", [](TKdrSession&, TDoc&) {}, 150350, "Heading"},
      {"numbered list",
       [](TKdrSession& kdr, TDoc& doc) {
         DocSelection(doc).PlaceCaret(2, 0, 0, 4);
         kdr.Command(cmdNumbering);  // Numbering
       },
       150211, "Numbered List"},
      // The picture selected as a character: from the end of its line,
      // Left past " after." and Shift+Left over it.
      {"picture",
       [](TKdrSession& kdr, TDoc&) {
         kdr.Key(VK_END, ssCtrl);
         for (int i = 0; i < 7; ++i) kdr.Key(VK_LEFT);
         kdr.Key(VK_LEFT, ssShift);
       },
       150200, "Picture"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolders tmp;
    // Every word is known: the menu key opens the text menu.
    InstallDictionary(tmp, "7\ntitle\nbody\ntext\nnumbered\nitem\nbefore\nafter\n");
    const std::string path = tmp.Path("documents/parts.rtf");
    WriteFileBytes(path, MakeRtf({"\\lang1033\\outlinelevel0 Title", "\\pard\\lang1033 Body text.", "Numbered item.",
                                  "Before " + pict + " after."}));
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc& doc = *kdr.ActiveDoc();
      kdr.Idle();
      c.Place(kdr, doc);
      kdr.Idle();
      kdr.Key(VK_APPS);
      kdr.Idle();
      ASSERT_NE(TextContextMenu(), nullptr);
      TMenuItem* item = FindMenuItemByCommand(*TextContextMenu(), c.Submenu);
      ASSERT_NE(item, nullptr) << c.Submenu;
      std::string caption = item->Caption();
      std::erase(caption, '&');
      EXPECT_EQ(caption, c.Caption);
      TextContextMenu()->CloseUp();
    }));
  }
}

TEST(ContextMenus, DeleteDoubledWordOfTheSpellingMenuLeavesOneWord) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/twice.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 We receive receive letters."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TPoint point;
    ASSERT_TRUE(PointOver(*form, 0, 13, point));
    RightClick(form, point);
    kdr.Idle();
    TPopupMenu* menu = SpellingContextMenu();
    ASSERT_NE(menu, nullptr) << "no spelling menu opened";
    // The doubled-word menu: no suggestions, Delete Doubled Word first.
    TMenuItem* first = menu->Items()->Items(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Tag, 840);
    EXPECT_EQ(first->Caption(), "Delete Dou&bled Word");
    SimulateMenuChoice(first);
    menu->CloseUp();
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(*doc), "We receive letters.");
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));  // File, Save
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{},
                     [&](TKdrSession& kdr) { EXPECT_EQ(kdr.ReadDocumentText(path), "We receive letters."); }));
}

TEST(ContextMenus, ARightClickOnPlainTextOpensTheTextMenuOfTheClickedPlace) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/plain.rtf");
  WriteFileBytes(path, MakeRtf({"First line of text.", "Second line of text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TPoint point;
    ASSERT_TRUE(PointOver(*form, 1, 3, point));
    RightClick(form, point);
    kdr.Idle();
    // The click moved the caret there; the menu is the clipboard and text
    // menus, bound to their commands.
    EXPECT_EQ(DocSelection(*doc).Caret.Pos.Par, 1);
    ASSERT_NE(TextContextMenu(), nullptr);
    EXPECT_EQ(SpellingContextMenu(), nullptr);
    EXPECT_EQ(TextContextMenuParts(), cpClipboard | cpText);
    EXPECT_TRUE(TextContextMenu()->IsOpen());
    TMenuItem* copy = FindMenuItemByCommand(*TextContextMenu(), 3340);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(FindMenuItemByCommand(*TextContextMenu(), 12000), nullptr);  // Font...
    // Nothing is selected: Copy is offered but disabled.
    EXPECT_FALSE(copy->Enabled());
  }));
}

TEST(ContextMenus, TheDropCapsFormatItemOpensTheDropCapDialogAndChangesTheFile) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/story.rtf");
  // Words of the dictionary: the spelling menu stays away.
  WriteFileBytes(path, MakeRtf({"first line of text", "second line of text"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    // A drop cap of three lines through Insert > Drop Cap...
    auto dialog = [](const char* lines) {
      return [lines] {
        TDropCapForm* d = FindOpenForm<TDropCapForm>();
        ASSERT_NE(d, nullptr) << lines;
        d->ChooseKind(dcDropped);
        d->Find<TUpDownEdit>("LineEdt")->SetText(lines);
        SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
      };
    };
    {
      TModalDriver driver;
      driver.Then(dialog("3"));
      ASSERT_TRUE(kdr.ClickMenu(cmdInsertDropCap));
      kdr.Idle();
    }
    ASSERT_NE(DocFormats(*doc).GetDropCapField(0), nullptr);
    ASSERT_EQ(GetDropCapSettings(*DocFormats(*doc).GetDropCapField(0)).Lines, 3);
    // A right click on the dropped letter: the menu has the drop cap's part.
    TPoint point;
    ASSERT_TRUE(PointOver(*form, 0, 0, point) || PointOver(*form, 0, 1, point));
    RightClick(form, point);
    kdr.Idle();
    ASSERT_NE(TextContextMenu(), nullptr);
    EXPECT_TRUE(TextContextMenuParts() & cpDropCap) << TextContextMenuParts();
    TMenuItem* format = FindMenuItemByCommand(*TextContextMenu(), 15130);
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->Enabled());
    // The item chosen (its click, as the menu gives it on closing).
    TModalDriver driver;
    driver.Then(dialog("2"));
    TextContextMenu()->CloseUp();
    format->Click();
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the Drop Cap dialog opened";
    ASSERT_NE(DocFormats(*doc).GetDropCapField(0), nullptr);
    EXPECT_EQ(GetDropCapSettings(*DocFormats(*doc).GetDropCapField(0)).Lines, 2);
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    EXPECT_NE(ReadFileBytes(path).find("\\dropcapli2"), std::string::npos);
    // Ctrl+Z brings the three lines back.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(GetDropCapSettings(*DocFormats(*doc).GetDropCapField(0)).Lines, 3);
    kdr.Answer({idNo});
  }));
}

TEST(ContextMenus, TheMenuKeyAndShiftF10OpenTheMenuAtTheCaretBelowItsLine) {
  for (const auto& [vk, shift] : {std::pair<uint16_t, TShiftState>{VK_APPS, 0}, {VK_F10, ssShift}}) {
    SCOPED_TRACE(vk);
    TTempFolders tmp;
    InstallDictionary(tmp);
    const std::string path = tmp.Path("documents/plain.rtf");
    WriteFileBytes(path, MakeRtf({"First line of text.", "Second line of text."}));
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      TDocForm* form = kdr.ActiveWindow();
      ASSERT_NE(doc, nullptr);
      // A selection in the first line with the caret left in the second:
      // the key brings the caret into the selection first.
      DocSelection(*doc).SetSelection(0, 0, 0, 5, 0);
      DocSelection(*doc).SetCaret(TCaretPos{MakePos(1, 2), 0, LineNotLocated}, 0);
      kdr.Idle();
      kdr.Key(vk, shift);
      ASSERT_NE(TextContextMenu(), nullptr);
      EXPECT_TRUE(TextContextMenu()->IsOpen());
      EXPECT_EQ(DocSelection(*doc).Caret.Pos.Par, 0);
      EXPECT_TRUE(DocSelection(*doc).IsPosInSelection(DocSelection(*doc).Caret.Pos));
      EXPECT_EQ(Ranges(*doc), "0:0-5");
      // With a selection Copy is live.
      TMenuItem* copy = FindMenuItemByCommand(*TextContextMenu(), 3340);
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->Enabled());
      // The menu keeps the caret line clear.
      const TRect line = form->CaretLineRect();
      const int32_t y = TextContextMenu()->PopupPoint().Y;
      EXPECT_TRUE(y >= form->ClientToScreen(TPoint{0, line.Bottom}).Y ||
                  y < form->ClientToScreen(TPoint{0, line.Top}).Y)
          << "the menu covers the caret line";
    }));
  }
}

TEST(ContextMenus, CtrlDragAddsRangesThatBoldFormatsTogether) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/two.rtf");
  WriteFileBytes(path, MakeRtf({"alpha beta gamma delta"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TPoint a0, a1, b0, b1;
    ASSERT_TRUE(PointOver(*form, 0, 0, a0));
    ASSERT_TRUE(PointOver(*form, 0, 5, a1));
    ASSERT_TRUE(PointOver(*form, 0, 11, b0));
    ASSERT_TRUE(PointOver(*form, 0, 16, b1));
    Drag(kdr, form, a0, a1, 0);
    EXPECT_EQ(Ranges(*doc), "0:0-5");
    Drag(kdr, form, b0, b1, ssCtrl);
    EXPECT_EQ(Ranges(*doc), "0:0-5 0:11-16");
    kdr.Key('B', ssCtrl);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // "alpha" and "gamma" bold, what lies between and after them not (the
    // format at an offset is the one of the character before it).
    for (int32_t offset : {1, 5, 12, 16}) EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, offset)[cpBold], 1) << offset;
    for (int32_t offset : {6, 11, 17, 20}) EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, offset)[cpBold], 0) << offset;
  }));
}

TEST(ContextMenus, AltDragSelectsTheSameColumnsOfEveryLine) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/block.rtf");
  WriteFileBytes(path, MakeRtf({"abcdefgh", "abcdefgh", "abcdefgh"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TPoint from, to;
    ASSERT_TRUE(PointOver(*form, 0, 2, from));
    ASSERT_TRUE(PointOver(*form, 0, 5, to));
    // Down to the third line at the x of offset 5 of the first.
    TPoint third;
    ASSERT_TRUE(PointOver(*form, 2, 5, third));
    to.Y = third.Y;
    Drag(kdr, form, from, to, ssAlt);
    EXPECT_EQ(Ranges(*doc), "0:2-5 1:2-5 2:2-5");
    // Dragged back to the left of the anchor: the columns before it.
    ASSERT_TRUE(PointOver(*form, 1, 1, to));
    Drag(kdr, form, from, to, ssAlt);
    EXPECT_EQ(Ranges(*doc), "0:1-2 1:1-2");
    // A plain click ends the block.
    kdr.ClickDocument(from.X, from.Y);
    EXPECT_FALSE(DocSelection(*doc).HasSelection());
  }));
}

TEST(PointerTools, EasyHandPansTheMagnifierZoomsAndTheHighlighterMarksADraggedWord) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  std::vector<std::string> paragraphs{"mark this word"};
  for (int i = 0; i < 120; ++i) paragraphs.push_back("Line " + std::to_string(i) + " of a long document.");
  WriteFileBytes(path, MakeRtf(paragraphs));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // Easy Hand: dragging up moves the view down by as much; at the top the
    // view stays put.
    kdr.Command(cmdEasyHand);
    EXPECT_EQ(form->PointerTool(), 1);
    const TPoint start{form->Areas.Doc.Left + 100, form->Areas.Doc.Top + 200};
    Drag(kdr, form, start, TPoint{start.X, start.Y + 60}, 0);
    EXPECT_EQ(DocView(*doc).ViewOrigin.Y, 0);
    Drag(kdr, form, start, TPoint{start.X, start.Y - 60}, 0);
    EXPECT_EQ(DocView(*doc).ViewOrigin.Y, 60);
    EXPECT_EQ(DocSelection(*doc).Caret.Pos.Par, 0) << "the hand does not move the caret";
    // Choosing the tool again puts it away.
    kdr.Command(cmdEasyHand);
    EXPECT_EQ(form->PointerTool(), 0);
    DocView(*doc).ScrollTo(TPoint{0, 0});
    kdr.Idle();
    // The magnifying glass: a click zooms in by 25, Ctrl by 10, the right
    // button out.
    const int32_t zoom = DocZoom(*doc).Zoom;
    kdr.Command(cmdMagnifyingGlass);
    TPoint p;
    ASSERT_TRUE(PointOver(*form, 0, 2, p));
    kdr.ClickDocument(p.X, p.Y);
    EXPECT_EQ(DocZoom(*doc).Zoom, zoom + 25);
    kdr.ClickDocument(p.X, p.Y, ssCtrl);
    EXPECT_EQ(DocZoom(*doc).Zoom, zoom + 35);
    SimulateMouseDown(form, TMouseButton::mbRight, p.X, p.Y);
    SimulateMouseUp(form, TMouseButton::mbRight, p.X, p.Y);
    kdr.Idle();
    EXPECT_EQ(DocZoom(*doc).Zoom, zoom + 10);
    kdr.Command(cmdNormalPointer);
    EXPECT_EQ(form->PointerTool(), 0);
    // The highlighter: a drag over "this" marks it at the release and
    // leaves the caret there, nothing selected.
    DocView(*doc).ScrollTo(TPoint{0, 0});
    kdr.Idle();
    kdr.Command(cmdHighlightTool);
    EXPECT_EQ(form->PointerTool(), 4);
    TPoint from, to;
    ASSERT_TRUE(PointOver(*form, 0, 5, from));
    ASSERT_TRUE(PointOver(*form, 0, 9, to));
    Drag(kdr, form, from, to, 0);
    EXPECT_FALSE(DocSelection(*doc).HasSelection());
    EXPECT_NE(DocFormats(*doc).GetParCharFormat(0, 7)[cpHighlight],
              DocFormats(*doc).GetParCharFormat(0, 2)[cpHighlight]);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 2)[cpHighlight],
              DocFormats(*doc).GetParCharFormat(0, 12)[cpHighlight]);
    EXPECT_EQ(form->PointerTool(), 4) << "the tool stays on for the next drag";
  }));
}

TEST(PointerTools, TheMagnifierZoomsByItsStepKeepingTheClickedTextUnderThePointer) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 120; ++i) paragraphs.push_back("Line " + std::to_string(i) + " of a long document.");
  WriteFileBytes(path, MakeRtf(paragraphs));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    // Page width first: the glass leaves the fit kind for a plain zoom.
    kdr.Command(cmdZoomPageWidth);
    DocView(*doc).ScrollTo(TPoint{0, 400});
    kdr.Idle();
    kdr.Command(cmdMagnifyingGlass);
    TPoint p;
    // A line in view, well below the top.
    int32_t par = 10;
    while (par < 60 && !PointOver(*form, par, 3, p)) ++par;
    ASSERT_LT(par, 60);
    struct TStep {
      const char* Name;
      TShiftState Keys;
      bool Right;
      int32_t Change;
    };
    const TStep steps[] = {{"click", 0, false, 25},
                           {"Shift", ssShift, false, 100},
                           {"right", 0, true, -25},
                           {"Ctrl right", ssCtrl, true, -10}};
    for (const TStep& s : steps) {
      const int32_t zoom = DocZoom(*doc).Zoom;
      const TPoint at = form->ClientToDoc(p);
      if (s.Right) {
        SimulateMouseDown(form, TMouseButton::mbRight, p.X, p.Y, s.Keys);
        SimulateMouseUp(form, TMouseButton::mbRight, p.X, p.Y, s.Keys);
        kdr.Idle();
      } else {
        kdr.ClickDocument(p.X, p.Y, s.Keys);
      }
      EXPECT_EQ(DocZoom(*doc).Zoom, zoom + s.Change) << s.Name;
      EXPECT_EQ(DocView(*doc).FitMode, zfNone) << s.Name;
      // The same text stays under the pointer.
      const TPoint now = form->ClientToDoc(p);
      EXPECT_NEAR(now.X, at.X * DocZoom(*doc).Zoom / zoom, 2) << s.Name;
      EXPECT_NEAR(now.Y, at.Y * DocZoom(*doc).Zoom / zoom, 2) << s.Name;
      TDocHitInfo hit;
      form->HitTest(p.X, p.Y, hit);
      EXPECT_EQ(hit.Caret.Pos.Par, par) << s.Name;
    }
    kdr.Command(cmdNormalPointer);
  }));
}

// Deactivating or deleting a table of contents from its menu asks whether
// the bookmarks it led to go too; Yes removes them, deactivating keeps the
// entries as text, deleting takes them away; one Ctrl+Z brings the table
// and its bookmarks back.
TEST(ContextMenus, DeactivatingOrDeletingATableOfContentsOffersToRemoveItsBookmarks) {
  struct Case {
    const char* Name;
    int32_t Command;
    const char* TextAfter;  // the document's text after the command
  } cases[] = {
      {"deactivate", 4650,
       "Contents.\r\nTable Of Contents\r\nAlpha\t1\r\nBeta\t1\r\n\r\nAlpha\r\nText a.\r\nBeta\r\nText b."},
      {"delete", 4655, "Contents.\r\n\r\n\r\nAlpha\r\nText a.\r\nBeta\r\nText b."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolders tmp;
    const std::string path = tmp.Path("documents/contents.rtf");
    WriteFileBytes(path,
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                   "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
                   "\\pard\\plain Contents.\\par"
                   "\\pard\\plain\\s1\\outlinelevel0 Alpha\\par\\pard\\plain Text a.\\par"
                   "\\pard\\plain\\s1\\outlinelevel0 Beta\\par\\pard\\plain Text b.\\par}");
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc& doc = *kdr.ActiveDoc();
      auto count = [&](uint8_t kind, uint8_t type) {
        int n = 0;
        for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
          n += DocFields(doc).GetField(i)->Kind == kind &&
               (kind != fkField || DocFields(doc).GetField(i)->TypeId == type);
        return n;
      };
      DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
      kdr.Idle();
      {
        TModalDriver driver;
        driver.Then([&] {
          ASSERT_NE(FindOpenForm<TTOCForm>(), nullptr);
          SimulateClick(FindOpenForm<TTOCForm>()->DlgButtons()->Button(dbkOK), 3, 3);
        });
        ASSERT_TRUE(kdr.ClickMenu(cmdInsertToc));
        kdr.Idle();
        ASSERT_TRUE(driver.Done());
      }
      ASSERT_EQ(count(fkField, ftToc), 1);
      const int bookmarks = count(fkBookmark, 0);
      EXPECT_EQ(bookmarks, 3) << "one per heading and the table's own";
      const std::string withTable = kdr.DocText(doc);
      TField* toc = nullptr;
      for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
        if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == ftToc)
          toc = DocFields(doc).GetField(i);
      ASSERT_NE(toc, nullptr);
      // The caret in the first entry, then Shift+F10: Table Of Contents >
      // Deactivate or Delete.
      const int32_t entry = DocFields(doc).GetFieldRangePtr(toc)->Start.Pos.Par + 1;
      DocSelection(doc).PlaceCaret(entry, 2, 0, 4);
      kdr.Idle();
      kdr.Key(VK_F10, ssShift);
      kdr.Idle();
      ASSERT_NE(TextContextMenu(), nullptr);
      TMenuItem* item = FindMenuItemByCommand(*TextContextMenu(), c.Command);
      ASSERT_NE(item, nullptr);
      ASSERT_TRUE(item->Enabled());
      TextContextMenu()->CloseUp();
      kdr.Answer({idYes});
      item->Click();
      kdr.Idle();
      ASSERT_EQ(kdr.Shown().size(), 1u);
      EXPECT_EQ(kdr.Shown().back().Text,
                "Kestrane is removing a Table of Contents.\r\rWould you like the corresponding bookmarks to be "
                "removed too?");
      EXPECT_EQ(count(fkField, ftToc), 0);
      EXPECT_EQ(count(fkBookmark, 0), 0);
      EXPECT_EQ(kdr.DocText(doc), c.TextAfter);
      // One Ctrl+Z brings the table and its bookmarks back; Ctrl+Y takes
      // both away again.
      kdr.Key('Z', ssCtrl);
      EXPECT_EQ(count(fkField, ftToc), 1);
      EXPECT_EQ(count(fkBookmark, 0), bookmarks);
      EXPECT_EQ(kdr.DocText(doc), withTable);
      kdr.Key('Y', ssCtrl);
      EXPECT_EQ(count(fkField, ftToc), 0);
      EXPECT_EQ(count(fkBookmark, 0), 0);
      EXPECT_EQ(kdr.DocText(doc), c.TextAfter);
      ASSERT_TRUE(kdr.ClickMenu(cmdSave));
      const std::string saved = ReadFileBytes(path);
      EXPECT_EQ(saved.find("bkmkstart"), std::string::npos) << saved;
      EXPECT_EQ(kdr.ReadDocumentText(path), c.TextAfter);
      kdr.Answer({idNo});
    }));
  }
}

}  // namespace contextmenustest
