// Names and queries of a document: untitled names, names suggested from the
// text, read-only refusals, the scopes of section settings, the emergency
// scope, navigation targets, list comparators and the document host.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "document/model/text/CompoundFragment.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Folders.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// Supplies a document's names, flag queries, section-scope choices, navigation targets and list
// comparators. Much of it depends on one replaceable host object, which starts as a built-in
// default so that callers always have one to ask. A suggested name flows from the host's sentence
// lookup through trimming, character replacement and length cutting, and falls back to the
// caller's name when nothing usable remains. The host pointer and the emergency document with its
// depth are shared by the whole process. New-document setup raises the mode flags that the
// read-only, template and modified queries here later test.
NullDocumentHost NullHost;
TDocumentHost* Host = &NullHost;

// The document of the current emergency scope and the number of scopes open. The pointer is
// cleared when the count returns to zero, so nested scopes can close without ending the outer one.
TDoc* EmergencyDoc = nullptr;
int32_t EmergencyDepth = 0;

// The longest name a file may have on Linux, in bytes, and the longest name
// made from a document's text, in characters.
constexpr size_t MaxFileNameBytes = 255;
constexpr size_t MaxSuggestedChars = 100;

// 0xA0 is the no-break space, which would otherwise survive at the ends of a name.
bool IsTrimmedChar(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }

// Text made up of nothing but blanks gives an empty string, because the second loop stops at b.
std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmedChar(s[b])) ++b;
  while (e > b && IsTrimmedChar(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

// The plain text of a range of the paragraph list, paragraphs joined by a
// space; objects and breaks become spaces.
std::u16string RangeText(TDoc& doc, const TTextRange& r) {
  std::u16string out;
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < DocCore(doc).ParCount(); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    const int32_t from = p == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
    // The end offset counts in the last paragraph only, and is held to its character count so that
    // a range reaching past the text reads nothing behind it.
    const int32_t to = p == r.End.Pos.Par ? std::min(r.End.Pos.Offset, par.CharCount) : par.CharCount;
    if (p > r.Start.Pos.Par) out += u' ';
    TParText text(par);
    for (int32_t i = std::max(from, 0); i < to; ++i) out += text.Text[i] < 0x20 ? u' ' : text.Text[i];
  }
  return out;
}

// Where a path's folder ends (after its last "/") and its extension begins.
size_t FolderLength(const std::string& path) {
  // The result counts the slash itself, so the first FolderLength characters can be joined
  // directly to a new file name. A path without a slash gives 0.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string Extension(const std::string& path) {
  // A dot inside a folder name is no extension: in "/a.b/doc" the last dot is at 2 and the folder
  // part is 5 long, so the result is empty. The dot is part of the returned extension.
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < FolderLength(path) ? std::string() : path.substr(dot);
}

// Cuts a name to at most maxChars UTF-16 units and maxBytes UTF-8 bytes,
// never inside a surrogate pair.
std::u16string CutName(const std::u16string& name, size_t maxChars, size_t maxBytes) {
  size_t end = 0, bytes = 0;
  while (end < name.size() && end < maxChars) {
    const char16_t c = name[end];
    // A high surrogate with a unit behind it is taken as one character of 2 units and 4 bytes. One
    // that ends the name is counted alone as 3 bytes.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && end + 1 < name.size();
    const size_t units = pair ? 2 : 1;
    const size_t size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    // Both limits are tested before the character is taken, so a pair that would only half fit is
    // left out whole.
    if (end + units > maxChars || bytes + size > maxBytes) break;
    end += units;
    bytes += size;
  }
  return name.substr(0, end);
}

}  // namespace

// Without a real host the preview opens at 100 percent, fitted to the whole page.
void NullDocumentHost::GetPreviewZoom(int32_t& zoom, uint8_t& fitMode) {
  zoom = 100;
  fitMode = zfWholePage;
}

std::string NullDocumentHost::DocumentsFolder() { return GetSpecialFolder(TSpecialFolder::sfDocuments); }

// The local offset is added before splitting into days and seconds, so the day changes at local
// midnight. 25569 is the number of days from 30 December 1899 to 1 January 1970; noon on 2 January
// 1970 gives 25569 + 1 + 0.5 = 25570.5.
double NullDocumentHost::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // Days since 30 December 1899 in local time.
  const int64_t days = (static_cast<int64_t>(t) + local.tm_gmtoff) / 86400;
  const int64_t seconds = (static_cast<int64_t>(t) + local.tm_gmtoff) % 86400;
  return 25569.0 + static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
}

// Null puts the built-in host back, which keeps GetDocumentHost from ever dereferencing a null
// pointer. The host is not owned here, so it must outlive its use.
void SetDocumentHost(TDocumentHost* host) { Host = host ? host : &NullHost; }
KST_SEAM("DocumentHost", [] { return Host == &NullHost; });

TDocumentHost& GetDocumentHost() { return *Host; }

// ---------------------------------------------------------------------------
// Queries

bool TDocState::IsReadOnly() const { return Mode(mfReadOnly) && !GetDocumentHost().AllowEditingReadOnly(); }

// True means the change is refused and the user has already been told why, so a caller can simply
// return. An editable document gives false without a message.
bool TDocState::CheckReadOnly() const {
  if (!IsReadOnly()) return false;
  ShowMessageBox(::Format(Txt(txtCommandUnavailableBecause), {Txt(txtReasonDocumentReadOnly)}), mkInformation, mbOK);
  return true;
}

// A document that was never saved is no template whatever its path says, and without a templates
// folder nothing is. The length test comes first so that the prefix taken below has the full
// length of the folder.
bool TDocFiles::IsTemplate() const {
  const std::string folder = GetDocumentHost().TemplatesFolder();
  if (folder.empty() || Mode(mfNeverSaved) || FilePath.size() < folder.size()) return false;
  return SameText(std::string_view(FilePath).substr(0, folder.size()), folder);
}

bool TDocState::IsModifiedOrNew() const { return Modified != 0 || Mode(mfNeverSaved); }

// The host may substitute its own file name for a document it recognizes, so the result can differ
// from the FilePath field.
std::string TDocFiles::GetFilePath() const {
  TDocumentHost& host = GetDocumentHost();
  return host.IsVedovoRuda(Doc()) ? host.VedovoRudaFileName() : FilePath;
}

bool TDocSelection::HasSelection() const { return !IsCaretFragment(Selection); }

// ---------------------------------------------------------------------------
// Names

std::u16string MakeNameSafe(std::u16string_view name, bool forFileName) {
  // Each bad character becomes one space, so words stay apart: "a/b" turns into "a b" for a file
  // name but is kept for a title. The final trim can leave nothing, which callers must expect.
  std::u16string out(name);
  for (char16_t& c : out) {
    // Folder separators are refused in any case, even before the character
    // classes are built.
    const bool forbidden = forFileName && (c == u'/' || c == u'\\' || NameForbiddenChars.Contains(c));
    if (c < 0x20 || c == 0x7F || forbidden) c = u' ';
  }
  return Trim(out);
}

std::string TDocFiles::MakeUntitledName() const {
  std::string folder = GetDocumentHost().DocumentsFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string extension = DocFormatExtension(IsNamedDocFormat(Format) ? Format : dfRtf);
  for (int32_t attempt = 1;; ++attempt) {
    // The first 100 attempts take the running counter, which wraps from 99 to 1, so they go
    // through all the two-digit numbers. After that the attempt number itself is used, giving
    // "Doc101" and upwards, and the search can leave the occupied range.
    const int32_t number = attempt <= 100 ? UntitledNameCounter : attempt;
    UntitledNameCounter = UntitledNameCounter >= 99 ? 1 : UntitledNameCounter + 1;
    const std::string name = folder + ::Format("Doc%.2d%s", {number, extension});
    std::error_code error;
    // A failed existence check also reports false, so the name is then returned instead of the
    // loop going on.
    if (!std::filesystem::exists(name, error)) return name;
  }
}

std::string TDocFiles::SuggestFileName(const std::string& fallback, bool asTitle) {
  TDocumentHost& host = GetDocumentHost();
  const int32_t mainEnd = GetStoryEnd(stMain);
  // Paragraphs of length 0 or 1 have no text to offer. If all of the main text is like that, first
  // ends behind mainEnd, the loop below is skipped and the fallback is returned.
  int32_t first = 0;
  while (first <= mainEnd && GetParLength(first) <= 1) ++first;
  std::u16string text;
  TTextPos pos = MakeParStartPos(first);
  while (pos.Par <= mainEnd && text.empty()) {
    // A sentence that trims to nothing does not end the search; the next one is tried until there
    // is text, the main story ends or the host finds no sentence.
    TTextRange sentence{};
    if (!host.GetSentenceAt(Doc(), pos, sentence)) break;
    text = Trim(RangeText(Doc(), sentence));
    // Moves on behind the sentence, or to the next paragraph.
    if (ComparePos(sentence.End.Pos, pos) > 0)
      pos = sentence.End.Pos;
    else
      pos = MakeParStartPos(pos.Par + 1);
    // A position at the end of a paragraph is moved to the next one, so that the host is not asked
    // for a sentence where no text follows.
    if (pos.Par <= mainEnd && pos.Offset >= GetParLength(pos.Par)) pos = MakeParStartPos(pos.Par + 1);
  }
  while (!text.empty() && (text.back() == u'.' || text.back() == u'!' || text.back() == u'?')) text.pop_back();
  std::u16string name = MakeNameSafe(text, !asTitle);
  if (name.empty()) return fallback;
  if (asTitle) return Utf16ToUtf8(name);

  const std::string folder = fallback.substr(0, FolderLength(fallback));
  const std::string extension = Extension(fallback);
  // A file name holds at most 255 bytes with its extension.
  if (extension.size() >= MaxFileNameBytes) return fallback;
  // The extension's bytes are set aside first: with ".rtf" 251 remain, so 100 characters of 3
  // bytes each are cut to 83. The name is cleaned again because the cut may leave a space at its
  // end.
  name = MakeNameSafe(CutName(name, MaxSuggestedChars, MaxFileNameBytes - extension.size()), true);
  if (name.empty()) return fallback;
  return folder + Utf16ToUtf8(name) + extension;
}

void TDocFiles::InitNewDocument() {
  TDoc& doc = Doc();
  TDocumentHost& host = GetDocumentHost();
  Author = host.UserName();
  LastSavedBy = Author;
  // One reading of the clock serves both times, so a new document starts with them equal.
  CreationTime = LastSaveTime = host.Now();
  for (int n : {mfInterfaceRefresh, mfPaginationComplete}) SetMode(n, false);
  // These flags stay up while the content, styles and caret are reset below, and come down again
  // at the end once the document is complete.
  for (int n : {mfNoWindowUpdate, mfKeepScrollState, mfNoZoomRepaint, mfNoWindow, mfKeepView}) SetMode(n, true);
  if (ParCount() > 0) {
    TPar& par = *GetPar(0);
    // Only a first paragraph with neither characters nor codes is filled, so one that already has
    // its mark does not get a second.
    if (par.CharCount == 0 && par.Text->Length() == 0) {
      par.AppendCode(cpSize, 20);
      par.AppendCode(icSpecialChar, chParMark);
      par.TextChanged();
    }
  }
  GetDocViewService().ResetPagination(doc);
  DocFormats(doc).Styles->InitDefault();
  DocSelection(doc).Caret = TCaretPos{};
  DocSelection(doc).Selection->Reset();
  // Released before the final flags are set. mfNeverSaved, set next, is what makes IsModifiedOrNew
  // true for an untouched new document and IsTemplate false.
  SetMode(mfKeepView, false);
  for (int n : {mfNotScrolledYet, mfInterfaceRefresh, mfKeyboardLayoutSwitched, mfFirstIdlePending, mfNeverSaved,
                mfNewDocument})
    SetMode(n, true);
  for (int n : {mfNoWindowUpdate, mfKeepScrollState, mfNoZoomRepaint, mfNoWindow}) SetMode(n, false);
}

// ---------------------------------------------------------------------------
// Scopes

uint8_t TDocSections::FillApplyToList(TStringList& list, uint32_t allowed) const {
  // The section queries used here are not const because they may rebuild a dirty section table.
  TDoc& self = const_cast<TDoc&>(Doc());
  int defaultScope = -1;
  // An entry needs its bit in allowed, and its scope number travels in the list's object slot. The
  // first entry accepted becomes the default, so the order of the calls below is also the order of
  // preference.
  auto offer = [&](uint8_t scope, uint16_t text) {
    if (!(allowed & (1u << scope))) return;
    list.Add(Txt(text), reinterpret_cast<void*>(static_cast<intptr_t>(scope)));
    if (defaultScope < 0) defaultScope = scope;
  };
  const int32_t sections = SectionCount();
  if (DocSelection(self).HasSelection()) {
    const TTextRange span = DocSelection(self).Selection->GetSpan();
    const int touchedCount =
        TPooledList(DocSections(self).GetSectionsOfFragment(*DocSelection(self).Selection))->Count();
    const TTextRange& first = *DocSelection(self).Selection->GetItem(0);
    bool wholeSections = false;
    int32_t endPar = span.End.Pos.Par;
    // A selection that ends at the start of a paragraph does not touch it: from paragraph 3 to
    // offset 0 of paragraph 6, the last one touched is 5.
    if (span.End.Pos.Offset == 0 && endPar > span.Start.Pos.Par) --endPar;
    if (GetStoryOfPar(span.Start.Pos.Par) == stMain && GetStoryOfPar(endPar) == stMain) {
      const TSection* start = DocSections(self).GetSectionOfPar(span.Start.Pos.Par);
      const TSection* end = DocSections(self).GetSectionOfPar(endPar);
      const bool atStart = span.Start.Pos.Par == start->FirstPar && span.Start.Pos.Offset == 0;
      // Both ways of selecting to the end count. For a section of paragraphs 4 to 7, an end at
      // offset 0 of paragraph 8 qualifies as well as one at the full length of paragraph 7.
      const bool atEnd = span.End.Pos.Par > end->LastPar ||
                         (span.End.Pos.Par == end->LastPar && span.End.Pos.Offset >= GetParLength(end->LastPar));
      wholeSections = atStart && atEnd;
    }
    // Selected text is offered when it lies within one section without filling it; otherwise the
    // section entries below or the whole document describe the range.
    if (GetStoryOfPar(first.Start.Pos.Par) == stMain && !wholeSections && touchedCount <= 1)
      offer(scSelectedText, txtScopeSelectedText);
    if (sections > 1) {
      if (touchedCount <= 1)
        offer(scThisSection, txtScopeThisSection);
      else
        offer(scSelectedSections, txtScopeSelectedSections);
    }
  } else {
    if (sections > 1) offer(scThisSection, txtScopeThisSection);
    // At the very start of the document this choice would mean the same as the whole document, so
    // it is left out.
    if (GetStoryOfPar(DocSelection(self).Caret.Pos.Par) == stMain &&
        !(DocSelection(self).Caret.Pos.Par == 0 && DocSelection(self).Caret.Pos.Offset == 0))
      offer(scThisPointForward, txtScopeThisPointForward);
  }
  offer(scWholeDocument, txtScopeWholeDocument);
  // 0 is also the answer when allowed let no entry in.
  return static_cast<uint8_t>(defaultScope < 0 ? 0 : defaultScope);
}

// ---------------------------------------------------------------------------
// Emergency scope and navigation targets

void TDocState::EnterEmergencyScope() {
  // The latest document to enter replaces the one before, and leaving an inner scope does not
  // bring the earlier one back.
  EmergencyDoc = &Doc();
  ++EmergencyDepth;
}

void TDocState::LeaveEmergencyScope() {
  if (EmergencyDepth > 0 && --EmergencyDepth == 0) EmergencyDoc = nullptr;
}

TDoc* GetEmergencyDoc() { return EmergencyDoc; }

// A non-negative index is complemented, 3 becoming -4, so that it reads as negative yet can be
// recovered by complementing again. A null bookmark keeps the current one and changes just the
// index.
void TDocSelection::SetCurrentBookmark(TField* bookmark) {
  if (bookmark) CurrentBookmark = bookmark;
  if (CurrentBookmarkIndex >= 0) CurrentBookmarkIndex = ~CurrentBookmarkIndex;
}

void TDocSelection::SetCurrentIndexEntry(TField* entry) {
  if (entry) CurrentIndexEntry = entry;
  if (CurrentIndexEntryIndex >= 0) CurrentIndexEntryIndex = ~CurrentIndexEntryIndex;
}

void TDocSelection::ResetNavigationTargets() {
  // While this flag is set the targets survive, and a call has no effect at all.
  if (Mode(mfKeepPaneItems)) return;
  CurrentBookmark = nullptr;
  CurrentBookmarkIndex = -1;
  CurrentIndexEntry = nullptr;
  CurrentIndexEntryIndex = -1;
  CurrentHeadingPar = -1;
  CurrentHeadingText.clear();
  CurrentHeadingSection = nullptr;
}

// ---------------------------------------------------------------------------
// Comparators

int CompareItemsByParIndex(const TList& list, int i, int j) {
  const int32_t a = static_cast<const TTextPos*>(list.Items(i))->Par;
  const int32_t b = static_cast<const TTextPos*>(list.Items(j))->Par;
  return a < b ? -1 : a > b ? 1 : 0;
}

int CompareFieldsByStart(const TList& list, int i, int j) {
  return ComparePos(static_cast<const TField*>(list.Items(i))->Range.Start.Pos,
                    static_cast<const TField*>(list.Items(j))->Range.Start.Pos);
}

// Compares entries level by level, the levels being parted by colons, so that sub-entries follow
// their main entry. "x" against "x:y" has equal first parts, then the first text ends and sorts
// before.
int CompareIndexEntryTexts(const std::u16string& a, const std::u16string& b) {
  size_t pa = 0, pb = 0;
  for (;;) {
    const size_t ea = std::min(a.find(u':', pa), a.size());
    const size_t eb = std::min(b.find(u':', pb), b.size());
    const std::string partA = Utf16ToUtf8(std::u16string_view(a).substr(pa, ea - pa));
    const std::string partB = Utf16ToUtf8(std::u16string_view(b).substr(pb, eb - pb));
    const int c = AnsiCompareText(partA, partB);
    if (c != 0) return c;
    const bool endA = ea >= a.size(), endB = eb >= b.size();
    if (endA || endB) return endA == endB ? 0 : endA ? -1 : 1;
    pa = ea + 1;
    pb = eb + 1;
  }
}

int CompareNoteReferences(const TList& list, int i, int j) {
  const TField* a = static_cast<const TField*>(list.Items(i));
  const TField* b = static_cast<const TField*>(list.Items(j));
  // Fields of other kinds come before the note references, and within each group the number
  // decides.
  const int ka = a->Kind == fkNoteReference ? 1 : 0, kb = b->Kind == fkNoteReference ? 1 : 0;
  if (ka != kb) return ka < kb ? -1 : 1;
  return a->Number < b->Number ? -1 : a->Number > b->Number ? 1 : 0;
}
