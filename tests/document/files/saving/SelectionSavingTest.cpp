// Saving part of a document: Save Selection As (the selection alone in the
// file, titled after its sentence, the document left as it was), the
// clips of Add To Clip Library (kept inside the library folder), and the
// pictures of the picture menu's Save As in each picture type, numbered
// after the name the user gave.
#include "document/files/saving/SelectionSaving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/files/plaintext/TextEncodings.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/texts/TextLocalization.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace selectionsavingtest {

namespace fs = std::filesystem;

namespace {

// Makes a step that answers the file dialog with one full path. The path is split at its last
// slash, so it has to contain one: "/t/work/part.rtf" gives the folder "/t/work" and the file name
// "part.rtf". A type of 0 leaves whatever type the dialog came up with. Both arguments are
// captured by value because the step runs later, when the command under test opens the dialog.
TFileDialogScript::TStep Choose(const std::string& path, int32_t type = 0) {
  return [path, type](TRunningFileDialog& d) {
    const size_t slash = path.rfind('/');
    d.SetFolder(path.substr(0, slash));
    if (type > 0) d.SelectType(type);
    d.SelectFiles({path.substr(slash + 1)});
    d.Accept();
  };
}

TFileDialogScript::TStep Cancel() {
  return [](TRunningFileDialog& d) { d.Reject(); };
}

// Fixture for the commands that read and write program-wide options. These options outlive a test,
// so each one touched here is copied in SetUp and put back in TearDown; an option added to the
// tests needs both halves.
struct SelectionSaving : DispatcherTest {
  std::string SavedFormatName;
  int32_t SavedSelFormat = 0;
  std::string SavedPicturePattern;
  uint32_t SavedPictureNumber = 0;
  int32_t SavedPictureDigits = 1;
  TClipLibraryOptions SavedClipOptions;
  TPictureSaveState SavedPictureState;

  void SetUp() override {
    DispatcherTest::SetUp();
    // The present values are copied before the fixed ones are assigned below. Mixing the two
    // groups would save the test's own values as the ones to restore.
    SavedSelFormat = GeneralOptions.SaveSelAsFmt;
    SavedPicturePattern = GeneralOptions.SavePicTmplt;
    SavedPictureNumber = GeneralOptions.SavePicNumber;
    SavedPictureDigits = GeneralOptions.SavePicDigits;
    SavedClipOptions = ClipLibraryOptions;
    SavedPictureState = PictureSaveState();
    GeneralOptions.SaveSelAsFmt = 0;
    // Together with number 0 and one digit this makes "Img1.png" the first name proposed for a PNG
    // picture, which the numbering test relies on.
    GeneralOptions.SavePicTmplt = "Img%s%s";
    GeneralOptions.SavePicNumber = 0;
    GeneralOptions.SavePicDigits = 1;
    ClipLibraryOptions = TClipLibraryOptions{};
    PictureSaveState() = TPictureSaveState{};
    // Clips go to a folder of the test. The trailing slash matters: the tests append names
    // straight to RootPath(), as in root + "Letters".
    GetClipLibrary().RootOverride = Folders.Path("clips/");
    // Sentences end where the program's character classes say.
    InitCharClasses();
  }
  void TearDown() override {
    // The override is taken away and the library freed before the base class tears down, so the
    // library does not stay bound to this test's folder.
    GetClipLibrary().RootOverride.clear();
    FreeClipLibrary();
    GeneralOptions.SaveSelAsFmt = SavedSelFormat;
    GeneralOptions.SavePicTmplt = SavedPicturePattern;
    GeneralOptions.SavePicNumber = SavedPictureNumber;
    GeneralOptions.SavePicDigits = SavedPictureDigits;
    ClipLibraryOptions = SavedClipOptions;
    PictureSaveState() = SavedPictureState;
    DispatcherTest::TearDown();
  }

  // Opens an RTF document of the paragraphs (RTF text each).
  TDoc& Open(const std::string& relative, const std::vector<std::string>& paragraphs) {
    // The strings go in unescaped, so callers can pass control words; the table and picture tests
    // depend on that. Each one is closed by "\par", which makes its index in the list its
    // paragraph number as long as it holds no paragraph or cell of its own.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (const std::string& p : paragraphs) rtf += p + "\\par ";
    rtf += "}";
    const std::string path = Folders.Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, rtf);
    // EXPECT rather than ASSERT, because the fatal checks of googletest can be used only in
    // functions that return void.
    EXPECT_TRUE(D().OpenDocument(path, dfDetect, 0));
    return *D().FindOpenDocument(path, true);
  }

  // The paragraphs of a file read back, joined with "|".
  static std::string FileText(const std::string& path) {
    // The file is loaded into a document of its own, without a window, so reading a result back
    // leaves the document under test and its selection alone.
    TDocPtr doc(NewHeadlessDoc());
    TDocOpeningOptions options;
    options.FileName = path;
    if (!DocFiles(*doc).LoadDocument(options)) return "<unreadable>";
    std::u16string text;
    const int32_t last = DocCore(*doc).GetStoryEnd(stMain);
    // GetStoryEnd gives the index of the last paragraph, not a count, hence "<=". Characters below
    // 0x20 are dropped, so tabs and other control characters do not show in the result.
    for (int32_t p = 0; p <= last; ++p) {
      if (p > 0) text += u'|';
      for (int32_t i = 0; i < DocCore(*doc).GetParLength(p); ++i) {
        const char16_t ch = DocCore(*doc).GetParChar(p, i);
        if (ch >= 0x20) text += ch;
      }
    }
    while (!text.empty() && text.back() == u'|') text.pop_back();
    // Separators at the end were removed above, so empty paragraphs after the text do not count:
    // "Second" and "Second" followed by two empty paragraphs both come back as "Second". Empty
    // paragraphs in the middle still show as "||".
    return Utf16ToUtf8(text);
  }
};

TEST_F(SelectionSaving, OneRangeIsWrittenAloneAndTheDocumentKeepsItsFile) {
  TDoc& doc = Open("work/source.rtf", {"First paragraph.", "Second paragraph here.", "Third."});
  const std::string path = DocFiles(doc).FilePath;
  const std::string before = ReadFileBytes(path);
  // The arguments are start paragraph, start character, end paragraph and end character, with the
  // end not included: characters 0 to 5 of paragraph 1 are "Second".
  DocSelection(doc).SetSelection(1, 0, 1, 6, 0);
  const std::string target = Folders.Path("work/part.rtf");
  ASSERT_TRUE(SaveSelectionToFile(doc, target, dfRtf));
  EXPECT_EQ(FileText(target), "Second");
  // Writing the selection must not act like Save As: the document keeps its path, stays
  // unmodified, and its file on disk keeps the same bytes.
  EXPECT_EQ(DocFiles(doc).FilePath, path);
  EXPECT_FALSE(DocState(doc).Modified);
  EXPECT_EQ(ReadFileBytes(path), before);

  // Two paragraphs, and plain text.
  DocSelection(doc).SetSelection(0, 6, 1, 6, 0);
  const std::string text = Folders.Path("work/part.txt");
  ASSERT_TRUE(SaveSelectionToFile(doc, text, dfPlainText));
  // The range runs from character 6 of "First paragraph." to character 6 of the next paragraph.
  // "paragraph." and "Second" must therefore be in the file, while "First" and "Third" must not.
  const std::string bytes = ReadFileBytes(text);
  EXPECT_NE(bytes.find("paragraph."), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Second"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("First"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("Third"), std::string::npos) << bytes;
}

// Plain text asks for its encoding on a sample of the selection alone, and
// the document keeps its own encoding; Cancel writes nothing.
TEST_F(SelectionSaving, PlainTextAsksTheEncodingOnTheSelectedText) {
  TDoc& doc = Open("work/coded.rtf", {"Kept out.", "Asked about.", "Also out."});
  const int32_t savedSetting = LoadSaveOptions.TxtEncoding;
  // With the encoding undecided, saving as plain text has to call the chooser. A fixed encoding in
  // the settings left by another test would make the result depend on the order of tests.
  LoadSaveOptions.TxtEncoding = teUndecided;
  // The chooser below captures nothing and can reach these two variables because they are static.
  // They also keep their values between runs, so the answer is set again before each save.
  static std::u16string sample;
  static bool answer = true;
  SetSaveEncodingChooser([](const std::u16string& text, int32_t& encoding, uint8_t& lineBreaks) {
    sample = text;
    encoding = 2;  // UTF-16 LE
    lineBreaks = 2;
    return answer;
  });
  const auto ownEncoding = DocFiles(doc).TextEncoding;
  DocSelection(doc).SetSelection(1, 0, 1, 12, 0);
  const std::string target = Folders.Path("work/asked.txt");
  answer = true;
  EXPECT_TRUE(SaveSelectionToFile(doc, target, dfPlainText));
  // The twelve selected characters arrive with a paragraph end after them, and nothing from the
  // paragraphs on either side.
  EXPECT_EQ(sample, u"Asked about.\r");
  // FF FE is the byte order mark of UTF-16 LE.
  EXPECT_EQ(ReadFileBytes(target).substr(0, 2), "\xFF\xFE") << "written in the encoding chosen";
  EXPECT_EQ(DocFiles(doc).TextEncoding, ownEncoding);
  answer = false;
  const std::string cancelled = Folders.Path("work/cancelled.txt");
  EXPECT_FALSE(SaveSelectionToFile(doc, cancelled, dfPlainText));
  EXPECT_FALSE(fs::exists(cancelled));
  // The chooser and the setting are program-wide and are put back by hand. The checks above are
  // all EXPECT, so a failed one still lets the test reach these lines.
  SetSaveEncodingChooser(nullptr);
  LoadSaveOptions.TxtEncoding = savedSetting;
}

TEST_F(SelectionSaving, SaveSelectionAsTitlesTheFileAndRemembersTheFormat) {
  // In this text the second sentence starts at character 7 and "really done" covers characters 14
  // to 24. The file holds just those words, while its title is the whole sentence without the
  // closing "?!".
  TDoc& doc = Open("work/letter.rtf", {"Intro. Was it really done?! Yes."});
  GeneralOptions.SaveSelAsFmt = dfPlainText;
  // The selection starts inside the second sentence.
  DocSelection(doc).SetSelection(0, 14, 0, 25, 0);
  const std::string target = Folders.Path("work/piece.rtf");
  std::string proposed;
  int32_t proposedType = 0;
  // The step notes what the dialog proposes before it chooses. Capturing by reference works
  // because the dialog runs inside SaveSelectionAs, while these variables are still alive.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposed = d.FileNameText();
    proposedType = d.TypeIndex();
    // Choose returns a step, which is called at once on this dialog. Picking RTF here, against the
    // plain text remembered from before, is what lets the test see the remembered format change.
    Choose(target, FormatToSaveFilterIndex(dfRtf))(d);
  });
  SaveSelectionAs(doc);
  // The proposal is the document's own name with the extension of the remembered format, so
  // letter.rtf becomes letter.txt.
  EXPECT_EQ(proposed, "letter.txt");
  EXPECT_EQ(proposedType, FormatToSaveFilterIndex(dfPlainText));
  EXPECT_EQ(FileText(target), "really done");
  const std::string bytes = ReadFileBytes(target);
  EXPECT_NE(bytes.find("{\\title Was it really done}"), std::string::npos) << bytes;
  EXPECT_EQ(GeneralOptions.SaveSelAsFmt, dfRtf);
  // The document's own properties are as they were.
  EXPECT_TRUE(DocInfo(doc).Properties.Title.empty());
  EXPECT_FALSE(DocState(doc).Modified);
}

TEST_F(SelectionSaving, SaveSelectionAsRefusesTheFileOfAnOpenDocumentAndEnds) {
  TDoc& other = Open("work/other.rtf", {"Other text."});
  const std::string before = ReadFileBytes(DocFiles(other).FilePath);
  TDoc& doc = Open("work/mine.rtf", {"Mine."});
  DocSelection(doc).SetSelection(0, 0, 0, 4, 0);
  // The dialog's own question about replacing the file, then the refusal.
  TMessageBoxScript::Instance().Begin({idYes, idOK});
  TFileDialogScript::Instance().Push(Choose(DocFiles(other).FilePath));
  // A spare step. If the refusal brought the dialog back, this would cancel it and the count of
  // runs below would be 2 instead of 1. A clip refused for its place behaves differently: there
  // the dialog does come back.
  TFileDialogScript::Instance().Push(Cancel());
  SaveSelectionAs(doc);
  EXPECT_EQ(TFileDialogScript::Instance().Runs(), 1);
  // Fatal, because the next line reads the second entry of the list.
  ASSERT_EQ(ShownTexts().size(), 2u);
  EXPECT_EQ(ShownTexts()[1], Format(Txt(txtCannotOverwriteOpenDocument), {std::string("other.rtf")}));
  EXPECT_EQ(ReadFileBytes(DocFiles(other).FilePath), before);
}

TEST_F(SelectionSaving, ClipNamesComeFromTheSentenceTheSelectionStartsIn) {
  struct TCase {
    const char* Text;
    // Character positions in the only paragraph, with To not included.
    int32_t From, To;
    const char* Name;
  } cases[] = {
      {"Short note.", 0, 11, "Short note"},
      {"First one. Second one follows.", 0, 30, "First one"},
      {"A/B: what? More text here.", 0, 26, "AB what"},
      {"Within the only sentence here.", 7, 10, "the"},
      {"This is a very long sentence that goes on and on well past fifty characters.", 0, 70,
       "This is a very long sentence that goes on and on w"},
      {"...", 0, 3, ""},
  };
  // A name begins where the selection begins and stops at the end of the sentence or of the
  // selection, whichever comes first: characters 7 to 9 of "Within the only sentence here." give
  // "the". Closing marks, "/" and ":" are dropped, the length stops at 50 characters, and a text
  // of dots alone gives an empty name.
  for (const TCase& c : cases) {
    TDoc& doc = Open("work/name.rtf", {c.Text});
    DocSelection(doc).SetSelection(0, c.From, 0, c.To, 0);
    EXPECT_EQ(ClipNameFromSelection(doc), c.Name) << c.Text;
    // Every case is written to the same path, so the document of one case has to be gone before
    // the next one is opened and looked up by that path.
    D().CloseDocument(&doc, false);
  }
}

TEST_F(SelectionSaving, ADocumentClipIsKeptInsideTheClipLibrary) {
  TDoc& doc = Open("work/source.rtf", {"Greeting text. More."});
  DocSelection(doc).SetSelection(0, 0, 0, 14, 0);
  const std::string root = GetClipLibrary().RootPath();
  // The folder has to exist before the second dialog step can choose a file in it. Images and
  // Tables are not made here; the checks below find them after the command.
  fs::create_directories(root + "Letters");
  std::string proposedFolder, proposedName;
  // A place outside the library is refused and the dialog comes back.
  TMessageBoxScript::Instance().Begin({idOK});
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposedFolder = d.CurrentFolder();
    proposedName = d.FileNameText();
    // This choice costs one message box, answered by the idOK above, after which the second step
    // pushed below answers the dialog that returns.
    Choose(Folders.Path("work/outside.rtf"))(d);
  });
  TFileDialogScript::Instance().Push(Choose(root + "Letters/Greeting.rtf"));
  EXPECT_TRUE(AddToClipLibrary(doc));
  EXPECT_TRUE(fs::is_directory(root + "Images"));
  EXPECT_TRUE(fs::is_directory(root + "Tables"));
  EXPECT_EQ(proposedName, "Greeting text.rtf");
  EXPECT_EQ(StartFolderOf(proposedFolder), StartFolderOf(root));
  ASSERT_EQ(ShownTexts().size(), 1u);
  // The message names the library folder without its closing slash, hence the shortened root.
  EXPECT_EQ(ShownTexts()[0], Format(Txt(txtClipsInLibraryOnly), {root.substr(0, root.size() - 1)}));
  EXPECT_FALSE(fs::exists(Folders.Path("work/outside.rtf")));
  EXPECT_EQ(FileText(root + "Letters/Greeting.rtf"), "Greeting text.");
  // The recent clip is remembered by its full path, the recent folder by its name relative to the
  // library root.
  EXPECT_EQ(ClipLibraryOptions.RecentClip, root + "Letters/Greeting.rtf");
  EXPECT_EQ(ClipLibraryOptions.AddTextClipRecentFolder, u"Letters");

  // The next clip starts in that folder; a selection without text is
  // named "Clip 1".
  DocSelection(doc).SetSelection(0, 14, 0, 15, 0);
  // The selection is now the single space after "Greeting text.", which leaves nothing to make a
  // name from. Cancelling the dialog makes the command return false.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposedFolder = d.CurrentFolder();
    proposedName = d.FileNameText();
    d.Reject();
  });
  EXPECT_FALSE(AddToClipLibrary(doc));
  EXPECT_EQ(StartFolderOf(proposedFolder), root + "Letters");
  EXPECT_EQ(proposedName, "Clip 1.rtf");
}

// Cells go to the "Tables" folder, whatever folder text clips went to
// last, and the next text clip goes back there.
TEST_F(SelectionSaving, CellsAreFiledAsATableClip) {
  // The row puts each cell in a paragraph of its own: "Before." is paragraph 0, "Aa" is 1 and "Bb"
  // is 2. The selection from (1, 0) to (2, 2) therefore spans both cells.
  TDoc& doc =
      Open("work/table.rtf", {"Before.", "\\trowd\\cellx2000\\cellx4000\\intbl Aa\\cell Bb\\cell\\row", "After."});
  DocSelection(doc).SetSelection(1, 0, 2, 2, 0);
  // Without a true cell selection the rest would check a text clip, so the test stops here.
  ASSERT_TRUE(DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection));
  const std::string root = GetClipLibrary().RootPath();
  fs::create_directories(root + "Letters");
  // A remembered text folder other than Tables shows that the folder proposed comes from the kind
  // of clip and not from this option.
  ClipLibraryOptions.AddTextClipRecentFolder = u"Letters";
  std::string proposedFolder;
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposedFolder = d.CurrentFolder();
    Choose(root + "Tables/Cells.rtf")(d);
  });
  EXPECT_TRUE(AddToClipLibrary(doc));
  EXPECT_EQ(StartFolderOf(proposedFolder), root + "Tables");
  // Only the two cells are compared. What the file holds after them does not matter here.
  EXPECT_EQ(FileText(root + "Tables/Cells.rtf").substr(0, 5), "Aa|Bb");
  EXPECT_EQ(ClipLibraryOptions.RecentClip, root + "Tables/Cells.rtf");
  EXPECT_EQ(ClipLibraryOptions.AddTextClipRecentFolder, u"Letters");

  // Text in one cell is no table clip.
  DocSelection(doc).SetSelection(1, 0, 1, 2, 0);
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposedFolder = d.CurrentFolder();
    d.Reject();
  });
  EXPECT_FALSE(AddToClipLibrary(doc));
  // The two characters "Aa" lie in one cell and count as text, so the dialog starts in the folder
  // of text clips again.
  EXPECT_EQ(StartFolderOf(proposedFolder), root + "Letters");
}

TEST_F(SelectionSaving, ALinkOutOfTheLibraryIsNoPlaceForAClip) {
  TDoc& doc = Open("work/source.rtf", {"Linked."});
  DocSelection(doc).SetSelection(0, 0, 0, 6, 0);
  const std::string root = GetClipLibrary().RootPath();
  fs::create_directories(root);
  fs::create_directories(Folders.Path("elsewhere"));
  // Seen as text, root + "Away/Linked.rtf" lies under the root, but the link leads to a folder
  // beside it. Comparing the beginnings of paths would accept this place, so the check has to
  // follow links.
  fs::create_directory_symlink(Folders.Path("elsewhere"), root + "Away");
  TMessageBoxScript::Instance().Begin({idOK});
  TFileDialogScript::Instance().Push(Choose(root + "Away/Linked.rtf"));
  // Ends the dialog that comes back after the refusal.
  TFileDialogScript::Instance().Push(Cancel());
  EXPECT_FALSE(AddToClipLibrary(doc));
  EXPECT_FALSE(fs::exists(Folders.Path("elsewhere/Linked.rtf")));
  EXPECT_EQ(ShownTexts().size(), 1u);
}

// A document with pictures of 20 x 20 pixels, each in a paragraph of its
// own, all selected.
struct PictureSaving : SelectionSaving {
  // Set by OpenPictures, which a test calls before anything that uses it.
  TDoc* Doc = nullptr;
  void OpenPictures(int count) {
    // The goal sizes are in twips, 1440 to the inch: 300 twips are 20 pixels at 96 dots per inch,
    // so the picture stands at its natural size.
    const std::string pict =
        "{\\pict\\pngblip\\picw20\\pich20\\picwgoal300\\pichgoal300 " + HexOfBytes(RedPngBytes(20, 20)) + "}";
    std::vector<std::string> paragraphs;
    for (int i = 0; i < count; ++i) paragraphs.push_back(pict);
    Doc = &Open("work/pictures.rtf", paragraphs);
    ASSERT_EQ(DocObjects(*Doc).Shapes.size(), static_cast<size_t>(count));
    // The selection is filled directly, in the order of the shapes. That order decides which
    // picture gets which number when several are saved.
    DocObjects(*Doc).SelectedShapes.clear();
    for (auto& shape : DocObjects(*Doc).Shapes) DocObjects(*Doc).SelectedShapes.push_back(shape.get());
  }
};

TEST_F(PictureSaving, EachPictureTypeIsWrittenOrRefused) {
  OpenPictures(1);
  TShape& picture = *DocObjects(*Doc).Shapes.front();
  struct TCase {
    int Kind;
    const char* Start;  // the file's first bytes; null when refused
  } cases[] = {
      {pskBmp, "BM"},      {pskJpeg, "\xFF\xD8"}, {pskGif, "GIF8"},
      {pskPng, "\x89PNG"}, {pskSvg, nullptr},     {pskEmf, nullptr},
  };
  for (const TCase& c : cases) {
    // PictureKindExtension brings its own dot, so the kinds go to separate files such as
    // work/picture.png.
    const std::string path = Folders.Path("work/picture") + PictureKindExtension(c.Kind);
    // Begun anew in each round, so that the messages counted below belong to this kind alone. The
    // answer is there for the refused kinds and stays unused when the picture is written.
    TMessageBoxScript::Instance().Begin({idOK});
    const bool written = SavePictureToFile(picture, path, c.Kind);
    EXPECT_EQ(written, c.Start != nullptr) << c.Kind;
    if (c.Start) {
      EXPECT_EQ(ReadFileBytes(path).substr(0, std::string(c.Start).size()), c.Start) << c.Kind;
      EXPECT_TRUE(ShownTexts().empty());
    } else {
      EXPECT_FALSE(fs::exists(path)) << c.Kind;
      ASSERT_EQ(ShownTexts().size(), 1u);
      EXPECT_EQ(ShownTexts()[0], Format(Txt(txtPictureKindNotSaved), {FileNameOf(path)}));
    }
  }
  // A PNG picture saved as PNG is its own bytes.
  EXPECT_EQ(ReadFileBytes(Folders.Path("work/picture.png")), RedPngBytes(20, 20));
}

TEST_F(PictureSaving, PicturesAfterTheFirstTakeTheNextNumbersOfItsName) {
  OpenPictures(3);
  // A file that is there already is passed over.
  WriteFileBytes(Folders.Path("work/shot009.png"), "taken");
  std::string proposed;
  // The user names only the first file. "shot007" is split into the text "shot", the number 7 and
  // a width of three digits; the second picture takes 008, and the third finds 009 taken and takes
  // 010.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposed = d.FileNameText();
    Choose(Folders.Path("work/shot007.png"))(d);
  });
  SaveSelectedPictures(DocObjects(*Doc).SelectedShapes);
  EXPECT_EQ(proposed, "Img1.png");
  // One dialog serves all three pictures.
  EXPECT_EQ(TFileDialogScript::Instance().Runs(), 1);
  // A PNG file starts with the byte 0x89, so the letters are looked for from the second byte on.
  for (const char* name : {"shot007.png", "shot008.png", "shot010.png"})
    EXPECT_EQ(ReadFileBytes(Folders.Path("work/") + name).substr(1, 3), "PNG") << name;
  EXPECT_EQ(ReadFileBytes(Folders.Path("work/shot009.png")), "taken");
  EXPECT_EQ(GeneralOptions.SavePicTmplt, "shot%s%s");
  // The number and its digit count are options, so the settings keep them.
  EXPECT_EQ(GeneralOptions.SavePicNumber, 10u);
  EXPECT_EQ(GeneralOptions.SavePicDigits, 3);

  // The next Save As proposes the number after the last one.
  DocObjects(*Doc).SelectedShapes.resize(1);
  // One picture is left in the selection. The number kept is the last one used, 10, so the
  // proposal is 11 filled up to three digits.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposed = d.FileNameText();
    d.Reject();
  });
  SaveSelectedPictures(DocObjects(*Doc).SelectedShapes);
  EXPECT_EQ(proposed, "shot011.png");
}

TEST_F(PictureSaving, APictureClipGoesToTheImagesFolder) {
  // A selected picture has no sentence to take a name from, so the proposal is "Clip 1", here with
  // the extension of the picture's own type. Its folder is remembered in an option separate from
  // the one for text clips.
  OpenPictures(1);
  const std::string root = GetClipLibrary().RootPath();
  std::string proposedFolder, proposedName;
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    proposedFolder = d.CurrentFolder();
    proposedName = d.FileNameText();
    Choose(root + "Images/Red.png")(d);
  });
  EXPECT_TRUE(AddToClipLibrary(*Doc));
  EXPECT_EQ(StartFolderOf(proposedFolder), root + "Images");
  EXPECT_EQ(proposedName, "Clip 1.png");
  EXPECT_EQ(ReadFileBytes(root + "Images/Red.png"), RedPngBytes(20, 20));
  EXPECT_EQ(ClipLibraryOptions.AddGraphicClipRecentFolder, u"Images");
}

}  // namespace

}  // namespace selectionsavingtest
