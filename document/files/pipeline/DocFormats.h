// Document formats: the id of every format the open and save pipelines
// know, with the extension and interface name of each.  Formats
// are told by content, never by file name.
#pragma once
#include <string>

#include "foundation/files/DocFormatIds.h"

// The order in which detection tries the formats; plain text when none fits.
constexpr TDocFormat DetectionOrder[6] = {dfRtf, dfDocx, dfEncrypted, dfDoc, dfOdt, dfWri};

// The short names ("RTF", ...), their reverse and the writable formats are
// the settings' (DocFormatShortName, DocFormatFromShortName,
// IsWritableDocFormat in foundation/settings/Options.h).

// The interface name ("Rich Text Format", ...), read at the moment of use;
// empty for other values.
std::string DocFormatInterfaceName(TDocFormat format);
