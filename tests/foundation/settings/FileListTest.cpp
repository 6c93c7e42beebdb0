/*
 * Tests the file and folder lists that are kept in the settings, using a store held in memory so
 * that the exact keys and values can be inspected. A list of kind 0 holds files and one of kind 1
 * holds folders. Entries are stored under numbers starting at 1, next to an optional Locked key,
 * and loading reads them back in that order. The last test covers the settings store's base class
 * alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/settings/FileList.h"
#include "foundation/settings/SettingsStorage.h"
#include "tests/support/FolderFixture.h"

namespace fs = std::filesystem;

namespace {

// A settings store in memory: "section/key" = value.
class TMemoryStore : public TSettingsStorage {
 public:
  std::map<std::string, std::string> Values;
  // The prefix is joined in at this moment, so a prefix changed later counts only from the next
  // SelectSection.
  void SelectSection(std::string_view name) override { FSection = FPrefix + std::string(name); }
  bool ReadBool(std::string_view name, bool def) override {
    auto it = Values.find(FSection + "/" + std::string(name));
    // The default applies only when the key is absent; a stored value other than "1" reads as
    // false.
    return it == Values.end() ? def : it->second == "1";
  }
  std::string ReadValue(std::string_view name, const std::string& def) override {
    auto it = Values.find(FSection + "/" + std::string(name));
    return it == Values.end() ? def : it->second;
  }
  void WriteBool(std::string_view name, bool value) override {
    Values[FSection + "/" + std::string(name)] = value ? "1" : "0";
  }
  void WriteValue(std::string_view name, std::string_view value) override {
    Values[FSection + "/" + std::string(name)] = std::string(value);
  }

 private:
  std::string FSection;
};

struct FileListTest : TFolderFixture {
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
  }
  // With create set to false the path is returned without making a file, which gives a test an
  // entry that is missing on disk.
  std::string Doc(const std::string& name, bool create = true) {
    const std::string p = Folders.Path("documents/" + name);
    if (create) WriteFileBytes(p, "x");
    return p;
  }
};

// Of four numbered keys, the second is too long and the third contains a control character. Both
// are passed over, and the first and fourth become entries 0 and 1. An empty value, in contrast,
// ends the reading.
TEST_F(FileListTest, DamagedStoredEntriesAreSkippedAndTheEntriesAfterThemStillRead) {
  TMemoryStore store;
  store.Values["DocPaths/1"] = "/srv/first/";
  store.Values["DocPaths/2"] = "/srv/" + std::string(5000, 'x') + "/";
  store.Values["DocPaths/3"] = std::string("/srv/bad\x01name/");
  store.Values["DocPaths/4"] = "/srv/missing/folder/";
  TFileList folders(1);
  folders.Load("DocPaths", store);
  ASSERT_EQ(folders.Count(), 2);
  EXPECT_EQ(folders.Strings(0), "/srv/first/");
  EXPECT_EQ(folders.Strings(1), "/srv/missing/folder/") << "a missing folder stays until Remove Obsolete";
}

TEST_F(FileListTest, ListsRoundTripThroughTheSettingsAsPortablePaths) {
  TMemoryStore store;
  TFileList docs(0);
  docs.Add(UserDataPath("Templates/Normal.rtf"));
  docs.Add("/srv/shared/b.rtf");
  docs.Save("RecentDocs", store);
  // The user data folder is stored as a leading "%", so the entry still fits when that folder is
  // elsewhere. Paths outside it are stored as they are.
  EXPECT_EQ(store.Values["RecentDocs/1"], "%Templates/Normal.rtf");
  EXPECT_EQ(store.Values["RecentDocs/2"], "/srv/shared/b.rtf");
  // Uses count because operator[] would create the very key whose absence is checked.
  EXPECT_EQ(store.Values.count("RecentDocs/Locked"), 0u);

  TFileList folders(1);
  folders.Add("/srv/pictures");
  folders.Locked = true;
  folders.Save("PicPaths", store);
  EXPECT_EQ(store.Values["PicPaths/Locked"], "1");

  TFileList back(0), backFolders(1);
  back.Load("RecentDocs", store);
  backFolders.Load("PicPaths", store);
  // Equal texts show that "%" was expanded to the full path again on loading.
  EXPECT_EQ(back.CommaText(), docs.CommaText());
  EXPECT_TRUE(backFolders.Locked);
  EXPECT_EQ(backFolders.Count(), 1);
}

// Key 3 is empty, so "/d" under key 4 is never reached. InsertDocs has no key 1, so its "/x" under
// key 2 is not found either.
TEST_F(FileListTest, LoadingStopsAtTheFirstMissingOrEmptyKey) {
  TMemoryStore store;
  store.Values = {{"RecentDocs/1", "/a"}, {"RecentDocs/2", "/b"}, {"RecentDocs/3", ""}, {"RecentDocs/4", "/d"},
                  {"InsertDocs/2", "/x"}, {"RecentDocs/Locked", "1"}};
  TFileList l(0);
  l.Load("RecentDocs", store);
  EXPECT_EQ(l.CommaText(), "/a,/b");
  EXPECT_FALSE(l.Locked);  // only folder lists are locked
  l.Load("InsertDocs", store);
  // Also shows that Load replaces the contents: the list still held "/a" and "/b" from the call
  // before.
  EXPECT_EQ(l.Count(), 0);
}

TEST_F(FileListTest, RecentEntriesMoveToTheTopAndTheListKeepsItsLength) {
  FileHelperSettings().Histories = 3;
  TFileList l(0);
  // With a limit of 3, the fourth entry pushes out "/a", the oldest. Adding "/b" again then moves
  // it to the top instead of listing it twice.
  for (const char* p : {"/a", "/b", "/c", "/d"}) l.AddRecent(p);
  EXPECT_EQ(l.CommaText(), "/d,/c,/b");
  l.AddRecent("/b");
  EXPECT_EQ(l.CommaText(), "/b,/d,/c");
  l.AddRecent("/B");  // another file: names are case-sensitive
  EXPECT_EQ(l.CommaText(), "/B,/b,/d");
  // Trim reports whether it removed something: cutting three entries to one does, while a limit of
  // 5 leaves nothing to cut.
  EXPECT_TRUE(l.Trim(1));
  EXPECT_FALSE(l.Trim(5));
  // A locked list ignores new entries and refuses to be trimmed, even to length 0.
  l.Locked = true;
  l.AddRecent("/z");
  EXPECT_EQ(l.CommaText(), "/B");
  EXPECT_FALSE(l.Trim(0));
  // A history length of 0 switches recording off, so even the first entry is not kept.
  FileHelperSettings().Histories = 0;
  TFileList none(0);
  none.AddRecent("/a");
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(FileListTest, MissingEntriesGoWhenTheSettingsSaySo) {
  TFileList files(0);
  const std::string present = Doc("present.rtf"), missing = Doc("missing.rtf", false);
  files.Add(present);
  files.Add(missing);
  // A negative length sets no limit. The missing file survives this call because removal also
  // depends on the flag bit set below.
  EXPECT_FALSE(files.Trim(-1));
  EXPECT_EQ(files.Count(), 2);
  FileHelperSettings().GeneralFlagsDOff |= 1u << 8;
  EXPECT_TRUE(files.Trim(-1));
  EXPECT_EQ(files.CommaText(), present);

  TFileList folders(1);
  folders.Add(Folders.Path("documents"));
  folders.Add(Folders.Path("gone"));
  folders.Add(present);  // a file is no folder
  folders.RemoveMissing();
  EXPECT_EQ(folders.CommaText(), Folders.Path("documents"));
}

TEST_F(FileListTest, TheProgramsListsLoadAndSaveTogether) {
  TMemoryStore store;
  RecentFileLists().RecentDocs.Clear();
  RecentFileLists().RecentDocs.Add("/r.rtf");
  RecentFileLists().DocPaths.Clear();
  RecentFileLists().DocPaths.Add("/docs");
  RecentFileLists().RecentlyClosed.Add("/closed.rtf");
  SaveRecentFileLists(store);
  EXPECT_EQ(store.Values["RecentDocs/1"], "/r.rtf");
  EXPECT_EQ(store.Values["DocPaths/1"], "/docs");
  // Searches the stored values instead of one key, so the recently closed files would be noticed
  // under whatever section they were written.
  for (const auto& [key, value] : store.Values) EXPECT_EQ(value.find("closed"), std::string::npos) << key;
  // Emptied before loading, so the entry checked next can only have come from the store.
  RecentFileLists().RecentDocs.Clear();
  LoadRecentFileLists(store);
  EXPECT_EQ(RecentFileLists().RecentDocs.CommaText(), "/r.rtf");
  EXPECT_EQ(RecentFileLists().DocPaths.Kind, 1);
  // These lists belong to the whole program, so the entry is removed again for the tests that run
  // later.
  RecentFileLists().RecentlyClosed.Clear();
}

TEST(SettingsStorageTest, PrefixesStackAndTheBaseStoreGivesDefaults) {
  TSettingsStorage s;
  // Prefixes are joined as given, without a separator: the backslash and the trailing space are
  // part of them. A pop takes off exactly what the last push added.
  s.PushSectionPrefix("Sounds\\");
  s.PushSectionPrefix("Scheme ");
  EXPECT_EQ(s.SectionPrefix(), "Sounds\\Scheme ");
  s.PopSectionPrefix();
  EXPECT_EQ(s.SectionPrefix(), "Sounds\\");
  s.PopSectionPrefix();
  s.PopSectionPrefix();  // balanced already: nothing
  EXPECT_EQ(s.SectionPrefix(), "");
  // The base store holds nothing, so reads give the passed default, or an empty string where none
  // is passed.
  EXPECT_EQ(s.ReadInteger("x", 0, 10, 7), 7);
  EXPECT_TRUE(s.ReadBool("x", true));
  EXPECT_EQ(s.ReadString("x"), "");
  s.WritePath("x", "/a");  // ignored
}

}  // namespace
