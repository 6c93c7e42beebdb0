// The Overused Words panel (Tools > Overused Words...): repetitions of the
// same or related words close to each other, the frequencies of the
// document's words and phrases, and overlong sentences.  A floating window
// above the others that works on the active document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "platform/base/Types.h"

class TButton;
class TCanvas;
class TCommandBarButton;
class TCheckBox;
class TLabel;
class TListBox;
class TPanel;
class TPopupMenu;
struct TWordRecord;
class TRadioButton;
class TUpDownEdit;

class TOverusedWordsForm : public TFloatingNonModalForm {
 public:
  explicit TOverusedWordsForm(TComponent* owner);
  ~TOverusedWordsForm() override;
  const char* ClassName() const override { return "TOverusedWordsForm"; }

  // Tabs: 0 repetitions, 1 frequencies, 2 overlong sentences.
  void ShowTab(int tab);
  int Tab() const { return FTab; }
  // Next or Previous of the repetitions; false when none was found.
  bool FindRepetition(bool forward);
  // Adds the shown pair to the ignored pairs of its language.
  void IgnorePair();
  // The language whose word lists the list buttons edit: that of the pair
  // shown, else the typing format's.
  int32_t WordListLanguage() const;
  // Edits one word list of that language (TOwWordList) in the list editor;
  // the lines are tidied and the lookups rebuilt after OK.
  void EditWordList(int kind);
  bool FindOverlongSentence(bool forward);
  // Brings the frequency list up to date: counted again when the document
  // changed or the listing options did (the count may be cancelled by
  // Esc); rebuild counts again regardless.
  void UpdateFrequencies(bool rebuild = false);
  // The items listed again in the present sort order, without counting.
  void ResortFrequencies();
  // The buttons over the list: 0 alphabetical, 1 by frequency (a pair of
  // radio buttons on bit 2 of "Flags"), 2 unwanted words on top, 3 group
  // inflected forms, 4 numerals, 5 phrases (bits 3 to 6).
  TCommandBarButton* ListButton(int index) const { return FListButtons[index]; }
  void ListButtonClick(int index);
  // How many times the word table was counted (for tests: a change of the
  // sort order only sorts).
  int32_t CountRuns() const { return FCountRuns; }
  void SelectOccurrence(bool forward);
  void SelectAllOccurrences();
  // The list's items as "text<TAB>count" lines, CR LF between (the count
  // grouped by thousands).
  std::string FrequencyText() const;
  // Puts FrequencyText on the clipboard (the list's context menu).
  void SendToClipboard();
  // Edits the unwanted words and phrases of the listed language; the list
  // is counted again after OK.
  void EditUnwantedWords();
  // The selected item's words added to or removed from the unwanted words.
  void SetSelectedUnwanted(bool unwanted);
  // The items as listed, unwanted ones marked "!" in front (for tests).
  std::vector<std::string> ListedItems() const;
  bool Aborted() const { return FAborted; }
  // The key filter of the word count asks here whether Esc was pressed.
  bool CancelRequested = false;

  TListBox* FrequencyList() const { return FFreqList; }
  TButton* ResumeButton() const { return FResume; }
  TLabel* AbortLabel() const { return FAbortLbl; }
  TPopupMenu* ListMenu() const { return FListMenu; }

 private:
  void UpdateControls();
  void DrawItem(int index, const TRect& rect, uint32_t state);
  TCommandBarButton* FListButtons[6] = {};
  int32_t FCountRuns = 0;
  // The document and its undo state, and the listing bits, the list was
  // made for.
  struct TListKey {
    int32_t Serial = 0, Operation = 0, Redo = 0;
    uint32_t Bits = 0;
    bool operator==(const TListKey&) const = default;
  };
  TListKey FKey;
  bool FKeyValid = false;
  TRadioButton* FTabs[3] = {};
  TPanel* FPanels[3] = {};
  TCheckBox *FInflected, *FHomophones;
  TUpDownEdit *FDistance, *FSentSize;
  TButton *FIgnore, *FIgnoreList, *FInflCustom, *FHomCustom, *FResume, *FPrevOcc, *FNextOcc, *FSelAll, *FUnwantedBtn,
      *FAddUnwanted, *FRemoveUnwanted;
  TPopupMenu* FListMenu = nullptr;
  TListBox* FFreqList;
  TLabel* FAbortLbl;
  int FTab = 0;
  bool FAborted = false;
  bool FPairShown = false;
  int32_t FPairLanguage = 0;
  std::u16string FPair1, FPair2;
  // The listed items: text, count, whether unwanted, and the runs of their
  // words' occurrences in the document's word table.
  struct TItem {
    std::string Text;
    int32_t Count = 0;
    bool Unwanted = false;
    bool Phrase = false;
    std::vector<int32_t> Runs;
  };
  std::vector<TItem> FItems;
  int32_t FListLanguage = 1033;
  // The selected item's occurrences in document order.
  std::vector<TWordRecord> SelectedPlaces() const;
  void FillList(const std::string& keep);
};

// The word lists of a language the Repetitions tab edits.
enum TOwWordList : int { owlIgnoredPairs = 0, owlInflectedForms = 1, owlHomophones = 2 };
// Whether a typed line may join the list: no comma at its end, no empty
// word, and two words (ignored pairs) or at least two (the others).
bool WordListEntryValid(const std::string& entry, int kind);
// A line as the list keeps it: the words trimmed, sorted ignoring case
// and joined by commas; empty when fewer than two words are left.  A set
// of forms loses its repeated words; an ignored pair keeps them ("the,the"
// ignores a word repeated).
std::string TidyWordListLine(const std::string& line, int kind);

// One row of the frequency list: the text left-aligned and cut with an
// ellipsis where it would meet the count, the count (grouped by thousands)
// right-aligned in bold, an unwanted item in red.  The canvas brush and
// font come set for the row's state.
void DrawFrequencyRow(TCanvas& canvas, const TRect& rect, const std::string& text, int32_t count, bool unwanted,
                      bool selected);

void FreeOverusedWordsForm();
// Command 890 (and the form's creation on first use).
void RegisterOverusedWordsCommands();
void UnregisterOverusedWordsCommands();
