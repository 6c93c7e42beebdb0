// Every built-in form, laid out at 100 % and at 150 % interface scale, shows
// each caption whole: the text of a label, check box, radio button or button
// measured in the test font at the control's font size fits the room its
// control leaves for it, on one line or, for a check box or radio button two
// lines high or more, wrapped at its width within its height.  A cut caption
// ("Landscap") is what a user of a wider interface font would see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestFont.h"
#include "foundation/controls/FormClasses.h"

namespace {

// The text a caption shows: "&&" is one ampersand, a single "&" marks the
// accelerator and is not drawn.
std::string ShownCaption(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

constexpr int32_t kAverageCharWidth = 904, kEm = 2048;

int32_t Scaled(int32_t value, int32_t percent) { return value * percent / 100; }

// The room a control's own drawing takes beside its caption, at 100 %: the
// box or dot with its gap, or the button's frame and padding.
int32_t ChromeWidth(const TControl& c) {
  if (dynamic_cast<const TCheckBox*>(&c) || dynamic_cast<const TRadioButton*>(&c)) return 18;
  if (dynamic_cast<const TButton*>(&c)) return 8;
  return 0;
}

bool MeasuresCaption(const TControl& c) {
  if (const auto* label = dynamic_cast<const TLabel*>(&c)) return !label->WordWrap();
  return dynamic_cast<const TCheckBox*>(&c) || dynamic_cast<const TRadioButton*>(&c) ||
         dynamic_cast<const TButton*>(&c);
}

// The height of one line of the control's caption at 100 %.
int32_t LineHeightAt100(const TControl& c) { return std::abs(c.Font().Height) * 4 / 3; }

// The lines the text takes wrapped at spaces within width (a word wider
// than width takes a line of its own).
int32_t WrappedLines(TCanvas& canvas, const std::string& text, int32_t width) {
  int32_t lines = 1;
  std::string line;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = std::min(text.find(' ', from), text.size());
    const std::string word = text.substr(from, end - from);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && canvas.TextWidth(longer) > width) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
    from = end + 1;
  }
  return lines;
}

// The names of the built-in forms (form text rather than binary form data).
std::vector<std::string> BuiltInFormNames() {
  std::vector<std::string> names;
  for (const std::string& name : ResourceNames("RCDATA")) {
    const std::string_view text = FindResource("RCDATA", name).AsText();
    if (text.substr(0, 7) == "object ") names.push_back(name);
  }
  return names;
}

// The class name a form text gives its form: "object Name: TClass".
std::string FormClassOf(const std::string& resource) {
  const std::string_view text = FindResource("RCDATA", resource).AsText();
  const size_t colon = text.find(':');
  const size_t end = text.find_first_of("\r\n", colon);
  std::string cls(text.substr(colon + 1, end - colon - 1));
  cls.erase(0, cls.find_first_not_of(' '));
  while (!cls.empty() && (cls.back() == ' ' || cls.back() == '\r')) cls.pop_back();
  return cls;
}

class FormCaptionFit : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { Font = std::make_unique<TTestFontScope>(); }
  void TearDown() override { Font.reset(); }
  std::unique_ptr<TTestFontScope> Font;
};

}  // namespace

TEST_P(FormCaptionFit, EveryCaptionOfEveryBuiltInFormFitsItsControl) {
  const int32_t percent = GetParam();
  const std::vector<std::string> names = BuiltInFormNames();
  ASSERT_FALSE(names.empty());
  TBitmap scratch(4, 4);
  TCanvas& canvas = scratch.Canvas();
  for (const std::string& resource : names) {
    const std::string cls = FormClassOf(resource);
    std::unique_ptr<TFormEx> form = std::make_unique<TFormEx>(nullptr, DialogFormChain(cls.c_str()));
    for (int i = 0; i < form->ComponentCount(); ++i) {
      const auto* control = dynamic_cast<const TControl*>(form->Components(i));
      if (!control || !MeasuresCaption(*control)) continue;
      const std::string shown = ShownCaption(control->Caption());
      if (shown.empty()) continue;
      TFontSpec font = control->Font();
      font.Name = TestFontFamily;
      font.Height = Scaled(font.Height, percent);
      // The test font's characters are as wide as the interface font's
      // average character (904 / 2048 of the em).
      font.Width = (std::abs(font.Height) * kAverageCharWidth + kEm / 2) / kEm;
      canvas.Font = font;
      int32_t widest = 0;
      size_t from = 0;
      while (from <= shown.size()) {
        const size_t end = std::min(shown.find_first_of("\r\n", from), shown.size());
        widest = std::max(widest, canvas.TextWidth(std::string_view(shown).substr(from, end - from)));
        from = end + 1;
      }
      const int32_t room = Scaled(control->Width(), percent);
      const int32_t chrome = Scaled(ChromeWidth(*control), percent);
      const int32_t lineHeight = canvas.TextHeight("Ag");
      if (!dynamic_cast<const TLabel*>(control) && !dynamic_cast<const TButton*>(control) &&
          control->Height() >= 2 * LineHeightAt100(*control)) {
        // Wrapped word by word at the room beside the box.
        const int32_t lines = WrappedLines(canvas, shown, room - chrome);
        EXPECT_LE(lines * lineHeight, Scaled(control->Height(), percent))
            << cls << "." << control->Name << " \"" << shown << "\" at " << percent << " %";
        continue;
      }
      const int32_t need = widest + chrome;
      EXPECT_LE(need, room) << cls << "." << control->Name << " \"" << shown << "\" at " << percent << " %";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, FormCaptionFit, ::testing::Values(100, 150));

// The forms and the interface texts name what this desktop calls its parts,
// not the words of another system.
TEST(FormCaptionWords, NoFormOrTextNamesAnotherSystemsParts) {
  const char* const words[] = {"Taskbar", "DirectWrite", "ClearType", "Recycle Bin", "GDI "};
  const auto check = [&](const std::string& where, std::string_view shown) {
    // As shown: the accelerator marks taken out ("Tas&kbar").
    std::string text(shown);
    std::erase(text, '&');
    for (const char* word : words) {
      // The names of controls in form texts are the code's, not the user's.
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t lineStart = text.rfind('\n', at) + 1;
        const std::string line = text.substr(lineStart, text.find('\n', at) - lineStart);
        if (line.find("object ") != std::string::npos) continue;
        ADD_FAILURE() << where << " shows \"" << word << "\": " << line;
      }
    }
  };
  for (const std::string& resource : BuiltInFormNames()) check(resource, FindResource("RCDATA", resource).AsText());
  for (uint32_t id = 0; id <= 0xFFFF; ++id)
    if (IsBuiltInTextId(static_cast<uint16_t>(id))) check("text " + std::to_string(id), EnglishTxt(static_cast<uint16_t>(id)));
}
