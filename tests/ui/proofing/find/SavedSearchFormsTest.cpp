// The editors of saved searches and batches through their modal loops:
// names refused, deleting the last entry, Cancel giving the list back, the
// choice of one search, and batches that name missing searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/search/SavedSearches.h"
#include "tests/support/ModalDriver.h"
#include "ui/proofing/find/SavedSearchForms.h"

namespace savedsearchformstest {

namespace {

TSavedSearch Search(const char16_t* name, const char16_t* find) {
  TSavedSearch s;
  s.Name = name;
  s.FindText = find;
  return s;
}

void Press(TStdDlgForm* form, uint8_t kind) { SimulateClick(form->DlgButtons()->Button(kind), 3, 3); }

class SavedSearchForms : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedValue = GeneralOptions.SavedSearches;
    SavedBatches = GeneralOptions.BFR;
    GeneralOptions.SavedSearches =
        WriteSavedSearches({Search(u"Alpha", u"a"), Search(u"Beta", u"b"), Search(u"Gamma", u"g")});
    GeneralOptions.BFR.clear();
    ForgetSavedSearches();
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    GeneralOptions.SavedSearches = SavedValue;
    GeneralOptions.BFR = SavedBatches;
    ForgetSavedSearches();
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (const TSavedSearch& s : SavedSearchList()) names.push_back(s.Name);
    return names;
  }
  std::string SavedValue;
  std::vector<std::u16string> SavedBatches;
  TModalDriver Driver;
};

TEST_F(SavedSearchForms, RenamingRefusesBlankBarredAndTakenNamesAndCancelGivesTheListBack) {
  Driver.Then([&] {
    TEditSavedSearchForm* f = FindOpenForm<TEditSavedSearchForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "Edit Saved Searches");
    EXPECT_EQ(f->LstBx()->Count(), 3);
    EXPECT_EQ(f->LstBx()->ItemIndex(), 0);
    EXPECT_NE(f->DescMemo()->Caption().find("Find what:"), std::string::npos);
    for (int i = 0; i < 3; ++i) TMessageBoxScript::Instance().Push(idOK);
    // Another search's name in other capitals, blanks and a bar are
    // refused; the search's own name in other capitals is not.
    EXPECT_FALSE(f->ValidateName("BETA"));
    EXPECT_FALSE(f->ValidateName("   "));
    EXPECT_FALSE(f->ValidateName("a|b"));
    EXPECT_TRUE(f->ValidateName("ALPHA"));
    EXPECT_TRUE(f->ValidateName("Delta"));
    const std::vector<TShownMessage>& shown = TMessageBoxScript::Instance().Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Text, "This name is already used by another saved search.");
    EXPECT_EQ(shown[1].Text, "This value cannot be blank.");
    EXPECT_EQ(shown[2].Text, "'|' not allowed.");
    // Deleting the last entry selects the one before it.
    f->LstBx()->SetItemIndex(2);
    f->DeleteClick();
    EXPECT_EQ(f->LstBx()->Count(), 2);
    EXPECT_EQ(f->LstBx()->ItemIndex(), 1);
    EXPECT_EQ(f->LstBx()->Items()[1], "Beta");
    Press(f, dbkCancel);
  });
  int32_t index = -1;
  EXPECT_FALSE(EditSavedSearches(0, index));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));

  // OK keeps the deletion and stores it.
  Driver.Then([&] {
    TEditSavedSearchForm* f = FindOpenForm<TEditSavedSearchForm>();
    ASSERT_NE(f, nullptr);
    f->LstBx()->SetItemIndex(0);
    f->DeleteClick();
    EXPECT_EQ(f->LstBx()->ItemIndex(), 0);
    Press(f, dbkOK);
  });
  EXPECT_TRUE(EditSavedSearches(0, index));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Beta", u"Gamma"}));
  std::vector<TSavedSearch> stored;
  ASSERT_TRUE(ReadSavedSearches(GeneralOptions.SavedSearches, stored));
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_TRUE(Driver.Done());
}

TEST_F(SavedSearchForms, ChoosingASearchGivesItsPlaceAndChangesNothing) {
  Driver.Then([&] {
    TEditSavedSearchForm* f = FindOpenForm<TEditSavedSearchForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "Choose Saved Search");
    EXPECT_FALSE(f->RenBtn()->Visible());
    EXPECT_FALSE(f->DelBtn()->Visible());
    f->LstBx()->SetItemIndex(2);
    Press(f, dbkOK);
  });
  int32_t index = -1;
  ASSERT_TRUE(EditSavedSearches(1, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(SavedSearchForms, ABatchNamingAMissingSearchCannotCloseWithOk) {
  GeneralOptions.BFR = {u"Tidy|Alpha|Gone", u"Empty"};
  Driver.Then([&] {
    TBFRForm* f = FindOpenForm<TBFRForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LstBx()->Count(), 2);
    EXPECT_EQ(f->LstBx()->Items()[1], "Tidy");
    // A batch of another batch's name in other capitals is refused, its own
    // name is not when it is the one renamed.
    TMessageBoxScript::Instance().Push(idOK);
    EXPECT_FALSE(f->ValidateName("TIDY", u""));
    EXPECT_TRUE(f->ValidateName("TIDY", u"Tidy"));
    // The empty batch is refused first, then the missing search.
    TMessageBoxScript::Instance().Push(idOK);
    Press(f, dbkOK);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text,
              "A batch find && replace must include saved searches.");
    EXPECT_EQ(f->LstBx()->Items()[f->LstBx()->ItemIndex()], "Empty");
    f->Action(3);
    TMessageBoxScript::Instance().Push(idOK);
    Press(f, dbkOK);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "No saved search named \"Gone\".");
    EXPECT_EQ(f->LstBx2()->ItemIndex(), 1);
    EXPECT_EQ(f->SearchHint(0).rfind("Find what:", 0), 0u);
    // The missing search taken out, the first moved down: OK closes.
    f->Action(7);
    f->LstBx2()->SetItemIndex(0);
    f->Refresh();
    f->Action(6);
    EXPECT_EQ(f->LstBx2()->ItemIndex(), 0);
    Press(f, dbkOK);
  });
  ASSERT_TRUE(EditBatches(u"", -1));
  EXPECT_EQ(GeneralOptions.BFR, (std::vector<std::u16string>{u"Tidy|Alpha"}));
  EXPECT_TRUE(Driver.Done());
}

}  // namespace

}  // namespace savedsearchformstest
