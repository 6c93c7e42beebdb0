// The table of contents: an entry for every heading paragraph (by style
// levels or outline levels), each a link to a bookmark on its heading with
// the heading's page, as paragraphs in a TOC field under a bookmark of its
// own; and the built-in styles that generated text needs.
#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/contents/Contents.h"
#include "document/editing/contents/ContentsBuilder.h"
#include "document/editing/contents/TocTemplates.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

std::u16string Text16(int32_t id) { return Utf8ToUtf16(Txt(id)); }

// Format and the text table work in UTF-8 while document text is UTF-16, so the name is converted
// on the way in and the finished sentence on the way out.
std::u16string WithName(int32_t id, const std::u16string& name) {
  return Utf8ToUtf16(Format(Txt(id), {TFormatArg(Utf16ToUtf8(name))}));
}

// Falls back to style 0 when the document has no style list or lacks the built-in style, so the
// caller gets a number it can pass to BeginPar in either case.
int32_t StyleIndex(TDoc& doc, int32_t builtIn) {
  const int32_t i = DocFormats(doc).Styles ? DocFormats(doc).Styles->FindByBuiltInId(builtIn) : -1;
  return i >= 0 ? i : 0;
}

// The first visible bookmark that starts in the paragraph, nil when none.
TField* BookmarkStartingIn(TDoc& doc, int32_t par) {
  TTextRange whole{};
  MakeRange(whole, par, 0, par, DocCore(doc).GetParLength(par));
  // The range query can also return bookmarks that began in an earlier paragraph and reach into
  // this one. The test on the start paragraph leaves those out, because a link to such a bookmark
  // would lead to the wrong place.
  for (TField* f : DocFields(doc).GetFieldsInRange(whole))
    if (f->Kind == fkBookmark && !(f->Flags & 0x02) && DocFields(doc).GetFieldRangePtr(f)->Start.Pos.Par == par)
      return f;
  return nullptr;
}

// The name of the heading's bookmark: one starting in it, or a new one
// from its first character that is not an object to its paragraph mark.
std::u16string HeadingBookmark(TDoc& doc, int32_t par) {
  // Reusing a bookmark keeps its name, so making the table again does not pile up further
  // bookmarks on the same heading.
  if (TField* existing = BookmarkStartingIn(doc, par)) return existing->Code;
  // The paragraph length counts the paragraph mark. A heading of five letters has length 6 and its
  // mark at offset 5, which is where the bookmark ends.
  const int32_t mark = DocCore(doc).GetParLength(par) - 1;
  int32_t first = 0;
  {
    // The text accessor lives in its own block, so it is gone before the bookmark is recorded
    // below. If the heading holds nothing but objects, first stops at the mark and the bookmark is
    // empty.
    TParText text(*DocCore(doc).GetPar(par));
    while (first < mark && (ObjectCodeChars.Contains(text.Text[first]) || text.Text[first] == chShape)) ++first;
  }
  TTextRange range{};
  MakeRange(range, par, first, par, mark);
  std::u16string name;
  DocFields(doc).SuggestBookmarkName(range, name);
  TField* bookmark = DocFields(doc).NewStoryField(fkBookmark);
  bookmark->Code = name;
  // The bookmark is added through a recorded operation instead of being written straight into the
  // field list, so undoing the table takes the bookmark out as well.
  auto* record = new TInsDelFieldOperation(doc, 0, bookmark);
  record->StartPos = range.Start.Pos;
  record->StartMarkIndex = 0;
  record->EndPos = range.End.Pos;
  record->EndMarkIndex = INT32_MAX;
  record->ExecuteAndRecord();
  // Adding a bookmark leaves the field index out of date. GenerateTOC rebuilds it once, after the
  // generated paragraphs are in.
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  return name;
}

// The heading's text as its entry shows it: the list label in front
// (without its separator), breaks and tabs as blanks, note marks and
// objects left out; the characters keep what their own formatting adds to
// the heading's style (an italic word, a colour) over the entry's style.
void EntryText(TDoc& doc, int32_t par, TGeneratedText& out) {
  // The label is found by length: the labelled text is the label followed by the paragraph's own
  // text. With "1.", a tab and "Intro" plus its mark, 9 characters less the paragraph length 6
  // leaves the first 3. The loop drops the trailing tab, and "1. " is written.
  std::u16string labelled;
  DocText(doc).GetParTextWithListLabel(par, labelled);
  const int32_t length = DocCore(doc).GetParLength(par);
  std::u16string label = labelled.size() > static_cast<size_t>(length)
                             ? labelled.substr(0, labelled.size() - static_cast<size_t>(length))
                             : std::u16string();
  while (!label.empty() && (label.back() == u'\t' || label.back() == u' ' || label.back() < 0x20)) label.pop_back();
  if (!label.empty()) out.Text(label + u" ");
  // This is what the heading would look like from its style alone. The loop compares each
  // character with it to find what was formatted by hand.
  TCharFormat headingStyle = GetDefaultCharFormat();
  if (const TStyle* style = DocCore(doc).GetPar(par)->GetStyle()) ApplyStyleChain(*style, &headingStyle, nullptr, 0);
  const TCharFormat entryStyle = out.StyleCharFormat();
  TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
  TParText chars(*DocCore(doc).GetPar(par));
  // The bound i + 1 < length stops before the paragraph mark, which must not get into the entry.
  for (int32_t i = 0; i + 1 < length; ++i) {
    const char16_t c = chars.Text[i];
    char16_t shown = c;
    // One range test covers the break and tab codes, so it depends on these codes lying next to
    // each other, from chColumnBreak up to chTab. A tab has to become a blank here, because
    // ReadTocEntryOptions takes a tab in an entry as the separator before the page number.
    if (c >= chColumnBreak && c <= chTab)
      shown = u' ';
    else if (c == chNonBreakingSpace)
      shown = u'\u00A0';
    else if (c == chNonBreakingHyphen)
      shown = u'\u2011';
    else if (c < 0x20 || IsFormatMarker(c))
      continue;
    const TCharFormat own = DocFormats(doc).GetParCharFormat(par, i + 1);
    TCharFormat format = entryStyle;
    // A property is carried over when it has a value that differs from the heading style's. In a
    // bold heading style an italic word brings its italic into the entry, but the bold stays
    // behind because it comes from the style.
    for (int prop = 0; prop < CharPropCount; ++prop)
      if (own[prop] != headingStyle[prop] && own[prop] != UndefinedProp) format[prop] = own[prop];
    out.SetCharFormat(format);
    out.Text(std::u16string_view(&shown, 1));
  }
  // The separator and page number that GenerateTOC writes next must have the entry's look, not
  // that of the heading's last character.
  out.SetCharFormat(entryStyle);
}

// A bookmark name made of the text: word delimiters become "_".
std::u16string ValidBookmarkName(std::u16string name) {
  for (char16_t& c : name)
    if (IsWordDelimiter(c)) c = u'_';
  return name;
}

}  // namespace

// Styles the document already has are skipped, so their definitions stay as they are. Missing ones
// are queued by their index in the default list and imported into a copy of the style list, which
// is then applied as one change. Ids unknown to the default list are passed over.
void TDocFormats::EnsureStyles(const std::vector<int32_t>& builtInIds) {
  if (!Styles) return;
  const TStyleList& defaults = *GetStyleManager().DefaultList;
  TImportStylesInfo import;
  import.Source = &defaults;
  for (const int32_t id : builtInIds) {
    if (Styles->FindByBuiltInId(id) >= 0) continue;
    const int32_t source = defaults.FindByBuiltInId(id);
    if (source >= 0) import.Queue.push_back(source);
  }
  // This return comes before the copy is allocated, so nothing has to be released when no style is
  // missing.
  if (import.Queue.empty()) return;
  auto* copy = new TStyleList(&Doc());
  copy->Assign(*Styles);
  (void)copy->ImportStyles(import, nullptr, false);
  auto* info = new TFormatStyleListInfo(copy);
  // The indexes in Imported refer to the copy, so the names must be read from it after the import.
  for (const int32_t i : import.Imported) info->Names.push_back(copy->Style(i)->InternalName);
  TPushedMode keepView(*this, mfKeepView);
  ApplyStyleListChanges(nullptr, nullptr, info);
}

// Works in a fixed order: remove the table being replaced, scan for headings, prepare the styles,
// bookmark the headings, build the paragraphs in a TGeneratedText and insert them together. The
// paragraph numbers gathered by the scan are used until the insertion, so no step between them may
// add or remove paragraphs.
void TDocFormats::GenerateTOC(const TTOC_Options& request) {
  TDoc& doc = Doc();
  // A copy is needed because an update replaces the request with the options read back from the
  // existing field.
  TTOC_Options options = request;
  // The insertion point: the end of the last selected range, or the caret.
  TTextPos pos = DocSelection(doc).Caret.Pos;
  if (DocSelection(doc).HasSelection())
    pos = DocSelection(doc).Selection->GetItem(DocSelection(doc).Selection->Count() - 1)->End.Pos;
  if (pos.Par < 0 || pos.Par >= ParCount()) return;
  std::u16string instruction;
  if (TField* existing = FindGeneratedTable(doc, pos, ftToc)) {
    if (options.Update) {
      // The look the user gave the table stays with its styles, and the
      // page numbers stay as its entries show them.
      const TTextRange old = *DocFields(doc).GetFieldRangePtr(existing);
      UpdateTocStyles(doc, old);
      // The field code is copied before the table is deleted, so that the new field can carry
      // exactly the same instruction.
      instruction = existing->Code;
      // Parsing replaces the whole options record, so the Update flag has to be set again
      // afterwards. ReadTocEntryOptions comes last because what the entries show overrides what
      // the field code says.
      options = ParseTocField(existing->Code);
      options.Update = 1;
      ReadTocEntryOptions(doc, *DocFields(doc).GetFieldRangePtr(existing), options);
    }
    // The old table goes whether this is an update or a replacement, and before the scan. Its own
    // paragraphs can then not be listed as headings, and the paragraph numbers found below already
    // allow for its absence.
    pos = DeleteGeneratedTable(doc, existing);
  }

  // Levels per style.
  const int32_t styleCount = Styles ? Styles->Count() : 0;
  // Indexed by style number; the value is the level from 1 upwards, and 0 means that paragraphs of
  // the style are not listed.
  std::vector<int32_t> styleLevels(static_cast<size_t>(styleCount), 0);
  const bool byStyles = !options.Styles.empty();
  int32_t levels = std::max<int32_t>(options.Levels, 1);
  if (byStyles) {
    // Three levels hold if the style list text cannot be parsed; otherwise the deepest level it
    // names decides how many TOC styles are prepared.
    levels = 3;
    if (Styles->ParseOutlineLevels(options.Styles, styleLevels))
      levels = *std::max_element(styleLevels.begin(), styleLevels.end());
    // The scan indexes this vector by style number, so it is brought back to one slot per style
    // whatever length the parser left.
    styleLevels.resize(static_cast<size_t>(styleCount), 0);
  } else {
    for (int32_t i = 0; i < styleCount; ++i) {
      const int32_t outline = StyleOutlineLevel(*Styles->Style(i));
      // Outline levels count from 0 and table levels from 1. With three levels, outline 0 to 2
      // become 1 to 3, and outline 3 is left out.
      if (outline >= 0 && outline < levels) styleLevels[static_cast<size_t>(i)] = outline + 1;
    }
  }

  // The paragraphs to scan: the main text, or the bookmark's range.
  int32_t first = 0, last = StoryStart(stFootnotes) - 1;
  // Set here only when the requested bookmark is missing. If it is still empty after a scan
  // without headings, a message about missing headings is composed instead.
  std::u16string problem;
  if (!options.Bookmark.empty()) {
    if (TField* bookmark = DocFields(doc).FindBookmark(options.Bookmark)) {
      const TTextRange r = *DocFields(doc).GetFieldRangePtr(bookmark);
      first = r.Start.Pos.Par;
      last = r.End.Pos.Par;
    } else {
      problem = WithName(txtTocBookmarkNotFound, options.Bookmark);
      // With last at -1 the scan runs over nothing, so the code below finds no headings and prints
      // the message set above.
      last = -1;
    }
  }
  struct THeading {
    int32_t Par;
    int32_t Level;
  };
  std::vector<THeading> headings;
  for (int32_t p = first; p <= last && p < ParCount(); ++p) {
    const TPar& par = *GetPar(p);
    const int32_t style = ParFormatGetProp(par.Format, ppStyle);
    int32_t level = style >= 0 && style < styleCount ? styleLevels[static_cast<size_t>(style)] : 0;
    if (!byStyles && options.UseOutlineLevels) {
      // An outline level within the limit takes precedence over the style's level. With three
      // levels, outline 1 gives level 2, while outline 5 leaves the level from the style in place.
      const int32_t outline = ParFormatGetProp(par.Format, ppOutlineLevel);
      if (outline >= 0 && outline < levels) level = outline + 1;
    }
    // There are nine entry styles, TOC 1 to TOC 9, so a deeper level has no style to use.
    if (level <= 0 || level > 9) continue;
    // Length 1 means that the paragraph holds just its mark. It is still listed when it has a list
    // label, since the label gives the entry some text.
    if (GetParLength(p) <= 1 && !const_cast<TPar&>(par).HasListLabel()) continue;
    headings.push_back({p, level});
  }

  // The styles the table uses, then the heading bookmarks.
  // An update keeps the styles the table has; a template takes its
  // styles from no other default template.
  if (!headings.empty())
    PrepareTocStyles(doc, options.Update ? std::u16string() : options.StyleTemplate, !DocFiles(doc).IsTemplate(),
                     levels);
  // Runs parallel to headings: names[i] is the bookmark that both the link and the page reference
  // of headings[i] point to.
  std::vector<std::u16string> names;
  for (const THeading& h : headings) names.push_back(HeadingBookmark(doc, h.Par));

  // The right tab of the page numbers.
  int32_t tabPosition = 0;
  if (TSection* section = DocSections(doc).GetSectionOfPar(pos.Par)) {
    tabPosition = section->PageParams.TextWidth;
    // In a section with several columns the entries have to fit the first column, so its width
    // replaces the full text width. Without a section the position stays 0 and no tab is set.
    if (section->Props.ColumnCount > 1) tabPosition = section->GetColumnBounds(0).Width;
  }

  TField* toc = DocFields(doc).NewStoryField(fkField);
  toc->TypeId = ftToc;
  toc->Code = options.Update && !instruction.empty() ? instruction : BuildTocField(options);
  std::u16string bookmarkName = u"_" + ValidBookmarkName(Text16(txtTableOfContents));
  // Tries the plain name first, then adds _2, _3 and so on until a name is free, so a second table
  // in the document gets a bookmark of its own.
  for (int n = 2; DocFields(doc).BookmarkExists(bookmarkName); ++n)
    bookmarkName = u"_" + ValidBookmarkName(Text16(txtTableOfContents)) + u"_" + Utf8ToUtf16(std::to_string(n));
  TField* tocBookmark = DocFields(doc).NewStoryField(fkBookmark);
  tocBookmark->Code = bookmarkName;

  TGeneratedText out(doc);
  bool started = false;
  // The first paragraph begun, be it title, entry or message, opens both fields, the bookmark
  // outside the TOC field. They are closed after the last text in the reverse order, which keeps
  // them properly nested.
  auto begin = [&](int32_t style) {
    out.BeginPar(style);
    if (!started) {
      out.FieldStart(*tocBookmark);
      out.FieldStart(*toc);
    }
    started = true;
  };
  if (options.TitleGiven && !options.Title.empty()) {
    begin(StyleIndex(doc, bsTocTitle));
    out.Text(options.Title);
    out.EndPar();
  }
  for (size_t i = 0; i < headings.size(); ++i) {
    const int32_t style = StyleIndex(doc, bsToc1 + headings[i].Level - 1);
    begin(style);
    if (options.PageNumbers && options.RightAlignedPageNumbers && tabPosition > 0) {
      // A leader of 255 means that none was chosen. The last tab stop of the entry style then
      // supplies it, or dots if the style has no stops.
      uint8_t leader = options.TabLeader;
      const int32_t own = ParFormatGetProp(out.ParFormat(), ppTabTable);
      const TTabTable* ownTable = own > 0 ? &GetTabManager().Get(own) : nullptr;
      if (leader == 255)
        leader = ownTable && ownTable->Count() > 0 ? TabStopLeader(ownTable->Stop(ownTable->Count() - 1)) : tlDots;
      // The style's tab is kept when it is a single right stop with the wanted leader that does
      // not lie beyond the text. With a text width of 9000, a stop at 8500 stays, while one at
      // 9500 is replaced by a stop at 9000.
      const bool fits = ownTable && ownTable->Count() == 1 && TabStopAlign(ownTable->Stop(0)) == taRight &&
                        TabStopLeader(ownTable->Stop(0)) == leader && TabStopPos(ownTable->Stop(0)) <= tabPosition;
      if (!fits) {
        TTabTable table;
        AddTabStop(table, tabPosition, taRight, leader);
        ParFormatSetProp(out.ParFormat(), ppTabTable, GetTabManager().Intern(table));
      }
    }
    TField* link = DocFields(doc).NewStoryField(fkField);
    link->TypeId = ftHyperlink;
    link->Code = BuildHyperlinkField(u"", names[i], u"");
    // The link stays open across the text, the separator and the page reference, so the whole
    // entry leads to the heading.
    out.FieldStart(*link);
    EntryText(doc, headings[i].Par, out);
    if (options.PageNumbers) {
      out.Text(options.RightAlignedPageNumbers ? u"\t" : u" ");
      TField* pageRef = DocFields(doc).NewStoryField(fkField);
      pageRef->TypeId = ftPageRef;
      pageRef->Code = u"PAGEREF " + names[i];
      out.FieldStart(*pageRef);
      // A placeholder, as pages are not known while the text is being built. The dispatcher's
      // follow-up to ocGenerateToc updates the page references.
      out.Text(u"?");
      out.FieldEnd(*pageRef);
    }
    out.FieldEnd(*link);
    // The last entry's paragraph is left open, because the TOC field and its bookmark must end
    // inside it before EndPar is called below.
    if (i + 1 < headings.size()) out.EndPar();
  }
  if (headings.empty()) {
    if (problem.empty()) {
      std::u16string names16;
      if (byStyles) {
        for (int32_t i = 0; i < styleCount; ++i)
          if (styleLevels[static_cast<size_t>(i)] > 0)
            names16 += (names16.empty() ? u"" : u", ") + Styles->Style(i)->DisplayName;
      } else {
        names16 = Text16(txtTocCommonHeadingStyles);
      }
      problem =
          options.Bookmark.empty() ? Text16(txtTocNoHeadings) : WithName(txtTocNoHeadingsInBookmark, options.Bookmark);
      problem += u" " + WithName(txtTocCreateHeadings, names16);
    }
    begin(StyleIndex(doc, bsNormal));
    out.Text(std::u16string{mkBoldOn, mkRedOn} + problem + mkRedOff + mkBoldOff);
  }
  out.FieldEnd(*toc);
  out.FieldEnd(*tocBookmark);
  out.EndPar();
  (void)InsertGeneratedPars(doc, pos, out);
  // The insertion put new fields into the text, so the index is rebuilt before the range of the
  // new table is asked for.
  DocFields(doc).RebuildFieldIndex();
  // The styles take the entries' tab.
  if (!headings.empty()) UpdateTocStyles(doc, *DocFields(doc).GetFieldRangePtr(toc));
  if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
  // The caret goes to the end of the new table. FindTocAtCaret depends on this when the dispatcher
  // looks for the table it has just made.
  DocSelection(doc).Caret = TCaretPos{DocFields(doc).GetFieldRangePtr(toc)->End.Pos, 0, 0};
  DocState(doc).SaveSelectionToPostActions();
}

// For each TOC style, the first paragraph in the range that uses it serves as the model: it is
// selected and UpdateStyle redefines the style from the selection. Styles without a paragraph in
// the range stay as they are.
void UpdateTocStyles(TDoc& doc, const TTextRange& range) {
  if (!DocFormats(doc).Styles || !DocSelection(doc).Selection) return;
  // The selection is borrowed for each redefinition and given back.
  TPushedMode quiet(DocCore(doc), mfQuietSelection);
  const TCaretPos caret = DocSelection(doc).Caret;
  // The ranges are copied by value, because resetting the selection below would otherwise lose
  // them.
  std::vector<TTextRange> kept;
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
    kept.push_back(*DocSelection(doc).Selection->GetItem(i));
  std::vector<int32_t> ids{bsTocTitle};
  for (int32_t id = bsToc9; id >= bsToc1; --id) ids.push_back(id);
  const int32_t last = std::min(range.End.Pos.Par, DocCore(doc).ParCount() - 1);
  for (const int32_t id : ids) {
    // The number is looked up again for each style instead of once before the loop, since
    // UpdateStyle works on the style list in between.
    const int32_t style = DocFormats(doc).Styles->FindByBuiltInId(id);
    if (style < 0) continue;
    for (int32_t p = std::max(range.Start.Pos.Par, 0); p <= last; ++p) {
      if (ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppStyle) != style) continue;
      DocSelection(doc).Selection->Reset();
      MakeRange(*DocSelection(doc).Selection->GetItem(0), p, 0, p, std::max(DocCore(doc).GetParLength(p) - 1, 0));
      DocSelection(doc).Caret = TCaretPos{MakePos(p, 0), 0, 0};
      // The definition changes; the paragraphs keep their look.
      DocFormats(doc).UpdateStyle(style, false);
      // One paragraph per style is enough; later ones with a different look do not count.
      break;
    }
  }
  DocSelection(doc).Selection->Reset();
  // Range 0 exists after Reset and is overwritten, while further ranges have to be added. The
  // caret is put back last.
  for (size_t i = 0; i < kept.size(); ++i) {
    const TTextRange& r = kept[i];
    if (i == 0)
      *DocSelection(doc).Selection->GetItem(0) = r;
    else
      DocSelection(doc).Selection->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
  }
  DocSelection(doc).Caret = caret;
}

// Reads back how the table looks now: the separator and leader from its first entry paragraph, and
// whether it has page numbers from the page references in the whole range. Other options stay as
// the field code gave them.
void ReadTocEntryOptions(TDoc& doc, const TTextRange& range, TTOC_Options& options) {
  if (!DocFormats(doc).Styles) return;
  const int32_t last = std::min(range.End.Pos.Par, DocCore(doc).ParCount() - 1);
  for (int32_t p = std::max(range.Start.Pos.Par, 0); p <= last; ++p) {
    const TStyle* style = DocCore(doc).GetPar(p)->GetStyle();
    if (!style || style->BuiltInId < bsToc1 || style->BuiltInId > bsToc9) continue;
    bool tab = false;
    {
      TParText text(*DocCore(doc).GetPar(p));
      for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(p) && !tab; ++i) tab = text.Text[i] == chTab;
    }
    if (tab) {
      // A tab alone does not mean right alignment, so the option is cleared first and set again if
      // a right tab stop turns up. The search runs from the last stop backwards.
      options.RightAlignedPageNumbers = 0;
      const int32_t tabs = ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppTabTable);
      if (tabs > 0) {
        const TTabTable& table = GetTabManager().Get(tabs);
        for (int32_t i = table.Count() - 1; i >= 0; --i)
          if (TabStopAlign(table.Stop(i)) == taRight) {
            options.RightAlignedPageNumbers = 1;
            options.TabLeader = TabStopLeader(table.Stop(i));
            break;
          }
      }
    }
    break;
  }
  // The fields actually present decide, so a table whose page references were removed stays
  // without page numbers when it is updated.
  options.PageNumbers = 0;
  for (TField* f : DocFields(doc).GetFieldsInRange(range))
    if (f->Kind == fkField && f->TypeId == ftPageRef) options.PageNumbers = 1;
}

TField* FindTocAtCaret(TDoc& doc) {
  TTextPos at = DocSelection(doc).Caret.Pos;
  // A caret just behind the table, where GenerateTOC leaves it, is moved one position back so that
  // the search starts inside the field.
  if (at.Offset > 0) --at.Offset;
  return FindGeneratedTable(doc, at, ftToc);
}
