// Feeds arbitrary bytes to the reader of stored toolbar layouts, as the
// binary value and as its hexadecimal text, and checks that what a layout
// writes reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/settings/SettingsFile.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A fixed screen: the defaults must not ask the desktop.
  TSettingsEnvironment env;
  env.ScreenWidth = 1920;
  env.ScreenDpi = 96;
  SetSettingsEnvironment(env);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (uint8_t style : {tsToolBands, tsClassic}) {
    TToolbarSettings layout(style);
    layout.LoadFromBytes(bytes);
    for (int bar = 0; bar < ToolbarCount; ++bar) {
      (void)layout.BarWidth(bar);
      (void)layout.BarRowCount(bar);
    }
    const std::string written = layout.SaveToBytes();
    TToolbarSettings again(style);
    again.LoadFromBytes(written);
    if (again.SaveToBytes() != written) std::abort();
    TToolbarSettings text(style);
    (void)text.LoadFromText(bytes);
  }
  return 0;
}
