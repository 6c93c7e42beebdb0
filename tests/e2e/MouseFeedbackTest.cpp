// The pointer over the document window of the running program: links
// followed by a click (Ctrl+click when the option asks), their hints and
// the hand, the middle button's scrolling, and list items selected by
// their labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/layout/boxes/Box.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/base/Clock.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/tools/SpellingMenu.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace mousefeedbacktest {

namespace fs = std::filesystem;

namespace {

// A client point over the character at an offset of a paragraph, inside
// the line (dx: pixels right of the character's left edge), or on the
// paragraph's list label.
bool PointOver(TDocForm& form, int32_t par, int32_t offset, TPoint& point, bool label = false) {
  // Probes the client area with HitTest, every second row and every column, from the top left. The
  // first point that fits wins. If none does, for instance because the text is scrolled out of
  // view, the result is false and point keeps its old value.
  for (int32_t y = 0; y < form.ClientHeight(); y += 2)
    for (int32_t x = 0; x < form.ClientWidth(); x += 1) {
      // A new record for each probe, so nothing found at one point can carry over to the next.
      TDocHitInfo hit;
      form.HitTest(x, y, hit);
      if (!hit.InLineHeight || hit.Caret.Pos.Par != par) continue;
      // For a label the offset is ignored. For text, the object's offset and the caret's offset
      // must both match: a point over the character where the caret would go to the next offset is
      // passed over, so a click at the result places the caret exactly at the asked offset.
      if (label ? hit.OnListLabel
                : !hit.BesideLine && hit.InLineWidth && hit.ObjectPos.Pos.Offset == offset &&
                      hit.Caret.Pos.Offset == offset) {
        point = TPoint{x, y};
        return true;
      }
    }
  return false;
}

// Moves the pointer there before pressing, with the same keys held throughout, and ends with an
// idle pass so that the effects can be checked at once. It doesn't wait for the double-click time:
// clicks at one place in quick succession can count as a series, so tests that need separate
// clicks wait between them.
void Click(TKdrSession& kdr, TDocForm* form, TPoint p, TShiftState keys = 0) {
  SimulateMouseMove(form, p.X, p.Y, keys);
  SimulateMouseDown(form, TMouseButton::mbLeft, p.X, p.Y, keys);
  SimulateMouseUp(form, TMouseButton::mbLeft, p.X, p.Y, keys);
  kdr.Idle();
}

// Right-clicks the character at an offset and gives the spelling menu
// that opened (nil when none did).
TPopupMenu* SpellingMenuAt(TKdrSession& kdr, TDocForm* form, int32_t par, int32_t offset) {
  TPoint p;
  // A character that isn't found on screen gives null as well, so the callers' one null check
  // covers both cases.
  if (!PointOver(*form, par, offset, p)) return nullptr;
  SimulateMouseDown(form, TMouseButton::mbRight, p.X, p.Y);
  SimulateMouseUp(form, TMouseButton::mbRight, p.X, p.Y);
  kdr.Idle();
  return SpellingContextMenu();
}

// Searches depth first in menu order, an item before its own submenu, and gives the first match.
// The root's own tag isn't compared. An item without a submenu has no children, which ends the
// recursion.
TMenuItem* FindItem(TMenuItem* root, intptr_t tag) {
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (item->Tag == tag) return item;
    if (TMenuItem* inner = FindItem(item, tag)) return inner;
  }
  return nullptr;
}

// The visible text reads "Visit our site today."; the address stands only in the field's
// instruction. "Visit " takes the offsets 0 to 5, so a probe at offset 8 lands within the link's
// text.
const char* kLinkParagraph =
    "Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/news\"}{\\fldrslt our site}} today.";

}  // namespace

// Goes through the link with the option on, then off, then through an address typed as plain text.
// The shell script records what would go to the desktop, so each click is judged by the number and
// the targets of the requests.
TEST(MouseFeedback, AClickedLinkOpensItsAddressAndTheOptionAsksForCtrl) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/links.rtf");
  WriteFileBytes(path, MakeRtf({kLinkParagraph, "Or see www.example.com/page now."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TShellScript& shell = TShellScript::Instance();
    // One answer for each of the three requests the test is going to cause.
    shell.Begin({true, true, true});
    TPoint link;
    ASSERT_TRUE(PointOver(*form, 0, 8, link));
    // As the program comes, links want Ctrl+click: a plain click only
    // places the caret, and the hint says how to follow.
    ASSERT_TRUE(EditOptions.Flags & 0x8000);
    EXPECT_EQ(form->HintTextAt(link.X, link.Y), "https://example.org/news\r\rUse Ctrl+Click to follow hyperlink");
    SimulateMouseMove(form, link.X, link.Y);
    // Shape 9 is the text cursor and 8 the hand. Holding Ctrl is enough to change from one to the
    // other at the same point.
    EXPECT_EQ(form->CursorShown(), 9);
    SimulateMouseMove(form, link.X, link.Y, ssCtrl);
    EXPECT_EQ(form->CursorShown(), 8);
    Click(kdr, form, link);
    // The plain click must have sent nothing at all; without this check the count of one below
    // could belong to the wrong click.
    EXPECT_TRUE(shell.Requests().empty());
    Click(kdr, form, link, ssCtrl);
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].Action, TShellAction::saOpenUrl);
    EXPECT_EQ(shell.Requests()[0].Target, "https://example.org/news");
    // Without the option a plain click follows: the hint is the address
    // and the pointer the hand.
    EditOptions.Flags &= ~0x8000u;
    // Nothing is applied or reloaded after the flag changes, so the hint, the pointer and the
    // click all have to follow the option's current value.
    EXPECT_EQ(form->HintTextAt(link.X, link.Y), "https://example.org/news");
    SimulateMouseMove(form, link.X, link.Y);
    EXPECT_EQ(form->CursorShown(), 8);
    Click(kdr, form, link);
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[1].Target, "https://example.org/news");
    // Ctrl+click on a web address typed in the text opens it.
    TPoint address;
    // "Or see " is seven characters long, so the address starts at offset 7 and offset 10 is the
    // dot after "www".
    ASSERT_TRUE(PointOver(*form, 1, 10, address));
    Click(kdr, form, address, ssCtrl);
    ASSERT_EQ(shell.Requests().size(), 3u);
    // The typed address has no scheme, so the check only asks that it is contained in the target
    // and leaves room for something put in front.
    EXPECT_NE(shell.Requests()[2].Target.find("www.example.com/page"), std::string::npos) << shell.Requests()[2].Target;
    shell.End();
    // Following links changed nothing.
    EXPECT_EQ(DocState(*doc).Modified, 0);
    EXPECT_EQ(kdr.DocText(*doc), "Visit our site today.\r\nOr see www.example.com/page now.");
  }));
  // The bytes on disk must equal what was written at the start: neither following links nor
  // closing the program may have rewritten the file.
  EXPECT_EQ(ReadFileBytes(path), MakeRtf({kLinkParagraph, "Or see www.example.com/page now."}));
}

// A link to another document of the user: with "Open hyperlinks to
// supported documents" on it opens in the program; once open, following it
// again only brings it to the front, also with the option off, and nothing
// goes to the desktop.
TEST(MouseFeedback, ALinkToADocumentOpensItInTheProgramAndThenActivatesIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/links.rtf");
  const std::string other = tmp.Path("documents/other.rtf");
  WriteFileBytes(path, MakeRtf({"See {\\field{\\*\\fldinst HYPERLINK \"other.rtf\"}{\\fldrslt the other}} file."}));
  WriteFileBytes(other, MakeRtf({"The other document."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TShellScript& shell = TShellScript::Instance();
    // Answers are ready should a request come, but none is expected; the check for an empty
    // request list at the end depends on the script having been active all along.
    shell.Begin({true, true});
    // The options are shared by the whole program, so the old value is kept and put back at the
    // end. Otherwise the changed flag would stay in effect after the test's own steps.
    const uint32_t saved = LoadSaveOptions.Flags;
    LoadSaveOptions.Flags |= 0x100;
    ApplySettingsToUi();
    TPoint link;
    // "See " takes the offsets 0 to 3, so offset 6 lies in the link's text "the other".
    ASSERT_TRUE(PointOver(*form, 0, 6, link));
    Click(kdr, form, link, ssCtrl);
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    ASSERT_NE(kdr.ActiveDoc(), doc);
    // The link names just "other.rtf". It has to be resolved to the full path in the folder where
    // the linking document lies.
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).GetFilePath(), other);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "The other document.");
    // Runs with the option on, then off. The link point found earlier is used again, so the first
    // document has to come back to the front before each click.
    for (bool option : {true, false}) {
      SCOPED_TRACE(option);
      LoadSaveOptions.Flags = option ? (saved | 0x100) : (saved & ~0x100u);
      ApplySettingsToUi();
      GetDocDispatcher().ActivateDocument(*doc);
      kdr.Idle();
      ASSERT_EQ(kdr.ActiveDoc(), doc);
      Click(kdr, form, link, ssCtrl);
      // Still two documents: an open target is activated, not loaded a second time.
      EXPECT_EQ(kdr.OpenDocs().size(), 2u);
      EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).GetFilePath(), other);
    }
    EXPECT_TRUE(shell.Requests().empty());
    EXPECT_TRUE(kdr.Shown().empty());
    shell.End();
    LoadSaveOptions.Flags = saved;
    ApplySettingsToUi();
  }));
}

TEST(MouseFeedback, TheMiddleButtonScrollsTheViewTowardsThePointer) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  std::vector<std::string> paragraphs;
  // Long enough to reach well beyond the window, as a document that fits would leave nothing to
  // scroll.
  for (int i = 0; i < 120; ++i) paragraphs.push_back("Line " + std::to_string(i) + " of a long document.");
  WriteFileBytes(path, MakeRtf(paragraphs));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // The press is in the middle of the window. Screen coordinates are needed for the simulated
    // cursor and client coordinates for the mouse events, and both must name the same point.
    const TPoint origin{form->ClientWidth() / 2, form->ClientHeight() / 2};
    const int32_t top = DocView(*doc).ViewOrigin.Y;
    const TPoint screen = form->ClientToScreen(origin);
    SetSimulatedCursorPos(screen);
    SimulateMouseDown(form, TMouseButton::mbMiddle, origin.X, origin.Y);
    kdr.Idle();
    EXPECT_TRUE(form->Flags & dfMiddleScrolling);
    // The pointer well below the mark: the view moves down, and the cursor
    // points down.
    SetSimulatedCursorPos(TPoint{screen.X, screen.Y + 120});
    SimulateMouseMove(form, origin.X, origin.Y + 120, ssMiddle);
    EXPECT_EQ(form->CursorShown(), 37);
    // Scrolling goes on by itself while the button is held and the pointer rests, so the test
    // waits for the view to have moved more than 30 rather than checking after one step.
    EXPECT_TRUE(kdr.WaitFor([&] { return DocView(*doc).ViewOrigin.Y > top + 30; }, 5000));
    SimulateMouseUp(form, TMouseButton::mbMiddle, origin.X, origin.Y + 120);
    kdr.Idle();
    // Releasing the button must clear the flag at once; the wait that follows then shows that no
    // scrolling continues on its own.
    EXPECT_FALSE(form->Flags & dfMiddleScrolling);
    // After the release the view stays where it went.
    const int32_t after = DocView(*doc).ViewOrigin.Y;
    kdr.Wait(100);
    EXPECT_EQ(DocView(*doc).ViewOrigin.Y, after);
    // Only the view moved. The caret is still in the first paragraph, far from the text now in
    // view.
    EXPECT_EQ(DocSelection(*doc).Caret.Pos.Par, 0);
  }));
}

TEST(MouseFeedback, ListLabelsSelectTheirItemsAndTheChoiceIsEditedOnDisk) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({"Apples", "Pears", "Plums", "Figs"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Command(cmdSelectAll);
    kdr.Command(cmdBullets);
    kdr.Idle();
    // Without a list there would be no labels, and the search for them below would fail for a
    // reason that is harder to see.
    ASSERT_NE(DocLists(*doc).GetParList(1), nullptr);
    TPoint label1, label3;
    // The 0 has no meaning here, since PointOver ignores the offset when it looks for a label.
    ASSERT_TRUE(PointOver(*form, 1, 0, label1, true));
    ASSERT_TRUE(PointOver(*form, 3, 0, label3, true));
    SimulateMouseMove(form, label1.X, label1.Y);
    EXPECT_EQ(form->CursorShown(), 42);
    // Away from the selection a click on a label selects its item, and
    // Ctrl+click adds another.
    TPoint text;
    ASSERT_TRUE(PointOver(*form, 0, 2, text));
    // Everything is still selected from the bullets command. This click in the first item's text
    // drops that selection, so the label clicks start from a plain caret.
    Click(kdr, form, text);
    // Longer than the double-click time, so that the next click counts as a new one and not as the
    // second of a pair.
    kdr.Wait(GetDoubleClickTime() + 50);
    Click(kdr, form, label1);
    kdr.Wait(GetDoubleClickTime() + 50);
    Click(kdr, form, label3, ssCtrl);
    // Two separate ranges, for the items 1 and 3; item 2 between them must not be included.
    ASSERT_EQ(DocSelection(*doc).Selection->Count(), 2);
    EXPECT_TRUE(DocCore(*doc).Mode(mfSelectionKept));
    // The chosen items go; the others stay.
    kdr.Key(VK_DELETE);
    kdr.Idle();
    // "Pears" and "Figs" are gone together with their paragraphs, so no empty item is left in the
    // middle or at the end.
    EXPECT_EQ(kdr.DocText(*doc), "Apples\r\nPlums");
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
  }));
  // A session started without a document reads the saved file, so the result doesn't rest on
  // anything the first session still had in memory.
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{},
                     [&](TKdrSession& kdr) { EXPECT_EQ(kdr.ReadDocumentText(path), "Apples\r\nPlums"); }));
}

TEST(MouseFeedback, TheSpellingMenuDeletesADoubledWordAndAddsASuggestionToAutoCorrect) {
  TTempFolders tmp;
  // The list starts with its number of words, four here. "recieve" isn't among them, while the
  // words spelled rightly in the two paragraphs are, so each paragraph has one thing to report: a
  // doubled word in the first, a misspelling in the second.
  InstallEnglishDictionary(tmp, "4\nwe\nreceive\nletters\ntoday\n");
  const std::string path = tmp.Path("documents/words.rtf");
  WriteFileBytes(path, MakeRtf({"We receive receive letters.", "We recieve letters today."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // The doubled word: its own menu, whose first item deletes it.
    TPopupMenu* menu = SpellingMenuAt(kdr, form, 0, 13);
    ASSERT_NE(menu, nullptr);
    // Looked up by its tag and then compared with the first item, so both the command and its
    // place in the menu are checked. The click at offset 13 was in the second "receive", which
    // spans the offsets 11 to 17.
    TMenuItem* remove = FindItem(menu->Items(), 840);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove, menu->Items()->Items(0));
    SimulateMenuChoice(remove);
    menu->CloseUp();
    kdr.Idle();
    // One of the two spaces around the doubled word has to go with it, leaving a single space
    // before "letters".
    EXPECT_EQ(kdr.DocText(*doc), "We receive letters.\r\nWe recieve letters today.");
    // The misspelling's suggestion in the AutoCorrect submenu corrects the
    // word and is kept as an entry of the word's language.
    menu = SpellingMenuAt(kdr, form, 1, 5);
    ASSERT_NE(menu, nullptr);
    // The entry for the first suggestion sits in a submenu; FindItem reaches it because it
    // searches below each item.
    TMenuItem* entry = FindItem(menu->Items(), AutoCorrectTag(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Caption(), "receive");
    // Read before the choice is made, because WordAtCaret describes the word as it was clicked and
    // the correction changes that word.
    const int32_t language = GetSpellcheckManager().WordAtCaret.Language;
    SimulateMenuChoice(entry);
    menu->CloseUp();
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(*doc), "We receive letters.\r\nWe receive letters today.");
    ASSERT_NE(AutocorrectManager(), nullptr);
    // The result is a position in the list, so 0 already means found and the check must not ask
    // for more than 0.
    EXPECT_GE(AutocorrectManager()->GetLangOptions(language).FindReplacement(u"recieve"), 0);
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    EXPECT_EQ(kdr.ReadDocumentText(path), "We receive letters.\r\nWe receive letters today.");
  }));
}

TEST(MouseFeedback, AHeadingsCollapseButtonFoldsItAndTheFoldIsSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/chapters.rtf");
  WriteFileBytes(path, MakeRtf({"\\pard\\outlinelevel0 Chapter one", "\\pard Body of the chapter.",
                                "\\pard\\outlinelevel0 Chapter two", "\\pard Last words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TRect button;
    // The button's place is known before the pointer is over the heading. The same rectangle
    // serves to compare the pictures and to aim the click.
    ASSERT_TRUE(form->CollapseButtonRect(0, button));
    const TPoint at{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
    TBitmap before(1, 1);
    // Taken before the pointer moves onto the heading, as the comparison needs a picture without
    // the button.
    GrabWindowImage(*form, before);
    // The pointer on the heading shows its button.
    TPoint heading;
    ASSERT_TRUE(PointOver(*form, 0, 3, heading));
    SimulateMouseMove(form, heading.X, heading.Y);
    kdr.Idle();
    EXPECT_EQ(form->HoverHeading(), 0);
    TBitmap shown(1, 1);
    GrabWindowImage(*form, shown);
    // Counts only the changes inside the button's rectangle, so other repainting in the window
    // can't make the check pass.
    EXPECT_GT(ChangedPixels(before, shown, button), 5);
    SimulateMouseMove(form, at.X, at.Y);
    EXPECT_EQ(form->CursorShown(), 1);
    Click(kdr, form, at);
    // Paragraph 1 is the body of the heading in paragraph 0. Paragraph 2 is the next chapter's
    // heading and must stay in view.
    EXPECT_TRUE(DocText(*doc).IsParHidden(1));
    EXPECT_FALSE(DocText(*doc).IsParHidden(2));
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    EXPECT_TRUE(DocText(*doc).IsParHidden(1));
    // Folding hides text without removing it: the hidden paragraph is still part of the document's
    // text after loading.
    EXPECT_EQ(kdr.DocText(*doc), "Chapter one\r\nBody of the chapter.\r\nChapter two\r\nLast words.");
  }));
}

TEST(MouseFeedback, AColumnStripSelectsTheColumnWhoseCellsAreThenEmptied) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  const std::string row = "\\trowd\\cellx2000\\cellx4000\\pard\\intbl ";
  WriteFileBytes(
      path, MakeRtf({"Before", row + "Anna\\cell Bert\\cell\\row " + row + "Carl\\cell Dora\\cell\\row\\pard After"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // The column strip of the second column's first cell.
    TPoint strip{-1, -1};
    // A strip.X below zero means "not found yet". The break leaves only the inner loop; this
    // condition then ends the outer one.
    for (int32_t y = 0; y < form->ClientHeight() && strip.X < 0; ++y)
      for (int32_t x = 0; x < form->ClientWidth(); ++x) {
        TDocHitInfo hit;
        form->HitTest(x, y, hit);
        // The strips and borders of a cell lie close together, so points that also belong to a
        // cell strip or a border are refused. Paragraph 2 is "Bert", as "Before" is 0 and "Anna"
        // is 1.
        if (hit.OnColumnStrip && !hit.OnCellStrip && !hit.BorderKind && hit.Cell &&
            static_cast<TCellBox*>(hit.Cell)->CellRange.Start.Pos.Par == 2) {
          strip = TPoint{x, y};
          break;
        }
      }
    ASSERT_GE(strip.X, 0);
    SimulateMouseMove(form, strip.X, strip.Y);
    EXPECT_EQ(form->CursorShown(), 50);
    Click(kdr, form, strip);
    // A column isn't one stretch of text: the selection holds a range for each of its two cells.
    ASSERT_EQ(DocSelection(*doc).Selection->Count(), 2);
    kdr.Key(VK_DELETE);
    kdr.Idle();
    const std::string text = kdr.DocText(*doc);
    // Delete on a selected column takes the text of its cells and must leave the first column
    // alone.
    EXPECT_NE(text.find("Anna"), std::string::npos) << text;
    EXPECT_NE(text.find("Carl"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bert"), std::string::npos) << text;
    EXPECT_EQ(text.find("Dora"), std::string::npos) << text;
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    const std::string text = kdr.ReadDocumentText(path);
    EXPECT_NE(text.find("Anna"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bert"), std::string::npos) << text;
    EXPECT_EQ(text.find("Dora"), std::string::npos) << text;
    // "After" stands behind the table, so finding it shows that the text following the table
    // survived the deletion and the save.
    EXPECT_NE(text.find("After"), std::string::npos) << text;
  }));
}

TEST(MouseFeedback, TheRowStripSelectsARowCtrlClickAddsAnotherAndBothAreEmptied) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/rows.rtf");
  const std::string row = "\\trowd\\cellx2000\\cellx4000\\pard\\intbl ";
  WriteFileBytes(path, MakeRtf({"Before", row + "Anna\\cell Bert\\cell\\row " + row + "Carl\\cell Dora\\cell\\row " +
                                              row + "Emil\\cell Fritz\\cell\\row\\pard After"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // The strip left of the row that holds a paragraph.
    const auto rowStrip = [&](int32_t par) {
      // Looks for the first point on a row strip whose row holds the paragraph. Points with an
      // insert mark are passed over, since a click there would not simply be a click on the strip.
      // If no point fits, the result is (-1, -1), which the checks on X below catch.
      for (int32_t y = 0; y < form->ClientHeight(); ++y)
        for (int32_t x = 0; x < form->ClientWidth(); ++x) {
          TDocHitInfo hit;
          form->HitTest(x, y, hit);
          if (!hit.OnRowStrip || hit.InsertMark.Kind || !hit.Cell) continue;
          TTextRange r;
          // The cell under the point can be any in the row, so the range of the whole row is
          // fetched from the cell's first paragraph and compared with both ends included.
          DocTables(*doc).GetRowRange(static_cast<TCellBox*>(hit.Cell)->CellRange.Start.Pos.Par, r);
          if (r.Start.Pos.Par <= par && par <= r.End.Pos.Par) return TPoint{x, y};
        }
      return TPoint{-1, -1};
    };
    // A row takes three paragraphs: its two cells and its end. With "Before" as 0 the first row is
    // 1 to 3, so 4 is "Carl" in the second row and 7 is "Emil" in the third.
    const TPoint second = rowStrip(4), third = rowStrip(7);
    ASSERT_GE(second.X, 0);
    ASSERT_GE(third.X, 0);
    SimulateMouseMove(form, second.X, second.Y);
    EXPECT_EQ(form->CursorShown(), 12);
    Click(kdr, form, second);
    ASSERT_TRUE(DocSelection(*doc).HasSelection());
    // Ctrl+click adds the third row; Delete empties both rows' cells.
    Click(kdr, form, third, ssCtrl);
    kdr.Key(VK_DELETE);
    kdr.Idle();
    const std::string text = kdr.DocText(*doc);
    // The first row and the text on both sides of the table must be untouched; the message names
    // the word that is missing.
    for (const char* kept : {"Before", "Anna", "Bert", "After"}) EXPECT_NE(text.find(kept), std::string::npos) << kept;
    for (const char* gone : {"Carl", "Dora", "Emil", "Fritz"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    const std::string text = kdr.ReadDocumentText(path);
    EXPECT_NE(text.find("Bert"), std::string::npos) << text;
    EXPECT_EQ(text.find("Carl"), std::string::npos) << text;
    EXPECT_EQ(text.find("Fritz"), std::string::npos) << text;
  }));
}

// The pointer rests over text while Select All takes that text in: once
// the user has rested a moment, the idle pass sets the pointer's shape
// again (the arrow of a selection instead of the text cursor).
TEST(MouseFeedback, TheRestingPointerTakesTheShapeOfWhatANewSelectionPutUnderIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/rest.rtf");
  WriteFileBytes(path, MakeRtf({"Some words to rest the pointer on."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TPoint p;
    ASSERT_TRUE(PointOver(*form, 0, 6, p));
    // No mouse event comes after the selection changes, so the resting place has to be known from
    // the cursor's own position, which is set here along with the move.
    SetSimulatedCursorPos(form->ClientToScreen(p));
    SimulateMouseMove(form, p.X, p.Y);
    EXPECT_EQ(form->CursorShown(), 9);
    kdr.Command(cmdSelectAll);
    ASSERT_TRUE(DocSelection(*doc).HasSelection());
    // A plain sleep lets the time of rest pass; the change of shape is then left to the single
    // idle pass that follows.
    SleepMs(80);
    kdr.Idle();
    EXPECT_EQ(form->CursorShown(), 1);
    // And back to the text cursor when the selection goes.
    kdr.Key(VK_RIGHT);
    ASSERT_FALSE(DocSelection(*doc).HasSelection());
    SleepMs(80);
    kdr.Idle();
    EXPECT_EQ(form->CursorShown(), 9);
  }));
}

TEST(MouseFeedback, TheFormatBrushCarriesAParagraphsAlignmentToTheTextDraggedOver) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/brush.rtf");
  WriteFileBytes(path, MakeRtf({"\\pard\\qc Centred words", "\\pard Plain words here"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // A third click takes the whole first paragraph, its mark included.
    TPoint first;
    ASSERT_TRUE(PointOver(*form, 0, 3, first));
    // Click, double click and click again without a wait between them, as a pause longer than the
    // double-click time would break the series and the last click would only place the caret.
    Click(kdr, form, first);
    SimulateDblClick(form, first.X, first.Y);
    Click(kdr, form, first);
    ASSERT_TRUE(DocSelection(*doc).HasSelection());
    kdr.Command(cmdFormatBrushTool);
    EXPECT_EQ(form->PointerTool(), 2);
    // The brush dragged over the second paragraph.
    TPoint from, to;
    ASSERT_TRUE(PointOver(*form, 1, 0, from));
    ASSERT_TRUE(PointOver(*form, 1, 10, to));
    // The next press must start a series of its own, not be taken as one more click of the three
    // above.
    kdr.Wait(GetDoubleClickTime() + 50);
    SimulateMouseDown(form, TMouseButton::mbLeft, from.X, from.Y);
    // The drag passes a point halfway before it reaches the end, with the left button reported as
    // held during both moves.
    SimulateMouseMove(form, (from.X + to.X) / 2, to.Y, ssLeft);
    SimulateMouseMove(form, to.X, to.Y, ssLeft);
    SimulateMouseUp(form, TMouseButton::mbLeft, to.X, to.Y);
    kdr.Idle();
    // The second paragraph was written without \qc, so the value 1 can only have come from the
    // centred first paragraph.
    EXPECT_EQ(ParFormatGetProp(DocCore(*doc).GetPar(1)->Format, ppAlignment), 1);
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ParFormatGetProp(DocCore(*doc).GetPar(1)->Format, ppAlignment), 1);
    // The brush carries formatting only: the words of both paragraphs are the same as before.
    EXPECT_EQ(kdr.DocText(*doc), "Centred words\r\nPlain words here");
  }));
}

// A pointer tool chosen while the mouse rests over the text gives the
// pointer the tool's shape at once, and the normal pointer gives it back.
TEST(MouseFeedback, ThePointerTakesTheShapeOfAToolChosenWithoutAMove) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/brush.rtf");
  WriteFileBytes(path, MakeRtf({"Some words to format"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    kdr.Idle();
    TPoint word;
    ASSERT_TRUE(PointOver(*form, 0, 6, word));
    SimulateMouseMove(form, word.X, word.Y);
    // The tools are chosen below without any further mouse event, so the simulated cursor has to
    // be resting over the same word.
    SetSimulatedCursorPos(form->ClientToScreen(word));
    constexpr int32_t crText = 9, crBrushText = 14;
    EXPECT_EQ(form->CursorShown(), crText);
    // The shape follows once the user rests a moment.
    kdr.Command(cmdFormatBrushTool);  // the Format Brush
    // Waits for the shape instead of checking it directly, since it changes only after a moment's
    // rest. If it never does, the message gives the shape that was shown.
    EXPECT_TRUE(kdr.WaitFor([&] { return form->CursorShown() == crBrushText; })) << form->CursorShown();
    kdr.Command(cmdNormalPointer);  // the normal pointer
    EXPECT_TRUE(kdr.WaitFor([&] { return form->CursorShown() == crText; })) << form->CursorShown();
  }));
}

}  // namespace mousefeedbacktest
