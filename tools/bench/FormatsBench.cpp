// Documents with very many formats and styles: the work that a linear
// search per item would make quadratic.  Prints "name value unit" lines:
//   rtf_chained_styles_open   opening an RTF file with 20,000 styles, each
//                             based on the one before
//   style_names_fix_N         naming N unnamed and N equally named styles
//   format_runs_collect       collecting the format runs of 2 x 150,000
//                             distinct character spacings
//   reveal_text_all/_direct   describing 2 x 20,000 distinct spacings in
//                             the Reveal pane, all and direct formatting
// Usage: bench_formats
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/Constant.h"
#include "platform/input/App.h"
#include "platform/testing/TestSeams.h"
#include "ui/commands/board/RevealText.h"

namespace {

double Ms(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Print(const std::string& name, double ms) { std::printf("%s %.1f ms\n", name.c_str(), ms); }

TDocPtr OpenRtf(const std::string& rtf) {
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).WholeDocument = true;
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()), "bench");
  TMessageBoxScript::Instance().Begin();
  const bool loaded = DocFiles(*doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  if (!loaded) return nullptr;
  DocCore(*doc).SetMode(mfNoWindow, true);
  return doc;
}

// Two paragraphs, each with one character per character spacing 1..count.
std::string DistinctSpacings(int count) {
  std::string rtf = "{\\rtf1\\ansi";
  for (int par = 0; par < 2; ++par) {
    rtf += "\\pard";
    for (int n = 1; n <= count; ++n) rtf += "{\\expndtw" + std::to_string(n) + " x}";
    rtf += "\\par";
  }
  return rtf + "}";
}

void ChainedStyles() {
  std::string rtf = "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}";
  for (int i = 1; i <= 20000; ++i)
    rtf +=
        "{\\s" + std::to_string(i) + "\\sbasedon" + std::to_string(i - 1) + "\\b129\\i129 s" + std::to_string(i) + ";}";
  rtf += "}\\pard\\s20000 x\\par}";
  TDocPtr doc;
  Print("rtf_chained_styles_open", Ms([&] { doc = OpenRtf(rtf); }));
}

void StyleNames() {
  for (const int count : {1000, 10000, 100000}) {
    TStyleList unnamed, repeated;
    for (int i = 0; i < count; ++i) {
      for (TStyleList* list : {&unnamed, &repeated}) {
        TStyle* s = list->NewStyle();
        s->InternalName = s->DisplayName = list == &unnamed ? u"" : u"Imported";
        list->Append(s);
      }
    }
    Print("style_names_fix_" + std::to_string(count), Ms([&] {
            unnamed.FixNames();
            repeated.FixNames();
          }));
  }
}

void FormatRuns() {
  TDocPtr doc = OpenRtf(DistinctSpacings(150000));
  if (!doc) return;
  TCompoundFragment* all = AcquireFragment();
  DocSelection(*doc).GetAllStoryRanges(*all);
  Print("format_runs_collect", Ms([&] { DocFormats(*doc).CollectFormatRuns(*all); }));
  ReleaseFragment(all);
}

void RevealText() {
  TDocPtr doc = OpenRtf(DistinctSpacings(20000));
  if (!doc) return;
  for (const bool direct : {false, true}) {
    TCompoundFragment* all = AcquireFragment();
    DocSelection(*doc).GetAllStoryRanges(*all);
    DocFormats(*doc).CollectFormatRuns(*all);
    TRevealOptions options;
    options.Scope = rsSelection;
    options.DirectOnly = direct;
    TRevealText out;
    Print(direct ? "reveal_text_direct" : "reveal_text_all", Ms([&] { BuildRevealText(*doc, *all, options, out); }));
    ReleaseFragment(all);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TApp app(argc, argv);
  TFontManager fonts;
  CreateColorManager();
  InitConstants(1024, 96, 1024);
  ChainedStyles();
  StyleNames();
  FormatRuns();
  RevealText();
  return 0;
}
