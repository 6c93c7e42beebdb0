/*
 * Checks the date and time dialog at three levels: the function that turns a stored pattern into a
 * field picture, the form built directly and driven through its handlers, and the whole insertion
 * run modally on a test document. The form works on a store of its own, so the tests compare
 * form.Store() with the global DateTimeFormats() to see when a change takes effect. Rows are found
 * by the format number kept with each list item, not by their text.
 */
#include "ui/dialogs/fields/DateTimeDialog.h"

#include <gtest/gtest.h>

#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/core/Constant.h"
#include "platform/base/SysUtils.h"
#include "document/model/objects/Field.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/DateFormat.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace datetimedialogtest {

namespace {

constexpr uint32_t kEnglishUS = 0x409;

// The store as it was, put back after the test.
struct TKeepStore {
  TDateTimeFormatInfo Saved;
  TKeepStore() { Saved.Assign(DateTimeFormats()); }
  // Runs also when an ASSERT leaves the test early, so a failed test does not hand a changed store
  // to the next one.
  ~TKeepStore() { DateTimeFormats().Assign(Saved); }
};

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Each row carries its format number in the item's object slot, so the pointer is cast back to a
// number. Gives -1 if no row has the format.
int RowOf(TListBox* list, int32_t format) {
  for (int i = 0; i < list->Count(); ++i)
    if (static_cast<int32_t>(reinterpret_cast<intptr_t>(list->Items().Objects(i))) == format) return i;
  return -1;
}

// Does not stop at the first hit, so with several entries of kind fkField the last one wins;
// nullptr means there is none.
TField* OnlyField(TDoc& doc) {
  TField* found = nullptr;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField) found = DocFields(doc).GetField(i);
  return found;
}

}  // namespace

TEST(DateTimeDialog, FieldPicturesSpellOutTheLocaleFormats) {
  // Looked up rather than written out, since the locale's pattern can differ between systems.
  const std::u16string shortDate = Utf8ToUtf16(LocaleDatePattern("en-US", 0));
  ASSERT_FALSE(shortDate.empty());
  EXPECT_EQ(shortDate.find(u"ddddd"), std::u16string::npos);
  // A bare ddddd stands for the locale's short date and is replaced, but inside quotes, as in
  // 'ddddd' d, it is literal text and stays.
  struct TCase {
    const char16_t* Pattern;
    std::u16string Picture;
  } cases[] = {
      {u"ddddd", shortDate},        {u"dd MMMM yyyy", u"dd MMMM yyyy"}, {u"h:mm tt", u"h:mm am/pm"},
      {u"'ddddd' d", u"'ddddd' d"}, {u"HH:mm:ss", u"HH:mm:ss"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Utf16ToUtf8(DatePictureForField(c.Pattern, kEnglishUS)), Utf16ToUtf8(c.Picture));
  for (int which : {0, 1, 2}) {
    const std::string p = LocaleDatePattern("en-US", which);
    EXPECT_EQ(p.find('z'), std::string::npos) << p;
    EXPECT_EQ(p.find("AP"), std::string::npos) << p;
  }
}

TEST(DateTimeDialog, CancelLeavesTheStoreAsItWas) {
  TKeepStore keep;
  TLangDateTimeFormatInfo& before = *DateTimeFormats().GetLangInfo(kEnglishUS);
  // Copied out now, because before refers into the live store and would show a later change as its
  // own old value.
  const int32_t defaultDate = before.DefaultDate;
  TDateTimeForm form(nullptr, kEnglishUS);
  auto* list = form.Find<TListBox>("FmtLstBx");
  // The two locale formats cannot be edited.
  list->SetItemIndex(RowOf(list, 0));
  form.FillList();
  EXPECT_FALSE(form.Find<TButton>("EditBtn")->Enabled());
  list->SetItemIndex(RowOf(list, 4));
  form.FillList();
  EXPECT_TRUE(form.Find<TButton>("EditBtn")->Enabled());
  form.DefaultClick(false);
  // Format 4 became the default in the form's store only; that difference is what Restore can
  // undo, while the global store still has the old default.
  EXPECT_EQ(form.Store().GetLangInfo(kEnglishUS)->DefaultDate, 4);
  EXPECT_TRUE(form.Find<TButton>("RestoreBtn")->Enabled());
  EXPECT_EQ(DateTimeFormats().GetLangInfo(kEnglishUS)->DefaultDate, defaultDate) << "nothing before OK";
  // Restore takes the language's own state back.
  TMessageBoxScript::Instance().Begin({idYes});
  form.RestoreClick();
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(form.Store().GetLangInfo(kEnglishUS)->DefaultDate, defaultDate);
}

TEST(DateTimeDialog, UppercaseFieldsAndTimeFormatsGoInAsTheirFields) {
  TKeepStore keep;
  InitConstants(1024, 96, 1024);
  struct TCase {
    bool Time;
    int Case;
    bool Update;
    const char* Expect;  // the field code's start, or the typed text's kind
  } cases[] = {
      {false, 1, true, "DATE \\@ \""},
      {true, 0, true, "TIME \\@ \""},
      {false, 0, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expect);
    TTestDoc t{""};
    TModalDriver driver;
    driver.Then([&] {
      TDateTimeForm* form = FindOpenForm<TDateTimeForm>();
      ASSERT_NE(form, nullptr);
      auto* list = form->Find<TListBox>("FmtLstBx");
      TLangDateTimeFormatInfo& info = *form->Store().GetLangInfo(form->Language());
      // Time formats are numbered after the date formats, so number DateCount() is the first time
      // format. The date cases take format 2.
      list->SetItemIndex(RowOf(list, c.Time ? info.DateCount() : 2));
      form->FillList();
      EXPECT_EQ(form->SelectedIsTime(), c.Time);
      auto* kase = form->Find<TComboBox>("CaseLstBx");
      kase->SetItemIndex(c.Case);
      kase->OnChange(kase);
      form->Find<TCheckBox>("AutoUpdateChkBx")->SetChecked(c.Update);
      if (c.Case == 1) {
        // The sample is compared with its own upper-case form, so the test needs no fixed date.
        const std::string sample = list->Items()[list->ItemIndex()];
        std::string upper = sample;
        for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(sample, upper) << "samples follow the case";
      }
      Press(*form, dbkOK);
    });
    // The step above runs inside this call, while the dialog is modal, so it has to be queued
    // first.
    ASSERT_TRUE(InsertDateTime(t.Doc(), 0));
    TField* field = OnlyField(t.Doc());
    // Without automatic update the date goes in as plain text, so only the paragraph's length
    // shows that something was inserted.
    if (!c.Update) {
      EXPECT_EQ(field, nullptr);
      EXPECT_GT(DocCore(t.Doc()).GetParLength(0), 1);
      continue;
    }
    ASSERT_NE(field, nullptr);
    const std::string code = Utf16ToUtf8(field->Code);
    // rfind from position 0 can match only at the start, so this tests a prefix; the picture after
    // the opening quote is left open.
    EXPECT_EQ(code.rfind(c.Expect, 0), 0u) << code;
    EXPECT_EQ(code.find("\\* Upper") != std::string::npos, c.Case == 1) << code;
    // The choice of case reaches the global store as well, which is why this test needs
    // TKeepStore.
    EXPECT_EQ(DateTimeFormats().Options[0], c.Case);
  }
}

}  // namespace datetimedialogtest
