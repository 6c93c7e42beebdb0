// Word completion in the running program: words typed before are offered
// in the pop-up under the caret after three letters, Enter completes, Esc
// closes, and the collected words are in the spelling folder's ".cache"
// after exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/model/doc/Document.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "proofing/completion/CompletionSuggestions.h"
#include "proofing/completion/VizavErizData.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "ui/proofing/completion/WordCompletionPopup.h"
#include "ui/proofing/overused/OverusedWordsForm.h"

namespace fs = std::filesystem;

namespace {

// An English dictionary as the system's en_US: the tests' affix file and
// the words of the scenario.
void InstallDictionary(const TTempFolders& tmp) {
  const std::string folder = tmp.Path("common/hunspell/");
  fs::create_directories(folder);
  fs::copy_file(SourceDir() + "/tests/data/spelling/en_US.aff", folder + "en_US.aff");
  WriteFileBytes(folder + "en_US.dic", "6\na\nwonderful\nday\nnight\nstart\nwonder\n");
}

// The collected words of every word-completion cache under the folder.
std::string CollectedWords(const std::string& root) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().extension() == ".cache") {
      TVizavErizList collected, accepted;
      if (!ReadVizavErizCache(ReadFileBytes(e.path().string()), collected, accepted)) continue;
      for (const TVizavErizEntry& w : collected.Items) out += Utf16ToUtf8(w.Text) + "=" + std::to_string(w.Count) + " ";
    }
  return out;
}

// The selected ranges' texts, "|" between.
std::string SelectedTexts(TDoc& doc) {
  std::string out;
  for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
    std::u16string text;
    doc.GetRangeText(*doc.Selection->GetItem(i), 0, text);
    out += (i ? "|" : "") + Utf16ToUtf8(text);
  }
  return out;
}

constexpr int32_t cmdOverusedWords = 890;

}  // namespace

TEST(WordCompletion, AWordTypedBeforeIsOfferedAndEnterCompletesIt) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/day.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 Start."}));
  const std::string typed = "Start. A wonderful day, a wonderful night. wonderful";
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    EditOptions.Flags |= efVizavErizOn;
    kdr.Idle();
    doc.SetCaret(TCaretPos{MakePos(0, 6), 0, 0}, 4);
    kdr.Type(" A wonderful day, a wonderful night. wo");
    EXPECT_FALSE(CompletionListShown()) << "two letters offer nothing";
    kdr.Type("nde");
    ASSERT_TRUE(CompletionListShown());
    const std::vector<std::string> items = CompletionListItems();
    ASSERT_FALSE(items.empty());
    ASSERT_GE(CompletionListSelected(), 0);
    EXPECT_EQ(items[static_cast<size_t>(CompletionListSelected())], "wonderful");
    kdr.Key(VK_RETURN, 0);
    EXPECT_FALSE(CompletionListShown());
    EXPECT_EQ(kdr.DocText(doc), typed);
    ASSERT_TRUE(kdr.ClickMenu(180));  // File, Save
    EXPECT_FALSE(doc.IsModifiedOrNew());
    // Esc closes the list and leaves the text as typed.
    kdr.Type(" nig");
    ASSERT_TRUE(CompletionListShown());
    EXPECT_EQ(CompletionListItems(), std::vector<std::string>{"night"});
    kdr.Key(VK_ESCAPE, 0);
    EXPECT_FALSE(CompletionListShown());
    std::string text = kdr.DocText(doc);
    EXPECT_EQ(text.substr(text.size() - 4), " nig");
    // A double click completes too, in the typed capitals.
    kdr.Type("ht, Wond");
    ASSERT_TRUE(CompletionListShown());
    DoubleClickCompletionList();
    text = kdr.DocText(doc);
    EXPECT_EQ(text.substr(text.size() - 16), "night, Wonderful");
  }));
  // Typed twice, then completed and typed on: the first confirmation counts
  // 0, each later one 1 more.
  EXPECT_NE(CollectedWords(tmp.Root()).find("wonderful=2 "), std::string::npos) << CollectedWords(tmp.Root());
  EXPECT_TRUE(
      RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) { EXPECT_EQ(kdr.ReadDocumentText(path), typed); }));
}

TEST(WordCompletion, OverusedWordsNextSelectsTheRepeatedPhrasesAndListsTheFrequencies) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/day.rtf");
  WriteFileBytes(path,
                 MakeRtf({"\\lang1033 A wonderful day, a wonderful night.", "\\lang1033 Big dogs bark at big dogs.",
                          "\\lang1033 One two three four five six seven eight nine ten eleven twelve."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    kdr.Key(VK_END, ssCtrl);
    kdr.Key(VK_HOME, ssCtrl);
    ASSERT_TRUE(kdr.MenuEnabled(cmdOverusedWords));
    ASSERT_TRUE(kdr.ClickMenu(cmdOverusedWords));
    TOverusedWordsForm* form = GetOverusedWordsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // "a, a" is one of English's ignored pairs: the phrase does not grow
    // back over it.
    SimulateClick(FormPart<TButton>(form, "RepNextBtn"), 3, 3);
    kdr.Idle();
    EXPECT_EQ(SelectedTexts(doc), "wonderful|wonderful");
    // Next again: the pair widened to the repeated phrase.
    SimulateClick(FormPart<TButton>(form, "RepNextBtn"), 3, 3);
    kdr.Idle();
    EXPECT_EQ(SelectedTexts(doc), "Big dogs|big dogs");
    // Always Ignore keeps it from being reported again.
    SimulateClick(FormPart<TButton>(form, "IgnoreBtn"), 3, 3);
    EXPECT_FALSE(doc.HasSelection());
    // Overlong sentences: the second paragraph's twelve words.
    SimulateClick(FormPart<TRadioButton>(form, "LongTabBtn"), 3, 3);
    FormPart<TUpDownEdit>(form, "SentEdt")->SetValue(12);
    SimulateClick(FormPart<TButton>(form, "LongNextBtn"), 3, 3);
    kdr.Idle();
    EXPECT_EQ(SelectedTexts(doc).rfind("One two three", 0), 0u) << SelectedTexts(doc);
    // Frequencies: "wonderful" twice heads the list.
    SimulateClick(FormPart<TRadioButton>(form, "FreqTabBtn"), 3, 3);
    kdr.Idle();
    ASSERT_FALSE(form->Aborted());
    EXPECT_NE(form->FrequencyText().find("wonderful\t2"), std::string::npos) << form->FrequencyText();
    SimulateClick(FormPart<TButton>(form, "CloseBtn"), 3, 3);
    EXPECT_FALSE(form->Visible());
  }));
}
