// Word completion in the running program: words typed before are offered
// in the pop-up under the caret after three letters, Enter completes, Esc
// closes, and the collected words are in the spelling folder's ".cache"
// after exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/WordListServices.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/TextCase.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/completion/CompletionSuggestions.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/spelling/SpellWords.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/proofing/completion/WordCompletionPopup.h"
#include "ui/proofing/overused/OverusedWordsForm.h"

namespace wordcompletiontest {

namespace fs = std::filesystem;

namespace {

// An English dictionary with the words of the scenarios and an English
// document "Start." to type in.
std::string DayDocument(const TTempFolders& tmp) {
  InstallEnglishDictionary(tmp, "6\na\nwonderful\nday\nnight\nstart\nwonder\n");
  const std::string path = tmp.Path("documents/day.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 Start."}));
  return path;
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
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    std::u16string text;
    DocText(doc).GetRangeText(*DocSelection(doc).Selection->GetItem(i), 0, text);
    out += (i ? "|" : "") + Utf16ToUtf8(text);
  }
  return out;
}

// The client point of a caret position in the document window.
bool PointOver(TDocForm& form, int32_t par, int32_t offset, TPoint& point) {
  for (int32_t y = 0; y < form.ClientHeight(); y += 2)
    for (int32_t x = 0; x < form.ClientWidth(); x += 2) {
      TDocHitInfo hit;
      form.HitTest(x, y, hit);
      if (!hit.BesideLine && hit.InLineHeight && hit.Caret.Pos.Par == par && hit.Caret.Pos.Offset == offset) {
        point = TPoint{x, y};
        return true;
      }
    }
  return false;
}

}  // namespace

TEST(WordCompletion, AWordTypedBeforeIsOfferedAndEnterCompletesIt) {
  TTempFolders tmp;
  const std::string path = DayDocument(tmp);
  const std::string typed = "Start. A wonderful day, a wonderful night. wonderful";
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    EditOptions.Flags |= efVizavErizOn;
    kdr.Idle();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 6), 0, 0}, 4);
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
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));  // File, Save
    EXPECT_FALSE(DocState(doc).IsModifiedOrNew());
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

// The word-completion options' "longer by" box holds whole characters: it
// shows the setting (2 at first) and a typed 5 is kept as 5.
TEST(WordCompletion, TheLengthBoxOfTheOptionsHoldsWholeCharacters) {
  TTempFolders tmp;
  const std::string path = DayDocument(tmp);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    EditOptions.Flags |= efVizavErizOn;
    kdr.Idle();
    TModalDriver driver;
    std::string shown;
    driver.Then([&] {
      TStrLstEditForm* form = FindOpenForm<TStrLstEditForm>();
      ASSERT_NE(form, nullptr);
      TUpDownEdit* length = nullptr;
      for (int i = 0; i < form->ControlCount() && !length; ++i) length = dynamic_cast<TUpDownEdit*>(form->Controls(i));
      ASSERT_NE(length, nullptr);
      shown = length->Text();
      length->SetText("5");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    kdr.Command(cmdVizavErizOptions);
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_EQ(shown, "2");
    EXPECT_EQ(EditOptions.VizavErizSuggAddedLength, 5);
  }));
}

TEST(WordCompletion, TheListStandsUnderTheWordInAViewScrolledSideways) {
  TTempFolders tmp;
  const std::string path = DayDocument(tmp);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    EditOptions.Flags |= efVizavErizOn;
    // Zoomed in until the page is wider than the window.
    for (int i = 0; i < 12 && DocZoom(doc).Zoom < 400; ++i) kdr.Command(cmdZoomIn);
    kdr.Idle();
    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" A wonderful day, a wonderful night. One wonde");
    kdr.Idle();
    ASSERT_GT(DocView(doc).ViewOrigin.X, 0) << "the view did not scroll sideways";
    ASSERT_TRUE(CompletionListShown());
    // The pop-up's left edge is at the typed word's first letter.
    const std::string text = kdr.DocText(doc);
    const int32_t start = static_cast<int32_t>(text.rfind("wonde"));
    TPoint p;
    ASSERT_TRUE(PointOver(*form, 0, start, p));
    // A hit gives the word's start from the middle of the space before it
    // to the middle of its first letter; the word's edge lies between (the
    // list's frame may stand a little to the left of its text).
    TPoint q;
    ASSERT_TRUE(PointOver(*form, 0, start + 1, q));
    const int32_t wordX = form->ClientToScreen(p).X, nextX = form->ClientToScreen(q).X;
    const TRect list = CompletionListBounds();
    EXPECT_GE(list.Left, wordX - 16) << "list at " << list.Left << ", word at " << wordX;
    EXPECT_LE(list.Left, nextX) << "list at " << list.Left << ", word at " << wordX;
    EXPECT_GE(list.Left, form->ClientToScreen(TPoint{0, 0}).X);
  }));
}

TEST(WordCompletion, AClickElsewhereInTheDocumentPutsTheListAway) {
  TTempFolders tmp;
  const std::string path = DayDocument(tmp);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    EditOptions.Flags |= efVizavErizOn;
    kdr.Idle();
    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" A wonderful day, a wonde");
    ASSERT_TRUE(CompletionListShown());
    TPoint p;
    ASSERT_TRUE(PointOver(*form, 0, 2, p));
    kdr.ClickDocument(p.X, p.Y);
    kdr.Idle();
    EXPECT_FALSE(CompletionListShown());
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 2);
    // Enter is an ordinary Enter again: it splits the paragraph at the
    // click and completes nothing.
    kdr.Key(VK_RETURN, 0);
    EXPECT_EQ(kdr.DocText(doc), "St\r\nart. A wonderful day, a wonde");
  }));
}

// The pop-up's window goes with the document window: kept to the program's
// exit, it was freed after the toolkit had gone (a crash at exit).
TEST(WordCompletion, ClosingTheDocumentWindowLetsThePopUpsWindowGo) {
  TTempFolders tmp;
  const std::string path = DayDocument(tmp);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    EditOptions.Flags |= efVizavErizOn;
    kdr.Idle();
    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" A wonderful day, a wonde");
    ASSERT_TRUE(CompletionListShown());
    kdr.Key(VK_ESCAPE, 0);
    EXPECT_TRUE(CompletionListWindowExists()) << "kept hidden for the next word";
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    ASSERT_TRUE(kdr.ClickMenu(cmdCloseActive));
    kdr.Idle();
    EXPECT_EQ(kdr.ActiveWindow(), nullptr);
    EXPECT_FALSE(CompletionListWindowExists());
  }));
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
    TOverusedWordsForm* form = FindOpenForm<TOverusedWordsForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // The number boxes show whole words, as stored.
    EXPECT_EQ(FormPart<TUpDownEdit>(form, "DistEdt")->Text(), "15");
    EXPECT_EQ(FormPart<TUpDownEdit>(form, "SentEdt")->Text(), "25");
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
    EXPECT_FALSE(DocSelection(doc).HasSelection());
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
    // A typed distance is that many words.
    TUpDownEdit* distance = FormPart<TUpDownEdit>(form, "DistEdt");
    distance->SetText("4");
    EXPECT_TRUE(distance->Validate());
    EXPECT_EQ(distance->Value(), 4);
    SimulateClick(FormPart<TButton>(form, "CloseBtn"), 3, 3);
    EXPECT_FALSE(form->Visible());
  }));
}

namespace {

// The panel's Frequencies tab for the active document.
TOverusedWordsForm* ShowFrequencies(TKdrSession& kdr) {
  kdr.Idle();
  if (!kdr.ClickMenu(cmdOverusedWords)) return nullptr;
  TOverusedWordsForm* form = FindOpenForm<TOverusedWordsForm>();
  if (!form) return nullptr;
  SimulateClick(FormPart<TRadioButton>(form, "FreqTabBtn"), 3, 3);
  kdr.Idle();
  return form;
}

// Edits the unwanted words through the panel's button: the word typed and
// added, or deleted, then OK.
void EditUnwanted(TKdrSession& kdr, TOverusedWordsForm* form, const std::string& word, bool add) {
  TModalDriver driver;
  bool ran = false;
  std::function<void()> step = [&] {
    TStrLstEditForm* dialog = FindOpenForm<TStrLstEditForm>();
    if (!dialog) return driver.Then(step);
    ran = true;
    EXPECT_EQ(dialog->Caption().rfind("Unwanted words: ", 0), 0u) << dialog->Caption();
    EXPECT_EQ(dialog->MainLbl()->Caption(), "&Unwanted words && phrases:");
    dialog->StrEdt()->SetText(word);
    SimulateClick(add ? dialog->AddBtn() : dialog->DeleteBtn(), 3, 3);
    dialog->StrEdt()->SetText("");
    SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);
  };
  driver.Then(step);
  SimulateClick(FormPart<TButton>(form, "UnwantedBtn"), 3, 3);
  kdr.Idle();
  EXPECT_TRUE(ran) << "the editor did not open";
}

}  // namespace

TEST(WordCompletion, UnwantedWordsEditedInThePanelStayAcrossARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/day.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 A wonderful day, a wonderful night and a day."}));
  // Added: the word is listed first, marked unwanted.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TOverusedWordsForm* form = ShowFrequencies(kdr);
    ASSERT_NE(form, nullptr);
    EditUnwanted(kdr, form, "night", true);
    ASSERT_FALSE(form->ListedItems().empty());
    EXPECT_EQ(form->ListedItems().front(), "!night");
  }));
  // Still there after a restart; deleted in the editor, it is an ordinary
  // word again.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TOverusedWordsForm* form = ShowFrequencies(kdr);
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->ListedItems().empty());
    EXPECT_EQ(form->ListedItems().front(), "!night");
    EditUnwanted(kdr, form, "night", false);
    const std::vector<std::string> items = form->ListedItems();
    EXPECT_NE(std::find(items.begin(), items.end(), "night"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "!night"), items.end());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TOverusedWordsForm* form = ShowFrequencies(kdr);
    ASSERT_NE(form, nullptr);
    const std::vector<std::string> items = form->ListedItems();
    EXPECT_EQ(std::find(items.begin(), items.end(), "!night"), items.end());
    // "+" marks the selected item, "-" takes the mark away.
    const auto at = std::find(items.begin(), items.end(), "night");
    ASSERT_NE(at, items.end());
    form->FrequencyList()->SetItemIndex(static_cast<int>(at - items.begin()));
    SimulateClick(FormPart<TButton>(form, "AddUnwantedBtn"), 3, 3);
    EXPECT_EQ(form->ListedItems().front(), "!night");
    EXPECT_FALSE(FormPart<TButton>(form, "AddUnwantedBtn")->Enabled());
    SimulateClick(FormPart<TButton>(form, "RemoveUnwantedBtn"), 3, 3);
    const std::vector<std::string> after = form->ListedItems();
    EXPECT_EQ(std::count(after.begin(), after.end(), "!night"), 0);
  }));
}

namespace {

// Opens a word list of the Repetitions tab through its button, checks the
// editor's title, adds the entry and closes with OK (or Cancel when the
// entry is empty).
void EditRepetitionList(TKdrSession& kdr, TOverusedWordsForm* form, const char* button, const std::string& title,
                        const std::string& entry) {
  TModalDriver driver;
  bool ran = false;
  std::function<void()> step = [&] {
    TStrLstEditForm* dialog = FindOpenForm<TStrLstEditForm>();
    if (!dialog) return driver.Then(step);
    ran = true;
    EXPECT_EQ(dialog->Caption().rfind(title, 0), 0u) << dialog->Caption();
    if (entry.empty()) return SimulateClick(dialog->DlgButtons()->Button(dbkCancel), 3, 3);
    dialog->StrEdt()->SetText(entry);
    SimulateClick(dialog->AddBtn(), 3, 3);
    dialog->StrEdt()->SetText("");
    SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);
  };
  driver.Then(step);
  TButton* control = FormPart<TButton>(form, button);
  ASSERT_NE(control, nullptr) << button;
  EXPECT_TRUE(control->Visible() && control->Parent()->Visible()) << button;
  SimulateClick(control, 3, 3);
  kdr.Idle();
  EXPECT_TRUE(ran) << button << " opened no editor";
}

// Next from the start of the document: the pair found, or "" after the
// message that there is none (expected when none is).
std::string NextRepetitionFromStart(TKdrSession& kdr, TOverusedWordsForm* form, bool none) {
  TDoc& doc = *kdr.ActiveDoc();
  kdr.Key(VK_HOME, ssCtrl);
  kdr.Idle();
  const size_t shown = kdr.Shown().size();
  if (none) kdr.Answer({idOK});
  SimulateClick(FormPart<TButton>(form, "RepNextBtn"), 3, 3);
  kdr.Idle();
  if (kdr.Shown().size() > shown) {
    EXPECT_EQ(kdr.Shown().back().Text, "No word repetitions.");
    return "";
  }
  return SelectedTexts(doc);
}

}  // namespace

TEST(WordCompletion, TheRepetitionsListsRelateAndIgnoreWordsAndStayAcrossARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dog.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 A dog barked while one hound slept."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdOverusedWords));
    TOverusedWordsForm* form = FindOpenForm<TOverusedWordsForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NextRepetitionFromStart(kdr, form, true), "");
    // A custom set of inflected forms relates the two words.
    EditRepetitionList(kdr, form, "InflCustomBtn", "Inflected forms: ", "hound, dog");
    EXPECT_EQ(NextRepetitionFromStart(kdr, form, false), "dog|hound");
    // Ignored, the pair is not reported again.
    EditRepetitionList(kdr, form, "IgnoreListBtn", "Words to ignore: ", "hound,dog");
    EXPECT_EQ(NextRepetitionFromStart(kdr, form, true), "");
    EditRepetitionList(kdr, form, "HomCustomBtn", "Homophones: ", "");
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TOverusedWords_LangData* data = GetOptionsHolder()->GetOverusedWordsData(1033);
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data->UserGroups1.IndexOf("dog,hound"), 0);
    EXPECT_GE(data->UserWords1.IndexOf("dog,hound"), 0);
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdOverusedWords));
    TOverusedWordsForm* form = FindOpenForm<TOverusedWordsForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NextRepetitionFromStart(kdr, form, true), "");
    // Taken off the ignored pairs, the pair is found again.
    TModalDriver driver;
    driver.Then([&] {
      TStrLstEditForm* dialog = FindOpenForm<TStrLstEditForm>();
      ASSERT_NE(dialog, nullptr);
      dialog->StrEdt()->SetText("dog,hound");
      SimulateClick(dialog->DeleteBtn(), 3, 3);
      dialog->StrEdt()->SetText("");
      SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);
    });
    SimulateClick(FormPart<TButton>(form, "IgnoreListBtn"), 3, 3);
    kdr.Idle();
    EXPECT_EQ(NextRepetitionFromStart(kdr, form, false), "dog|hound");
  }));
}

TEST(WordCompletion, TheFrequencyListGroupsFormsAndGoesToTheClipboard) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/hope.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 We hope and hoped, hoping for a dog."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TOverusedWordsForm* form = ShowFrequencies(kdr);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->FrequencyText().find("hope / hoped / hoping\t3"), std::string::npos) << form->FrequencyText();
    // Select All Occurences selects the three words of the group.
    const std::vector<std::string> items = form->ListedItems();
    const auto at = std::find(items.begin(), items.end(), "hope / hoped / hoping");
    ASSERT_NE(at, items.end());
    form->FrequencyList()->SetItemIndex(static_cast<int>(at - items.begin()));
    SimulateClick(FormPart<TButton>(form, "SelAllBtn"), 3, 3);
    std::vector<std::string> selected;
    for (std::string rest = SelectedTexts(doc) + "|"; !rest.empty(); rest.erase(0, rest.find('|') + 1))
      selected.push_back(rest.substr(0, rest.find('|')));
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"hope", "hoped", "hoping"}));
    // The list's context menu: Send to Clipboard.
    SimulateMouseDown(form->FrequencyList(), TMouseButton::mbRight, 5, 5);
    SimulateMouseUp(form->FrequencyList(), TMouseButton::mbRight, 5, 5);
    TPopupMenu* menu = form->ListMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsOpen());
    TMenuItem* send = menu->Items()->Items(0);
    EXPECT_EQ(send->Caption(), "Send to &Clipboard");
    menu->CloseUp();
    send->OnClick(send);
    EXPECT_EQ(Utf16ToUtf8(Clipboard().AsText()), form->FrequencyText());
  }));
}

TEST(WordCompletion, TheFrequencyListsButtonsSortWithoutCountingAgainAndTheListingOnesCountAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/days.rtf");
  WriteFileBytes(path,
                 MakeRtf({"\\lang1033 Then zebras run on a wonderful day, and big dogs bark at big dogs at night."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" zebras");
    ASSERT_NE(kdr.DocText(doc).find("night. zebras"), std::string::npos) << kdr.DocText(doc);
    TOverusedWordsForm* form = ShowFrequencies(kdr);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->FrequencyText().find("zebras\t2"), std::string::npos) << form->FrequencyText();
    for (int i = 0; i < 6; ++i) ASSERT_NE(form->ListButton(i), nullptr);
    EXPECT_EQ(form->ListButton(0)->Hint, "Sort in alphabetical order");
    EXPECT_EQ(form->ListButton(5)->Hint, "Report phrases");
    const int32_t counted = form->CountRuns();
    // The texts and the counts of the list, in its order.
    auto listed = [&] {
      std::vector<std::pair<std::string, int>> out;
      std::string text = form->FrequencyText() + "\r\n";
      for (size_t at = 0; (at = text.find("\r\n")) != std::string::npos; text.erase(0, at + 2)) {
        const std::string line = text.substr(0, at);
        out.emplace_back(line.substr(0, line.find('\t')), std::stoi(line.substr(line.find('\t') + 1)));
      }
      return out;
    };
    // Alphabetical, then by frequency: sorted again, not counted again; the
    // pair of buttons shows which is on.
    SimulateClick(form->ListButton(0), 3, 3);
    EXPECT_EQ(form->ListButton(0)->State, btDown);
    EXPECT_EQ(form->ListButton(1)->State, btNormal);
    std::vector<std::pair<std::string, int>> items = listed();
    ASSERT_GE(items.size(), 3u);
    for (size_t i = 1; i < items.size(); ++i)
      EXPECT_LE(CompareNoCase(Utf8ToUtf16(items[i - 1].first), Utf8ToUtf16(items[i].first)), 0)
          << items[i - 1].first << " before " << items[i].first;
    EXPECT_EQ(items.back().first, "zebras");
    SimulateClick(form->ListButton(1), 3, 3);
    EXPECT_EQ(form->ListButton(1)->State, btDown);
    items = listed();
    for (size_t i = 1; i < items.size(); ++i) EXPECT_GE(items[i - 1].second, items[i].second);
    EXPECT_EQ(form->CountRuns(), counted);
    // Back on the tab with nothing changed: not counted again either.
    form->ShowTab(0);
    form->ShowTab(1);
    EXPECT_EQ(form->CountRuns(), counted);

    // Phrases off: the repeated phrase goes, counted again.
    auto has = [&](const std::string& text) {
      const std::vector<std::string> all = form->ListedItems();
      return std::find(all.begin(), all.end(), text) != all.end();
    };
    const bool phrases = form->ListButton(5)->State == btDown;
    ASSERT_TRUE(phrases);
    EXPECT_TRUE(has("big dogs")) << form->FrequencyText();
    SimulateClick(form->ListButton(5), 3, 3);
    EXPECT_EQ(form->ListButton(5)->State, btNormal);
    EXPECT_FALSE(has("big dogs"));
    EXPECT_EQ(form->CountRuns(), counted + 1);
    SimulateClick(form->ListButton(5), 3, 3);
    EXPECT_TRUE(has("big dogs"));

    // "+" marks the item in the document's word table without counting
    // again; an edit of the document counts again.
    const int32_t before = form->CountRuns();
    const std::vector<std::string> all = form->ListedItems();
    const auto night = std::find(all.begin(), all.end(), "night");
    ASSERT_NE(night, all.end());
    form->FrequencyList()->SetItemIndex(static_cast<int>(night - all.begin()));
    SimulateClick(FormPart<TButton>(form, "AddUnwantedBtn"), 3, 3);
    EXPECT_EQ(form->ListedItems().front(), "!night");
    EXPECT_EQ(form->CountRuns(), before);
    ASSERT_NE(DocInfo(doc).WordFrequencyCache, nullptr);
    int at = 0;
    ASSERT_TRUE(DocInfo(doc).WordFrequencyCache->Entries.Find("night", at));
    const intptr_t run = reinterpret_cast<intptr_t>(DocInfo(doc).WordFrequencyCache->Entries.Objects(at));
    EXPECT_EQ(DocInfo(doc).WordFrequencyCache->Occurrences[static_cast<size_t>(run)].Word.Listed, 1);
    SimulateClick(FormPart<TButton>(form, "RemoveUnwantedBtn"), 3, 3);
    EXPECT_TRUE(has("night"));
    // Undo takes the typed word back: the document changed, so the list is
    // counted again.
    kdr.Command(cmdUndo);
    kdr.Idle();
    ASSERT_EQ(kdr.DocText(doc).find("night. zebras"), std::string::npos) << kdr.DocText(doc);
    ASSERT_TRUE(kdr.ClickMenu(cmdOverusedWords));
    kdr.Idle();
    EXPECT_EQ(form->CountRuns(), before + 1);
    EXPECT_NE(form->FrequencyText().find("zebras\t1"), std::string::npos) << form->FrequencyText();

    // A phrase seen once is listed only while it is unwanted: "-" takes it
    // off the list at once.
    EditUnwanted(kdr, form, "wonderful day", true);
    std::vector<std::string> marked = form->ListedItems();
    const auto phrase = std::find(marked.begin(), marked.end(), "!wonderful day");
    ASSERT_NE(phrase, marked.end()) << form->FrequencyText();
    // Clicked in the list, as a user picks it.
    TListBox* list = form->FrequencyList();
    const int row = static_cast<int>(phrase - marked.begin());
    list->MakeVisible(row);
    const TRect rect = list->ItemRect(row);
    SimulateClick(list, rect.Left + 3, rect.Top + 2);
    ASSERT_EQ(list->ItemIndex(), row);
    const int32_t runs = form->CountRuns();
    ASSERT_TRUE(FormPart<TButton>(form, "RemoveUnwantedBtn")->Enabled());
    SimulateClick(FormPart<TButton>(form, "RemoveUnwantedBtn"), 3, 3);
    EXPECT_FALSE(has("wonderful day") || has("!wonderful day")) << form->FrequencyText();
    EXPECT_EQ(form->CountRuns(), runs);
    EXPECT_EQ(form->FrequencyList()->Count(), static_cast<int>(form->ListedItems().size()));
  }));
}

// Words differing only in case are one entry, counted together; the
// document's first word is listed like any other.
TEST(WordCompletion, TheFrequencyListCountsWordsWithoutRegardToCase) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dogs.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 Rain fell.", "\\lang1033 Big dogs bark at big DOGS."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TOverusedWordsForm* form = ShowFrequencies(kdr);
    ASSERT_NE(form, nullptr);
    std::map<std::string, int> counts;  // lower-cased text: count, summed
    std::vector<std::string> texts;
    std::string text = form->FrequencyText() + "\r\n";
    for (size_t at = 0; (at = text.find("\r\n")) != std::string::npos; text.erase(0, at + 2)) {
      const std::string line = text.substr(0, at);
      std::string word = line.substr(0, line.find('\t'));
      texts.push_back(word);
      std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
      counts[word] += std::stoi(line.substr(line.find('\t') + 1));
    }
    EXPECT_EQ(texts.size(), counts.size()) << "one entry per word: " << form->FrequencyText();
    EXPECT_EQ(counts["rain"], 1) << form->FrequencyText();
    EXPECT_EQ(counts["fell"], 1);
    EXPECT_EQ(counts["big"], 2);
    EXPECT_EQ(counts["dogs"], 2);
    EXPECT_EQ(counts["big dogs"], 2);
    // The entry is written as the text writes the word most often, lower
    // case on a tie.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "big"), texts.end()) << form->FrequencyText();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Rain"), texts.end()) << form->FrequencyText();
  }));
}

}  // namespace wordcompletiontest
