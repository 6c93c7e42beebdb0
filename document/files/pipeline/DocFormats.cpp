#include "document/files/pipeline/DocFormats.h"

#include "foundation/texts/TextLocalization.h"

namespace {

const char* const kExtensions[DocFormatCount] = {".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt"};
const uint16_t kInterfaceNames[DocFormatCount] = {txtFormatNameRtf,      txtFormatNameDoc,       txtFormatNameDocx,
                                                  txtFormatNameOdt,      txtFormatNameEncrypted, txtFormatNameWri,
                                                  txtFormatNamePlainText};

}  // namespace

const char* DocFormatExtension(TDocFormat format) { return IsNamedDocFormat(format) ? kExtensions[format] : ""; }

std::string DocFormatInterfaceName(TDocFormat format) {
  return IsNamedDocFormat(format) ? Txt(kInterfaceNames[format]) : std::string();
}
