// The Overused Words panel (Tools > Overused Words...): repetitions of the
// same or related words close to each other, the frequencies of the
// document's words and phrases, and overlong sentences.  A floating window
// above the others that works on the active document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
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
  bool FindOverlongSentence(bool forward);
  // Rebuilds the frequency list (the word count may be cancelled by Esc).
  void UpdateFrequencies();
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
  TRadioButton* FTabs[3] = {};
  TPanel* FPanels[3] = {};
  TCheckBox *FInflected, *FHomophones;
  TUpDownEdit *FDistance, *FSentSize;
  TButton *FIgnore, *FResume, *FPrevOcc, *FNextOcc, *FSelAll, *FUnwantedBtn, *FAddUnwanted, *FRemoveUnwanted;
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
    std::vector<int32_t> Runs;
  };
  std::vector<TItem> FItems;
  int32_t FListLanguage = 1033;
  // The selected item's occurrences in document order.
  std::vector<TWordRecord> SelectedPlaces() const;
  void FillList(const std::string& keep);
};

TOverusedWordsForm* GetOverusedWordsForm();
void FreeOverusedWordsForm();
// Command 890 (and the form's creation on first use).
void RegisterOverusedWordsCommands();
void UnregisterOverusedWordsCommands();
