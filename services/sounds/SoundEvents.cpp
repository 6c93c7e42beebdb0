/*
 * Maps event names to their numeric ids through a constant table and a binary search. The search
 * compares with strcmp, so the table's order is part of the code: an entry in the wrong place can
 * make itself or others impossible to find. Callers that need the whole list get the same table as
 * a pointer and must walk SoundEventCount entries, as there is no end marker.
 */
#include "services/sounds/SoundEvents.h"

#include <cstring>
#include <iterator>

namespace {

// Sorted by name in plain byte order.
constexpr TSoundEventName kNames[] = {
    {9000, "ABOUT"},
    {4400, "ACTIVATEDOC"},
    {2200, "AUTOCORRECT"},
    {2065, "AUTOSAVE"},
    {2070, "AUTOSAVEDDOCSFOUND"},
    {2075, "AUTOSAVEDDOCSRESTORED"},
    {4200, "BOLD"},
    {4100, "BULLET"},
    {2660, "CALCULATE"},
    {4001, "CENTER"},
    {10140, "CLICK_URL"},
    {2040, "CLOSEDOC"},
    {1003, "CONFIRMATIONMSG"},
    {2320, "COPY"},
    {2360, "CUT"},
    {2460, "DATETIME"},
    {2300, "DELETE"},
    {10020, "DRAGDROP"},
    {2120, "EMAILDOC"},
    {1001, "ERRORMSG"},
    {220, "EXIT"},
    {10080, "FORMATBYTEMPLATE"},
    {10040, "HANDCAPTURE"},
    {10060, "HANDRELEASE"},
    {8300, "HELP"},
    {3020, "HIDEALL"},
    {1002, "INFORMATIONMSG"},
    {2520, "INS"},
    {4220, "ITALIC"},
    {4003, "JUSTIFY"},
    {4000, "LEFT"},
    {10120, "MAGNGLASS_ENLARGE"},
    {10100, "MAGNGLASS_SHRINK"},
    {2180, "MISSPELLEDWORD"},
    {13000, "MOUSE_CLICK"},
    {13100, "MOUSE_DOUBLECLICK"},
    {2000, "NEWDOC"},
    {900, "NOTIF"},
    {2020, "OPENDOC"},
    {2340, "PASTE"},
    {2080, "PRINTDOC"},
    {2100, "PRINTPREVIEW"},
    {2560, "REDO"},
    {4002, "RIGHT"},
    {11020, "RULER_CHANGEMARGIN"},
    {11040, "RULER_DRAGBOX"},
    {11080, "RULER_DRAGTABSTOP"},
    {11060, "RULER_PLACETABSTOP"},
    {2060, "SAVEDOC"},
    {200, "START"},
    {10000, "STARTDRAG"},
    {2160, "STATISTICS"},
    {11000, "TAB_SWITCH"},
    {2500, "TEXTFOUND"},
    {410, "TOOLBAR_COMBOBOX_LISTDROP"},
    {400, "TOOLBAR_DROPDOWNMENU_DROP"},
    {12400, "TYPE_BREAK"},
    {12420, "TYPE_CAPSLOCK"},
    {12470, "TYPE_CAPS_NUM_LOCK_WARNING"},
    {12000, "TYPE_DEFAULTKEY"},
    {12500, "TYPE_ENDOFLINE_WARNING"},
    {12200, "TYPE_KEY_0"},
    {12201, "TYPE_KEY_1"},
    {12202, "TYPE_KEY_2"},
    {12203, "TYPE_KEY_3"},
    {12204, "TYPE_KEY_4"},
    {12205, "TYPE_KEY_5"},
    {12206, "TYPE_KEY_6"},
    {12207, "TYPE_KEY_7"},
    {12208, "TYPE_KEY_8"},
    {12209, "TYPE_KEY_9"},
    {12100, "TYPE_KEY_A"},
    {12101, "TYPE_KEY_B"},
    {12102, "TYPE_KEY_C"},
    {12103, "TYPE_KEY_D"},
    {12104, "TYPE_KEY_E"},
    {12105, "TYPE_KEY_F"},
    {12106, "TYPE_KEY_G"},
    {12107, "TYPE_KEY_H"},
    {12108, "TYPE_KEY_I"},
    {12109, "TYPE_KEY_J"},
    {12110, "TYPE_KEY_K"},
    {12111, "TYPE_KEY_L"},
    {12112, "TYPE_KEY_M"},
    {12113, "TYPE_KEY_N"},
    {12114, "TYPE_KEY_O"},
    {12115, "TYPE_KEY_P"},
    {12116, "TYPE_KEY_Q"},
    {12117, "TYPE_KEY_R"},
    {12118, "TYPE_KEY_S"},
    {12119, "TYPE_KEY_T"},
    {12120, "TYPE_KEY_U"},
    {12121, "TYPE_KEY_V"},
    {12122, "TYPE_KEY_W"},
    {12123, "TYPE_KEY_X"},
    {12124, "TYPE_KEY_Y"},
    {12125, "TYPE_KEY_Z"},
    {12430, "TYPE_NUMLOCK"},
    {12300, "TYPE_SPACE"},
    {4240, "UNDERLINE"},
    {2540, "UNDO"},
    {2380, "VEDOVORUDA_APPEND"},
    {2400, "VEDOVORUDA_CLEAR"},
    {2385, "VEDOVORUDA_CUT"},
    {2420, "VEDOVORUDA_PASTE"},
    {2190, "VIZAVERIZ"},
    {1000, "WARNINGMSG"},
    {15000, "WRITINGTARGET"},
};
// SoundEventCount sets the search's upper bound, so a count above the table's size would read past
// it and a lower one would hide the last names. Change both together; the order of the rows is not
// checked here.
static_assert(std::size(kNames) == SoundEventCount);

}  // namespace

const TSoundEventName* SoundEventNames() { return kNames; }

int32_t EventIdByName(const std::string& name) {
  // strcmp stops at the first NUL, so without this test "CUT" followed by a NUL and more text
  // would be taken for CUT.
  if (name.find('\0') != std::string::npos) return -1;
  // At most seven probes for 108 rows. CUT takes them all: rows 53, 26, 12, 19, 15, 13 and 14,
  // where 2360 is returned.
  int32_t low = 0, high = SoundEventCount - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int c = std::strcmp(kNames[mid].Name, name.c_str());
    if (c == 0) return kNames[mid].Id;
    // strcmp orders by byte value, where the underscore follows the capitals: TYPE_CAPSLOCK
    // therefore stands before TYPE_CAPS_NUM_LOCK_WARNING.
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}
