// The keyboard side of the document window: the movement keys move the
// caret (Shift extends the selection), Caps Lock and Num Lock are noted for
// the next typed character.
#include <algorithm>
#include <cstdlib>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/controls/KeyRouting.h"
#include "platform/input/Keys.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// General "FlagsDOn": Ctrl+Home and Ctrl+End go to the current story's
// start and end first.
constexpr uint32_t gdoCtrlHomeEndInStory = 0x800;
// Paging in the whole-page fits runs the browse commands by page.
constexpr int32_t BrowseByPage = 4;

bool IsMovementKey(uint16_t key) { return key >= VK_PRIOR && key <= VK_DOWN; }

bool IsModifierKey(uint16_t key) { return key >= VK_SHIFT && key <= VK_MENU; }

TLine* CaretLine(TDoc& doc) {
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  if (par < 0 || par >= DocCore(doc).ParCount()) return nullptr;
  TPar& p = *DocCore(doc).GetPar(par);
  if (!p.Lines || p.Lines->Count() == 0) return nullptr;
  const int32_t index = std::clamp(DocSelection(doc).Caret.Line, 0, p.Lines->Count() - 1);
  return static_cast<TLine*>(p.Lines->Items(index));
}

// The last caret position of a paragraph in move mode: before its mark.
int32_t LastOffset(TDoc& doc, int32_t par) { return std::max(DocCore(doc).GetParLength(par) - 1, 0); }

// The end of a line: behind its last character, before a final break or
// mark.
int32_t LineEnd(TDoc& doc, const TLine& line) {
  int32_t end = line.FirstChar + line.Count;
  if (line.Count > 0) {
    const char16_t last = DocCore(doc).GetParChar(line.Par->GetIndex(), end - 1);
    if (line.EndsWithBreak() || last == chParMark || last == chCellEnd || last == chRowEnd || last == chSectionBreak)
      --end;
  }
  return std::max(end, line.FirstChar);
}

// The line before a line that continues it on the same row (a paragraph
// of only a section mark joined to the line before); nil for other lines.
const TLine* ContinuedLine(TDoc& doc, const TLine& line) {
  if (line.Index != 0 || !(line.Flags & lfSharedY) || !line.Par) return nullptr;
  const int32_t par = line.Par->GetIndex();
  if (par <= 0) return nullptr;
  const TPar& previous = *DocCore(doc).GetPar(par - 1);
  if (!previous.Lines || previous.Lines->Count() == 0) return nullptr;
  const TLine* before = static_cast<const TLine*>(previous.Lines->Items(previous.Lines->Count() - 1));
  return (before->Flags & lfSharedY) && before->Box == line.Box && before->Y == line.Y ? before : nullptr;
}

// True when the position's line stands on a page shown in the window.
bool OnVisiblePage(TDoc& doc, const TTextPos& pos) {
  const int32_t page = GetDocViewService().PageOfPos(doc, pos);
  return page >= 0 && page >= DocView(doc).GetFirstVisiblePage() && page <= DocView(doc).GetLastVisiblePage();
}

}  // namespace

void TDocForm::DocumentStartTarget(bool hadSelection, const TTextRange& story, TCaretPos& target) {
  TDoc& doc = *FDoc;
  // An edited header or footer keeps the caret whatever the option.
  const bool storyFirst =
      (GeneralOptions.FlagsDOn & gdoCtrlHomeEndInStory) != 0 || DocSections(doc).EditedHeaderFooter != nullptr;
  target.Pos = storyFirst ? story.Start.Pos : MakePos(0, 0);
  // Pressed again at the story's start, it goes on to the document's.
  if (storyFirst && !hadSelection && !DocSections(doc).EditedHeaderFooter &&
      DocSelection(doc).Caret.Pos == story.Start.Pos)
    target.Pos = MakePos(0, 0);
  target.Line = 0;
}

void TDocForm::DocumentEndTarget(bool hadSelection, bool extend, const TTextRange& story, TCaretPos& target) {
  TDoc& doc = *FDoc;
  const bool storyFirst =
      (GeneralOptions.FlagsDOn & gdoCtrlHomeEndInStory) != 0 || DocSections(doc).EditedHeaderFooter != nullptr;
  auto parEnd = [&](int32_t par) {
    return MakePos(par, extend ? DocCore(doc).GetParLength(par) : LastOffset(doc, par));
  };
  target.Line = LineNotLocated;
  if (storyFirst || extend) target.Pos = parEnd(story.End.Pos.Par);
  if (extend) return;
  if (storyFirst && (hadSelection || DocSections(doc).EditedHeaderFooter || DocSelection(doc).Caret.Pos != target.Pos))
    return;
  // The end of the text on the last page: the last paragraph with a line
  // there in the main text or the notes.
  PaginateAll(doc);
  const int32_t pages = GetPageCount(doc);
  if (pages <= 0) {
    target.Pos = parEnd(story.End.Pos.Par);
    return;
  }
  int32_t last = -1;
  if (const TList* lines =
          GetPage(doc, pages - 1)->GetLines(AreaBit(akMain) | AreaBit(akFootnotes) | AreaBit(akEndnotes)))
    for (int32_t i = 0; i < lines->Count(); ++i)
      if (const TLine* l = static_cast<const TLine*>(lines->Items(i)); l->Par)
        last = std::max(last, l->Par->GetIndex());
  target.Pos = parEnd(last >= 0 ? last : story.End.Pos.Par);
}

// The menus and the hot keys see every key before the window does.
TKeyUse TDocForm::KeyUse() const { return TKeyUse::kuDocument; }

void TDocForm::KeyDown(uint16_t& key, TShiftState shift) {
  // Any other key breaks a run of Ctrl presses.
  if (key != VK_CONTROL) CtrlReleases() = {};
  // Ctrl pressed while the selection is dragged in the window: the drop
  // copies.
  if (key == VK_CONTROL && (Flags & dfTextDrag) && (Flags & dfCaretImage) && CanEdit()) {
    Flags |= dfDragCopies;
    ShowCursor(13);
    ShowDragStatus();
  } else if (key == VK_CONTROL && !(Flags & dfTextDrag)) {
    // Ctrl changes what a click would do (a link followed, a range added):
    // the pointer's shape follows once the keys rest.
    GetMainWindowService().RequestCursorRefresh();
  }
  if (key && !IsModifierKey(key)) ++Keys.DownCount;
  if (key) Keys.Last = key;
  TCommandForm::KeyDown(key, shift);
  if (!key || !CanEdit()) return;
  TDoc& doc = *FDoc;
  if ((key == VK_APPS && !(shift & (ssCtrl | ssAlt))) ||
      (key == VK_F10 && (shift & (ssShift | ssCtrl | ssAlt)) == ssShift)) {
    KeyboardContextMenu();
    key = 0;
    return;
  }
  if (key == VK_ESCAPE) {
    EscapeChain();
    key = 0;
    return;
  }
  const bool alt = (shift & ssAlt) != 0, ctrl = (shift & ssCtrl) != 0;
  if (key == VK_CAPITAL) {
    Flags |= dfCapsLockPressed;
    return;
  }
  if (key == VK_NUMLOCK) {
    Flags |= dfNumLockPressed;
    return;
  }
  if (IsModifierKey(key)) return;
  // The column of vertical movement lives from the first vertical key to
  // the next other key.
  const bool vertical = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
  if (alt || !vertical) {
    Keys.NavigationColumn = TKeyState::NoColumn;
    FPagingRect = TRect{};
  }
  if (!IsMovementKey(key)) return;
  // Paging and arrow keys move the caret's last-edit place with them.
  if (!alt && key != VK_HOME && key != VK_END) DocSelection(doc).ForgetEditPosition(DocSelection(doc).Caret);
  if (alt) return;
  const bool extend = (shift & ssShift) != 0;
  if (extend)
    Flags |= dfKeyboardExtend;
  else
    Flags &= ~dfKeyboardExtend;
  if (vertical && Keys.NavigationColumn == TKeyState::NoColumn)
    Keys.NavigationColumn = DocSelection(doc).CaretX + DocSelection(doc).CaretGeometry[2];
  const bool hadSelection = DocSelection(doc).HasSelection();
  if (extend && hadSelection && key >= VK_LEFT && key <= VK_DOWN && CellRectangleKey(key)) {
    Flags &= ~dfKeyboardExtend;
    key = 0;
    RecreateCaret();
    Invalidate();
    GetMainWindowService().MarkUiDirty();
    return;
  }
  // In move mode a selection first gives way to its start or end.
  if (DocSelection(doc).HasSelection() && !extend) {
    const TTextRange span = DocSelection(doc).Selection->GetSpan();
    const bool toStart = key == VK_PRIOR || key == VK_HOME || key == VK_LEFT || key == VK_UP;
    if (key == VK_LEFT || key == VK_RIGHT) {
      TCaretPos target = toStart ? span.Start : span.End;
      target.Line = toStart ? LineNotLocated : 0;
      DocSelection(doc).MoveCaretTo(target, 1, key);
      key = 0;
      Flags &= ~dfKeyboardExtend;
      RecreateCaret();
      Invalidate();
      return;
    }
    TCaretPos at = toStart ? span.Start : span.End;
    DocSelection(doc).LocateLine(at, !toStart);
    DocSelection(doc).SetCaret(at, 5);
  }

  TCaretPos target = DocSelection(doc).Caret;
  bool moves = true;
  // The caret's story; while a header or footer is edited, its text.
  TTextRange story{};
  DocText(doc).GetCurrentStoryRange(story);
  const TLine* line = CaretLine(doc);
  switch (key) {
    case VK_HOME:
      if (ctrl) {
        DocumentStartTarget(hadSelection, story, target);
      } else if (const TLine* before = line ? ContinuedLine(doc, *line) : nullptr) {
        // A line that continues the line before starts where that one does.
        target.Pos = MakePos(before->Par->GetIndex(), before->FirstChar);
        target.Line = before->Index;
      } else if (line) {
        target.Pos.Offset = line->FirstChar;
        target.Line = line->Index;
      }
      break;
    case VK_END:
      if (ctrl) {
        DocumentEndTarget(hadSelection, extend, story, target);
      } else if (line) {
        target.Pos.Offset = LineEnd(doc, *line);
        target.Line = line->Index;
      }
      break;
    case VK_LEFT:
      if (ctrl) {
        DocText(doc).GetPrevWordStart(DocSelection(doc).Caret.Pos, target.Pos);
      } else if (target.Pos.Offset > 0) {
        --target.Pos.Offset;
      } else {
        int32_t par = target.Pos.Par - 1;
        while (par >= story.Start.Pos.Par && !extend && DocText(doc).IsParHidden(par)) --par;
        if (par < story.Start.Pos.Par)
          moves = false;
        else
          target.Pos = MakePos(par, LastOffset(doc, par));
      }
      target.Line = LineNotLocated;
      break;
    case VK_RIGHT:
      if (ctrl) {
        DocText(doc).GetNextWordStart(DocSelection(doc).Caret.Pos, target.Pos);
      } else if (target.Pos.Offset <
                 (extend ? DocCore(doc).GetParLength(target.Pos.Par) : LastOffset(doc, target.Pos.Par))) {
        ++target.Pos.Offset;
      } else {
        int32_t par = target.Pos.Par + 1;
        while (par <= story.End.Pos.Par && !extend && DocText(doc).IsParHidden(par)) ++par;
        if (par > story.End.Pos.Par)
          moves = false;
        else
          target.Pos = MakePos(par, extend ? 1 : 0);
      }
      target.Line = LineNotLocated;
      break;
    case VK_UP:
    case VK_DOWN:
      if (!ctrl && !extend && DocSections(doc).EditedHeaderFooter && CrossHeaderFooter(key == VK_DOWN)) {
        moves = false;
        break;
      }
      moves = !ctrl ? VerticalTarget(key == VK_DOWN, target) : false;
      if (ctrl) {
        // Paragraph by paragraph.
        const int32_t par = target.Pos.Par;
        if (key == VK_UP) {
          if (target.Pos.Offset > 0) {
            target.Pos.Offset = 0;
            moves = true;
          } else if (par > story.Start.Pos.Par) {
            target.Pos = MakePos(par - 1, 0);
            moves = true;
          }
        } else if (par < story.End.Pos.Par) {
          target.Pos = MakePos(par + 1, 0);
          moves = true;
        } else if (target.Pos.Offset < LastOffset(doc, par)) {
          target.Pos.Offset = LastOffset(doc, par);
          moves = true;
        }
        target.Line = 0;
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (ctrl) {
        moves = false;
        break;
      }
      if (DocView(doc).ViewMode == vmPrintLayout &&
          (DocView(doc).FitMode == zfWholePage || DocView(doc).FitMode == zfTwoPages)) {
        WholePagePaging(key == VK_NEXT);
        moves = false;
        break;
      }
      moves = PagingTarget(key == VK_NEXT, target);
      break;
    default: moves = false; break;
  }
  if (moves && ctrl && (key == VK_HOME || key == VK_END) &&
      DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par) == stMain &&
      !(target.Pos == DocSelection(doc).Caret.Pos) && (key == VK_HOME || !OnVisiblePage(doc, target.Pos))) {
    // A jump to the document's start shows it from the top of the first
    // page, also when part of that page is in the window; a jump to the
    // end from afar shows the last page down to its bottom.  Not just the
    // caret's line at the window's edge.
    {
      TPushedMode still(DocCore(doc), mfNoWindowUpdate), quiet(DocCore(doc), mfQuietSelection);
      DocSelection(doc).MoveCaretTo(target, extend ? 0 : 1, key);
      DocView(doc).ScrollToY(key == VK_HOME ? 0 : INT32_MAX);
      DocSelection(doc).ScrollCaretIntoView(key == VK_HOME ? 6 : 5);
    }
    UpdateScrollBars();
    UpdateRulers();
  } else if (moves) {
    DocSelection(doc).MoveCaretTo(target, extend ? 0 : 1, key);
    DocSelection(doc).ScrollCaretIntoView(0);
  }
  if (key != VK_PRIOR && key != VK_NEXT) FPagingRect = TRect{};
  Flags &= ~dfKeyboardExtend;
  key = 0;
  RecreateCaret();
  Invalidate();
  GetMainWindowService().MarkUiDirty();
}

void TDocForm::WholePagePaging(bool down) {
  TDoc& doc = *FDoc;
  TDocViewService& view = GetDocViewService();
  const int32_t before = view.PageOfPos(doc, DocSelection(doc).Caret.Pos);
  const int32_t browse = GeneralOptions.NavObjType;
  GeneralOptions.NavObjType = BrowseByPage;
  DocCore(doc).PushModeOn(mfNoWindowUpdate);
  const int32_t command = down ? cmdBrowseNext : cmdBrowsePrevious;
  RunDocWindowCommand(command);
  // Two pages side by side go by two.
  if (DocView(doc).FitMode == zfTwoPages && std::abs(view.PageOfPos(doc, DocSelection(doc).Caret.Pos) - before) == 1)
    RunDocWindowCommand(command);
  GeneralOptions.NavObjType = browse;
  DocCore(doc).PopMode();
  GetMainWindowService().MarkUiDirty();
  UpdateScrollBars();
  Invalidate();
}

bool TDocForm::CrossHeaderFooter(bool down) {
  TDoc& doc = *FDoc;
  TTextRange edited{};
  DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, edited);
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  const TLine* line = CaretLine(doc);
  if (!line || par != (down ? edited.End.Pos.Par : edited.Start.Pos.Par)) return false;
  if (down ? line->Index + 1 < DocCore(doc).GetPar(par)->GetLineCount() : line->Index > 0) return false;
  // From a footer up to the header of its page, from a header up to the
  // footer of the page before (one more page back when that one shows no
  // footer); down the mirror image.
  const bool footer = EditingFooter(doc);
  int32_t page = DocSections(doc).EditedPage;
  if (footer == down) {
    // A page exists once pagination reached it.
    const auto exists = [&doc](int32_t n) { return n >= 0 && GetPage(doc, n) != nullptr; };
    const int32_t step = down ? 1 : -1;
    page += step;
    if (!exists(page)) return false;
    if (!PageHeaderFooter(doc, page, !down) && exists(page + step)) page += step;
  }
  if (!EditPageHeaderFooter(doc, page, !footer)) return false;
  // The caret goes to the new container's first line going down, to its
  // last paragraph going up.
  if (!down && DocSections(doc).EditedHeaderFooter) {
    TTextRange entered{};
    DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, entered);
    DocSelection(doc).MoveCaretTo(TCaretPos{entered.End.Pos, 0, LineNotLocated}, 1, VK_UP);
  }
  DocSelection(doc).ScrollCaretIntoView(0);
  return true;
}

bool TDocForm::VerticalTarget(bool down, TCaretPos& target) {
  TDoc& doc = *FDoc;
  const TLine* line = CaretLine(doc);
  if (!line || !line->Box) return false;
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, *line);
  const int32_t top = origin.Y + DocView(doc).TwipsToPixelsY(line->Y);
  const int32_t bottom = top + std::max(DocView(doc).TwipsToPixelsY(line->Height), 1);
  const int story = DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par);
  // The line above or below: the first point past the caret line (over
  // page gaps and cell padding) whose hit test finds another line.
  const int32_t limit = 2 * std::max(Areas.DocHeight, 100);
  for (int32_t step = 1; step <= limit; step += 2) {
    const int32_t y = down ? bottom - 1 + step : top - step;
    if (y < 0) break;
    const TPoint p = DocToClient(TPoint{Keys.NavigationColumn, y});
    TDocHitInfo hit;
    // The point may lie outside the window: the hit test reads the pages
    // around the visible ones.
    HitTest(p.X, p.Y, hit);
    if (hit.Caret.Pos.Par == HitNone || hit.Caret.Page < 0) continue;
    if (hit.Caret.Pos.Par == DocSelection(doc).Caret.Pos.Par && hit.Caret.Line == line->Index) continue;
    if (!hit.InLineHeight) continue;
    // The notes below the text and the text above them are other stories:
    // the caret stays in its own, and so does a selection it extends.
    if (DocCore(doc).GetStoryOfPar(hit.Caret.Pos.Par) != story) continue;
    target = hit.Caret;
    return true;
  }
  return false;
}

bool TDocForm::PagingTarget(bool down, TCaretPos& target) {
  TDoc& doc = *FDoc;
  TTextRange story{};
  DocText(doc).GetCurrentStoryRange(story);
  const TViewGeometry& g = DocView(doc).GetGeometry();
  const int32_t bottom = std::max(g.Canvas.cy - Areas.DocHeight, 0);
  // At the top (bottom) the caret goes to the story's start (end).
  if (!down && DocView(doc).ViewOrigin.Y <= 0) {
    target.Pos = story.Start.Pos;
    target.Line = 0;
    return true;
  }
  if (down && DocView(doc).ViewOrigin.Y >= bottom) {
    target.Pos = MakePos(story.End.Pos.Par, LastOffset(doc, story.End.Pos.Par));
    target.Line = LineNotLocated;
    return true;
  }
  // The caret keeps its place on the screen while the view moves by 90 %
  // of the document area.
  if (FPagingRect.Left >= FPagingRect.Right) {
    const TPoint c = DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    FPagingRect = TRect{c.X, c.Y, c.X + std::max(DocSelection(doc).CaretGeometry[0], 1),
                        c.Y + std::max(DocSelection(doc).CaretGeometry[1], 1)};
    const int32_t h = FPagingRect.Bottom - FPagingRect.Top;
    if (FPagingRect.Top < Areas.Doc.Top || FPagingRect.Bottom > Areas.Doc.Bottom) {
      FPagingRect.Top = down ? Areas.Doc.Bottom - 10 - h : Areas.Doc.Top + 10;
      FPagingRect.Bottom = FPagingRect.Top + h;
    }
  }
  int32_t distance = Areas.DocHeight * 9 / 10;
  distance =
      down ? std::min(distance, bottom - DocView(doc).ViewOrigin.Y) : std::min(distance, DocView(doc).ViewOrigin.Y);
  const TPoint centre{(FPagingRect.Left + FPagingRect.Right) / 2,
                      (FPagingRect.Top + FPagingRect.Bottom) / 2 + (down ? distance : -distance)};
  TDocHitInfo hit;
  HitTest(centre.X, centre.Y, hit);
  // A point on another story's lines (the notes below the text) goes on in
  // the paging direction to the caret's story.
  const int caretStory = DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par);
  for (int32_t step = 2; hit.Caret.Pos.Par != HitNone && DocCore(doc).GetStoryOfPar(hit.Caret.Pos.Par) != caretStory;
       step += 2) {
    if (step > Areas.DocHeight) {
      hit.Caret.Pos.Par = HitNone;
      break;
    }
    HitTest(centre.X, centre.Y + (down ? step : -step), hit);
  }
  const int32_t pointY = ClientToDoc(centre).Y;
  DocCore(doc).PushModeOn(mfNoWindowUpdate);
  DocView(doc).ScrollToY(DocView(doc).ViewOrigin.Y + (down ? distance : -distance));
  DocCore(doc).PopMode();
  UpdateScrollBars();
  Invalidate();
  if (hit.Caret.Pos.Par == HitNone) return false;
  target = hit.Caret;
  // A point below the last line of its box (the empty rest of a page) pages
  // on to the line after it, on the next page; the line itself would bring
  // the view back up to the caret.
  if (down && !hit.InLineHeight && hit.LineBox && hit.LineBox->LineCount() > 0) {
    TLine* line = hit.LineBox->Line(hit.LineBox->LineCount() - 1);
    const int32_t p = hit.Caret.Pos.Par;
    if (line->Par && line->Par->GetIndex() == p && line->Index == hit.Caret.Line) {
      const TPoint origin = GetDocViewService().LineBoxOrigin(doc, *line);
      const int32_t lineBottom = origin.Y + DocView(doc).TwipsToPixelsY(line->Y + line->Height);
      const int32_t end = line->FirstChar + line->Count;
      const TTextPos next = end >= DocCore(doc).GetParLength(p) ? MakePos(p + 1, 0) : MakePos(p, end);
      if (pointY >= lineBottom && next.Par <= story.End.Pos.Par) {
        target.Pos = next;
        target.Line = LineNotLocated;
      }
    }
  }
  return true;
}
