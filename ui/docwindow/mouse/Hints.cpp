// Hints of the document window: resting the pointer on a link shows where
// it goes (its screen tip, its address, or the text of its bookmark), on a
// note reference the note's text, and on the strip above a page top what a
// double click does there.
#include <algorithm>
#include <string>

#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

constexpr uint32_t efCtrlClickLinks = 0x8000;
// View "Flags": white space between pages hidden.
constexpr uint32_t vfWhiteSpaceHidden = 0x08;
constexpr size_t kBookmarkHintChars = 128;
constexpr size_t kNoteHintChars = 1024;
constexpr int32_t kNoteHintParagraphs = 17;

std::u16string Trimmed(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
  return std::u16string(s.substr(a, b - a));
}

// The characters of a paragraph from one offset to another, as a hint shows
// them: tabs and breaks as blanks, marks and objects left out.
std::u16string ParText(TPar& par, int32_t from, int32_t to) {
  std::u16string text;
  to = std::min(to, par.CharCount);
  for (int32_t i = std::max(from, 0); i < to; ++i) {
    const char16_t c = par.GetChar(i);
    if (c == u'\t' || c == chLineBreak) {
      text += u' ';
    } else if (c >= 0x20 && c != chParMark && c != chShape) {
      text += c;
    }
  }
  return text;
}

// The text a bookmark marks, at most 128 characters (the list label in
// front when it starts a paragraph); "#" and the name when that is empty
// or the bookmark is unknown.
std::u16string BookmarkHint(TDoc& doc, const std::u16string& name) {
  const std::u16string fallback = u"#" + name;
  TField* bookmark = DocFields(doc).FindBookmark(name);
  if (!bookmark) return fallback;
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(bookmark);
  std::u16string text;
  for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < DocCore(doc).ParCount(); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
    const int32_t to = p == range.End.Pos.Par ? range.End.Pos.Offset : par.CharCount;
    if (from == 0) {
      const std::u16string label = DocLists(doc).GetListLabelText(p);
      if (!label.empty()) text += label + u' ';
    }
    if (p > range.Start.Pos.Par) text += u' ';
    text += ParText(par, from, to);
    if (text.size() >= kBookmarkHintChars) break;
  }
  if (text.size() > kBookmarkHintChars) text.resize(kBookmarkHintChars);
  text = Trimmed(text);
  return text.empty() ? fallback : text;
}

std::u16string LinkHint(TDoc& doc, TField& link) {
  if (link.TypeId == ftPageRef) return BookmarkHint(doc, ParsePageRefSwitches(link.Code).Bookmark);
  const THyperlinkParts parts = ParseHyperlinkField(link.Code);
  if (!parts.ScreenTip.empty()) return parts.ScreenTip;
  if (!parts.Address.empty()) return parts.Bookmark.empty() ? parts.Address : parts.Address + u"#" + parts.Bookmark;
  if (!parts.Bookmark.empty()) return BookmarkHint(doc, parts.Bookmark);
  return std::u16string();
}

// The note's text: its first paragraph and up to 16 more, one a line,
// cut at 1024 characters.
std::u16string NoteHint(TDoc& doc, TField* reference) {
  TField* body = reference ? reference->Link : nullptr;
  if (!body || body->Kind != fkNoteBody) return std::u16string();
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(body);
  std::u16string text;
  bool cut = false;
  const int32_t last =
      std::min({range.End.Pos.Par, range.Start.Pos.Par + kNoteHintParagraphs - 1, DocCore(doc).ParCount() - 1});
  for (int32_t p = range.Start.Pos.Par; p <= last; ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
    const int32_t to = p == range.End.Pos.Par ? range.End.Pos.Offset : par.CharCount;
    const std::u16string line = Trimmed(ParText(par, from, to));
    if (!text.empty()) text += u'\n';
    text += line;
    if (text.size() > kNoteHintChars) {
      cut = true;
      break;
    }
  }
  if (range.End.Pos.Par > last) cut = true;
  text = Trimmed(text);
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  if (text.size() > kNoteHintChars) {
    text.resize(kNoteHintChars);
    cut = true;
  }
  if (cut && !text.empty()) text += u"...";
  return text;
}

}  // namespace

std::string TDocForm::HintTextAt(int32_t x, int32_t y) {
  if (!CanEdit()) return std::string();
  TDoc& doc = *FDoc;
  if ((Flags & (dfPointerOperations | dfSelecting)) || PointerTool() != 0) return std::string();
  TDocHitInfo hit;
  HitTest(x, y, hit);
  if (hit.Caret.Pos.Par != HitNone && !DocText(doc).IsParHidden(hit.Caret.Pos.Par)) {
    TField* link = LinkFieldOf(hit);
    if (link && link->TypeId != ftNoteRef && !DocSelection(doc).HasSelection()) {
      const std::string text = Utf16ToUtf8(LinkHint(doc, *link));
      if (text.empty()) return text;
      return (EditOptions.Flags & efCtrlClickLinks) ? Format(Txt(txtLinkCtrlClickHint), {TFormatArg(text)}) : text;
    }
    TField* reference = hit.NoteReference;
    if (!reference && link && link->TypeId == ftNoteRef) reference = FindReferencedNote(doc, *link);
    if (reference) return Utf16ToUtf8(NoteHint(doc, reference));
    return std::string();
  }
  if (hit.OnPageTop)
    return Txt((ViewOptions.Flags & vfWhiteSpaceHidden) ? txtShowWhiteSpaceHint : txtHideWhiteSpaceHint);
  return std::string();
}

std::string TDocForm::HintAt(int32_t x, int32_t y, TRect& bound) {
  std::string text = HintTextAt(x, y);
  // The hint goes as soon as the pointer moves: the next rest asks again.
  bound = TRect{x, y, x + 1, y + 1};
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}
