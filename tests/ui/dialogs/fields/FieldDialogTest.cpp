/*
 * Tests the field dialog in both directions: a row and its controls build the switches of a field
 * code, and an existing code selects its row and controls again. Most tests build TFieldForm on a
 * test document and call its methods without running it; one runs it modally to see a field and
 * its bookmark enter the document together. Rows are looked up by name, and RowChange follows a
 * selection made by code so that the form takes it up.
 */
#include "ui/dialogs/fields/FieldDialog.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/core/Constant.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace fielddialogtest {

namespace {

// The std::string makes this a comparison of text; two plain char pointers would be compared by
// address. An unknown name gives -1, which ChooseRow turns into a failure.
int RowNamed(const char* name) {
  for (int i = 0; i < kFieldRowCount; ++i)
    if (std::string(FieldRow(i).Name) == name) return i;
  return -1;
}

void ChooseRow(TFieldForm& form, const char* name) {
  auto* rows = form.Find<TListBox>("FieldLstBx");
  // A failed ASSERT returns from this helper only, so the calling test goes on with the row it
  // had.
  ASSERT_GE(RowNamed(name), 0) << name;
  rows->SetItemIndex(RowNamed(name));
  form.RowChange();
}

void Choose(TComboBox* box, int item) {
  box->SetItemIndex(item);
  // OnChange is called by hand to follow the selection as a user's choice would; it may be unset,
  // hence the check.
  if (box->OnChange) box->OnChange(box);
}

// Keeps the order of the document's index and leaves out entries of other kinds. The pointers
// still refer to the document's own fields.
std::vector<TField*> Fields(TDoc& doc) {
  std::vector<TField*> out;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField) out.push_back(DocFields(doc).GetField(i));
  return out;
}

}  // namespace

TEST(FieldDialog, RowsAndChoicesBuildTheirCodes) {
  TTestDoc t{"{<Mark}Alpha{>Mark} beta."};
  t.Field("Mark").Code = u"Mark";
  // The bookmark's name was set directly in its Code, so the index is rebuilt for the name to be
  // found.
  DocFields(t.Doc()).RebuildFieldIndex();
  // A style whose name holds a quote.
  DocFormats(t.Doc()).Styles->InitDefault();
  const int32_t quoted = DocFormats(t.Doc()).Styles->FindByBuiltInId(bsHeading1);
  ASSERT_GE(quoted, 0);
  // The quotes must come out as \" in the code, or the first of them would end the style argument
  // early.
  DocFormats(t.Doc()).Styles->Style(quoted)->InternalName = u"My \"Best\" Style";
  struct TCase {
    const char* Row;
    // Null where the row's own defaults should already give the expected code.
    std::function<void(TFieldForm&)> Change;
    const char* Code;
  } cases[] = {
      {"Current Page Number", nullptr, "\\* MERGEFORMAT"},
      {"Current Page Number", [](TFieldForm& f) { Choose(f.Find<TComboBox>("NumFmtLstBx"), 3); },
       "\\* roman \\* MERGEFORMAT"},
      {"Document Filename (including path)", nullptr, "\\p \\* MERGEFORMAT"},
      {"Document Title", [](TFieldForm& f) { Choose(f.Find<TComboBox>("CaseLstBx"), 1); }, "\\* Upper \\* MERGEFORMAT"},
      {"Page Count", nullptr, "\\* Arabic \\* MERGEFORMAT"},
      {"Page Reference",
       [](TFieldForm& f) {
         // No bookmark is picked here, yet the expected code names Mark: the only bookmark of the
         // document is already selected. The check box adds \h, and number format 2 gives
         // ALPHABETIC.
         f.Find<TCheckBox>("HyperlinkChkBx")->SetChecked(true);
         Choose(f.Find<TComboBox>("NumFmtLstBx"), 2);
       },
       "\"Mark\" \\h \\* ALPHABETIC \\* MERGEFORMAT"},
      {"Style Reference (numbering only)",
       [quoted](TFieldForm& f) {
         auto* styles = f.Find<TListBox>("StyleLstBx");
         // The list keeps the style's number in the object slot, so the renamed style is found
         // whatever its place in the list.
         for (int i = 0; i < styles->Count(); ++i)
           if (reinterpret_cast<intptr_t>(styles->Items().Objects(i)) == quoted) styles->SetItemIndex(i);
         // This button is what adds \l to the expected code.
         f.Find<TRadioButton>("BottomRadBtn")->SetChecked(true);
       },
       "\\n \"My \\\"Best\\\" Style\" \\l \\* MERGEFORMAT"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    // A new form for each case, so that no choice from the case before carries over.
    TFieldForm form(nullptr, t.Doc());
    ChooseRow(form, c.Row);
    if (c.Change) c.Change(form);
    // The result starts after the field's name: Page Count gives only its switches, with no
    // keyword in front.
    EXPECT_EQ(Utf16ToUtf8(form.BuildCode(u"")), c.Code);
  }
  // A date picture with a quote is escaped.
  TFieldForm form(nullptr, t.Doc());
  ChooseRow(form, "Current Date");
  auto* dates = form.Find<TListBox>("DateFmtLstBx");
  ASSERT_GT(dates->Count(), 0);
  // Only the opening \@ and quote are compared, as the picture after them depends on the list's
  // formats.
  EXPECT_EQ(Utf16ToUtf8(form.BuildCode(u"")).rfind("\\@ \"", 0), 0u);
}

TEST(FieldDialog, ReopeningACodeSelectsItsRow) {
  TTestDoc t{"{<Mark}Alpha{>Mark} beta."};
  t.Field("Mark").Code = u"Mark";
  DocFields(t.Doc()).RebuildFieldIndex();
  // Rows may share a field type, and then a switch decides: type 29 with \p is the file name with
  // its path, without it the plain file name. The last code has an unclosed quote and must still
  // find its row.
  struct TCase {
    uint8_t Type;
    std::vector<std::u16string> Codes;
    const char* Row;
  } cases[] = {
      {29, {u"FILENAME \\p \\* MERGEFORMAT"}, "Document Filename (including path)"},
      {29, {u"FILENAME"}, "Document Filename"},
      {69, {u"FILESIZE \\k"}, "Document File Size (in kilobytes)"},
      {10, {u"STYLEREF \"Nowhere\" \\n"}, "Style Reference (numbering only)"},
      {33, {u"PAGE \\* roman"}, "Current Page Number"},
      {37, {u"PAGEREF \"Mark\" \\p"}, "Page Reference"},
      {31, {u"DATE \\@ \"garbage"}, "Current Date"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    TFieldForm form(nullptr, t.Doc());
    form.LoadCodes(c.Type, c.Codes);
    EXPECT_EQ(form.Row(), RowNamed(c.Row));
  }
  TFieldForm page(nullptr, t.Doc());
  page.LoadCodes(33, {u"PAGE \\* roman"});
  // Index 3 is the choice that gave \* roman in the test above, so reading and building agree.
  EXPECT_EQ(page.Find<TComboBox>("NumFmtLstBx")->ItemIndex(), 3);
  TFieldForm ref(nullptr, t.Doc());
  ref.LoadCodes(37, {u"PAGEREF \"Mark\" \\p"});
  // On PAGEREF the switch \p is the relative position box, while on FILENAME it chose another row.
  EXPECT_TRUE(ref.Find<TCheckBox>("RelPosChkBx")->Checked());
  EXPECT_EQ(ref.Find<TListBox>("BookmarkLstBx")->ItemIndex(), 0);
  // A missing style is kept on OK.
  TFieldForm style(nullptr, t.Doc());
  style.LoadCodes(10, {u"STYLEREF \"Nowhere\" \\n"});
  // The old code is passed in so that a style the list cannot show survives: Nowhere is not in
  // this document but stays in the result.
  EXPECT_EQ(Utf16ToUtf8(style.BuildCode(u"STYLEREF \"Nowhere\" \\n")), "\\n \"Nowhere\" \\* MERGEFORMAT");
}

TEST(FieldDialog, ANoteReferenceGetsABookmarkInTheSameStep) {
  InitConstants(1024, 96, 1024);
  TTestDoc t{"Text{<R:3}1{>R} more.\n#footnotes\n{<B:2}The note.{>B}"};
  // Ties the reference in the text to the body of the note; the dialog then lists the note by the
  // body's text.
  t.Field("R").Link = &t.Field("B");
  DocFields(t.Doc()).RebuildFieldIndex();
  TModalDriver driver;
  driver.Then([] {
    TFieldForm* form = FindOpenForm<TFieldForm>();
    ASSERT_NE(form, nullptr);
    ChooseRow(*form, "Note Reference");
    auto* notes = form->Find<TListBox>("FootnoteLstBx");
    ASSERT_EQ(notes->Count(), 1);
    EXPECT_EQ(notes->Items()[0], "The note.");
    notes->SetItemIndex(0);
    form->RowChange();
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  DocSelection(t.Doc()).Caret.Pos = MakePos(0, 0);
  // One Undo has to lead back to this index. If the bookmark and the field were separate steps, a
  // single Undo would stop between them.
  const int32_t undoBefore = DocUndo(t.Doc()).UndoIndex;
  ASSERT_TRUE(RunFieldDialog(t.Doc(), {}));
  // The note had no bookmark, so the dialog makes _Ref1, and the inserted field must use the same
  // name.
  ASSERT_NE(DocFields(t.Doc()).FindBookmark(u"_Ref1"), nullptr);
  std::vector<TField*> fields = Fields(t.Doc());
  bool found = false;
  for (TField* f : fields) found = found || f->Code == u"NOTEREF \"_Ref1\" \\f \\* MERGEFORMAT";
  EXPECT_TRUE(found);
  // The bookmark and the field are one step.
  DocUndo(t.Doc()).Undo();
  EXPECT_EQ(DocUndo(t.Doc()).UndoIndex, undoBefore);
}

TEST(FieldDialog, ADoubleClickCannotPassADisabledOk) {
  TTestDoc t{"No bookmarks here."};
  TFieldForm form(nullptr, t.Doc());
  ChooseRow(form, "Page Reference");
  EXPECT_FALSE(form.DlgButtons()->Button(dbkOK)->Enabled());
  // Passing the list as the sender stands for the double click on a row, which takes the same path
  // as a button.
  form.DlgButtonClick(form.Find<TListBox>("FieldLstBx"));
  EXPECT_NE(form.ModalResult(), mrOk);
  // The counter-check: a row that needs no bookmark enables OK, and the same call then does close
  // with mrOk.
  ChooseRow(form, "Document Title");
  EXPECT_TRUE(form.DlgButtons()->Button(dbkOK)->Enabled());
  form.DlgButtonClick(form.Find<TListBox>("FieldLstBx"));
  EXPECT_EQ(form.ModalResult(), mrOk);
}

}  // namespace fielddialogtest
