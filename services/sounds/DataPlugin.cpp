/*
 * Parses a tagged container held in memory: after a 4-byte magic come elements made of a length, a
 * kind byte, a name and data that may itself hold elements. Open reads the file and hands its
 * bytes to OpenBytes, which keeps them in FBytes and parses the top level; ReadLevel parses a
 * deeper one on request. Elements store offsets into FBytes, so they only fit the plugin that
 * produced them, until it opens other bytes.
 */
#include "services/sounds/DataPlugin.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"

bool TDataPlugin::Open(const std::string& path, uint32_t magic) {
  FPath = path;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) {
    ShowMessageBoxFmt(Txt(txtCannotOpenFile), path, mkError, mbOK);
    return false;
  }
  std::string bytes;
  if (size <= MaxDataPluginBytes) {
    // One read of the whole file.
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  if (size > MaxDataPluginBytes || !OpenBytes(std::move(bytes), magic)) {
    FPath = path;
    ShowMessageBoxFmt(Txt(txtNotADataPlugin), path, mkError, mbOK);
    return false;
  }
  FPath = path;
  return true;
}

bool TDataPlugin::OpenBytes(std::string bytes, uint32_t magic) {
  FBytes = std::move(bytes);
  FTop.clear();
  if (FBytes.size() < 4 || FBytes.size() > MaxDataPluginBytes) return false;
  uint32_t found = 0;
  std::memcpy(&found, FBytes.data(), 4);
  if (found != magic) return false;
  return ReadElements(4, FBytes.size(), FTop);
}

bool TDataPlugin::ReadLevel(const TDPElement& parent, std::vector<TDPElement>& out) const {
  // Clearing out would destroy a parent stored in it, so parent must live elsewhere.
  out.clear();
  return ReadElements(parent.DataStart, parent.DataEnd, out);
}

std::string_view TDataPlugin::Data(const TDPElement& e) const {
  return std::string_view(FBytes).substr(e.DataStart, e.DataSize());
}

bool TDataPlugin::ReadElements(size_t start, size_t end, std::vector<TDPElement>& out) const {
  size_t p = start;
  while (p < end) {
    // Six bytes are the smallest element: length, kind and name length. The test also keeps end -
    // p - 4 below from wrapping.
    if (end - p < 6 || out.size() >= MaxDataPluginElements) return false;
    uint32_t rest = 0;
    std::memcpy(&rest, FBytes.data() + p, 4);
    if (rest > end - p - 4) return false;  // reaches beyond the level
    // rest counts what follows the length field: with p = 4, a 4-byte name and 10 data bytes, rest
    // is 16, DataStart 14 and DataEnd 24.
    const size_t elementEnd = p + 4 + rest;
    TDPElement e;
    e.Kind = static_cast<uint8_t>(FBytes[p + 4]);
    const size_t nameLength = static_cast<uint8_t>(FBytes[p + 5]);
    // Guarantees DataStart <= DataEnd, so DataSize cannot wrap.
    if (rest < 2 + nameLength) return false;
    e.Name.assign(FBytes.data() + p + 6, nameLength);
    e.DataStart = p + 6 + nameLength;
    e.DataEnd = elementEnd;
    out.push_back(std::move(e));
    p = elementEnd;
  }
  return p == end;
}

const TDPElement* FindElement(const std::vector<TDPElement>& list, std::string_view name) {
  for (const TDPElement& e : list)
    if (e.Name == name) return &e;
  return nullptr;
}
