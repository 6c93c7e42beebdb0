// Links under the mouse: a click on a HYPERLINK field, or on a page or note
// reference with the \h switch, follows it when the button comes up where
// it went down; with Edit "Flags" bit 0x8000 only a Ctrl+click does.
// Ctrl+click on a web address typed in the text opens it.  Every target
// goes to the one link opener (web and mail addresses at once, a local
// file after a question, programs never), as one address.
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// Edit "Flags": links are followed by Ctrl+click only.
constexpr uint32_t efCtrlClickLinks = 0x8000;
constexpr uint32_t sndHyperlinkClick = 10140;

}  // namespace

TField* TDocForm::LinkFieldOf(const TDocHitInfo& hit) {
  if (hit.Hyperlink) return hit.Hyperlink;
  if (hit.Field && hit.Field->Kind == fkField && hit.Field->HasHyperlinkSwitch()) return hit.Field;
  return nullptr;
}

bool TDocForm::LinkKeysMatch(TShiftState shift) {
  const bool ctrlAsked = (EditOptions.Flags & efCtrlClickLinks) != 0;
  return ctrlAsked == ((shift & ssCtrl) != 0);
}

bool TDocForm::LinkRelease(const TDocHitInfo& hit, TShiftState shift, TPoint point) {
  if (!(Flags & dfLinkClickWaits)) return false;
  Flags &= ~dfLinkClickWaits;
  TField* link = LinkFieldOf(hit);
  if (!link) return false;
  // A plain click when the option allows one, Ctrl+click always; and only
  // where the press was.
  if ((EditOptions.Flags & efCtrlClickLinks) && !(shift & ssCtrl)) return false;
  if (point.X != FLinkClickPoint.X || point.Y != FLinkClickPoint.Y) return false;
  if (Flags & dfPointerOperations || Flags & dfSelecting) CancelMode();
  FollowLink(link);
  return true;
}

void TDocForm::FollowLink(TField* link) {
  TDoc& doc = *FDoc;
  const TTextPos before = DocSelection(doc).Caret.Pos;
  if (link->TypeId == ftPageRef) {
    DocFields(doc).GoToBookmark(ParsePageRefSwitches(link->Code).Bookmark, false, link);
  } else if (link->TypeId == ftNoteRef) {
    TField* reference = FindReferencedNote(doc, *link);
    if (!reference) return;
    DocFields(doc).PushLinkHistory(link);
    if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
    DocSelection(doc).RestoreCaret(TCaretPos{DocFields(doc).GetFieldRangePtr(reference)->Start.Pos, 0, LineNotLocated},
                                   0);
  } else {
    DocFields(doc).FollowHyperlink(link);
  }
  if (!(DocSelection(doc).Caret.Pos == before)) {
    // The jump shows where it went.
    DocSelection(doc).PlaceCaretAt(DocSelection(doc).Caret.Pos, 0x10);
    DocSelection(doc).SelectionChanged();
    DocSelection(doc).ScrollCaretIntoView(0);
    Invalidate();
  }
  GetMainWindowService().MarkUiDirty();
}

bool TDocForm::OpenWebAddressAt(const TDocHitInfo& hit) {
  if (!hit.OnWebAddress || hit.WebAddress.Length <= 0) return false;
  TDoc& doc = *FDoc;
  PlaceCaretAt(hit.Caret);
  std::u16string address;
  DocText(doc).GetRunText(hit.WebAddress, 0, address);
  if (address.empty()) return false;
  FireSoundEvent(sndHyperlinkClick);
  OpenThroughLinkOpener(Utf16ToUtf8(address));
  return true;
}
