// The clipboard formats this program writes and the questions asked of a
// list of offered formats: the registered formats, the native flag word
// "KDR Data", the "HTML Format" block, the locale, the written-formats
// setting and the paste kind and preferred format of a format list.
// Everything here works on plain values, so that the clipboard manager and
// the paste code share one reading of the data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The registered formats (registered on first use, the same for the run).
uint32_t RtfClipFormat();
uint32_t HtmlClipFormat();
uint32_t NativeClipFormat();        // "KDR Data"
uint32_t FileGroupClipFormat();     // "FileGroupDescriptor"
uint32_t FileContentsClipFormat();  // "FileContents"
uint32_t ClipLibraryDragFormat();   // "KSTCLIPLIB<n>", private to this running copy

// The data fallback of a read and the candidates of Paste Special, in
// order: the first five are the fallback, all six the candidates.
std::vector<uint32_t> PasteFallbackFormats();

// ---- The native flag word.
constexpr uint16_t nfBlock = 1;          // the copy was a block (column) selection
constexpr uint16_t nfTableCells = 2;     // table cells were copied with RTF; high byte: selection type
constexpr uint16_t nfNotWholeWords = 4;  // not one plain range of whole words

struct TNativeWordInput {
  bool BlockSelection = false;
  bool Picture = false;
  int32_t RangeCount = 1;
  bool RangeOnWordBoundaries = true;
  bool RtfWritten = false;
  bool CellSelection = false;
  uint8_t TableSelectionType = 0;  // 0 none or partial, 1 block of cells, 2 rows, 3 whole table
};
uint16_t MakeNativeWord(const TNativeWordInput& in);
// The word from its 2 bytes (little-endian); 0 when fewer bytes came.
uint16_t ReadNativeWord(std::string_view bytes);

// ---- The written-formats setting "ClipFmts": a set bit switches a format
// off; all four set reads as none set.
constexpr uint8_t cfNoRtf = 1, cfNoHtml = 2, cfNoText = 4, cfNoPictures = 8;
uint8_t EffectiveClipFormatsSetting(uint8_t stored);

// ---- "HTML Format": the header of four ten-digit offsets in front of the
// page, which holds the fragment markers.  Empty when the page is empty or
// lacks a marker.
constexpr size_t HtmlClipHeaderLength = 105;
std::string MakeClipboardHtml(std::string_view page);
// The "SourceURL:" value of a block: the run of spaces and address
// characters after the key, trimmed; empty without the key.  Only the
// header (what comes before the first '<') is searched.
std::string ReadHtmlSourceUrl(std::string_view block);

// ---- CF_LOCALE: 4 bytes, a language id; a primary language alone (1023
// or less) gets the default sublanguage.  0 when the bytes are too few.
int32_t ReadClipLocale(std::string_view bytes);
std::string LocaleBytes(int32_t language);

// ---- Paste questions over the listed formats (in the order offered).
constexpr uint8_t pkNothing = 0, pkText = 1, pkRtf = 2, pkHtml = 3, pkPicture = 4, pkFiles = 5;
uint8_t PasteKindOf(const std::vector<uint32_t>& formats, bool fromDrop);
// The format to read for a kind: 1 the text format, 2 RTF, 3 HTML, 5
// CF_HDROP, pictures CF_BITMAP when listed, else CF_ENHMETAFILE (from a
// drop: CF_ENHMETAFILE, CF_DIB, CF_METAFILEPICT, the first listed).
uint32_t PreferredFormatOf(const std::vector<uint32_t>& formats, uint8_t kind, bool fromDrop);
// The first listed CF_UNICODETEXT (or, from a drop, "FileGroupDescriptor");
// -1 when none.
int64_t TextFormatOf(const std::vector<uint32_t>& formats, bool fromDrop);

// ---- A dropped link file's text: the address after "URL=" on its first
// line longer than four characters that begins with it, else the whole
// text up to its first zero byte.
std::string LinkFileText(std::string_view contents);
