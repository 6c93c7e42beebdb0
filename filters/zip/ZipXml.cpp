/*
 * Extracts one archive member and parses it, answering every failure with the shared empty node so
 * that callers need no null check.
 */
#include "filters/zip/ZipXml.h"

#include <string>

#include "filters/xml/XML.h"
#include "foundation/files/ZipReader.h"

TXML* ExtractXml(TUnpackedZip& zip, std::string_view listedPath, std::vector<TXML*>& trees) {
  std::string data;
  if (!zip.ExtractToMemory(listedPath, data) || data.empty()) return EmptyXmlNode();
  TXML* root = ParseXml(data);
  if (!root) return EmptyXmlNode();
  root->FileName = zip.Strings(zip.IndexOf(listedPath));
  trees.push_back(root);
  return root;
}
