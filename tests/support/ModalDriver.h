// Drives modal loops in tests: a step posted before a modal form runs is
// handled inside its loop, where the form exists.
#pragma once
#include <deque>
#include <functional>

#include "platform/input/App.h"

class TModalDriver : public TMessageTarget {
 public:
  static constexpr uint32_t kStep = WM_USER + 0x3A1;
  // Queues a step; each step runs at one turn of the loop, in order.
  void Then(std::function<void()> step) {
    FSteps.push_back(std::move(step));
    PostMessage(Handle(), kStep);
  }
  void WndProc(TMessage& msg) override {
    if (msg.Msg != kStep || FSteps.empty()) return;
    auto step = std::move(FSteps.front());
    FSteps.pop_front();
    step();
  }
  bool Done() const { return FSteps.empty(); }

 private:
  std::deque<std::function<void()>> FSteps;
};
