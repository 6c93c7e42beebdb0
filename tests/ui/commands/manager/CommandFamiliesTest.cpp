/*
 * Checks how command ids are sorted into families by their range, and how a family finds the part
 * that runs a command. The tests add TPart objects, which record what they are told to run, and
 * then ask and execute through the general command calls: a refusal shows in the reason text, a
 * run in the part's record. A command runs only if a part was added to the family of its id and
 * handles that id. Parts are registered by address and outlive no test, so the fixture takes them
 * out again before they are destroyed.
 */
#include "foundation/CommandIds.h"
#include "ui/commands/manager/CommandFamilies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/seams/SeamRegistry.h"
#include "tests/ui/commands/manager/CommandTestSupport.h"

namespace {

// A family part that runs the ids it is given.
class TPart : public TCommandExecutor {
 public:
  explicit TPart(std::set<TCommandId> ids) : Ids(std::move(ids)) {}
  bool Handles(TCommandId id) const override { return Ids.count(id) != 0; }
  // Keeps the pointer itself and not what it points to, so a test can check that the caller's own
  // value came through.
  void Execute(TCommandId id, const void* value) override { Ran.push_back({id, value}); }
  std::set<TCommandId> Ids;
  std::vector<std::pair<TCommandId, const void*>> Ran;
};

class CommandFamilies : public CommandTest {
 protected:
  CommandFamilies() { InstallCommandFamilies(); }
  // Both parts are taken out of each family, whichever of them a test added, so a removal may find
  // nothing. This body runs before the members A and B are destroyed, so no family is left with a
  // pointer to either.
  ~CommandFamilies() override {
    for (int f = 0; f < kCommandFamilyCount; ++f) {
      RemoveCommandFamilyPart(static_cast<TCommandFamily>(f), &A);
      RemoveCommandFamilyPart(static_cast<TCommandFamily>(f), &B);
    }
    UninstallCommandFamilies();
  }
  // A seam is empty when its name is among those still at their default.
  static bool SeamEmpty(const std::string& name) {
    const auto empty = SeamsAtDefault();
    return std::find(empty.begin(), empty.end(), name) != empty.end();
  }
  // Both ids of A are in the help range. B shares 101220 with it, which shows who is asked first,
  // and adds an edit id and a window id.
  TPart A{{101220, 100000}};
  TPart B{{101220, 3340, 90105}};
};

}  // namespace

TEST_F(CommandFamilies, EveryIdBelongsToTheFamilyOfItsRange) {
  struct {
    TCommandId Id;
    bool InFamily;
    TCommandFamily Family;
  } cases[] = {
      {99, false, {}},
      {100, true, TCommandFamily::File},
      {2999, true, TCommandFamily::File},
      {3000, true, TCommandFamily::Edit},
      {5999, true, TCommandFamily::Edit},
      {6000, true, TCommandFamily::View},
      {9000, true, TCommandFamily::Paragraph},
      {12000, true, TCommandFamily::Font},
      {17999, true, TCommandFamily::Object},
      {18000, false, {}},
      {89999, false, {}},
      {90000, true, TCommandFamily::Window},
      {92999, true, TCommandFamily::Window},
      {100000, true, TCommandFamily::Help},
      {102999, true, TCommandFamily::Help},
      {150100, false, {}},
      {150230, false, {}},
      {200000, true, TCommandFamily::DropDown},
      {217999, true, TCommandFamily::DropDown},
      {218000, false, {}},
      {-5, false, {}},
  };
  // The rows sit mostly at the edges of the ranges: 2999 is still File and 3000 already Edit,
  // 17999 ends Object and 18000 belongs to no family. For ids without a family only the returned
  // false is checked, not the family variable.
  for (const auto& c : cases) {
    TCommandFamily family{};
    EXPECT_EQ(CommandFamilyOf(c.Id, family), c.InFamily) << c.Id;
    if (c.InFamily) {
      EXPECT_EQ(family, c.Family) << c.Id;
    }
    EXPECT_EQ(IsExecutableCommandRange(c.Id), c.InFamily) << c.Id;
  }
}

TEST_F(CommandFamilies, ADropDownValueBelongsToTheFamilyOfItsCommand) {
  const struct {
    TCommandId Id;
    bool Found;
    TCommandFamily Family;
  } cases[] = {
      {200600, true, TCommandFamily::File},
      {203000, true, TCommandFamily::Edit},
      {206100, true, TCommandFamily::View},
      {209050, true, TCommandFamily::Paragraph},
      {212100, true, TCommandFamily::Font},
      {214999, true, TCommandFamily::Font},
      {215100, true, TCommandFamily::Object},
      {217999, true, TCommandFamily::Object},
      {200050, false, {}},  // below the first family's first id
      {12100, false, {}},
      {218000, false, {}},
  };
  // In the rows that are found, the id less 200000 lies in the range of the expected family:
  // 203000 gives 3000, which is Edit, and 217999 gives 17999, which is Object. For 200050 the rest
  // is 50, below 100, and 12100 is not a drop-down id.
  for (const auto& c : cases) {
    TCommandFamily family{};
    EXPECT_EQ(DropDownTargetFamilyOf(c.Id, family), c.Found) << c.Id;
    if (c.Found) {
      EXPECT_EQ(family, c.Family) << c.Id;
    }
  }
}

TEST_F(CommandFamilies, AFamilyWithoutCodeRefusesItsCommandsAsNotAvailable) {
  // Help is always enabled by its rule; without code the family refuses.
  EXPECT_FALSE(IsCommandEnabled(cmdHelpContents));
  EXPECT_EQ(Reason(), UnavailableReasonText(urNotAvailable));
  EXPECT_TRUE(SeamEmpty("CommandFamily.Help"));
  // An id outside every family is enabled and runs nothing.
  EXPECT_TRUE(IsCommandEnabled(cmdPaneSelector));
  ExecuteCommand(cmdPaneSelector);
}

TEST_F(CommandFamilies, APartRunsOnlyItsOwnCommandsOfItsFamily) {
  AddCommandFamilyPart(TCommandFamily::Help, &A);
  EXPECT_FALSE(SeamEmpty("CommandFamily.Help"));
  EXPECT_TRUE(CommandFamilyHasParts(TCommandFamily::Help));
  EXPECT_TRUE(IsCommandEnabled(cmdAbout));
  int value = 7;
  ExecuteParamCommand(101220, &value);
  ASSERT_EQ(A.Ran.size(), 1u);
  EXPECT_EQ(A.Ran[0], (std::pair<TCommandId, const void*>{101220, &value}));
  // Another help command the part does not run stays not available.
  EXPECT_FALSE(IsCommandEnabled(cmdCheckForUpdates));
  EXPECT_EQ(Reason(), UnavailableReasonText(urNotAvailable));
  // Executing the refused command as well shows that the refusal holds at dispatch and not just
  // when asked: the record stays at one entry.
  ExecuteCommand(cmdCheckForUpdates);
  EXPECT_EQ(A.Ran.size(), 1u);
}

TEST_F(CommandFamilies, APartIsAskedOnlyForTheIdsOfTheFamilyItWasAddedTo) {
  // B names ids of three families but is added to help only.
  AddCommandFamilyPart(TCommandFamily::Help, &B);
  // With a document open, the refusal below is for the missing part and not for a missing
  // document.
  Host.Documents = 1;
  EXPECT_FALSE(IsCommandEnabled(cmdFirstWindow));
  EXPECT_EQ(Reason(), UnavailableReasonText(urNotAvailable));
  ExecuteCommand(cmdFirstWindow);
  EXPECT_TRUE(B.Ran.empty());
}

TEST_F(CommandFamilies, TheLaterPartOfAFamilyIsAskedFirstAndRemovingItFallsBack) {
  AddCommandFamilyPart(TCommandFamily::Help, &A);
  AddCommandFamilyPart(TCommandFamily::Help, &B);
  // If the second add moved A to the end, A would be asked first and the record of B would stay
  // empty.
  AddCommandFamilyPart(TCommandFamily::Help, &A);  // a second add changes nothing
  ExecuteCommand(cmdAbout);
  EXPECT_EQ(B.Ran.size(), 1u);
  EXPECT_TRUE(A.Ran.empty());
  RemoveCommandFamilyPart(TCommandFamily::Help, &B);
  ExecuteCommand(cmdAbout);
  EXPECT_EQ(A.Ran.size(), 1u);
  // One removal is enough although A was added twice, since the second add made no second entry.
  RemoveCommandFamilyPart(TCommandFamily::Help, &A);
  EXPECT_FALSE(IsCommandEnabled(cmdAbout));
  EXPECT_TRUE(SeamEmpty("CommandFamily.Help"));
}

TEST_F(CommandFamilies, WithoutTheFamiliesInstalledNothingRuns) {
  AddCommandFamilyPart(TCommandFamily::Help, &A);
  UninstallCommandFamilies();
  EXPECT_TRUE(SeamEmpty("CommandFamilies"));
  EXPECT_FALSE(IsCommandEnabled(cmdAbout));
  // A was added before the families were uninstalled and runs again without a new add, so
  // uninstalling does not drop the parts.
  InstallCommandFamilies();
  EXPECT_FALSE(SeamEmpty("CommandFamilies"));
  ExecuteCommand(cmdAbout);
  EXPECT_EQ(A.Ran.size(), 1u);
}
