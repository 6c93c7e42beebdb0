/*
 * Shows two documents in halves of the document area and puts their windows back afterwards. One
 * static state holds the pair with the values to restore; the first member is the left or upper
 * one. Showing fills it, rearranging shows the same pair again, and ending, or the closing of
 * either document, restores and clears it. Synchronised scrolling reads the same state, using
 * offsets that are 0 until they are recorded.
 */
#include "ui/commands/mainwindow/SideBySide.h"

#include <algorithm>
#include <cstring>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocZoom.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocumentArea.h"

namespace {

// State, normal place, zoom and fit are the values from before the pair was arranged; ending side
// by side gives them back.
struct TMember {
  TDoc* Doc = nullptr;
  uint8_t State = dwsMaximized;
  TRect Normal{};
  int32_t Zoom = 100;
  uint8_t Fit = 0;
  // The partner's vertical origin minus this one's.
  int32_t Offset = 0;
};

struct TSideBySide {
  bool Active = false;
  TMember Members[2];
};

TSideBySide g_state;

// Zoom and fit through the zoom command, with the document as its target.
void ApplyZoom(TDoc& doc, int32_t zoom, uint8_t fit) {
  // The command reads three packed bytes: the percentage in the first two, the fit in the third.
  // The zoom is clamped before it is narrowed to 16 bits.
  uint8_t record[3];
  const uint16_t percent = static_cast<uint16_t>(std::clamp(zoom, MinZoom, MaxZoom));
  std::memcpy(record, &percent, sizeof percent);
  record[2] = fit;
  // The pushed target makes the command act on this document even when another is active; each
  // push needs its pop.
  PushCommandTargetDoc(&doc);
  ExecuteParamCommand(cmdZoomBox, record);
  PopCommandTargetDoc();
}

// Ends it; closing: the document that is going (nil when none).
void EndSideBySide(const TDoc* closing = nullptr) {
  DocDispFlags() &= static_cast<uint16_t>(~ddfSideBySide);
  TDoc* active = GetActiveDoc();
  for (int i = 1; i >= 0; --i) {
    TMember& m = g_state.Members[i];
    // A member may have closed since it was stored, so it is checked against the open list before
    // anything reads it.
    if (!m.Doc || !IsOpenDocument(m.Doc)) continue;
    if (TDocForm* form = DocFormOf(m.Doc)) {
      SetDocWindowNormalPlace(*form, m.Normal);
      SetDocWindowState(*form, m.State);
    }
    ApplyZoom(*m.Doc, m.Zoom, m.Fit);
  }
  // Restoring must not change which document is active, unless that one is closing.
  if (active && active != closing && IsOpenDocument(active)) GetOpenDocumentsService().ActivateDocument(*active);
  // Cleared last, because the loop above still reads the saved values.
  g_state = TSideBySide{};
  MarkUiDirty();
}

// A closing document ends side by side; only the other one gets its
// values back.
void DocumentClosing(TDoc& doc) {
  if (!g_state.Active) return;
  for (TMember& m : g_state.Members)
    if (m.Doc == &doc) {
      // With its pointer cleared, the restoring loop passes over the closing document.
      m.Doc = nullptr;
      EndSideBySide(&doc);
      return;
    }
}

}  // namespace

// Starts side by side or lays out the pair again; a null or twice-given document ends it instead.
// The left document ends up active, so a caller that wants the right one active must activate it
// afterwards.
void ShowSideBySide(TDoc* left, TDoc* right) {
  if (!left || !right || left == right) {
    if (g_state.Active) EndSideBySide();
    return;
  }
  TDocForm* leftForm = DocFormOf(left);
  TDocForm* rightForm = DocFormOf(right);
  if (!leftForm || !rightForm) return;
  DocView(*right).SetViewMode(DocView(*left).ViewMode);
  // The old values are taken only on the first showing. A later call finds the windows already
  // halved, and saving those places would lose the ones to restore.
  const bool was = g_state.Active;
  if (!was) {
    TDoc* docs[2] = {left, right};
    TDocForm* forms[2] = {leftForm, rightForm};
    for (int i = 0; i < 2; ++i) {
      TMember& m = g_state.Members[i];
      m.Doc = docs[i];
      m.State = DocWindowState(*forms[i]);
      m.Normal = DocWindowNormalPlace(*forms[i]);
      m.Zoom = DocZoom(*docs[i]).Zoom;
      m.Fit = DocView(*docs[i]).FitMode;
      m.Offset = 0;
    }
    // The right one follows a maximised left one when it comes back.
    if (g_state.Members[0].State == dwsMaximized) g_state.Members[1].State = dwsMaximized;
  }
  g_state.Members[0].Doc = left;
  g_state.Members[1].Doc = right;
  DocDispFlags() |= ddfSideBySide;
  // Both normal, the area (less 4 pixels each way) halved.
  if (TDocForm* activeForm = GetActiveDocForm()) SetDocWindowState(*activeForm, dwsNormal);
  SetDocWindowState(*leftForm, dwsNormal);
  SetDocWindowState(*rightForm, dwsNormal);
  const TSize area = DocumentAreaSize();
  // An area of 1005 by 704 gives w 1001 and h 700: side by side, each window is 500 wide and the
  // right one starts at 500, with the odd pixel unused; stacked, each is 350 high. The minimum of
  // 2 leaves each half at least one pixel.
  const int32_t w = std::max(area.cx - 4, 2), h = std::max(area.cy - 4, 2);
  if (GeneralOptions.Flags & gfSideBySideHorizontal) {
    SetDocWindowNormalPlace(*leftForm, Bounds(0, 0, w, h / 2));
    SetDocWindowNormalPlace(*rightForm, Bounds(0, h / 2, w, h / 2));
  } else {
    SetDocWindowNormalPlace(*leftForm, Bounds(0, 0, w / 2, h));
    SetDocWindowNormalPlace(*rightForm, Bounds(w / 2, 0, w / 2, h));
  }
  rightForm->Show();
  leftForm->Show();
  ApplyZoom(*left, GeneralOptions.SideBySideZoom, static_cast<uint8_t>(GeneralOptions.SideBySideZoomKind));
  ApplyZoom(*right, GeneralOptions.SideBySideZoom, static_cast<uint8_t>(GeneralOptions.SideBySideZoomKind));
  RaiseDocWindow(*rightForm);
  GetOpenDocumentsService().ActivateDocument(*left);
  // Only the first showing aligns the right view with the left; a rearrangement keeps the scroll
  // positions.
  if (!was && (GeneralOptions.Flags & gfSyncScrolling)) DocView(*right).ScrollTo(DocView(*left).ViewOrigin);
  g_state.Active = true;
  MarkUiDirty();
}

bool SideBySideOn() { return g_state.Active; }
TDoc* SideBySideFirst() { return g_state.Active ? g_state.Members[0].Doc : nullptr; }
TDoc* SideBySideSecond() { return g_state.Active ? g_state.Members[1].Doc : nullptr; }

void ArrangeSideBySideWhenIdle() {
  if (!g_state.Active) return;
  // The second one stays active when it was.
  TDoc* active = GetActiveDoc();
  RearrangeSideBySide();
  // Rearranging activates the left document and may also end side by side, hence the second look
  // at the state.
  if (active && g_state.Active && active == g_state.Members[1].Doc) GetOpenDocumentsService().ActivateDocument(*active);
}

void RearrangeSideBySide() {
  if (!g_state.Active) return;
  TDoc* left = g_state.Members[0].Doc;
  TDoc* right = g_state.Members[1].Doc;
  // The open check comes before showing, which reads both documents.
  if (!left || !right || !IsOpenDocument(left) || !IsOpenDocument(right)) {
    EndSideBySide();
    return;
  }
  ShowSideBySide(left, right);
}

void SwapSideBySide() {
  if (!g_state.Active) return;
  TDocForm* a = DocFormOf(g_state.Members[0].Doc);
  TDocForm* b = DocFormOf(g_state.Members[1].Doc);
  if (!a || !b) return;
  const TRect placeA = DocWindowNormalPlace(*a), placeB = DocWindowNormalPlace(*b);
  SetDocWindowNormalPlace(*a, placeB);
  SetDocWindowNormalPlace(*b, placeA);
  // Whole members change places, so the saved values and the offset stay with their document. The
  // offset remains right because the partner is the same.
  std::swap(g_state.Members[0], g_state.Members[1]);
  MarkUiDirty();
}

void RecordSyncScrollOffsets() {
  if (!g_state.Active) return;
  TMember& first = g_state.Members[0];
  TMember& second = g_state.Members[1];
  if (!first.Doc || !second.Doc) return;
  // With the first view at 200 and the second at 350, the first gets 150 and the second -150.
  first.Offset = DocView(*second.Doc).ViewOrigin.Y - DocView(*first.Doc).ViewOrigin.Y;
  second.Offset = -first.Offset;
}

// Gives null and offset 0 when there is no pair, scrolling is not synchronised, the document is
// not a member or its partner has closed.
TDoc* SyncScrollPartnerOf(const TDoc& doc, int32_t& offset) {
  offset = 0;
  if (!g_state.Active || !(GeneralOptions.Flags & gfSyncScrolling)) return nullptr;
  for (int i = 0; i < 2; ++i)
    if (g_state.Members[i].Doc == &doc) {
      TDoc* partner = g_state.Members[1 - i].Doc;
      if (!partner || !IsOpenDocument(partner)) return nullptr;
      offset = g_state.Members[i].Offset;
      return partner;
    }
  return nullptr;
}

void FollowSyncScrolling() {
  TDoc* active = GetActiveDoc();
  if (!active) return;
  int32_t offset = 0;
  TDoc* partner = SyncScrollPartnerOf(*active, offset);
  // Keeps the recorded distance: with offset 150, an active view at 500 puts its partner at 650. A
  // partner already there is not scrolled.
  if (partner && DocView(*partner).ViewOrigin.Y != DocView(*active).ViewOrigin.Y + offset)
    DocView(*partner).ScrollToY(DocView(*active).ViewOrigin.Y + offset);
}

void RegisterSideBySide() {
  SetDocWindowClosingHook(DocumentClosing);
  // A new size of the area arranges the pair again when the program is
  // idle.
  SetDocumentAreaResizeHook([] {
    // The hook only leaves a mark, so a series of size changes needs no layout for each one.
    if (!g_state.Active) return;
    PendingWork(pwSideBySide) = 1;
    MarkUiDirty();
  });
  SetSyncScrollPartnerSource(SyncScrollPartnerOf);
}

// Drops the pair without restoring the windows' places or zoom.
void UnregisterSideBySide() {
  SetDocWindowClosingHook(nullptr);
  SetDocumentAreaResizeHook(nullptr);
  SetSyncScrollPartnerSource(nullptr);
  g_state = TSideBySide{};
}
