// TDoc: counting what a document holds, the statistics report, the editing
// time and the dominant language.
#include "document/editing/statistics/DocStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/files/FileUtils.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsBlobs.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/DateTime.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

// The sound of the statistics report.
constexpr uint32_t kStatisticsSound = 2160;
// Editing time: a pause longer than this counts as one second.
constexpr double kLongestPause = 30000, kPauseCredit = 1000;

// The counted part of paragraph p of a range: its first paragraph from the
// start offset, its last up to the end offset.
void CountedPart(const TTextRange& r, int32_t p, int32_t length, int32_t& from, int32_t& to) {
  // A range from paragraph 2, offset 5, to paragraph 4, offset 3, counts 5 to the end in paragraph
  // 2, all of paragraph 3 and 0 to 3 in paragraph 4. The end is exclusive, and only it is held to
  // the paragraph's length.
  from = p == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
  to = p == r.End.Pos.Par ? std::min(r.End.Pos.Offset, length) : length;
}

// The line of a paragraph that holds a character (the last line for an
// offset past the end); -1 while the paragraph has no lines.
int32_t LineOfChar(TPar& par, int32_t offset) {
  if (!(par.Flags & pfLaidOut) || !par.Lines || par.GetLineCount() == 0) return -1;
  // In an empty paragraph the inner minimum gives -1, which the outer maximum lifts to 0, so the
  // search gets offset 0.
  return par.FindLineOfChar(std::max(0, std::min(offset, par.CharCount - 1)), LineNotLocated, false);
}

// A date and time in the locale's short date and its time.
std::string FormatReportDate(double value) {
  TCalendarTime t;
  int32_t ms = 0;
  DecodeDate(value, t.Year, t.Month, t.Day);
  DecodeTime(value, t.Hour, t.Minute, t.Second, ms);
  return FormatDateTimePicture("", "ddddd ttttt", t);
}

bool HasLetter(const char16_t* text, int32_t from, int32_t to) {
  // A sentence made up of digits and signs alone has no letter and so does not count as a
  // sentence.
  for (int32_t i = from; i < to; ++i)
    if (text[i] >= 32 && IsCharAlphaW(text[i])) return true;
  return false;
}

// The note references whose marks stand in the counted part of a
// paragraph: kind 0 footnotes, 1 endnotes.
void CountNoteReferences(const TPar& par, int32_t from, int32_t to, int32_t counts[2]) {
  // The stored bytes mix characters with inline codes, while from and to are character offsets.
  // The walk therefore keeps its own character count; object codes take a character's place and
  // raise it, other codes do not.
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  for (int32_t chars = 0; p < end; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) {
      ++chars;
      continue;
    }
    const uint8_t code = CodeAt(p);
    if (IsObjectCode(code)) {
      ++chars;
      continue;
    }
    // At a field start, chars is the offset of the character that follows. With from 3 and to 8, a
    // reference met at 3 counts and one met at 8 does not.
    if (code != icFieldStart || chars < from || chars >= to) continue;
    // The handle may lead to no field, and a field may have no linked note; both are passed over.
    // Any note class other than 1 counts as a footnote.
    const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    if (f && f->Kind == fkNoteReference && f->Link) ++counts[f->Link->NoteClass == 1 ? 1 : 0];
  }
}

// The language of a paragraph's first character: the codes before it over
// the default format.
int32_t FirstCharLanguage(const TPar& par) {
  int32_t language = GetDefaultCharFormat()[cpLanguage];
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  // An object code ends the loop because it is itself the first character. If several language
  // codes come before it, the last one wins.
  for (; p < end && IsCodeAt(p) && !IsObjectCode(CodeAt(p)); p += InlineCodeSize)
    if (CodeAt(p) == cpLanguage) language = CodeValueAt(p);
  return language;
}

}  // namespace

// Gathers the ranges to count, then walks their paragraphs one by one. The quick mode leaves
// pages, paragraphs, lines, sentences and tables at zero and counts words by delimiters; the
// reduced mode still counts pages and uses the full word search, but leaves out the other four.
void TDocInfo::CountStatistics(bool showProgress, TDocStatistics& s) {
  TDoc& doc = Doc();
  const bool quick = Mode(mfQuickCount);
  const bool reduced = quick || Mode(mfReducedCount);
  TDocViewService& view = GetDocViewService();
  // This comes before the page and line lookups below because they depend on layout: a paragraph
  // that is not laid out adds no lines.
  if (!quick) view.PaginateToEnd(doc);
  std::memset(&s, 0, sizeof s);

  std::vector<TTextRange> ranges;
  if (DocSelection(doc).HasSelection()) {
    for (int i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  } else {
    // Without a selection, one range runs from the first paragraph to the end of the last endnote
    // paragraph, so the notes are counted with the main text.
    const int32_t last = std::max(0, GetStoryEnd(stEndnotes));
    TTextRange r;
    MakeRange(r, 0, 0, last, GetParLength(last));
    ranges.push_back(r);
  }
  TMainWindowService& window = GetMainWindowService();
  if (showProgress) window.BeginProgress(ParCount(), Txt(txtPreparingStatistics));

  // Sets keep a page or table that several ranges or cells share from counting twice. Fragments on
  // pages 2 to 4 and 4 to 5 give four pages, not five.
  std::set<int32_t> pages;
  std::set<int32_t> tables;
  int32_t notes[2] = {0, 0};
  for (const TTextRange& r : ranges) {
    if (!quick) {
      const int32_t first = view.PageOfPos(doc, r.Start.Pos), last = view.PageOfPos(doc, r.End.Pos);
      if (first >= 0 && last >= first)
        for (int32_t page = first; page <= last; ++page) pages.insert(page);
    }
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < ParCount(); ++p) {
      if (showProgress) window.SetProgress(p);
      // These paragraphs are skipped before anything is counted, so they add no paragraph, line,
      // character or note.
      if (DocTables(doc).IsRowEndPar(p) || DocTables(doc).IsMergedCellContinuation(p)) continue;
      TPar& par = *GetPar(p);
      int32_t from, to;
      CountedPart(r, p, par.CharCount, from, to);
      if (!reduced) {
        ++s.Paragraphs;
        const int32_t firstLine = LineOfChar(par, from), lastLine = LineOfChar(par, std::max(from, to - 1));
        if (firstLine >= 0 && lastLine >= firstLine) s.Lines += lastLine - firstLine + 1;
        if (DocTables(doc).IsTablePar(p)) tables.insert(DocTables(doc).GetTableStartPar(p));
      }
      CountNoteReferences(par, from, to, notes);
      // Characters.
      {
        TParText text(par);
        for (int32_t i = from; i < to; ++i) {
          const char16_t c = text.Text[i];
          // Shapes are counted before the test for low character codes, so that test cannot take
          // them out of the picture count.
          if (c == chShape) ++s.Pictures;
          // Control characters below 32 are no text. The non-breaking space and hyphen are named
          // here so that they count whatever their codes are.
          if (c != chNonBreakingSpace && c != chNonBreakingHyphen && c < 32) continue;
          ++s.CharsWithSpaces;
          if (!SpaceChars.Contains(c)) ++s.CharsWithoutSpaces;
        }
        if (quick) {
          // Words counted directly: runs of characters between delimiters.
          bool inWord = false;
          // A word is counted at its first character after a delimiter. As each part starts
          // outside a word, a part that begins in the middle of one counts the rest as a word.
          for (int32_t i = from; i < to; ++i) {
            const bool delimiter = IsWordDelimiter(text.Text[i]) != 0;
            if (!delimiter && !inWord) ++s.Words;
            inWord = !delimiter;
          }
        }
      }
      if (!quick) {
        // Word runs that begin before the end of the counted part.
        int32_t at = from;
        // Each turn counts the word at the current offset and then jumps to the next word start. A
        // word that began before the counted part still counts if it reaches past the offset, but
        // one that starts at or after the end does not.
        while (at < to) {
          TTextRun word;
          DocText(doc).GetWordAt(MakePos(p, at), word);
          int32_t next = at + 1;
          if (word.Length > 0 && word.Start.Pos.Par == p && word.Start.Pos.Offset < to) {
            if (word.Start.Pos.Offset + word.Length > at) ++s.Words;
            next = std::max(next, word.Start.Pos.Offset + word.Length);
          }
          TTextPos start;
          // The search starts from the last character of the word just handled: a word at 4 with
          // length 3 gives next 7 and a search from 6.
          DocText(doc).GetNextWordStart(MakePos(p, next - 1 < at ? at : next - 1), start);
          // A start in another paragraph ends the walk, and so does one that does not move
          // forward; without the second test the loop could run forever.
          if (start.Par != p || start.Offset <= at) break;
          at = start.Offset;
        }
      }
      if (!reduced) {
        // Sentences that overlap the counted part and hold a letter.
        TParText text(par);
        std::set<int32_t> counted;
        for (int32_t at = from; at < to;) {
          TTextRange sentence;
          DocText(doc).GetSentenceAt(MakePos(p, at), sentence);
          const int32_t s0 = sentence.Start.Pos.Par == p ? sentence.Start.Pos.Offset : 0;
          int32_t s1 = sentence.End.Pos.Par == p ? std::min(sentence.End.Pos.Offset, par.CharCount) : par.CharCount;
          // The start offset identifies a sentence, so meeting it again adds nothing. The letter
          // is looked for in the whole sentence within this paragraph, not just the counted part:
          // selecting only the number in a sentence with words still counts it.
          if (s0 < to && s1 > from && counted.insert(s0).second && HasLetter(text.Text, s0, s1)) ++s.Sentences;
          // Moving on by at least one character guarantees an end even if a sentence comes back
          // empty or ends before the offset.
          at = std::max(at + 1, s1);
        }
      }
    }
  }
  s.Pages = static_cast<int32_t>(pages.size());
  // If no page was found for the whole document's range, the view's own page count is used. A
  // selection keeps its zero.
  if (!quick && !DocSelection(doc).HasSelection() && s.Pages == 0) s.Pages = view.PageCount(doc);
  s.Tables = static_cast<int32_t>(tables.size());
  s.Footnotes = notes[0];
  s.Endnotes = notes[1];
  // The 64-bit size is capped, not cut off: a file of 5,000,000,000 bytes is stored as 2147483647.
  s.FileSize = static_cast<int32_t>(std::min<int64_t>(Properties.Auto.FileSize, INT32_MAX));
  s.FormatIndex = DocFiles(doc).Format;
  if (showProgress) window.EndProgress(false);
}

void TDocInfo::AccumulateEditingTime() {
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps to zero: a stamp 256 ticks before
  // the wrap and a present value of 100 give 356 milliseconds.
  const double pause = static_cast<double>(now - LastKeyStamp);
  // A pause of exactly 30000 milliseconds counts in full, while 30001 adds only 1000. The first
  // key has no earlier stamp and also adds 1000.
  EditingTime += LastKeyStamp == 0 || pause > kLongestPause ? kPauseCredit : pause;
  // Zero means that no key has been stamped yet, so a real tick value of zero is stored as 1.
  LastKeyStamp = now == 0 ? 1 : now;
}

void TDocInfo::StoreEditingTime() {
  // The record is filed under the document's path, so a document without one has no key to store
  // it by.
  if (DocFiles(Doc()).FilePath.empty()) return;
  // Halves round to even (the default rounding mode).
  const double seconds = std::nearbyint(EditingTime / 1000);
  // Clamping comes before the cast because converting a double outside the range of int32_t is
  // undefined.
  const int32_t words[3] = {static_cast<int32_t>(std::clamp<double>(seconds, 0, INT32_MAX)), KeyStrokes,
                            TodayDayNumber()};
  std::string record(sizeof words, '\0');
  for (size_t i = 0; i < 3; ++i) {
    const auto w = static_cast<uint32_t>(words[i]);
    // Each number is written with its low byte first, whatever the machine's byte order. 300
    // seconds, hexadecimal 12C, become the bytes 2C 01 00 00, and the whole record takes 12 bytes.
    for (size_t b = 0; b < 4; ++b) record[i * 4 + b] = static_cast<char>((w >> (8 * b)) & 0xFF);
  }
  GeneralOptions.WritingData.Set(DocFiles(Doc()).FilePath, record);
}

namespace {

// The window states in which the window is busy, for work and for paints.
constexpr uint32_t kBusyStates = 0x0F0506A1, kBusyStatesForPaint = 0x0F050681;

bool WindowBusy(const TDoc& doc, uint32_t states) {
  if (!DocState(doc).Window) return false;
  // Dragging the ruler makes the window busy under either mask, apart from its state flags. A
  // document without a window is never busy.
  return (DocState(doc).Window->StateFlags() & states) != 0 || DocState(doc).Window->RulerDragging();
}

}  // namespace

bool TDocState::IsWindowBusy() const { return WindowBusy(Doc(), kBusyStates); }

// The two masks differ only in bit 0x20: a window with just that state is busy for work but may
// still paint.
bool TDocState::IsWindowBusyForPaint() const { return WindowBusy(Doc(), kBusyStatesForPaint); }

// Each paragraph gives one vote to the language of its first character, however long it is, and
// note paragraphs vote too. Paragraph 0 is always read, so there is always a winner.
int32_t TDocInfo::GetDominantLanguage() {
  TPushedMode ignoreResults(*this, mfIgnoreFieldResults);
  struct TTally {
    int32_t Count = 0;
    int32_t LastPar = -1;
  };
  std::map<int32_t, TTally> tallies;
  for (int32_t p = std::max(0, GetStoryEnd(stEndnotes)); p >= 0; --p) {
    TTally& t = tallies[FirstCharLanguage(*GetPar(p))];
    ++t.Count;
    t.LastPar = std::max(t.LastPar, p);
  }
  int32_t best = 0;
  const TTally* winner = nullptr;
  for (const auto& [language, tally] : tallies) {
    // On equal counts the language whose last paragraph comes earlier wins: with two votes each
    // and last paragraphs 5 and 9, the first is chosen. Two languages cannot share a last
    // paragraph, so map order does not decide.
    if (!winner || tally.Count > winner->Count || (tally.Count == winner->Count && tally.LastPar < winner->LastPar)) {
      best = language;
      winner = &tally;
    }
  }
  return best;
}

void BuildStatisticsReport(TDoc& doc, std::string& text, std::string& caption) {
  TDocStatistics s;
  DocInfo(doc).CountStatistics(true, s);
  const auto grouped = [](int32_t n) { return FormatNumberGrouped(n); };
  // Format and size.
  std::string format =
      s.FormatIndex >= 0 && s.FormatIndex <= 6 ? Txt(static_cast<uint16_t>(txtFormatNameRtf + s.FormatIndex)) : "";
  // Only plain text names its encoding after the format, and only for the encoding numbers below
  // 12, which are used as an offset into the texts.
  if (s.FormatIndex == dfPlainText && DocFiles(doc).TextEncoding < 12)
    format = Format(Txt(txtStatisticsFormatEncoding),
                    {format, std::string(Txt(static_cast<uint16_t>(txtEncodingUtf8 + DocFiles(doc).TextEncoding)))});
  const bool unsaved = DocCore(doc).Mode(mfNeverSaved) || DocCore(doc).Mode(mfRestoredFromSafeCopy);
  std::string size;
  if (unsaved) {
    size = Txt(txtStatisticsUnsaved);
  } else {
    // The size is read from the properties again, since the one in the statistics is capped at 32
    // bits. A remembered size of zero leads to asking the file itself, and a negative answer
    // counts as zero.
    int64_t bytes = DocInfo(doc).Properties.Auto.FileSize;
    if (bytes == 0 && !DocFiles(doc).FilePath.empty())
      bytes = std::max<int64_t>(0, GetFileSizeByName(DocFiles(doc).FilePath));
    size = Format(Txt(txtStatisticsBytes), {FormatNumberGrouped(bytes)});
  }
  text.clear();
  if (DocSelection(doc).HasSelection())
    text = Format(Txt(txtStatisticsFragments), {DocSelection(doc).Selection->Count()});
  if (DocView(doc).ViewMode == vmPrintLayout) text += Format(Txt(txtStatisticsPages), {grouped(s.Pages)});
  // The values fill the localized text by position, so their order has to agree with that text and
  // with the same call in BuildDocumentsReport.
  text += Format(Txt(txtStatisticsCounts), {grouped(s.Words), grouped(s.Sentences), grouped(s.CharsWithoutSpaces),
                                            grouped(s.CharsWithSpaces), grouped(s.Paragraphs), grouped(s.Lines),
                                            s.Footnotes, s.Endnotes, s.Tables, s.Pictures, size, format});
  // Dates.
  const TAutoDocProps& a = DocInfo(doc).Properties.Auto;
  std::vector<std::string> dates;
  if (a.Created != 0) dates.push_back(Format(Txt(txtStatisticsCreated), {FormatReportDate(a.Created)}));
  // A zero date means none is known. A modification date equal to the creation date would only
  // repeat it and is left out.
  if (a.Modified != 0 && a.Modified != a.Created)
    dates.push_back(Format(Txt(txtStatisticsModified), {FormatReportDate(a.Modified)}));
  if (!unsaved) {
    const std::u16string& by = !a.LastSavedBy.empty() ? a.LastSavedBy : DocInfo(doc).Properties.Author;
    if (!by.empty()) dates.push_back(Format(Txt(txtStatisticsLastSavedBy), {Utf16ToUtf8(by)}));
  }
  if (a.Printed != 0) dates.push_back(Format(Txt(txtStatisticsLastPrinted), {FormatReportDate(a.Printed)}));
  // The first entry is set off by an empty line, and the others follow on lines of their own.
  for (size_t i = 0; i < dates.size(); ++i) text += (i == 0 ? "\r\r" : "\r") + dates[i];
  if (s.FormatIndex != dfPlainText && a.Revision > 0) text += "\r" + Format(Txt(txtStatisticsRevision), {a.Revision});
  caption = DocSelection(doc).HasSelection()      ? Txt(txtSelectionStatistics)
            : DocSections(doc).EditedHeaderFooter ? Txt(txtHeaderFooterStatistics)
                                                  : Txt(txtDocumentStatistics);
}

std::string BuildDocumentsReport(const std::vector<TDoc*>& documents) {
  TDocStatistics sum{};
  int32_t pages = 0;
  int64_t bytes = 0;
  int32_t formats[7] = {};
  for (TDoc* doc : documents) {
    TDocStatistics s{};
    TCompoundFragment* selection = DocSelection(*doc).Selection;
    // CountStatistics counts just the selection when there is one, so the pointer is set aside for
    // the call. It has to be put back straight afterwards, with no way out in between, or the
    // document would lose its selection.
    DocSelection(*doc).Selection = nullptr;
    DocInfo(*doc).CountStatistics(true, s);
    DocSelection(*doc).Selection = selection;
    if (DocView(*doc).ViewMode == vmPrintLayout) pages += s.Pages;
    sum.Words += s.Words;
    sum.Sentences += s.Sentences;
    sum.CharsWithoutSpaces += s.CharsWithoutSpaces;
    sum.CharsWithSpaces += s.CharsWithSpaces;
    sum.Paragraphs += s.Paragraphs;
    sum.Lines += s.Lines;
    sum.Footnotes += s.Footnotes;
    sum.Endnotes += s.Endnotes;
    sum.Pictures += s.Pictures;
    sum.Tables += s.Tables;
    if (s.FormatIndex >= 0 && s.FormatIndex <= 6) ++formats[s.FormatIndex];
    // Only the file size comes after this point, so an unsaved document still adds its counts and
    // its format to the sums.
    if (DocCore(*doc).Mode(mfNeverSaved) || DocCore(*doc).Mode(mfRestoredFromSafeCopy)) continue;
    int64_t size = DocInfo(*doc).Properties.Auto.FileSize;
    if (size == 0 && !DocFiles(*doc).FilePath.empty())
      size = std::max<int64_t>(0, GetFileSizeByName(DocFiles(*doc).FilePath));
    bytes += size;
  }
  // One format by its name; several each with its count.
  const auto name = [](int f) { return std::string(Txt(static_cast<uint16_t>(txtFormatNameRtf + f))); };
  int kinds = 0, only = 0;
  for (int f = 0; f < 7; ++f)
    if (formats[f] > 0) ++kinds, only = f;
  std::string format;
  if (kinds == 1) {
    format = name(only);
  } else {
    for (int f = 0; f < 7; ++f)
      if (formats[f] > 0)
        format += (format.empty() ? "" : ", ") + Format(Txt(txtStatisticsFormatCount), {name(f), formats[f]});
  }
  const auto grouped = [](int32_t n) { return FormatNumberGrouped(n); };
  std::string text;
  if (pages > 0) text = Format(Txt(txtStatisticsPages), {grouped(pages)});
  text += Format(Txt(txtStatisticsCounts), {grouped(sum.Words), grouped(sum.Sentences), grouped(sum.CharsWithoutSpaces),
                                            grouped(sum.CharsWithSpaces), grouped(sum.Paragraphs), grouped(sum.Lines),
                                            sum.Footnotes, sum.Endnotes, sum.Tables, sum.Pictures,
                                            Format(Txt(txtStatisticsBytes), {FormatNumberGrouped(bytes)}), format});
  return text;
}

void DocumentsStatistics(const std::vector<TDoc*>& documents) {
  const std::string text = BuildDocumentsReport(documents);
  GetSoundService().FireSoundEvent(kStatisticsSound);
  const std::string caption = Txt(txtSelectedDocumentsStatistics);
  // The dialog settings hold a bare pointer into the caption, so the string is a named local that
  // lives until the box has closed.
  MessageDlgInfo.Caption = caption.c_str();
  (void)ShowMessageBox(text, 4, 4);
}

void DocumentStatistics(TDoc& doc) {
  std::string text, caption;
  BuildStatisticsReport(doc, text, caption);
  GetSoundService().FireSoundEvent(kStatisticsSound);
  MessageDlgInfo.Caption = caption.c_str();
  (void)ShowMessageBox(text, 4, 4);
}
