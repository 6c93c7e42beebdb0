#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/controls/FormClasses.h"
#include "foundation/texts/DialogTemplates.h"
#include "foundation/texts/FormText.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/Forms.h"
#include "platform/base/Resources.h"
#include "platform/controls/StdCtrls.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Bin(std::string_view text) {
  TBytes out;
  std::string error;
  EXPECT_TRUE(TextFormToBinary(text, out, &error)) << error << "\n" << text;
  return out;
}

// The bytes of a one-property object "object A: TB  P = <value>  end".
TBytes ValueBytes(const std::string& value) {
  const TBytes all = Bin("object A: TB\n  P = " + value + "\nend\n");
  // "TPF0", class (3), name (2), property name (2) come first; the object's
  // two end bytes last.
  const size_t start = 4 + 3 + 2 + 2;
  return TBytes(all.begin() + start, all.end() - 2);
}

TBytes B(std::initializer_list<int> b) {
  TBytes out;
  for (int x : b) out.push_back(static_cast<uint8_t>(x));
  return out;
}

TEST(FormText, WritesTheBinaryLayout) {
  const TBytes bin = Bin(
      "\xEF\xBB\xBF; a comment\n"
      "object Main: TForm\n"
      "  Caption = 'Hi'\n"
      "  object Ok: TButton\n"
      "  end\n"
      "end\n");
  const TBytes expected = B({'T', 'P', 'F', '0', 5, 'T', 'F', 'o', 'r', 'm', 4, 'M', 'a', 'i', 'n', 7, 'C', 'a',
                             'p', 't', 'i', 'o', 'n', 6, 2, 'H', 'i', 0, 7, 'T', 'B', 'u', 't', 't', 'o', 'n',
                             2, 'O', 'k', 0, 0, 0});
  EXPECT_EQ(bin, expected);
}

TEST(FormText, IntegersTakeTheSmallestTag) {
  struct TCase {
    const char* Value;
    TBytes Bytes;
  };
  const TCase cases[] = {
      {"127", B({2, 127})},
      {"-128", B({2, 0x80})},
      {"128", B({3, 0x80, 0x00})},
      {"300", B({3, 0x2C, 0x01})},
      {"-129", B({3, 0x7F, 0xFF})},
      {"32767", B({3, 0xFF, 0x7F})},
      {"40000", B({4, 0x40, 0x9C, 0x00, 0x00})},
      {"-2147483648", B({4, 0x00, 0x00, 0x00, 0x80})},
  };
  for (const TCase& c : cases) EXPECT_EQ(ValueBytes(c.Value), c.Bytes) << c.Value;
}

TEST(FormText, OtherValues) {
  EXPECT_EQ(ValueBytes("True"), B({9}));
  EXPECT_EQ(ValueBytes("false"), B({8}));
  EXPECT_EQ(ValueBytes("alClient"), B({7, 8, 'a', 'l', 'C', 'l', 'i', 'e', 'n', 't'}));
  EXPECT_EQ(ValueBytes("[akLeft, akTop]"), B({11, 6, 'a', 'k', 'L', 'e', 'f', 't', 5, 'a', 'k', 'T', 'o', 'p', 0}));
  EXPECT_EQ(ValueBytes("[]"), B({11, 0}));
  EXPECT_EQ(ValueBytes("(1 'a' (True))"), B({1, 2, 1, 6, 1, 'a', 1, 9, 0, 0}));
  // Quoted parts with doubled quotes and #n codes, joined next to each other
  // and by "+" across lines.
  EXPECT_EQ(ValueBytes("'it''s'#13#10 +\n    'x' + #65"), B({6, 8, 'i', 't', '\'', 's', 13, 10, 'x', 'A'}));
  // Text is kept as its UTF-8 bytes.
  EXPECT_EQ(ValueBytes("'\xC3\xA9'"), B({6, 2, 0xC3, 0xA9}));
  // From 256 bytes on, the long-string tag with a 32-bit length.
  const TBytes longString = ValueBytes("'" + std::string(300, 'a') + "'");
  ASSERT_EQ(longString.size(), 305u);
  EXPECT_EQ(TBytes(longString.begin(), longString.begin() + 5), B({12, 0x2C, 0x01, 0, 0}));
  EXPECT_EQ(ValueBytes("'" + std::string(255, 'a') + "'")[0], 6);
}

TEST(FormText, RejectsWhatItDoesNotAccept) {
  const char* cases[] = {
      "object A: TB\n  P = 1\n",                        // no "end"
      "object A: TB\n  P = 1.5\nend\n",                 // float
      "object A: TB\n  P = {0A0B}\nend\n",              // binary data
      "object A: TB\n  P = <\n  item\n  end>\nend\n",   // collection
      "inherited A: TB\nend\n",                         // inherited object
      "object A: TB\n  inherited C: TD\n  end\nend\n",  // inherited child
      "object A: TB\n\tP = 1\nend\n",                   // tab outside quotes
      "object A: TB\n  P = 'open\nend\n",               // unterminated string
      "object A: TB\n  P = 'a' +\nend\n",               // "+" with nothing after it
      "object A: TB\n  P = #300\nend\n",                // code above 255
      "object A: TB\n  P = 99999999999\nend\n",         // out of 32 bits
      "object A: TB\n  P = @x\nend\n",                  // unexpected character
      "object A TB\nend\n",                             // no ":"
      "object A: TB\nend\nobject C: TD\nend\n",         // two outermost objects
      "object A: TB\n  object C: TD\n  end\n  P = 1\nend\n",  // property after a child
      "",
  };
  for (const char* text : cases) {
    TBytes out{1, 2, 3};
    EXPECT_FALSE(TextFormToBinary(text, out)) << text;
    EXPECT_TRUE(out.empty()) << text;
  }
  // A tab inside quotes is text.
  EXPECT_EQ(ValueBytes("'a\tb'"), B({6, 3, 'a', '\t', 'b'}));
  // Nesting is limited.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "object A" + std::to_string(i) + ": TPanel\n";
  for (int i = 0; i < 100; ++i) deep += "end\n";
  TBytes out;
  EXPECT_FALSE(TextFormToBinary(deep, out));
}

TEST(FormText, ConvertedDataBuildsAForm) {
  const TBytes bin = Bin(
      "object Dlg: TForm\n"
      "  Caption = 'Options'\n"
      "  ClientWidth = 300\n"
      "  object Panel1: TPanel\n"
      "    Left = 8\n"
      "    Width = 200\n"
      "    object Check: TCheckBox\n"
      "      Caption = 'Keep '#39'this'#39\n"
      "      Checked = True\n"
      "    end\n"
      "  end\n"
      "end\n");
  TForm form(nullptr);
  std::string error;
  ASSERT_TRUE(ReadComponentData(&form, bin.data(), bin.size(), &error)) << error;
  EXPECT_EQ(form.Caption(), "Options");
  EXPECT_EQ(form.ClientWidth(), 300);
  auto* check = form.Find<TCheckBox>("Check");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Caption(), "Keep 'this'");
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(check->Parent(), form.Find<TPanel>("Panel1"));
}

}  // namespace

namespace {

// Every built-in form text and dialog template converts (a broken one would
// leave its form or dialog empty).
TEST(BuiltInForms, EveryFormTextAndDialogTemplateConverts) {
  for (const std::string& name : ResourceNames("RCDATA")) {
    const TResourceData res = FindResource("RCDATA", name);
    if (res.Size >= 4 && std::memcmp(res.Data, "TPF0", 4) == 0) continue;
    TBytes out;
    std::string error;
    EXPECT_TRUE(TextFormToBinary(res.AsText(), out, &error)) << name << ": " << error;
  }
  for (const std::string& name : ResourceNames("DIALOG")) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(DialogTemplateFromText(FindResource("DIALOG", name).AsText(), out)) << name;
  }
}

// A control whose class the reader does not know is left out of its form
// without a word, and the dialog then works on a bare stand-in: every class
// the built-in forms name is known once the shared classes are registered
// (the few that belong to a single dialog register with it).
TEST(BuiltInForms, EveryControlClassIsKnownToTheReader) {
  RegisterFoundationFormClasses();
  // TLoadCounter is a test form's own class.
  const std::vector<std::string> ownedByTheirDialog{"TAddrListBox", "TCheckListBox", "TCharMap",
                                                    "TGUIColorPalComboBox", "TLoadCounter"};
  for (const std::string& name : ResourceNames("RCDATA")) {
    const std::string text(FindResource("RCDATA", name).AsText());
    size_t at = 0;
    bool root = true;
    while ((at = text.find("object ", at)) != std::string::npos) {
      const size_t colon = text.find(':', at);
      const size_t end = text.find_first_of("\r\n", colon);
      ASSERT_NE(colon, std::string::npos) << name;
      std::string cls = text.substr(colon + 1, end - colon - 1);
      cls.erase(0, cls.find_first_not_of(' '));
      at = end;
      if (std::exchange(root, false)) continue;
      if (std::find(ownedByTheirDialog.begin(), ownedByTheirDialog.end(), cls) != ownedByTheirDialog.end()) continue;
      EXPECT_TRUE(IsComponentClassRegistered(cls)) << name << " names " << cls;
    }
  }
}

}  // namespace
