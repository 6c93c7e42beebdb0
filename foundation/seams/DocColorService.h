// What the foundation's colour controls need of the document colours: the
// name of a colour and the automatic text and background colours of the
// document palette.  The colour manager registers itself at start-up; until
// then the null service names no colours and uses black on white.
#pragma once
#include <string>

#include "platform/base/Types.h"

class TDocColorService {
 public:
  virtual ~TDocColorService() = default;
  // "Auto", a named colour or "RGB(r,g,b)".
  virtual std::string ColorName(TColor color) = 0;
  virtual TColor AutoTextColor() = 0;
  virtual TColor AutoBackgroundColor() = 0;
};

class NullDocColorService : public TDocColorService {
 public:
  std::string ColorName(TColor) override { return ""; }
  TColor AutoTextColor() override { return 0x000000; }
  TColor AutoBackgroundColor() override { return 0xFFFFFF; }
};

TDocColorService& GetDocColorService();
// Registers the service (nullptr puts the null service back).
void SetDocColorService(TDocColorService* service);
