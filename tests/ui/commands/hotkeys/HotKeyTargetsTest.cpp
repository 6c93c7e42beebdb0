// The hot keys acting on a real document window: Alt+X and Alt codes at the
// caret, a style's shortcut, a symbol key and the full-screen Escape, through
// the targets the program registers.
#include "ui/commands/hotkeys/HotKeyTargetParts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/Paragraph.h"
#include "platform/input/Keys.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/menus/CommandCalls.h"

namespace {

// Every command is available and is only noted, so that the checks the keys
// make pass and nothing else runs.
class TAllowingCommands : public TCommandCalls {
 public:
  bool Enabled(TCommandId id) override { return !Refused.count(id); }
  void Execute(TCommandId id) override { Run.push_back(id); }
  void ExecuteParam(TCommandId id, const void*) override { Run.push_back(id); }
  std::string Caption(TCommandId) override { return {}; }
  std::string UnavailableReason() override { return "no"; }
  std::set<TCommandId> Refused;
  std::vector<TCommandId> Run;
};

class HotKeyTargets : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    SetCommandCalls(&Commands);
    LoadHotKeyTable();
    RegisterHotKeyTargetParts();
  }
  void TearDown() override {
    UnregisterHotKeyTargetParts();
    FreeHotKeyManager();
    SetCommandCalls(nullptr);
    TDocWindowTest::TearDown();
  }
  static std::u16string Text(TDoc& doc) {
    const TParText text(*DocCore(doc).GetPar(0));
    std::u16string s = text.Text;
    while (!s.empty() && s.back() < u' ') s.pop_back();  // the paragraph mark
    return s;
  }
  // The document open in its window, active, with the caret at the end of
  // its first paragraph.
  TDoc& OpenActive(const std::string& text) {
    TDoc& doc = Open(text);
    SetActiveDoc(&doc);
    DocSelection(doc).PlaceCaret(0, static_cast<int32_t>(Text(doc).size()), 0, 4);
    return doc;
  }
  static TKeyStroke Stroke(uint16_t key, TShiftState shift, bool keypad = false, bool up = false) {
    TKeyStroke s;
    s.Key = key;
    s.Shift = shift;
    s.Keypad = keypad;
    s.Up = up;
    return s;
  }
  THotKeyManager& Keys() { return *GetHotKeyManager(); }
  TAllowingCommands Commands;
};

}  // namespace

TEST_F(HotKeyTargets, AltXAndAltCodesTypeAtTheCaret) {
  TDoc& doc = OpenActive("caf e9");
  EXPECT_TRUE(Keys().HandleStroke(Stroke('X', ssAlt)));
  EXPECT_EQ(Text(doc), u"caf \u00e9");
  // Alt held, 9 8 2 9 on the keypad, Alt let go: the character U+2665 (a
  // code that some installed font has).
  for (const uint16_t digit : {9, 8, 2, 9}) EXPECT_TRUE(Keys().HandleStroke(Stroke(VK_NUMPAD0 + digit, ssAlt, true)));
  EXPECT_TRUE(Keys().HandleStroke(Stroke(VK_MENU, 0, false, true)));
  EXPECT_EQ(Text(doc), u"caf \u00e9\u2665");
  // A command bound to Alt+X takes the key instead.
  Keys().SetOverride(3500, {0x005802});
  EXPECT_TRUE(Keys().HandleStroke(Stroke('X', ssAlt)));
  EXPECT_EQ(Commands.Run, std::vector<TCommandId>{3500});
  EXPECT_EQ(Text(doc), u"caf \u00e9\u2665");
}

TEST_F(HotKeyTargets, AStyleShortcutAndASymbolKeyChangeTheDocument) {
  TDoc& doc = OpenActive("Some text");
  ASSERT_TRUE(DocFormats(doc).Styles);
  // Two styles of its own (the fixture document has none): the paragraph
  // gets the first by its key, the second's key is refused.
  const int32_t style = DocFormats(doc).Styles->AddStyle();
  const int32_t other = DocFormats(doc).Styles->AddStyle();
  constexpr uint32_t kStyleKey = 0x004806;  // Ctrl+Alt+H
  DocFormats(doc).Styles->Style(style)->Shortcut = static_cast<int32_t>(kStyleKey);
  EXPECT_TRUE(Keys().ExecuteKey(kStyleKey));
  EXPECT_EQ(DocCore(doc).GetPar(0)->GetStyle(), DocFormats(doc).Styles->Style(style));
  // The check of the style command decides: refused, the key is taken and
  // nothing changes.
  DocFormats(doc).Styles->Style(other)->Shortcut = 0x004A06;
  Commands.Refused = {209050};
  EXPECT_TRUE(Keys().ExecuteKey(0x004A06));
  EXPECT_EQ(DocCore(doc).GetPar(0)->GetStyle(), DocFormats(doc).Styles->Style(style));
  // A symbol key inserts its character at the caret; a malformed line met on
  // the way is dropped.
  Keys().SymbolList().Add("Arial\t8364\t" + std::to_string(0x004506));
  Keys().SymbolList().Add("broken line");
  DocSelection(doc).PlaceCaret(0, 4, 0, 4);
  EXPECT_TRUE(Keys().ExecuteKey(0x004506));
  EXPECT_EQ(Text(doc), u"Some\u20ac text");
  EXPECT_EQ(Keys().SymbolList().Count(), 1);
  // Without a document window nothing of this is taken.
  SetActiveDoc(nullptr);
  EXPECT_FALSE(Keys().ExecuteKey(0x004506));
}
