/*
 * Style changes are made on a separate style list inside an info object and reach the document as
 * a single operation. The info starts in a TInfoHolder, which cleans up if the user cancels, and
 * is moved out to Apply on success. Editing and importing also save the list definitions first, to
 * restore them on cancel or pass them along with the change. Style indexes may differ once the
 * change is applied, so a style is carried across by its internal name and looked up again.
 */
#include "ui/dialogs/styles/DocumentStyles.h"

#include <memory>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "ui/dialogs/styles/EditStyleDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"

namespace {

// Applies the info (with the list definitions saved before the change) as
// one step without scrolling the view, then moves the hot keys.
void Apply(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info, std::vector<std::unique_ptr<TAutoList>> saved,
           TStyleHotKeyMoves* moves) {
  info->Lists = std::move(saved);
  {
    TPushedMode keepView(DocCore(doc), mfKeepView);
    // release() gives up ownership, so the info must not be used after this call. The braces end
    // the view mode before the names are localized.
    DocState(doc).DoDataOperation(ocApplyStyleListChanges, info.release());
  }
  GetStyleManager().LocalizeStyleNames(*DocFormats(doc).Styles);
  if (moves) moves->Apply();
}

// Deletes the style list separately as long as the info is still held. Once Info has been moved to
// Apply it is null and the destructor leaves the list alone.
struct TInfoHolder {
  std::unique_ptr<TFormatStyleListInfo> Info;
  explicit TInfoHolder(TDoc& doc) : Info(NewStyleListInfo(doc)) {}
  ~TInfoHolder() {
    if (Info) delete Info->Styles;
  }
};

}  // namespace

int32_t EditDocumentStyle(TDoc& doc, int32_t style) {
  if (style != NoStyle && !DocFormats(doc).Styles->IsValidIndex(style)) return -1;
  // Taken before the dialog runs, so that Cancel can put the definitions back.
  std::vector<std::unique_ptr<TAutoList>> saved = DocLists(doc).SaveAutoLists();
  TInfoHolder holder(doc);
  TStyleList& styles = *holder.Info->Styles;
  const bool isNew = style == NoStyle;
  if (isNew) {
    TStyle* fresh = styles.NewStyle();
    fresh->BasedOn = 0;
    fresh->InternalName = fresh->DisplayName = styles.MakeNewStyleName();
    style = styles.Append(fresh);
    // The new style follows itself, which can be set only now that Append has given it an index.
    fresh->Next = style;
    GetStyleManager().LocalizeStyleNames(styles);
  }
  // The dialog edits a copy, so the entry in the list changes only on OK.
  std::unique_ptr<TStyle> copy(styles.NewStyle(styles.Style(style)));
  TStyleHotKeyMoves moves;
  if (!ExecuteEditStyleDialog(*copy, isNew, &moves)) {
    DocLists(doc).RestoreAutoLists(std::move(saved));
    return -1;
  }
  styles.Style(style)->Assign(*copy);
  GetStyleManager().LocalizeStyleNames(styles);
  holder.Info->MarkStyleAndDerived(style);
  // Copied before Apply, which takes the info away and with it the list that "styles" refers to.
  const std::u16string name = styles.Style(style)->InternalName;
  Apply(doc, std::move(holder.Info), std::move(saved), &moves);
  return DocFormats(doc).Styles->FindByInternalName(name);
}

bool DeleteDocumentStyle(TDoc& doc, int32_t style, bool silent) {
  TInfoHolder holder(doc);
  if (!DeleteStyleWithDerived(*holder.Info, style, silent)) return false;
  Apply(doc, std::move(holder.Info), {}, nullptr);
  return true;
}

bool DeleteDocumentStyles(TDoc& doc, const std::vector<int32_t>& styles) {
  TInfoHolder holder(doc);
  // Names are collected first because a deletion can shift the indexes of the styles after it.
  std::vector<std::u16string> names;
  for (int32_t style : styles)
    if (DocFormats(doc).Styles->IsValidIndex(style))
      names.push_back(DocFormats(doc).Styles->Style(style)->InternalName);
  bool deleted = false;
  for (const std::u16string& name : names) {
    int32_t index = holder.Info->Styles->FindByInternalName(name);
    // Skips style 0 and names no longer found, such as a style already removed along with an
    // earlier one.
    if (index > 0 && DeleteStyleWithDerived(*holder.Info, index, true)) deleted = true;
  }
  // One Apply covers all the deletions, and none runs if nothing was deleted.
  if (deleted) Apply(doc, std::move(holder.Info), {}, nullptr);
  return deleted;
}

int32_t ImportDocumentStyles(TDoc& doc) {
  std::vector<std::unique_ptr<TAutoList>> saved = DocLists(doc).SaveAutoLists();
  TInfoHolder holder(doc);
  int32_t current = -1;
  if (!ImportStylesIntoInfo(*holder.Info, current)) {
    DocLists(doc).RestoreAutoLists(std::move(saved));
    return -1;
  }
  // The index belongs to the info's list, so it is turned into a name while that list is still
  // held. An invalid one gives an empty name and a result of -1, though the import itself is
  // applied.
  const std::u16string name =
      holder.Info->Styles->IsValidIndex(current) ? holder.Info->Styles->Style(current)->InternalName : u"";
  Apply(doc, std::move(holder.Info), std::move(saved), nullptr);
  return name.empty() ? -1 : DocFormats(doc).Styles->FindByInternalName(name);
}
