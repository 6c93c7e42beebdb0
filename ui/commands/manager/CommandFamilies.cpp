/*
 * Sorts command ids into fixed ranges and puts one executor per range between the executor list
 * and the code that runs the commands. A lookup in that list reaches a family's executor, which
 * checks the id against its range and then asks its parts, the latest first. Parts may be added
 * before or after the installation, but they take part in command lookup only while the family
 * executors are installed.
 */
#include "ui/commands/manager/CommandFamilies.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/core/Ranges.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// Indexed by the value of TCommandFamily, so the rows must keep the order of the enum. The ranges
// must not overlap, because CommandFamilyOf takes the first that fits.
constexpr std::array<TCommandFamilyRange, kCommandFamilyCount> kRanges{{
    {TCommandFamily::File, 100, 2999, "File"},
    {TCommandFamily::Edit, 3000, 5999, "Edit"},
    {TCommandFamily::View, 6000, 8999, "View"},
    {TCommandFamily::Paragraph, 9000, 11999, "Paragraph"},
    {TCommandFamily::Font, 12000, 14999, "Font"},
    {TCommandFamily::Object, 15000, 17999, "Object"},
    {TCommandFamily::Window, 90000, 92999, "Window"},
    {TCommandFamily::Help, 100000, 102999, "Help"},
    {TCommandFamily::DropDown, 200000, 217999, "DropDown"},
}};

// The executor of one family: runs an id when one of the family's parts
// does.
class TFamilyExecutor : public TCommandExecutor {
 public:
  explicit TFamilyExecutor(TCommandFamily family) : FFamily(family) {}
  bool Handles(TCommandId id) const override { return Part(id, &TCommandExecutor::Handles) != nullptr; }
  bool Owns(TCommandId id) const override { return Part(id, &TCommandExecutor::Owns) != nullptr; }
  // Looks the part up again instead of remembering the one Handles found; if the state has changed
  // and no part accepts the id now, nothing runs.
  void Execute(TCommandId id, const void* value) override {
    if (TCommandExecutor* part = Part(id, &TCommandExecutor::Handles)) part->Execute(id, value);
  }
  // The member pointer selects Handles or Owns, and the call through it still reaches the part's
  // own override. The range is checked first, so a part that would accept a foreign id is not
  // asked about it.
  TCommandExecutor* Part(TCommandId id, bool (TCommandExecutor::*asks)(TCommandId) const) const {
    const TCommandFamilyRange& range = CommandFamilyRange(FFamily);
    if (!InRange(id, range.First, range.Last)) return nullptr;
    for (auto it = Parts.rbegin(); it != Parts.rend(); ++it)
      if (((*it)->*asks)(id)) return *it;
    return nullptr;
  }
  std::vector<TCommandExecutor*> Parts;

 private:
  TCommandFamily FFamily;
};

// Same order as the enum, since Family indexes by its value. The array is static, so the addresses
// handed to RegisterCommandExecutor stay valid.
std::array<TFamilyExecutor, kCommandFamilyCount>& Families() {
  static std::array<TFamilyExecutor, kCommandFamilyCount> families{
      TFamilyExecutor(TCommandFamily::File),    TFamilyExecutor(TCommandFamily::Edit),
      TFamilyExecutor(TCommandFamily::View),    TFamilyExecutor(TCommandFamily::Paragraph),
      TFamilyExecutor(TCommandFamily::Font),    TFamilyExecutor(TCommandFamily::Object),
      TFamilyExecutor(TCommandFamily::Window),  TFamilyExecutor(TCommandFamily::Help),
      TFamilyExecutor(TCommandFamily::DropDown)};
  return families;
}

TFamilyExecutor& Family(TCommandFamily family) { return Families()[static_cast<size_t>(family)]; }

bool g_installed = false;

// Each family is a seam of its own: the inventory shows the families whose
// code is not part of the program yet.
template <TCommandFamily F>
bool FamilyEmpty() {
  return Family(F).Parts.empty();
}
KST_SEAM("CommandFamily.File", FamilyEmpty<TCommandFamily::File>);
KST_SEAM("CommandFamily.Edit", FamilyEmpty<TCommandFamily::Edit>);
KST_SEAM("CommandFamily.View", FamilyEmpty<TCommandFamily::View>);
KST_SEAM("CommandFamily.Paragraph", FamilyEmpty<TCommandFamily::Paragraph>);
KST_SEAM("CommandFamily.Font", FamilyEmpty<TCommandFamily::Font>);
KST_SEAM("CommandFamily.Object", FamilyEmpty<TCommandFamily::Object>);
KST_SEAM("CommandFamily.Window", FamilyEmpty<TCommandFamily::Window>);
KST_SEAM("CommandFamily.Help", FamilyEmpty<TCommandFamily::Help>);
KST_SEAM("CommandFamily.DropDown", FamilyEmpty<TCommandFamily::DropDown>);
// The families' executors themselves are registered by the program.
KST_SEAM("CommandFamilies", [] { return !g_installed; });

}  // namespace

const TCommandFamilyRange& CommandFamilyRange(TCommandFamily family) { return kRanges[static_cast<size_t>(family)]; }

// Leaves family untouched when it returns false, so callers must test the result before reading
// it.
bool CommandFamilyOf(TCommandId id, TCommandFamily& family) {
  for (const TCommandFamilyRange& r : kRanges)
    if (InRange(id, r.First, r.Last)) {
      family = r.Family;
      return true;
    }
  return false;
}

bool IsExecutableCommandRange(TCommandId id) {
  TCommandFamily family;
  return CommandFamilyOf(id, family);
}

// 203000 gives 3000, the edit family; 200050 gives 50, which lies below the first range, so the
// answer is false.
bool DropDownTargetFamilyOf(TCommandId id, TCommandFamily& family) {
  const TCommandFamilyRange& dropDown = CommandFamilyRange(TCommandFamily::DropDown);
  return InRange(id, dropDown.First, dropDown.Last) && CommandFamilyOf(id - dropDown.First, family);
}

// A part already present keeps its place in the asking order; adding it again does not make it the
// first one asked.
void AddCommandFamilyPart(TCommandFamily family, TCommandExecutor* part) {
  if (!part) return;
  auto& parts = Family(family).Parts;
  if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
}

void RemoveCommandFamilyPart(TCommandFamily family, TCommandExecutor* part) {
  auto& parts = Family(family).Parts;
  parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
}

bool CommandFamilyHasParts(TCommandFamily family) { return !Family(family).Parts.empty(); }

// The flag matters because RegisterCommandExecutor accepts duplicates: a second run would list
// each family twice.
void InstallCommandFamilies() {
  if (g_installed) return;
  for (TFamilyExecutor& e : Families()) RegisterCommandExecutor(&e);
  g_installed = true;
}

// The parts stay in their families, so a later installation finds them again.
void UninstallCommandFamilies() {
  if (!g_installed) return;
  for (TFamilyExecutor& e : Families()) UnregisterCommandExecutor(&e);
  g_installed = false;
}
