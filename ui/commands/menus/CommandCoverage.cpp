/*
 * Gathers the ids that menus, toolbars and menu item rules name, then checks that something stands
 * behind them. The first pass fills a TCoverage; the second compares it with the registered
 * executors and collects one fault text per id. The executors and rules must therefore be
 * registered before the check runs.
 */
#include "ui/commands/menus/CommandCoverage.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "foundation/CommandIds.h"
#include "platform/base/Assert.h"
#include "platform/base/DiagnosticLog.h"
#include "platform/base/Resources.h"
#include "platform/controls/Menus.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

namespace {

struct TCoverage {
  std::map<int32_t, std::set<std::string>> Named;  // id -> where it is named
  std::set<int32_t> Openers;
  std::map<int32_t, std::string> EmptySubmenus;  // id -> menu
};

// Separators do not count, so a submenu made of nothing but lines is reported as empty.
bool IsSubmenuWithItems(const TMenuItem& item) {
  for (int i = 0; i < item.Count(); ++i)
    if (!item.Items(i)->IsLine()) return true;
  return false;
}

// An item with children is recorded as an opener and not as a named command; one without children
// is a plain command, even if it was meant as a submenu. Ids of 0 or less are passed over.
void WalkMenu(const TMenuItem& item, const std::string& menu, TCoverage& c) {
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem& child = *item.Items(i);
    const int32_t id = static_cast<int32_t>(child.Tag);
    if (child.Count() > 0) {
      if (id > 0) {
        c.Openers.insert(id);
        if (!IsSubmenuWithItems(child)) c.EmptySubmenus.emplace(id, menu);
      }
      WalkMenu(child, menu, c);
    } else if (id > 0 && !child.IsLine()) {
      // A separator's id only marks a place in its menu.
      c.Named[id].insert("menu " + menu);
    }
  }
}

// The binary search needs kNonCommandMenuIds in ascending order.
bool IsNonCommandMenuId(int32_t id) {
  return std::binary_search(std::begin(kNonCommandMenuIds), std::end(kNonCommandMenuIds), id);
}

}  // namespace

std::vector<std::string> FindCommandCoverageFaults() {
  TCoverage c;
  for (const std::string& name : ResourceNames("_MENU")) {
    TMenuItem root;
    AppendMenuFromResource(root, name);
    WalkMenu(root, name, c);
  }
  for (int bar = 0; bar < ToolbarCount; ++bar)
    for (int32_t id : ToolbarInfo(bar).Commands) c.Named[id].insert("toolbar " + std::to_string(bar));
  for (int32_t id : ClassicMainToolbarCommands()) c.Named[id].insert("classic toolbar");
  for (int32_t id : MenuItemRuleIds()) c.Named[id].insert("menu item rule");

  // The texts begin inside the bracket, as the id and "(" are put in front at the end. An id named
  // in menu MAIN and toolbar 2 reads "menu MAIN, toolbar 2): ...".
  std::map<int32_t, std::string> faults;
  auto where = [&](int32_t id) {
    std::string text;
    for (const std::string& w : c.Named[id]) text += (text.empty() ? "" : ", ") + w;
    return text;
  };
  for (const auto& [id, places] : c.Named) {
    // Opening a submenu in one place is enough to excuse the id everywhere else it is named.
    if (c.Openers.count(id)) continue;
    if (IsNonCommandMenuId(id)) {
      if (FindCommandOwner(id))
        faults[id] = where(id) + "): the command table marks it as no command, but an executor runs it";
    } else if (IsExecutableCommandRange(id)) {
      if (!FindCommandOwner(id)) faults[id] = where(id) + "): no executor runs it and it opens no submenu";
    } else if (places.count("menu item rule") && places.size() == 1) {
      faults[id] = where(id) + "): a rule names it, but no menu opens it as a submenu";
    }
  }
  // An empty submenu replaces any fault already noted for the same id.
  for (const auto& [id, menu] : c.EmptySubmenus) faults[id] = "menu " + menu + "): its submenu has no item";
  std::vector<std::string> lines;
  for (const auto& [id, text] : faults) lines.push_back(std::to_string(id) + " (" + text);
  return lines;
}

void CheckCommandCoverage() {
#if KST_ASSERTIONS_LIVE
  const std::vector<std::string> faults = FindCommandCoverageFaults();
  // All faults are logged before the assertion, so a single run shows the whole list.
  for (const std::string& fault : faults) LogDiagnostic("commands", "no way to run " + fault);
  KST_ASSERT(faults.empty());
#endif
}
