/*
 * Builds a Word binary file in memory from a document and appends it to the output of the save.
 * One write context carries the job: the write steps fill its streams and its header block, the
 * Fib, and the streams are then moved into a compound file beside two property sets. The Fib is
 * copied over the start of the main stream last, when the steps that set its offsets and lengths
 * have run. The context also maps document handles to file numbers, with 0 for what it does not
 * know.
 */
#include "filters/doc/WordWriter.h"

#include <exception>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "filters/doc/WordStorage.h"
#include "filters/doc/WordWriteContext.h"
#include <algorithm>
#include "document/model/objects/Field.h"
#include "platform/base/SysUtils.h"

namespace wordwrite {

namespace {

// The byte offset of the fc of an fc/lcb pair.
constexpr uint32_t FcLcbStart = 154;
constexpr int FcLcbPairs = 0xA4;

const char* const ApplicationName = "Kestrane Word Processor 4.4.5.6";

// Zeroing first means that a field no step sets is written as 0. The fields here do not depend on
// the document.
void FillFixedFib(TWordWriteContext& c) {
  c.Fib.fill(0);
  c.SetFib16(0, 0xA5EC);   // wIdent
  c.SetFib16(2, 0x00C1);   // nFib
  c.SetFib16(6, 0x0409);   // lid
  c.SetFib16(10, 0x1200);  // fExtChar, fWhichTblStm
  c.SetFib16(12, 0x0065);  // nFibBack
  c.SetFib32(24, TextStart);
  c.SetFib32(28, TextStart);
  c.SetFib16(32, 14);  // csw
  c.SetFib16(62, 22);  // cslw
  c.SetFib16(152, FcLcbPairs);
  // This offset is inside the fc/lcb area: 154 + 8 * 108 = 1018, the fc of pair 108.
  c.SetFib32(1018, 0x00D90002);
  // Directly behind the pairs: 154 + 8 * 164 = 1466. Written low half first, the value puts 2
  // before 0x010C.
  c.SetFib32(1466, 0x010C0002);  // cswNew 2, nFibNew 0x010C
}

std::string Utf8(const std::u16string& s) { return Utf16ToUtf8(s); }

// Missing names fall back in steps: the author to the one in the file record, the last saver to
// the file record and then to the author. Negative counts become 0, while a fragment's revision is
// -1.
TWordSummaryInfo SummaryOf(const TDoc& doc, bool fragment) {
  const TDocProps& p = DocInfo(doc).Properties;
  TWordSummaryInfo info;
  info.Title = Utf8(p.Title);
  info.Subject = Utf8(p.Subject);
  info.Author = Utf8(p.Author.empty() ? DocFiles(doc).Author : p.Author);
  info.Keywords = Utf8(p.Keywords);
  info.Comments = Utf8(p.Comments);
  info.Generator = ApplicationName;
  const std::u16string& lastSaver = !p.Auto.LastSavedBy.empty() ? p.Auto.LastSavedBy : DocFiles(doc).LastSavedBy;
  info.LastSavedBy = lastSaver.empty() ? info.Author : Utf8(lastSaver);
  info.Revision = fragment ? -1 : std::max(p.Auto.Revision, 0);
  info.Pages = std::max(p.Auto.Pages, 0);
  info.Words = std::max(p.Auto.Words, 0);
  info.Chars = std::max(p.Auto.Characters, 0);
  info.Category = Utf8(p.Category);
  info.Manager = Utf8(p.Manager);
  info.Company = Utf8(p.Company);
  info.Version = Utf8(p.Auto.Version);
  info.Paragraphs = std::max(DocCore(doc).StoryCounts[0], 0);
  return info;
}

// The compound file of the streams and the two property sets.
std::string BuildCompoundFile(TWordWriteContext& c) {
  std::vector<TCompoundStream> streams;
  // The streams are moved, not copied, so the context's stream strings must not be read after
  // this.
  streams.push_back({"WordDocument", std::move(c.Main)});
  streams.push_back({"1Table", std::move(c.Table)});
  if (!c.Data.empty()) streams.push_back({"Data", std::move(c.Data)});
  const bool fragment = c.Save.Options.Flags & sfFragment;
  const TWordSummaryInfo info = SummaryOf(c.Doc, fragment);
  // A set that cannot be made is left out.
  std::string summary = WriteSummaryPropertySet(info, false);
  if (!summary.empty()) streams.push_back({"\005SummaryInformation", std::move(summary)});
  std::string documentSummary = WriteSummaryPropertySet(info, true);
  if (!documentSummary.empty()) streams.push_back({"\005DocumentSummaryInformation", std::move(documentSummary)});
  return WriteCompoundFile(streams);
}

void WriteAll(TWordWriteContext& c) {
  FillFixedFib(c);
  c.Range = c.Save.Options.Range;
  AssignFontIndexes(c);
  AddWriterStyles(c);
  NumberLists(c);
  NumberPictureBullets(c);
  InsertPrivateBookmarks(c);
  WriteStyleSheet(c);
  WriteTextAndProperties(c);
  WriteNotePlcs(c);
  WriteBookmarks(c);
  WriteFieldPlcs(c);
  WriteLists(c);
  WritePieceTable(c);
  WriteFontTable(c);
  WriteDop(c);
  WriteAssociatedStrings(c);
  // The length is taken before the Fib is copied in; the copy overwrites bytes and adds none. The
  // main stream must already be at least as long as the Fib.
  c.SetFib32(64, static_cast<uint32_t>(c.Main.size()));
  std::copy(c.Fib.begin(), c.Fib.end(), c.Main.begin());
}

}  // namespace

TWordWriteContext::TWordWriteContext(TWriterContext& save) : Save(save), Doc(save.Doc) {}

// An empty structure gets offset 0 as well as length 0. Pair 1 has its fc at 154 + 8 = 162 and its
// lcb at 166.
void TWordWriteContext::SetPair(int index, uint32_t fc, uint32_t lcb) {
  SetFib32(FcLcbStart + 8 * static_cast<uint32_t>(index), lcb == 0 ? 0 : fc);
  SetFib32(FcLcbStart + 8 * static_cast<uint32_t>(index) + 4, lcb);
}

uint32_t TWordWriteContext::PairFc(int index) const {
  return Get32Le(Fib.data() + FcLcbStart + 8 * static_cast<uint32_t>(index));
}

uint32_t TWordWriteContext::PairLcb(int index) const {
  return Get32Le(Fib.data() + FcLcbStart + 8 * static_cast<uint32_t>(index) + 4);
}

int32_t TWordWriteContext::FontNumber(int32_t handle) const {
  const auto at = FontNumbers.find(handle);
  return at == FontNumbers.end() ? 0 : at->second;
}

// A negative or too large style index gives 0, so callers can pass on an index they have not
// checked.
int32_t TWordWriteContext::IstdOf(int32_t style) const {
  return style >= 0 && static_cast<size_t>(style) < Istd.size() ? Istd[static_cast<size_t>(style)] : 0;
}

int32_t TWordWriteContext::IstdOfBuiltIn(int32_t id) const {
  const int32_t style = DocFormats(Doc).Styles->FindByBuiltInId(id);
  return style >= 0 ? IstdOf(style) : 0;
}

int32_t TWordWriteContext::ListNumber(uint32_t handle) const {
  const auto at = ListNumbers.find(handle);
  return at == ListNumbers.end() ? 0 : at->second;
}

// A stream that ends on a page boundary, the empty one included, keeps its length; one that is a
// byte over grows by PageSize - 1 zeros.
void AlignTo512(std::string& stream) {
  if (stream.size() % PageSize != 0) stream.resize((stream.size() / PageSize + 1) * PageSize, '\0');
}

}  // namespace wordwrite

int WriteWordDoc(TWriterContext& context) {
  using namespace wordwrite;
  TWordWriteContext c(context);
  std::string file;
  bool written = false;
  try {
    WriteAll(c);
    // Removed before the summary data is gathered, and once more after the try block, so a
    // repeated call must do no harm.
    RemoveWriterStyles(c);
    file = BuildCompoundFile(c);
    written = !file.empty();
  } catch (const Exception&) {
  } catch (const std::exception&) {
    // Out of memory, or a structure too large for its fields.
  }
  // The document gets back the styles and the paragraph it had, also after
  // a failure.
  RemoveWriterStyles(c);
  RemovePrivateBookmarks(c);
  // The output is first touched after the whole file exists, so a failed write appends nothing to
  // it.
  if (!written) return srFailed;
  context.OutputWriteBytes(file.data(), file.size());
  return srWritten;
}

void RegisterWordWriter() { RegisterDocWriter(dfDoc, &WriteWordDoc); }
