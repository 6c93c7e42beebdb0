// The EPUB export's topics: how the main text is cut into runs of
// paragraphs that start content files or navigation points, how topics are
// merged into files within the size limit and named, and how the notes are
// cut into their own files.
#include <algorithm>
#include <cstdio>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/internal/EpubWriteState.h"
#include "foundation/core/Memory.h"

// Compares the raw property bytes first and the line spacing second. The order has no numeric
// meaning; what counts is that neither key sorts before the other exactly when operator== holds,
// so sorting and equality tests agree.
bool TEpubCharKey::operator<(const TEpubCharKey& o) const {
  const int c = std::memcmp(Format.Props, o.Format.Props, sizeof Format.Props);
  if (c != 0) return c < 0;
  return LineSpacing < o.LineSpacing;
}

bool TEpubCharKey::operator==(const TEpubCharKey& o) const {
  return std::memcmp(Format.Props, o.Format.Props, sizeof Format.Props) == 0 && LineSpacing == o.LineSpacing;
}

// Leaves out the closing mark: a paragraph of "ab" and its mark has length 3 and visible length 2.
// A page break is not a closing mark, so a paragraph of only a page break and a paragraph mark
// still counts 1, which the break tests below rely on.
int32_t TEpubWriter::VisibleLength(int32_t par) const {
  const int32_t n = DocCore(D).GetParLength(par);
  const char16_t end = GetParEndChar(*DocCore(D).GetPar(par));
  const bool hasEnd = end == chParMark || end == chSectionBreak || end == chCellEnd || end == chRowEnd;
  return hasEnd ? n - 1 : n;
}

bool TEpubWriter::IsHeadingPar(int32_t par) const {
  const int32_t style = ParFormatGetProp(DocCore(D).GetPar(par)->Format, ppStyle);
  return DocFormats(D).Styles && DocFormats(D).Styles->IsValidIndex(style) &&
         DocFormats(D).Styles->Style(style)->IsHeading();
}

// Gives 0 to 8 for headings and 9 for all other paragraphs. Levels are relative to MinHeading, so
// CutIntoTopics must set that first: with MinHeading 2, a heading style with BuiltInId 4 gets
// level 2. The style can be read unchecked here because IsHeadingPar has already validated its
// index.
int32_t TEpubWriter::TopicLevel(int32_t par) const {
  if (!IsHeadingPar(par)) return 9;
  const int32_t style = ParFormatGetProp(DocCore(D).GetPar(par)->Format, ppStyle);
  return std::clamp(DocFormats(D).Styles->Style(style)->BuiltInId - MinHeading, 0, 8);
}

TShape* TEpubWriter::FirstCharShape(int32_t par) const {
  const TMemory& text = *DocCore(D).GetPar(par)->Text;
  const uint8_t* p = text.Data();
  const uint8_t* e = p + text.Length();
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) return nullptr;
    const uint8_t code = CodeAt(p);
    // Format codes and field marks take no character position, so they may stand before the shape.
    // Ordinary text or another code ends the search.
    if (IsFormatCode(code) || IsFieldMark(code)) continue;
    if (code != icShape) return nullptr;
    return TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
  }
  return nullptr;
}

// Replays the format codes from the default format up to the wanted character. Codes directly
// before that character still count, because the index is tested only on items that are
// characters. An index past the end gives the format in force at the end of the paragraph.
TCharFormat TEpubWriter::CharFormatAt(int32_t par, int32_t index) const {
  TCharFormat f = GetDefaultCharFormat();
  const TMemory& text = *DocCore(D).GetPar(par)->Text;
  const uint8_t* p = text.Data();
  const uint8_t* e = p + text.Length();
  int32_t ci = 0;
  for (; p < e; p += ItemSizeAt(p)) {
    if (IsCodeAt(p)) {
      const uint8_t code = CodeAt(p);
      if (IsFormatCode(code)) {
        f[code] = CodeValueAt(p);
        continue;
      }
      if (IsFieldMark(code)) continue;
    }
    if (ci == index) break;
    ++ci;
  }
  return f;
}

bool TEpubWriter::IsFullPagePicturePar(int32_t par) {
  if (DocTables(D).IsTablePar(par)) return false;
  const TShape* shape = FirstCharShape(par);
  return shape && !shape->IsHorizontalRule() && (shape->Flags & sfFullPage) != 0;
}

// A paragraph outside the headings is empty when a page break is all it shows. A heading is empty
// when its first character after an optional page break is struck out; a heading with no text at
// all is not. Headings inside notes are judged like body paragraphs.
bool TEpubWriter::IsEmptyTopicPar(int32_t par) {
  const bool heading = IsHeadingPar(par) && !DocCore(D).IsNoteStoryPar(par);
  if (!heading) return VisibleLength(par) == 1 && DocCore(D).GetParChar(par, 0) == chPageBreak;
  const int32_t first = DocCore(D).GetParChar(par, 0) == chPageBreak ? 1 : 0;
  if (first >= VisibleLength(par)) return false;
  return CharFormatAt(par, first)[cpStrike] > 0;
}

bool TEpubWriter::HasBreakBefore(int32_t par) {
  // Only the first paragraph of a table can have a break before it, so a break never cuts a table
  // in two.
  if (DocTables(D).IsTablePar(par) && DocTables(D).GetTableStartPar(par) != par) return false;
  const TPar& p = *DocCore(D).GetPar(par);
  if (ParFormatGetProp(p.Format, ppPageBreakBefore) == 1) return true;
  const char16_t first = VisibleLength(par) > 0 ? DocCore(D).GetParChar(par, 0) : 0;
  if (first == chColumnBreak) return true;
  const int story = DocCore(D).GetStoryOfPar(par);
  // A page break that stands alone acts on the following paragraph, which the test below picks up
  // through par - 1. The last paragraph of a story has no follower, so there the break counts for
  // the paragraph itself.
  if (first == chPageBreak && (VisibleLength(par) > 1 || par == DocCore(D).GetStoryEnd(story))) return true;
  if (par > DocCore(D).GetStoryStart(story)) {
    if (VisibleLength(par - 1) == 1 && DocCore(D).GetParChar(par - 1, 0) == chPageBreak) return true;
    // The section that ends in the previous paragraph decides the break. The range test needs the
    // break kinds from sbNextPage to sbOddPage to be consecutive.
    if (const TSection* section = DocCore(D).GetPar(par - 1)->GetEndingSection())
      if (section->Props.BreakKind >= sbNextPage && section->Props.BreakKind <= sbOddPage) return true;
  }
  // With notes present, a heading that closes the main text gets a topic of its own, so that
  // CutNotes can move it to the notes.
  if (par == MainEnd && story == stMain &&
      DocCore(D).StoryCounts[stFootnotes] + DocCore(D).StoryCounts[stEndnotes] > 0 && IsHeadingPar(par))
    return true;
  return false;
}

void TEpubWriter::CutIntoTopics(int32_t limit) {
  Topics.clear();
  Files.clear();
  Nav.clear();
  ContinuationStarts.clear();
  PictureTopicPars.clear();
  SoftSplits = 0;
  CoverFile = SIZE_MAX;

  // The main text; a closing paragraph without a mark is not written.
  MainEnd = DocCore(D).GetStoryEnd(stMain);
  if (MainEnd > 0 && DocCore(D).GetParLength(MainEnd) == 0) --MainEnd;
  // Must be known before the first TopicLevel call below. HasBreakBefore likewise depends on
  // MainEnd, set above.
  MinHeading = 9;
  for (int32_t i = 0; i <= MainEnd; ++i)
    if (IsHeadingPar(i))
      MinHeading = std::min(
          MinHeading, DocFormats(D).Styles->Style(ParFormatGetProp(DocCore(D).GetPar(i)->Format, ppStyle))->BuiltInId);

  int32_t k = 0;
  while (k <= MainEnd) {
    TEpubTopic topic;
    topic.First = k;
    topic.Size = DocCore(D).GetParLength(k);
    topic.Level = TopicLevel(k);
    topic.BreakBefore = HasBreakBefore(k);
    int32_t end = k + 1;
    topic.Picture = IsFullPagePicturePar(k);
    if (!topic.Picture) {
      while (end <= MainEnd && TopicLevel(end) == 9 && !IsFullPagePicturePar(end) && !HasBreakBefore(end)) {
        const int64_t size = DocCore(D).GetParLength(end);
        const bool insideTable = DocTables(D).IsTablePar(end) && DocTables(D).GetTableStartPar(end) != end;
        // With limit 100 and paragraphs of 60, 30 and 20, the topic closes at 90 and the third
        // paragraph starts the next one. Paragraphs inside a table are added regardless, and the
        // first paragraph is never tested, so a topic can exceed the limit.
        if (topic.Size + size > limit && !insideTable) break;
        topic.Size += size;
        ++end;
      }
    }
    // An empty paragraph directly before a full-page picture joins the picture's topic instead of
    // making a file of its own.
    if (end == k + 1 && end <= MainEnd && IsEmptyTopicPar(k) && IsFullPagePicturePar(end)) {
      topic.Size += DocCore(D).GetParLength(end);
      topic.Picture = true;
      ++end;
    }
    // The picture is the topic's last paragraph, which differs from First when an empty paragraph
    // was joined.
    if (topic.Picture) PictureTopicPars.insert(end - 1);
    if (topic.Level != 9 && !topic.Picture) DocText(D).GetParTextWithListLabel(k, topic.Title);
    Topics.push_back(topic);
    k = end;
  }

  // Heading runs: a heading right after a heading of a higher level stays
  // in its file.
  for (size_t t = Topics.size(); t-- > 1;) {
    const TEpubTopic& topic = Topics[t];
    const TEpubTopic& before = Topics[t - 1];
    // Outside picture topics each heading starts a topic, so if this paragraph is a heading, it is
    // the whole previous topic.
    const int32_t prev = topic.First - 1;
    if (topic.Picture || before.Picture || topic.BreakBefore) continue;
    if (IsHeadingPar(prev) && IsHeadingPar(topic.First) && TopicLevel(prev) < TopicLevel(topic.First))
      Topics[t].Continuation = true;
  }

  // The order matters: MergeTopics marks continuations, NameTopics turns the marks into files and
  // navigation entries, and CutNotes may then take back the last file.
  MergeTopics(limit);
  // Counts the later topics that neither are pictures nor follow a break, whether or not they were
  // merged into an earlier file.
  for (size_t t = 1; t < Topics.size(); ++t)
    if (!Topics[t].Picture && !Topics[t].BreakBefore) ++SoftSplits;
  NameTopics();
  CutNotes(limit);
}

// Tries three ways of merging, from coarse to fine, and only sets Continuation flags. Breaks and
// pictures are never merged across.
void TEpubWriter::MergeTopics(int32_t limit) {
  const size_t n = Topics.size();
  // (a) Every group of topics not separated by a break or a picture fits.
  bool fits = true;
  for (size_t t = 0; t < n && fits;) {
    if (Topics[t].Picture) {
      ++t;
      continue;
    }
    int64_t total = Topics[t].Size;
    size_t u = t + 1;
    for (; u < n && !Topics[u].Picture && !Topics[u].BreakBefore; ++u) total += Topics[u].Size;
    if (total > limit) fits = false;
    t = u;
  }
  if (fits) {
    // A topic after a picture is not marked either, so it opens a new file.
    for (size_t t = 1; t < n; ++t)
      if (!Topics[t].Picture && !Topics[t - 1].Picture && !Topics[t].BreakBefore) Topics[t].Continuation = true;
    return;
  }
  // The topics that follow a heading topic up to the next top-level
  // heading, picture topic or break.
  const auto followEnd = [&](size_t h) {
    size_t u = h + 1;
    while (u < n && !Topics[u].Picture && !Topics[u].BreakBefore && Topics[u].Level != 0) ++u;
    return u;
  };
  // (b) Each heading with what follows it fits.
  bool headingsFit = true;
  for (size_t h = 0; h < n && headingsFit; ++h) {
    if (Topics[h].Level == 9 || Topics[h].Picture) continue;
    int64_t total = Topics[h].Size;
    for (size_t u = h + 1; u < followEnd(h); ++u) total += Topics[u].Size;
    if (total > limit) headingsFit = false;
  }
  for (size_t h = 0; h < n; ++h) {
    // A topic already marked belongs to an earlier heading's file and must not start a run of its
    // own.
    if (Topics[h].Level == 9 || Topics[h].Picture || Topics[h].Continuation) continue;
    const size_t end = followEnd(h);
    int64_t total = Topics[h].Size;
    // In case (c), limit 100 and sizes 40, 50 and 30 mark the second topic at 90 and stop at the
    // third, where the total is 120.
    for (size_t u = h + 1; u < end; ++u) {
      total += Topics[u].Size;
      // (c) Only while the running total fits.
      if (!headingsFit && total > limit) break;
      Topics[u].Continuation = true;
    }
  }
}

void TEpubWriter::NameTopics() {
  int number = 0;
  for (TEpubTopic& topic : Topics) {
    if (topic.Continuation && !Files.empty()) {
      // A continuation is addressed by an anchor in the current file: paragraph 12 in 003.html
      // becomes "003.html#ncx12". ContinuationStarts keeps the paragraph number.
      topic.Name = Files.back().Name + "#ncx" + std::to_string(topic.First);
      ContinuationStarts.insert(topic.First);
      continue;
    }
    topic.Continuation = false;
    char name[24];
    std::snprintf(name, sizeof name, "%.3d.html", ++number);
    topic.Name = name;
    // Each new file closes the one before it. The last file keeps the provisional end, one past
    // MainEnd.
    if (!Files.empty()) Files.back().End = topic.First;
    TEpubFile file;
    file.Name = name;
    file.First = topic.First;
    file.End = MainEnd + 1;
    file.Title = topic.Title;
    file.PictureTopic = topic.Picture;
    Files.push_back(file);
  }

  // The first topic gets a title when it has none and shows something.
  if (!Topics.empty() && Topics[0].Title.empty() && !IsEmptyTopicPar(Topics[0].First)) {
    std::u16string title = Meta.Title;
    if (Topics.size() > 1) title = EpubTitlePageText(PrimaryLanguage);
    Topics[0].Title = title;
    // Files[0] belongs to topic 0, since a topic cannot continue while Files is empty.
    Files[0].Title = title;
  }

  // The cover file: the file that begins with the cover's paragraph, or
  // with an empty paragraph right before it.
  if (Cover && (Cover->Flags & sfFullPage) && CoverPar >= 0 && !DocTables(D).IsTablePar(CoverPar)) {
    for (size_t f = 0; f < Files.size(); ++f) {
      const int32_t first = Files[f].First;
      if (first == CoverPar || (first + 1 == CoverPar && IsEmptyTopicPar(first))) {
        CoverFile = f;
        Files[f].Cover = true;
        break;
      }
    }
  }

  // Untitled topics get no navigation entry. This runs after the first topic's title has been
  // filled in, so that title is included.
  for (const TEpubTopic& topic : Topics)
    if (!topic.Title.empty()) Nav.push_back({topic.Title, topic.Name, topic.Level});
}

void TEpubWriter::CutNotes(int32_t limit) {
  const int32_t first = DocCore(D).GetStoryStart(stFootnotes);
  const int32_t last = DocCore(D).GetStoryEnd(stEndnotes);
  if (last < first) return;
  // A last topic made only of headings goes with the notes.
  int32_t start = first;
  std::u16string title;
  if (!Topics.empty() && !Files.empty()) {
    const TEpubTopic& topic = Topics.back();
    bool allHeadings = true;
    for (int32_t p = topic.First; p <= MainEnd && allHeadings; ++p) allHeadings = IsHeadingPar(p);
    // The last topic moves only if it has a file to itself and another file remains for the main
    // text.
    if (allHeadings && !topic.Continuation && Files.back().First == topic.First && Files.size() > 1) {
      start = topic.First;
      title = topic.Title;
      Files.pop_back();
      Files.back().End = start;
      // The topic's file is gone, so its entries now point to the name that the loop below gives
      // the first notes file.
      for (TEpubNavEntry& entry : Nav)
        if (entry.Target == topic.Name) entry.Target = "notes.html";
    }
  }
  int number = 1;
  int32_t p = first;
  while (p <= last) {
    // Each file takes at least one paragraph, even one above the limit, so the loop always
    // advances. Headings moved from the main text are not counted in the size.
    int64_t size = DocCore(D).GetParLength(p);
    int32_t end = p + 1;
    while (end <= last && size + DocCore(D).GetParLength(end) <= limit) size += DocCore(D).GetParLength(end++);
    TEpubFile file;
    file.Name = number == 1 ? std::string("notes.html") : "notes" + std::to_string(number) + ".html";
    file.First = number == 1 ? start : p;
    file.End = end;
    if (number == 1) file.Title = title;
    Files.push_back(file);
    ++number;
    p = end;
  }
}
