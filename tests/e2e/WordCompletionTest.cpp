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
#include "ui/proofing/completion/WordCompletionPopup.h"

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
      for (const TVizavErizEntry& w : collected.Items)
        out += Utf16ToUtf8(w.Text) + "=" + std::to_string(w.Count) + " ";
    }
  return out;
}

}  // namespace

TEST(WordCompletion, AWordTypedBeforeIsOfferedAndEnterCompletesIt) {
  TTempFolders tmp;
  InstallDictionary(tmp);
  const std::string path = tmp.Path("documents/day.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 Start."}));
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
    EXPECT_EQ(items[static_cast<size_t>(CompletionListSelected())], "wonderful");
    kdr.Key(VK_RETURN, 0);
    EXPECT_FALSE(CompletionListShown());
    EXPECT_EQ(kdr.DocText(doc), "Start. A wonderful day, a wonderful night. wonderful");
    // Esc closes the list and leaves the text as typed.
    kdr.Type(" nig");
    ASSERT_TRUE(CompletionListShown());
    EXPECT_EQ(CompletionListItems(), std::vector<std::string>{"night"});
    kdr.Key(VK_ESCAPE, 0);
    EXPECT_FALSE(CompletionListShown());
    EXPECT_EQ(kdr.DocText(doc), "Start. A wonderful day, a wonderful night. wonderful nig");
    // A double click completes too.
    kdr.Type("ht. Wond");
    ASSERT_TRUE(CompletionListShown());
    DoubleClickCompletionList();
    EXPECT_EQ(kdr.DocText(doc), "Start. A wonderful day, a wonderful night. wonderful night. Wonderful");
    ASSERT_TRUE(kdr.ClickMenu(180));  // File, Save
    EXPECT_FALSE(doc.IsModifiedOrNew());
  }));
  // Typed twice, completed twice: three confirmations after the first.
  EXPECT_NE(CollectedWords(tmp.Root()).find("wonderful=3 "), std::string::npos) << CollectedWords(tmp.Root());
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    EXPECT_EQ(kdr.ReadDocumentText(path), "Start. A wonderful day, a wonderful night. wonderful night. Wonderful");
  }));
}
