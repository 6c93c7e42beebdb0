// The Word binary reader's frame: the compound file and its streams, the
// FIB, the piece table and the conversion of the main story's characters
// into paragraphs, special characters, cells, rows and section breaks.
#include "filters/doc/WordReader.h"

#include <algorithm>
#include <new>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/StoryBuilder.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReaderState.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"

namespace word {

namespace {

constexpr uint16_t IdentWord97 = 0xA5EC, IdentWord6 = 0xA5DC;
constexpr size_t FibSize = 1536;
// The smallest FIB that holds every field the reader takes of a Word 6
// file; a Word 97 FIB must reach its last pair.
constexpr size_t MinFibWord6 = 0x240, MinFibWord97 = 0x2F2;

TFcLcb Pair(std::string_view fib, size_t at) { return {Get32(fib, at), Get32(fib, at + 4)}; }

}  // namespace

int32_t TFib::StoryStart(int story) const {
  int64_t cp = 0;
  for (int s = 0; s < story && s < StoryKinds; ++s) cp += Ccp[s];
  return static_cast<int32_t>(std::min<int64_t>(cp, INT32_MAX));
}

TFib ParseFib(std::string_view stream) {
  TFib f;
  if (stream.size() < 0x44) throw EBadInput("the document stream is too short for its header", 0);
  std::string fib(stream.substr(0, FibSize));
  f.Ident = Get16(fib, 0);
  f.NFib = Get16(fib, 2);
  if (f.Ident != IdentWord97 && f.Ident != IdentWord6) throw EBadInput("not a Word document", 0);
  f.Word97 = f.Ident == IdentWord97;
  if (fib.size() < (f.Word97 ? MinFibWord97 : MinFibWord6)) throw EBadInput("the document header is cut short", 0);
  fib.resize(FibSize, '\0');
  f.Lid = Get16(fib, 6);
  f.Complex = (static_cast<uint8_t>(fib[0x0A]) & 0x04) != 0;
  f.Encrypted = (static_cast<uint8_t>(fib[0x0B]) & 0x01) != 0;
  f.Table1 = (static_cast<uint8_t>(fib[0x0B]) & 0x02) != 0;
  auto ccp = [&](size_t at) { return static_cast<int32_t>(std::min<uint32_t>(Get32(fib, at), INT32_MAX / 8)); };
  if (f.Word97) {
    const size_t at[StoryKinds] = {0x4C, 0x50, 0x54, 0x5C, 0x60, 0x64, 0x68};
    for (int s = 0; s < StoryKinds; ++s) f.Ccp[s] = ccp(at[s]);
    f.Stshf = Pair(fib, 0xA2);
    f.PlcffndRef = Pair(fib, 0xAA);
    f.PlcffndTxt = Pair(fib, 0xB2);
    f.PlcfSed = Pair(fib, 0xCA);
    f.PlcfHdd = Pair(fib, 0xF2);
    f.BteChpx = Pair(fib, 0xFA);
    f.BtePapx = Pair(fib, 0x102);
    f.SttbfFfn = Pair(fib, 0x112);
    f.PlcfFldMom = Pair(fib, 0x11A);
    f.PlcfFldHdr = Pair(fib, 0x122);
    f.PlcfFldFtn = Pair(fib, 0x12A);
    f.PlcfFldEdn = Pair(fib, 0x21A);
    f.SttbfBkmk = Pair(fib, 0x142);
    f.PlcfBkf = Pair(fib, 0x14A);
    f.PlcfBkl = Pair(fib, 0x152);
    f.Dop = Pair(fib, 0x192);
    f.SttbfAssoc = Pair(fib, 0x19A);
    f.Clx = Pair(fib, 0x1A2);
    f.PlcSpaMom = Pair(fib, 0x1DA);
    f.PlcSpaHdr = Pair(fib, 0x1E2);
    f.PlcfendRef = Pair(fib, 0x20A);
    f.PlcfendTxt = Pair(fib, 0x212);
    f.DggInfo = Pair(fib, 0x22A);
    f.PlcftxbxTxt = Pair(fib, 0x25A);
    f.PlcfHdrtxbxTxt = Pair(fib, 0x26A);
    f.PlcfLst = Pair(fib, 0x2E2);
    f.PlfLfo = Pair(fib, 0x2EA);
  } else {
    const size_t at[StoryKinds] = {0x34, 0x38, 0x3C, 0x44, 0x48, 0x4C, 0x50};
    for (int s = 0; s < StoryKinds; ++s) f.Ccp[s] = ccp(at[s]);
    f.FcMin = Get32(fib, 0x18);
    f.Stshf = Pair(fib, 0x60);
    f.PlcffndRef = Pair(fib, 0x68);
    f.PlcffndTxt = Pair(fib, 0x70);
    f.PlcfSed = Pair(fib, 0x88);
    f.PlcfHdd = Pair(fib, 0xB0);
    f.BteChpx = Pair(fib, 0xB8);
    f.BtePapx = Pair(fib, 0xC0);
    f.SttbfFfn = Pair(fib, 0xD0);
    f.PlcfFldMom = Pair(fib, 0xD8);
    f.PlcfFldHdr = Pair(fib, 0xE0);
    f.PlcfFldFtn = Pair(fib, 0xE8);
    f.PlcfFldEdn = Pair(fib, 0x1E2);
    f.SttbfBkmk = Pair(fib, 0x100);
    f.PlcfBkf = Pair(fib, 0x108);
    f.PlcfBkl = Pair(fib, 0x110);
    f.Dop = Pair(fib, 0x150);
    f.SttbfAssoc = Pair(fib, 0x158);
    f.Clx = Pair(fib, 0x160);
    f.PlcfendRef = Pair(fib, 0x1D2);
    f.PlcfendTxt = Pair(fib, 0x1DA);
    f.PlcftxbxTxt = Pair(fib, 0x222);
    f.PlcfHdrtxbxTxt = Pair(fib, 0x232);
  }
  return f;
}

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(TReaderContext& context) : FContext(context) {
  FPar.Reset();
  FChar.Reset();
  FParFormat = GetDefaultParFormat();
  FDefaultChar = context.DefaultCharFormat;
  FRunFormat = FDefaultChar;
  FEmitted = context.DefaultCharFormat;
}

TReader::~TReader() = default;

void TReader::NewReaderParagraph() {
  if (!FStoryPars) {
    AppendReaderParagraph(FContext);
    return;
  }
  TPar* par = DocCore(FContext.Doc).NewPar();
  par->Format = FContext.CurrentPar->Format;
  FStoryPars->push_back(par);
  FContext.CurrentPar = par;
}

std::vector<TPar*> TReader::ReadStoryText(int32_t from, int32_t to) {
  TDoc& doc = FContext.Doc;
  TPar* const savedPar = FContext.CurrentPar;
  std::vector<TPar*>* const savedStoryPars = FStoryPars;
  const TCharFormat savedEmitted = FEmitted;
  const int32_t savedCells = FCellsInRow;
  std::vector<TOpenField> savedFields = std::move(FFields);
  const size_t savedLevels = FCodeLevels, savedOverflow = FFieldOverflow;
  std::vector<TPar*> pars{DocCore(doc).NewPar()};
  FContext.CurrentPar = pars.back();
  FEmitted = FContext.DefaultCharFormat;
  FCellsInRow = 0;
  FFields.clear();
  FCodeLevels = 0;
  FFieldOverflow = 0;
  FStoryPars = &pars;
  auto restore = [&] {
    FStoryPars = savedStoryPars;
    FContext.CurrentPar = savedPar;
    FEmitted = savedEmitted;
    FCellsInRow = savedCells;
    FFields = std::move(savedFields);
    FCodeLevels = savedLevels;
    FFieldOverflow = savedOverflow;
  };
  try {
    for (const TPiece& piece : FPieces) {
      if (piece.CpEnd <= from) continue;
      if (piece.CpStart >= to) break;
      ReadPiece(piece, std::max(piece.CpStart, from), std::min(piece.CpEnd, to));
    }
    CloseOpenFields();
  } catch (...) {
    restore();
    for (TPar* par : pars) delete par;
    throw;
  }
  restore();
  // The paragraph after the text's last mark.
  if (pars.size() > 1 && pars.back()->CharCount == 0) {
    delete pars.back();
    pars.pop_back();
  }
  return pars;
}

void TReader::ReadNotes() {
  for (const TNoteRef& note : FNoteRefs) {
    const std::vector<int32_t>& texts = note.Endnote ? FStories.EndnoteTexts : FStories.FootnoteTexts;
    std::vector<TPar*> pars;
    if (note.Index + 1 < texts.size()) {
      const int64_t start = FFib.StoryStart(note.Endnote ? stEdn : stFtn);
      auto cp = [start](int32_t offset) {
        return static_cast<int32_t>(std::clamp<int64_t>(start + offset, 0, INT32_MAX));
      };
      FStory = note.Endnote ? stEdn : stFtn;
      pars = ReadStoryText(cp(texts[note.Index]), cp(texts[note.Index + 1]));
      FStory = stText;
    }
    FStoryBuilder->AddNoteBody(*note.Reference, std::move(pars));
  }
  ReadHeadersFooters();
  FStoryBuilder->Commit();
}

std::vector<int32_t> TReader::NormalizeHeaderPlex() {
  std::vector<int32_t> cps = FStories.HeaderTexts;
  if (cps.size() < 2) return {};
  if (!FFib.Word97) {
    // Word 6/95 lists only the texts a separator slot or section has: an
    // empty entry goes where each missing one would be.
    std::vector<int32_t> full;
    size_t next = 0;
    const size_t texts = cps.size() - 1;
    auto slot = [&](bool present) {
      if (present && next < texts)
        full.push_back(cps[next++]);
      else
        full.push_back(cps[std::min(next, texts)]);
    };
    for (int k = 0; k < 6; ++k) slot(((FDopHeaderFlags & 0xE0) >> k & 1) != 0);
    for (size_t section = 0; section < FSedFcs.size() && next < texts; ++section) {
      const int32_t presence = SectionStateAt(section).HeaderPresence;
      for (int k = 0; k < 6; ++k) slot((presence >> k & 1) != 0);
    }
    full.push_back(cps.back());
    cps = std::move(full);
  }
  // A separator of two characters (its mark and its paragraph's end) shows
  // no line.
  TDoc& doc = FContext.Doc;
  auto length = [&](size_t i) { return i + 1 < cps.size() ? int64_t(cps[i + 1]) - cps[i] : 0; };
  if (length(0) == 2) DocNotes(doc).NoteSeparators &= static_cast<uint8_t>(~1u);
  if (length(3) == 2) DocNotes(doc).NoteSeparators &= static_cast<uint8_t>(~2u);
  if (cps.size() <= 6) return {};
  cps.erase(cps.begin(), cps.begin() + 6);
  return cps;
}

void TReader::ReadHeadersFooters() {
  const std::vector<int32_t> cps = NormalizeHeaderPlex();
  if (cps.size() < 2) return;
  TDoc& doc = FContext.Doc;
  const int64_t start = FFib.StoryStart(stHdd);
  const int64_t end = start + FFib.Ccp[stHdd];
  auto cp = [&](int32_t offset) { return static_cast<int32_t>(std::clamp<int64_t>(start + offset, start, end)); };
  const int32_t savedStory = FStory;
  FStory = stHdd;
  for (size_t i = 0; i + 1 < cps.size(); ++i) {
    const size_t section = i / 6;
    if (section >= static_cast<size_t>(DocSections(doc).SectionCount())) break;
    // An empty text leaves the slot to the section before.
    const int32_t from = cp(cps[i]), to = cp(cps[i + 1]);
    if (to <= from) continue;
    std::vector<TPar*> pars = ReadStoryText(from, to);
    // Each text ends with an empty paragraph of its own.
    if (pars.size() >= 2 && pars.back()->CharCount <= 1 && GetParEndChar(*pars.back()) == chParMark) {
      delete pars.back();
      pars.pop_back();
    }
    FStoryBuilder->AddHeaderFooter(*DocSections(doc).GetSection(static_cast<int32_t>(section)), static_cast<int>(i % 6),
                                   std::move(pars));
  }
  FStory = savedStory;
}

std::string_view TReader::TableBytes(const TFcLcb& pair, bool required) const {
  const std::string& table = FTable;
  if (pair.Lcb == 0) return {};
  if (pair.Fc > table.size() || pair.Lcb > table.size() - pair.Fc) {
    if (required) throw EBadInput("a table of the document lies past the end of its stream", pair.Fc);
    return {};
  }
  return std::string_view(table).substr(pair.Fc, pair.Lcb);
}

void TReader::OpenStreams() {
  if (!FFib.Word97) {
    FTable = FMain;
    return;
  }
  if (!FStorage.ReadStream(FFib.Table1 ? "1Table" : "0Table", FTable)) {
    FContext.Damaged = true;
    throw EBadInput(std::string("the table stream \"") + (FFib.Table1 ? "1Table" : "0Table") + "\" is missing", 0);
  }
  FHasData = FStorage.ReadStream("Data", FData);
}

void TReader::Read(bool propertiesOnly) {
  // A container that cannot be read is a damaged file (the load says so).
  if (!FStorage.Open(FContext.Input())) {
    FContext.Damaged = true;
    throw EBadInput("not a compound file", 0);
  }
  if (!FStorage.ReadStream("WordDocument", FMain)) {
    FContext.Damaged = true;
    throw EBadInput("the document stream is missing", 0);
  }
  FFib = ParseFib(FMain);
  if (FFib.Encrypted) {
    const std::string name = FContext.Options ? FContext.Options->FileName : std::string();
    ShowMessageBoxFmt(Txt(txtWordEncrypted), name, mkInformation, mbOK);
    throw EBadInput("the document is encrypted", 0x0B);
  }
  OpenStreams();
  ReadDop();
  if (propertiesOnly) {
    ReadDocProperties();
    return;
  }
  ReadStoryPlexes();
  ReadFonts();
  if (FFib.Word97) FLists = ReadWordLists(FTable, FFib.PlcfLst.Fc, FFib.PlcfLst.Lcb, FFib.PlfLfo.Fc, FFib.PlfLfo.Lcb);
  MakeLists();
  ReadDocProperties();
  ReadStyleSheet();
  ReadBinTables();
  ReadSections();
  ReadFieldPlexes();
  ReadBookmarks();
  ReadPieces();
  ReadText();
}

// ---------------------------------------------------------------------------
// Stories

void TReader::ReadStoryPlexes() {
  auto refs = [this](const TFcLcb& pair, std::vector<int32_t>& cps, std::vector<bool>& automatic) {
    std::vector<std::string_view> frds;
    cps = ReadPlcCps(TableBytes(pair, false), 2, &frds);
    if (!cps.empty()) cps.pop_back();  // the end of the last entry
    automatic.clear();
    for (std::string_view frd : frds) automatic.push_back(Get16(frd, 0) != 0);
    cps.resize(std::min(cps.size(), automatic.size()));
  };
  refs(FFib.PlcffndRef, FStories.FootnoteRefs, FStories.FootnoteAuto);
  refs(FFib.PlcfendRef, FStories.EndnoteRefs, FStories.EndnoteAuto);
  FStories.FootnoteTexts = ReadPlcCps(TableBytes(FFib.PlcffndTxt, false), 0);
  FStories.EndnoteTexts = ReadPlcCps(TableBytes(FFib.PlcfendTxt, false), 0);
  FStories.HeaderTexts = ReadPlcCps(TableBytes(FFib.PlcfHdd, false), 0);
  // The drawing group and the drawings: a damaged tree is left unread.
  if (FFib.Word97 && FFib.DggInfo.Lcb > 0) {
    auto drawings = std::make_unique<TEscherRecord>(0, 0);
    try {
      // The drawing group, then each drawing after the byte that tells
      // whose it is (main text or headers).
      const std::string_view all = TableBytes(FFib.DggInfo, false);
      size_t at = 0;
      while (all.size() - at >= 8) {
        if (at > 0 && all.size() - at >= 9 && static_cast<uint8_t>(all[at]) <= 1 && Get16(all, at + 1) == 0x000F &&
            Get16(all, at + 3) == ertDgContainer)
          ++at;
        const size_t size = 8 + std::min<size_t>(Get32(all, at + 4), all.size() - at - 8);
        ReadEscherRecords(all.substr(at, size), *drawings, FFib.DggInfo.Fc + at);
        at += size;
      }
      FDrawings = std::move(drawings);
    } catch (const EBadInput&) {
    }
  }
}

// ---------------------------------------------------------------------------
// Pieces

void TReader::ReadPieces() {
  FPieces.clear();
  FPrcs.clear();
  const int64_t total = static_cast<int64_t>(FFib.StoryStart(StoryKinds));
  if (!FFib.Word97 && !FFib.Complex) {
    // One 8-bit piece from fcMin.
    TPiece piece;
    piece.CpStart = 0;
    piece.CpEnd = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    piece.Fc = FFib.FcMin;
    FPieces.push_back(piece);
    return;
  }
  const std::string_view clx = TableBytes(FFib.Clx, true);
  TBoundedReader in(clx);
  while (!in.AtEnd() && in.Peek() == 1) {
    in.Skip(1);
    const uint16_t size = in.U16LE();
    FPrcs.emplace_back(reinterpret_cast<const char*>(in.Block(size)), size);
  }
  if (in.AtEnd() || in.U8() != 2) return;  // no piece table: no text
  const uint32_t lcb = in.U32LE();
  if (lcb < 4 || lcb > in.Left()) throw EBadInput("the piece table runs past its table", in.Position());
  const size_t count = (lcb - 4) / 12;
  TBoundedReader plc = in.Sub(in.Position(), lcb);
  std::vector<int32_t> cps(count + 1);
  for (size_t i = 0; i <= count; ++i) cps[i] = plc.I32LE();
  int32_t reached = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t flags = plc.U16LE();
    (void)flags;
    const uint32_t fc = plc.U32LE();
    const uint16_t prm = plc.U16LE();
    // Pieces follow each other: a piece that reaches back into the text of
    // the one before it keeps only its part after that text.
    int32_t start = cps[i], end = cps[i + 1];
    if (start < 0 || end <= start) continue;
    TPiece piece;
    piece.Unicode = !(fc & 0x40000000) && FFib.Word97;
    piece.Fc = (fc & 0x40000000) ? (fc & ~0x40000000u) / 2 : fc;
    piece.Prm = prm;
    if (start < reached) {
      const int64_t skip = int64_t(reached) - start;
      if (reached >= end) continue;
      piece.Fc += static_cast<uint32_t>(skip * (piece.Unicode ? 2 : 1));
      start = reached;
    }
    piece.CpStart = start;
    piece.CpEnd = end;
    reached = end;
    FPieces.push_back(piece);
  }
}

// ---------------------------------------------------------------------------
// Text

char16_t TReader::Decode8(uint8_t b) {
  if (b < 0x80) return b;
  if (FDecodePage != FCodePage) {
    FDecodePage = FCodePage;
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i);
    std::u16string decoded;
    if (IsDoubleByteCodePage(FCodePage)) {
      decoded = CodePageToUtf16(all.substr(0, 128), 1252);
      decoded += CodePageToUtf16(all.substr(128), 1252);
    } else {
      decoded = CodePageToUtf16(all, FCodePage);
    }
    for (size_t i = 0; i < 256; ++i) FDecode[i] = i < decoded.size() ? decoded[i] : u'\uFFFD';
  }
  return FDecode[b];
}

void TReader::ReadText() {
  TDoc& doc = FContext.Doc;
  FStoryBuilder = std::make_unique<TStoryBuilder>(doc);
  const int32_t mainEnd = FFib.Ccp[stText];
  for (const TPiece& piece : FPieces) {
    if (piece.CpStart >= mainEnd) break;
    ReadPiece(piece, piece.CpStart, std::min(piece.CpEnd, mainEnd));
  }
  FinishText();
  if (!DocCore(doc).Mode(mfPasteOutsideMain)) ReadNotes();
  DocFiles(doc).HasTables = DocFiles(doc).HasTables || FContext.Settings.HasTables;
}

void TReader::ReadPiece(const TPiece& piece, int32_t cpFrom, int32_t cpTo) {
  const uint32_t step = piece.Unicode ? 2 : 1;
  // The piece's bytes, cut where the stream ends.
  if (cpFrom < piece.CpStart || cpTo <= cpFrom) return;
  const uint64_t start = piece.Fc + uint64_t(cpFrom - piece.CpStart) * step;
  if (start >= FMain.size()) return;
  const uint64_t available = (FMain.size() - start) / step;
  const int32_t count = static_cast<int32_t>(std::min<uint64_t>(uint64_t(cpTo - cpFrom), available));
  const auto* bytes = reinterpret_cast<const uint8_t*>(FMain.data()) + start;
  FPapCache.RunStart = FChpCache.RunStart = 1;  // the runs are looked up again for the new piece
  FPapCache.RunEnd = FChpCache.RunEnd = 0;
  ComputeParFormat(piece);
  ComputeCharFormat(piece);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t fc = static_cast<uint32_t>(start + uint64_t(i) * step);
    UpdateRuns(fc, piece);
    const char16_t c = piece.Unicode ? static_cast<char16_t>(Get16(bytes + 2 * i)) : Decode8(bytes[i]);
    HandleChar(c, FRunSpecial, cpFrom + i);
  }
}

void TReader::EmitFormat() {
  if (CharFormatsEqual(FRunFormat, FEmitted)) return;
  for (int n = CharPropCount - 1; n >= 0; --n)
    if (FRunFormat[n] != FEmitted[n]) FContext.CurrentPar->AppendCode(static_cast<uint8_t>(n), FRunFormat[n]);
  FEmitted = FRunFormat;
}

void TReader::AppendText(char16_t c) {
  EmitFormat();
  AppendCharToParagraph(FContext, c);
  FParHasText = true;
}

void TReader::AppendSpecial(char16_t kind) {
  EmitFormat();
  AppendSpecialChar(FContext, kind);
  FParHasText = true;
}

// The paragraph being read takes the run's paragraph format and is
// followed by a new one.
void TReader::EndParagraph(bool withMark) {
  if (withMark) AppendSpecial(chParMark);
  FContext.CurrentPar->Format = FParFormat;
  NewReaderParagraph();
  FEmitted = FContext.DefaultCharFormat;
  FParHasText = false;
}

void TReader::EndCell() {
  if (FCellsInRow >= MaxRowCells) {
    EndParagraph(true);
    return;
  }
  EmitFormat();
  FContext.CurrentPar->AppendCode(icCellEnd, 0);
  ++FCellsInRow;
  EndParagraph(false);
}

void TReader::EndRow() {
  TTableRow* row = MakeRow(FPar, FCellsInRow);
  // Cells the definition has and the text did not end are ended empty.
  while (FCellsInRow < row->Def.CellCount()) {
    FContext.CurrentPar->AppendCode(icCellEnd, 0);
    ++FCellsInRow;
    FContext.CurrentPar->Format = FParFormat;
    NewReaderParagraph();
  }
  TPar& par = *FContext.CurrentPar;
  par.Text->SetLength(0);
  par.CharCount = 0;
  par.TextChanged();
  par.AppendCode(icRowEnd, static_cast<int32_t>(row->Handle()));
  FCellsInRow = 0;
  EndParagraph(false);
}

void TReader::SectionBreak(int32_t cp) {
  (void)cp;
  TDoc& doc = FContext.Doc;
  TSection* last = DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1);
  EmitFormat();
  FContext.CurrentPar->AppendCode(icSectionBreak, static_cast<int32_t>(last->Handle()));
  ApplySectionState(*last, SectionStateAt(FNextSection));
  ++FNextSection;
  TSection* next = DocSections(doc).AddSection(last);
  const TSectionState following = SectionStateAt(FNextSection);
  switch (following.BreakCode) {
    case 0: last->Props.BreakKind = sbContinuous; break;
    case 2: last->Props.BreakKind = sbNextPage; break;
    case 3: last->Props.BreakKind = sbEvenPage; break;
    case 4: last->Props.BreakKind = sbOddPage; break;
    default: break;
  }
  (void)next;
  EndParagraph(false);
}

void TReader::HandleChar(char16_t c, bool special, int32_t cp) {
  TDoc& doc = FContext.Doc;
  if (!FBookmarkStarts.empty()) HandleMarkers(cp);
  const bool sectionEnd =
      c == 12 && std::binary_search(FSedCps.begin() + (FSedCps.empty() ? 0 : 1), FSedCps.end(), cp + 1);
  if (FRunDeleted && !sectionEnd && c != 7) return;
  if (special) {
    switch (c) {
      case 19: FieldBegin(cp); return;
      case 20: FieldSeparator(); return;
      case 21: FieldEnd(); return;
      default: break;
    }
    if (FCodeLevels > 0) return;
    // A note reference of the main text; in a note's own text the mark
    // shows the note's number (the open pipeline puts it in a note-number
    // field).
    if (c == 2) {
      if (FStoryPars && (FStory == stFtn || FStory == stEdn)) {
        EmitFormat();
        AppendSpecialChar(FContext, chNoteReference);
        FParHasText = true;
        return;
      }
      if (!FStoryPars && FStoryBuilder && !DocCore(doc).Mode(mfPasteOutsideMain)) {
        for (bool endnote : {false, true}) {
          const std::vector<int32_t>& refs = endnote ? FStories.EndnoteRefs : FStories.FootnoteRefs;
          const auto at = std::lower_bound(refs.begin(), refs.end(), cp);
          if (at == refs.end() || *at != cp) continue;
          EmitFormat();
          TField* reference = FStoryBuilder->AddNoteReference(*FContext.CurrentPar, endnote);
          FNoteRefs.push_back({reference, endnote, static_cast<size_t>(at - refs.begin())});
          FParHasText = true;
          break;
        }
      }
      return;
    }
    // A symbol: the character and font of the symbol property.
    if (FSymbolChar != 0) {
      const int32_t font = FRunFormat[cpFont];
      if (FSymbolFont >= 0) FRunFormat[cpFont] = FSymbolFont;
      char16_t ch = FSymbolChar;
      if (ch >= 0xF020 && ch <= 0xF0FF) ch = static_cast<char16_t>(ch - 0xF000);
      if (ch < 32) {
        AppendText(ch);
      } else {
        // A SYMBOL field that shows the character in its font.
        std::u16string fontName;
        for (const TFontEntry& entry : FFonts)
          if (entry.Handle == FSymbolFont) {
            fontName = entry.Name;
            break;
          }
        TField* field = NewFieldOfType(ftSymbol);
        DocFiles(doc).ReaderOwnedObjects.emplace_back(field);
        field->Code = BuildSymbolField(ch, fontName);
        EmitFormat();
        FContext.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(field->Handle()));
        AppendText(ch);
        FContext.CurrentPar->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
      }
      FRunFormat[cpFont] = font;
      return;
    }
    if (c == 1) {
      ReadInlinePicture();
      return;
    }
    if (c == 8) {
      ReadDrawnObject(cp);
      return;
    }
    // The other marks of objects are not text.
    if (c < 32 || c == 40) return;
  }
  if (FSkipToFieldSeparator) {
    if (c == 20 || c == 21) FSkipToFieldSeparator = false;
    return;
  }
  if (FCodeLevels > 0 && (c >= 32 || c == 9)) {
    AddCodeChar(c);
    return;
  }
  // Other programs keep the value of a SET as its result; it is not shown.
  if ((c >= 32 || c == 9 || c == 30 || c == 31) && InHiddenFieldResult()) return;
  const bool pasteOutside = FStoryPars || DocCore(doc).Mode(mfPasteOutsideMain) || DocCore(doc).Mode(mfPasteIntoTable);
  const int32_t tableLevel = ParFormatGetProp(FParFormat, ppTableLevel);
  const bool inTable = tableLevel != UndefinedProp && tableLevel > 0;
  switch (c) {
    case 7:
      if (DocCore(doc).Mode(mfFlattenTables)) {
        if (FPar.Ttp != 1) EndParagraph(true);
        return;
      }
      if (tableLevel != 1) return;
      if (FPar.Ttp == 1) {
        if (FPar.CellCount != UndefinedProp && FPar.CellCount > 0) {
          EndRow();
        } else {
          ParFormatSetProp(FParFormat, ppTableLevel, 0);
          EndParagraph(true);
        }
      } else {
        EndCell();
      }
      return;
    case 9: AppendSpecial(chTab); return;
    case 11: AppendSpecial(chLineBreak); return;
    case 12:
      if (pasteOutside || inTable) {
        if (sectionEnd)
          EndParagraph(true);
        else
          AppendSpecial(chLineBreak);
      } else if (sectionEnd) {
        SectionBreak(cp);
      } else {
        AppendSpecial(chPageBreak);
      }
      return;
    case 13:
      // The row end of a nested table is dropped with its table.
      if (FPar.InnerTtp == 1) return;
      EndParagraph(true);
      return;
    case 14: AppendSpecial(pasteOutside || inTable ? chLineBreak : chColumnBreak); return;
    case 19: FSkipToFieldSeparator = true; return;
    case 30: AppendSpecial(chNonBreakingHyphen); return;
    case 31: AppendSpecial(chOptionalHyphen); return;
    case 0x96: AppendText(u'\u2013'); return;
    case 0x97: AppendText(u'\u2014'); return;
    case 0xA0: AppendSpecial(chNonBreakingSpace); return;
    default: break;
  }
  if (c < 32) return;
  if (const char16_t kind = SpecialKindOfChar(c)) {
    AppendSpecial(kind);
    return;
  }
  AppendText(c);
}

void TReader::FinishText() {
  TDoc& doc = FContext.Doc;
  CloseOpenFields();
  // The last section takes the properties of the last descriptor.
  if (!FSedCps.empty())
    ApplySectionState(*DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1), SectionStateAt(FNextSection));
  // An empty paragraph after a final section break (the story's last mark
  // alone in it, or not even that): the break becomes a paragraph mark and
  // the last section, which holds nothing, goes.
  TPar* current = FContext.CurrentPar;
  int32_t count = DocCore(doc).ParCount();
  if (current->CharCount != 0 || count < 2 || DocSections(doc).SectionCount() < 2) return;
  int32_t breakPar = count - 2;
  if (GetParEndChar(*DocCore(doc).GetPar(breakPar)) != chSectionBreak) {
    const TPar& mark = *DocCore(doc).GetPar(breakPar);
    if (mark.CharCount != 1 || GetParEndChar(mark) != chParMark || breakPar < 1) return;
    --breakPar;
    if (GetParEndChar(*DocCore(doc).GetPar(breakPar)) != chSectionBreak) return;
  }
  TPar* previous = DocCore(doc).GetPar(breakPar);
  TMemory& text = *previous->Text;
  int32_t end = text.Length();
  while (end >= InlineCodeSize && CodeEndsAt(text.Data() + end) &&
         CodeAt(text.Data() + end - InlineCodeSize) != icSectionBreak)
    end -= InlineCodeSize;
  if (end < InlineCodeSize) return;
  WriteInlineCode(text.Data() + end - InlineCodeSize, icSpecialChar, chParMark);
  previous->TextChanged();
  DocCore(doc).DeletePars(breakPar + 1, count - breakPar - 1);
  FContext.CurrentPar = previous;
  TSection* lastSection = DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1);
  DocSections(doc).Sections->Remove(lastSection);
  delete lastSection;
  DocCore(doc).SetMode(mfSectionTableDirty, true);
}

}  // namespace word

uint16_t WordSprmOfPieceIndex(uint8_t isprm) {
  switch (isprm) {
    case 0x04: return 0x2602;
    case 0x05: return 0x2403;
    case 0x07: return 0x2405;
    case 0x08: return 0x2406;
    case 0x09: return 0x2407;
    case 0x0C: return 0x260A;
    case 0x0E: return 0x240C;
    case 0x18: return 0x2416;
    case 0x19: return 0x2417;
    case 0x2C: return 0x242A;
    case 0x33: return 0x2431;
    case 0x41: return 0x0800;
    case 0x42: return 0x0801;
    case 0x43: return 0x0802;
    case 0x47: return 0x0806;
    case 0x55: return 0x0835;
    case 0x56: return 0x0836;
    case 0x57: return 0x0837;
    case 0x58: return 0x0838;
    case 0x59: return 0x0839;
    case 0x5A: return 0x083A;
    case 0x5B: return 0x083B;
    case 0x5C: return 0x083C;
    case 0x5E: return 0x2A3E;
    case 0x62: return 0x2A42;
    case 0x68: return 0x2A48;
    case 0x75: return 0x0855;
    case 0x76: return 0x0856;
    default: return 0;
  }
}

bool ReadWordDoc(TReaderContext& context, bool propertiesOnly) {
  return RunReader(context, [&] { word::TReader(context).Read(propertiesOnly); });
}
