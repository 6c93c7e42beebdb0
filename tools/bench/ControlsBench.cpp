// Laying out 60,000 characters of Latin and of CJK text in the hypertext
// box and in the rich viewer.  CJK text has thousands of distinct
// characters, each measured once and then found in the width cache.  The
// first layout of each text (the font layer finding its fallback faces) is
// not timed.  Prints "name value unit" lines.  Usage: bench_controls
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/controls/HyperBox.h"
#include "foundation/controls/RichViewer.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/Forms.h"
#include "platform/input/App.h"

namespace {

double Ms(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::u16string Text(bool cjk) {
  std::u16string text;
  for (int i = 0; i < 60000; ++i) text += cjk ? char16_t(0x4E00 + i % 20000) : char16_t(u'a' + i % 26);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  TApp app(argc, argv);
  UiMetrics = TUiMetrics{};
  TForm form{nullptr};
  form.SetBounds(0, 0, 600, 400);
  auto* box = new THyperBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 300, 200);
  auto* viewer = new TRichViewer(&form);
  viewer->SetParent(&form);
  viewer->SetBounds(0, 200, 400, 100);
  form.Show();
  for (const bool cjk : {false, true}) {
    const std::u16string text = Text(cjk);
    const char* kind = cjk ? "cjk" : "latin";
    box->Text = text;
    box->FormatText(300);
    std::printf("hyperbox_layout_%s %.1f ms\n", kind, Ms([&] {
                  box->Text = text;
                  box->FormatText(300);
                }));
    viewer->SetText(text);
    std::printf("richviewer_layout_%s %.1f ms\n", kind, Ms([&] { viewer->SetText(text); }));
  }
  return 0;
}
