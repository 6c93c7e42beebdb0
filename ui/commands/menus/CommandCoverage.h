// What runs each command the interface offers.  Every id that a menu, a
// toolbar or a menu item rule names, inside the ranges of the command
// families, is run by a registered executor or opens a submenu; every
// submenu opens on at least one item, and every id outside those ranges that
// a rule names is a submenu.  tests/app runs it over kdr's resources.
#pragma once
#include <string>
#include <vector>

// One line a fault, "<id> (<where>): <fault>", in the order of the ids.
std::vector<std::string> FindCommandCoverageFaults();

// Debug builds: each fault goes to the diagnostic log and fails an
// assertion.  Release builds do nothing.
void CheckCommandCoverage();
