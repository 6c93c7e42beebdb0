#include "app/kdr/FindParts.h"

#include <algorithm>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/layout/paint/SearchMarks.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "platform/input/App.h"
#include "proofing/search/FindReplace.h"
#include "proofing/search/SavedSearches.h"
#include "ui/commands/editing/FindCommandService.h"
#include "ui/proofing/find/FindFormatCommands.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

class TFindParts : public TFindCommandService {
 public:
  void RunAction(int action) override {
    TFindReplace& find = GetFindReplace();
    switch (action) {
      case 0:
        if (find.FindDone && !find.FindText.empty())
          find.FindNext();
        else
          ShowDialog(0);
        break;
      case 1:
        if (find.ReplaceDone && !find.FindText.empty())
          find.Replace(false);
        else
          ShowDialog(1);
        break;
      case 2:
        // Repeats what was done last (find next, replace, replace all).
        if (find.LastAction == 0 || find.LastAction == 1 || find.LastAction == 3) RunAction(find.LastAction);
        break;
      case 3:
        if (find.ReplaceDone && !find.FindText.empty())
          (void)find.FindAllOrReplaceAll(true, false, nullptr);
        else
          ShowDialog(1);
        break;
      default: break;
    }
  }
  bool BrowseFind(bool backward) override {
    TFindReplace& find = GetFindReplace();
    if (find.FindText.empty()) return false;
    // For this search only: the direction asked for, no wrap question.
    const uint8_t options = find.Options;
    const bool quiet = find.Quiet;
    find.Options = backward ? (options | soBackward) : (options & ~soBackward);
    find.Quiet = true;
    struct TRestore {
      TFindReplace& F;
      uint8_t Options;
      bool Quiet;
      ~TRestore() {
        F.Options = Options;
        F.Quiet = Quiet;
      }
    } restore{find, options, quiet};
    find.FindNext();
    return true;
  }
  bool CanSaveSearch() override {
    const TFindReplace& find = GetFindReplace();
    return !find.FindText.empty() || !find.Search.FindCriteria.IsEmpty();
  }
  // The lists the boxes show and the stored ones.
  void ClearHistory() override {
    GetFindReplace().FindHistory.clear();
    GetFindReplace().ReplaceHistory.clear();
    FindReplaceSettings.FindHistory.clear();
    FindReplaceSettings.ReplaceHistory.clear();
  }
  void ToggleOption(int option) override {
    static const uint8_t bits[] = {soWholeWords, soExactMatch, soWildcards};
    TFindReplaceForm* form = GetFindReplaceForm();
    if (form) form->UpdateControls(false);
    if (option >= 0 && option < 3) GetFindReplace().Options ^= bits[option];
    FindReplaceSettings.FindTextFlags = GetFindReplace().Options;
    if (form) form->UpdateControls(false);
  }
  void ShowDialog(int page) override {
    // Find and Replace use the Find pane when the option asks; "Open
    // Find/Replace Dialog" (page -1) always opens the window.
    TFindReplaceForm* form = GetFindReplaceForm();
    if (page >= 0 && FindPaneReplacesDialog() && ShowFindPane()) {
      // Replace brings the pane's replace part out, as the window would
      // open on its Replace page.
      if (form) form->ActivePage = static_cast<uint8_t>(page);
      if (TFindPanel* panel = GetFindPanel(); page == 1 && panel && !panel->ShowsReplace()) panel->ToggleReplace();
      return;
    }
    if (!form) return;
    form->ShowFindDialog(page < 0 ? form->ActivePage : page);
  }
};

TFindParts g_findParts;

// The find state in the settings file: the options and both histories.
class TFindSettings : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage&) override {
    Take();
    // The saved searches are read again from the new value when next used.
    ForgetSavedSearches();
  }
  void BeforeSettingsSaved(const std::string&, bool) override {
    TFindReplace& find = GetFindReplace();
    FindReplaceSettings.FindTextFlags = find.Options;
    FindReplaceSettings.FindHistory = find.FindHistory;
    FindReplaceSettings.ReplaceHistory = find.ReplaceHistory;
    if (TFindReplaceForm* form = GetFindReplaceForm()) FindReplaceSettings.Size = form->Expanded;
  }
  void SettingsApplied() override { Trim(); }

  // The stored state as the find state: the option bits it knows, the
  // entries that hold text, as many as "Histories" keeps.
  static void Take() {
    GetFindReplace().TakeStoredState(FindReplaceSettings.FindTextFlags, FindReplaceSettings.FindHistory,
                                     FindReplaceSettings.ReplaceHistory);
  }
  static void Trim() {
    TFindReplace& find = GetFindReplace();
    const size_t keep = static_cast<size_t>(std::max(0, GeneralOptions.Histories));
    if (find.FindHistory.size() > keep) find.FindHistory.resize(keep);
    if (find.ReplaceHistory.size() > keep) find.ReplaceHistory.resize(keep);
  }
};

TFindSettings g_findSettings;

// What a document window paints over its text: the other occurrences of the
// selected word and the find pane's hits while the pane shows them.
void SearchMarksOf(TDoc& doc, TSearchMarks& marks) {
  marks.Occurrences = ShownOccurrences(doc);
  if (DocProofing(doc).SearchState && ShowsFindPaneHits(doc)) marks.Hits = &SearchStateOf(doc).FindPaneHits;
}

// One paragraph of the occurrence scan through the search engine.
bool MatchOccurrences(TDoc& doc, int32_t par, const std::u16string& text, TCompoundFragment& found) {
  TDocSearchState& state = SearchStateOf(doc);
  state.HighlightText = text;
  state.HighlightRanges.SetCount(0);
  GetFindReplace().HighlightMatchesInPar(doc, par);
  found.AppendItems(state.HighlightRanges);
  state.HighlightRanges.SetCount(0);
  return true;
}

}  // namespace

void RegisterFindParts() {
  SetFindCommandService(&g_findParts);
  UnregisterSettingsClient(&g_findSettings);
  RegisterSettingsClient(TSettingsSlot::FindReplace, &g_findSettings);
  // Esc is seen while a search lets messages through.
  GetFindReplace().Search.Control.Poll = [] { GetFindReplace().PollEscape(); };
  UnregisterFindFormatCommands();
  RegisterFindFormatCommands();
  SetSearchMarksSource(&SearchMarksOf);
  SetOccurrenceMatcher(&MatchOccurrences);
  SetStartupRoutine(srFindReplace, [] { TFindSettings::Take(); });
  ProgramHooks().CreateFindReplaceForm = [] { CreateFindReplaceForm(Application ? Application->MainForm : nullptr); };
}
