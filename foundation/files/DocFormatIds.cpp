/*
 * Looks up the file extension of a format id, taking HTML apart because its id lies far outside
 * the table.
 */
#include "foundation/files/DocFormatIds.h"

const char* DocFormatExtension(TDocFormat format) {
  static const char* const kExtensions[DocFormatCount] = {".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt"};
  if (format == dfHtml) return ".html";
  return IsNamedDocFormat(format) ? kExtensions[format] : "";
}
