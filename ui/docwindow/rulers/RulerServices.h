// What the rulers ask of the command layer: the pop-up menu of a ruler
// ("RULER" or "VRULER") and the commands their double clicks run, the Tabs
// dialog with the stop to select among them.  Until the command layer
// registers its services nothing opens and nothing runs.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TRulerServices {
 public:
  virtual ~TRulerServices() = default;
  // Opens the ruler's menu at a screen point.
  virtual void ShowMenu(bool /*vertical*/, TPoint /*screen*/) {}
  // Runs a command by id.
  virtual void RunCommand(int32_t /*command*/) {}
  // Runs a command with a 32-bit value (the Tabs dialog with the position
  // of the stop to select, or none).
  virtual void RunValueCommand(int32_t /*command*/, int32_t /*value*/) {}
};
using TNullRulerServices = TRulerServices;

// nil puts the do-nothing services back.
void SetRulerServices(TRulerServices* services);
TRulerServices& GetRulerServices();
