// The index: the document's XE fields sorted level by level, equal entries
// joined with their page numbers and cross-references, laid out indented
// or run-in, with letter headings, as paragraphs in an INDEX field.
#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/contents/Contents.h"
#include "document/editing/contents/ContentsBuilder.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/LocaleTables.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

// Turns the XE fields of a document into the paragraphs of an INDEX field. GenerateIndex collects
// the entries and their pages, filters and sorts them, gathers neighbours with equal keys into
// groups, and writes each group through a TGeneratedText, which is inserted as a whole at the end.
// GroupText makes the page part of a group. The search for entries comes before the removal of an
// old index, and the text is assembled before anything new goes in. The pages found are kept in
// the document's formats, where IndexEntriesMoved later compares them with a fresh collection.
constexpr int32_t LangEnglish = 9, LangFrench = 12;

// One page reference of a group. Start equals End for a single page; Pos is where the entry
// stands, even when the pages come from a bookmark, and decides both the number format and the
// order among equal ranges.
struct TPageRecord {
  int32_t Start;
  int32_t End;
  TTextPos Pos;
  bool Bold;
  bool Italic;
};

struct TEntry {
  std::vector<std::u16string> Levels;
  std::u16string Key;  // the levels joined: equal keys are one entry
  TField* Field;
  TXEOptions Options;
  TTextPos Pos;
  int32_t Page;
};

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = LowerCaseChar16(c);
  return text;
}

// Types compare without regard to case, and "i." counts as no type at all, so an entry marked "I."
// lands in an index that names no type.
std::u16string EntryType(const std::u16string& type) {
  const std::u16string t = Lower(type);
  return t == u"i." ? std::u16string() : t;
}

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// The page number as the page field shows it, in the italic and bold
// markers the entry asks for.
std::u16string FormatIndexPageNumber(TDoc& doc, const TTextPos& pos, int32_t page, bool bold, bool italic) {
  std::u16string text = PageNumberTextAt(doc, pos, page);
  // The italic markers go inside the bold ones, so both pairs close in the reverse of the order
  // they opened.
  if (italic) text = mkItalicOn + text + mkItalicOff;
  if (bold) text = mkBoldOn + text + mkBoldOff;
  return text;
}

// The cross-reference text: "See" (English) or "Voir" (French) in italics.
std::u16string CrossReference(const std::u16string& text, int32_t language) {
  // The low ten bits of a language id are its primary language: 0x0409 gives 9, English, whatever
  // the country.
  const int32_t primary = language & 0x3FF;
  for (const std::u16string_view word : {std::u16string_view(u"See "), std::u16string_view(u"Voir ")}) {
    const bool applies = (primary == LangEnglish && word == u"See ") || (primary == LangFrench && word == u"Voir ");
    // Only the word itself turns italic; its blank and the rest stay plain. In English "See also
    // cats" becomes an italic "See" followed by " also cats".
    if (applies && StartsWith(text, word))
      return mkItalicOn + std::u16string(word.substr(0, word.size() - 1)) + mkItalicOff + text.substr(word.size() - 1);
  }
  return text;
}

// The page text of one group of equal entries.
std::u16string GroupText(TDoc& doc, const std::vector<const TEntry*>& group, int32_t language) {
  std::vector<std::u16string> references;
  std::vector<TPageRecord> records;
  for (const TEntry* e : group) {
    const TXEOptions& o = e->Options;
    if (!o.CrossReference.empty()) references.push_back(CrossReference(o.CrossReference, language));
    if (!o.BookmarkRange.empty()) {
      TField* bookmark = DocFields(doc).FindBookmark(o.BookmarkRange);
      if (!bookmark) {
        const std::string error =
            Format(Txt(txtIndexInvalidBookmark), {TFormatArg(Utf16ToUtf8(o.BookmarkRange)), TFormatArg(e->Page)});
        // A bookmark that isn't found puts a bold red message among the references in place of a
        // page, so the problem shows in the index itself.
        references.push_back(std::u16string{mkBoldOn, mkRedOn} + Utf8ToUtf16(error) + mkRedOff + mkBoldOff);
        continue;
      }
      const TTextRange r = *DocFields(doc).GetFieldRangePtr(bookmark);
      const int32_t start = std::max(PageOfTextPos(doc, r.Start.Pos), 1);
      // The end is never below the start, so a record can't run backwards.
      const int32_t end = std::max(PageOfTextPos(doc, r.End.Pos), start);
      records.push_back({start, end, e->Pos, o.Bold != 0, o.Italic != 0});
    } else if (o.CrossReference.empty()) {
      records.push_back({e->Page, e->Page, e->Pos, o.Bold != 0, o.Italic != 0});
    }
  }
  // Equal ranges must end up side by side, because the loop below compares a record only with the
  // last one written. Among equals the entry that comes first in the document wins, and with it
  // its bold and italic.
  std::stable_sort(records.begin(), records.end(), [](const TPageRecord& a, const TPageRecord& b) {
    if (a.Start != b.Start) return a.Start < b.Start;
    if (a.End != b.End) return a.End < b.End;
    return ComparePos(a.Pos, b.Pos) < 0;
  });
  std::u16string text;
  const TPageRecord* previous = nullptr;
  for (const TPageRecord& r : records) {
    if (previous && previous->Start == r.Start && previous->End == r.End) continue;
    if (!text.empty()) text += u", ";
    text += FormatIndexPageNumber(doc, r.Pos, r.Start, r.Bold, r.Italic);
    if (r.End != r.Start) text += u"-" + FormatIndexPageNumber(doc, r.Pos, r.End, r.Bold, r.Italic);
    previous = &r;
  }
  // Compared by character code, not by locale. A reference that opens with a formatting marker
  // therefore sorts behind those that begin with an ordinary letter.
  std::sort(references.begin(), references.end());
  for (const std::u16string& reference : references) {
    if (!text.empty()) text += u". ";
    text += reference;
  }
  return text;
}

// The letter a heading shows for an entry: its first character upper-cased
// and reduced to its base letter.
char16_t InitialOf(const TEntry& e) {
  if (e.Levels.empty() || e.Levels[0].empty()) return 0;
  return BaseLetterOf(UpperCaseChar16(e.Levels[0][0]));
}

// Falls back to style 0 when there is no style list or the style isn't in it, so the result can be
// passed to BeginPar without a check.
int32_t StyleIndex(TDoc& doc, int32_t builtIn) {
  const int32_t i = DocFormats(doc).Styles ? DocFormats(doc).Styles->FindByBuiltInId(builtIn) : -1;
  return i >= 0 ? i : 0;
}

// The Index styles get one right tab at the position with the leader.
void SetIndexStyleTabs(TDoc& doc, int32_t styles, int32_t position, uint8_t leader) {
  // The change is made in a copy of the style list, and Names records which styles differ, so that
  // ApplyStyleListChanges gets the new list together with what changed in it.
  auto* copy = new TStyleList(&doc);
  copy->Assign(*DocFormats(doc).Styles);
  auto* info = new TFormatStyleListInfo(copy);
  TTabTable table;
  AddTabStop(table, position, taRight, leader);
  const int32_t tabs = GetTabManager().Intern(table);
  for (int32_t n = 0; n < styles; ++n) {
    const int32_t i = copy->FindByBuiltInId(bsIndex1 + n);
    // Styles that already have this tab table are passed over, so generating again at the same
    // width leaves Names empty.
    if (i < 0 || ParFormatGetProp(copy->Style(i)->ParFormat, ppTabTable) == tabs) continue;
    ParFormatSetProp(copy->Style(i)->ParFormat, ppTabTable, tabs);
    info->Names.push_back(copy->Style(i)->InternalName);
  }
  // With nothing to apply, the copy and its info aren't handed on and have to be freed here.
  if (info->Names.empty()) {
    delete info->Styles;
    delete info;
    return;
  }
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocFormats(doc).ApplyStyleListChanges(nullptr, nullptr, info);
}

}  // namespace

// A single colon separates levels and a double one stands for a colon in the text: "a::b:c" gives
// "a:b" and "c". Empty levels at either end are dropped, so ":" gives no levels at all and the
// caller must expect an empty result.
std::vector<std::u16string> SplitIndexEntryLevels(std::u16string_view text) {
  std::vector<std::u16string> levels(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u':') {
      levels.back() += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u':') {
      levels.back() += u':';
      ++i;
    } else {
      levels.emplace_back();
    }
  }
  while (!levels.empty() && levels.front().empty()) levels.erase(levels.begin());
  while (!levels.empty() && levels.back().empty()) levels.pop_back();
  return levels;
}

// The result is in document order, which IndexEntriesMoved relies on when it compares two
// collections item by item.
std::vector<TIndexEntryPage> CollectIndexEntryPages(TDoc& doc) {
  std::vector<TField*> fields = DocFields(doc).GetIndexEntries();
  std::stable_sort(fields.begin(), fields.end(), [&doc](TField* a, TField* b) {
    return ComparePos(DocFields(doc).GetFieldRangePtr(a)->Start.Pos, DocFields(doc).GetFieldRangePtr(b)->Start.Pos) < 0;
  });
  std::vector<TIndexEntryPage> pages;
  for (TField* f : fields) pages.push_back({f, PageOfTextPos(doc, DocFields(doc).GetFieldRangePtr(f)->Start.Pos)});
  return pages;
}

// False as long as no index has been generated, since there is nothing to compare with. It looks
// at which fields there are, their order and their pages, not at the text of the entries.
bool IndexEntriesMoved(TDoc& doc) {
  if (!DocFormats(doc).IndexEntryPages) return false;
  const std::vector<TIndexEntryPage> now = CollectIndexEntryPages(doc);
  const std::vector<TIndexEntryPage>& before = *DocFormats(doc).IndexEntryPages;
  if (now.size() != before.size()) return true;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i].Field != before[i].Field || now[i].Page != before[i].Page) return true;
  return false;
}

void TDocFormats::GenerateIndex(const std::u16string& instruction) {
  TDoc& doc = Doc();
  // The insertion point: the caret, or the first selected range's start.
  TTextPos pos = DocSelection(doc).Caret.Pos;
  if (DocSelection(doc).HasSelection()) pos = DocSelection(doc).Selection->GetItem(0)->Start.Pos;
  if (pos.Par < 0 || pos.Par >= ParCount()) return;
  // Keeps the offset at or before the paragraph mark; in an empty paragraph it becomes 0.
  pos.Offset = std::clamp(pos.Offset, 0, std::max(GetParLength(pos.Par) - 1, 0));
  TField* existing = FindGeneratedTable(doc, pos, ftIndex);
  // An existing index is replaced where it stands, so its start, not the caret, decides the
  // language used below.
  if (existing) pos = DocFields(doc).GetFieldRangePtr(existing)->Start.Pos;
  TIndexOptions options = ParseIndexField(instruction);
  if (options.Language == 0) options.Language = GetLanguageAt(pos.Par, pos.Offset);
  const std::string locale = LcidToLocaleName(static_cast<uint32_t>(options.Language) & 0xFFFF);

  // The entries, with the pages they lie on.
  const std::vector<TIndexEntryPage> pages = CollectIndexEntryPages(doc);
  // All XE fields are remembered here, before the filters for type and bookmark.
  IndexEntryPages = std::make_shared<std::vector<TIndexEntryPage>>(pages);
  const TTextRange* scope = nullptr;
  TTextRange scopeRange{};
  // A bookmark that isn't found leaves scope null, and the index then covers the whole document.
  if (!options.Bookmark.empty())
    if (TField* bookmark = DocFields(doc).FindBookmark(options.Bookmark)) {
      scopeRange = *DocFields(doc).GetFieldRangePtr(bookmark);
      scope = &scopeRange;
    }
  const std::u16string indexType = EntryType(options.EntryType);
  std::vector<TEntry> entries;
  size_t depth = 0;
  // Runs from the last entry to the first, so the stable sort leaves equal entries latest first;
  // GroupText puts their pages in order again.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    TEntry e{};
    e.Field = it->Field;
    e.Options = ParseXEField(it->Field->Code);
    if (EntryType(e.Options.EntryType) != indexType) continue;
    e.Pos = DocFields(doc).GetFieldRangePtr(it->Field)->Start.Pos;
    // Both ends of the bookmark's range count as inside.
    if (scope && (ComparePos(e.Pos, scope->Start.Pos) < 0 || ComparePos(scope->End.Pos, e.Pos) < 0)) continue;
    e.Levels = SplitIndexEntryLevels(e.Options.Entry);
    if (e.Levels.empty()) continue;
    // The separator keeps different splits apart: levels "ab" and "c" must not give the same key
    // as "a" and "bc". A colon wouldn't do, as a level can contain one.
    for (size_t i = 0; i < e.Levels.size(); ++i) e.Key += (i ? u"\x1F" : u"") + e.Levels[i];
    e.Page = std::max(it->Page, 1);
    // Counts the levels below the main one for the number of Index styles; a run-in index puts
    // everything in Index 1, so depth stays 0.
    if (!options.RunIn) depth = std::max(depth, e.Levels.size() - 1);
    entries.push_back(std::move(e));
  }
  std::stable_sort(entries.begin(), entries.end(), [&locale](const TEntry& a, const TEntry& b) {
    const size_t n = std::min(a.Levels.size(), b.Levels.size());
    for (size_t i = 0; i < n; ++i) {
      const int c = CompareTextForLocale(locale, a.Levels[i], b.Levels[i], false);
      if (c != 0) return c < 0;
    }
    // When all shared levels are equal the shorter entry goes first, so "cat" precedes "cat:black"
    // and the main entry's line exists before its subentries.
    if (a.Levels.size() != b.Levels.size()) return a.Levels.size() < b.Levels.size();
    // Texts the locale treats as equal can still differ. The key settles their order, so that
    // equal keys lie together, as the grouping below needs.
    return a.Key < b.Key;
  });
  // Groups of equal entries.
  std::vector<std::vector<const TEntry*>> groups;
  for (const TEntry& e : entries) {
    if (groups.empty() || groups.back().front()->Key != e.Key) groups.emplace_back();
    groups.back().push_back(&e);
  }

  // Only now does the old index go. The position it returns replaces pos, and the section lookup
  // below has to use that one.
  if (existing) pos = DeleteGeneratedTable(doc, existing);

  // With columns (outside a table) the index is a section of its own:
  // a continuous break ends the text before it (a copy of its section),
  // and the index's section, a copy of that with the columns, ends behind
  // it.
  TSection* before = nullptr;
  TSection* columns = nullptr;
  TSection* here = DocSections(doc).GetSectionOfPar(pos.Par);
  if (options.Columns >= 1 && !DocTables(doc).IsTablePar(pos.Par) && GetStoryOfPar(pos.Par) == stMain && here) {
    before = new TSection(&doc);
    before->AssignFormat(*here);
    std::fill(std::begin(before->HeadersFooters), std::end(before->HeadersFooters), nullptr);
    before->Props.BreakKind = sbContinuous;
    columns = new TSection(&doc);
    // Copied after BreakKind is set, so the index's own section starts with a continuous break
    // too.
    columns->AssignFormat(*before);
    std::fill(std::begin(columns->HeadersFooters), std::end(columns->HeadersFooters), nullptr);
    columns->Props.ColumnCount = std::clamp(options.Columns, 1, MaxColumns);
    columns->Props.EqualWidth = 1;
  }

  // Three levels give depth 2 and so the styles Index 1 to 3; deeper entries share the ninth.
  const int32_t indexStyles = static_cast<int32_t>(std::min<size_t>(8, depth)) + 1;
  if (!groups.empty()) {
    std::vector<int32_t> ids;
    for (int32_t n = 0; n < indexStyles; ++n) ids.push_back(bsIndex1 + n);
    if (options.Headings) ids.push_back(bsIndexHeading);
    EnsureStyles(ids);
    if (!options.RunIn && options.TabSeparator) {
      // The first column's width where the index has several.
      int32_t width = here ? here->PageParams.TextWidth : 0;
      if (columns) {
        // The right tab belongs at the edge of the column the index will fill, so the new
        // section's column counts before that of the section around it.
        width = GetColumnBounds(columns->Props, columns->PageParams, 0).Width;
      } else if (here && here->Props.ColumnCount > 1) {
        width = here->GetColumnBounds(0).Width;
      }
      if (width > 0) SetIndexStyleTabs(doc, indexStyles, width, options.TabLeader);
    }
  }

  auto* field = DocFields(doc).NewStoryField(fkField);
  field->TypeId = ftIndex;
  field->Code = instruction;
  TGeneratedText out(doc);
  bool started = false;
  // Opens a paragraph; the caller must have ended the one before. The first call also places the
  // field start. With a section of its own, that goes into a separate paragraph carrying the first
  // break, so the field encloses the break.
  auto begin = [&](int32_t builtIn) {
    if (!started && before) {
      out.BeginPar(StyleIndex(doc, bsNormal));
      out.FieldStart(*field);
      out.EndSection(*before);
      out.BeginPar(StyleIndex(doc, builtIn));
    } else {
      out.BeginPar(StyleIndex(doc, builtIn));
      if (!started) out.FieldStart(*field);
    }
    started = true;
  };
  const bool french = (options.Language & 0x3FF) == LangFrench;
  const std::u16string separator = options.TabSeparator ? u"\t" : u", ";
  char16_t initial = 0;
  const std::vector<std::u16string>* previous = nullptr;
  for (size_t g = 0; g < groups.size(); ++g) {
    const TEntry& first = *groups[g].front();
    const std::u16string pageText = GroupText(doc, groups[g], options.Language);
    if (options.Headings) {
      const char16_t letter = InitialOf(first);
      if (letter && letter != initial) {
        if (started) out.EndPar();
        begin(bsIndexHeading);
        out.Text(std::u16string(1, letter));
        initial = letter;
        // Forgets the last entry, so the first one under a heading is written with all its levels.
        previous = nullptr;
      }
    }
    if (options.RunIn) {
      // Entries with the same main text continue one paragraph: "cat" on 3, "cat:black" on 4 and
      // "cat:white" on 5 read "cat, 3: black, 4; white, 5".
      const bool continues = previous && !previous->empty() && (*previous)[0] == first.Levels[0];
      if (!continues) {
        if (started) out.EndPar();
        begin(bsIndex1);
        out.Text(first.Levels[0]);
        if (first.Levels.size() == 1) {
          if (!pageText.empty()) out.Text(u", " + pageText);
        } else {
          out.Text(french ? u" : " : u": ");
        }
      } else {
        // The colon comes only once, after a main entry that stood alone; later subentries follow
        // a semicolon.
        const bool firstSub = previous->size() == 1;
        out.Text(firstSub ? (french ? u" : " : u": ") : u"; ");
      }
      if (first.Levels.size() > 1) {
        std::u16string sub;
        for (size_t i = 1; i < first.Levels.size(); ++i) sub += (i > 1 ? u": " : u"") + first.Levels[i];
        out.Text(sub);
        if (!pageText.empty()) out.Text(u", " + pageText);
      }
    } else {
      // Counts the leading levels shared with the entry before, which aren't written again. After
      // "cat:black", "cat:white" shares one level and adds only "white", in Index 2.
      size_t same = 0;
      if (previous)
        while (same < previous->size() && same < first.Levels.size() && (*previous)[same] == first.Levels[same]) ++same;
      // An entry whose levels all match still gets its last level written, otherwise its pages
      // would have no line.
      if (previous && same == first.Levels.size()) same = first.Levels.size() - 1;
      for (size_t level = same; level < first.Levels.size(); ++level) {
        if (started) out.EndPar();
        begin(bsIndex1 + static_cast<int32_t>(std::min<size_t>(level, 8)));
        out.Text(first.Levels[level]);
        // Only the last level carries pages; the levels above it are bare headings unless they had
        // an entry themselves.
        if (level + 1 == first.Levels.size() && !pageText.empty()) out.Text(separator + pageText);
      }
    }
    previous = &first.Levels;
  }
  if (groups.empty()) {
    // Without entries the message becomes the field's content, so the field still gets its start
    // before its end is written below.
    begin(bsNormal);
    out.Text(std::u16string{mkBoldOn, mkRedOn} + Utf8ToUtf16(Txt(txtNoIndexEntries)) + mkRedOff + mkBoldOff);
  }
  if (columns) {
    // The closing break needs a paragraph of its own, so the last entry ends first and the field
    // closes in front of that break.
    out.EndPar();
    out.BeginPar(StyleIndex(doc, bsNormal));
    out.FieldEnd(*field);
    out.EndSection(*columns);
  } else {
    out.FieldEnd(*field);
    out.EndPar();
  }
  (void)InsertGeneratedPars(doc, pos, out);
  DocState(doc).SaveSelectionToPostActions();
}
