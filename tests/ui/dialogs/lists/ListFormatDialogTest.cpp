// The list format dialog: its control rules, what it shows for no list and
// for a mix of lists, outline levels switched between bullets and numbers,
// and the level text editor driven by keys and the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/EnlargedPreviews.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/TestInput.h"
#include "foundation/controls/ValidCmp.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/lists/LevelTextEdit.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

const std::u16string P0(1, u'\0');

std::unique_ptr<TAutoList> Numbered(int32_t type, std::u16string text, int32_t start = 1) {
  std::unique_ptr<TAutoList> list = NewAutoList();
  list->Simple = 1;
  list->Levels[0].NumberType = type;
  list->Levels[0].LevelText = std::move(text);
  list->Levels[0].StartNumber = start;
  return list;
}

TEST(ListFormatRules, TheOwnPlaceholderGoesBeforeAClosingMarkOrAtTheEnd) {
  struct TCase {
    std::u16string Text;
    int32_t Level;
    std::u16string Result;
  } cases[] = {
      {u".", 0, P0 + u"."},                          // a lone closing mark
      {u"a.", 0, u"a." + P0},                        // after a letter it stays last
      {u"(.", 0, u"(" + P0 + u"."},                  // two marks: before the last
      {u"", 0, P0},                                  // empty
      {u"Art", 2, std::u16string(u"Art\u0002", 4)},  // letters: appended
      {P0 + u".", 0, P0 + u"."},                     // already there
  };
  for (const TCase& c : cases) {
    std::u16string text = c.Text;
    InsertOwnPlaceholder(text, c.Level);
    EXPECT_EQ(text, c.Result);
  }
  EXPECT_EQ(ShownStartNumber(ntUpperRoman, 0), 1);
  EXPECT_EQ(ShownStartNumber(ntOrdinalText, 0), 1);
  EXPECT_EQ(ShownStartNumber(ntArabic, 0), 0);
  EXPECT_EQ(ShownStartNumber(ntArabic, 40000), 32767);
  EXPECT_EQ(ShownStartNumber(ntLowerLetter, -5), 1);
}

class ListFormatDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedFlags = GeneralOptions.Flags;
    SavedGallery = GeneralOptions.ListGallery;
    GeneralOptions.Flags &= ~goListGalleryCustomized;
    GeneralOptions.ListGallery.clear();
    FreeListGallery();
  }
  void TearDown() override {
    FreeListGallery();
    GeneralOptions.Flags = SavedFlags;
    GeneralOptions.ListGallery = SavedGallery;
  }
  TTestDoc T{"one\ntwo"};
  uint32_t SavedFlags = 0;
  std::string SavedGallery;
};

TEST_F(ListFormatDialogTest, NoListAndAMixShowTheirTextsWithoutScope) {
  for (const TAutoList* list :
       {static_cast<const TAutoList*>(nullptr), static_cast<const TAutoList*>(UndefinedListMarker())}) {
    TListForm form(nullptr, T.Doc(), list, 0, "List", lfdGallery | lfdNoneEntry | lfdApplyTo);
    EXPECT_EQ(form.Edited(), list);
    EXPECT_TRUE(form.NoListLabel()->Visible());
    EXPECT_EQ(form.NoListLabel()->Caption().rfind(list ? "The document selection contains" : "The current choice", 0),
              0u)
        << form.NoListLabel()->Caption();
    EXPECT_NE(form.NoListLabel()->Caption().find("\n\n"), std::string::npos) << "its lines break";
    EXPECT_FALSE(form.ApplyToLabel()->Visible());
    EXPECT_EQ(form.ApplyTo(), latSelection);
    EXPECT_EQ(form.TakeResult(), nullptr);
    // The gallery shows every list after "(None)".
    EXPECT_EQ(form.GalleryBox()->Count(), 21);
    EXPECT_EQ(form.HighlightedGalleryList(), nullptr);
  }
}

TEST_F(ListFormatDialogTest, NumberStylesPlaceThePlaceholderAndRaiseRomanZero) {
  const auto dot = Numbered(ntNone, u".");
  TListForm form(nullptr, T.Doc(), dot.get(), 0, "List", 0);
  const auto choose = [&](int32_t type) {
    for (int32_t i = 0; i < ListNumberStyleCount(); ++i)
      if (ListNumberStyleType(i) == type) {
        form.NumStyleBox()->SetItemIndex(i);
        form.NumStyleBox()->OnChange(form.NumStyleBox());
      }
  };
  EXPECT_FALSE(form.StartEdit()->Enabled()) << "no number: no start";
  choose(ntArabic);
  EXPECT_EQ(form.Edited()->Levels[0].LevelText, P0 + u".");
  EXPECT_TRUE(form.StartEdit()->Enabled());
  choose(ntNone);
  EXPECT_EQ(form.Edited()->Levels[0].LevelText, u".");
  // Roman numbers from 0: shown and kept as 1.
  const auto roman = Numbered(ntUpperRoman, P0 + u".", 0);
  TListForm romanForm(nullptr, T.Doc(), roman.get(), 0, "List", 0);
  EXPECT_EQ(romanForm.StartEdit()->Text(), "I");
  EXPECT_EQ(romanForm.Edited()->Levels[0].StartNumber, 1);
  EXPECT_EQ(roman->Levels[0].StartNumber, 0) << "the caller's list is not touched";
  // The letter case: "a." keeps its period before the number.
  const auto letter = Numbered(ntNone, u"a.");
  TListForm letterForm(nullptr, T.Doc(), letter.get(), 0, "List", 0);
  for (int32_t i = 0; i < ListNumberStyleCount(); ++i)
    if (ListNumberStyleType(i) == ntArabic) {
      letterForm.NumStyleBox()->SetItemIndex(i);
      letterForm.NumStyleBox()->OnChange(letterForm.NumStyleBox());
    }
  EXPECT_EQ(letterForm.Edited()->Levels[0].LevelText, u"a." + P0);
}

TEST_F(ListFormatDialogTest, AnOutlineLevelSwitchedToBulletsAndBackKeepsItsNumbers) {
  GetListGallery();
  std::unique_ptr<TAutoList> outline = CloneAutoList(*GalleryKindLists(lkOutline).front());
  outline->Levels[2].NumberType = ntUpperLetter;
  outline->Levels[2].StartNumber = 5;
  outline->Levels[2].LevelText = std::u16string(u"[\u0002]", 3);
  TListForm form(nullptr, T.Doc(), outline.get(), 2, "List", lfdGallery);
  EXPECT_EQ(form.CurrentLevel(), 2);
  form.SetLevelType(true);
  EXPECT_TRUE(IsBulletNumberType(form.Edited()->Levels[2].NumberType));
  form.SetLevelType(false);
  const TListLevel& back = form.Edited()->Levels[2];
  EXPECT_EQ(back.NumberType, ntUpperLetter);
  EXPECT_EQ(back.StartNumber, 5);
  EXPECT_EQ(back.LevelText, std::u16string(u"[\u0002]", 3));
  // A level of another number type in the edited list that never was a
  // bullet: switched, it takes the bulleted template's level.
  form.SelectLevel(4);
  form.SetLevelType(true);
  EXPECT_TRUE(IsBulletNumberType(form.Edited()->Levels[4].NumberType));
  EXPECT_FALSE(form.Edited()->Levels[4].LevelText.empty());
  // Only outline kinds are in the gallery list.
  EXPECT_EQ(form.GalleryBox()->Count(), 5);
  // The result belongs to the caller and is the edited list.
  std::unique_ptr<TAutoList> result = form.TakeResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Levels[2].StartNumber, 5);
}

namespace {

// Keeps the providers the dialog registers.
class TRecordingPreviewHost : public TEnlargedPreviewHost {
 public:
  void AddProvider(const THoverPreviewProvider* provider) override { Providers.push_back(provider); }
  void RemoveProvider(const THoverPreviewProvider* provider) override { std::erase(Providers, provider); }
  int32_t ButtonSide() override { return 20; }
  const THoverPreviewProvider* Of(const TControl* control) const {
    for (const THoverPreviewProvider* p : Providers)
      if (p->Control == control) return p;
    return nullptr;
  }
  std::vector<const THoverPreviewProvider*> Providers;
};

// The lowest row of the bitmap that is not white (-1: none).
int32_t LowestInkedRow(const TBitmap& bitmap) {
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y)
    for (int32_t x = 0; x < bitmap.Width(); ++x)
      if ((bitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return y;
  return -1;
}

}  // namespace

// The preview box and the gallery cells show only part of a nine-level
// list: over them the main window's host offers the whole list at full
// size, which the dialog paints; a list shown whole offers nothing, and the
// dialog takes its sources away when it closes.
TEST_F(ListFormatDialogTest, ACutPreviewOrGalleryCellOffersTheWholeListEnlarged) {
  TRecordingPreviewHost host;
  SetEnlargedPreviewHost(&host);
  GetListGallery();
  std::unique_ptr<TAutoList> outline = CloneAutoList(*GalleryKindLists(lkOutline).front());
  {
    TListForm form(nullptr, T.Doc(), outline.get(), 6, "List", lfdGallery);
    ASSERT_EQ(host.Providers.size(), 2u);
    const THoverPreviewProvider* preview = host.Of(form.PreviewBox());
    const THoverPreviewProvider* gallery = host.Of(form.GalleryBox());
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(gallery, nullptr);
    TPaintBox& box = *form.PreviewBox();
    box.Paint();
    TPoint button, anchor;
    TFullPreviewItem item;
    ASSERT_TRUE(preview->HitTest(box.ClientToScreen(TPoint{box.Width() / 2, box.Height() / 2}), button, item, anchor));
    EXPECT_EQ(item.HasPreview, 1);
    EXPECT_GT(item.Bottom, box.Height()) << "the whole list is taller than the box";
    EXPECT_GT(item.Offset, 0) << "the box shows the levels around the current one";
    EXPECT_EQ(anchor, box.ClientToScreen(TPoint{1, 1}));
    const TPoint corner = box.ClientToScreen(TPoint{box.Width() - 1, box.Height() - 1});
    EXPECT_LT(button.X, corner.X - 20);
    EXPECT_LT(button.Y, corner.Y - 20);
    EXPECT_FALSE(preview->HitTest(box.ClientToScreen(TPoint{-5, -5}), button, item, anchor)) << "outside the box";
    // Painted at full size, the list reaches below the box's height.
    ASSERT_TRUE(preview->HitTest(box.ClientToScreen(TPoint{4, 4}), button, item, anchor));
    TBitmap whole(item.Right + 2, item.Bottom + 2);
    whole.Fill(0xFFFFFF);
    preview->PaintPreview(whole.Canvas(), item);
    EXPECT_GT(LowestInkedRow(whole), box.Height());

    // The gallery's outline cells are cut the same way.
    TListBox& cells = *form.GalleryBox();
    cells.Paint();
    const TRect first = cells.ItemRect(0);
    ASSERT_TRUE(gallery->HitTest(cells.ClientToScreen(TPoint{first.Left + 10, first.Top + 10}), button, item, anchor));
    EXPECT_EQ(item.Value, 0);
    EXPECT_GT(item.Bottom, first.Bottom - first.Top);
    TBitmap cell(item.Right + 2, item.Bottom + 2);
    cell.Fill(0xFFFFFF);
    gallery->PaintPreview(cell.Canvas(), item);
    EXPECT_GT(LowestInkedRow(cell), first.Bottom - first.Top);
  }
  EXPECT_TRUE(host.Providers.empty()) << "the closed dialog's sources are gone";

  // One numbered level fits the box: no enlarged preview.
  std::unique_ptr<TAutoList> simple = Numbered(ntArabic, P0 + u".");
  {
    TListForm form(nullptr, T.Doc(), simple.get(), 0, "List", 0);
    EXPECT_EQ(host.Of(form.GalleryBox()), nullptr) << "no gallery, no gallery source";
    const THoverPreviewProvider* preview = host.Of(form.PreviewBox());
    ASSERT_NE(preview, nullptr);
    TPaintBox& box = *form.PreviewBox();
    box.Paint();
    TPoint button, anchor;
    TFullPreviewItem item;
    EXPECT_FALSE(preview->HitTest(box.ClientToScreen(TPoint{box.Width() / 2, box.Height() / 2}), button, item, anchor));
  }
  SetEnlargedPreviewHost(nullptr);
}

// The gallery's lists stand side by side in four cells as tall as the
// preview box, one row of them; the dialog grows by what the row takes, and
// a list chosen beyond the fourth scrolls the row.
TEST_F(ListFormatDialogTest, TheGalleryShowsFourCellsAsTallAsThePreviewInOneRow) {
  std::unique_ptr<TAutoList> simple = Numbered(ntArabic, P0 + u".");
  TListForm with(nullptr, T.Doc(), simple.get(), 0, "List", lfdGallery);
  TListForm without(nullptr, T.Doc(), simple.get(), 0, "List", 0);
  TListBox& box = *with.GalleryBox();
  ASSERT_GT(box.Count(), 4);
  EXPECT_EQ(box.VisibleRows(), 1);
  EXPECT_EQ(box.VisibleItemCount(), 4);
  const TRect area = box.ItemsRect();
  const int32_t height = with.PreviewBox()->Height(), width = area.Width() / 4;
  for (int i = 0; i < 4; ++i) {
    const TRect r = box.ItemRect(i);
    EXPECT_EQ(r.Top, area.Top) << i;
    EXPECT_EQ(r.Height(), height) << i;
    EXPECT_EQ(r.Left, area.Left + i * width) << i;
    EXPECT_EQ(r.Width(), width) << i;
  }
  EXPECT_LE(area.Bottom, box.Height()) << "the row shows whole";
  // The list, its command bar and the buttons below it: the dialog grew by
  // as much as the list did.
  const TControl* label = dynamic_cast<TControl*>(with.FindComponent("GalleryLbl"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(with.ClientHeight() - without.ClientHeight(), box.Top() + box.Height() - label->Top());
  const TControl* ok = with.DlgButtons()->Button(dbkOK);
  EXPECT_GT(ok->Top(), box.Top() + box.Height());
  EXPECT_LE(ok->Top() + ok->Height(), with.ClientHeight());
  if (const auto* bar = dynamic_cast<TControl*>(with.FindComponent("GalleryBar"))) {
    EXPECT_EQ(bar->Top(), box.Top());
    EXPECT_GE(bar->Height(), box.Height());
  }
  // The sixth list scrolls the row by two cells.
  box.SetItemIndex(5);
  EXPECT_EQ(box.TopIndex(), 2);
  EXPECT_EQ(box.ItemRect(5).Left, area.Left + 3 * width);
  EXPECT_EQ(box.ItemAtPos(area.Left + width / 2, area.Top + height / 2), 2);
}

// Styles 1 and 4 share a numbered list, style 2 has an outline list of its
// own, style 3 has none.
class StyleListFormatsTest : public ListFormatDialogTest {
 protected:
  void SetUp() override {
    ListFormatDialogTest::SetUp();
    SavedCaution = OptionalMessageStates()[29];
    OptionalMessageStates()[29] = 0;
    TDoc& d = T.Doc();
    while (DocFormats(d).Styles->Count() < 5) DocFormats(d).Styles->AddStyle();
    Shared = DocLists(d).AddAutoList(Numbered(ntArabic, P0 + u"."));
    Outline = DocLists(d).AddAutoList(NewAutoList());
    Outline->Simple = 0;
    const char16_t* names[] = {u"Normal", u"Steps", u"Chapters", u"Plain", u"Substeps"};
    for (int32_t i = 0; i < 5; ++i) DocFormats(d).Styles->Style(i)->DisplayName = names[i];
    for (auto [style, list] : {std::pair{1, Shared}, {2, Outline}, {4, Shared}})
      ParFormatSetProp(DocFormats(d).Styles->Style(style)->ParFormat, ppList, int32_t(list->Handle()));
  }
  void TearDown() override {
    OptionalMessageStates()[29] = SavedCaution;
    ListFormatDialogTest::TearDown();
  }
  // The dialog as a style's list format opens it: on a copy of the list.
  std::unique_ptr<TListForm> Open(int32_t style, TAutoList* current) {
    Copy = current ? CloneAutoList(*current) : nullptr;
    auto form = std::make_unique<TListForm>(nullptr, T.Doc(), Copy.get(), 0, "Style", lfdGallery | lfdNoneEntry);
    form->EditStyle(*DocFormats(T.Doc()).Styles, style, current);
    return form;
  }
  static void Pick(TListForm& form, const TAutoList* list) {
    for (int i = 0; i < form.GalleryBox()->Count(); ++i)
      if (form.GalleryBox()->Items().Objects(i) == list) form.GalleryBox()->SetItemIndex(i);
    form.GalleryBox()->OnSelect(form.GalleryBox());
  }
  TAutoList* Shared = nullptr;
  TAutoList* Outline = nullptr;
  std::unique_ptr<TAutoList> Copy;
  uint8_t SavedCaution = 0;
};

TEST_F(StyleListFormatsTest, AStyleWithoutAListIsAssociatedWithAnotherStylesFormatAndDissociated) {
  std::unique_ptr<TListForm> form = Open(3, nullptr);
  // The other styles' lists, each once; the gallery tab comes first.
  EXPECT_EQ(form->StyleFormats(), (std::vector<TAutoList*>{Shared, Outline}));
  EXPECT_FALSE(form->StyleTabShown());
  EXPECT_NE(form->NoListLabel()->Caption().find("in three ways"), std::string::npos) << form->NoListLabel()->Caption();
  EXPECT_TRUE(form->Find<TControl>("LowerTabPanel")->Visible());
  EXPECT_TRUE(form->CommandEnabled(lfcNew));

  SimulateClick(form->Find<TRadioButton>("StyleTabRadBtn"), 3, 3);
  ASSERT_TRUE(form->StyleTabShown());
  EXPECT_EQ(form->GalleryBox()->Count(), 2);
  EXPECT_FALSE(form->CommandEnabled(lfcNew)) << "the gallery's commands rest on the style tab";
  EXPECT_FALSE(form->CommandEnabled(lfcAssociate)) << "nothing highlighted";
  EXPECT_FALSE(form->CommandEnabled(lfcDissociate)) << "nothing associated";

  // A double-click associates: the outline format becomes the edited list
  // (a copy) and the caution names the style.
  Pick(*form, Outline);
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  boxes.Begin({idOK});
  form->GalleryBox()->OnDblClick(form->GalleryBox());
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].Text.find("associated the \"Plain\" style"), std::string::npos);
  boxes.End();
  EXPECT_EQ(form->Associated(), Outline);
  ASSERT_NE(form->Edited(), nullptr);
  EXPECT_NE(form->Edited(), Outline);
  EXPECT_EQ(form->Edited()->GetKind(), lkOutline);
  EXPECT_EQ(form->ResultTarget(), Outline);
  EXPECT_TRUE(form->CommandEnabled(lfcDissociate));

  // Dissociating keeps the edited copy, which becomes a list of its own.
  form->ExecuteCommand(lfcDissociate);
  EXPECT_EQ(form->Associated(), nullptr);
  EXPECT_FALSE(form->StyleTabShown());
  EXPECT_EQ(form->ResultTarget(), nullptr);
  ASSERT_NE(form->Edited(), nullptr);
  EXPECT_EQ(form->Edited()->GetKind(), lkOutline);
}

TEST_F(StyleListFormatsTest, TheListAStyleSharesOpensAssociatedAndItsOwnListIsKept) {
  // Shared with style 4: associated at opening, on the style tab.
  std::unique_ptr<TListForm> shared = Open(1, Shared);
  EXPECT_EQ(shared->StyleFormats(), (std::vector<TAutoList*>{Outline, Shared}));
  EXPECT_TRUE(shared->StyleTabShown());
  EXPECT_EQ(shared->Associated(), Shared);
  EXPECT_EQ(shared->HighlightedGalleryList(), Shared);
  EXPECT_EQ(shared->ResultTarget(), Shared);
  // Dissociated, the style's definition goes into a new list so that style
  // 4 keeps the old one.
  shared->ExecuteCommand(lfcDissociate);
  EXPECT_EQ(shared->ResultTarget(), nullptr);
  // Choosing "(None)" in the gallery also ends the association.
  shared = Open(1, Shared);
  SimulateClick(shared->Find<TRadioButton>("GalleryTabRadBtn"), 3, 3);
  shared->GalleryBox()->SetItemIndex(0);
  shared->LoadGalleryItem();
  EXPECT_EQ(shared->Edited(), nullptr);
  EXPECT_EQ(shared->ResultTarget(), nullptr);

  // A list no other style uses stays the style's own, changed in place.
  std::unique_ptr<TListForm> own = Open(2, Outline);
  EXPECT_FALSE(own->StyleTabShown());
  EXPECT_EQ(own->Associated(), nullptr);
  EXPECT_EQ(own->ResultTarget(), Outline);
}

TEST_F(StyleListFormatsTest, WithoutOtherStylesListsThereIsNoStyleTab) {
  TDoc& d = T.Doc();
  for (int32_t i = 0; i < DocFormats(d).Styles->Count(); ++i)
    ParFormatClearProp(DocFormats(d).Styles->Style(i)->ParFormat, ppList);
  std::unique_ptr<TListForm> form = Open(3, nullptr);
  EXPECT_TRUE(form->StyleFormats().empty());
  EXPECT_NE(form->NoListLabel()->Caption().find("in two ways"), std::string::npos) << form->NoListLabel()->Caption();
  EXPECT_FALSE(form->Find<TControl>("LowerTabPanel")->Visible());
  EXPECT_TRUE(form->Find<TControl>("GalleryLbl")->Visible());
  form->ShowStyleTab(true);
  EXPECT_FALSE(form->StyleTabShown());
}

// The note on the level shows for a style's own outline list only: not for
// a simple list, not while the style takes an associated format, not
// without a style.
TEST_F(StyleListFormatsTest, TheLevelNoteShowsForAStylesOwnOutlineList) {
  std::unique_ptr<TListForm> own = Open(2, Outline);
  EXPECT_TRUE(own->StyleHintLabel()->Visible());
  EXPECT_EQ(own->StyleHintLabel()->Caption().rfind("Note: It is of paramount importance to specify which level", 0), 0u)
      << own->StyleHintLabel()->Caption();
  EXPECT_FALSE(Open(1, Shared)->StyleHintLabel()->Visible()) << "a simple list";
  // Associated with the outline format: the level comes with it.
  std::unique_ptr<TListForm> plain = Open(3, nullptr);
  EXPECT_FALSE(plain->StyleHintLabel()->Visible()) << "no list";
  plain->ShowStyleTab(true);
  Pick(*plain, Outline);
  TMessageBoxScript::Instance().Begin({idOK});
  plain->ExecuteCommand(lfcAssociate);
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(plain->Associated(), Outline);
  EXPECT_FALSE(plain->StyleHintLabel()->Visible());
  plain->ExecuteCommand(lfcDissociate);
  EXPECT_TRUE(plain->StyleHintLabel()->Visible()) << "dissociated, the outline list is the style's own";
  // No style edited.
  std::unique_ptr<TAutoList> outline = CloneAutoList(*Outline);
  TListForm list(nullptr, T.Doc(), outline.get(), 0, "List", lfdGallery);
  EXPECT_FALSE(list.StyleHintLabel()->Visible());
}

// "Edit highlighted list format" and "Add new list format" run a nested
// dialog on the gallery; OK changes the gallery at once, and Cancel leaves
// it as it was.
TEST_F(ListFormatDialogTest, GalleryFormatsAreEditedAndMadeInANestedDialog) {
  GetListGallery();
  TListForm form(nullptr, T.Doc(), nullptr, 0, "List", lfdGallery | lfdNoneEntry);
  EXPECT_FALSE(form.CommandEnabled(lfcEdit)) << "no highlighted format";
  TAutoList* numbered = GalleryKindLists(lkSimpleNumbered).front();
  int row = -1;
  for (int i = 0; i < form.GalleryBox()->Count(); ++i)
    if (form.GalleryBox()->Items().Objects(i) == numbered) row = i;
  ASSERT_GE(row, 0);
  form.GalleryBox()->SetItemIndex(row);
  form.GalleryBox()->OnSelect(form.GalleryBox());
  EXPECT_TRUE(form.CommandEnabled(lfcEdit));

  auto press = [](TListForm& dialog, uint8_t kind) { SimulateClick(dialog.DlgButtons()->Button(kind), 3, 3); };
  // Cancel: nothing changes.
  TModalDriver cancel;
  cancel.Then([&] {
    TListForm* nested = FindOpenForm<TListForm>();
    ASSERT_NE(nested, &form);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Caption(), "Edit List Format");
    nested->StartEdit()->SetText("9");
    press(*nested, dbkCancel);
  });
  form.ExecuteCommand(lfcEdit);
  EXPECT_TRUE(cancel.Done());
  EXPECT_EQ(numbered->Levels[0].StartNumber, 1);
  EXPECT_FALSE(IsListGalleryCustomized());
  EXPECT_EQ(FindOpenForm<TListForm>(), &form) << "the outer dialog runs again";

  // OK: the highlighted format takes the edited levels, keeps its kind and
  // place, and the gallery is customised.
  TModalDriver ok;
  ok.Then([&] {
    TListForm* nested = FindOpenForm<TListForm>();
    ASSERT_NE(nested, &form);
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(nested->Find<TRadioButton>("BulKindRadBtn")->Visible()) << "the kind is fixed";
    nested->StartEdit()->SetText("3");
    press(*nested, dbkOK);
  });
  form.ExecuteCommand(lfcEdit);
  EXPECT_TRUE(ok.Done());
  EXPECT_EQ(numbered->Levels[0].StartNumber, 3);
  EXPECT_EQ(GalleryKindLists(lkSimpleNumbered).front(), numbered);
  EXPECT_TRUE(IsListGalleryCustomized());
  EXPECT_EQ(form.DlgButtons()->Button(dbkCancel)->Caption(), "Close");

  // A new format starts from the default bulleted list and lands in the
  // gallery as a bulleted list of its own.
  const size_t bulleted = GalleryKindLists(lkSimpleBulleted).size();
  TModalDriver made;
  made.Then([&] {
    TListForm* nested = FindOpenForm<TListForm>();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Caption(), "New List Format");
    ASSERT_NE(nested->Edited(), nullptr);
    nested->Edited()->Levels[0].LevelText = u"*";
    press(*nested, dbkOK);
  });
  form.ExecuteCommand(lfcNew);
  EXPECT_TRUE(made.Done());
  ASSERT_EQ(GalleryKindLists(lkSimpleBulleted).size(), bulleted + 1);
  bool found = false;
  for (TAutoList* list : GalleryKindLists(lkSimpleBulleted)) found = found || list->Levels[0].LevelText == u"*";
  EXPECT_TRUE(found);
  ASSERT_NE(form.HighlightedGalleryList(), nullptr);
  EXPECT_EQ(form.HighlightedGalleryList()->Levels[0].LevelText, u"*");
}

// The gallery's commands, each on a dialog that edits a copy of the default
// numbered list (the gallery list box shows the seven numbered lists):
// what it does to the gallery, the questions it asks and the state the
// commands are left in.
TEST_F(ListFormatDialogTest, EachGalleryCommandChangesTheGalleryAsItSays) {
  using TLists = std::vector<TAutoList*>;
  const auto numbered = [] { return GalleryKindLists(lkSimpleNumbered); };
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    int Highlight;  // index among the numbered lists, -1 none
    int32_t Command;
    std::deque<int32_t> Answers;
    std::function<void(TListForm&, const TLists& before, const std::vector<TShownMessage>& shown)> Check;
  };
  const TCase cases[] = {
      {"set as default",
       nullptr,
       2,
       lfcSetDefault,
       {},
       [&](TListForm& form, const TLists& before, const auto&) {
         EXPECT_EQ(GalleryDefaultList(lkSimpleNumbered), before[2]);
         EXPECT_EQ(GalleryDefaultIndex(lkSimpleNumbered), 2);
         EXPECT_FALSE(form.CommandEnabled(lfcSetDefault)) << "it is the default now";
       }},
      {"move left",
       nullptr,
       2,
       lfcMoveLeft,
       {},
       [&](TListForm& form, const TLists& before, const auto&) {
         EXPECT_EQ(numbered()[1], before[2]);
         EXPECT_EQ(numbered()[2], before[1]);
         EXPECT_EQ(form.HighlightedGalleryList(), before[2]) << "the moved list stays highlighted";
       }},
      {"move right keeps the default on its list",
       [&] { SetGalleryDefault(numbered()[3]); },
       2,
       lfcMoveRight,
       {},
       [&](TListForm&, const TLists& before, const auto&) {
         EXPECT_EQ(numbered()[3], before[2]);
         EXPECT_EQ(GalleryDefaultList(lkSimpleNumbered), before[3]);
         EXPECT_EQ(GalleryDefaultIndex(lkSimpleNumbered), 2);
       }},
      {"deleting the default is refused",
       nullptr,
       0,
       lfcDelete,
       {idOK},
       [&](TListForm&, const TLists& before, const auto& shown) {
         ASSERT_EQ(shown.size(), 1u);
         EXPECT_NE(shown[0].Text.find("default simple numbered list"), std::string::npos) << shown[0].Text;
         EXPECT_EQ(numbered(), before);
       }},
      {"delete, declined",
       nullptr,
       3,
       lfcDelete,
       {idNo},
       [&](TListForm&, const TLists& before, const auto& shown) {
         EXPECT_EQ(shown.size(), 1u);
         EXPECT_EQ(numbered(), before);
       }},
      {"delete before the default",
       [&] { SetGalleryDefault(numbered()[4]); },
       3,
       lfcDelete,
       {idYes},
       [&](TListForm& form, const TLists& before, const auto& shown) {
         EXPECT_EQ(shown.size(), 1u);
         ASSERT_EQ(numbered().size(), 6u);
         const TLists now = numbered();
         EXPECT_EQ(std::find(now.begin(), now.end(), before[3]), now.end());
         EXPECT_EQ(GalleryDefaultList(lkSimpleNumbered), before[4]) << "the same list stays default";
         EXPECT_EQ(form.HighlightedGalleryList(), before[4]) << "the next list is highlighted";
       }},
      {"delete the last",
       nullptr,
       6,
       lfcDelete,
       {idYes},
       [&](TListForm& form, const TLists& before, const auto&) {
         EXPECT_EQ(form.HighlightedGalleryList(), before[5]) << "the one before it is highlighted";
       }},
      {"an equal list added, declined",
       nullptr,
       -1,
       lfcAddToGallery,
       {idNo},
       [&](TListForm& form, const TLists& before, const auto& shown) {
         ASSERT_EQ(shown.size(), 1u);
         EXPECT_NE(shown[0].Text.find("identical formatting"), std::string::npos);
         EXPECT_EQ(numbered(), before);
         EXPECT_EQ(form.HighlightedGalleryList(), before[0]) << "the equal list is shown";
       }},
      {"an equal list added, confirmed",
       nullptr,
       -1,
       lfcAddToGallery,
       {idYes},
       [&](TListForm& form, const TLists& before, const auto&) {
         ASSERT_EQ(numbered().size(), before.size() + 1);
         EXPECT_EQ(form.HighlightedGalleryList(), numbered().back());
         EXPECT_EQ(numbered().back()->Document, ListGalleryDoc()) << "the gallery owns its copy";
         EXPECT_NE(numbered().back(), form.Edited());
       }},
      {"restore the built-in gallery",
       [&] { (void)DeleteGalleryList(numbered()[5]); },
       -1,
       lfcRestoreGallery,
       {idYes},
       [&](TListForm& form, const TLists&, const auto& shown) {
         EXPECT_EQ(shown.size(), 1u);
         EXPECT_EQ(GalleryKindLists(lkSimpleBulleted).size(), 8u);
         EXPECT_EQ(numbered().size(), 7u);
         EXPECT_EQ(GalleryKindLists(lkOutline).size(), 5u);
         EXPECT_FALSE(IsListGalleryCustomized());
         EXPECT_FALSE(form.CommandEnabled(lfcRestoreGallery));
         EXPECT_EQ(form.GalleryBox()->Count(), 7);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeListGallery();
    GeneralOptions.Flags &= ~goListGalleryCustomized;
    for (int kind = 0; kind < 3; ++kind) GalleryDefaultIndex(kind) = 0;
    GetListGallery();
    if (c.Setup) c.Setup();
    const bool customised = IsListGalleryCustomized();
    std::unique_ptr<TAutoList> edited = CloneAutoList(*GalleryDefaultList(lkSimpleNumbered));
    TListForm form(nullptr, T.Doc(), edited.get(), 0, "List", lfdGallery);
    ASSERT_EQ(form.GalleryBox()->Count(), static_cast<int>(numbered().size()));
    const TLists before = numbered();
    if (c.Highlight >= 0) {
      form.GalleryBox()->SetItemIndex(c.Highlight);
      form.GalleryBox()->OnSelect(form.GalleryBox());
      ASSERT_EQ(form.HighlightedGalleryList(), before[static_cast<size_t>(c.Highlight)]);
    }
    ASSERT_TRUE(form.CommandEnabled(c.Command));
    TMessageBoxScript& boxes = TMessageBoxScript::Instance();
    boxes.Begin(c.Answers);
    form.ExecuteCommand(c.Command);
    const std::vector<TShownMessage> shown = boxes.Shown();
    EXPECT_EQ(boxes.Remaining(), 0u);
    boxes.End();
    c.Check(form, before, shown);
    // A change leaves the gallery customised and the dialog's Cancel is
    // "Close"; a refused or declined command changes neither.
    const bool changed =
        numbered() != before || GalleryDefaultList(lkSimpleNumbered) != before[0] || c.Command == lfcRestoreGallery;
    EXPECT_EQ(IsListGalleryCustomized(), changed ? c.Command != lfcRestoreGallery : customised);
    EXPECT_EQ(form.DlgButtons()->Button(dbkCancel)->Caption(), changed ? "Close" : "Cancel");
  }
}

TEST_F(ListFormatDialogTest, TheGalleryCommandsFollowTheHighlightAndRestWithoutTheGallery) {
  GetListGallery();
  TListForm form(nullptr, T.Doc(), nullptr, 0, "List", lfdGallery | lfdNoneEntry);
  // Nothing highlighted, "(None)", then gallery lists.
  struct TState {
    int Row;
    std::vector<int32_t> Enabled;
  } states[] = {
      {-1, {lfcNew}},
      {0, {lfcLoad, lfcNew}},
      {1, {lfcLoad, lfcNew, lfcEdit, lfcDelete, lfcMoveRight}},                // the first bulleted list, the default
      {8, {lfcLoad, lfcNew, lfcEdit, lfcDelete, lfcSetDefault, lfcMoveLeft}},  // the last bulleted list
      {9, {lfcLoad, lfcNew, lfcEdit, lfcDelete, lfcMoveRight}},                // the first numbered list
  };
  const int32_t all[] = {lfcAddToGallery,   lfcLoad,      lfcNew,       lfcEdit,
                         lfcDelete,         lfcMoveLeft,  lfcMoveRight, lfcSetDefault,
                         lfcRestoreGallery, lfcAssociate, lfcDissociate};
  for (const TState& state : states) {
    form.GalleryBox()->SetItemIndex(state.Row);
    form.GalleryBox()->OnSelect(form.GalleryBox());
    for (int32_t id : all)
      EXPECT_EQ(form.CommandEnabled(id),
                std::find(state.Enabled.begin(), state.Enabled.end(), id) != state.Enabled.end())
          << "row " << state.Row << ", command " << id;
  }
  // Running a command that cannot run does nothing.
  form.GalleryBox()->SetItemIndex(1);
  TAutoList* first = GalleryKindLists(lkSimpleBulleted).front();
  form.ExecuteCommand(lfcMoveLeft);
  EXPECT_EQ(GalleryKindLists(lkSimpleBulleted).front(), first);
  EXPECT_FALSE(IsListGalleryCustomized());
  // Without the gallery none of them runs.
  const auto list = Numbered(ntArabic, P0 + u".");
  TListForm plain(nullptr, T.Doc(), list.get(), 0, "List", 0);
  for (int32_t id : all) EXPECT_FALSE(plain.CommandEnabled(id)) << id;
}

class LevelTextEditorTest : public ListFormatDialogTest {
 protected:
  void SetUp() override {
    ListFormatDialogTest::SetUp();
    TShellScript::Instance().Begin();
    List = Numbered(ntArabic, P0 + u".");
    Form = std::make_unique<TListForm>(nullptr, T.Doc(), List.get(), 0, "List", 0);
    Edit = Form->TextEdit();
  }
  void TearDown() override {
    Form.reset();
    TShellScript::Instance().End();
    ListFormatDialogTest::TearDown();
  }
  static size_t Beeps() {
    const auto& r = TShellScript::Instance().Requests();
    return static_cast<size_t>(
        std::count_if(r.begin(), r.end(), [](const TShellRequest& q) { return q.Action == TShellAction::saBeep; }));
  }
  std::unique_ptr<TAutoList> List;
  std::unique_ptr<TListForm> Form;
  TLevelTextEdit* Edit = nullptr;
};

TEST_F(LevelTextEditorTest, APlaceholderOrAnEmojiIsOneCellForTheCaretAndBackspace) {
  ASSERT_EQ(Edit->CellCount(), 2);
  EXPECT_EQ(Edit->Caret(), 0) << "the caret starts before the level's own number";
  SimulateKey(Edit, VK_END);
  SimulateText(Edit, u"\U0001F600");
  EXPECT_EQ(Edit->CellCount(), 3);
  EXPECT_EQ(Edit->Caret(), 3);
  EXPECT_EQ(Form->Edited()->Levels[0].LevelText, P0 + u".\U0001F600");
  SimulateKey(Edit, VK_LEFT);
  EXPECT_EQ(Edit->Caret(), 2);
  SimulateKey(Edit, VK_DELETE);
  EXPECT_EQ(Form->Edited()->Levels[0].LevelText, P0 + u".") << "the pair goes as one";
  SimulateKey(Edit, VK_HOME);
  SimulateKey(Edit, VK_RIGHT);
  SimulateKey(Edit, VK_BACK);
  EXPECT_EQ(Form->Edited()->Levels[0].LevelText, u".");
  // Its own number gone, the level shows no number.
  EXPECT_EQ(Form->Edited()->Levels[0].NumberType, ntNone);
  EXPECT_FALSE(Form->StartEdit()->Enabled());
  EXPECT_EQ(Beeps(), 0u);
  // At the ends: a beep and no change.
  SimulateKey(Edit, VK_HOME);
  SimulateKey(Edit, VK_BACK);
  SimulateKey(Edit, VK_END);
  SimulateKey(Edit, VK_DELETE);
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(Form->Edited()->Levels[0].LevelText, u".");
  // The level's number comes back through the insert box: a number again.
  Form->InsertLevelNumber(0);
  EXPECT_EQ(Form->Edited()->Levels[0].NumberType, ntArabic);
  EXPECT_EQ(Form->Edited()->Levels[0].LevelText, u"." + P0);
}

TEST_F(LevelTextEditorTest, TheLimitIs255CellsTypedOrPasted) {
  SimulateKey(Edit, VK_END);
  Clipboard().SetAsText(std::u16string(300, u'x'));
  SimulateKey(Edit, 'V', ssCtrl);
  EXPECT_EQ(Edit->CellCount(), kMaxLevelTextCells);
  EXPECT_EQ(Beeps(), 0u);
  SimulateText(Edit, u"y");
  EXPECT_EQ(Beeps(), 1u) << "a 256th character beeps";
  EXPECT_EQ(Edit->CellCount(), kMaxLevelTextCells);
  EXPECT_EQ(Form->Edited()->Levels[0].LevelText.size(), 255u);
  // Two pasted lines give the first.
  SimulateKey(Edit, VK_HOME);
  for (int i = 0; i < 260; ++i) SimulateKey(Edit, VK_DELETE);
  Clipboard().SetAsText(u"one\r\ntwo");
  SimulateKey(Edit, VK_INSERT, ssShift);
  EXPECT_EQ(Edit->LevelText(), u"one");
  EXPECT_GE(Edit->VisibleCells(), 1);
  EXPECT_LE(Edit->CellAtX(0), 1);
  EXPECT_EQ(Edit->CellAtX(10000), 3);
}

}  // namespace
