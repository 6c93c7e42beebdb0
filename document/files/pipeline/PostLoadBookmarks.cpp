/*
 * Turns bookmarks that carry document state back into that state after a load, and settles the
 * names of the bookmarks that remain. NormalizeAfterLoad runs the picture bullets first, then for
 * dfDoc the caret, writing target and collapsed headings, and the renaming last, because the
 * restoring steps find their bookmarks by name. All of them get their list from Bookmarks, which
 * rebuilds the document's field index when a bookmark mark exists. Code that takes marks out of
 * the text directly must therefore flag that index as dirty.
 */
#include "document/files/pipeline/PostLoadBookmarks.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "platform/base/TextCompare.h"

// The handle table is not tied to the document, so a hit there only justifies the walk; true needs
// a start mark found in this document's own paragraphs.
bool AnyFieldStart(TDoc& doc, const std::function<bool(const TField&)>& wanted) {
  // A mark stands for a registered field: when none is wanted, no text
  // need be walked.
  if (!THandleTable<TField>::Any([&](const TField& f) { return wanted(f); })) return false;
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    // Without pfNormalized a missing pfFieldMarks proves nothing, so such a paragraph is walked.
    const TPar& par = *DocCore(doc).GetPar(p);
    // A normalised paragraph without the field-marks flag holds no mark.
    if ((par.Flags & pfNormalized) && !(par.Flags & pfFieldMarks)) continue;
    const TMemory& text = *par.Text;
    const uint8_t* data = text.Data();
    // Steps by whole items, so that bytes inside a code are not taken for the start of another
    // one.
    for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(data + at)) {
      if (!IsCodeAt(data + at) || CodeAt(data + at) != icFieldStart) continue;
      const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(data + at)));
      if (f && wanted(*f)) return true;
    }
  }
  return false;
}

namespace {

// Every field of the document in the order of their starts, from a full
// rebuild of the index (marks were added or removed since the last one).
const std::vector<TField*>& AllFields(TDoc& doc) {
  // Both settings come before the rebuild, which depends on them to cover the whole document. The
  // reference returned is to the index's own vector, so it must not be held across another
  // rebuild.
  DocFields(doc).FieldIndex->PartialFirst = INT32_MIN;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocFields(doc).RebuildFieldIndex();
  return DocFields(doc).FieldIndex->Fields;
}

// Whether any paragraph holds a bookmark's start mark: most documents have
// none, and they are left as the reader made them.
bool HasBookmarks(TDoc& doc) {
  return AnyFieldStart(doc, [](const TField& f) { return f.Kind == fkBookmark; });
}

// The result is a vector of its own, not the index's, so a caller can go through it while fields
// are removed or the index is rebuilt.
std::vector<TField*> Bookmarks(TDoc& doc) {
  std::vector<TField*> out;
  if (!HasBookmarks(doc)) return out;
  for (TField* f : AllFields(doc))
    if (f->Kind == fkBookmark) out.push_back(f);
  return out;
}

bool StartsWith(const std::u16string& s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

// The parts of a name split at every "_".
std::vector<std::u16string> SplitAtUnderscores(const std::u16string& name) {
  // Starts with one empty part, so a leading underscore yields an empty first part:
  // "_CursorPos_12_5" gives "", "CursorPos", "12" and "5". Callers count that empty part.
  std::vector<std::u16string> parts(1);
  for (char16_t c : name) {
    if (c == u'_')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// A decimal number of at most nine digits, with an optional minus.
bool ParseNumber(const std::u16string& text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && text[0] == u'-') {
    negative = true;
    i = 1;
  }
  // Nine digits at most keep the sum within int32_t (999999999), so no overflow test is needed
  // below. An empty text or a lone minus fails here, and on any failure value keeps what it had.
  if (i >= text.size() || text.size() - i > 9) return false;
  int32_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    n = n * 10 + (text[i] - u'0');
  }
  value = negative ? -n : n;
  return true;
}

// The byte offsets of a field's start and end marks in a paragraph's text
// (-1 where the paragraph has none).
std::pair<int32_t, int32_t> MarkOffsets(TPar& par, uint32_t handle) {
  // Another kind of code may carry the same value as the handle, so the code itself is tested as
  // well. An end of -1 beside a valid start means that the field ends in another paragraph.
  int32_t start = -1, end = -1;
  const TMemory& text = *par.Text;
  const uint8_t* data = text.Data();
  for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(data + at)) {
    if (!IsCodeAt(data + at) || static_cast<uint32_t>(CodeValueAt(data + at)) != handle) continue;
    if (CodeAt(data + at) == icFieldStart && start < 0) start = at;
    if (CodeAt(data + at) == icFieldEnd) end = at;
  }
  return {start, end};
}

// The number of characters (text and objects) in a piece of paragraph text.
int32_t CharsIn(const uint8_t* data, int32_t from, int32_t to) {
  // Codes that are not objects take up bytes but count as no character, in step with the
  // paragraph's CharCount.
  int32_t n = 0;
  for (int32_t at = from; at < to; at += ItemSizeAt(data + at))
    if (!IsCodeAt(data + at) || IsObjectCode(CodeAt(data + at))) ++n;
  return n;
}

std::u16string Folded(const std::u16string& s) { return FoldCaseText(s); }

}  // namespace

// Replaces character for character, so the length stays the same. A digit is bad only in first
// place: 2"x becomes __x, while x2 stays. The result tells whether the name changed.
bool MakeValidBookmarkNameInPlace(std::u16string& name) {
  auto quote = [](char16_t c) {
    return std::u16string_view(u"\"'`\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E").find(c) != std::u16string_view::npos;
  };
  bool replaced = false;
  for (size_t i = name.size(); i-- > 0;) {
    const char16_t c = name[i];
    const bool bad = (c != u'_' && IsWordDelimiter(c)) || quote(c) || (i == 0 && c >= u'0' && c <= u'9');
    if (bad) {
      name[i] = u'_';
      replaced = true;
    }
  }
  return replaced;
}

// Counter is raised before each try and belongs to the caller, so numbers run on over several
// calls: starting from 0, clashing names A and B become A_kdr1 and B_kdr2 if those are free. The
// loop ends only when taken refuses a candidate.
std::u16string NewBookmarkName(const std::u16string& name, int32_t& counter,
                               const std::function<bool(const std::u16string&)>& taken) {
  // The base: the name without a "_kdr" + number suffix of an earlier
  // rename.
  std::u16string base = name;
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
  // At least one character must stand before the suffix, hence digits >= 5. For Plan_kdr7 digits
  // is 8, the four characters from 4 are "_kdr" and the base is Plan, so renames do not pile up
  // suffixes. A number of 0 or of more than nine digits stays part of the name.
  if (digits < name.size() && digits >= 5 && name.compare(digits - 4, 4, u"_kdr") == 0) {
    int32_t number = 0;
    if (ParseNumber(name.substr(digits), number) && number > 0) base = name.substr(0, digits - 4);
  }
  for (;;) {
    ++counter;
    std::u16string suffix = u"_kdr";
    for (char c : std::to_string(counter)) suffix += static_cast<char16_t>(c);
    std::u16string stem = base;
    // The stem is shortened, never the suffix, since the number is what makes the candidate differ
    // from the one before.
    if (stem.size() + suffix.size() > MaxBookmarkNameLength)
      stem.resize(MaxBookmarkNameLength > suffix.size() ? MaxBookmarkNameLength - suffix.size() : 0);
    std::u16string candidate = stem + suffix;
    if (!taken(candidate)) return candidate;
  }
}

// The pictures inside the _PictureBullets bookmark are numbered from 0 in text order, and each
// pending list level takes the picture of its number. Without the bookmark nothing changes and the
// pending entries stay.
void RestorePictureBullets(TReaderContext& context) {
  TDoc& doc = context.Doc;
  TField* mark = nullptr;
  for (TField* f : Bookmarks(doc))
    if (Folded(f->Code) == Folded(u"_PictureBullets")) {
      mark = f;
      break;
    }
  if (!mark) return;
  const TTextRange range = mark->Range;
  if (range.Start.Pos.Par < 0 || range.Start.Pos.Par >= DocCore(doc).ParCount()) return;
  TPar& par = *DocCore(doc).GetPar(range.Start.Pos.Par);
  const auto [start, end] = MarkOffsets(par, mark->Handle());
  // The pictures of the bookmark, in order (those of its first paragraph).
  std::vector<TShape*> pictures;
  const uint8_t* data = par.Text->Data();
  // When the end mark is not in this paragraph, pictures are gathered up to the paragraph's end.
  const int32_t stop = end > start ? end : par.Text->Length();
  for (int32_t at = std::max(start, 0); at < stop; at += ItemSizeAt(data + at))
    if (IsCodeAt(data + at) && CodeAt(data + at) == icShape)
      if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(data + at)))) pictures.push_back(shape);
  for (const TReaderContext::TPendingPictureBullet& pending : context.PendingPictureBullets) {
    // A number with no picture leaves its level without a picture bullet.
    if (pending.Number < 0 || static_cast<size_t>(pending.Number) >= pictures.size()) continue;
    TShape& shape = *pictures[static_cast<size_t>(pending.Number)];
    auto bullet = std::make_shared<TPictureBullet>();
    const std::string bytes = shape.Picture->ReadBytes();
    bullet->Data.assign(bytes.begin(), bytes.end());
    const TSize scale = shape.GetScale();
    // Scale is in percent and the division drops the fraction: a width of 301 at 50 gives 150.
    bullet->Width = shape.Props.PictureWidth * scale.cx / 100;
    bullet->Height = shape.Props.PictureHeight * scale.cy / 100;
    bullet->Shape = shape.Handle();
    pending.Level->Picture = std::move(bullet);
  }
  context.PendingPictureBullets.clear();
  TPushedMode quiet(DocCore(doc), mfNoSpellRestart);
  if (start >= 0 && end > start) {
    // The bookmark and what it holds leave the text; the pictures stay
    // registered as the bullets' shapes.
    const int32_t removed = CharsIn(par.Text->Data(), start, end + InlineCodeSize);
    // The characters had to be counted above, while the bytes were still there. The length
    // includes the end mark itself, and CharCount must fall with the text.
    par.Text->DeleteBytes(start, end + InlineCodeSize - start);
    par.CharCount -= removed;
    par.TextChanged();
    // The marks went with the bytes and not through RemoveField, so the index has to be told here.
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    DocFields(doc).FieldIndex->PartialFirst = INT32_MIN;
  } else {
    // A range over several paragraphs (no writer of ours makes one) only
    // loses the bookmark.
    DocFields(doc).RemoveField(mark);
  }
}

void RestorePrivateBookmarks(TReaderContext& context) {
  TDoc& doc = context.Doc;
  TPushedMode quiet(DocCore(doc), mfNoSpellRestart);
  // Collects the bookmarks anew at each call, because the step before may have removed one.
  auto first = [&doc](std::u16string_view prefix) -> TField* {
    for (TField* f : Bookmarks(doc))
      if (StartsWith(f->Code, prefix)) return f;
    return nullptr;
  };
  // "_CursorPos_12_5" sets paragraph 12 and offset 5. The values are not limited to the text here;
  // ClampLoadedCaret does that. A malformed name sets nothing, but its bookmark is removed all the
  // same.
  if (TField* caret = first(u"_CursorPos_")) {
    const std::vector<std::u16string> parts = SplitAtUnderscores(caret->Code);
    int32_t par = 0, offset = 0;
    if (parts.size() == 4 && ParseNumber(parts[2], par) && ParseNumber(parts[3], offset)) {
      context.CaretPar = par;
      context.CaretOffset = offset;
    }
    DocFields(doc).RemoveField(caret);
  }
  if (TField* target = first(u"_WritingTarget_")) {
    const std::vector<std::u16string> parts = SplitAtUnderscores(target->Code);
    int32_t kind = 0, amount = 0, base = 0;
    // All or nothing: "_WritingTarget_1_500_20" gives unit 1, amount 500 and base 20, while a unit
    // above 2 or an amount of 0 leaves the document's target as it was. Only a negative base is
    // corrected, to 0.
    if (parts.size() == 5 && ParseNumber(parts[2], kind) && ParseNumber(parts[3], amount) &&
        ParseNumber(parts[4], base) && kind >= 0 && kind <= 2 && amount > 0) {
      DocInfo(doc).WritingTargetUnit = static_cast<uint8_t>(kind);
      DocInfo(doc).WritingTargetAmount = amount;
      DocInfo(doc).WritingTargetBase = std::max(base, 0);
      DocInfo(doc).WritingTargetProgress = 0;
    }
    DocFields(doc).RemoveField(target);
  }
  std::vector<TField*> collapsed;
  for (TField* f : Bookmarks(doc))
    if (StartsWith(f->Code, u"_collapsedh_")) collapsed.push_back(f);
  // Every range is read before the loop below removes the first bookmark. When headings are not to
  // stay collapsed, the bookmarks still go but no paragraph is marked.
  for (TField* f : collapsed) {
    const int32_t par = f->Range.Start.Pos.Par;
    if (context.KeepCollapsedHeadings && par >= 0 && par < DocCore(doc).ParCount()) {
      ParFormatSetProp(DocCore(doc).GetPar(par)->Format, ppCollapsed, 1);
      context.Settings.HasCollapsedHeadings = true;
    }
  }
  for (TField* f : collapsed) DocFields(doc).RemoveField(f);
  if (!collapsed.empty()) DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}

// Works in three steps: invalid names are made valid, names reserved by the receiving document get
// a new suffix, and then fields that refer to a renamed bookmark are adjusted. Each change is
// noted in renamed as an old and new pair for the last step.
void RenameClashingBookmarks(TReaderContext& context) {
  TDoc& doc = context.Doc;
  std::vector<std::pair<std::u16string, std::u16string>> renamed;
  const std::vector<TField*> bookmarks = Bookmarks(doc);
  for (TField* f : bookmarks) {
    std::u16string name = f->Code;
    if (!MakeValidBookmarkNameInPlace(name)) continue;
    renamed.emplace_back(f->Code, name);
    f->Code = name;
  }
  if (context.Options && !context.Options->ReservedBookmarkNames.empty()) {
    std::set<std::u16string> reserved, names;
    for (const std::u16string& n : context.Options->ReservedBookmarkNames) reserved.insert(Folded(n));
    // Gathered after the first step, so the names compared are the corrected ones. Both sets hold
    // folded names, which makes names differing only in case clash.
    for (TField* f : bookmarks) names.insert(Folded(f->Code));
    int32_t counter = 0;
    for (TField* f : bookmarks) {
      if (!reserved.count(Folded(f->Code))) continue;
      const std::u16string name = NewBookmarkName(f->Code, counter, [&](const std::u16string& candidate) {
        const std::u16string folded = Folded(candidate);
        return names.count(folded) > 0 || reserved.count(folded) > 0;
      });
      // Entered at once, so that a later bookmark in this loop cannot be given the same name.
      names.insert(Folded(name));
      renamed.emplace_back(f->Code, name);
      f->Code = name;
    }
  }
  if (renamed.empty()) return;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocFields(doc).FieldIndex->PartialFirst = INT32_MIN;
  auto newNameOf = [&renamed](const std::u16string& old) -> const std::u16string* {
    for (const auto& [from, to] : renamed)
      if (Folded(from) == Folded(old)) return &to;
    return nullptr;
  };
  for (TField* f : AllFields(doc)) {
    if (f->Kind != fkField) continue;
    if (f->TypeId == ftPageRef || f->TypeId == ftNoteRef) {
      const TRefSwitches ref = f->TypeId == ftPageRef ? ParsePageRefSwitches(f->Code) : ParseNoteRefSwitches(f->Code);
      const std::u16string* to = ref.Bookmark.empty() ? nullptr : newNameOf(ref.Bookmark);
      if (!to) continue;
      // The name is looked for together with the space or quote before it, so a match inside a
      // longer word does not count. In PAGEREF Plan \h the space is at 7 and the replacement
      // starts at 8, leaving the switches alone.
      for (const char16_t before : {u' ', u'"'}) {
        const size_t at = f->Code.find(std::u16string(1, before) + ref.Bookmark);
        if (at == std::u16string::npos) continue;
        f->Code.replace(at + 1, ref.Bookmark.size(), *to);
        break;
      }
    } else if (f->TypeId == ftHyperlink) {
      const THyperlinkParts link = ParseHyperlinkField(f->Code);
      // A link with an address leads out of the document, so its bookmark is not one of those
      // renamed here.
      if (!link.Address.empty() || link.Bookmark.empty()) continue;
      if (const std::u16string* to = newNameOf(link.Bookmark)) f->Code = BuildHyperlinkField(u"", *to, link.ScreenTip);
    }
  }
}
