// The paste with a chosen format: the dialog lists the clipboard's formats, remembers the
// last choice, follows changes of the clipboard while it is open, and the
// chosen format is the one the paste reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/PasteChoiceForm.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/forms/DlgButtons.h"
#include "platform/base/Streams.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace pastechoicetest {

namespace {

// Drives the dialog that picks a clipboard format, then hands the picked format to a real paste.
// Each test fills the clipboard as another program would, queues its clicks and checks on the
// driver, and only then calls ExecutePasteChoice, because the queued steps act on the dialog which
// that call opens. The call returns true with the format after OK or a double click on a row, and
// false after Cancel. The clipboard, the remembered format and the clipboard manager outlive a
// test, so the fixture's teardown resets them.
std::string SmallPng() {
  TPNGImage png;
  TBitmap bitmap(4, 4);
  bitmap.PixelFormat = TPixelFormat::pf24bit;
  static_cast<TBitmap&>(png) = bitmap;
  TMemoryStream s;
  png.SaveToStream(s);
  // The size is passed explicitly because PNG data contains zero bytes, which would end a C string
  // early.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::vector<std::string> Items(TListBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->Count(); ++i) out.push_back(list->Items()[i]);
  return out;
}

// The text of the first paragraph without its mark.
std::string FirstPar(TDoc& doc) {
  std::string out;
  const TPar& par = *DocCore(doc).GetPar(0);
  // Keeps printable ASCII only, so inline codes and the paragraph mark drop out and formatted
  // pastes compare as plain strings.
  for (int32_t i = 0; i < par.CharCount; ++i)
    if (par.GetChar(i) < 0x80 && par.GetChar(i) >= 0x20) out += static_cast<char>(par.GetChar(i));
  return out;
}

// Each format carries a different word, so the pasted text shows which one was read.
const TMimeItems EveryFormat = {{"text/plain", "plain"},
                                {"text/rtf", "{\\rtf1 {\\b rich}}"},
                                {"text/html", "<html><body><i>web</i></body></html>"}};

class PasteChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFilterReaders();
    Clipboard().Clear();
    // 0 stands for no remembered choice; a format left by an earlier test would change the row
    // selected at the start.
    LastPasteChoiceFormat() = 0;
  }
  void TearDown() override {
    Clipboard().Clear();
    LastPasteChoiceFormat() = 0;
    FreeClipboardManager();
  }
  // Searched anew on every call and null when no such form is open, so steps assert it before Ok
  // or Cancel dereference it.
  TPasteChoiceForm* Dlg() { return FindOpenForm<TPasteChoiceForm>(); }
  void Ok() { SimulateClick(Dlg()->DlgButtons()->Button(dbkOK), 3, 3); }
  void Cancel() { SimulateClick(Dlg()->DlgButtons()->Button(dbkCancel), 3, 3); }
  TModalDriver Driver;
};

TEST_F(PasteChoice, ListsTheFormatsInFallbackOrderAndRemembersTheChoice) {
  // Offered in a different order from the one expected in the list, so the order must come from
  // the dialog.
  PutForeignClipboard(
      {{"image/png", SmallPng()}, {"text/html", "<b>x</b>"}, {"text/plain", "x"}, {"text/rtf", "{\\rtf1 x}"}});
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->Caption(), "Paste Special");
    EXPECT_EQ(Items(Dlg()->LstBx()), (std::vector<std::string>{"Plain Text", "Rich Text Format", "HTML", "Bitmap"}));
    EXPECT_EQ(Dlg()->LstBx()->ItemIndex(), 0);
    EXPECT_TRUE(Dlg()->DlgButtons()->Button(dbkOK)->Enabled());
    Dlg()->LstBx()->SetItemIndex(2);
    Ok();
  });
  uint32_t format = 0;
  ASSERT_TRUE(ExecutePasteChoice(format));
  EXPECT_EQ(format, HtmlClipFormat());

  // The next run selects it again; Cancel gives nothing.
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->LstBx()->ItemIndex(), 2);
    Cancel();
  });
  // Still holds the HTML format of the first run, which would hide what Cancel gives.
  format = 0;
  EXPECT_FALSE(ExecutePasteChoice(format));
  EXPECT_EQ(format, 0u);
  // Cancel leaves the remembered choice as it was.
  EXPECT_EQ(LastPasteChoiceFormat(), HtmlClipFormat());
  EXPECT_TRUE(Driver.Done());
}

TEST_F(PasteChoice, ADoubleClickChoosesAndAnEmptyClipboardOffersNothing) {
  PutForeignClipboard({{"text/plain", "x"}, {"text/rtf", "{\\rtf1 x}"}});
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);
    // Row 1 is RTF; the click lands two pixels inside the row's corner.
    const TRect item = Dlg()->LstBx()->ItemRect(1);
    SimulateDblClick(Dlg()->LstBx(), item.Left + 2, item.Top + 2);
  });
  uint32_t format = 0;
  ASSERT_TRUE(ExecutePasteChoice(format));
  EXPECT_EQ(format, RtfClipFormat());

  Clipboard().Clear();
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->LstBx()->Count(), 0);
    EXPECT_FALSE(Dlg()->DlgButtons()->Button(dbkOK)->Enabled());
    // A double click does not close it.
    SimulateDblClick(Dlg()->LstBx(), 5, 5);
    EXPECT_NE(Dlg(), nullptr);
    Cancel();
  });
  EXPECT_FALSE(ExecutePasteChoice(format));
  EXPECT_TRUE(Driver.Done());
}

TEST_F(PasteChoice, TheListFollowsTheClipboardWhileOpen) {
  PutForeignClipboard({{"text/plain", "x"}});
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Items(Dlg()->LstBx()), (std::vector<std::string>{"Plain Text"}));
    PutForeignClipboard(EveryFormat);
    // The change arrives as a message; look after it.
    Driver.Then([&] {
      ASSERT_NE(Dlg(), nullptr);
      EXPECT_EQ(Items(Dlg()->LstBx()), (std::vector<std::string>{"Plain Text", "Rich Text Format", "HTML"}));
      Cancel();
    });
  });
  uint32_t format = 0;
  EXPECT_FALSE(ExecutePasteChoice(format));
  EXPECT_TRUE(Driver.Done());
}

TEST_F(PasteChoice, ThePasteReadsTheChosenFormat) {
  struct TCase {
    const char* Title;
    int Item;
    const char* After;
    bool Bold, Italic;
  };
  const TCase cases[] = {
      {"plain text", 0, "aplainb", false, false},
      {"RTF", 1, "arichb", true, false},
      {"HTML", 2, "awebb", false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    PutForeignClipboard(EveryFormat);
    Driver.Then([&] {
      ASSERT_NE(Dlg(), nullptr);
      // Set in every round, because the dialog opens on the choice of the round before: the RTF
      // round would start on row 0.
      Dlg()->LstBx()->SetItemIndex(c.Item);
      Ok();
    });
    uint32_t format = 0;
    ASSERT_TRUE(ExecutePasteChoice(format));
    TTestDoc target("ab");
    TDoc& doc = target.Doc();
    DocSelection(doc).Selection->Reset();
    // An empty range between "a" and "b", so the paste inserts without replacing: "a" + "rich" +
    // "b" gives "arichb".
    MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 1, 0, 1);
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 1), 0, 0};
    TPasteData data;
    data.Mode = pmPaste;
    data.Format = format;
    DocState(doc).DoDataOperation(ocPasteData, &data);
    EXPECT_EQ(FirstPar(doc), c.After);
    // Offset 2 lies inside the pasted word in every case, for instance at the "i" of "arichb",
    // away from the target's own letters.
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold] == 1, c.Bold);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpItalic] == 1, c.Italic);
  }
}

}  // namespace

}  // namespace pastechoicetest
