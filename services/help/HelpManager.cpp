/*
 * Finds the help page for a context id and opens it in the browser. A sorted table maps ids to
 * page patterns, a pattern becomes a file name, and the address adds the host and the language
 * folder. Context help and the help contents both end in OpenHelpPage, which drops requests that
 * follow an opening too closely. Other code can reach the same manager through GetHelpManager or
 * through the help service installed here.
 */
#include "services/help/HelpManager.h"

#include <algorithm>
#include <iterator>

#include "foundation/files/ShellUtils.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/texts/LanguagePack.h"
#include "platform/base/Clock.h"

namespace {

constexpr uint32_t kSoundShowingHelp = 8300;
// Measured from the last page opened, not the last request: after an opening at 10000 ms, requests
// at 11000 and 12999 are dropped without extending the wait, and one at 13000 goes through.
constexpr int32_t kRepeatWindowMs = 3000;

// In Page, the star marks where the file extension goes, which leaves room for an anchor after it.
struct THelpTopic {
  uint32_t Id;
  const char* Page;
};

// Sorted by id.
constexpr THelpTopic kHelpIndex[] = {
    {2500, "_doc_formats*"},
    {2700, "_organize_favorites*"},
    {3100, "save_as_web*"},
    {4000, "_page_settings*"},
    {4100, "_print*"},
    {6000, "find_replace*"},
    {6100, "_go_to*"},
    {7000, "_insert_symbol*"},
    {8000, "_date_and_time*"},
    {8050, "fields*"},
    {8150, "hyperlinks*"},
    {8200, "_toc*"},
    {8210, "_toc_entries*"},
    {9000, "_font_format*"},
    {9100, "_format_brush_font_format*"},
    {10000, "_par_format*"},
    {10100, "_format_brush_par_format*"},
    {11000, "_tabs*"},
    {12000, "_edit_style_list*"},
    {13000, "_edit_style*"},
    {14000, "_style_font_format*"},
    {15000, "_style_par_format*"},
    {15010, "lists_2*#_2_3"},
    {15100, "_columns*"},
    {16000, "_lang_coding*"},
    {17000, "_scale_font*"},
    {19000, "pictures*#dlg"},
    {20000, "spellchecking*#manual"},
    {20010, "power_type*"},
    {20020, "overused_words*"},
    {20030, "writing_target*"},
    {20100, "_autocorrect*"},
    {20150, "_autocorrect_options*"},
    {20175, "_autocorrect_rules*"},
    {20200, "_autocorrect_ordinals*"},
    {21000, "_page_numbering*"},
    {21900, "customize_hotkeys*"},
    {23000, "_sound_settings*"},
    {24000, "_general_settings*"},
    {24001, "_view_settings*"},
    {24002, "_edit_settings*"},
    {24003, "_loadsave_settings*"},
    {24004, "_colors_settings*"},
    {24005, "_spellcheck_settings*"},
    {24006, "_textlayout_settings*"},
    {24007, "_accessibility_settings*"},
    {24550, "_general_settings*#Measurements"},
    {30000, "_spellcheck_systems*"},
    {31000, "backup_files*"},
    {32000, "_text_cursor_options*"},
    {35000, "_activate_window*"},
    {36000, "_print_envelopes*"},
    {36500, "_address_books*"},
    {37000, "_envelopes*"},
    {37200, "_organize_clip_lib*"},
    {37400, "_edit_folder_history*"},
    {37500, "_customize_hyph*"},
    {37510, "_hyphenation*"},
    {37520, "_manual_hyph*"},
    {37600, "footnotes*"},
    {37610, "ebook*#dlg"},
    {37620, "batch_conversion*"},
    {37630, "table_formatting*"},
    {37650, "_xe_new*"},
    {37651, "_xe_modify*"},
    {37655, "_index*"},
    {37700, "spotlight*"},
    {37800, "fast_navigation*"},
    {37900, "nav_tool*"},
    {38000, "toolbars*#customize"},
    {207100, "line_numbers*"},
    {212460, "control_board_sections*"},
    {212480, "control_board_lists*"},
    {212484, "control_board_reveal*"},
    {212485, "control_board_selection*"},
    {215100, "zooming*"},
    {217100, "saved_searches*"},
    {217200, "batch_find_replace*"},
    {218180, "view_modes*"},
    {218200, "sidebyside*"},
    {218250, "split_view*"},
    {219500, "dropcaps*"},
    {222100, "control_board*"},
    {223000, "toolbars*"},
    {223100, "document_bar*"},
    {223150, "statusbar*"},
    {223200, "ruler*"},
    {225500, "installing_fonts*"},
    {226100, "paragraph_borders*"},
    {228050, "thesaurus*"},
    {231000, "sounds*"},
    {232000, "portable*"},
    {233000, "factory_settings*"},
    {234000, "highlight_sel_instances*"},
};
// Catches an entry lost or added by accident; the number changes with the table. It does not check
// the order, which the binary search in HelpPageOf relies on.
static_assert(std::size(kHelpIndex) == 94);

// Forwards to the one shared manager, so calls through the service and direct calls share the same
// repeat window.
class THelpServiceImpl : public THelpService {
 public:
  void ShowContextHelp(uint32_t contextId) override { GetHelpManager().ShowContextHelp(contextId); }
};
THelpServiceImpl gHelpService;

}  // namespace

std::string HelpPageOf(uint32_t contextId) {
  const auto* end = std::end(kHelpIndex);
  // lower_bound stops at the first id not below the one asked for, so the match must still be
  // tested: 2600 stops at 2700 and yields an empty string, as does an id past the last entry.
  const auto* it = std::lower_bound(std::begin(kHelpIndex), end, contextId,
                                    [](const THelpTopic& t, uint32_t id) { return t.Id < id; });
  if (it == end || it->Id != contextId) return std::string();
  std::string page = it->Page;
  const size_t star = page.find('*');
  // For 19000, "pictures*#dlg" becomes "pictures.htm#dlg".
  if (star != std::string::npos) page.replace(star, 1, ".htm");
  return page;
}

// An empty page gives the address of the help folder itself, which is how the contents are opened.
// Languages other than French get the English help.
std::string HelpPageAddress(const std::string& page) {
  const char* folder = FrenchInterface() ? "fr" : "en";
  return "https://" + ProgramWebHost() + "/" + folder + "/help/" + page;
}

// Created on first use and kept for the rest of the run, so the time of the last opening survives
// between calls.
THelpManager& GetHelpManager() {
  static THelpManager manager;
  return manager;
}

// An id without a page does nothing: no browser, no sound, and no start of the repeat window.
void THelpManager::ShowContextHelp(uint32_t contextId) {
  const std::string page = HelpPageOf(contextId);
  if (!page.empty()) OpenHelpPage(page);
}

void THelpManager::OpenHelpContents() { OpenHelpPage(std::string()); }

void THelpManager::OpenHelpPage(const std::string& page) {
  const uint32_t now = GetTickCount() & 0x7FFFFFFF;
  // The window covers all pages together, so a different topic asked for within it is dropped too.
  // FOpenedOnce lets the first request through, when there is no earlier opening to measure from.
  if (FOpenedOnce && static_cast<int32_t>(now - FLastOpened) < kRepeatWindowMs) return;
  // Without a browser the user is told, and finds the address on the
  // clipboard.
  OpenHyperlink(HelpPageAddress(page));
  FireSoundEvent(kSoundShowingHelp);
  // Stores the time taken on entry, so time spent opening the page counts towards the window.
  FLastOpened = now;
  FOpenedOnce = true;
}

// Until this runs, callers that go through the help service do not reach this manager.
void InstallHelpService() { SetHelpService(&gHelpService); }
