// The ids of document formats, which the document keeps, the settings
// store by short name and the open and save pipelines read and write.
// Formats are told by content, never by file name.
#pragma once
#include <cstdint>

using TDocFormat = int32_t;

constexpr TDocFormat dfRtf = 0;
constexpr TDocFormat dfDoc = 1;
constexpr TDocFormat dfDocx = 2;
constexpr TDocFormat dfOdt = 3;
constexpr TDocFormat dfEncrypted = 4;
constexpr TDocFormat dfWri = 5;
constexpr TDocFormat dfPlainText = 6;
// The first value that asks the open pipeline to detect the format (every
// value from here on, except dfHtml, does).
constexpr TDocFormat dfDetect = 7;
// A web page: read from files and the clipboard, never written in place
// (pages are saved through Save As Web Page).
constexpr TDocFormat dfHtml = 0xF000;
// The short name safe copies record a web page's format by (the others'
// are the settings' DocFormatShortName).
constexpr const char* HtmlFormatShortName = "HTML";
// The format a load refused.
constexpr TDocFormat dfRefused = -1;

// The number of formats with names (ids 0 to 6).
constexpr int DocFormatCount = 7;

inline bool IsNamedDocFormat(TDocFormat format) { return format >= 0 && format < DocFormatCount; }
// A format a document can have been read in: the named ones and HTML.
inline bool IsDocumentFormat(TDocFormat format) { return IsNamedDocFormat(format) || format == dfHtml; }
// A value that asks for detection.
inline bool AsksForDetection(TDocFormat format) { return format >= dfDetect && format != dfHtml; }

// ".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt"; ".html" for a
// web page; empty for other values.
const char* DocFormatExtension(TDocFormat format);
