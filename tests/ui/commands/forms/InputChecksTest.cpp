// The name checks of the bookmark and clip input boxes, and the bookmark
// and language items of the run-time menus.
#include "ui/commands/forms/InputChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// Replies queued for the scripted message boxes. A reply must be pushed before the call that shows
// its box.
constexpr int32_t kYes = 6, kNo = 7;

// Each test runs with scripted message boxes and with T as the active document, which the checks
// need because ValidateBookmarkName is given a name and no document.
class InputChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    Boxes.Begin();
    SetActiveDoc(&T.Doc());
  }
  // The active document is cleared here because T is destroyed with the fixture and the global
  // pointer would outlive it.
  void TearDown() override {
    SetActiveDoc(nullptr);
    Boxes.End();
  }
  // The text of the only box shown since the last call ("" for none).
  std::string LastBox() {
    const auto& shown = Boxes.Shown();
    // Seen is the number of boxes already reported. With Seen at 2 and three boxes shown, the
    // third one's text is returned and Seen becomes 3; a fourth box in between would fail the
    // check below.
    std::string text = shown.size() > Seen ? shown.back().Text : std::string();
    EXPECT_LE(shown.size(), Seen + 1) << "more than one box";
    Seen = shown.size();
    return text;
  }

  TMessageBoxScript& Boxes = TMessageBoxScript::Instance();
  size_t Seen = 0;
  TTestDoc T{"Alpha beta gamma."};
};

TEST_F(InputChecks, BookmarkNamesAreMadeValidCharacterByCharacter) {
  struct TCase {
    std::u16string In, Out;
    bool Replaced;
  };
  // A leading digit is replaced, not prefixed, so "1st" gives "_st" with the length kept. The
  // curly apostrophe becomes one underscore, while accented letters pass unchanged.
  for (const TCase& c : {TCase{u"Chapter_1", u"Chapter_1", false}, TCase{u"1st", u"_st", true},
                         TCase{u"a-b", u"a_b", true}, TCase{u"it\u2019s", u"it_s", true},
                         TCase{u"two words", u"two_words", true}, TCase{u"\u00E9t\u00E9", u"\u00E9t\u00E9", false}}) {
    std::u16string name = c.In;
    // The name is corrected in place and the result tells whether anything was replaced, so both
    // are checked.
    EXPECT_EQ(MakeValidBookmarkName(name), c.Replaced) << Utf16ToUtf8(c.In);
    EXPECT_EQ(name, c.Out) << Utf16ToUtf8(c.In);
  }
}

TEST_F(InputChecks, ABookmarkNameIsRefusedWithTheReasonOfItsFirstFault) {
  struct TCase {
    std::u16string Name;
    const char* Message;
  };
  for (const TCase& c : {TCase{u"", "cannot be blank"}, TCase{u"_pictureBULLETS", "reserved bookmark name"},
                         TCase{u"9lives", "cannot begin with a digit"}, TCase{u"a b", "only letters, digits"}}) {
    EXPECT_FALSE(ValidateBookmarkName(c.Name)) << Utf16ToUtf8(c.Name);
    EXPECT_NE(LastBox().find(c.Message), std::string::npos) << Utf16ToUtf8(c.Name);
  }
  EXPECT_TRUE(ValidateBookmarkName(u"Fresh_name"));
  EXPECT_EQ(LastBox(), "");
}

TEST_F(InputChecks, AnExistingBookmarkBecomesCurrentBeforeTheQuestionAndOnlyYesAcceptsIt) {
  TDoc& doc = T.Doc();
  // Offsets 6 to 10 cover "beta". The selection is then collapsed and the current bookmark
  // cleared, so a bookmark found current later was set by the check itself.
  DocSelection(doc).SetSelection(0, 6, 0, 10, 0);
  DocFields(doc).AddBookmark(u"Mark");
  DocSelection(doc).SetSelection(0, 0, 0, 0, 0);
  DocSelection(doc).SetCurrentBookmark(nullptr);
  Boxes.Push(kNo);
  EXPECT_FALSE(ValidateBookmarkName(u"Mark"));
  EXPECT_NE(LastBox().find("Bookmark \"Mark\" already exists"), std::string::npos);
  // The answer was No, yet the existing bookmark has become current: the answer decides the
  // result, not this side effect.
  ASSERT_NE(DocSelection(doc).CurrentBookmark, nullptr);
  EXPECT_EQ(DocSelection(doc).CurrentBookmark, DocFields(doc).FindBookmark(u"Mark"));
  Boxes.Push(kYes);
  EXPECT_TRUE(ValidateBookmarkName(u"Mark"));
  // Takes the question's box off the count; a later LastBox would otherwise report two boxes.
  LastBox();
}

TEST_F(InputChecks, ClipNamesAreCheckedForLengthCharactersAndOtherClipsOfTheFolder) {
  // The current clip comes first, then the files of its folder, which include the clip itself.
  const TClipFolderNames folder{"/clips/Logo.png", {"/clips/Banner.png", "/clips/Logo.png", "/clips/notes.rtf"}};
  // Exactly 128 characters pass; 129 do not.
  EXPECT_TRUE(ValidateClipName(std::u16string(128, u'x'), folder));
  EXPECT_EQ(LastBox(), "");
  EXPECT_FALSE(ValidateClipName(std::u16string(129, u'x'), folder));
  EXPECT_NE(LastBox().find("too long"), std::string::npos);
  EXPECT_FALSE(ValidateClipName(u"", folder));
  EXPECT_NE(LastBox().find("cannot be blank"), std::string::npos);
  // The first forbidden character is named.
  EXPECT_FALSE(ValidateClipName(u"a:b*c", folder));
  EXPECT_NE(LastBox().find("invalid character: \":\""), std::string::npos);
  EXPECT_FALSE(ValidateClipName(u"tab\there", folder));
  LastBox();
  // Another clip of the folder has the name (case ignored, the current
  // clip's extension); the clip's own name and another extension pass.
  EXPECT_FALSE(ValidateClipName(u"BANNER", folder));
  EXPECT_NE(LastBox().find("(\"BANNER\") is already present"), std::string::npos);
  EXPECT_TRUE(ValidateClipName(u"logo", folder));
  EXPECT_TRUE(ValidateClipName(u"notes", folder));
  EXPECT_EQ(LastBox(), "");
}

TEST_F(InputChecks, BookmarkAndLanguageItems) {
  TDoc& doc = T.Doc();
  // Offsets 11 to 16 cover "gamma". The selection is collapsed after the bookmark is added, so the
  // range found below comes from the jump.
  DocSelection(doc).SetSelection(0, 11, 0, 16, 0);
  DocFields(doc).AddBookmark(u"Last");
  DocSelection(doc).SetSelection(0, 0, 0, 0, 0);
  GoToBookmarkItem(0);
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Offset, 11);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Offset, 16);
  GoToBookmarkItem(5);  // no such item: nothing happens
  // The selection takes the language as one step.
  DocSelection(doc).SetSelection(0, 0, 0, 5, 0);
  ApplyLanguageItem(1036);
  // Offset 2 lies inside the selected range 0 to 5 and offset 8 outside it, which shows that the
  // language stays within the selection.
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 2))[cpLanguage], 1036);
  EXPECT_NE(DocFormats(doc).GetCharFormatAt(MakePos(0, 8))[cpLanguage], 1036);
}

}  // namespace
