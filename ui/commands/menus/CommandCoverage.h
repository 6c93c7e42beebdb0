// What runs each command the interface offers.  Every id that a menu item, a
// toolbar or a menu item rule names, inside the ranges of the command
// families, is owned by a registered executor (TCommandExecutor::Owns,
// whatever the state) or opens a submenu, unless the command table marks it
// as a menu item that runs no command, which no executor may own; every
// submenu opens on at least one item, and every id outside those ranges that
// a rule names is a submenu.  A separator's id only marks a place.  kdr runs
// the check at start-up (debug builds) and tests/app over its resources.
#pragma once
#include <string>
#include <vector>

// One line a fault, "<id> (<where>): <fault>", in the order of the ids.
std::vector<std::string> FindCommandCoverageFaults();

// Debug builds: each fault goes to the diagnostic log and fails an
// assertion.  Release builds do nothing.
void CheckCommandCoverage();
