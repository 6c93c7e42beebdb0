// The command families and their executors.  Every command id belongs to
// one family by its range (file 100-2999, edit 3000-5999, view 6000-8999,
// paragraph 9000-11999, font 12000-14999, object 15000-17999, window
// 90000-92999, help 100000-102999, drop-down values 200000-217999); the
// program registers one executor per family at start-up, and a family's
// code adds the commands it runs to its family.  A command that no part of
// its family runs is refused as "not available" and never runs.
#pragma once
#include <cstdint>

#include "ui/commands/manager/CommandExecutors.h"

enum class TCommandFamily : uint8_t { File, Edit, View, Paragraph, Font, Object, Window, Help, DropDown };
constexpr int kCommandFamilyCount = 9;

struct TCommandFamilyRange {
  TCommandFamily Family;
  TCommandId First, Last;
  // The family's seam name ("CommandFamily.<Name>").
  const char* Name;
};
// The ranges, one per family, in the order of TCommandFamily.
const TCommandFamilyRange& CommandFamilyRange(TCommandFamily family);
// The family of an id; false for an id outside every family (menu headings,
// panel ids, toolbar separators).
bool CommandFamilyOf(TCommandId id, TCommandFamily& family);
// True when the id lies in a family's range; other ids run nothing by
// design.
bool IsExecutableCommandRange(TCommandId id);
// The family whose command a drop-down value command gives its value to:
// the drop-down id less the drop-down family's first id lies in that
// family's range (the font box 212100 is the font family's 12100); false
// for an id outside the drop-down family or with no such family.
bool DropDownTargetFamilyOf(TCommandId id, TCommandFamily& family);

// A part of a family: the commands of the family it runs (ids outside the
// family are never asked).  A family holds any number of parts; the later
// one is asked first.  nil is ignored.
void AddCommandFamilyPart(TCommandFamily family, TCommandExecutor* part);
void RemoveCommandFamilyPart(TCommandFamily family, TCommandExecutor* part);
// True when some part of the family runs commands.
bool CommandFamilyHasParts(TCommandFamily family);

// Registers the families' executors with the command manager (once; the
// start-up calls it), and takes them away again.
void InstallCommandFamilies();
void UninstallCommandFamilies();
