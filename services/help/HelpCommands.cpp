/*
 * Routes the Help menu's commands to the help manager, the update check, the About box or the
 * browser. One static executor is registered with the help family; its ownership test, its
 * availability test and its execution all consult HelpWebPageOf, so a web page's id is known in
 * one place.
 */
#include "services/help/HelpCommands.h"

#include "foundation/CommandIds.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/SoundService.h"
#include "services/about/About.h"
#include "services/help/HelpManager.h"
#include "services/update/UpdateCheck.h"
#include "ui/commands/manager/CommandFamilies.h"

namespace {

constexpr uint32_t kSoundAbout = 9000;

// The pages of the program's site and its channels, by id - 101120.
constexpr const char* kWebPages[] = {
    "",       // home site
    "news/",  // latest news
    nullptr,  // Facebook
    nullptr,  // X
    nullptr,  // YouTube
    "tips/",  // productivity tips
};
// Looked up by the web page's index less 2, so the order must match the null entries of kWebPages,
// which start at index 2.
constexpr const char* kChannelPages[] = {
    "https://www.facebook.com/kestrane",
    "https://x.com/kestrane",
    "https://www.youtube.com/@kestrane",
};

class THelpCommands : public TCommandExecutor {
 public:
  // Claims every id in the topic range, even one without a page; Handles then turns those down.
  bool Owns(TCommandId id) const override {
    return id == cmdHelpContents || id == cmdCheckForUpdates || id == cmdAbout || !HelpWebPageOf(id).empty() ||
           (id >= cmdFirstTopic && id <= cmdLastTopic);
  }
  // A topic runs only when the help has a page for it.
  bool Handles(TCommandId id) const override {
    if (!Owns(id)) return false;
    return id < cmdFirstTopic || id > cmdLastTopic || !HelpWebPageOf(id).empty() ||
           !HelpPageOf(static_cast<uint32_t>(id)).empty();
  }
  void Execute(TCommandId id, const void*) override {
    switch (id) {
      case cmdHelpContents: GetHelpManager().OpenHelpContents(); return;
      case cmdCheckForUpdates: CheckForUpdates(); return;
      case cmdAbout:
        FireSoundEvent(kSoundAbout);
        ShowAboutBox();
        return;
      default: break;
    }
    // Web pages are tried before help topics, so an id that has both opens its web page.
    if (const std::string page = HelpWebPageOf(id); !page.empty()) {
      OpenHyperlink(page);
      return;
    }
    GetHelpManager().ShowContextHelp(static_cast<uint32_t>(id));
  }
};

THelpCommands g_help;

}  // namespace

std::string HelpWebPageOf(int32_t id) {
  const std::string site = "https://" + ProgramWebHost() + "/";
  if (id == cmdSupport) return site + "support/";
  if (id < cmdHomeSite || id > cmdLastWebPage) return std::string();
  // Index 5 gives the site plus "tips/", while index 3 is null in kWebPages and gives
  // kChannelPages[1]. The home site's entry is empty but not null, so it yields the site itself.
  // The range check above keeps the index inside the table; a new page needs its entry and
  // cmdLastWebPage moved together.
  const int index = id - cmdHomeSite;
  if (const char* page = kWebPages[index]) return site + page;
  return kChannelPages[index - 2];
}

void RegisterHelpCommands() { AddCommandFamilyPart(TCommandFamily::Help, &g_help); }
void UnregisterHelpCommands() { RemoveCommandFamilyPart(TCommandFamily::Help, &g_help); }
