// The main window until the commands layer brings its own: an empty window
// with the application's title that answers the requests of other running
// copies and ends the start-up state when the start-up is done.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/startup/InstanceHandOver.h"
#include "platform/controls/Forms.h"

class TBasicMainWindow : public TForm, public TInstanceRequestHandler {
 public:
  TBasicMainWindow();
  ~TBasicMainWindow() override;
  const char* ClassName() const override { return "TBasicMainWindow"; }

  void WndProc(TMessage& msg) override;
  // Nothing is answered while the program terminates or when this copy was
  // started to print.  Files to open or print are kept in PendingRequests,
  // in the order they came.
  int64_t HandleInstanceRequest(uint32_t code, const std::string& path) override;

  std::vector<std::pair<uint32_t, std::string>> PendingRequests;
};
