// TDoc: applying a style, committing a changed style list and redefining a
// style from the selection (dispatcher codes 9 to 11), and the undo record
// of a style-list change.
#include <algorithm>
#include <memory>

#include "document/editing/formatting/FormatHelpers.h"
#include "document/editing/formatting/StyleUndoRecords.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"

namespace {

// Mode flag: re-styling leaves the indents of the paragraphs alone.
constexpr int mfRestyleKeepsIndents = 139;
// The field type of a table of contents.
constexpr uint8_t ftTableOfContents = 13;

// Frees the style list along with the info. It is only for an info that no undo record has taken
// over.
void FreeInfo(TFormatStyleListInfo* info) {
  if (!info) return;
  delete info->Styles;
  delete info;
}

bool IsWhiteSpace(char16_t c) { return c == chTab || SpaceChars.Contains(c); }

// The character properties whose value changes inside the paragraph
// (white space not counted; an inline object counts as a character).
std::vector<bool> VaryingCharProps(const TPar& par) {
  // Each counted character is compared with the first one. If "a" has size 24 and "b" 28, only the
  // size is marked. A paragraph without counted characters has nothing marked.
  std::vector<bool> varying(CharPropCount, false);
  const TCharFormat defaults = GetDefaultCharFormat();
  TCharFormat format = defaults, first{};
  bool seen = false;
  const uint8_t* q = par.Text->Data();
  const uint8_t* end = q + par.Text->Length();
  for (; q < end; q += ItemSizeAt(q)) {
    char16_t c;
    if (IsCodeAt(q)) {
      const uint8_t code = CodeAt(q);
      if (IsFormatCode(code)) {
        // Format codes change the running format for what follows. An undefined value puts the
        // property back to its default instead of being stored as a value.
        format[code] = CodeValueAt(q) == UndefinedProp ? defaults[code] : CodeValueAt(q);
        continue;
      }
      if (!IsObjectCode(code)) continue;
      c = ObjectCodeChar(code, CodeValueAt(q));
      // The paragraph mark does not count, so a mark formatted differently from the text makes
      // nothing vary.
      if (c == chParMark) continue;
    } else {
      c = CharAt(q);
      if (IsWhiteSpace(c)) continue;
    }
    if (!seen) {
      first = format;
      seen = true;
      continue;
    }
    for (int n = 0; n < CharPropCount; ++n)
      if (format[n] != first[n]) varying[n] = true;
  }
  return varying;
}

// Pieces of a paragraph cut at the edges of hyperlinks and note marks,
// with whether each lies in one.
struct TPiece {
  // From belongs to the piece, To does not.
  int32_t From, To;
  bool InHyperlink, InNote;
};

std::vector<TPiece> PiecesOfPar(TDoc& doc, int32_t p) {
  const int32_t length = DocCore(doc).GetParLength(p);
  TTextRange whole;
  MakeParRange(whole, p, 0, length);
  std::vector<TTextRange> links, notes;
  // Both ends of the paragraph are cuts from the start, so the pieces cover it without gaps.
  std::vector<int32_t> cuts{0, length};
  bool inToc = false;
  for (TField* field : DocFields(doc).GetFieldsInRange(whole)) {
    TTextRange r;
    DocFields(doc).GetFieldRange(field, r);
    // The paragraph's start decides. The inclusive test also takes a paragraph that begins right
    // at the edge of the table of contents.
    if (field->Kind == fkField && field->TypeId == ftTableOfContents && PosInRangeInclusive(MakePos(p, 0), r))
      inToc = true;
    const bool link = field->Kind == fkField && field->TypeId == ftHyperlink;
    const bool note = field->Kind == fkNoteReference || field->Kind == fkNoteNumber;
    if (!link && !note) continue;
    (link ? links : notes).push_back(r);
    // A field that began earlier or goes on into later paragraphs gives only the edges that lie in
    // this one.
    for (const TTextPos& edge : {r.Start.Pos, r.End.Pos})
      if (edge.Par == p) cuts.push_back(edge.Offset);
  }
  // Links inside a table of contents are treated as plain text, so its entries take the color and
  // underline of the applied style. The cuts remain and merely give more pieces.
  if (inToc) links.clear();
  std::sort(cuts.begin(), cuts.end());
  // Fields that touch share an edge, which would otherwise appear as two equal cuts.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<TPiece> pieces;
  // Testing a piece's first position is enough, because no field begins or ends inside a piece. In
  // a paragraph of 20 with a link from 5 to 12, the pieces are 0-5, 5-12 as link, and 12-20.
  auto inAny = [p](const std::vector<TTextRange>& ranges, int32_t offset) {
    for (const TTextRange& r : ranges)
      if (PosInRange(MakePos(p, offset), r)) return true;
    return false;
  };
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    if (cuts[i] < cuts[i + 1]) pieces.push_back({cuts[i], cuts[i + 1], inAny(links, cuts[i]), inAny(notes, cuts[i])});
  // A paragraph of length 0 has no gap between its cuts. One empty piece is returned so that the
  // result is not empty.
  if (pieces.empty()) pieces.push_back({0, length, false, false});
  return pieces;
}

// The common character and paragraph format of the target's text.
void CommonFormats(TDoc& doc, const TCompoundFragment& target, TCharFormat& charFormat, TParFormat& parFormat) {
  bool first = true, firstPar = true;
  for (int32_t r = 0; r < target.Count(); ++r) {
    const TTextRange& rr = *target.GetItem(r);
    for (int n = 0; n < CharPropCount; ++n) {
      for (const TValueRun& run : CharPropertyRuns(doc, rr, n)) {
        if (first) {
          charFormat[n] = run.Value;
        } else if (charFormat[n] != run.Value) {
          charFormat[n] = UndefinedProp;
        }
      }
    }
    first = false;
    // The first paragraph gives the whole format. Each later one, in this range or the next,
    // leaves only what it shares.
    for (int32_t p = rr.Start.Pos.Par; p <= LastParOfRange(rr); ++p) {
      if (firstPar)
        parFormat = DocCore(doc).GetPar(p)->Format;
      else
        ParFormatKeepCommon(parFormat, DocCore(doc).GetPar(p)->Format);
      firstPar = false;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Applying a style

void TDocFormats::ApplyStyle(const TCompoundFragment* fragment, const TTextRange* range, int32_t style,
                             bool withCharFormat, const TCharFormat* charOverride, const TParFormat* parOverride) {
  TDoc& doc = Doc();
  if (!Styles->IsValidIndex(style)) return;
  // The target is resolved once, so the font steps and the paragraph step work on the same ranges.
  TFragmentGuard target(TargetRanges(doc, fragment, range));
  // Only the style index is set here. The two overrides have no effect on this path.
  if (!withCharFormat) {
    TParFormat change = UndefinedParFormat();
    ParFormatSetProp(change, ppStyle, style);
    FormatParagraphs(target.get(), nullptr, change);
    return;
  }
  TCharFormat charFormat, defined;
  TParFormat parFormat;
  // Two views of the style: charFormat holds a value for what the chain and the defaults give,
  // while defined holds only what some style in the chain sets. The second one decides below which
  // differences within a paragraph survive.
  ApplyStyleChain(*Styles->Style(style), &charFormat, &parFormat, 0);
  ApplyStyleChain(*Styles->Style(style), &defined, nullptr, scOnlyDefined);
  // An override replaces the style's format as a whole. Its undefined properties leave the text as
  // it is.
  if (charOverride) charFormat = *charOverride;
  if (parOverride) parFormat = *parOverride;
  SetMode(mfTypingFormatChosen, false);
  for (int32_t r = 0; r < target->Count(); ++r) {
    const TTextRange rr = *target->GetItem(r);
    for (int32_t p = rr.Start.Pos.Par; p <= LastParOfRange(rr); ++p) {
      TPar& par = *GetPar(p);
      // A paragraph that is only a row's end mark gets no font.
      if (par.CharCount == 1 && GetParEndChar(par) == chRowEnd) continue;
      int32_t from = 0;
      // The drop cap keeps its own font. When its field ends in this paragraph, formatting starts
      // behind it; otherwise from stays 0.
      if (par.Flags & pfDropCap)
        if (TField* dropCap = GetDropCapField(p)) {
          TTextRange dr;
          DocFields(doc).GetFieldRange(dropCap, dr);
          if (dr.End.Pos.Par == p) from = dr.End.Pos.Offset;
        }
      // Taken before the first piece is formatted, since FormatFont changes the values this
      // compares.
      const std::vector<bool> varying = VaryingCharProps(par);
      for (const TPiece& piece : PiecesOfPar(doc, p)) {
        if (piece.To <= from) continue;
        TCharFormat f = charFormat;
        // A property that changes inside the paragraph and that the style does not define is left
        // alone. If one word is bold and the style defines only the size, the word stays bold and
        // the size becomes the same throughout.
        for (int n = 0; n < CharPropCount; ++n)
          if (varying[n] && defined[n] == UndefinedProp) f[n] = UndefinedProp;
        // An undefined property is not changed, so links keep their color and underline, and note
        // marks keep their raised position.
        if (piece.InHyperlink) f[cpColor] = f[cpUnderline] = UndefinedProp;
        if (piece.InNote) f[cpScript] = UndefinedProp;
        TTextRange part;
        // A piece that begins inside the drop cap is shortened: with a drop cap ending at 1, piece
        // 0-20 becomes 1-20.
        MakeParRange(part, p, std::max(piece.From, from), piece.To);
        FormatFont(nullptr, &part, f, 0);
      }
    }
  }
  KeepStructuralParProps(parFormat);
  // Set last, because parFormat may come from an override that names another style or none.
  ParFormatSetProp(parFormat, ppStyle, style);
  FormatParagraphs(target.get(), nullptr, parFormat);
}

// ---------------------------------------------------------------------------
// Committing a style-list change

void TDocFormats::ApplyStyleListChanges(const TCompoundFragment* fragment, const TTextRange* range,
                                        TFormatStyleListInfo* info) {
  TDoc& doc = Doc();
  if (!info) return;
  // The lists the info compares with: a list that differs is set back to
  // the info's definition and given its current one again, recorded.
  const size_t lists = std::min(DocLists(doc).AutoLists.size(), info->Lists.size());
  for (size_t i = 0; i < lists; ++i) {
    if (!info->Lists[i] || AutoListsEqual(*DocLists(doc).AutoLists[i], *info->Lists[i], 0)) continue;
    // The next line overwrites the definition in place, so the current one is cloned first.
    // FormatAutoList then starts from the info's definition, and its record leads from there to
    // the current one.
    std::unique_ptr<TAutoList> current = CloneAutoList(*DocLists(doc).AutoLists[i]);
    DocLists(doc).AutoLists[i]->Assign(*info->Lists[i]);
    DocLists(doc).FormatAutoList(DocLists(doc).AutoLists[i].get(), *current);
  }
  // Read before the info passes to the undo record, which owns it from then on. The pointer is
  // cleared below so that FreeInfo does nothing in that case.
  const int32_t toApply = info->StyleToApply;
  if (info->Styles && info->Styles->Count() > 0) {
    (new TFormatStyleListOperation(doc, info))->ExecuteAndRecord();
    info = nullptr;
  }
  // Comes after the list change, because the index refers to the new style list.
  if (toApply >= 0) ApplyStyle(fragment, range, toApply, true, nullptr, nullptr);
  FreeInfo(info);
  DocState(doc).SaveSelectionToPostActions();
  // A format chosen for typing must survive the change, so the flag is cleared only when none was
  // chosen.
  if (!Mode(mfTypingFormatChosen)) SetMode(mfKeepCurrentFormat, false);
}

// ---------------------------------------------------------------------------
// Redefining a style from the selection

void TDocFormats::UpdateStyle(int32_t style, bool full) {
  TDoc& doc = Doc();
  // A negative style stands for the selection's own. The result is checked again, since the
  // selection need not have one common style.
  if (style < 0) style = ParFormatGetProp(SelectionParFormat, ppStyle);
  if (style < 0 || !Styles->IsValidIndex(style)) return;
  const TStyle& s = *Styles->Style(style);
  // Without a selection, the character format for typing is used, and the paragraph format is read
  // from the caret's paragraph.
  TCharFormat charFormat = CurrentCharFormat;
  TParFormat parFormat = SelectionParFormat;
  if (DocSelection(doc).HasSelection()) {
    TFragmentGuard target(TargetRanges(doc, nullptr, nullptr));
    CommonFormats(doc, *target, charFormat, parFormat);
  } else if (DocSelection(doc).Caret.Pos.Par >= 0 && DocSelection(doc).Caret.Pos.Par < ParCount()) {
    parFormat = GetPar(DocSelection(doc).Caret.Pos.Par)->Format;
  }
  // Only what differs from the base stays.
  TCharFormat baseChar = GetDefaultCharFormat();
  TParFormat basePar = GetDefaultParFormat();
  if (Styles->IsValidIndex(s.BasedOn)) ApplyStyleChain(*Styles->Style(s.BasedOn), &baseChar, &basePar, 0);
  // A property equal to the base is removed, so that it goes on following the base. On a base of
  // size 24, text in 24 leaves the size undefined, while text in 20 stores 20.
  CharFormatRemoveEqual(charFormat, baseChar);
  ParFormatRemoveEqual(parFormat, basePar);
  // A style with a list keeps that list and level, whatever the selected paragraphs have. The
  // values 0 and undefined both mean that it has none.
  const int32_t styleList = ParFormatGetProp(s.ParFormat, ppList);
  if (styleList != 0 && styleList != UndefinedProp) {
    ParFormatSetProp(parFormat, ppList, styleList);
    ParFormatCopyProp(parFormat, s.ParFormat, ppListLevel);
  }
  ParFormatSetProp(parFormat, ppStyle, style);
  // The language, table level and collapsed state belong to the selected place and must not spread
  // through the style.
  charFormat[cpLanguage] = UndefinedProp;
  ParFormatClearProp(parFormat, ppTableLevel);
  ParFormatClearProp(parFormat, ppCollapsed);
  // The change is made in a copy of the list. The current list is needed unchanged as the state
  // that undo returns to.
  auto* styles = new TStyleList(&doc);
  styles->Assign(*Styles);
  auto* info = new TFormatStyleListInfo(styles);
  TStyle& copy = *styles->Style(style);
  copy.CharFormat = charFormat;
  copy.ParFormat = parFormat;
  // Styles based on this one inherit the change, so their paragraphs have to be looked at too.
  // Restyle finds the marked styles by their names.
  info->MarkStyleAndDerived(style);
  info->Flags = full ? sfApplyWholeStyle : sfParFormatOnly;
  // Takes over the info and the copied list.
  ApplyStyleListChanges(nullptr, nullptr, info);
}

// ---------------------------------------------------------------------------
// The style-list record

TFormatStyleListOperation::TFormatStyleListOperation(TDoc& doc, TFormatStyleListInfo* info)
    : TSubOperation(doc), Info(info) {}

// Info holds whichever list the document is not using, so deleting it leaves the current one
// alone, whether the change is done or undone.
TFormatStyleListOperation::~TFormatStyleListOperation() {
  delete Nested;
  if (Info) delete Info->Styles;
}

void TFormatStyleListOperation::Undo() {
  TDoc& doc = *Doc;
  // The nested steps go back first and in reverse order, while the list they were made with is
  // still in place. Swapping first would make them work with the wrong style indexes.
  if (Nested)
    for (int i = Nested->Count() - 1; i >= 0; --i) Nested->Record(i)->Undo();
  std::swap(DocFormats(doc).Styles, Info->Styles);
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
  DocCore(doc).SetMode(mfListLabelsStale, true);
}

void TFormatStyleListOperation::Redo() {
  TDoc& doc = *Doc;
  // After the swap the document has the new list and Info the old one. Restyle relies on this
  // order for its comparison.
  std::swap(DocFormats(doc).Styles, Info->Styles);
  DocFormats(doc).Styles->Doc = &doc;
  // Only the first run works out the restyling. Nested is opened as the current operation, so the
  // steps of Restyle and UpdateStyle are collected in it. Later runs just repeat those steps in
  // order.
  if (Executions == 0) {
    Nested = new TOperation(doc, 8);
    DocUndo(doc).PushOpenOperation(Nested);
    Restyle();
    // UpdateStyle commits a style list of its own, so a further record of this type can end up
    // inside Nested.
    if ((Info->Flags & sfRedefineCurrent) && Info->StyleToApply >= 0)
      DocFormats(doc).UpdateStyle(Info->StyleToApply, true);
    DocUndo(doc).EndOperation();
  } else if (Nested) {
    for (int i = 0; i < Nested->Count(); ++i) Nested->Record(i)->Redo();
  }
  ++Executions;
  // Set on undo as well, since either direction can change which paragraphs are collapsed or how
  // list labels look.
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
  DocCore(doc).SetMode(mfListLabelsStale, true);
}

void TFormatStyleListOperation::Restyle() {
  TDoc& doc = *Doc;
  // With no style marked as changed, no paragraph is touched.
  if (Info->Names.empty()) return;
  const TStyleList& oldList = *Info->Styles;
  const TStyleList& newList = *DocFormats(doc).Styles;
  const int32_t count = oldList.Count();
  std::vector<int32_t> newIndex(static_cast<size_t>(count));
  std::vector<bool> marked(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Styles are matched by internal name, because paragraphs store an index and the same style
    // can have another index in the new list. A negative newIndex means that the style is gone.
    const std::u16string& name = oldList.Style(i)->InternalName;
    newIndex[i] = newList.FindByInternalName(name);
    marked[i] = std::find(Info->Names.begin(), Info->Names.end(), name) != Info->Names.end();
  }
  // A style that went takes the index of its nearest base that stays.
  std::vector<int32_t> resolved = newIndex;
  for (int32_t i = 0; i < count; ++i) {
    if (newIndex[i] >= 0) continue;
    std::vector<int32_t> chain;
    oldList.GetBaseChain(i, chain);
    // Index 0 is taken if no base stays either. If B is based on A and only B was removed, its
    // paragraphs get A's new index; if A went too, they get 0.
    resolved[i] = 0;
    for (int32_t base : chain)
      if (newIndex[base] >= 0) {
        resolved[i] = newIndex[base];
        break;
      }
  }
  // An unmarked style with the same index needs no work, and -1 makes the loop pass over it. One
  // that moved from 4 to 3 stays in, because its paragraphs still store 4.
  for (int32_t i = 0; i < count; ++i)
    if (!marked[i] && resolved[i] == i && newIndex[i] == i) resolved[i] = -1;
  // A missing or too large index becomes -1, so it is not used to read the tables.
  auto oldStyleOf = [&](int32_t p) {
    const int32_t s = ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppStyle);
    return s >= 0 && s < count ? s : -1;
  };
  // Runs of consecutive paragraphs of one old style with a new index.
  const bool withChar = !(Info->Flags & sfParFormatOnly);
  for (int32_t p = 0; p < DocCore(doc).ParCount();) {
    const int32_t old = oldStyleOf(p);
    int32_t last = p;
    while (last + 1 < DocCore(doc).ParCount() && oldStyleOf(last + 1) == old) ++last;
    const int32_t target = old >= 0 ? resolved[old] : -1;
    if (target >= 0 && !(DocCore(doc).GetPar(p)->Flags & pfListLabel)) {
      TTextRange run;
      MakeRange(run, p, 0, last, DocCore(doc).GetParLength(last));
      bool skip = false;
      // With paragraph formats only, a run whose paragraphs already store the target index is
      // passed over.
      if (Info->Flags & sfParFormatOnly) {
        skip = true;
        for (int32_t q = p; q <= last && skip; ++q)
          skip = ParFormatGetProp(DocCore(doc).GetPar(q)->Format, ppStyle) == target;
      }
      if (!skip) {
        // With the size going from 24 to 28, only 28 remains in newChar. The undefined rest leaves
        // direct formatting in the paragraphs untouched.
        if (marked[old] && !(Info->Flags & sfApplyWholeStyle)) {
          // Only what changed: the new style's formats without what equals
          // the old style's.
          TCharFormat newChar, oldChar;
          TParFormat newPar, oldPar;
          ApplyStyleChain(*newList.Style(target), &newChar, &newPar, 0);
          ApplyStyleChain(*oldList.Style(old), &oldChar, &oldPar, 0);
          TParFormat change = newPar;
          CharFormatRemoveEqual(newChar, oldChar);
          ParFormatRemoveEqual(change, oldPar);
          // The indents of a list style are applied even if they equal the old ones.
          if (newList.Style(target)->HasList()) {
            ParFormatCopyProp(change, newPar, ppFirstIndent);
            ParFormatCopyProp(change, newPar, ppLeftIndent);
          }
          // Comes after the list's indents on purpose, so the mode flag wins over them.
          if (DocCore(doc).Mode(mfRestyleKeepsIndents)) {
            ParFormatClearProp(change, ppFirstIndent);
            ParFormatClearProp(change, ppLeftIndent);
          }
          ParFormatSetProp(change, ppStyle, target);
          DocFormats(doc).ApplyStyle(nullptr, &run, target, withChar, &newChar, &change);
        } else {
          // A style that only moved or was replaced by its base, or a request for the whole style,
          // gets the full formats without a comparison.
          DocFormats(doc).ApplyStyle(nullptr, &run, target, withChar, nullptr, nullptr);
        }
      }
    }
    p = last + 1;
  }
}
