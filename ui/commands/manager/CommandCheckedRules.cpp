#include "ui/commands/manager/CommandCheckedRules.h"

#include <vector>

#include "document/model/doc/Document.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/shapes/Shape.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/settings/Options.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

// [General] "Flags", "FlagsDOn", "FlagsDOff" and "SCFlags" bits read here.
constexpr uint32_t gfSyncScrolling = 0x1000, gfBookmarksByName = 0x20000, gfIndexAlphabetical = 0x40000,
                   gfSideBySideHorizontal = 0x80000;
constexpr uint32_t scAsYouType = 0x80, scUnderline = 0x100;

int Bool(bool value) { return value ? csChecked : csUnchecked; }
int Bit(uint32_t word, uint32_t bit) { return Bool((word & bit) != 0); }
TCommandHost& Host() { return GetCommandHost(); }
int Count(TCommandCount c) { return Host().Count(c); }
bool Query(TCommandQuery q) { return Host().Query(q); }

// A property of the chosen formatting: 2 undefined, else the test.
int CharProp(const TCharFormat& f, int prop, bool (*test)(int32_t)) {
  if (f[prop] == UndefinedProp) return csMixed;
  return Bool(test(f[prop]));
}

int ParProp(const TParFormat& f, int prop) {
  if (ParFormatIsUndefined(f, prop)) return csMixed;
  return Bool(ParFormatGetProp(f, prop) != 0);
}

// One answer over every selected object: 2 when they differ.
template <typename Test>
int OverObjects(TDoc& doc, Test test) {
  if (doc.SelectedShapes.empty()) return csUnchecked;
  int answer = -1;
  for (TShape* shape : doc.SelectedShapes) {
    const int one = Bool(test(*shape));
    if (answer >= 0 && answer != one) return csMixed;
    answer = one;
  }
  return answer;
}

// The wrapping command of an object (15081 to 15087).
TCommandId WrapCommand(const TShape& shape) {
  switch (shape.Props.WrapKind) {
    case wkInline: return 15081;
    case wkSquare: return 15082;
    case wkTopBottom: return 15083;
    case wkTight: return 15086;
    case wkThrough: return 15087;
    default: return shape.Props.GetProp(spBehindDocument) ? 15084 : 15085;
  }
}

int DocRule(TDoc& doc, TCommandId id, const TCharFormat& cf, const TParFormat& pf) {
  switch (id) {
    case 121: return Bool(doc.IsReadOnly());
    case 290: return Bool(doc.PrintPreview != 0);
    case 875: return Bool(Query(TCommandQuery::AutoHyphenation));
    case 5350: return Bool(HasLockedFragments(doc));
    case 7200: return Bool(doc.EditedHeaderFooter != nullptr);
    case 7300: return Bool(Query(TCommandQuery::MainTextHidden));
    case 7340: return Bool(doc.EditedHeaderFooter && Query(TCommandQuery::HeaderFooterOfOtherPage));
    case 8100: return Bool(doc.ViewMode == vmDraft);
    case 8101: return Bool(doc.ViewMode == vmPrintLayout);
    case 8102: return Bool(doc.ViewMode == vmDraftWrapped);
    case 8120: return Bool(doc.IsSpotlightOn());
    case 8125: return Bool(Query(TCommandQuery::SplitView));
    case 8129: return Bool(Query(TCommandQuery::SplitView) && Query(TCommandQuery::SplitHorizontal));
    case 8130: return Bool(Query(TCommandQuery::SplitView) && !Query(TCommandQuery::SplitHorizontal));
    case 15088: return Bool(Query(TCommandQuery::WrapPointsEdited));
    default: break;
  }
  if (InRange(id, 6170, 6174)) {
    const uint8_t fit = id == 6174 ? zfNone : static_cast<uint8_t>(id - 6169);
    return Bool(doc.FitMode == fit && (fit != zfNone || doc.Zoom == 100));
  }
  if (InRange(id, 9080, 9083)) {
    if (ParFormatIsUndefined(pf, ppAlignment)) return csMixed;
    return Bool(ParFormatGetProp(pf, ppAlignment) == id - 9080);
  }
  if (id == 9180 || id == 9200 || id == 9220) {
    if (ParFormatIsUndefined(pf, ppLineSpacing) || ParFormatIsUndefined(pf, ppLineRule)) return csMixed;
    const int32_t spacing = id == 9180 ? 240 : id == 9200 ? 360 : 480;
    return Bool(ParFormatGetProp(pf, ppLineRule) == 1 && ParFormatGetProp(pf, ppLineSpacing) == spacing);
  }
  switch (id) {
    case 9270: return ParProp(pf, ppKeepWithNext);
    case 9271: return ParProp(pf, ppKeepTogether);
    case 9272: return ParProp(pf, ppPageBreakBefore);
    case 9273: return ParProp(pf, ppWidowControl);
    case 9274: return ParProp(pf, ppNoSpaceSameStyle);
    case 9320:
    case 9321:
    case 9322: {
      if (ParFormatIsUndefined(pf, ppList)) return csMixed;
      const TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(ParFormatGetProp(pf, ppList)));
      if (!list) return csUnchecked;
      if (id == 9322) return Bool(!list->IsSimple());
      if (ParFormatIsUndefined(pf, ppListLevel)) return csMixed;
      const bool bullet = list->IsBulletLevel(ParFormatGetProp(pf, ppListLevel));
      return Bool(id == 9320 ? bullet : !bullet);
    }
    case 12120: return CharProp(cf, cpBold, [](int32_t v) { return v != 0; });
    case 12140: return CharProp(cf, cpItalic, [](int32_t v) { return v != 0; });
    case 12170: return CharProp(cf, cpStrike, [](int32_t v) { return v != 0; });
    case 12171: return CharProp(cf, cpDoubleStrike, [](int32_t v) { return v != 0; });
    case 12210: return CharProp(cf, cpSmallCaps, [](int32_t v) { return v != 0; });
    case 12215: return CharProp(cf, cpAllCaps, [](int32_t v) { return v != 0; });
    case 12285: return CharProp(cf, cpShadow, [](int32_t v) { return v != 0; });
    case 12180: return CharProp(cf, cpScript, [](int32_t v) { return v == 1; });
    case 12200: return CharProp(cf, cpScript, [](int32_t v) { return v == 2; });
    default: break;
  }
  if (InRange(id, 12160, 12169)) {
    if (cf[cpUnderline] == UndefinedProp) return csMixed;
    return Bool(cf[cpUnderline] == UnderlineKindOfCommand(id));
  }
  if (InRange(id, 15081, 15087)) return OverObjects(doc, [id](const TShape& s) { return WrapCommand(s) == id; });
  if (id == 15095 || id == 15096) {
    return OverObjects(doc, [id](const TShape& s) {
      if (!s.IsFloating()) return false;
      const int32_t rel = s.Props.GetProp(spPosRelV);
      return id == 15095 ? (rel == 2 || rel == 3) : (rel == 0 || rel == 1);
    });
  }
  if (InRange(id, 15097, 15105)) {
    const int32_t column = (id - 15097) / 3 + 1, row = (id - 15097) % 3 + 1;
    return OverObjects(doc, [column, row](const TShape& s) {
      const int32_t wrap = s.Props.WrapKind;
      if (wrap != wkSquare && wrap != wkTight && wrap != wkThrough) return false;
      return s.Props.GetProp(spPosRelH) == 0 && s.Props.GetProp(spPosRelV) == 0 && s.Props.GetProp(spPosH) == column &&
             s.Props.GetProp(spPosV) == row;
    });
  }
  if (id == 16190) {
    if (!IsCommandEnabled(cmdRepeatHeaderRows)) return csUnchecked;
    const std::vector<TTableRow*> rows = SelectedTableRows(doc);
    int header = 0;
    for (TTableRow* row : rows) header += row->Def.Header ? 1 : 0;
    if (header == 0) return csUnchecked;
    return header == static_cast<int>(rows.size()) ? csChecked : csMixed;
  }
  return csUnchecked;
}

// Rules that read the program's options and windows, not a document; -1
// for an id that has none.
int ProgramRule(TCommandId id) {
  const uint32_t general = GeneralOptions.Flags, edit = EditOptions.Flags, view = ViewOptions.Flags;
  switch (id) {
    case 825: return Bit(GeneralOptions.SCFlags, scAsYouType);
    case 828: return Bit(GeneralOptions.SCFlags, scUnderline);
    case 861: return Bit(GeneralOptions.FlagsDOn, 0x20000);
    case 862: return Bit(GeneralOptions.FlagsDOn, 0x40000);
    case 865: return Bit(AutocorrectSettings.Flags, 0x400);
    case 1430: return Count(TCommandCount::SelectedDocsReadOnly);
    case 1500: return Bool(Count(TCommandCount::ToolbarSpacing) != 0);
    case 1501: return Bool(Count(TCommandCount::ToolbarNames) != 0);
    case 1502:
    case 1503:
    case 1504: return Bool(Count(TCommandCount::ToolbarTooltips) == id - 1502);
    case 1505:
    case 1506: return Bool(Count(TCommandCount::ToolbarPreviews) != 0);
    case 3485: return Bool(Query(TCommandQuery::VedovoRudaCollecting));
    case 3486: return Bit(edit, 0x200);
    case 3670: return Bool(Query(TCommandQuery::FindWholeWords) && !Query(TCommandQuery::FindUsesWildcards));
    case 3671: return Bool(Query(TCommandQuery::FindExactMatch));
    case 3672: return Bool(Query(TCommandQuery::FindUsesWildcards));
    case 3675: return Bit(edit, 0x200000);
    case 4534: return Bit(general, gfBookmarksByName);
    case 4535: return Bool(!(general & gfBookmarksByName));
    case 5315: return Bit(general, gfIndexAlphabetical);
    case 5316: return Bool(!(general & gfIndexAlphabetical));
    case 5800: return Bool(!(edit & 0x10000));
    case 5801: return Bit(edit, 0x20000);
    case 5802: return Bit(edit, 0x40000);
    case 5803: return Bool(!(edit & 0x80000));
    case 6000: return Bit(view, 0x40);
    case 6020: return Bit(view, 0x20);
    case 8110: return Bit(view, 0x08);
    case 16100: return Bit(view, 0x04);
    case 6060: return Bool(Count(TCommandCount::ViewRulers) & 1);
    case 6065: return Bool(Count(TCommandCount::ViewRulers) & 2);
    case 6070:
    case 6071:
    case 6072: return Bool(Count(TCommandCount::ViewToolbars) == id - 6070);
    case 6075:
    case 6076:
    case 6077: return Bool(Count(TCommandCount::ViewToolbarBand) == id - 6075);
    case 6078:
    case 6079: return Bool(Count(TCommandCount::ViewToolbarStyle) == id - 6078);
    case 6080: return Bool(Count(TCommandCount::ViewScrollBars) & 1);
    case 6081: return Bool(Count(TCommandCount::ViewScrollBars) & 2);
    case 6100: return Bool(Count(TCommandCount::ViewDocBarShown) != 0);
    case 6131: return Bit(view, 0x80);
    case 6132: return Bit(view, 0x400);
    case 6133: return Bool(!(view & 0x800));
    case 6134: return Bit(view, 0x8000);
    case 6135: return Bit(view, 0x10000);
    case 6141: return Bit(view, 0x20000);
    case 6510: return Bit(view, 0x200);
    case 8131: return Bit(view, 0x2000);
    case 8132: return Bit(view, 0x4000);
    case 6140: return Bool(Count(TCommandCount::ViewStatusBar) != 0);
    case 6400: return Bool(Host().IsVedovoRudaLoaded() && Query(TCommandQuery::VedovoRudaVisible));
    case 6500: return Bool(Count(TCommandCount::ViewControlBoardShown) != 0);
    case 6505:
    case 6506:
    case 6507: return Bool(Count(TCommandCount::ViewControlBoardSides) == id - 6505);
    case 6586: return Bit(GeneralOptions.FlagsDOn, 0x200000);
    case 6587: return Bit(GeneralOptions.FlagsDOff, 0x100000);
    case 7000: return Bool(Host().IsFullScreen());
    case 8139: return Bool(GeneralOptions.ColorModeFollowsSystem != 0);
    case 8140:
    case 8141:
    case 8142:
      return Bool(GeneralOptions.ColorMode == id - 8140 &&
                  !(GeneralOptions.ColorModeFollowsSystem && Query(TCommandQuery::SystemTellsThemes)));
    case 15830: return Bool(GetMouseFormatTool() == mftFormatBrush);
    case 90400: return Bool(Query(TCommandQuery::SideBySide));
    case 90401: return Bit(general, gfSyncScrolling);
    case 90402: return Bit(general, gfSideBySideHorizontal);
    case 90403: return Bool(!(general & gfSideBySideHorizontal));
    default: break;
  }
  if (InRange(id, 700, 706)) return Bool(GetMouseFormatTool() == id - 700);
  if (InRange(id, 1601, 1605)) return Bit(AutocorrectSettings.AutoBullets, 1u << (id - 1601));
  if (InRange(id, 4230, 4242)) return Bool(GeneralOptions.NavObjType == id - 4230);
  if (InRange(id, 6120, 6124)) return Bool(Count(TCommandCount::ViewDocBarPosition) == id - 6120);
  if (InRange(id, 6420, 6430)) {
    const uint32_t bit = 1u << (id - 6420);
    return Bool(!(Count(TCommandCount::HiddenPanes) & bit) && !(Count(TCommandCount::SecondBoardPanes) & bit));
  }
  if (InRange(id, 6450, 6460)) return Bool(Count(TCommandCount::SecondBoardPanes) & (1u << (id - 6450)));
  if (InRange(id, 6520, 6528)) return Bool(ViewOptions.DocMapLvls == id - 6520);
  return -1;
}

}  // namespace

int CommandCheckedRule(TCommandId id, const TCharFormat& charFormat, const TParFormat& parFormat) {
  const int program = ProgramRule(id);
  if (program >= 0) return program;
  TDoc* doc = GetCommandTargetDoc();
  return doc ? DocRule(*doc, id, charFormat, parFormat) : csUnchecked;
}
