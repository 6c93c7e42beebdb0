// Save As Web Page: the pictures named in advance in text order, the images
// of an earlier save replaced while other files stay, the document put back
// after the page, and Cancel leaving the texts and options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/files/saving/SaveCommands.h"
#include "document/layout/pictures/JPEG.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlWriter.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/documents/WebPageDialog.h"

namespace webpagedialogtest {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps picture bytes exact for comparison. A file that cannot be opened gives an
// empty string, so the comparison fails instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary and closes at the end of the statement, so the bytes are on disk when
// the function returns.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string SmallPng() { return RedPngBytes(2, 2); }

std::string SmallJpeg() {
  TBitmap bitmap(4, 4);
  bitmap.Canvas().Brush.Color = clRed;
  bitmap.Canvas().FillRect(TRect{0, 0, 4, 4});
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMemoryStream stream;
  jpeg.SaveToStream(stream);
  // The length is passed along because JPEG data contains zero bytes, at which a plain C string
  // would stop.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Creates the shape in the document without placing it in the text. A paragraph shows it through
// an icShape code with its handle, and several paragraphs may use the same one.
TShape* Picture(TDoc& doc, const std::string& bytes) {
  TPictureSource source;
  source.Bytes = bytes;
  source.WidthTwips = 300;
  source.HeightTwips = 300;
  return NewPictureShape(doc, source);
}

// Supplies the paragraph mark itself, so the paragraph has to be built with {nopar}.
void AppendShape(TPar& par, TShape* shape) {
  par.AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
  par.AppendCode(icSpecialChar, chParMark);
  par.TextChanged();
}

// The options and page texts of one test, put back afterwards.
class WebPage : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterHtmlWriter();
    FOptions = SaveAsWebOptions;
    // Starting from default options keeps settings made elsewhere out of the tests. The picture
    // folder is then switched on explicitly, so the tests don't depend on its default.
    SaveAsWebOptions = TSaveAsWebOptions();
    SaveAsWebOptions.SepFldr = true;
  }
  void TearDown() override {
    SaveAsWebOptions = FOptions;
    TFileDialogScript::Instance().End();
  }
  TSaveAsWebOptions FOptions;
};

TEST_F(WebPage, PicturesAreNamedInTextOrderInTheFolderBesideThePage) {
  TTempFolders folders;
  const std::string png = SmallPng(), jpeg = SmallJpeg();
  TTestDoc t("first{nopar}\nsecond{nopar}\nafter");
  DocFiles(t.Doc()).FilePath = folders.Path("Report.rtf");
  // The two pictures differ in format to show that the number follows the text order and the
  // extension follows the picture: 1 is a png, 2 a jpg.
  AppendShape(t.Par(0), Picture(t.Doc(), png));
  AppendShape(t.Par(1), Picture(t.Doc(), jpeg));
  const std::string page = folders.Path("Report.htm");
  ASSERT_EQ(WriteWebPage(t.Doc(), page), scSaved);
  const std::string html = ReadFile(page);
  // The folder takes the page's name without extension, Report.htm giving Report_files, and the
  // link is relative to the page.
  EXPECT_NE(html.find("src=\"Report_files/Img000001.png\""), std::string::npos) << html;
  EXPECT_NE(html.find("src=\"Report_files/Img000002.jpg\""), std::string::npos) << html;
  EXPECT_LT(html.find("Img000001"), html.find("Img000002"));
  // The files hold the very bytes of the sources, so the pictures are copied and not encoded
  // again.
  EXPECT_EQ(ReadFile(folders.Path("Report_files/Img000001.png")), png);
  EXPECT_EQ(ReadFile(folders.Path("Report_files/Img000002.jpg")), jpeg);

  // A second save replaces the images of the first and keeps a file of the
  // user's in the folder.
  WriteFile(folders.Path("Report_files/notes.txt"), "mine");
  // The name has the form of a saved image but a number this document does not reach. It has to go
  // as a leftover, while notes.txt does not match the form and stays.
  WriteFile(folders.Path("Report_files/Img000007.png"), "old");
  ASSERT_EQ(WriteWebPage(t.Doc(), page), scSaved);
  EXPECT_EQ(ReadFile(folders.Path("Report_files/notes.txt")), "mine");
  EXPECT_FALSE(fs::exists(folders.Path("Report_files/Img000007.png")));
  EXPECT_EQ(ReadFile(folders.Path("Report_files/Img000001.png")), png);
  // Numbering starts again at 1. Had the second save continued after the first, there would be an
  // image 3.
  EXPECT_FALSE(fs::exists(folders.Path("Report_files/Img000003.png")));
}

TEST_F(WebPage, WithoutTheFolderAFileBesideThePageIsSkippedAndABulletWrittenOnce) {
  TTempFolders folders;
  SaveAsWebOptions.SepFldr = false;
  const std::string png = SmallPng();
  TTestDoc t("[list=1]one\n[list=1]two\n[list=1]three\nend{nopar}");
  // One shape serves all three labels, so its handle occurs three times in the document but may
  // produce just one file.
  TShape* bullet = Picture(t.Doc(), png);
  for (int i = 0; i < 3; ++i) {
    TPar& par = t.Par(i);
    // The label is a small paragraph of its own, marked by its flag, with the bullet picture and a
    // tab as its content.
    par.ListLabel = new TPar(&t.Doc());
    par.ListLabel->Flags |= pfListLabel;
    par.ListLabel->AppendCode(icShape, static_cast<int32_t>(bullet->Handle()));
    par.ListLabel->AppendCode(icSpecialChar, chTab);
  }
  // The bytes equal those of the bullet but the shape is another one, so it gets a file of its
  // own: files are shared by shape, not by content.
  AppendShape(t.Par(3), Picture(t.Doc(), png));
  // Beside the page, an existing image may belong to anyone. It is not replaced as in the page's
  // own folder; its number is passed over and the first picture becomes 2.
  WriteFile(folders.Path("Img000001.png"), "someone else's");
  ASSERT_EQ(WriteWebPage(t.Doc(), folders.Path("page.html")), scSaved);
  const std::string html = ReadFile(folders.Path("page.html"));
  EXPECT_EQ(ReadFile(folders.Path("Img000001.png")), "someone else's");
  // The bullet takes 2 in all three paragraphs, the picture after it 3.
  size_t count = 0;
  // Each search resumes one character after the last hit; from the hit itself it would find the
  // same place forever.
  for (size_t at = html.find("src=\"Img000002.png\""); at != std::string::npos;
       at = html.find("src=\"Img000002.png\"", at + 1))
    ++count;
  EXPECT_EQ(count, 3u) << html;
  EXPECT_NE(html.find("src=\"Img000003.png\""), std::string::npos) << html;
  // Three is the last number used. A bullet written once for each paragraph would have gone
  // further.
  EXPECT_FALSE(fs::exists(folders.Path("Img000004.png")));
  EXPECT_FALSE(fs::exists(folders.Path("page_files")));
}

TEST_F(WebPage, APageThatCannotBeWrittenLeavesNoPicturesOrFolder) {
  TTempFolders folders;
  TTestDoc t("x{nopar}");
  AppendShape(t.Par(0), Picture(t.Doc(), SmallPng()));
  // The page's name is taken by a folder: the page cannot be written.
  fs::create_directories(folders.Path("busy.htm"));
  // The kind of failure is left open; what matters is that the save does not report success and
  // clears away its picture folder.
  EXPECT_NE(WriteWebPage(t.Doc(), folders.Path("busy.htm")), scSaved);
  EXPECT_FALSE(fs::exists(folders.Path("busy_files")));
}

TEST_F(WebPage, TheBackgroundPictureTakesTheFirstNameAndAMissingOneIsRefused) {
  TTempFolders folders;
  // These six bytes are a GIF signature without an image, and that is enough: the page links the
  // background under its own extension.
  WriteFile(folders.Path("tile.gif"), "GIF89a");
  SaveAsWebOptions.BkImg = folders.Path("tile.gif");
  TTestDoc t("x{nopar}");
  AppendShape(t.Par(0), Picture(t.Doc(), SmallPng()));
  ASSERT_EQ(WriteWebPage(t.Doc(), folders.Path("bg.htm")), scSaved);
  const std::string html = ReadFile(folders.Path("bg.htm"));
  // The background is named before the pictures in the text, which moves the first of those to
  // number 2.
  EXPECT_NE(html.find("background=\"bg_files/Img000001.gif\""), std::string::npos) << html;
  EXPECT_NE(html.find("src=\"bg_files/Img000002.png\""), std::string::npos) << html;

  // The dialog refuses a background picture that is gone and stays open.
  SaveAsWebOptions.BkImg = folders.Path("gone.png");
  TSaveAsWebForm form(nullptr, t.Doc(), folders.Path("bg.htm"));
  TMessageBoxScript::Instance().Begin({idOK});
  EXPECT_FALSE(form.Validate());
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("gone.png"), std::string::npos);
  // TearDown ends just the file dialog script, so this one is ended here.
  TMessageBoxScript::Instance().End();
}

TEST_F(WebPage, TheDocumentIsAsBeforeAfterThePageAndCancelKeepsTextsAndOptions) {
  TTempFolders folders;
  TTestDoc t("Heading\nhidden body\nlast");
  DocFiles(t.Doc()).FilePath = folders.Path("Report.rtf");
  ParFormatSetProp(t.Par(0).Format, ppCollapsed, 1);
  ASSERT_GT(DocSections(t.Doc()).SectionCount(), 0);
  // The two rules get different values, so a reset as well as a mix-up of footnotes and endnotes
  // would show at the end.
  DocSections(t.Doc()).GetSection(0)->Footnotes.Restart = 2;
  DocSections(t.Doc()).GetSection(0)->Endnotes.Restart = 1;
  WebPageTextsOf(t.Doc()) = TWebPageTexts{u"Kept title", u"kept", u"Kept author"};

  TFileDialogScript& files = TFileDialogScript::Instance();
  // The name is captured by value, because the answer runs after this call has returned. The
  // folders outlive both dialogs and can be held by reference.
  const auto choose = [&](const std::string& name) {
    files.Push([&folders, name](TRunningFileDialog& d) {
      d.SetFolder(folders.Root().substr(0, folders.Root().size() - 1));
      d.SetFileNameText(name);
      d.Accept();
    });
  };
  files.Begin();
  // Cancel: the texts typed and the folder option switched off go back.
  choose("Report.htm");
  TModalDriver cancel;
  cancel.Then([] {
    TSaveAsWebForm* form = FindOpenForm<TSaveAsWebForm>();
    ASSERT_NE(form, nullptr);
    form->TitleEdt()->SetCaption("Changed");
    // The fixture switched the option on, so a single click turns it off.
    SimulateClick(form->SepFldrChkBx(), 3, 3);
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  SaveAsWebPage(t.Doc());
  EXPECT_TRUE(cancel.Done());
  EXPECT_TRUE(SaveAsWebOptions.SepFldr);
  EXPECT_EQ(Utf16ToUtf8(WebPageTextsOf(t.Doc()).Title), "Kept title");
  EXPECT_FALSE(fs::exists(folders.Path("Report.htm")));

  // Save: the page has the new title and the collapsed body; afterwards
  // the heading is collapsed again and the note rules are as they were.
  choose("Report.htm");
  TModalDriver save;
  save.Then([] {
    TSaveAsWebForm* form = FindOpenForm<TSaveAsWebForm>();
    ASSERT_NE(form, nullptr);
    // The second dialog opens with the title as it was before the cancelled change.
    EXPECT_EQ(form->TitleEdt()->Caption(), "Kept title");
    // The ampersand must be escaped in the page as &amp; but kept plain in the document's stored
    // texts; both are checked below.
    form->TitleEdt()->SetCaption("Report & more");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  SaveAsWebPage(t.Doc());
  EXPECT_TRUE(save.Done());
  const std::string html = ReadFile(folders.Path("Report.htm"));
  EXPECT_NE(html.find("<title>Report &amp; more</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("<meta name=\"Author\" content=\"Kept author\">"), std::string::npos) << html;
  // The body under the collapsed heading has to be in the page, so collapsing does not shorten
  // what is saved.
  EXPECT_NE(html.find("hidden body"), std::string::npos);
  EXPECT_EQ(ParFormatGetProp(t.Par(0).Format, ppCollapsed), 1);
  EXPECT_EQ(DocSections(t.Doc()).GetSection(0)->Footnotes.Restart, 2);
  EXPECT_EQ(DocSections(t.Doc()).GetSection(0)->Endnotes.Restart, 1);
  EXPECT_EQ(Utf16ToUtf8(WebPageTextsOf(t.Doc()).Title), "Report & more");
}

TEST_F(WebPage, ThePreviewShowsTheColourOrTheTiledPicture) {
  TTempFolders folders;
  TTestDoc t("x");
  // Pure green, clearly different from the red picture used later, so one pixel tells which of the
  // two was drawn.
  SaveAsWebOptions.BkClr = 0x00FF00;
  TSaveAsWebForm form(nullptr, t.Doc(), folders.Path("p.htm"));
  ASSERT_NE(form.PreviewPicture(), nullptr);
  // Rows count from 0, so this is the third row from the bottom: a height of 100 gives row 97. The
  // same spot is read in all three states.
  const int32_t bottom = form.PreviewPicture()->Height() - 3;
  // Away from the frame and the sample lines.
  EXPECT_EQ(form.PreviewPicture()->Pixel(3, bottom), TColor(0x00FF00));
  EXPECT_EQ(form.PictEdit()->Caption(), "(None)");
  EXPECT_FALSE(form.ClearPictBtn()->Enabled());
  WriteFile(folders.Path("red.png"), RedPngBytes(200, 200));
  SaveAsWebOptions.BkImg = folders.Path("red.png");
  // The option was changed directly and not through a control, so the form has to be told to draw
  // again.
  form.Refresh();
  EXPECT_EQ(form.PreviewPicture()->Pixel(3, bottom), clRed);
  EXPECT_TRUE(form.ClearPictBtn()->Enabled());
  // Clearing empties the option and redraws by itself, as no Refresh follows. The colour was never
  // removed, so it shows again.
  form.ClearPicture();
  EXPECT_TRUE(SaveAsWebOptions.BkImg.empty());
  EXPECT_EQ(form.PreviewPicture()->Pixel(3, bottom), TColor(0x00FF00));
  // Loading the picture for the preview leaves no shape behind.
  EXPECT_TRUE(DocObjects(t.Doc()).Shapes.empty());
}

}  // namespace

}  // namespace webpagedialogtest
