/*
 * Checks that embedded resources are found by type and name in either case, and that the same
 * bytes can be read through a stream.
 */
#include <gtest/gtest.h>

#include "platform/base/Resources.h"

namespace {

TEST(Resources, FoundByTypeAndNameIgnoringCase) {
  struct Case {
    const char* type;
    const char* name;
    bool present;
  };
  const Case cases[] = {
      {"TESTDATA", "Hello", true},
      {"testdata", "HELLO", true},
      {"TESTDATA", "Missing", false},
      {"OTHER", "Hello", false},
  };
  for (const auto& c : cases) {
    // A missing resource gives a result that tests false, so the text is compared only for those
    // present.
    const TResourceData d = FindResource(c.type, c.name);
    EXPECT_EQ(static_cast<bool>(d), c.present) << c.type << "/" << c.name;
    if (c.present) {
      EXPECT_EQ(d.AsText(), "Hello resource\n");
    }
  }
  // The listing keeps the spelling "Hello", although lookups ignore case.
  EXPECT_EQ(ResourceNames("TESTDATA"), std::vector<std::string>{"Hello"});
}

TEST(Resources, StreamReadsTheResourceAndAMissingOneRaises) {
  TResourceStream s("TESTDATA", "hello");
  std::string text(static_cast<size_t>(s.Size()), '\0');
  s.ReadBuffer(text.data(), text.size());
  EXPECT_EQ(text, "Hello resource\n");
  // The stream's constructor itself raises, unlike FindResource.
  EXPECT_THROW(TResourceStream("TESTDATA", "nope"), EResNotFound);
}

}  // namespace
