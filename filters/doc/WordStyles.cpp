// The Word binary reader's tables of the whole document: the document
// properties (DOP), the summary information, the font table and the style
// sheet.
#include <algorithm>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "filters/doc/WordDates.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordReaderState.h"
#include "foundation/core/Constant.h"
#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"

namespace word {

namespace {

// Note numbering restart and position of a section's note settings.
void SetNoteSettings(TNoteSettings& n, int32_t restart, int32_t start, int32_t position) {
  // Restart takes two bits in the file but has three meanings, so 3 becomes 2. A start of 0
  // becomes 1, and a negative position leaves the present one.
  n.Restart = static_cast<uint8_t>(std::clamp(restart, 0, 2));
  n.StartNumber = std::clamp(start, 1, 16383);
  if (position >= 0) n.Position = static_cast<uint8_t>(std::clamp(position, 0, 3));
}

// Cuts a text at its first zero character.
std::u16string CutAtZero(std::u16string s) {
  const size_t zero = s.find(u'\0');
  if (zero != std::u16string::npos) s.resize(zero);
  return s;
}

}  // namespace

// Takes the document-wide settings from fixed offsets and puts the page and note settings into the
// first section. Without a DOP everything keeps its value.
void TReader::ReadDop() {
  if (FFib.Dop.Lcb == 0) return;
  // Older files have a shorter DOP. The zero-filled buffer lets every offset below be read, the
  // last ending at byte 496, and a field the file lacks reads as 0.
  std::string dop(500, '\0');
  const std::string_view bytes = TableBytes({FFib.Dop.Fc, std::min<uint32_t>(FFib.Dop.Lcb, 500)}, false);
  dop.replace(0, bytes.size(), bytes);
  TDoc& doc = FContext.Doc;
  TSection& first = *DocSections(doc).GetSection(0);
  const auto* p = reinterpret_cast<const uint8_t*>(dop.data());
  first.PageParams.OddEvenHeaders = p[0] & 1;
  FDopHeaderFlags = p[1];
  first.PageParams.MirrorMargins = (p[6] >> 5) & 1;
  // Two bits of restart rule lie below fourteen bits of start number: the value 5 means rule 1 and
  // start 1.
  const uint16_t ftn = Get16(p + 2);
  SetNoteSettings(first.Footnotes, ftn & 3, ftn >> 2, (p[0] >> 5) & 3);
  const uint16_t edn = Get16(p + 0x34);
  SetNoteSettings(first.Endnotes, edn & 3, edn >> 2, Get16(p + 0x36) & 3);
  FContext.Settings.HyphenateCaps = (p[5] >> 3) & 1;
  FContext.Settings.HyphenateAuto = (p[5] >> 4) & 1;
  // Zero means that the file gives no interval, and the default one stays.
  if (const int16_t tab = static_cast<int16_t>(Get16(p + 0x0A)); tab != 0) DocFormats(doc).SetDefaultTabInterval(tab);
  FContext.Settings.HyphenationZone = Get16(p + 0x0E);
  FContext.Settings.HyphenateConsecutive = Get16(p + 0x10);
  if (const uint16_t lang = Get16(p + 0x12); lang != 0) FContext.Settings.DefaultLanguage = NormalizeLanguageId(lang);
  DocFiles(doc).CreationTime = DttmToDateTime(Get32(p + 0x14));
  DocFiles(doc).LastSaveTime = DttmToDateTime(Get32(p + 0x18));
  // Limited before the cast, as a larger count would turn negative.
  FContext.Settings.Words = static_cast<int32_t>(std::min<uint32_t>(Get32(p + 0x26), INT32_MAX));
  FContext.Settings.Chars = static_cast<int32_t>(std::min<uint32_t>(Get32(p + 0x2A), INT32_MAX));
  FContext.Settings.Pages = Get16(p + 0x2E);
  const uint16_t view = Get16(p + 0x52);
  // Zoom is in bits 3 to 11 and the fit mode in bits 12 and 13. The word 0x2320 gives a zoom of
  // 100 and a fit to the page width.
  const int32_t zoom = (view >> 3) & 0x1FF;
  DocZoom(doc).Zoom = zoom >= MinZoom && zoom <= MaxZoom ? zoom : 100;
  static constexpr uint8_t fits[4] = {zfNone, zfWholePage, zfPageWidth, zfTextWidth};
  DocView(doc).FitMode = fits[(view >> 12) & 3];
  if (FFib.Word97) {
    FContext.Settings.CharsWithSpaces = static_cast<int32_t>(std::min<uint32_t>(Get32(p + 0x1AA), INT32_MAX));
    first.Footnotes.NumberFormat = WordNfcToNoteNumberFormat(static_cast<int16_t>(Get16(p + 0x1EC)));
    first.Endnotes.NumberFormat = WordNfcToNoteNumberFormat(static_cast<int16_t>(Get16(p + 0x1EE)));
  } else {
    // Older files pack both number formats into the word whose two low bits gave the endnote
    // position: footnotes in bits 2 to 5, endnotes in bits 6 to 9.
    const uint16_t v = Get16(p + 0x36);
    first.Footnotes.NumberFormat = WordNfcToNoteNumberFormat(v >> 2 & 0xF);
    first.Endnotes.NumberFormat = WordNfcToNoteNumberFormat(v >> 6 & 0xF);
  }
}

// Reads both layouts of a string table: 16-bit characters, or bytes in code page 1252. Data that
// breaks off ends the reading without an error for the caller.
std::vector<std::u16string> ReadWordSttb(std::string_view t, bool word97) {
  std::vector<std::u16string> strings;
  if (t.size() < 2) return strings;
  TBoundedReader in(t);
  try {
    // A first word of 0xFFFF is a marker, not a count; the count follows it.
    if (word97 && Get16(t, 0) == 0xFFFF) {
      in.Skip(2);
      const uint16_t count = in.U16LE();
      const uint16_t extra = in.U16LE();
      for (uint16_t i = 0; i < count && !in.AtEnd(); ++i) {
        const uint16_t n = in.U16LE();
        std::u16string s(in.CheckCount(n, 2), u'\0');
        for (char16_t& c : s) c = static_cast<char16_t>(in.U16LE());
        // Limited to the bytes left, so that a table ending within the extra data does not throw
        // before its last string is stored.
        in.Skip(std::min<size_t>(extra, in.Left()));
        strings.push_back(CutAtZero(s));
      }
    } else {
      const uint16_t count = in.U16LE();
      const uint16_t extra = word97 ? in.U16LE() : 0;
      // Stops at the count or at the end of the data, whichever comes first.
      for (uint16_t i = 0; i < count && !in.AtEnd(); ++i) {
        const uint8_t n = in.U8();
        strings.push_back(CutAtZero(CodePageToUtf16(in.String(n), 1252)));
        in.Skip(std::min<size_t>(extra, in.Left()));
      }
    }
  } catch (const EBadInput&) {
    // The strings read so far are kept.
  }
  return strings;
}

// Sources are applied from the weakest to the strongest: the associated strings, then the summary
// stream of Word 97 files. An empty text never erases an earlier one.
void TReader::ReadDocProperties() {
  TDoc& doc = FContext.Doc;
  TDocProps& props = DocInfo(doc).Properties;
  // A text the file gives replaces what an earlier source gave.
  const auto keep = [](std::u16string& target, const std::u16string& text) {
    if (!text.empty()) target = text;
  };
  const std::string_view t = TableBytes(FFib.SttbfAssoc, false);
  if (t.size() >= 2) {
    const std::vector<std::u16string> strings = ReadWordSttb(t, FFib.Word97);
    // A table that is too short yields an empty text, which keep ignores.
    auto at = [&](size_t i) { return i < strings.size() ? strings[i] : std::u16string(); };
    keep(props.Title, at(2));
    keep(props.Subject, at(3));
    keep(props.Keywords, at(4));
    keep(props.Comments, at(5));
    keep(props.Author, at(6));
    keep(props.Auto.LastSavedBy, at(7));
  }
  if (FFib.Word97) {
    TWordSummaryInfo info;
    if (FStorage.ReadSummary(info)) {
      keep(props.Title, Utf8ToUtf16(info.Title));
      keep(props.Subject, Utf8ToUtf16(info.Subject));
      keep(props.Author, Utf8ToUtf16(info.Author));
      keep(props.Keywords, Utf8ToUtf16(info.Keywords));
      keep(props.Comments, Utf8ToUtf16(info.Comments));
      keep(props.Auto.LastSavedBy, Utf8ToUtf16(info.LastSavedBy));
      keep(props.Category, Utf8ToUtf16(info.Category));
      keep(props.Manager, Utf8ToUtf16(info.Manager));
      keep(props.Company, Utf8ToUtf16(info.Company));
      // A negative number means that the summary has none, so the value already set stays.
      if (info.Pages >= 0) FContext.Settings.Pages = info.Pages;
      if (info.Words >= 0) FContext.Settings.Words = info.Words;
      if (info.Chars >= 0) FContext.Settings.Chars = info.Chars;
      if (info.Revision >= 0) {
        FContext.Settings.Version = info.Revision;
        props.Auto.Revision = info.Revision;
      }
    }
  }
  // Copied last, so that the file information gets the outcome of both sources.
  keep(DocFiles(doc).Author, props.Author);
  keep(DocFiles(doc).LastSavedBy, props.Auto.LastSavedBy);
}

// Fills FFonts in file order, since a font is referred to by its position. Entries without a name
// or without a registered font are therefore kept as well.
void TReader::ReadFonts() {
  FFonts.clear();
  const std::string_view t = TableBytes(FFib.SttbfFfn, false);
  if (t.size() < 4) return;
  // Word 97 files start with the number of entries and a second word. Older ones start with the
  // table's size in bytes, so there the end offset limits the loop instead of a count.
  const size_t count = FFib.Word97 ? Get16(t, 0) : SIZE_MAX;
  size_t at = FFib.Word97 ? 4 : 2;
  const size_t end = FFib.Word97 ? t.size() : std::min<size_t>(t.size(), Get16(t, 0));
  while (FFonts.size() < count && at < end) {
    // The size byte does not count itself. The result is at least 1, so the loop always advances.
    const size_t size = static_cast<uint8_t>(t[at]) + 1u;
    if (size > end - at) break;
    const std::string_view ffn = t.substr(at, size);
    at += size;
    TFontEntry entry;
    entry.Charset = ffn.size() > 4 ? static_cast<uint8_t>(ffn[4]) : 0;
    const size_t alt = ffn.size() > 5 ? static_cast<uint8_t>(ffn[5]) : 0;
    std::u16string all;
    if (FFib.Word97) {
      // 77 is the Macintosh charset of Windows; such a font is looked up with charset 0.
      if (entry.Charset == 77) entry.Charset = 0;
      // The name starts behind 40 fixed bytes, the layout WriteFontTable writes. The condition
      // leaves out an odd last byte.
      for (size_t i = 40; i + 1 < ffn.size(); i += 2) all += static_cast<char16_t>(Get16(ffn, i));
    } else if (ffn.size() > 6) {
      all = CodePageToUtf16(ffn.substr(6), 1252);
    }
    std::u16string name = CutAtZero(all);
    // The offset counts characters from the start of the whole text, so all must still hold its
    // zeros. With Arial, a zero and Helvetica, an offset of 6 finds Helvetica.
    std::u16string altName = alt > 0 && alt < all.size() ? CutAtZero(all.substr(alt)) : std::u16string();
    // The alternative name stands in for a main name the system lacks.
    if (!altName.empty() && FontManager() && !FontManager()->InRenderNames(name)) name = altName;
    entry.Name = name;
    TRegFont* font = name.empty() ? nullptr : FindFontByName(name, entry.Charset);
    // An unknown font takes whatever FDefaultChar holds at the time of this call.
    entry.Handle = font ? font->Handle : FDefaultChar[cpFont];
    FFonts.push_back(entry);
  }
}

// Turns paragraph styles into styles of the document and keeps character styles as resolved
// formats in FCharStyles. ReadFonts has to run first: with FFonts empty, a style without a base
// does not get the sheet's default font.
void TReader::ReadStyleSheet() {
  const std::string_view t = TableBytes(FFib.Stshf, false);
  // Set before the size check, so that a file without a usable style sheet has these defaults too.
  FDefaultChar = FContext.DefaultCharFormat;
  FDefaultChar[cpSize] = 20;
  FDefaultChar[cpLanguage] = NormalizeLanguageId(FFib.Lid);
  if (t.size() < 4) return;
  TDoc& doc = FContext.Doc;
  TStyleList& styles = *DocFormats(doc).Styles;
  const uint16_t cbStshi = Get16(t, 0);
  const std::string_view stshi = t.substr(2, std::min<size_t>(cbStshi, t.size() - 2));
  const uint16_t cstd = Get16(stshi, 0);
  // At least 4, because the kind and the base are read from offset 2. Entries shorter than this
  // count as empty.
  const uint16_t cbBase = std::max<uint16_t>(Get16(stshi, 2), 4);
  const uint16_t defaultFtc = Get16(stshi, 12);
  // The STDs, by istd (empty for an empty slot).
  std::vector<std::string_view> stds;
  size_t at = 2 + size_t(cbStshi);
  // Empty entries are stored too, as the position is the style number. An entry that runs past the
  // data ends the list, so count may be lower than cstd.
  for (size_t i = 0; i < cstd && at + 2 <= t.size(); ++i) {
    const size_t size = Get16(t, at);
    at += 2;
    if (size > t.size() - at) break;
    stds.push_back(t.substr(at, size));
    at += size;
  }
  const size_t count = stds.size();
  FIstdToStyle.assign(count, -1);
  FIstdIsCharStyle.assign(count, 0);
  std::vector<TCharFormat> rawChar(count);
  for (auto& f : rawChar) CharFormatClear(f);
  // Kind of an entry: 1 paragraph, 2 character, 0 for one that is empty or too short.
  auto sgc = [&](size_t i) { return stds[i].size() >= cbBase ? Get16(stds[i], 2) & 0xF : 0; };
  // First pass: a style for every paragraph style.
  for (size_t i = 0; i < count; ++i) {
    if (sgc(i) == 1) {
      TStyle* style = styles.NewStyle();
      const uint16_t sti = Get16(stds[i], 0) & 0xFFF;
      // 4094 marks a user style. Identities above 90 are treated alike and become -1.
      style->BuiltInId = sti != 4094 && sti <= 90 ? sti : -1;
      style->WordStyleNumber = static_cast<int32_t>(i);
      FIstdToStyle[i] = styles.Append(style);
    } else if (sgc(i) == 2) {
      FIstdIsCharStyle[i] = 1;
    }
  }
  // Returns the format block at pos and moves pos behind it. From 27 it rounds up to 28, finds the
  // length there and the data at 30; a length of 8 leaves pos at 38. A missing block comes back
  // empty, and an overlong one is cut at the entry's end.
  auto upx = [&](std::string_view std, size_t& pos) -> std::string_view {
    pos = (pos + 1) & ~size_t(1);
    if (pos + 2 > std.size()) return {};
    const size_t n = std::min<size_t>(Get16(std, pos), std.size() - pos - 2);
    const std::string_view data = std.substr(pos + 2, n);
    pos += 2 + n;
    return data;
  };
  // Second pass (twice for paragraph styles: tab changes start from the
  // based-on style's table).
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < count; ++i) {
      const std::string_view std = stds[i];
      // Character styles need no second round: their formats are read here without the base, which
      // is applied further below.
      if (std.size() < cbBase || (sgc(i) != 1 && sgc(i) != 2) || (round == 1 && sgc(i) == 2)) continue;
      const uint16_t base = Get16(std, 2) >> 4, next = Get16(std, 4) >> 4;
      size_t pos = cbBase;
      std::u16string name;
      if (FFib.Word97) {
        // The name is a length word, the characters and a zero word, all of which pos must pass to
        // reach the format blocks.
        const size_t n = Get16(std, pos);
        pos += 2;
        for (size_t k = 0; k < n && pos + 2 <= std.size(); ++k, pos += 2)
          name += static_cast<char16_t>(Get16(std, pos));
        pos += 2;
      } else if (pos < std.size()) {
        const size_t n = static_cast<uint8_t>(std[pos]);
        name = CodePageToUtf16(std.substr(pos + 1, std::min(n, std.size() - pos - 1)), 1252);
        // Passes the length byte, the name and its closing zero.
        pos += 1 + n + 1;
      }
      name = CutAtZero(name);
      // What follows a comma is aliases, so a name like Body,b becomes Body. A name that begins
      // with a comma is kept whole.
      const size_t comma = name.find(u',');
      if (comma != std::u16string::npos && comma > 0) name.resize(comma);
      if (sgc(i) == 1) {
        TStyle& style = *styles.Style(FIstdToStyle[i]);
        const int32_t index = FIstdToStyle[i];
        // A base that is out of range, is not a paragraph style or is the style itself becomes no
        // base.
        style.BasedOn = base < count && FIstdToStyle[base] >= 0 && base != i ? FIstdToStyle[base] : NoStyle;
        // Without a usable next style the style follows itself, the same rule WriteStyleSheet
        // writes by.
        style.Next = next < count && FIstdToStyle[next] >= 0 ? FIstdToStyle[next] : index;
        // A built-in style gets its standard name, whatever name the file has for it.
        style.InternalName = style.BuiltInId >= 0 ? Utf8ToUtf16(BuiltinStyleName(style.BuiltInId)) : name;
        style.DisplayName = style.InternalName;
        // The paragraph block comes before the character block, and upx moves pos, so the two
        // calls cannot be swapped. The block's first two bytes are skipped, and a block too short
        // to have them leaves a reset format.
        const std::string_view papx = upx(std, pos);
        TParState state;
        if (papx.size() >= 2)
          ApplyPapx(reinterpret_cast<const uint8_t*>(papx.data()) + 2, papx.size() - 2, state, true, style.BasedOn);
        else
          state.Reset();
        style.ParFormat = state.Format;
        ParFormatSetProp(style.ParFormat, ppStyle, index);
        const std::string_view chpx = upx(std, pos);
        TCharState chars;
        chars.Reset();
        ApplyChpx(reinterpret_cast<const uint8_t*>(chpx.data()), chpx.size(), chars);
        style.CharFormat = chars.Format;
        for (int32_t& v : style.CharFormat.Props)
          if (v == 128) v = UndefinedProp;
        // A style without a base has nothing to inherit a size or font from, so both are filled in
        // here.
        if (style.BasedOn == NoStyle) {
          if (style.CharFormat[cpSize] == UndefinedProp) style.CharFormat[cpSize] = 20;
          if (style.CharFormat[cpFont] == UndefinedProp && defaultFtc < FFonts.size())
            style.CharFormat[cpFont] = FFonts[defaultFtc].Handle;
        }
      } else {
        const std::string_view chpx = upx(std, pos);
        TCharState chars;
        chars.Reset();
        ApplyChpx(reinterpret_cast<const uint8_t*>(chpx.data()), chpx.size(), chars);
        // Kept as read and without the base, which may stand later in the sheet; the chains are
        // resolved once all entries are read.
        rawChar[i] = chars.Format;
      }
    }
  }
  // Character styles: each with its whole chain of based-on styles.
  FCharStyles.assign(count, TCharFormat{});
  // Entries that are not character styles keep a cleared format, so FCharStyles can be indexed by
  // any style number of the sheet.
  for (size_t i = 0; i < count; ++i) {
    CharFormatClear(FCharStyles[i]);
    if (!FIstdIsCharStyle[i]) continue;
    std::vector<size_t> chain{i};
    // The chain ends at a base that is out of range or not a character style.
    for (size_t b = Get16(stds[i], 2) >> 4; b < count && FIstdIsCharStyle[b] && chain.size() <= count;
         b = Get16(stds[b], 2) >> 4) {
      // A loop of bases ends here: if 5 is based on 7 and 7 on 5, the chain of 5 is 5 and 7.
      if (std::find(chain.begin(), chain.end(), b) != chain.end()) break;
      chain.push_back(b);
    }
    TCharFormat f;
    CharFormatClear(f);
    // Runs from the root of the chain to the style itself, so that a nearer style overrides a more
    // distant one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      for (int n = 0; n < CharPropCount; ++n) {
        const int32_t v = rawChar[*it][n];
        if (v == UndefinedProp || v == 128) continue;
        f[n] = v == 129 ? (f[n] == 1 ? 0 : 1) : v;
      }
    FCharStyles[i] = f;
    // The note reference styles (built-in 38 and 42); the text carries
    // their formats as they are.
    const uint16_t sti = Get16(stds[i], 0) & 0xFFF;
    if (sti == 38 || sti == 42)
      RecordNoteReferenceStyle(FContext, Utf8ToUtf16(BuiltinStyleName(sti)), TReaderContext::NoCharStyleId, f);
  }
  // Comes after both rounds, when the bases, formats and names of all paragraph styles are in
  // place.
  FixStyleInheritance(styles, FContext.DefaultCharFormat, FContext.DefaultParFormat);
  GetStyleManager().LocalizeStyleNames(styles);
}

}  // namespace word
