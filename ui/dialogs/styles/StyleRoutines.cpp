/*
 * Works on the copy of a style list held in a TFormatStyleListInfo: orders it into tree rows,
 * deletes, re-bases and imports styles, and collects hot keys to release later. Styles are
 * referred to by index, so a deletion must also shift the current style and the style to apply.
 * Deleting and re-basing mark the styles they touch in the info. NewStyleListInfo makes the copy
 * to start from, and TStyleHotKeyMoves holds its keys until Apply is called.
 */
#include "ui/dialogs/styles/StyleRoutines.h"

#include <algorithm>
#include <map>
#include <memory>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "ui/dialogs/styles/ImportStylesDialog.h"

namespace {

// Compares code unit by code unit in lower case, so "Body" and "body" count as equal and neither
// sorts first.
bool LessName(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return LowerCaseChar16(x) < LowerCaseChar16(y); });
}

// The style indexes sorted by display name.
std::vector<int32_t> SortedStyles(const TStyleList& styles) {
  std::vector<int32_t> order(static_cast<size_t>(styles.Count()));
  for (int32_t i = 0; i < styles.Count(); ++i) order[static_cast<size_t>(i)] = i;
  // The stable sort leaves names that differ only in case in index order, so the rows come out the
  // same each time.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return LessName(styles.Style(a)->DisplayName, styles.Style(b)->DisplayName);
  });
  return order;
}

}  // namespace

std::vector<TStyleTreeRow> BuildStyleTree(const TStyleList& styles, bool listView) {
  const std::vector<int32_t> order = SortedStyles(styles);
  std::vector<TStyleTreeRow> rows;
  rows.reserve(order.size());
  if (listView) {
    for (int32_t s : order) rows.push_back({s, -1, 0});
    return rows;
  }
  // The children of each style in sorted order (a base out of range counts
  // as none).
  const size_t count = order.size();
  std::vector<std::vector<int32_t>> children(count);
  std::vector<int32_t> tops;
  for (int32_t s : order) {
    const int32_t base = styles.Style(s)->BasedOn;
    // A style based on itself is a top as well; as its own child it could not be reached from any
    // top.
    if (styles.IsValidIndex(base) && base != s)
      children[static_cast<size_t>(base)].push_back(s);
    else
      tops.push_back(s);
  }
  std::vector<bool> shown(count, false);
  // Depth first without recursion; a style already shown is not entered
  // again, which cuts a loop where it closes.
  auto walk = [&](int32_t top) {
    std::vector<TStyleTreeRow> pending{{top, -1, 0}};
    while (!pending.empty()) {
      const TStyleTreeRow row = pending.back();
      pending.pop_back();
      if (shown[static_cast<size_t>(row.Style)]) continue;
      shown[static_cast<size_t>(row.Style)] = true;
      rows.push_back(row);
      const std::vector<int32_t>& kids = children[static_cast<size_t>(row.Style)];
      // Pushed in reverse, because the last one pushed is popped first: children B and C go in as
      // C, B and come out as B, C.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (!shown[static_cast<size_t>(*it)]) pending.push_back({*it, row.Style, row.Depth + 1});
    }
  };
  for (int32_t top : tops) walk(top);
  // What no top reached hangs in a loop of bases or under one: the first
  // style of each loop in sorted order stands at the top.
  auto inLoop = [&](int32_t s) {
    int32_t base = styles.Style(s)->BasedOn;
    // The step limit ends the search for a style that only hangs under a loop: with 1 and 2 based
    // on each other and 3 on 1, the chain from 3 goes round 1, 2, 1 and never meets 3.
    for (size_t steps = 0; steps < count && styles.IsValidIndex(base); ++steps, base = styles.Style(base)->BasedOn)
      if (base == s) return true;
    return false;
  };
  for (int32_t s : order)
    if (!shown[static_cast<size_t>(s)] && inLoop(s)) walk(s);
  for (int32_t s : order)
    if (!shown[static_cast<size_t>(s)]) walk(s);
  return rows;
}

bool DeleteStyleWithDerived(TFormatStyleListInfo& info, int32_t& current, bool silent) {
  TStyleList* styles = info.Styles;
  if (!styles || !styles->IsValidIndex(current)) return false;
  const TStyle& style = *styles->Style(current);
  if (style.BuiltInId == bsNormal || current == 0) {
    if (!silent) InfoMsg(Txt(txtStyleCannotBeDeleted));
    return false;
  }
  // The derived styles; the first style and Normal stay even when a damaged
  // file bases them on this one.
  std::vector<int32_t> derived = styles->GetDerivedStyles(current, true);
  std::erase_if(derived, [&](int32_t i) { return i == 0 || styles->Style(i)->BuiltInId == bsNormal; });
  // Silent calls and styles without derived ones act as if Yes was answered. No deletes the
  // current style alone, and Cancel changes nothing.
  uint16_t answer = idYes;
  if (!silent && !derived.empty()) {
    std::vector<std::u16string> names;
    for (int32_t i : derived) names.push_back(styles->Style(i)->DisplayName);
    std::sort(names.begin(), names.end(), LessName);
    std::string joined;
    for (const std::u16string& name : names) joined += (joined.empty() ? "" : ", ") + Utf16ToUtf8(name);
    answer = ShowMessageBox(Format(Txt(txtStyleDeleteDerived), {Utf16ToUtf8(style.DisplayName), joined}), mkConfirm,
                            mbYes | mbNo | mbCancel);
  }
  if (answer != idYes && answer != idNo) return false;
  std::vector<int32_t> doomed{current};
  if (answer == idYes) doomed.insert(doomed.end(), derived.begin(), derived.end());
  std::sort(doomed.begin(), doomed.end());
  // Marked while the indexes still fit the list; the deletions below shift them.
  for (int32_t i : doomed) info.MarkStyleAndDerived(i);

  auto isDoomed = [&](int32_t i) { return std::binary_search(doomed.begin(), doomed.end(), i); };
  // Takes off the number of deleted styles before i: with 2 and 5 deleted, 7 becomes 5 and 3
  // becomes 2.
  auto shifted = [&](int32_t i) {
    return i - static_cast<int32_t>(std::lower_bound(doomed.begin(), doomed.end(), i) - doomed.begin());
  };
  // Read before the deletions, since style refers into the list. Index 0 can stand in for a
  // missing or deleted base because it is never among the doomed.
  int32_t next = styles->IsValidIndex(style.BasedOn) ? style.BasedOn : 0;
  current = isDoomed(next) ? 0 : shifted(next);
  if (info.StyleToApply >= 0) info.StyleToApply = isDoomed(info.StyleToApply) ? NoStyle : shifted(info.StyleToApply);
  // From the highest index down, so that a deletion does not move those still to come.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) styles->DeleteStyle(*it);
  return true;
}

bool RebaseStyleByDrop(TFormatStyleListInfo& info, int32_t style, int32_t target) {
  TStyleList* styles = info.Styles;
  if (!styles || !styles->IsValidIndex(target) || !styles->CanBaseOn(style, target)) return false;
  styles->Style(style)->BasedOn = target;
  info.MarkStyleAndDerived(style);
  return true;
}

bool ImportChosenStyles(TFormatStyleListInfo& info, TImportStylesInfo& import, int32_t& current) {
  TStyleList* styles = info.Styles;
  if (!styles || !import.Source || import.Queue.empty()) return false;
  import.Flags |= 1;
  // Imported may hold entries from before; only those added by this call are looked at below, and
  // the first of them becomes current.
  const size_t before = import.Imported.size();
  if (!styles->ImportStyles(import, &info, true)) return false;
  current = import.Imported.size() > before ? import.Imported[before] : current;
  // Lists the target document does not have: one copy per source list.
  if (TDoc* doc = styles->Doc) {
    std::map<int32_t, int32_t> copies;
    for (size_t i = before; i < import.Imported.size(); ++i) {
      if (!styles->IsValidIndex(import.Imported[i])) continue;
      TParFormat& format = styles->Style(import.Imported[i])->ParFormat;
      const int32_t handle = ParFormatGetProp(format, ppList);
      if (handle == UndefinedProp || handle == 0) continue;
      TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
      if (list && DocLists(*doc).IndexOfAutoList(list) >= 0) continue;
      auto copy = copies.find(handle);
      if (copy == copies.end()) {
        // A handle that leads to no list is recorded as 0, which takes the list and its level off
        // each style that used it.
        const int32_t made =
            list ? static_cast<int32_t>(DocLists(*doc).AddAutoList(CloneAutoList(*list))->Handle()) : 0;
        copy = copies.emplace(handle, made).first;
      }
      ParFormatSetProp(format, ppList, copy->second);
      if (copy->second == 0) ParFormatClearProp(format, ppListLevel);
    }
  }
  return true;
}

bool ImportStylesIntoInfo(TFormatStyleListInfo& info, int32_t& current) {
  if (!info.Styles) return false;
  TImportStylesInfo import;
  TDoc* source = nullptr;
  if (!ExecuteImportStylesDialog(info.Styles->Doc, import, source)) return false;
  // The source document is freed after the import, on success and failure alike.
  const bool imported = ImportChosenStyles(info, import, current);
  FreeImportSource(source);
  return imported;
}

void TStyleHotKeyMoves::Add(const THotKeyHolder& holder) {
  if (holder.Kind == THotKeyHolderKind::None || holder.Kind == THotKeyHolderKind::Reserved) return;
  // The first holder queued for a key stays; a later one with the same key is dropped.
  for (const THotKeyHolder& move : FMoves)
    if (move.Key == holder.Key) return;
  FMoves.push_back(holder);
}

void TStyleHotKeyMoves::Apply() {
  for (const THotKeyHolder& move : FMoves) GetHotKeyHolders().Release(move);
  FMoves.clear();
}

TFormatStyleListInfo* NewStyleListInfo(TDoc& doc) {
  // The copy belongs to the unique_ptr until the info takes it, so an exception in Assign leaks
  // nothing.
  auto styles = std::make_unique<TStyleList>(&doc);
  styles->Assign(*DocFormats(doc).Styles);
  return new TFormatStyleListInfo(styles.release());
}
