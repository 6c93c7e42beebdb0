// A tiny TrueType font made for the layout tests: every character it maps
// has the same advance and the font has a known ascent and descent, so that
// widths and breaks are plain arithmetic, whatever font packages are
// installed.  In font units (1000 per em): advance 500, ascent 1000,
// descent 250, no line gap, no kerning.  It maps U+0020 to U+007E, U+00A0
// to U+017F, U+2000 to U+206F, U+20AC, the CJK punctuation U+3000 to
// U+303F and the ideographs U+4E00 to U+4E0F.
#pragma once
#include <string>

constexpr const char* TestFontFamily = "Kestrane Test Fixed";
constexpr int TestFontUnitsPerEm = 1000;
constexpr int TestFontAdvance = 500;
constexpr int TestFontAscent = 1000;
constexpr int TestFontDescent = 250;

// The bytes of the font file.
std::string TestFontBytes();

// Writes the font into a folder of its own and makes it known to the
// process's fonts for the life of the object; meanwhile no installed font
// stands in for characters a font lacks.
class TTestFontScope {
 public:
  TTestFontScope();
  ~TTestFontScope();
  TTestFontScope(const TTestFontScope&) = delete;
  TTestFontScope& operator=(const TTestFontScope&) = delete;
  const std::string& FileName() const { return FFile; }

 private:
  std::string FFolder;
  std::string FFile;
  bool FFallback = true;
};
