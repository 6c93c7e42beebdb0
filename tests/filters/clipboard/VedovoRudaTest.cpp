// The Vedovo Ruda: appending, cutting, pasting and emptying, the collection
// of what reaches the clipboard (on a manual clock), and the document kept
// in its file across a new start of the clipboard manager.  In the filters'
// test program because the Vedovo Ruda travels as RTF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipHistory.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/tables/TableOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"
#include "platform/testing/TestSeams.h"
#include "foundation/seams/MainWindowService.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace vedovorudatest {

namespace fs = std::filesystem;

namespace {

std::string Text(TDoc& doc) {
  std::string out;
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    if (p > 0) out += '\n';
    for (int32_t i = 0; i < par.CharCount; ++i) {
      const char16_t c = par.GetChar(i);
      if (c != chParMark) out += c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  return out;
}

void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

// A test document with a window, so that it keeps undo.
TDoc& Windowed(TTestDoc& t) {
  TDoc& doc = t.Doc();
  DocState(doc).Window = new TFakeDocWindow;
  DocCore(doc).SetMode(mfNoWindow, false);
  return doc;
}

// Records the progress bar.
class TProgressRecorder : public NullMainWindowService {
 public:
  void BeginProgress(int32_t maximum, const char* text) override {
    Calls.push_back("begin " + std::to_string(maximum) + " " + text);
  }
  void SetProgress(int32_t position) override { Calls.push_back("at " + std::to_string(position)); }
  void EndProgress(bool) override { Calls.push_back("end"); }
  std::vector<std::string> Calls;
};

// The Vedovo Ruda file in a folder of the test.
class TBankHost : public TFakeDocHost {
 public:
  std::string VedovoRudaFileName() override { return File; }
  std::string File;
};

class VedovoRudaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFilterReaders();
    InstallTableEditor();
    Host.File = Folders.Path("Vedovo Ruda.rtf");
    // Windowed documents (the Vedovo Ruda) get a window, so they keep undo.
    SetDocWindowFactory([](TDoc&) { return new TFakeDocWindow; });
    FreeClipboardManager();
    Clipboard().Clear();
    FEditFlags = EditOptions.Flags;
    EditOptions.Flags = 0;
  }
  void TearDown() override {
    SetActiveDoc(nullptr);
    FreeClipboardManager();
    SetDocWindowFactory(nullptr);
    SetTableEditor(nullptr);
    Clipboard().Clear();
    EditOptions.Flags = FEditFlags;
  }
  static TClipboardManager& Manager() { return GetClipboardManager(); }
  static TDoc& Bank() { return Manager().GetVedovoRuda().ClipDoc(); }

  // Another program copies; the idle step runs after 50 ms.
  bool Collect(const TMimeItems& items) {
    PutForeignClipboard(items);
    Manager().ClipboardChanged();
    Clock.Clock.Advance(50);
    return Manager().IdleCollect();
  }

  TTempFolders Folders;
  TBankHost Host;
  TScopedManualClock Clock;
  // Pastes lay out the lines they touch, measured with the fonts.
  TFontManager Fonts;

 private:
  uint32_t FEditFlags = 0;
};

TEST_F(VedovoRudaTest, EmptyAndWhatCanBeCleared) {
  TVedovoRuda& bank = Manager().GetVedovoRuda();
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_FALSE(bank.CanClear());
  // A bookmark left in an empty Vedovo Ruda can still be cleared.
  std::u16string name = u"mark";
  DocState(Bank()).DoDataOperation(ocInsertBookmark, &name);
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_TRUE(bank.CanClear());
  EmptyVedovoRuda();
  EXPECT_FALSE(bank.CanClear());
  // One undo brings the bookmark back, and only that.
  DocUndo(Bank()).Undo();
  EXPECT_EQ(DocFields(Bank()).GetBookmarkNames(), std::vector<std::u16string>{u"mark"});
  EmptyVedovoRuda();
  // So can a list on its only paragraph, and emptying ends the list.
  TAutoList* list = DocLists(Bank()).AddAutoList(NewAutoList());
  DocState(Bank()).DoDataOperation(ocApplyList, list);
  ASSERT_GT(ParFormatGetProp(DocCore(Bank()).GetPar(0)->Format, ppList), 0);
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_TRUE(bank.CanClear());
  EmptyVedovoRuda();
  EXPECT_FALSE(bank.CanClear());
  EXPECT_EQ(DocFiles(Bank()).FilePath, "Vedovo Ruda");
  EXPECT_TRUE(IsVedovoRudaDocument(Bank()));
  TTestDoc other("x");
  EXPECT_FALSE(IsVedovoRudaDocument(other.Doc()));
}

TEST_F(VedovoRudaTest, AppendStartsANewParagraphAndOneUndoTakesBothBack) {
  TTestDoc source("Hello {b}bold{/b} world");
  Select(source.Doc(), 0, 6, 0, 10);
  AppendToVedovoRuda(source.Doc());
  EXPECT_EQ(Text(Bank()), "bold");
  Select(source.Doc(), 0, 11, 0, 16);
  AppendToVedovoRuda(source.Doc());
  EXPECT_EQ(Text(Bank()), "bold\nworld");
  // The new paragraph is named as the paste it belongs to.
  ASSERT_GE(DocUndo(Bank()).UndoIndex, 2);
  const auto* paste = static_cast<TOperation*>(DocUndo(Bank()).UndoList->Items(DocUndo(Bank()).UndoIndex));
  const auto* paragraph = static_cast<TOperation*>(DocUndo(Bank()).UndoList->Items(DocUndo(Bank()).UndoIndex - 1));
  EXPECT_STREQ(paragraph->Name(), paste->Name());
  DocUndo(Bank()).Undo();
  EXPECT_EQ(Text(Bank()), "bold");
  // The first append kept its format.
  EXPECT_EQ(DocFormats(Bank()).GetCharFormatAt(MakePos(0, 2))[cpBold], 1);
  // A caret appends nothing.
  Select(source.Doc(), 0, 3, 0, 3);
  AppendToVedovoRuda(source.Doc());
  EXPECT_EQ(Text(Bank()), "bold");
}

TEST_F(VedovoRudaTest, SeveralRangesAreAppendedInOrderEachInAParagraph) {
  TTestDoc source("one two three\nfour five");
  TDoc& doc = source.Doc();
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 3);
  DocSelection(doc).Selection->Add(0, 8, 0, 13);
  DocSelection(doc).Selection->Add(1, 5, 1, 9);
  AppendToVedovoRuda(doc);
  EXPECT_EQ(Text(Bank()), "one\nthree\nfive");
  DocUndo(Bank()).Undo();
  EXPECT_TRUE(Manager().GetVedovoRuda().IsEmpty());
}

TEST_F(VedovoRudaTest, CutMovesTheSelectionAndEmptyLeavesOneParagraph) {
  TTestDoc source("one two three");
  Select(source.Doc(), 0, 4, 0, 8);
  CutToVedovoRuda(source.Doc());
  EXPECT_EQ(Text(source.Doc()), "one three");
  EXPECT_EQ(Text(Bank()), "two ");
  EXPECT_FALSE(Manager().GetVedovoRuda().IsEmpty());
  EmptyVedovoRuda();
  EXPECT_TRUE(Manager().GetVedovoRuda().IsEmpty());
  DocUndo(Bank()).Undo();
  EXPECT_EQ(Text(Bank()), "two ");
}

TEST_F(VedovoRudaTest, PasteFillsTheCaretOrEveryRangeWithOneUndo) {
  TTestDoc source("AB\nCD");
  Select(source.Doc(), 0, 0, 1, 2);
  AppendToVedovoRuda(source.Doc());
  EXPECT_EQ(Text(Bank()), "AB\nCD");

  TTestDoc caret("<>");
  Select(caret.Doc(), 0, 1, 0, 1);
  PasteFromVedovoRuda(caret.Doc());
  EXPECT_EQ(Text(caret.Doc()), "<AB\nCD>");

  TTestDoc target("x1 x2 x3");
  TDoc& doc = Windowed(target);
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 2);
  DocSelection(doc).Selection->Add(0, 3, 0, 5);
  DocSelection(doc).Selection->Add(0, 6, 0, 8);
  TProgressRecorder progress;
  {
    TScopedSeam<TMainWindowService> seam(SetMainWindowService, GetMainWindowService, &progress);
    PasteFromVedovoRuda(doc);
  }
  EXPECT_EQ(Text(doc), "AB\nCD AB\nCD AB\nCD");
  EXPECT_EQ(progress.Calls, (std::vector<std::string>{"begin 3 Performing paste ...", "at 1", "at 2", "at 3", "end"}));
  DocUndo(doc).Undo();
  EXPECT_EQ(Text(doc), "x1 x2 x3");
}

TEST_F(VedovoRudaTest, CollectsCopiesAndAsksOnlyWhenTheCaretIsNotAtTheEnd) {
  Manager().CollectsClipboard = true;
  TMessageBoxScript::Instance().Begin();
  ASSERT_TRUE(Collect({{"text/plain", "first"}}));
  ASSERT_TRUE(Collect({{"text/rtf", "{\\rtf1 {\\b second}}"}, {"text/plain", "second"}}));
  EXPECT_EQ(Text(Bank()), "first\nsecond");
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  // Data marked secret stays out.
  ASSERT_TRUE(Collect({{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}));
  EXPECT_EQ(Text(Bank()), "first\nsecond");
  // The caret in the middle: the question; Cancel collects nothing, No
  // inserts at the caret.
  Select(Bank(), 0, 2, 0, 2);
  TMessageBoxScript::Instance().Push(mrCancel);
  ASSERT_TRUE(Collect({{"text/plain", "third"}}));
  EXPECT_EQ(Text(Bank()), "first\nsecond");
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().Push(mrNo);
  ASSERT_TRUE(Collect({{"text/plain", "fourth"}}));
  EXPECT_EQ(Text(Bank()), "fi\nfourthrst\nsecond");
  TMessageBoxScript::Instance().End();
  // While collecting no history is kept.
  EXPECT_EQ(Manager().History().Count(), 0u);
}

TEST_F(VedovoRudaTest, ACopyFromTheActiveVedovoRudaIsNotCollectedBack) {
  Manager().CollectsClipboard = true;
  ASSERT_TRUE(Collect({{"text/plain", "kept once"}}));
  SetActiveDoc(&Bank());
  Select(Bank(), 0, 0, 0, 4);
  Manager().Copy(Bank());
  Manager().ClipboardChanged();
  Clock.Clock.Advance(50);
  ASSERT_TRUE(Manager().IdleCollect());
  EXPECT_EQ(Text(Bank()), "kept once");
}

TEST_F(VedovoRudaTest, TheDocumentIsKeptInItsFileAcrossANewStart) {
  TTestDoc source("kept text");
  Select(source.Doc(), 0, 0, 0, 4);
  AppendToVedovoRuda(source.Doc());
  EXPECT_TRUE(Manager().GetVedovoRuda().Modified());
  Manager().Shutdown();
  ASSERT_TRUE(fs::exists(Host.File));
  FreeClipboardManager();
  EXPECT_FALSE(Manager().VedovoRudaLoaded());
  EXPECT_EQ(Text(Bank()), "kept");
  EXPECT_FALSE(Manager().GetVedovoRuda().Modified());
  EXPECT_EQ(DocFiles(Bank()).FilePath, "Vedovo Ruda");
  // A file of plain text is read too, and the Vedovo Ruda stays RTF.
  FreeClipboardManager();
  { std::ofstream(Host.File, std::ios::trunc) << "plain words"; }
  EXPECT_EQ(Text(Bank()), "plain words");
  EXPECT_EQ(DocFiles(Bank()).Format, dfRtf);
  // A file that is not a document leaves an empty Vedovo Ruda.
  FreeClipboardManager();
  fs::resize_file(Host.File, 0);
  EXPECT_TRUE(Manager().GetVedovoRuda().IsEmpty());
}

// What the dispatcher is asked of the windows, recorded.
class TBankWindowHost : public TDocDispatcherHost {
 public:
  void HideWindow(TDoc& doc) override { Hidden.push_back(&doc); }
  void VedovoRudaNotSaved(const std::string& path) override { NotSaved.push_back(path); }
  std::vector<TDoc*> Hidden;
  std::vector<std::string> NotSaved;
};

class VedovoRudaWindowTest : public VedovoRudaTest {
 protected:
  void SetUp() override {
    VedovoRudaTest::SetUp();
    SetDocDispatcherHost(&Windows);
  }
  void TearDown() override {
    FreeDocDispatcher();
    SetDocDispatcherHost(nullptr);
    VedovoRudaTest::TearDown();
  }
  static TDocDispatcher& D() { return GetDocDispatcher(); }
  TBankWindowHost Windows;
};

TEST_F(VedovoRudaWindowTest, ItOpensInTheDocumentAreaAndClosingWritesItsFileAndKeepsItLoaded) {
  // What an earlier run kept.
  {
    TTestDoc source("earlier words");
    Select(source.Doc(), 0, 0, 0, 7);
    AppendToVedovoRuda(source.Doc());
    ASSERT_TRUE(Manager().GetVedovoRuda().Save());
    FreeClipboardManager();
  }
  TTestDoc other("Other.");
  ASSERT_TRUE(D().OpenDocument(std::string(), dfDetect, odVedovoRuda));
  TDoc& bank = Bank();
  EXPECT_EQ(Text(bank), "earlier");
  EXPECT_EQ(D().OpenDocuments(), std::vector<TDoc*>{&bank});
  EXPECT_EQ(GetActiveDoc(), &bank);
  // Asked again: activated, never listed twice.
  EXPECT_FALSE(D().OpenDocument(std::string(), dfDetect, odVedovoRuda));
  EXPECT_EQ(D().OpenDocuments().size(), 1u);

  // Collected while shown, then closed: its file has it at once, the
  // document is only hidden.
  Select(other.Doc(), 0, 0, 0, 5);
  AppendToVedovoRuda(other.Doc());
  ASSERT_TRUE(Manager().GetVedovoRuda().Modified());
  D().CloseDocument(&bank, true);
  EXPECT_TRUE(D().OpenDocuments().empty());
  EXPECT_EQ(GetActiveDoc(), nullptr);
  EXPECT_EQ(Windows.Hidden, std::vector<TDoc*>{&bank});
  EXPECT_TRUE(Windows.NotSaved.empty());
  ASSERT_TRUE(Manager().VedovoRudaLoaded());
  EXPECT_EQ(&Bank(), &bank);
  EXPECT_FALSE(Manager().GetVedovoRuda().Modified());
  EXPECT_FALSE(DocState(bank).Modified);
  // The file holds both parts (a new manager reads it back).
  FreeDocDispatcher();
  FreeClipboardManager();
  EXPECT_EQ(Text(Bank()), "earlier\nOther");
}

TEST_F(VedovoRudaWindowTest, AFileThatCannotBeWrittenIsReportedAndTheContentStays) {
  // A folder where the file should be.
  fs::create_directories(Host.File);
  TTestDoc other("Keep me.");
  ASSERT_TRUE(D().OpenDocument(std::string(), dfDetect, odVedovoRuda));
  TDoc& bank = Bank();
  Select(other.Doc(), 0, 0, 0, 4);
  AppendToVedovoRuda(other.Doc());
  D().CloseDocument(&bank, true);
  EXPECT_EQ(Windows.NotSaved, std::vector<std::string>{Host.File});
  EXPECT_EQ(Windows.Hidden, std::vector<TDoc*>{&bank});
  // Still there and still to be saved: the exit tries again.
  EXPECT_EQ(&Bank(), &bank);
  EXPECT_EQ(Text(bank), "Keep");
  EXPECT_TRUE(Manager().GetVedovoRuda().Modified());
  // Shown again, it is the same document.
  ASSERT_TRUE(D().OpenDocument(std::string(), dfDetect, odVedovoRuda));
  EXPECT_EQ(D().OpenDocuments(), std::vector<TDoc*>{&bank});
}

}  // namespace

}  // namespace vedovorudatest
