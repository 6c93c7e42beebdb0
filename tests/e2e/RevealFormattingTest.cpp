// The Reveal Formatting pane in the running program: shown on the Control
// Board, it describes the selected paragraph; with "Report only direct
// formatting" ticked, the picture link of the bold word removes its bold in
// one step that is saved and that Ctrl+Z takes back; the bold word's
// description opens the Font dialog on that word alone.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "platform/controls/ComboBox.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/RevealPanel.h"
#include "ui/commands/board/RevealText.h"
#include "document/model/text/CompoundFragment.h"

namespace revealformattingtest {

namespace {

constexpr int32_t kRevealPane = 6;

// A left click in the middle of the first visible item of a link, scrolled
// into view first; false when the link has no visible item.
bool ClickLink(THyperBox& box, const THyperBoxHLink& link) {
  const std::vector<THBLine>& lines = box.Lines();
  const int32_t opening = link.StartIndex - 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const THBLine& line = lines[i];
    if (opening >= line.Start + line.Length) continue;
    box.SetTopLine(static_cast<int32_t>(i));
    int32_t x = box.LineStartX(line) + box.HOffset;
    for (size_t k = 0; k < line.Widths.size(); ++k) {
      const int32_t at = line.Start + static_cast<int32_t>(k);
      if (at > opening && line.Widths[k] > 0) {
        x += line.Widths[k] / 2;
        const int32_t y =
            box.TopMargin() + (static_cast<int32_t>(i) - box.TopLine()) * box.GetLineHeight() + box.GetLineHeight() / 2;
        const THyperBoxHLink* hit = box.HitTest(x, y);
        if (!hit || hit->StartIndex != link.StartIndex) return false;
        box.MouseDown(TMouseButton::mbLeft, 0, x, y);
        box.MouseUp(TMouseButton::mbLeft, 0, x, y);
        return true;
      }
      x += line.Widths[k];
    }
    return false;
  }
  return false;
}

const THyperBoxHLink* FindLink(TRevealPanel& panel, int32_t id, int32_t par, int32_t start, int32_t end) {
  for (const THyperBoxHLink& link : panel.Box()->Links()) {
    if (link.Id1 != id) continue;
    if (par < 0) return &link;
    const TCompoundFragment* f = panel.Shown().FragmentOf(link.Id2);
    if (f && f->Count() == 1 && f->GetItem(0)->Start.Pos.Par == par && f->GetItem(0)->Start.Pos.Offset == start &&
        f->GetItem(0)->End.Pos.Offset == end)
      return &link;
  }
  return nullptr;
}

// Bold switched on in the RTF of the paragraph "This is bold text" ("\b"
// not followed by a digit or a letter); false without the paragraph.
bool HasBold(const std::string& rtf) {
  const size_t text = rtf.find("This is");
  const size_t end = rtf.find("text", text);
  const size_t pard = text == std::string::npos ? text : rtf.rfind("\\pard", text);
  if (pard == std::string::npos || end == std::string::npos) return false;
  return std::regex_search(rtf.substr(pard, end - pard), std::regex(R"(\\b(?![0-9a-z]))"));
}

TEST(RevealFormatting, RemovingTheBoldWordsDirectFormattingIsSavedAndUndone) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/bold.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard This is {\\b bold} text\\par\n\\pard "
                 "Second\\par\n}");
  ASSERT_TRUE(HasBold(ReadFileBytes(path)));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kRevealPane)) << "the board has a Reveal Formatting button";
    kdr.Idle();
    TRevealPanel* panel = GetRevealPanel();
    ASSERT_NE(panel, nullptr) << "the Reveal Formatting pane is made";
    ASSERT_TRUE(panel->Showing());
    TDoc& doc = *kdr.ActiveDoc();

    // The first paragraph selected with the keyboard.
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Key(VK_END, ssShift);
    kdr.Idle();
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    // The scope box set to the selection.
    TComboBox& scope = *panel->ScopeBox();
    if (scope.ItemIndex() != 0) {
      scope.SetItemIndex(0);
      scope.OnSelect(&scope);
      kdr.Idle();
    }
    EXPECT_EQ(scope.Caption(), "of current selection");
    const std::u16string shown = PlainRevealText(panel->Box()->Text);
    EXPECT_NE(shown.find(u"The selection includes:"), std::u16string::npos);
    EXPECT_NE(shown.find(u"bold"), std::u16string::npos);

    // "Report only direct formatting" ticked (a click on its box switches
    // it): the bold word is listed with its remove picture.
    for (int clicks = 0; clicks < 2 && !(GeneralOptions.Flags & 0x40); ++clicks) {
      const THyperBoxHLink* check = FindLink(*panel, rlDirectOnly, -1, 0, 0);
      ASSERT_NE(check, nullptr);
      const uint32_t before = GeneralOptions.Flags & 0x40;
      ASSERT_TRUE(ClickLink(*panel->Box(), *check));
      kdr.Idle();
      EXPECT_NE(GeneralOptions.Flags & 0x40, before);
    }
    ASSERT_TRUE(GeneralOptions.Flags & 0x40);
    const THyperBoxHLink* remove = FindLink(*panel, rlRemoveCharDirect, 0, 8, 12);
    ASSERT_NE(remove, nullptr) << Utf16ToUtf8(PlainRevealText(panel->Box()->Text));
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    ASSERT_TRUE(ClickLink(*panel->Box(), *remove));
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1) << "one undo step";
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 9)[cpBold], 0);
    EXPECT_EQ(kdr.DocText(doc), "This is bold text\r\nSecond");

    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    ASSERT_NE(saved.find("This is bold text"), std::string::npos) << saved;
    EXPECT_FALSE(HasBold(saved)) << saved;

    // Ctrl+Z makes the word bold again.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 9)[cpBold], 1);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold], 0);
    kdr.Answer({7});
  }));
}

TEST(RevealFormatting, TheBoldWordsDescriptionOpensTheFontDialogOnThatWordAlone) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/italic.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard This is {\\b bold} text\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kRevealPane));
    kdr.Idle();
    TRevealPanel* panel = GetRevealPanel();
    ASSERT_NE(panel, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    GeneralOptions.Flags &= ~0x60u;
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Key(VK_END, ssShift);
    kdr.Idle();
    panel->Refresh();
    // "1 fragment formatted with bold": the description is the link.
    const THyperBoxHLink* bold = FindLink(*panel, rlFontFragment, 0, 8, 12);
    ASSERT_NE(bold, nullptr) << Utf16ToUtf8(PlainRevealText(panel->Box()->Text));
    EXPECT_EQ(panel->LinkHint(*bold), "Click to change the font format of the fragment");
    TModalDriver driver;
    bool shown = false;
    driver.Then([&] {
      TFontFormatForm* form = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(form, nullptr);
      shown = true;
      form->Find<TCheckBox>("IChkBx")->Toggle();
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    ASSERT_TRUE(ClickLink(*panel->Box(), *bold));
    kdr.Idle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 9)[cpItalic], 1);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpItalic], 0);
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_TRUE(std::regex_search(saved, std::regex(R"(\\i(?![0-9a-z])[^}]*bold)"))) << saved;
    EXPECT_FALSE(std::regex_search(saved, std::regex(R"(\\i(?![0-9a-z])[^}]*This)"))) << saved;
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 9)[cpItalic], 0);
    kdr.Answer({7});
  }));
}

// Compare Formatting from the command: the bold word is recorded, then the
// second paragraph; the differences are listed and the bold word's
// formatting goes onto the paragraph in one step that is saved and undone.
TEST(RevealFormatting, ComparedFormattingIsAppliedToTheOtherFragment) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/compare.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard This is {\\b bold} text\\par\n\\pard "
                 "Second\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kRevealPane));
    kdr.Idle();
    TRevealPanel* panel = GetRevealPanel();
    ASSERT_NE(panel, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    // "bold" selected with the keyboard, then Compare Formatting.
    kdr.Key(VK_HOME, ssCtrl);
    for (int i = 0; i < 8; ++i) kdr.Key(VK_RIGHT, 0);
    for (int i = 0; i < 4; ++i) kdr.Key(VK_RIGHT, ssShift);
    kdr.Idle();
    kdr.Command(cmdCompareFormatting);
    kdr.Idle();
    std::string shown = Utf16ToUtf8(PlainRevealText(panel->Box()->Text));
    EXPECT_NE(shown.find("The first selection fragment has been recorded."), std::string::npos) << shown;
    EXPECT_FALSE(panel->ScopeBox()->Visible());

    // The second paragraph, then OK.
    kdr.Key(VK_DOWN, 0);
    kdr.Key(VK_HOME, 0);
    kdr.Key(VK_END, ssShift);
    kdr.Idle();
    const THyperBoxHLink* ok = FindLink(*panel, rlCompareRecord, -1, 0, 0);
    ASSERT_NE(ok, nullptr) << Utf16ToUtf8(PlainRevealText(panel->Box()->Text));
    ASSERT_TRUE(ClickLink(*panel->Box(), *ok));
    kdr.Idle();
    shown = Utf16ToUtf8(PlainRevealText(panel->Box()->Text));
    EXPECT_NE(shown.find("Formatting differences:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("The fragment #1 is formatted with bold."), std::string::npos) << shown;

    const THyperBoxHLink* apply = FindLink(*panel, rlCompareApply, -1, 0, 0);
    ASSERT_NE(apply, nullptr) << shown;
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    ASSERT_TRUE(ClickLink(*panel->Box(), *apply));
    kdr.Idle();
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 2)[cpBold], 1);
    shown = Utf16ToUtf8(PlainRevealText(panel->Box()->Text));
    EXPECT_NE(shown.find("are identically formatted."), std::string::npos) << shown;
    kdr.Command(cmdSave);
    kdr.Idle();
    std::string saved = ReadFileBytes(path);
    EXPECT_TRUE(std::regex_search(saved, std::regex(R"(\\b(?![0-9a-z])[^}]*Second)"))) << saved;

    // One Ctrl+Z takes it back; Close ends the comparison.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 2)[cpBold], 0);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 9)[cpBold], 1);
    const THyperBoxHLink* close = FindLink(*panel, rlCompareEnd, -1, 0, 0);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(ClickLink(*panel->Box(), *close));
    kdr.Idle();
    EXPECT_TRUE(panel->ScopeBox()->Visible());
    kdr.Answer({7});
  }));
}

}  // namespace

}  // namespace revealformattingtest
