/*
 * Splits a PLC into its leading CPs and the views of its data entries.
 */
#include "filters/doc/WordStories.h"

#include <cstring>

std::vector<int32_t> ReadPlcCps(std::string_view plc, size_t dataSize, std::vector<std::string_view>* data) {
  std::vector<int32_t> cps;
  if (plc.size() < 4) return cps;
  const size_t n = dataSize == 0 ? (plc.size() - 4) / 4 : (plc.size() - 4) / (4 + dataSize);
  cps.resize(n + 1);
  for (size_t i = 0; i <= n; ++i) {
    uint32_t v;
    std::memcpy(&v, plc.data() + 4 * i, 4);
    cps[i] = static_cast<int32_t>(v);
    if (i > 0 && cps[i] < cps[i - 1]) {
      cps.resize(i);
      break;
    }
  }
  if (data) {
    data->clear();
    // n still counts by the table's size, so entries are located correctly even when disorder cut
    // cps short.
    for (size_t i = 0; i + 1 < cps.size(); ++i) data->push_back(plc.substr(4 * (n + 1) + dataSize * i, dataSize));
  }
  return cps;
}
