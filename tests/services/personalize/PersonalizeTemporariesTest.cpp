// What the Quick Personalization wizard changes for its own duration comes
// back on every path out, an error included.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/seams/PersonalizeHighlight.h"
#include "foundation/settings/Options.h"
#include "services/personalize/Personalize.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/Documents.h"

namespace {

struct TUserValues {
  int32_t AutoSave;
  uint32_t SCFlags, EditFlags;
  uint8_t ViewMode;
  int32_t PrefCurPos, Untitled;
  uint8_t Backups;
  static TUserValues Live() {
    return {LoadSaveOptions.AutoSave,     GeneralOptions.SCFlags, EditOptions.Flags,
            LiveOptions().NewDocViewMode, EditOptions.PrefCurPos, UntitledNameCounter,
            PendingWork(pwBackupsRunning)};
  }
  void Put() const {
    LoadSaveOptions.AutoSave = AutoSave;
    GeneralOptions.SCFlags = SCFlags;
    EditOptions.Flags = EditFlags;
    LiveOptions().NewDocViewMode = ViewMode;
    EditOptions.PrefCurPos = PrefCurPos;
    UntitledNameCounter = Untitled;
    PendingWork(pwBackupsRunning) = Backups;
  }
  bool operator==(const TUserValues&) const = default;
};

class PersonalizeTemporaries : public ::testing::Test {
 protected:
  void SetUp() override { User.Put(); }
  void TearDown() override { Before.Put(); }
  const TUserValues Before = TUserValues::Live();
  // Safe copies every 5 minutes, spelling as you type, Vizav Eriz, Draft
  // for new documents, the caret anywhere.
  const TUserValues User{5, 0x0170 | (1u << 7), 0x1000 | 0x10, vmDraft, 1, 4, 0};
};

TEST_F(PersonalizeTemporaries, TheWizardRunsWithoutSafeCopiesSpellingOrWordCompletion) {
  TPersonalizeTemporaries guard;
  EXPECT_EQ(LoadSaveOptions.AutoSave, 0);
  EXPECT_EQ(GeneralOptions.SCFlags, 0x0170u) << "only spelling as you type is off";
  EXPECT_EQ(EditOptions.Flags, 0x10u);
  EXPECT_EQ(LiveOptions().NewDocViewMode, vmPrintLayout);
  EXPECT_EQ(EditOptions.PrefCurPos, 3);
  EXPECT_EQ(PendingWork(pwBackupsRunning), 1) << "no timed backup starts meanwhile";
  // A choice the user makes meanwhile in another bit stays.
  EditOptions.Flags |= 0x4;
  guard.Restore();
  TUserValues expected = User;
  expected.EditFlags |= 0x4;
  EXPECT_EQ(TUserValues::Live(), expected);
}

TEST_F(PersonalizeTemporaries, AnErrorInsideTheWizardStillPutsTheUsersValuesBack) {
  EXPECT_THROW(
      {
        TPersonalizeTemporaries guard;
        // The sample documents take untitled numbers.
        UntitledNameCounter = 9;
        throw std::runtime_error("a step failed");
      },
      std::runtime_error);
  EXPECT_EQ(TUserValues::Live(), User);
}

}  // namespace
