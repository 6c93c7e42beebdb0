#include "app/kdr/FindParts.h"

#include "foundation/settings/Options.h"
#include "proofing/search/FindReplace.h"
#include "ui/commands/editing/FindCommandService.h"

namespace {

class TFindParts : public TFindCommandService {
 public:
  void RunAction(int action) override {
    TFindReplace& find = GetFindReplace();
    switch (action) {
      case 0:
        if (!find.FindText.empty()) find.FindNext();
        break;
      case 1:
        if (!find.FindText.empty()) find.Replace(false);
        break;
      case 2:
        // Repeats what was done last (find next, replace, replace all).
        if (find.LastAction == 0 || find.LastAction == 1 || find.LastAction == 3) RunAction(find.LastAction);
        break;
      case 3:
        if (!find.FindText.empty()) (void)find.FindAllOrReplaceAll(true, false, nullptr);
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
  // The lists the boxes show and the stored ones.
  void ClearHistory() override {
    GetFindReplace().FindHistory.clear();
    GetFindReplace().ReplaceHistory.clear();
    FindReplaceSettings.FindHistory.clear();
    FindReplaceSettings.ReplaceHistory.clear();
  }
  void ToggleOption(int option) override {
    static const uint8_t bits[] = {soWholeWords, soExactMatch, soWildcards};
    if (option >= 0 && option < 3) GetFindReplace().Options ^= bits[option];
  }
};

TFindParts g_findParts;

}  // namespace

void RegisterFindParts() { SetFindCommandService(&g_findParts); }
