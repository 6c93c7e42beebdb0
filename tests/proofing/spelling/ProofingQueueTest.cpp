// The queue of languages whose proofing module is missing: filled by the
// spellchecker lookups that ask for it, once per language, only for
// languages that have a module, with a cursor that marks what was offered.
#include "proofing/spelling/ProofingQueue.h"

#include <gtest/gtest.h>

#include "proofing/spelling/SpellcheckManager.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace {

struct ProofingQueue : TSpellingFixture {
  void SetUp() override {
    TSpellingFixture::SetUp();
    ClearProofingDownloadQueue();
  }
  void TearDown() override {
    ClearProofingDownloadQueue();
    TSpellingFixture::TearDown();
  }
};

TEST_F(ProofingQueue, LookupsQueueMissingLanguagesOnceNormalised) {
  WriteWords("fr.txt", {"couleur"});
  WriteDescriptor("fr.ksc", 1036, {"fr.txt"});
  TSpellcheckManager& manager = GetSpellcheckManager();
  EXPECT_NE(manager.GetSpellchecker(0x040C, true, true), nullptr);   // installed: not queued
  EXPECT_EQ(manager.GetSpellchecker(0x0407, true, false), nullptr);  // not asked to queue
  EXPECT_TRUE(ProofingDownloadQueue().empty());
  for (int32_t language : {0x0C09, 0x0809, 0x0407, 0x0807, 0x0411, 0x043C, 0x083C, 0x141A})
    EXPECT_EQ(manager.GetSpellchecker(language, false, true), nullptr) << language;
  // English of Australia is British English; German of Switzerland shares
  // German's module; Japanese and Irish other than 0x83C have none; Bosnian
  // Latin is served by the Serbian/Croatian Latin module.
  EXPECT_EQ(ProofingDownloadQueue(), (std::vector<int32_t>{0x0809, 0x0407, 0x083C, 0x041A}));
}

TEST_F(ProofingQueue, TheCursorFollowsRemovalsAndARequestedLanguageComesNext) {
  for (int32_t language : {0x0407, 0x040C, 0x0410, 0x0419}) QueueProofingModule(language);
  EXPECT_EQ(TakeNextQueuedProofingModule(), 0x0407);
  EXPECT_EQ(TakeNextQueuedProofingModule(), 0x040C);
  EXPECT_EQ(ProofingDownloadCursor(), 2u);
  // Taken out before the cursor: the cursor moves back; after it: stays.
  RemoveFromProofingDownloadQueue(0x0407);
  EXPECT_EQ(ProofingDownloadCursor(), 1u);
  RemoveFromProofingDownloadQueue(0x0419);
  EXPECT_EQ(ProofingDownloadCursor(), 1u);
  EXPECT_EQ(ProofingDownloadQueue(), (std::vector<int32_t>{0x040C, 0x0410}));
  // An offered language asked for again is the next one, before the rest.
  QueueProofingModuleNext(0x040C);
  EXPECT_EQ(ProofingDownloadQueue(), (std::vector<int32_t>{0x040C, 0x0410}));
  EXPECT_EQ(TakeNextQueuedProofingModule(), 0x040C);
  QueueProofingModuleNext(0x0C09);
  EXPECT_EQ(TakeNextQueuedProofingModule(), 0x0809);
  EXPECT_EQ(TakeNextQueuedProofingModule(), 0x0410);
  EXPECT_EQ(TakeNextQueuedProofingModule(), -1);
  QueueProofingModuleNext(0x0411);  // no module: nothing
  EXPECT_EQ(TakeNextQueuedProofingModule(), -1);
}

}  // namespace
