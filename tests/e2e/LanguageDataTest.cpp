// Language data in the running program: Tools > Hyphenation... switches
// automatic hyphenation on, lines then end hyphenated and the document
// keeps the setting; Shift+F7 opens the thesaurus on the word at the caret
// and Insert puts the chosen synonym in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/core/List.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/proofing/HyphenationDialogs.h"
#include "ui/proofing/ManualHyphenation.h"
#include "ui/proofing/ThesaurusDialog.h"

namespace fs = std::filesystem;

namespace {

const char* const SystemThesaurus = "/usr/share/mythes/th_en_US_v2.dat";

// The tests' English dictionary as the system's, and hyphenation patterns
// in the system's form that break "hyphenation" as hy-phen-ation.
void InstallEnglish(const TTempFolders& tmp) {
  InstallEnglishDictionary(tmp);
  const std::string hyphen = tmp.Path("common/hyphen/");
  fs::create_directories(hyphen);
  WriteFileBytes(hyphen + "hyph_en_US.dic",
                 "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 3\nhy3ph\nhe2n\nhena4\nhen5at\n1na\nn2at\n1tio\n2io\no2n\n");
}

// The first paragraph's lines that end with a hyphen.
int HyphenatedLines(TDoc& doc) {
  TPar& par = *DocCore(doc).GetPar(0);
  if (!(par.Flags & pfLaidOut) || !par.Lines) return -1;
  int n = 0;
  for (int i = 0; i < par.Lines->Count(); ++i)
    if (static_cast<const TLine*>(par.Lines->Items(i))->Flags & lfHyphenated) ++n;
  return n;
}

// A column about two words of "hyphenation" wide; the words between them
// move the line ends about.
const std::string Narrow =
    "\\margl1440\\margr1440\\lang1033\\ri7110 hyphenation a hyphenation bb hyphenation ccc hyphenation dddd "
    "hyphenation eeeee hyphenation ffffff hyphenation ggggggg hyphenation";

// The optional hyphens of a paragraph.
int OptionalHyphens(TDoc& doc, int32_t p) {
  TPar& par = *DocCore(doc).GetPar(p);
  TParText text(par);
  int n = 0;
  for (int32_t i = 0; i < par.CharCount; ++i) n += text.Text[i] == chOptionalHyphen;
  return n;
}

}  // namespace

TEST(LanguageData, AutomaticHyphenationFromTheDialogBreaksLinesAndIsSaved) {
  TTempFolders tmp;
  InstallEnglish(tmp);
  const std::string path = tmp.Path("documents/narrow.rtf");
  WriteFileBytes(path, MakeRtf({Narrow}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(kdr.WaitFor([&] { return HyphenatedLines(*doc) >= 0; }));
    EXPECT_EQ(HyphenatedLines(*doc), 0);
    TModalDriver driver;
    driver.Then([&] {
      THyphOptForm* form = FindOpenForm<THyphOptForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "Hyphenation: English (United States)");
      EXPECT_FALSE(form->AutoBox()->Checked());
      form->AutoBox()->SetChecked(true);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdHyphenation));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(DocFormats(*doc).HyphSettings.Automatic, 1);
    // The window lays the lines out again: they end hyphenated.
    ASSERT_TRUE(kdr.WaitFor([&] { return HyphenatedLines(*doc) > 0; })) << HyphenatedLines(*doc);
    // One Undo takes the setting back, and the hyphens with it.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(DocFormats(*doc).HyphSettings.Automatic, 0);
    ASSERT_TRUE(kdr.WaitFor([&] { return HyphenatedLines(*doc) == 0; })) << HyphenatedLines(*doc);
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(DocFormats(*doc).HyphSettings.Automatic, 1);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
  }));
  const std::string saved = ReadFileBytes(path);
  EXPECT_NE(saved.find("\\hyphauto1"), std::string::npos);
  // Opened again: still on, the lines hyphenated from the start.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(DocFormats(*doc).HyphSettings.Automatic, 1);
    ASSERT_TRUE(kdr.WaitFor([&] { return HyphenatedLines(*doc) > 0; })) << HyphenatedLines(*doc);
    // Toggle automatic hyphenation switches it off again.
    kdr.Command(cmdToggleAutoHyphenation);
    EXPECT_EQ(DocFormats(*doc).HyphSettings.Automatic, 0);
    ASSERT_TRUE(kdr.WaitFor([&] { return HyphenatedLines(*doc) == 0; })) << HyphenatedLines(*doc);
  }));
}

TEST(LanguageData, ShiftF7ShowsSynonymsAndInsertReplacesTheWord) {
  if (!fs::exists(SystemThesaurus)) GTEST_SKIP() << "mythes-en-us is not installed";
  TTempFolders tmp;
  InstallEnglish(tmp);
  fs::create_directories(tmp.Path("common/mythes/"));
  fs::create_symlink(SystemThesaurus, tmp.Path("common/mythes/th_en_US_v2.dat"));
  const std::string path = tmp.Path("documents/mood.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 I am happy today."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The caret into "happy".
    kdr.Key(VK_HOME, ssCtrl);
    for (int i = 0; i < 7; ++i) kdr.Key(VK_RIGHT);
    std::u16string chosen;
    TModalDriver driver;
    driver.Then([&] {
      TThesForm* form = FindOpenForm<TThesForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->LookupEdit()->Text(), "happy");
      EXPECT_FALSE(form->DlgButtons()->Button(dbkOK)->Enabled());
      // The first synonym that is itself an entry.
      const auto& links = form->Definitions()->Links();
      ASSERT_FALSE(links.empty());
      form->LinkClick(links.front());
      chosen = form->Current();
      EXPECT_FALSE(chosen.empty());
      EXPECT_NE(chosen, u"happy");
      EXPECT_TRUE(form->DlgButtons()->Button(dbkOK)->Enabled());
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    kdr.Key(VK_F7, ssShift);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(kdr.DocText(*doc), "I am " + Utf16ToUtf8(chosen) + " today.");
    // One Undo brings the word back.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(*doc), "I am happy today.");
  }));
}

TEST(LanguageData, ManualHyphenationPlacesHyphensThatOneUndoRemoves) {
  TTempFolders tmp;
  InstallEnglish(tmp);
  const std::string path = tmp.Path("documents/manual.rtf");
  WriteFileBytes(path, MakeRtf({Narrow, "\\pard\\hyphpar0 hyphenation hyphenation hyphenation hyphenation"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(kdr.WaitFor([&] { return HyphenatedLines(*doc) == 0; }));
    TModalDriver driver;
    int asked = 0;
    std::vector<std::string> words;
    driver.Then([&] { FindOpenForm<THyphOptForm>()->ManualClick(); });
    for (int i = 0; i < 12; ++i)
      driver.Then([&] {
        TManualHyphForm* form = FindOpenForm<TManualHyphForm>();
        if (!form) return;
        ++asked;
        // The suggestion nearest the line end is chosen; the part of the
        // word that has no room cannot be.
        THyphenationBox* box = form->Box();
        if (box->Chosen() >= 0) {
          EXPECT_GE(box->Chosen(), box->FirstAllowed());
          EXPECT_LE(box->Chosen(), box->LastAllowed());
          SimulateClick(form->YesButton(), 3, 3);
        } else {
          SimulateClick(form->NoButton(), 3, 3);
        }
      });
    kdr.Answer({idOK});
    ASSERT_TRUE(kdr.ClickMenu(cmdHyphenation));
    EXPECT_GT(asked, 0);
    EXPECT_GT(OptionalHyphens(*doc, 0), 0);
    EXPECT_EQ(OptionalHyphens(*doc, 1), 0);
    // Reported once, with the paragraph that may not be hyphenated.
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text.rfind("Hyphenation is complete.", 0), 0u);
    EXPECT_NE(kdr.Shown()[0].Text.find("skipped over 1 paragraph(s)"), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_EQ(DocFormats(*doc).HyphSettings.Automatic, 0);
    // One Undo takes back the hyphens with the settings.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(OptionalHyphens(*doc, 0), 0);
  }));
}
