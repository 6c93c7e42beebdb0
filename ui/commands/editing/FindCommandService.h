// What the find commands and browsing by find hits ask of find and replace,
// which lives above the command layer: the program fills it at start-up.
// The default finds nothing and changes nothing.
#pragma once

class TFindCommandService {
 public:
  virtual ~TFindCommandService() = default;
  // The action of the find window by number on the active document: 0 find
  // next, 1 replace the match and find the next, 2 repeat the last action,
  // 3 replace all.  Nothing when there is no find text.
  virtual void RunAction(int action) { (void)action; }
  // Browsing by find hit: the find text once more, forward or backward,
  // without the question about going on from the other end; false when
  // there is no find text.
  virtual bool BrowseFind(bool backward) {
    (void)backward;
    return false;
  }
  // Empties the find and replace histories.
  virtual void ClearHistory() {}
  // Inverts an option: 0 whole words, 1 exact match, 2 wildcards.
  virtual void ToggleOption(int option) { (void)option; }
  // Opens the find window on its page (0 find, 1 replace; -1 the page it
  // shows).
  virtual void ShowDialog(int page) { (void)page; }
  // There is a current search to save (a find text or find criteria).
  virtual bool CanSaveSearch() { return false; }
};

TFindCommandService& GetFindCommandService();
// Nil puts the default back.
void SetFindCommandService(TFindCommandService* service);
