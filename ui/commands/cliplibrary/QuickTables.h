// Edit Quick Tables (5260): the quick tables of the tool band's table
// drop-down are the table clips in the Clip Library's "Tables" folder.  The
// command shows that folder in the Clip Library pane of the Control Board,
// where the tables are inserted, edited, renamed and deleted as any other
// clip, and says so.
#pragma once
#include <string>

// The folder of the quick tables (with a closing slash).
std::string QuickTablesFolder();

// Shows the Control Board when it is hidden and its Clip Library pane
// (switched on again when it was switched off), chooses the "Tables"
// folder in the pane's tree (made first when the library has none, so
// that the user lands where a new table goes) and gives the tree the
// focus; then the information about quick tables.
void ShowQuickTables();
