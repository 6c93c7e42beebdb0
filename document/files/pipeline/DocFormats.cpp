/*
 * Looks up the text of a format's name, with HTML answered apart from the table of the other named
 * formats.
 */
#include "document/files/pipeline/DocFormats.h"

#include "foundation/texts/TextLocalization.h"

namespace {

// Indexed directly by format id, so the entries must keep the order of the ids.
const uint16_t kInterfaceNames[DocFormatCount] = {txtFormatNameRtf,      txtFormatNameDoc,       txtFormatNameDocx,
                                                  txtFormatNameOdt,      txtFormatNameEncrypted, txtFormatNameWri,
                                                  txtFormatNamePlainText};

}  // namespace

std::string DocFormatInterfaceName(TDocFormat format) {
  if (format == dfHtml) return Txt(txtFormatNameHtml);
  return IsNamedDocFormat(format) ? Txt(kInterfaceNames[format]) : std::string();
}
