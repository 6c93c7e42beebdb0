/*
 * Exports the module's function table as one static object that callers must not free.
 */
#include "platform/network/ModuleParts.h"

extern "C" __attribute__((visibility("default"))) const TNetworkModule* KstNetworkModule() {
  static const TNetworkModule module{kNetworkModuleVersion, FetchModuleWebFile, OpenModuleHttpStream};
  return &module;
}
