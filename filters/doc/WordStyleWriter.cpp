// The Word 97 writer's numbering of fonts, styles and lists, and the style
// sheet, list tables and font table it writes from them.
#include <algorithm>
#include <set>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordWriteContext.h"

namespace wordwrite {

namespace {

// Built-in identities of the character styles the writer adds.
constexpr int32_t biDefaultParagraphFont = 65, biFootnoteReference = 38, biEndnoteReference = 42;
// User styles are counted from here. WriteStyleSheet writes at least this many entries and puts
// the same 15 in the header as the end of the fixed numbers.
constexpr int32_t FirstUserIstd = 15;

// Id is the identity a style is looked up by in the document's list, Istd the fixed number it has
// in the file.
struct TWriterStyle {
  int32_t Id;
  const char16_t* Name;
  int32_t Istd;
};
// The default font style must stay first: the two reference styles look it up by its identity to
// be based on it, so it has to be in the list before them.
constexpr TWriterStyle WriterStyles[3] = {{biDefaultParagraphFont, u"Default Paragraph Font", 10},
                                          {biFootnoteReference, u"Footnote Reference", 11},
                                          {biEndnoteReference, u"Endnote Reference", 12}};

// Writer styles stand behind all styles of the document, so comparing the index is enough. A
// negative FirstWriterStyle means that none are in the list.
bool IsWriterStyle(const TWordWriteContext& c, int32_t index) {
  return c.FirstWriterStyle >= 0 && index >= c.FirstWriterStyle;
}

// Returns 0 for a font that is not registered, a handle that AssignFontIndexes drops.
int32_t FontHandle(const char16_t* name, uint8_t charset) {
  const TRegFont* font = FindFontByName(name, charset);
  return font ? font->Handle : 0;
}

void PadToEven(std::string& s, size_t from) {
  if ((s.size() - from) & 1) Put8(s, 0);
}

}  // namespace

// Fills two tables that mirror each other: FontOrder[FontNumbers[h]] is h. WriteFontTable writes
// FontOrder as it stands, so a font's number is its place in the file's table.
void AssignFontIndexes(TWordWriteContext& c) {
  c.FontNumbers.clear();
  c.FontOrder.clear();
  auto add = [&c](int32_t handle) {
    // The number is the count of fonts before the push. With both fixed fonts registered, Times
    // New Roman is 0, Symbol 1 and the next font 2; if Symbol is not found, the next font is 1.
    if (handle == 0 || handle == UndefinedProp || c.FontNumbers.count(handle)) return;
    c.FontNumbers[handle] = static_cast<int32_t>(c.FontOrder.size());
    c.FontOrder.push_back(handle);
  };
  add(FontHandle(u"Times New Roman", 0));
  add(FontHandle(u"Symbol", 2));
  // The fonts the save pipeline found in use and those that SYMBOL fields
  // name, in registration order.
  std::set<int32_t> used(c.Save.Fonts.begin(), c.Save.Fonts.end());
  // The index is rebuilt first so that the walk sees the fields as they are now.
  DocFields(c.Doc).RebuildFieldIndex();
  for (const TField* field : DocFields(c.Doc).FieldIndex->Fields) {
    if (field->Kind != fkField || field->TypeId != ftSymbol) continue;
    int32_t code = 0;
    std::u16string name;
    ParseSymbolField(field->Code, code, name);
    // The parsed field gives a name but no charset, so the lookup uses 1, the default charset of
    // Windows.
    if (!name.empty()) used.insert(FontHandle(name.c_str(), 1));
  }
  // The set yields ascending handles, which keeps the numbering repeatable. The two fixed fonts
  // may turn up again here; add skips them.
  for (const int32_t handle : used) add(handle);
}

// Changes the document's own style list, so RemoveWriterStyles has to follow once the styles are
// written. In between, c.Istd runs parallel to the list: entry i is the file number of style i.
void AddWriterStyles(TWordWriteContext& c) {
  TStyleList& styles = *DocFormats(c.Doc).Styles;
  const int32_t own = styles.Count();
  // Set even when no style gets added. It then equals the count, so IsWriterStyle is false for the
  // whole list and RemoveWriterStyles deletes nothing.
  c.FirstWriterStyle = own;
  for (const TWriterStyle& w : WriterStyles) {
    // A style of the document with the same identity is written in its
    // place: its number is the writer style's, and no second one is added.
    if (styles.FindByBuiltInId(w.Id) >= 0 && styles.FindByBuiltInId(w.Id) < own) continue;
    TStyle* style = styles.NewStyle();
    style->BuiltInId = w.Id;
    style->InternalName = w.Name;
    style->DisplayName = w.Name;
    style->Next = NoStyle;
    if (w.Id != biDefaultParagraphFont) {
      // This may find a style of the document instead of the writer's, since one with that
      // identity keeps the writer's from being added.
      const int32_t first = styles.FindByBuiltInId(biDefaultParagraphFont);
      style->BasedOn = first;
      style->CharFormat = DocNotes(c.Doc).NoteReferenceFormats[w.Id == biEndnoteReference ? 1 : 0];
    }
    styles.Append(style);
  }
  // Style numbers: Normal 0, headings their level, the three character
  // styles 10 to 12, every other style from 15 on.
  c.Istd.assign(static_cast<size_t>(styles.Count()), -1);
  std::set<int32_t> taken;
  int32_t counter = FirstUserIstd;
  // For example, Normal, heading 1, two user styles and the three writer styles get 0, 1, 15, 16,
  // 10, 11 and 12. Fixed numbers end at 12 and the counter starts at 15, so the two ranges cannot
  // meet.
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const int32_t id = styles.Style(i)->BuiltInId;
    int32_t istd = -1;
    if (id >= 0 && id <= 9) istd = id;
    for (const TWriterStyle& w : WriterStyles)
      if (id == w.Id) istd = w.Istd;
    // A second style with the same identity is numbered as a user style.
    if (istd < 0 || taken.count(istd)) istd = counter++;
    taken.insert(istd);
    c.Istd[static_cast<size_t>(i)] = istd;
  }
  c.HighestIstd = taken.empty() ? 0 : *taken.rbegin();
}

// Deletes from the end so that the indexes still to be deleted do not shift. Resetting
// FirstWriterStyle makes a second call do nothing.
void RemoveWriterStyles(TWordWriteContext& c) {
  if (c.FirstWriterStyle < 0) return;
  TStyleList& styles = *DocFormats(c.Doc).Styles;
  for (int32_t i = styles.Count() - 1; i >= c.FirstWriterStyle; --i) styles.DeleteStyle(i);
  c.FirstWriterStyle = -1;
}

// Numbers only the lists that a paragraph or a style refers to, in the order of AutoLists; the
// rest are left out of the file.
void NumberLists(TWordWriteContext& c) {
  std::set<uint32_t> used;
  auto note = [&used](const TParFormat& f) {
    const int32_t list = ParFormatGetProp(f, ppList);
    if (list != UndefinedProp && list != 0) used.insert(static_cast<uint32_t>(list));
  };
  for (int32_t p = 0; p < DocCore(c.Doc).ParCount(); ++p) note(DocCore(c.Doc).GetPar(p)->Format);
  for (int32_t s = 0; s < DocFormats(c.Doc).Styles->Count(); ++s) note(DocFormats(c.Doc).Styles->Style(s)->ParFormat);
  c.Lists.clear();
  c.ListNumbers.clear();
  for (const auto& list : DocLists(c.Doc).AutoLists)
    if (used.count(list->Handle())) {
      c.Lists.push_back(list.get());
      // Taken after the push, so numbers start at 1 and list k is c.Lists[k - 1]. WriteLists
      // relies on this order for its definitions and overrides.
      c.ListNumbers[list->Handle()] = static_cast<int32_t>(c.Lists.size());
    }
}

// Needs c.Istd and c.HighestIstd from AddWriterStyles, with the writer styles still in the list. A
// style is found in the file by its position, so each number below cstd gets an entry, even if an
// empty one.
void WriteStyleSheet(TWordWriteContext& c) {
  // Aligned before start is taken, so the padding stays outside the range given to SetPair.
  AlignTo512(c.Table);
  const uint32_t start = static_cast<uint32_t>(c.Table.size());
  std::string& t = c.Table;
  const TStyleList& styles = *DocFormats(c.Doc).Styles;
  // With 12 as the highest number there are still 15 entries; with 16 there are 17.
  const int32_t cstd = std::max(FirstUserIstd, c.HighestIstd + 1);
  // The header's size without this word: the ten words that follow make 20 bytes.
  Put16(t, 20);
  Put16(t, static_cast<uint32_t>(cstd));
  Put16(t, 10);   // cbSTDBaseInFile
  Put16(t, 1);    // style names written
  Put16(t, 105);  // stiMaxWhenSaved
  Put16(t, 15);   // istdMaxFixedWhenSaved
  Put16(t, 3);    // nVerBuiltInNamesWhenSaved
  // The first of these zeros is at offset 12 of the header, where ReadStyleSheet finds the default
  // font number, so it names font 0.
  for (int i = 0; i < 3; ++i) Put16(t, 0);
  Put16(t, 0);
  // The style of each number (found from the end of the list).
  std::vector<int32_t> styleOfIstd(static_cast<size_t>(cstd), -1);
  for (int32_t i = styles.Count() - 1; i >= 0; --i) {
    const int32_t istd = c.Istd[static_cast<size_t>(i)];
    if (istd >= 0 && istd < cstd && styleOfIstd[static_cast<size_t>(istd)] < 0)
      styleOfIstd[static_cast<size_t>(istd)] = i;
  }
  for (int32_t istd = 0; istd < cstd; ++istd) {
    const int32_t index = styleOfIstd[static_cast<size_t>(istd)];
    // A length of zero marks an unused number. 13 and 14 are never given out, so their entries are
    // always empty.
    if (index < 0) {
      Put16(t, 0);
      continue;
    }
    const TStyle& style = *styles.Style(index);
    // A document style that took the place of a writer style is not one itself and is written as a
    // paragraph style.
    const bool charStyle = IsWriterStyle(c, index);
    std::string e;
    const int32_t id = style.BuiltInId;
    // The low 12 bits hold the identity; 0x0FFE (4094) there means a user style. Identity 65 gives
    // 0x4041.
    Put16(e, id >= 0 && id <= 90 ? static_cast<uint32_t>(id) | 0x4000 : 0x0FFE);
    const uint32_t base = styles.IsValidIndex(style.BasedOn) ? static_cast<uint32_t>(c.IstdOf(style.BasedOn)) : 0xFFF;
    // The low four bits are the kind, 1 for paragraph and 2 for character, and the upper twelve
    // the base. A paragraph style without a base gives 0xFFF1.
    Put16(e, (charStyle ? 2u : 1u) | base << 4);
    const uint32_t next = styles.IsValidIndex(style.Next) ? static_cast<uint32_t>(c.IstdOf(style.Next)) : istd;
    // The low four bits count the format blocks that follow the name: paragraph and character for
    // a paragraph style, character alone for the others.
    Put16(e, (charStyle ? 1u : 2u) | next << 4);
    const size_t bchUpe = e.size();
    Put16(e, 0);  // filled below
    // Completes the fixed part of five words, the 10 bytes the header announces. A reader looks
    // for the name right behind it.
    Put16(e, 0);
    const std::u16string& name = style.DisplayName.empty() ? style.InternalName : style.DisplayName;
    const std::u16string_view shown = std::u16string_view(name).substr(0, 253);
    // The length leaves out the closing zero word that is written after the name.
    Put16(e, static_cast<uint32_t>(shown.size()));
    PutUtf16(e, shown);
    Put16(e, 0);
    // The entry's parity counts from its length word, which is even.
    if (!charStyle) {
      TCharFormat unusedChar;
      // The block holds only what differs from the based-on style: the whole chain is laid out in
      // full, the base's chain in baseFormat, and equal values are removed.
      TParFormat full, baseFormat = WriterBaseParFormat(true);
      ApplyStyleChain(style, &unusedChar, &full, 0);
      if (styles.IsValidIndex(style.BasedOn)) ApplyStyleChain(*styles.Style(style.BasedOn), nullptr, &baseFormat, 0);
      ParFormatRemoveEqual(full, baseFormat);
      // Set after the removal, which could have dropped them: the style's own index, and the list
      // as the style itself states it rather than as its chain does.
      ParFormatSetProp(full, ppStyle, index);
      ParFormatCopyProp(full, style.ParFormat, ppList);
      std::string papx;
      // GroupStyle names the style being encoded only during the call; the caller's value is put
      // back.
      const int32_t group = c.GroupStyle;
      c.GroupStyle = index;
      EncodeParSprms(c, full, papx, true);
      c.GroupStyle = group;
      // The length word of a block must start at an even offset; upx in ReadStyleSheet rounds its
      // position up in the same way.
      PadToEven(e, 0);
      Put16(e, static_cast<uint32_t>(papx.size()));
      e += papx;
    }
    // A character style is written with its own format as it stands; a paragraph style again as
    // the difference from its base.
    TCharFormat chars = style.CharFormat;
    if (!charStyle) {
      TCharFormat baseChar = WriterBaseCharFormat();
      ApplyStyleChain(style, &chars, nullptr, 0);
      if (styles.IsValidIndex(style.BasedOn)) ApplyStyleChain(*styles.Style(style.BasedOn), &baseChar, nullptr, 0);
      CharFormatRemoveEqual(chars, baseChar);
    }
    std::string chpx;
    EncodeCharSprms(c, chars, chpx);
    PadToEven(e, 0);
    Put16(e, static_cast<uint32_t>(chpx.size()));
    e += chpx;
    PadToEven(e, 0);
    // The total is known only after the last padding. The offset was kept rather than a pointer,
    // because the string may have moved as it grew.
    Set16(reinterpret_cast<uint8_t*>(e.data()) + bchUpe, static_cast<uint32_t>(e.size()));
    Put16(t, static_cast<uint32_t>(e.size()));
    t += e;
  }
  c.SetPair(fpStshf, start, static_cast<uint32_t>(t.size()) - start);
}

// Writes the definitions, their levels, one override for each list and a table of empty names.
// Without lists it sets none of these pairs.
void WriteLists(TWordWriteContext& c) {
  if (c.Lists.empty()) return;
  std::string& t = c.Table;
  const uint32_t start = static_cast<uint32_t>(t.size());
  Put16(t, static_cast<uint32_t>(c.Lists.size()));
  for (size_t n = 0; n < c.Lists.size(); ++n) {
    // The identity is made from the position: the first list is 0x10000. The override table below
    // repeats the formula, which ties each override to its definition.
    Put32(t, static_cast<uint32_t>(n + 1 + 0xFFFF));
    Put32(t, 0);
    // No level is linked to a paragraph style; 0x0FFF stands for none. A definition takes 28
    // bytes, so two lists give a pair of 58.
    for (int i = 0; i < 9; ++i) Put16(t, 0x0FFF);
    Put8(t, c.Lists[n]->IsSimple() ? 1 : 0);
    Put8(t, 0);
  }
  // The pair covers the definitions; their levels follow them.
  c.SetPair(fpPlfLst, start, static_cast<uint32_t>(t.size()) - start);
  const int32_t group = c.GroupStyle;
  c.GroupStyle = -1;
  for (const TAutoList* list : c.Lists) {
    // Must agree with the simple flag written in the definition, since a reader takes from that
    // flag how many levels to expect.
    const int levels = list->IsSimple() ? 1 : ListLevelCount;
    for (int l = 0; l < levels; ++l) {
      const TListLevel& level = list->Levels[l];
      // The paragraph block: the level's format, its tab stops as a change.
      TParFormat pf = level.ParFormat;
      // Read before the property is cleared, as the stops are written by hand below.
      const int32_t tabs = ParFormatGetProp(pf, ppTabTable);
      ParFormatClearProp(pf, ppTabTable);
      ParFormatClearProp(pf, ppStyle);
      std::string papx;
      EncodeParSprms(c, pf, papx, false);
      if (tabs != UndefinedProp && tabs > 0) {
        const TTabTable& table = GetTabManager().Get(tabs);
        // The operand's size is a single byte: 84 stops need 2 + 3 * 84 = 254, and 85 would need
        // 257.
        const int count = std::min(table.Count(), 84);
        Put16(papx, 0xC615);
        Put8(papx, static_cast<uint32_t>(2 + 3 * count));
        // No stops are deleted. The added ones follow, first all positions at two bytes each, then
        // one byte each for alignment and leader.
        Put8(papx, 0);
        Put8(papx, static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i) Put16(papx, static_cast<uint32_t>(TabStopPos(table.Stop(i))));
        for (int i = 0; i < count; ++i)
          Put8(papx, static_cast<uint32_t>(TabStopAlign(table.Stop(i)) | TabStopLeader(table.Stop(i)) << 3));
      }
      // The map is keyed by the level's address inside the list, so level has to stay a reference;
      // a copy would not be found.
      const auto bullet = c.PictureBulletNumbers.find(&level);
      const bool picture = bullet != c.PictureBulletNumbers.end();
      // A picture bullet of a fixed size: the label's font size is that
      // size and the picture does not follow the text (no auto size).
      const bool fixed = picture && level.PictureSize != VariablePictureSize;
      TCharFormat labelChar = level.CharFormat;
      if (fixed) labelChar[cpSize] = level.PictureSize;
      std::string chpx;
      EncodeCharSprms(c, labelChar, chpx);
      Put16(chpx, 0x6887);
      Put32(chpx, picture ? static_cast<uint32_t>(bullet->second) : 0);  // picture-bullet number
      Put16(chpx, 0x4888);
      Put16(chpx, picture ? (fixed ? 3 : 1) : 0);  // picture bullet, no auto size
      // The lengths of both blocks are written as single bytes, so neither may exceed 255.
      papx.resize(std::min<size_t>(papx.size(), 255));
      chpx.resize(std::min<size_t>(chpx.size(), 255));
      Put32(t, static_cast<uint32_t>(level.StartNumber));
      Put8(t, static_cast<uint32_t>(level.NumberType));
      Put8(t, static_cast<uint32_t>((level.Alignment & 3) | (level.Legal ? 4 : 0) | (level.NoRestart ? 8 : 0)));
      // Where each level's number stands in the level text (1-based).
      uint8_t places[9] = {};
      int filled = 0;
      // The characters 0 to 8 in the level text stand for the numbers of the levels. A text of
      // character 0, a period, character 1 and a period gives the places 1 and 3, then zeros.
      for (int code = 0; code < 9; ++code) {
        const size_t at = level.LevelText.find(static_cast<char16_t>(code));
        if (at != std::u16string::npos && at < 255) places[filled++] = static_cast<uint8_t>(at + 1);
      }
      for (const uint8_t p : places) Put8(t, p);
      Put8(t, level.Follow);
      for (int i = 0; i < 8; ++i) Put8(t, 0);
      // The character block's length comes first, although the paragraph block's data does.
      Put8(t, static_cast<uint32_t>(chpx.size()));
      Put8(t, static_cast<uint32_t>(papx.size()));
      Put16(t, 0);
      t += papx;
      t += chpx;
      const std::u16string_view text = std::u16string_view(level.LevelText).substr(0, 255);
      Put16(t, static_cast<uint32_t>(text.size()));
      PutUtf16(t, text);
    }
  }
  c.GroupStyle = group;

  const uint32_t lfo = static_cast<uint32_t>(t.size());
  Put32(t, static_cast<uint32_t>(c.Lists.size()));
  // Overrides follow the order of c.Lists, so the number from NumberLists is also the 1-based
  // place here. The zeros after the identity mean that no level is overridden.
  for (size_t n = 0; n < c.Lists.size(); ++n) {
    Put32(t, static_cast<uint32_t>(n + 1 + 0xFFFF));
    for (int i = 0; i < 3; ++i) Put32(t, 0);
  }
  for (size_t n = 0; n < c.Lists.size(); ++n) Put32(t, 0xFFFFFFFF);
  c.SetPair(fpPlfLfo, lfo, static_cast<uint32_t>(t.size()) - lfo);

  const uint32_t names = static_cast<uint32_t>(t.size());
  // 0xFFFF marks a string table of 16-bit characters, as ReadWordSttb tests it. A count, the extra
  // size of 0 and one empty string for each list follow.
  Put16(t, 0xFFFF);
  Put16(t, static_cast<uint32_t>(c.Lists.size()));
  Put16(t, 0);
  for (size_t n = 0; n < c.Lists.size(); ++n) Put16(t, 0);
  c.SetPair(fpSttbListNames, names, static_cast<uint32_t>(t.size()) - names);
}

void WriteFontTable(TWordWriteContext& c) {
  std::string& t = c.Table;
  const uint32_t start = static_cast<uint32_t>(t.size());
  Put16(t, static_cast<uint32_t>(c.FontOrder.size()));
  Put16(t, 0);
  for (const int32_t handle : c.FontOrder) {
    // A handle that no longer resolves still gets an entry, under Times New Roman. Skipping it
    // would shift the numbers of the fonts behind it.
    const TRegFont* font = RegFontFromHandle(handle);
    const std::u16string name = font ? font->Name.substr(0, 100) : std::u16string(u"Times New Roman");
    std::string ffn(40, '\0');
    // The entry's size without this byte: 40 fixed bytes, the name and its zero word, less one.
    // Symbol gives 6 * 2 + 41 = 53, and the limit of 100 characters gives 241, which still fits a
    // byte.
    ffn[0] = static_cast<char>(name.size() * 2 + 41);
    ffn[4] = static_cast<char>(font ? font->CharSet : 0);
    PutUtf16(ffn, name);
    Put16(ffn, 0);
    t += ffn;
  }
  c.SetPair(fpSttbfFfn, start, static_cast<uint32_t>(t.size()) - start);
}

}  // namespace wordwrite
