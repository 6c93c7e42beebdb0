// The module's entries, as its files define them (inside the module only).
#pragma once
#include "platform/network/NetworkModule.h"

TWebFetchResult FetchModuleWebFile(const std::string& url, const std::string& targetPath, size_t maxBytes,
                                   int32_t timeoutMs);
std::unique_ptr<THttpStream> OpenModuleHttpStream(const std::string& url, const std::string& agent, int32_t stallMs,
                                                  const TNetworkPolicy& policy);
