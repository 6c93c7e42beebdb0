// Save As eBook: dates, the metadata a dialog starts with and keeps, the
// cover choice, Cancel putting the options back, and the converter started
// on the book.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/EbookConverter.h"
#include "filters/epub/EbookMetadataStore.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/documents/EbookDialog.h"

namespace ebookdialogtest {

namespace fs = std::filesystem;

namespace {

// Index of the converter question in OptionalMessageStates(). A state of 0 lets the question be
// asked; 0x80 combined with a button answers it silently with that button, as the test without a
// converter shows.
constexpr uint8_t kConverterQuestion = 44;

std::string SmallPng() { return RedPngBytes(2, 2); }

// A picture large enough to be a cover candidate.
TShape* AppendLargePicture(TTestDoc& t, int par) {
  // The bitmap has just 2 by 2 pixels. The size given in twips is what makes the picture large:
  // 4000 twips are about 2.8 inches at 1440 to the inch.
  const std::string png = SmallPng();
  TPictureSource source;
  source.Bytes = png;
  source.WidthTwips = 4000;
  source.HeightTwips = 4000;
  TShape* shape = NewPictureShape(t.Doc(), source);
  // The text refers to the shape by its handle, so the shape has to exist first. The paragraph
  // mark is appended here too, which is why the caller builds this paragraph with {nopar};
  // otherwise it would hold two marks. TextChanged comes last, when both codes are in place.
  t.Par(par).AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
  t.Par(par).AppendCode(icSpecialChar, chParMark);
  t.Par(par).TextChanged();
  return shape;
}

// The dialogs work on global options, the metadata list and the converter path. The fixture copies
// these before each test, sets a known start and puts the copies back, so tests may change the
// globals freely and run in any order.
class Ebook : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    // The copies have to be taken before the first change below, since TearDown assigns them back
    // as they are.
    FLoadSave = LoadSaveOptions;
    FGeneral = GeneralOptions;
    FList = EbookMetadataList();
    FConverter = EbookConverterPath();
    FQuestion = OptionalMessageStates()[kConverterQuestion];
    EbookMetadataList().clear();
    EbookConverterPath().clear();
    // An answer remembered from elsewhere would suppress the question, so each test starts with it
    // switched on.
    OptionalMessageStates()[kConverterQuestion] = 0;
    // The starting value that the Cancel test expects to find again after the dialog has set 2.
    LoadSaveOptions.EbookFntSave = 1;
    // The command line holds nothing but the book in quotes, so a started converter must receive
    // exactly one argument.
    LoadSaveOptions.KindlegenCmdline = "\"%1\"";
  }
  void TearDown() override {
    LoadSaveOptions = FLoadSave;
    GeneralOptions = FGeneral;
    EbookMetadataList() = FList;
    EbookConverterPath() = FConverter;
    OptionalMessageStates()[kConverterQuestion] = FQuestion;
    // Ending the scripts here and not in the tests covers a test that a failed ASSERT leaves
    // early: its unused answers cannot reach the next test.
    TFileDialogScript::Instance().End();
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
  }
  // The save dialog's answer: the book in the folder.
  static void ChooseBook(const std::string& path) {
    // A script already running is kept, so a further call queues another answer instead of
    // dropping the earlier ones.
    TFileDialogScript& files = TFileDialogScript::Instance();
    if (!files.Active()) files.Begin();
    // The path is captured by value because the lambda runs when the dialog opens, after this
    // function has returned.
    files.Push([path](TRunningFileDialog& d) {
      // The split is at the last slash: "/tmp/a/doc.epub" gives the folder "/tmp/a" and the name
      // "doc.epub". The path must contain a slash; without one, both parts would be the whole
      // string.
      const size_t slash = path.rfind('/');
      d.SetFolder(path.substr(0, slash));
      d.SetFileNameText(path.substr(slash + 1));
      d.Accept();
    });
  }
  TLoadSaveOptions FLoadSave;
  TGeneralOptions FGeneral;
  std::map<std::string, std::string> FList;
  std::string FConverter;
  uint8_t FQuestion = 0;
};

TEST_F(Ebook, PublicationDates) {
  struct TCase {
    const char16_t* Date;
    bool Valid;
  };
  // Three precisions pass: year, year and month, full date. The rest each break one rule: month 13
  // or 00, a one-digit month, day 31 in February, year 0000, missing hyphens, trailing text, a
  // letter among the digits, nothing at all. February 29 separates the leap year rules: 2000
  // divides by 400 and has it, 1900 divides by 100 alone and has not.
  const TCase cases[] = {
      {u"1995", true},         {u"2002-05", true},  {u"2012-07-31", true},  {u"2000-02-29", true},
      {u"2002-13", false},     {u"2002-5", false},  {u"2002-02-31", false}, {u"1900-02-29", false},
      {u"0000", false},        {u"2002-00", false}, {u"2002-05-00", false}, {u"20020531", false},
      {u"2002-05-31x", false}, {u"2002-0a", false}, {u"", false},
  };
  // The date is printed with a failure, as all cases share this one line.
  for (const TCase& c : cases) EXPECT_EQ(IsValidEbookDate(c.Date), c.Valid) << Utf16ToUtf8(c.Date);
}

TEST_F(Ebook, AFirstBookTakesPublisherAndRightsOfTheLastAndAStoredBlockWins) {
  TTestDoc t("text");
  // The metadata list is keyed by the path of the document, not of the book. This path has no
  // entry yet, so the first call below has to build its values from other sources.
  DocFiles(t.Doc()).FilePath = "/docs/new.rtf";
  DocInfo(t.Doc()).Properties.Author = u"Doc Author";
  TEbookMetadata last;
  // Title and subject are filled in to prove that they are not carried over; publisher and rights
  // are the two that are.
  last.Title = u"Old";
  last.Publisher = u"Acme";
  last.Rights = u"All";
  last.Subject = u"Old subject";
  EbookMetadataList()["/docs/old.rtf"] = WriteEbookMetadataBlock(last);
  // This path is the key under which the previous book's block is looked up in the list.
  LoadSaveOptions.EbookLastSavedDoc = "/docs/old.rtf";
  // With no block stored for the document, the title is the book's file name without folder and
  // extension, "My Book", and the author comes from the document's properties.
  TEbookMetadata m = InitialEbookMetadata(t.Doc(), "/books/My Book.epub");
  EXPECT_EQ(Utf16ToUtf8(m.Title), "My Book");
  EXPECT_EQ(Utf16ToUtf8(m.Author), "Doc Author");
  EXPECT_EQ(Utf16ToUtf8(m.Publisher), "Acme");
  EXPECT_EQ(Utf16ToUtf8(m.Rights), "All");
  EXPECT_TRUE(m.Subject.empty());
  // The test sets no date, so it can check the form of the default but not its value.
  EXPECT_TRUE(IsValidEbookDate(m.Date));

  TEbookMetadata own;
  own.Title = u"Mine";
  own.Date = u"2002-05";
  // The stored block is taken whole. Its publisher is empty and stays so, although the block of
  // the last saved document still offers "Acme".
  EbookMetadataList()["/docs/new.rtf"] = WriteEbookMetadataBlock(own);
  m = InitialEbookMetadata(t.Doc(), "/books/My Book.epub");
  EXPECT_EQ(Utf16ToUtf8(m.Title), "Mine");
  EXPECT_TRUE(m.Publisher.empty());
}

TEST_F(Ebook, TheDialogRefusesABlankTitleAndABadDateAndStoresTheDateAsTyped) {
  TTestDoc t("text");
  TEbookMetadata m;
  m.Title = u"T";
  TEbookForm form(nullptr, t.Doc(), m);
  // Validate is called directly on a form that is not running, so the two refusals expected below
  // need their answers queued beforehand.
  TMessageBoxScript::Instance().Begin({idOK, idOK});
  form.Field(0)->SetCaption("");
  EXPECT_FALSE(form.Validate());
  // The title is repaired before the date is spoiled, so the second refusal can come from the date
  // alone and the two messages can be told apart by order.
  form.Field(0)->SetCaption("Title");
  form.Field(9)->SetCaption("2002-02-31");
  EXPECT_FALSE(form.Validate());
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "This value cannot be blank.");
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[1].Text.find("YYYY-MM-DD"), std::string::npos);
  // The third check passes without a message. The month must come back as "2002-05", not completed
  // with a day.
  form.Field(9)->SetCaption("2002-05");
  EXPECT_TRUE(form.Validate());
  EXPECT_EQ(Utf16ToUtf8(form.GetMetadata().Date), "2002-05");
}

TEST_F(Ebook, NoneLeavesAnEmptyCoverBookmarkAndADocumentPictureGetsOne) {
  // The first paragraph is left without its mark because AppendLargePicture adds one after the
  // picture.
  TTestDoc t("{nopar}\nafter");
  TShape* picture = AppendLargePicture(t, 0);
  TEbookMetadata m;
  m.Title = u"T";
  {
    // Each form lives in a block of its own. The second one has to find the earlier choice in the
    // document, since nothing else connects the two.
    TEbookForm form(nullptr, t.Doc(), m);
    // "(None)", the picture, "Load from file"; the picture is chosen.
    ASSERT_EQ(form.CoverCmbBx()->Count(), 3);
    EXPECT_EQ(form.ChosenIndex(), 1);
    // The result is false while the selection is still the one the form opened with, and true once
    // another item has been applied.
    EXPECT_FALSE(form.ApplyCoverChoice());
    form.CoverCmbBx()->SetItemIndex(0);
    EXPECT_TRUE(form.ApplyCoverChoice());
  }
  // A missing bookmark cannot stand for "(None)": the form above opened without one and chose the
  // picture. The refusal of a cover is therefore recorded as a bookmark that encloses nothing,
  // with start and end at the same position.
  TField* mark = DocFields(t.Doc()).FindBookmark(u"_ebook_cover");
  ASSERT_NE(mark, nullptr);
  const TTextRange* range = DocFields(t.Doc()).GetFieldRangePtr(mark);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->Start.Pos, range->End.Pos);
  for (const TAvailableCover& cover : ListAvailableCovers(t.Doc())) EXPECT_FALSE(cover.Chosen);
  {
    TEbookForm form(nullptr, t.Doc(), m);
    // The empty bookmark is read back as item 0, where the first form started at item 1.
    EXPECT_EQ(form.ChosenIndex(), 0);
    form.CoverCmbBx()->SetItemIndex(1);
    EXPECT_TRUE(form.ApplyCoverChoice());
  }
  const std::vector<TAvailableCover> covers = ListAvailableCovers(t.Doc());
  ASSERT_EQ(covers.size(), 1u);
  EXPECT_EQ(covers[0].Picture, picture);
  EXPECT_TRUE(covers[0].Chosen);
}

TEST_F(Ebook, CancelPutsEveryOptionBack) {
  TTempFolders folders;
  TTestDoc t("text");
  DocFiles(t.Doc()).FilePath = folders.Path("doc.rtf");
  // The three bits of 0x1C00 are cleared so that the click below has to set one of them, 0x800.
  // For example, 0x1C01 becomes 0x0001 here and 0x0801 while the dialog is open.
  const uint32_t flags = LoadSaveOptions.Flags & ~0x1C00u;
  LoadSaveOptions.Flags = flags;
  // The file dialog comes before the eBook dialog, so its answer must be queued before SaveAsEbook
  // is called.
  ChooseBook(folders.Path("doc.epub"));
  TModalDriver driver;
  // The step runs while SaveAsEbook is waiting in its modal dialog. A failed ASSERT inside leaves
  // just the lambda, and Done() below tells whether the step ran at all.
  driver.Then([] {
    TEbookForm* form = FindOpenForm<TEbookForm>();
    ASSERT_NE(form, nullptr);
    form->FntCmbBx()->SetItemIndex(2);
    form->ControlChange(form->FntCmbBx());
    // The controls write to the global options at once, while the dialog is still open. That is
    // why Cancel has something to put back.
    EXPECT_EQ(LoadSaveOptions.EbookFntSave, 2);
    EXPECT_TRUE(form->EmbedExBtn()->Visible());
    SimulateClick(form->NoteContNumChkBx(), 3, 3);
    EXPECT_NE(LoadSaveOptions.Flags & 0x800, 0u);
    // Typed metadata must not reach the list, which is checked to be empty afterwards.
    form->Field(2)->SetCaption("Subject typed");
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  SaveAsEbook(t.Doc());
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(LoadSaveOptions.EbookFntSave, 1);
  EXPECT_EQ(LoadSaveOptions.Flags, flags);
  EXPECT_TRUE(EbookMetadataList().empty());
  // The file name was already accepted, yet Cancel in the second dialog means that no book is
  // written.
  EXPECT_FALSE(fs::exists(folders.Path("doc.epub")));
}

TEST_F(Ebook, SaveWritesTheBookKeepsTheMetadataAndStartsTheConverter) {
  TTempFolders folders;
  TTestDoc t("Some text");
  DocFiles(t.Doc()).FilePath = folders.Path("doc.rtf");
  const std::string converter = folders.Path("convert.sh");
  { std::ofstream(converter) << "#!/bin/sh\n"; }
  ::chmod(converter.c_str(), 0755);
  // The path has to name an existing file; for a vanished converter the user would be asked
  // instead. The script's content does not matter, as the shell script below collects the start
  // request.
  EbookConverterPath() = converter;
  // A space and a quote in the path: the converter gets it as one argument.
  fs::create_directories(folders.Path("q\"uote"));
  const std::string book = folders.Path("q\"uote/my book.epub");
  ChooseBook(book);
  TShellScript::Instance().Begin();
  TModalDriver driver;
  driver.Then([] {
    TEbookForm* form = FindOpenForm<TEbookForm>();
    ASSERT_NE(form, nullptr);
    form->Field(4)->SetCaption("Acme");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  SaveAsEbook(t.Doc());
  EXPECT_TRUE(driver.Done());
  EXPECT_TRUE(fs::exists(book));
  // The entry is counted before it is read, because operator[] on a map would insert an empty one
  // where it is missing.
  ASSERT_EQ(EbookMetadataList().count(DocFiles(t.Doc()).FilePath), 1u);
  TEbookMetadata stored;
  ASSERT_TRUE(ReadEbookMetadataBlock(EbookMetadataList()[DocFiles(t.Doc()).FilePath], stored));
  EXPECT_EQ(Utf16ToUtf8(stored.Publisher), "Acme");
  // A later first save of another document takes its publisher and rights from this one.
  EXPECT_EQ(LoadSaveOptions.EbookLastSavedDoc, DocFiles(t.Doc()).FilePath);
  const auto& requests = TShellScript::Instance().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, TShellAction::saStartProgram);
  EXPECT_EQ(requests[0].Target, converter);
  // The quotes of the "%1" template are gone, while the space and the quote inside the path have
  // survived in a single argument.
  EXPECT_EQ(requests[0].Arguments, std::vector<std::string>{book});
}

TEST_F(Ebook, WithoutAConverterTheQuestionDecides) {
  TShellScript::Instance().Begin();
  // Switched off with No: no question, nothing started.
  OptionalMessageStates()[kConverterQuestion] = 0x80 | biNo;
  // The script starts without answers, since the switched-off question must not show a message.
  TMessageBoxScript::Instance().Begin();
  ConvertWithKindleGen("/tmp/book.epub");
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  // A converter that vanished asks again; No starts nothing.
  OptionalMessageStates()[kConverterQuestion] = 0;
  EbookConverterPath() = "/nonexistent/converter";
  // The answer is added to the running script, not to a new one. The count of one message below
  // therefore covers both calls and again proves the first one silent.
  TMessageBoxScript::Instance().Push(idNo);
  ConvertWithKindleGen("/tmp/book.epub");
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("KindleGen"), std::string::npos);
  EXPECT_TRUE(TShellScript::Instance().Requests().empty());
}

TEST_F(Ebook, APreviewTakesItsCoverChangeBackAndAFileCoverOpensTheBook) {
  TTempFolders folders;
  TTestDoc t("first\nsecond");
  const std::string picture = folders.Path("cover.png");
  WriteFileBytes(picture, RedPngBytes(300, 400));
  // A text description of the whole document, compared after the preview to find any trace the
  // temporary cover left.
  const std::string before = t.DescribeAll();
  TEbookMetadata m;
  m.Title = u"T";
  // The first request to open a file is answered with failure, which leads to the message queued
  // for on the next line.
  TShellScript::Instance().Begin({false});
  TMessageBoxScript::Instance().Begin({idOK});
  {
    TEbookForm form(nullptr, t.Doc(), m);
    // The document has no picture, so the list has just "(None)" and "Load from file".
    ASSERT_EQ(form.CoverCmbBx()->Count(), 2);
    ASSERT_TRUE(form.AddCoverFile(picture));
    // The file's item stands before "Load from file" and is selected.
    ASSERT_EQ(form.CoverCmbBx()->Count(), 3);
    EXPECT_EQ(form.CoverCmbBx()->ItemIndex(), 1);
    // Covers() runs parallel to the items of the list: item 1 is the added file, and its entry
    // holds the path and a thumbnail.
    ASSERT_NE(form.Covers()[1], nullptr);
    EXPECT_EQ(form.Covers()[1]->File, picture);
    EXPECT_NE(form.Covers()[1]->Thumbnail, nullptr);
    form.PreviewInReader();
    // The reader did not answer: the message, and the document as before.
    ASSERT_EQ(TShellScript::Instance().Requests().size(), 1u);
    EXPECT_EQ(TShellScript::Instance().Requests()[0].Action, TShellAction::saOpenFile);
    // The preview book is written before the reader is asked to open it, so it exists even though
    // opening failed.
    EXPECT_TRUE(fs::exists(form.PreviewBook()));
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("no EPUB reader"), std::string::npos);
    EXPECT_EQ(t.DescribeAll(), before);
    // Saving keeps the change: a paragraph of its own with the picture as
    // a full page.
    EXPECT_TRUE(form.ApplyCoverChoice());
  }
  // The two paragraphs of the text and the one inserted for the cover, which stands first.
  EXPECT_EQ(t.ParCount(), 3);
  const std::vector<TAvailableCover> covers = ListAvailableCovers(t.Doc());
  ASSERT_FALSE(covers.empty());
  EXPECT_EQ(covers[0].Par, 0);
  EXPECT_TRUE(covers[0].Chosen);
  EXPECT_NE(covers[0].Picture->Flags & sfFullPage, 0);
}

TEST_F(Ebook, PageMarginsMustBeNumbersOfZeroOrMore) {
  // A recognisable old value: as long as it is found in the options, no margin has been stored.
  LoadSaveOptions.EbookMargT = "0.5";
  TMessageBoxScript::Instance().Begin({idOK, idOK});
  TModalDriver driver;
  driver.Then([] {
    TEbookPgMargForm* form = FindOpenForm<TEbookPgMargForm>();
    ASSERT_NE(form, nullptr);
    form->UnitCmbBx()->SetItemIndex(4);
    // A decimal comma is accepted and stored as a point, so "1,5" ends up as "1.5".
    form->Margin(0)->SetCaption("1,5");
    form->Margin(1)->SetCaption("x");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    // The refused OK leaves the same form open, so the step can correct the field and try again.
    EXPECT_EQ(FindOpenForm<TEbookPgMargForm>(), form);
    form->Margin(1)->SetCaption("-1");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    // The margins are stored together or not at all. The first field has been valid since "1,5"
    // was entered, but the -1 in the second one keeps the old 0.5 in place.
    EXPECT_EQ(LoadSaveOptions.EbookMargT, "0.5");
    form->Margin(1)->SetCaption("2");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  // The call returns at the third OK. The first two, with "x" and "-1", use up the two queued
  // messages.
  EXPECT_TRUE(EditEbookPageMargins());
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(LoadSaveOptions.EbookMargUnit, 4);
  EXPECT_EQ(LoadSaveOptions.EbookMargT, "1.5");
  EXPECT_EQ(LoadSaveOptions.EbookMargL, "2");
}

}  // namespace

}  // namespace ebookdialogtest
