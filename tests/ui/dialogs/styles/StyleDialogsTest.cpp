// The Style, Edit Style and Import Styles dialogs: validation, what the
// Style dialog hands back, hot keys that move only when the change is
// applied, and the import sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/TreeView.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HotKeyHolders.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "document/files/templates/DocumentTemplates.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/styles/EditStyleDialog.h"
#include "ui/dialogs/styles/ImportStylesDialog.h"
#include "ui/dialogs/styles/StyleListDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"

namespace {

// TFakeHolders knows the first three keys. kOtherStyleKey belongs to the Keyed style of the
// fixture's document, and kFreeKey has no holder at all.
constexpr uint32_t kReservedKey = 0x7004, kCommandKey = 0x4204, kPaletteKey = 0x4304, kOtherStyleKey = 0x4404,
                   kFreeKey = 0x4504;

// Turns a key into its decimal value, so the expected messages do not depend on real key names:
// 0x7004 becomes "Key28676".
class TKeyNames : public NullHotKeyService {
 public:
  std::string HotKeyToText(uint32_t key) override { return "Key" + std::to_string(key); }
};

// A reserved key, a key of the "Bold" command and one of a palette item;
// what was released.
class TFakeHolders : public THotKeyHolders {
 public:
  // For an unlisted key only Key is filled in and Kind keeps its default. That covers the free key
  // and also the key of another style, which the dialog has to find in the style list by itself.
  THotKeyHolder Find(uint32_t key) override {
    THotKeyHolder h;
    h.Key = key;
    if (key == kReservedKey) h.Kind = THotKeyHolderKind::Reserved;
    if (key == kCommandKey) {
      h.Kind = THotKeyHolderKind::Command;
      h.Caption = "Bold";
      h.Id = 12120;
    }
    if (key == kPaletteKey) {
      h.Kind = THotKeyHolderKind::PaletteItem;
      h.Caption = "Format Palette item (Red)";
    }
    return h;
  }
  // Only records the key, so a test can check which keys were taken from their holders and at what
  // moment.
  void Release(const THotKeyHolder& holder) override { Released.push_back(holder.Key); }
  std::vector<uint32_t> Released;
};

// Gives each test a document with three known styles and replaces the hot key services. The two
// fakes are declared before the seams that point to them, because members are destroyed in reverse
// order and the fakes must outlive the seams.
struct StyleDialogs : ::testing::Test {
  TKeyNames Names;
  TFakeHolders Holders;
  TScopedSeam<THotKeyService> KeyNames{SetHotKeyService, GetHotKeyService, &Names};
  TScopedSeam<THotKeyHolders> KeyHolders{SetHotKeyHolders, GetHotKeyHolders, &Holders};
  // Copied when the fixture is built and written back in TearDown, because some tests change the
  // style list view flag in the global options.
  uint32_t Flags = GeneralOptions.Flags;
  TTestDoc Doc{"one\ntwo"};
  // Indexes of the two added styles in the document's style list, valid once SetUp has run.
  int32_t Body = -1, Keyed = -1;

  // InitDefault puts Normal at index 0. Body is then based on it, and Keyed is given
  // kOtherStyleKey so that there is a conflict between two styles to test.
  void SetUp() override {
    TStyleList& styles = *DocFormats(Doc.Doc()).Styles;
    styles.InitDefault();
    Body = styles.AddStyle();
    styles.Style(Body)->InternalName = styles.Style(Body)->DisplayName = u"Body";
    styles.Style(Body)->BasedOn = 0;
    Keyed = styles.AddStyle();
    styles.Style(Keyed)->InternalName = styles.Style(Keyed)->DisplayName = u"Keyed";
    styles.Style(Keyed)->Shortcut = static_cast<int32_t>(kOtherStyleKey);
  }
  void TearDown() override { GeneralOptions.Flags = Flags; }

  const std::vector<TShownMessage>& Shown() { return TMessageBoxScript::Instance().Shown(); }
};

}  // namespace

TEST_F(StyleDialogs, EditStyleValidatesNameAndHotKeyOnOk) {
  struct TCase {
    const char* Name;
    std::string Text;
    uint32_t Key;
    int32_t Answer;  // 0: no question
    std::string Message;
    // Whether OK is accepted: the modal result then stays mrOk, otherwise it falls back to mrNone.
    bool Closes;
    // The keys that must be released once the recorded moves are applied.
    std::vector<uint32_t> Moves;
  };
  // One character too many; dropping the first one with substr(1) gives the longest accepted name,
  // 255 characters.
  const std::string longName(256, 'x');
  // The keys show up in decimal: 0x4404 is 17412 and 0x4204 is 16900. The two Yes cases have an
  // answer but no message text, so for them only the number of boxes is checked.
  const TCase cases[] = {
      {"blank", "", 0, idOK, "This value cannot be blank.", false, {}},
      {"256 characters", longName, 0, idOK, "Style name cannot be longer than 255 characters.", false, {}},
      {"255 characters", longName.substr(1), 0, 0, "", true, {}},
      {"a duplicate, case ignored", "keyed", 0, idOK, "Style \"keyed\" is already present in the style list.", false,
       {}},
      {"a reserved key", "Mine", kReservedKey, idOK,
       "The \"Key28676\" hot key is reserved. Please choose another hot key.", false, {}},
      {"another style's key", "Mine", kOtherStyleKey, idOK,
       "The \"Key17412\" hot key is already assigned to style \"Keyed\".", false, {}},
      {"a command's key, No", "Mine", kCommandKey, idNo,
       "The \"Key16900\" hot key is already assigned to the \"Bold\" command.\rWould you like to reassign this hot "
       "key to style \"Mine\"?",
       false, {}},
      {"a command's key, Yes", "Mine", kCommandKey, idYes, "", true, {kCommandKey}},
      {"a palette item's key, Yes", "Mine", kPaletteKey, idYes, "", true, {kPaletteKey}},
      {"a free key", "Mine", kFreeKey, 0, "", true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Restarts the script for each case, so that Shown() holds the boxes of this case only.
    TMessageBoxScript::Instance().Begin();
    TStyleList& styles = *DocFormats(Doc.Doc()).Styles;
    // The form edits this copy and not the style in the list, so every case starts from an
    // unchanged Body. It is declared before the form, which refers to it, and so outlives it.
    std::unique_ptr<TStyle> copy(styles.NewStyle(styles.Style(Body)));
    TStyleHotKeyMoves moves;
    TEditStyleForm d(nullptr, *copy, false, &moves);
    d.NameEdt()->SetText(c.Text);
    d.HotKeyBox()->SetHotKey(c.Key);
    // Leaving the key box takes the key into the style.
    d.HotKeyExit();
    // An answer is queued only where a box is expected.
    if (c.Answer) TMessageBoxScript::Instance().Push(c.Answer);
    // The result a click on OK would bring is set by hand, as no modal loop is running. Validation
    // either leaves it alone or resets it to mrNone.
    d.SetModalResult(mrOk);
    d.DlgButtonClick(&d);
    EXPECT_EQ(d.ModalResult(), c.Closes ? mrOk : mrNone);
    if (c.Message.empty()) {
      // An accepted reassignment still asks exactly one question, while the cases without an
      // answer must show no box.
      EXPECT_EQ(Shown().size(), c.Answer ? 1u : 0u);
    } else {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(Shown()[0].Text, c.Message);
    }
    if (c.Closes) {
      EXPECT_EQ(copy->Shortcut, static_cast<int32_t>(c.Key));
      EXPECT_EQ(copy->InternalName, Utf8ToUtf16(c.Text));
    } else if (c.Key != 0) {
      // The key box and the style go back to the key the style had.
      EXPECT_EQ(d.HotKeyBox()->HotKey(), 0u);
      EXPECT_EQ(copy->Shortcut, 0);
      EXPECT_EQ(d.DescLbl()->Caption().find("Hot key"), std::string::npos);
    }
    // Nothing is taken from its holder before the change is applied.
    EXPECT_TRUE(Holders.Released.empty());
    // Applied after refused cases as well: a reserved key or an answer of No must not have left a
    // move behind.
    moves.Apply();
    EXPECT_EQ(Holders.Released, c.Moves);
    Holders.Released.clear();
    TMessageBoxScript::Instance().End();
  }
}

TEST_F(StyleDialogs, EditStyleKeepsNormalsNameAndBaseAndOffersNoLoopOfBases) {
  TStyleList& styles = *DocFormats(Doc.Doc()).Styles;
  std::unique_ptr<TStyle> normal(styles.NewStyle(styles.Style(0)));
  // The copy of style 0 is still recognised as Normal, so its name and base are locked.
  TEditStyleForm n(nullptr, *normal, false, nullptr);
  EXPECT_FALSE(n.NameEdt()->Enabled());
  EXPECT_FALSE(n.BasedOnCmbBx()->Enabled());
  EXPECT_EQ(n.Caption(), "Edit Style");
  // Without a list format dialog the button says why it is off.
  EXPECT_FALSE(n.ListBtn()->Enabled());
  EXPECT_EQ(n.ListBtn()->Hint, "The list format dialog is not part of this version.");

  // Body's base list holds neither Body nor what is based on it.
  const int32_t child = styles.AddStyle();
  styles.Style(child)->InternalName = styles.Style(child)->DisplayName = u"Child";
  styles.Style(child)->BasedOn = Body;
  std::unique_ptr<TStyle> body(styles.NewStyle(styles.Style(Body)));
  // The third argument marks the style as new, which shows in the caption.
  TEditStyleForm b(nullptr, *body, true, nullptr);
  EXPECT_EQ(b.Caption(), "New Style");
  const TStringList& bases = b.BasedOnCmbBx()->Items();
  EXPECT_EQ(bases[0], "(None)");
  // Row 0 is "(None)", so a real style can be found at 1 or later; a negative index means not
  // found.
  EXPECT_GE(bases.IndexOf("Normal"), 1);
  EXPECT_LT(bases.IndexOf("Body"), 0);
  EXPECT_LT(bases.IndexOf("Child"), 0);
  EXPECT_EQ(b.BasedOnCmbBx()->Items()[b.BasedOnCmbBx()->ItemIndex()], "Normal");
  // Renaming renames the style's own entry of the next-style list.
  b.NameEdt()->SetText("Renamed");
  EXPECT_GE(b.NextCmbBx()->Items().IndexOf("Renamed"), 0);
  EXPECT_LT(b.NextCmbBx()->Items().IndexOf("Body"), 0);
}

TEST_F(StyleDialogs, NewThenCancelLeavesNoStyleAndOkWithoutChangesHandsBackAnEmptyList) {
  // Also the index a newly added style would get, which is used below to look for a leftover node.
  const int32_t count = DocFormats(Doc.Doc()).Styles->Count();
  TStyleHotKeyMoves moves;
  TModalDriver driver;
  // The steps run in the order queued, one for each stage of the nested dialogs: the list, the
  // edit form opened by NewClick, then the list again.
  driver.Then([&] { FindOpenForm<TEditStyleListForm>()->NewClick(); });
  driver.Then([&] {
    ASSERT_NE(FindOpenForm<TEditStyleForm>(), nullptr);
    EXPECT_EQ(FindOpenForm<TEditStyleForm>()->NameEdt()->Text(), "Style 1");
    SimulateClick(FindOpenForm<TEditStyleForm>()->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  driver.Then([&] {
    TEditStyleListForm* d = FindOpenForm<TEditStyleListForm>();
    ASSERT_NE(d, nullptr);
    // A style added by New would sit at index count, so the missing node shows that Cancel took it
    // out again.
    EXPECT_EQ(d->Tree()->Root().FindNode(count), nullptr);
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  std::unique_ptr<TFormatStyleListInfo> info(ExecuteStyleListDialog(Doc.Doc(), moves));
  ASSERT_NE(info, nullptr);
  // The style list is owned apart from the info record, so it needs its own pointer to be freed.
  std::unique_ptr<TStyleList> owned(info->Styles);
  // The list handed back holds the changes only. After a cancelled New there are none, although
  // the document itself still has its styles.
  EXPECT_EQ(info->Styles->Count(), 0);
  EXPECT_TRUE(info->Names.empty());
  EXPECT_EQ(info->StyleToApply, NoStyle);
  EXPECT_EQ(DocFormats(Doc.Doc()).Styles->Count(), count);
}

TEST_F(StyleDialogs, ApplyHandsBackTheCurrentStyleAndANewStyleIsMarked) {
  TStyleHotKeyMoves moves;
  TModalDriver driver;
  driver.Then([&] {
    TEditStyleListForm* d = FindOpenForm<TEditStyleListForm>();
    d->NewClick();
  });
  driver.Then([&] {
    TEditStyleForm* e = FindOpenForm<TEditStyleForm>();
    e->NameEdt()->SetText("Quote");
    SimulateClick(e->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] {
    TEditStyleListForm* d = FindOpenForm<TEditStyleListForm>();
    // The dialog works on its own list, so the document's count is unchanged and equals the index
    // of the one style added at the end.
    EXPECT_EQ(d->Current(), DocFormats(Doc.Doc()).Styles->Count());
    EXPECT_TRUE(d->EditBtn()->Enabled());
    SimulateClick(d->DlgButtons()->Button(dbkApply), 3, 3);
  });
  std::unique_ptr<TFormatStyleListInfo> info(ExecuteStyleListDialog(Doc.Doc(), moves));
  ASSERT_NE(info, nullptr);
  std::unique_ptr<TStyleList> owned(info->Styles);
  // Looked up by name, because the list handed back need not number its styles as the dialog did.
  const int32_t quote = info->Styles->FindByInternalName(u"Quote");
  ASSERT_GE(quote, 0);
  EXPECT_EQ(info->Styles->Style(quote)->BasedOn, 0);
  EXPECT_EQ(info->StyleToApply, quote);
  // Names lists the styles that were added or edited, here only the new one.
  EXPECT_EQ(info->Names, std::vector<std::u16string>{u"Quote"});
}

TEST_F(StyleDialogs, AKeyTakenFromACommandMovesOnlyWhenTheChangeIsApplied) {
  // The cancelled run has to come first. The applied run gives Body the key and fills Released,
  // which is not cleared between the passes.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "applied");
    TMessageBoxScript::Instance().Begin();
    TModalDriver driver;
    driver.Then([&] {
      TEditStyleListForm* d = FindOpenForm<TEditStyleListForm>();
      d->SetCurrent(Body);
      // Opens the edit form modally from within this step; the next step takes over there.
      d->ModifyClick();
    });
    driver.Then([&] {
      TEditStyleForm* e = FindOpenForm<TEditStyleForm>();
      e->HotKeyBox()->SetHotKey(kCommandKey);
      // Answers the question about taking the key from "Bold", which the OK click on the next line
      // brings up.
      TMessageBoxScript::Instance().Push(idYes);
      SimulateClick(e->DlgButtons()->Button(dbkOK), 3, 3);
    });
    driver.Then([&] {
      TEditStyleListForm* d = FindOpenForm<TEditStyleListForm>();
      SimulateClick(d->DlgButtons()->Button(cancel ? dbkCancel : dbkOK), 3, 3);
    });
    // Unlike ExecuteStyleListDialog, this call also applies the result to the document, so the key
    // moves and the shortcut changes inside it. It returns false on Cancel.
    EXPECT_EQ(RunStyleListDialog(Doc.Doc()), !cancel);
    EXPECT_EQ(Shown().size(), 1u);
    // The question was answered with Yes in both runs, yet the command loses its key only in the
    // run that ended with OK.
    EXPECT_EQ(Holders.Released, cancel ? std::vector<uint32_t>{} : std::vector<uint32_t>{kCommandKey});
    EXPECT_EQ(DocFormats(Doc.Doc()).Styles->Style(Body)->Shortcut, cancel ? 0 : static_cast<int32_t>(kCommandKey));
    TMessageBoxScript::Instance().End();
  }
}

TEST_F(StyleDialogs, TheViewChoicePersistsAndExpandedNodesAreRememberedByName) {
  TStyleList& styles = *DocFormats(Doc.Doc()).Styles;
  const int32_t child = styles.AddStyle();
  styles.Style(child)->InternalName = styles.Style(child)->DisplayName = u"Child";
  styles.Style(child)->BasedOn = Body;
  std::unique_ptr<TFormatStyleListInfo> info(NewStyleListInfo(Doc.Doc()));
  std::unique_ptr<TStyleList> owned(info->Styles);
  TStyleHotKeyMoves moves;
  // The view choice is a global option, so it is cleared to make the dialog start as a tree.
  GeneralOptions.Flags &= ~gfStyleListView;
  TEditStyleListForm d(nullptr, *info, child, moves);
  // The current style's ancestors are open.
  EXPECT_EQ(d.ExpandedNames(), (std::vector<std::u16string>{u"Normal", u"Body"}));
  TTreeNode* body = d.Tree()->Root().FindNode(Body);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Parent->Data, 0);
  d.ViewClick(true);
  EXPECT_TRUE(GeneralOptions.Flags & gfStyleListView);
  // In the list view the nodes hang directly under the root, whatever style they are based on.
  EXPECT_EQ(d.Tree()->Root().FindNode(Body)->Parent, &d.Tree()->Root());
  d.ViewClick(false);
  // The re-based style keeps its place under the new base after the rebuild.
  EXPECT_TRUE(d.DropStyle(child, Keyed));
  EXPECT_EQ(d.Tree()->Root().FindNode(child)->Parent->Data, Keyed);
  // Keyed cannot be based on its own child.
  EXPECT_FALSE(d.DropStyle(Keyed, child));
}

namespace {

// Where the link with the id shows, in the box's coordinates.
TPoint LinkPoint(THyperBox* box, int32_t id) {
  // Finds the line that holds the link's start and adds up the character widths until it reaches a
  // character after the start that has a width. Characters of zero width are passed over, as they
  // leave nothing to click on.
  for (const auto& link : box->Links()) {
    if (link.Id1 != id) continue;
    for (size_t li = 0; li < box->Lines().size(); ++li) {
      const THBLine& line = box->Lines()[li];
      // StartIndex counts from 1 and line.Start from 0, hence the subtraction. With StartIndex 11,
      // a line that starts at 10 holds the link.
      if (link.StartIndex - 1 < line.Start || link.StartIndex - 1 >= line.Start + line.Length) continue;
      // Starts at the line's left edge, shifted by the horizontal scroll offset.
      int32_t x = box->LineStartX(line) + box->HOffset;
      for (int32_t k = 0; k < line.Length; ++k) {
        const int32_t w = line.Widths[static_cast<size_t>(k)];
        // The point is the middle of that character: with x at 100 and a width of 8 it is 104.
        // Vertically it lies 4 pixels below the top of the line, counted from the first visible
        // line.
        if (line.Start + k > link.StartIndex - 1 && w > 0)
          return {x + w / 2, box->TopMargin() + (static_cast<int32_t>(li) - box->TopLine()) * box->GetLineHeight() + 4};
        x += w;
      }
    }
  }
  // Marks the test as failed but does not stop it, so the caller goes on with a default point.
  ADD_FAILURE() << "no link " << id;
  return {};
}

// Drags with the left button from one link to another. Both points are measured before the button
// goes down, so a change of layout during the drag cannot shift them. The first move covers 20
// pixels up or down towards the target, so the box sees movement with the button held before the
// pointer arrives.
void Drag(THyperBox* box, int32_t from, int32_t to) {
  const TPoint a = LinkPoint(box, from), b = LinkPoint(box, to);
  SimulateMouseDown(box, TMouseButton::mbLeft, a.X, a.Y);
  SimulateMouseMove(box, a.X, a.Y + (b.Y > a.Y ? 1 : -1) * 20);
  SimulateMouseMove(box, b.X, b.Y);
  SimulateMouseUp(box, TMouseButton::mbLeft, b.X, b.Y);
}

}  // namespace

TEST_F(StyleDialogs, DraggingAStyleOntoAnotherInTheTreeBasesItThere) {
  TStyleList& styles = *DocFormats(Doc.Doc()).Styles;
  const int32_t child = styles.AddStyle();
  styles.Style(child)->InternalName = styles.Style(child)->DisplayName = u"Child";
  styles.Style(child)->BasedOn = Body;
  std::unique_ptr<TFormatStyleListInfo> info(NewStyleListInfo(Doc.Doc()));
  std::unique_ptr<TStyleList> owned(info->Styles);
  TStyleHotKeyMoves moves;
  GeneralOptions.Flags &= ~gfStyleListView;
  TEditStyleListForm d(nullptr, *info, child, moves);
  // Shown without a modal loop, so the test itself can send mouse input to the box.
  d.Show();
  THyperBox* box = d.Tree()->Box();
  // Onto its own descendant: refused.
  Drag(box, Body, child);
  // The refused drop leaves Body based on Normal and records no changed style.
  EXPECT_EQ(info->Styles->Style(Body)->BasedOn, 0);
  EXPECT_TRUE(info->Names.empty());
  Drag(box, child, Keyed);
  EXPECT_EQ(info->Styles->Style(child)->BasedOn, Keyed);
  EXPECT_EQ(d.Tree()->Root().FindNode(child)->Parent->Data, Keyed);
  EXPECT_EQ(info->Names, std::vector<std::u16string>{u"Child"});
  d.Hide();
}

// Fills the templates folder with small files whose names matter more than their content. None of
// them is a real document, so they serve to test the listing and, with Broken.doc, a source that
// fails to load.
struct ImportStyles : TFolderFixture {
  std::string Folder;
  const std::vector<TShownMessage>& Shown() { return TMessageBoxScript::Instance().Shown(); }
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    Folder = GetTemplatesFolder();
    std::filesystem::create_directories(Folder + "sub");
    // Mixed-case extensions and a subfolder must be found, while the pdf must be filtered out.
    for (const char* name : {"Mine.rtf", "Upper.DOCX", "sub/Notes.Txt", "skip.pdf", "Broken.doc"})
      WriteFileBytes(Folder + name, "not a document");
    // The last source is shared between tests and handed out by reference, so it is emptied before
    // and after each of them.
    LastImportStylesSource().clear();
  }
  void TearDown() override {
    LastImportStylesSource().clear();
    TFolderFixture::TearDown();
  }
};

TEST_F(ImportStyles, SourcesMatchExtensionsInAnyCaseAndNeverTheEditedDocument) {
  TTestDoc target{"x"};
  // Makes Mine.rtf the document being edited, which takes it out of the expected list.
  DocFiles(target.Doc()).FilePath = Folder + "Mine.rtf";
  // Of the five files written by SetUp, skip.pdf drops out for its extension and Mine.rtf as the
  // edited document. Normal.rtf and Plain.rtf are in the templates folder as well, and the file in
  // the subfolder comes last.
  const std::vector<std::string> expected{Folder + "Broken.doc", Folder + "Normal.rtf", Folder + "Plain.rtf",
                                          Folder + "Upper.DOCX", Folder + "sub/Notes.Txt"};
  EXPECT_EQ(ImportStyleSources(&target.Doc()), expected);
}

TEST_F(ImportStyles, OkWantsACheckedStyleAndTheLastSourceIsPreselected) {
  TTestDoc target{"x"};
  TImportStylesInfo info;
  // Has to be set before the form is built, because the source is already selected when the form
  // is first looked at.
  LastImportStylesSource() = Folder + "Normal.rtf";
  {
    TImportStylesForm d(nullptr, &target.Doc(), info);
    const int normal = d.DocLstBx()->Items().IndexOf("Template \"Normal.rtf\"");
    ASSERT_GE(normal, 0);
    EXPECT_EQ(d.DocLstBx()->ItemIndex(), normal);
    ASSERT_GT(d.StyleLstBx()->Count(), 0);
    d.SetModalResult(mrOk);
    // No style is ticked yet, so OK must show one box and leave the dialog open.
    TMessageBoxScript::Instance().Push(idOK);
    d.DlgButtonClick(&d);
    EXPECT_EQ(d.ModalResult(), mrNone);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Text, "Please select the styles to be imported.");
    // A source that does not load leaves the list usable.
    const int broken = d.DocLstBx()->Items().IndexOf("Template \"Broken.doc\"");
    ASSERT_GE(broken, 0);
    // Answers for the boxes a failed load may show; how many of them are used is not checked.
    for (int i = 0; i < 4; ++i) TMessageBoxScript::Instance().Push(idOK);
    d.SelectSource(broken);
    d.SelectSource(normal);
    ASSERT_GT(d.StyleLstBx()->Count(), 0);
    const std::string first = d.StyleLstBx()->Items()[0];
    d.StyleLstBx()->SetChecked(0, true);
    d.SetModalResult(mrOk);
    d.DlgButtonClick(&d);
    EXPECT_EQ(d.ModalResult(), mrOk);
    // OK fills the caller's record: Queue holds indexes into the style list in Source, so the
    // ticked row is compared by the name found there.
    ASSERT_EQ(info.Queue.size(), 1u);
    ASSERT_NE(info.Source, nullptr);
    EXPECT_EQ(Utf16ToUtf8(info.Source->Style(info.Queue[0])->DisplayName), first);
    // TakeSource hands the loaded list to the test, which has to free it.
    FreeImportSource(d.TakeSource());
  }
  // Normal.rtf was selected last, so it is remembered; the detour to the broken file leaves no
  // trace.
  EXPECT_EQ(LastImportStylesSource(), Folder + "Normal.rtf");
}


