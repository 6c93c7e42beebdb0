// The spelling benchmark: the spelling work of one keystroke typed at the
// end of a paragraph of about 40,000 characters, with spelling as the user
// types on and the system's English (United States) Hunspell dictionary.
//
//   bench_spelling [--keystrokes N] [--characters N]
//
// The paragraph is laid out once and checked to its end first by the
// spelling timer's steps (timed).  Each
// keystroke is then typed as the document window types it (the word being
// typed held back while the edit runs), and its spelling work is timed on
// its own: the pending word set (or, after a space, checked) and the check
// the painter makes of the caret's line before drawing it.  One step of the
// spelling timer, which runs between keystrokes, is timed apart, and so is
// the edit itself; it lays the whole
// paragraph out again here, which the window does not do, so it is printed
// for reference only.
//
// Output: one line per figure, "name value unit".  Exit status 0, 2 with a
// message on standard error when the dictionary is not installed or the
// document cannot be made.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/Options.h"
#include "platform/input/App.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "proofing/spelling/BackgroundSpelling.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5));
  return values[i];
}

void Report(const std::string& name, double value, const char* unit) {
  std::printf("%s %.3f %s\n", name.c_str(), value, unit);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "bench_spelling: %s\n", message.c_str());
  return 2;
}

constexpr int32_t LayoutWidth = 9360;  // 6.5 inches

// The painter's check of a line about to be drawn.
void CheckLineBeforePaint(TDoc& doc, int32_t par, int32_t line) {
  TLine* l = DocCore(doc).GetLine(par, line);
  if (!l) return;
  const int32_t from = l->FirstChar;
  const int32_t to = line + 1 < DocCore(doc).GetPar(par)->GetLineCount()
                         ? DocCore(doc).GetLine(par, line + 1)->FirstChar
                         : DocCore(doc).GetParLength(par);
  if (DocCore(doc).GetPar(par)->IsRangeSpellChecked(from, to)) return;
  TTextRange range{};
  range.Start.Pos = MakePos(par, from);
  range.End.Pos = MakePos(par, to);
  DocCore(doc).PushModeOn(mfSpellingWhilePainting);
  GetSpellcheckManager().CheckDoc(doc, cdRange, &range);
  DocCore(doc).PopMode();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int keystrokes = 2000, characters = 40000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keystrokes" && i + 1 < argc)
      keystrokes = std::max(1, std::atoi(argv[++i]));
    else if (a == "--characters" && i + 1 < argc)
      characters = std::max(100, std::atoi(argv[++i]));
    else
      return Fail("usage: bench_spelling [--keystrokes N] [--characters N]");
  }
  if (!std::filesystem::exists("/usr/share/hunspell/en_US.dic"))
    return Fail("the English (United States) Hunspell dictionary is not installed");
  std::string pattern = (std::filesystem::temp_directory_path() / "kst-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return Fail("cannot make a temporary folder");
  const std::string root = pattern + "/";
  for (const char* sub : {"data", "config", "temp", "home"}) std::filesystem::create_directories(root + sub);
  SetSpecialFolderOverride(TSpecialFolder::sfAppData, root + "data");
  SetSpecialFolderOverride(TSpecialFolder::sfConfig, root + "config");
  SetSpecialFolderOverride(TSpecialFolder::sfTemp, root + "temp");
  SetSpecialFolderOverride(TSpecialFolder::sfHome, root + "home");
  SetSpecialFolderOverride(TSpecialFolder::sfCommonData, "/usr/share");

  TApp app(argc, argv);
  TFontManager fonts;
  CreateColorManager();
  InitConstants(1024, 96, 1024);
  InitCharClasses();
  GeneralOptions.SCFlags = 0x01F0 | 0x20;
  InstallSpelling();
  if (!GetSpellcheckManager().GetSpellchecker(1033, true, false)) return Fail("no English spellchecker");

  // One paragraph of ordinary words with a misspelling now and then.
  std::string text;
  const char* words[] = {"the",   "quick", "brown",  "fox",   "jumps", "over", "lazy", "dog", "and",
                         "runs",  "into",  "forest", "where", "nobody", "finds", "it",  "tset"};
  for (size_t i = 0; text.size() < static_cast<size_t>(characters); ++i) text += std::string(words[i % 17]) + " ";
  const std::string path = root + "paragraph.rtf";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Fail("cannot write the document");
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard\\lang1033 " + text + "\\par}";
    std::fwrite(rtf.data(), 1, rtf.size(), f);
    std::fclose(f);
  }
  TDocPtr doc(NewHeadlessDoc());
  TMessageBoxScript::Instance().Begin();
  TDocFiles& files = DocFiles(*doc);
  files.WholeDocument = true;
  files.NoSharingQuestion = true;
  files.NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  const bool loaded = files.LoadDocument(options);
  TMessageBoxScript::Instance().End();
  if (!loaded) return Fail("cannot read the document");
  DocState(*doc).Window = new TOffscreenDocWindow(1600, 1100);
  DocCore(*doc).SetMode(mfNoWindow, false);
  DocSelection(*doc).PlaceCaret(0, DocCore(*doc).GetParLength(0) - 1, 0, 0);
  TPar& par = *DocCore(*doc).GetPar(0);
  par.Relayout(true, LayoutWidth);
  DocProofing(*doc).RestartSpelling();
  const double checkStart = NowMs();
  for (int i = 0; i < 100000 && DocProofing(*doc).SpellState == 5; ++i) BackgroundSpellStep(*doc);
  const double checkMs = NowMs() - checkStart;
  Report("paragraph_characters", DocCore(*doc).GetParLength(0) - 1, "characters");
  Report("paragraph_lines", par.GetLineCount(), "lines");
  Report("paragraph_background_check", checkMs, "ms");

  const std::u16string typed = u"the quick brown fox jumps over the lazy dog ";
  std::vector<double> spelling, edit, step;
  spelling.reserve(static_cast<size_t>(keystrokes));
  for (int k = 0; k < keystrokes; ++k) {
    const char16_t ch = typed[static_cast<size_t>(k) % typed.size()];
    const bool delimiter = IsWordDelimiter(ch);
    double start = NowMs();
    std::u16string one(1, ch);
    DocProofing(*doc).SpellWordBeingTyped = !delimiter;
    DocState(*doc).DoDataOperation(ocTypeText, &one);
    DocProofing(*doc).SpellWordBeingTyped = false;
    par.Relayout(true, LayoutWidth);
    edit.push_back(NowMs() - start);

    start = NowMs();
    const TCaretPos caret = DocSelection(*doc).Caret;
    if (delimiter) DocSelection(*doc).Caret.Pos.Offset -= 1;
    TDocProofing& proofing = DocProofing(*doc);
    proofing.SpellWordBeingTyped = true;
    proofing.SetPendingWord(false);
    proofing.SpellWordBeingTyped = false;
    DocSelection(*doc).Caret = caret;
    if (delimiter) DocProofing(*doc).CheckPendingWord(false);
    const int32_t line = par.FindLineOfChar(std::max(DocSelection(*doc).Caret.Pos.Offset - 1, 0), 0, false);
    CheckLineBeforePaint(*doc, 0, line);
    spelling.push_back(NowMs() - start);

    // The spelling timer's step between keystrokes (a slice of about
    // 10 ms by design), apart.
    start = NowMs();
    BackgroundSpellStep(*doc);
    step.push_back(NowMs() - start);
  }
  Report("spelling_keystroke_median", Quantile(spelling, 0.5), "ms");
  Report("spelling_keystroke_p99", Quantile(spelling, 0.99), "ms");
  Report("spelling_keystroke_max", Quantile(spelling, 1), "ms");
  Report("timer_step_median", Quantile(step, 0.5), "ms");
  Report("timer_step_max", Quantile(step, 1), "ms");
  Report("edit_and_full_relayout_median", Quantile(edit, 0.5), "ms");
  doc.reset();
  FreeSpellcheckManager();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
