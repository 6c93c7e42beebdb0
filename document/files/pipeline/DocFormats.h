// Document formats: the id of every format the open and save pipelines
// know, with the extension and interface name of each.  Formats
// are told by content, never by file name.
#pragma once
#include <cstdint>
#include <string>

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
// HTML: read from the clipboard only, never detected; written through a
// saving flag.
constexpr TDocFormat dfHtml = 0xF000;
// The format a load refused.
constexpr TDocFormat dfRefused = -1;

// The number of formats with names (ids 0 to 6).
constexpr int DocFormatCount = 7;
// The order in which detection tries the formats; plain text when none fits.
constexpr TDocFormat DetectionOrder[6] = {dfRtf, dfDocx, dfEncrypted, dfDoc, dfOdt, dfWri};

inline bool IsNamedDocFormat(TDocFormat format) { return format >= 0 && format < DocFormatCount; }
// A value that asks for detection.
inline bool AsksForDetection(TDocFormat format) { return format >= dfDetect && format != dfHtml; }
// The short names ("RTF", ...), their reverse and the writable formats are
// the settings' (DocFormatShortName, DocFormatFromShortName,
// IsWritableDocFormat in foundation/settings/Options.h).

// ".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt"; empty for other
// values.
const char* DocFormatExtension(TDocFormat format);
// The interface name ("Rich Text Format", ...), read at the moment of use;
// empty for other values.
std::string DocFormatInterfaceName(TDocFormat format);
