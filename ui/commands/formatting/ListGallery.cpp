#include "ui/commands/formatting/ListGallery.h"

#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "foundation/seams/SoundService.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace {

constexpr uint32_t sndBullets = 4100;
// Each level is indented this much further than the one above; the label
// hangs this far to the left of the text.
constexpr int32_t kLevelIndent = 360, kLabelHang = 360;

void SetIndents(TListLevel& level, int32_t n) {
  ParFormatSetProp(level.ParFormat, ppLeftIndent, kLevelIndent * (n + 1));
  ParFormatSetProp(level.ParFormat, ppFirstIndent, -kLabelHang);
}

}  // namespace

std::unique_ptr<TAutoList> MakeGalleryList(int kind) {
  // The List Gallery's default list of the kind, when it has one.
  if (const TAutoList* def = GalleryDefaultList(kind)) return CloneAutoList(*def);
  std::unique_ptr<TAutoList> list = NewAutoList();
  list->Simple = kind == gkOutline ? 0 : 1;
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    TListLevel& level = list->Levels[n];
    SetIndents(level, n);
    level.StartNumber = 1;
    level.Follow = lfTab;
    switch (kind) {
      case gkBullets:
        // A round bullet in the text's own font.
        level.NumberType = ntBullet;
        level.LevelText = u"\u2022";
        break;
      case gkNumbering:
        level.NumberType = ntArabic;
        level.LevelText = std::u16string(1, char16_t(0)) + u".";
        break;
      default:
        // "1.", "1.1.", "1.1.1." ...: the numbers of every level above.
        level.NumberType = ntArabic;
        for (int32_t k = 0; k <= n; ++k) {
          level.LevelText += static_cast<char16_t>(k);
          level.LevelText += u'.';
        }
        break;
    }
  }
  return list;
}

namespace {

// Puts a copy of the source (or an equal list of the document) on the
// selected paragraphs.
void ApplyListOf(TDoc& doc, const TAutoList& source, int kind) {
  std::unique_ptr<TAutoList> gallery = NewAutoList();
  gallery->AssignToDoc(source, &doc);
  TAutoList* list = nullptr;
  for (int32_t i = 0; i < DocLists(doc).AutoListCount() && !list; ++i)
    if (TAutoList* candidate = DocLists(doc).GetAutoList(i); candidate && AutoListsEqual(*candidate, *gallery, 0))
      list = candidate;
  // A list the document lacks comes in as a copy inside the same undo step,
  // so that undoing it leaves the document's lists as they were.
  if (list)
    DocState(doc).DoDataOperation(ocApplyList, list);
  else
    DocState(doc).DoDataOperation(ocApplyListCopy, gallery.get());
  if (kind == gkBullets) FireSoundEvent(sndBullets);
}

}  // namespace

void ApplyGalleryList(TDoc& doc, int kind) {
  if (!DocLists(doc).CheckListNotStyleControlled()) return;
  // The list at the selection: none, one, or a mix (undefined).
  const int32_t handle = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppList);
  if (handle == UndefinedProp) {
    DocState(doc).DoSimpleOperation(ocRemoveList);
    return;
  }
  if (const TAutoList* current = TAutoList::FromHandle(static_cast<uint32_t>(handle))) {
    const int32_t level = ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppListLevel);
    const bool mixedLevel = level == UndefinedProp && !current->IsSimple();
    const bool same = kind == gkBullets     ? mixedLevel || current->IsBulletLevel(level == UndefinedProp ? 0 : level)
                      : kind == gkNumbering ? mixedLevel || current->IsNumberedLevel(level == UndefinedProp ? 0 : level)
                                            : !current->IsSimple();
    if (same) {
      DocState(doc).DoSimpleOperation(ocRemoveList);
      return;
    }
  }
  ApplyListOf(doc, *MakeGalleryList(kind), kind);
}

void ApplyGalleryEntry(TDoc& doc, int kind, int32_t entry) {
  if (!DocLists(doc).CheckListNotStyleControlled()) return;
  if (entry < 0) {
    if (ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppList) != 0)
      DocState(doc).DoSimpleOperation(ocRemoveList);
    return;
  }
  GetListGallery();
  const std::vector<TAutoList*>& lists = GalleryKindLists(kind);
  if (static_cast<size_t>(entry) >= lists.size() || !lists[static_cast<size_t>(entry)]) return;
  ApplyListOf(doc, *lists[static_cast<size_t>(entry)], kind);
}
