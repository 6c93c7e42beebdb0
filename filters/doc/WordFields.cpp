// Fields and bookmarks of the Word binary reader.  A field is three marks
// in the text (begin, separator, end) with its code between the first two
// and its result between the last two; the story's field plex gives its
// type at the begin mark.  Bookmarks are ranges named in a string table,
// their starts and ends in two plexes.
#include <algorithm>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReaderState.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"

namespace word {

namespace {

// Field codes are kept for this many nesting levels; deeper fields still
// pair their marks but their code is not kept.  Past the deepest level
// tracked at all, marks only count.
constexpr size_t MaxCodeLevels = 16, MaxFieldLevels = 1000;
// The longest code text kept.
constexpr size_t MaxCodeLength = 32767;
constexpr uint8_t NoFieldType = 0xFF;

std::u16string Trimmed(const std::u16string& code) {
  size_t start = 0, end = code.size();
  while (start < end && (code[start] == u' ' || code[start] == u'\t')) ++start;
  while (end > start && (code[end - 1] == u' ' || code[end - 1] == u'\t')) --end;
  return code.substr(start, end - start);
}

}  // namespace

void TReader::ReadFieldPlexes() {
  const TFcLcb pairs[StoryKinds] = {FFib.PlcfFldMom, FFib.PlcfFldFtn, FFib.PlcfFldHdr, {}, FFib.PlcfFldEdn, {}, {}};
  for (int story = 0; story < StoryKinds; ++story) {
    TFieldPlex& plex = FFieldPlexes[story];
    std::vector<std::string_view> flds;
    plex.Cps = ReadPlcCps(TableBytes(pairs[story], false), 2, &flds);
    if (!plex.Cps.empty()) plex.Cps.pop_back();
    plex.Cps.resize(std::min(plex.Cps.size(), flds.size()));
    for (size_t i = 0; i < plex.Cps.size(); ++i) {
      const uint8_t ch = static_cast<uint8_t>(flds[i][0]) & 0x1F;
      plex.Types.push_back(ch == 19 ? static_cast<uint8_t>(flds[i][1]) : NoFieldType);
    }
  }
}

uint8_t TReader::FieldTypeAt(int32_t cp) const {
  if (FStory < 0 || FStory >= StoryKinds) return NoFieldType;
  const TFieldPlex& plex = FFieldPlexes[FStory];
  const int64_t relative = int64_t(cp) - FFib.StoryStart(FStory);
  const auto at = std::lower_bound(plex.Cps.begin(), plex.Cps.end(), relative);
  if (at == plex.Cps.end() || *at != relative) return NoFieldType;
  return plex.Types[static_cast<size_t>(at - plex.Cps.begin())];
}

TField* TReader::MakeField(const std::u16string& code, int32_t startCp, uint8_t plexType) {
  (void)startCp;
  uint8_t type = plexType;
  if (type == 0 || type >= 96) type = FieldTypeOfCode(code);
  if (type == 0) return nullptr;
  TField* field = NewFieldOfType(type);
  DocFiles(FContext.Doc).ReaderOwnedObjects.emplace_back(field);
  field->Code = Trimmed(code);
  return field;
}

void TReader::StartFieldResult(TOpenField& open) {
  EmitFormat();
  FContext.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(open.Field->Handle()));
  open.Par = FContext.CurrentPar;
  open.Offset = FContext.CurrentPar->CharCount;
}

TPar* TReader::PreviousParagraph() const {
  if (FStoryPars) return FStoryPars->size() >= 2 ? (*FStoryPars)[FStoryPars->size() - 2] : nullptr;
  const TDoc& doc = FContext.Doc;
  return DocCore(doc).ParCount() >= 2 ? DocCore(doc).GetPar(DocCore(doc).ParCount() - 2) : nullptr;
}

void TReader::PlaceEndMark(TField& field, bool always) {
  TPar& par = *FContext.CurrentPar;
  TPar* previous = PreviousParagraph();
  const int32_t handle = static_cast<int32_t>(field.Handle());
  if (always || par.CharCount > 0 || !previous) {
    EmitFormat();
    par.AppendCode(icFieldEnd, handle);
  } else {
    InsertBeforeEndMark(*previous, icFieldEnd, handle);
  }
}

void TReader::FieldBegin(int32_t cp) {
  if (FFieldOverflow > 0 || FFields.size() >= MaxFieldLevels) {
    ++FFieldOverflow;
    ++FCodeLevels;
    return;
  }
  TOpenField open;
  open.StartCp = cp;
  open.Collect = FFields.size() < MaxCodeLevels;
  FFields.push_back(std::move(open));
  ++FCodeLevels;
}

bool TReader::AddCodeChar(char16_t c) {
  if (FFieldOverflow > 0) return false;
  for (auto it = FFields.rbegin(); it != FFields.rend(); ++it) {
    if (!it->InCode) continue;
    if (it->Collect && it->Code.size() < MaxCodeLength) it->Code += c;
    return true;
  }
  return false;
}

void TReader::FieldSeparator() {
  // A separator of a field past the deepest level, or with no field open
  // at all (damaged input), separates nothing.
  if (FFieldOverflow > 0 || FFields.empty()) return;
  TOpenField& open = FFields.back();
  if (!open.InCode) return;
  open.InCode = false;
  --FCodeLevels;
  if (FCodeLevels > 0) return;  // an outer field's code: this field is part of it
  open.Field = MakeField(open.Code, open.StartCp, FieldTypeAt(open.StartCp));
  if (open.Field) StartFieldResult(open);
}

void TReader::FieldEnd() {
  if (FFieldOverflow > 0) {
    --FFieldOverflow;
    --FCodeLevels;
    return;
  }
  if (FFields.empty()) return;
  TOpenField open = std::move(FFields.back());
  FFields.pop_back();
  if (open.InCode) {
    --FCodeLevels;
    if (FCodeLevels > 0) return;
    const uint8_t type = FieldTypeAt(open.StartCp);
    if (type == ftSymbol && FFields.empty()) {
      // A symbol without a result shows its character in its font.
      int32_t ch = 0;
      std::u16string fontName;
      ParseSymbolField(Trimmed(open.Code), ch, fontName);
      open.Field = MakeField(open.Code, open.StartCp, ftSymbol);
      if (!open.Field) return;
      StartFieldResult(open);
      if (ch >= 32 && ch <= 0xFFFF) {
        const int32_t font = FRunFormat[cpFont];
        if (TRegFont* registered = fontName.empty() ? nullptr : FindFontByName(fontName, 2))
          FRunFormat[cpFont] = registered->Handle;
        AppendText(static_cast<char16_t>(ch >= 0xF020 && ch <= 0xF0FF ? ch - 0xF000 : ch));
        FRunFormat[cpFont] = font;
      }
    } else {
      open.Field = MakeField(open.Code, open.StartCp, NoFieldType);
      if (!open.Field) return;
      StartFieldResult(open);
    }
  }
  if (!open.Field || FCodeLevels > 0) return;
  const bool indexEntry = open.Field->TypeId == ftIndexEntry;
  // An empty result shows one space; SET shows none.
  const bool noResult = indexEntry || open.Field->TypeId == ftSet;
  const bool inStartPar = open.Par == FContext.CurrentPar;
  if (!noResult && inStartPar && open.Offset == FContext.CurrentPar->CharCount) AppendText(u' ');
  const TDoc& doc = FContext.Doc;
  const bool only = !FStoryPars && DocCore(doc).ParCount() == 1;
  PlaceEndMark(*open.Field, indexEntry || only || (noResult && inStartPar));
}

bool TReader::InHiddenFieldResult() const {
  return std::any_of(FFields.begin(), FFields.end(),
                     [](const TOpenField& f) { return f.Field && !f.InCode && f.Field->TypeId == ftSet; });
}

void TReader::CloseOpenFields() {
  while (!FFields.empty()) {
    TOpenField open = std::move(FFields.back());
    FFields.pop_back();
    if (open.Field && FCodeLevels == 0) PlaceEndMark(*open.Field, false);
    if (open.InCode && FCodeLevels > 0) --FCodeLevels;
  }
  FCodeLevels = 0;
  FFieldOverflow = 0;
  for (TBookmark& bookmark : FBookmarks)
    if (bookmark.Open && !bookmark.Closed && bookmark.Story == FStory) EndBookmark(bookmark);
}

// ---------------------------------------------------------------------------
// Bookmarks

void TReader::ReadBookmarks() {
  FBookmarks.clear();
  FBookmarkStarts.clear();
  FBookmarkEnds.clear();
  std::vector<std::string_view> bkfs;
  std::vector<int32_t> starts = ReadPlcCps(TableBytes(FFib.PlcfBkf, false), 4, &bkfs);
  const std::vector<int32_t> ends = ReadPlcCps(TableBytes(FFib.PlcfBkl, false), 0);
  if (starts.size() < 2 || ends.size() < 2) return;
  starts.pop_back();
  const size_t endCount = ends.size() - 1;
  const std::vector<std::u16string> names = ReadWordSttb(TableBytes(FFib.SttbfBkmk, false), FFib.Word97);
  // Each start names its end by index; the names follow the starts.
  std::vector<bool> endUsed(endCount, false);
  for (size_t i = 0; i < starts.size() && i < bkfs.size() && i < names.size(); ++i) {
    const size_t ibkl = Get16(bkfs[i], 0);
    if (ibkl >= endCount || endUsed[ibkl] || names[i].empty() || ends[ibkl] < starts[i]) continue;
    endUsed[ibkl] = true;
    TBookmark bookmark;
    bookmark.Start = starts[i];
    bookmark.End = ends[ibkl];
    bookmark.Field = NewBookmarkField(names[i]);
    DocFiles(FContext.Doc).ReaderOwnedObjects.emplace_back(bookmark.Field);
    FBookmarkStarts.emplace_back(bookmark.Start, FBookmarks.size());
    FBookmarkEnds.emplace_back(bookmark.End, FBookmarks.size());
    FBookmarks.push_back(bookmark);
  }
  std::stable_sort(FBookmarkStarts.begin(), FBookmarkStarts.end());
  std::stable_sort(FBookmarkEnds.begin(), FBookmarkEnds.end());
  FNextBookmarkStart = FNextBookmarkEnd = 0;
  FLastMarkerCp = -2;
}

void TReader::EndBookmark(TBookmark& bookmark) {
  bookmark.Closed = true;
  TPar& par = *FContext.CurrentPar;
  TPar* previous = PreviousParagraph();
  const int32_t handle = static_cast<int32_t>(bookmark.Field->Handle());
  if (par.CharCount > 0 || bookmark.StartPar == &par || !previous)
    par.AppendCode(icFieldEnd, handle);
  else
    InsertBeforeEndMark(*previous, icFieldEnd, handle);
}

void TReader::HandleMarkers(int32_t cp) {
  // The next boundaries at or after the CP; looked up afresh when the text
  // jumps (a story read out of order), else stepped forward.
  if (cp != FLastMarkerCp + 1) {
    auto first = [cp](const std::vector<std::pair<int32_t, size_t>>& list) {
      return static_cast<size_t>(std::lower_bound(list.begin(), list.end(), std::make_pair(cp, size_t(0))) -
                                 list.begin());
    };
    FNextBookmarkStart = first(FBookmarkStarts);
    FNextBookmarkEnd = first(FBookmarkEnds);
  }
  FLastMarkerCp = cp;
  const bool header = FStory == stHdd;
  // Ends before starts, so that a bookmark ending where another starts
  // closes first; an empty bookmark closes right after its start.
  while (FNextBookmarkEnd < FBookmarkEnds.size() && FBookmarkEnds[FNextBookmarkEnd].first == cp) {
    TBookmark& bookmark = FBookmarks[FBookmarkEnds[FNextBookmarkEnd++].second];
    if (bookmark.Open && !bookmark.Closed && bookmark.Start < cp) EndBookmark(bookmark);
  }
  while (FNextBookmarkStart < FBookmarkStarts.size() && FBookmarkStarts[FNextBookmarkStart].first == cp) {
    TBookmark& bookmark = FBookmarks[FBookmarkStarts[FNextBookmarkStart++].second];
    if (header || bookmark.Open) continue;
    bookmark.Open = true;
    bookmark.Story = FStory;
    bookmark.StartPar = FContext.CurrentPar;
    FContext.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(bookmark.Field->Handle()));
    if (bookmark.End == cp) EndBookmark(bookmark);
  }
}

}  // namespace word
