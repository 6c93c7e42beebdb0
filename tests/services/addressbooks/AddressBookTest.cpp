// Address book files: records and their separators, the normalising of
// names and duplicates, the editor's blank lines, and the safe save that
// keeps the old file whole when it cannot be written.
#include "services/addressbooks/AddressBook.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace {

// A UTF-8 copy of an entry, so that expected values can be written as ordinary literals.
struct TEntry {
  std::string Name, Address;
};

std::vector<TEntry> Entries(const TEnvAddressList& list) {
  std::vector<TEntry> out;
  for (const auto& e : list) out.push_back(TEntry{Utf16ToUtf8(e->Name), Utf16ToUtf8(e->Address)});
  return out;
}

std::vector<TEntry> Parse(const std::string& bytes) {
  TEnvAddressList list;
  ParseAddressBook(bytes, list);
  return Entries(list);
}

void ExpectEntries(const std::vector<TEntry>& got, const std::vector<TEntry>& want, const char* name) {
  // Fatal, because the loop indexes got by the size of want.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Name, want[i].Name) << name << " entry " << i;
    EXPECT_EQ(got[i].Address, want[i].Address) << name << " entry " << i;
  }
}

TEST(AddressBookTest, RecordsNamesAndDuplicates) {
  struct TCase {
    const char* Name;
    std::string File;
    std::vector<TEntry> Want;
  };
  // A name that clashes takes the next free number: after "Home" and "Home (2)", another "Home
  // (2)" becomes "Home (3)", not "Home (2) (2)". Of two entries alike but for case the first stays
  // as written. A name without address lines is no entry, whether first or last in the file. The
  // byte DF does not start a valid sequence before "e", so it turns into the replacement character
  // EF BF BD.
  const TCase cases[] = {
      {"several empty lines read as one",
       "\r\n\r\nHome\r\nTracy T Johnson\r\n202N 1620 W\r\n\r\n\r\n\r\nOffice\nMilky Way Co.\n",
       {{"Home", "Tracy T Johnson\r\n202N 1620 W"}, {"Office", "Milky Way Co."}}},
      {"a lone name is dropped", "Lonely\n\nHome\nStreet 1\n\nTail", {{"Home", "Street 1"}}},
      {"clashing names are numbered",
       "Home\nA\n\nHome\nB\n\nHome\nC\n",
       {{"Home", "A"}, {"Home (2)", "B"}, {"Home (3)", "C"}}},
      {"a numbered name that clashes again counts on",
       "Home\nA\n\nHome (2)\nB\n\nHome (2)\nC\n",
       {{"Home", "A"}, {"Home (2)", "B"}, {"Home (3)", "C"}}},
      {"equal addresses in any case are kept once",
       "home\nStreet 1\r\nTOWN\n\nHOME\nstreet 1\r\ntown\n",
       {{"home", "Street 1\r\nTOWN"}}},
      {"sorted by name without regard to case",
       "beta\nB\n\nAlpha\nA\n\ngamma\nG\n",
       {{"Alpha", "A"}, {"beta", "B"}, {"gamma", "G"}}},
      {"a line of one blank stays in the address", "Home\nLine 1\n \nLine 3\n", {{"Home", "Line 1\r\n \r\nLine 3"}}},
      {"a byte-order mark and invalid UTF-8", "\xEF\xBB\xBFHome\nStra\xDF" "e\n", {{"Home", "Stra\xEF\xBF\xBD" "e"}}},
  };
  for (const TCase& c : cases) ExpectEntries(Parse(c.File), c.Want, c.Name);
}

TEST(AddressBookTest, NamesAndAddressesAreCutToTheirLimits) {
  const std::string longName(300, 'n'), longLine(700, 'a');
  const std::vector<TEntry> got = Parse(longName + "\n" + longLine + "\n" + longLine + "\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Name.size(), kMaxAddressNameLength);
  // The address is 700 letters, a line break and 700 more. A result of letters alone shows that
  // the cut falls before the break.
  EXPECT_EQ(got[0].Address, std::string(kMaxAddressLength, 'a'));
}

TEST(AddressBookTest, SavedBooksReadBackTheSame) {
  TTempFolders tmp;
  const std::string path = tmp.Path("book.txt");
  TEnvAddressList list;
  ParseAddressBook("Office\nMilky Way Co.\n\nHome\nTracy T Johnson\n \nEAST POINT\n", list);
  ASSERT_TRUE(SaveAddressBook(path, list));
  const std::string bytes = ReadFileBytes(path);
  // "Home" comes first although "Office" was parsed first, and there is no mark because the text
  // is all ASCII.
  EXPECT_EQ(bytes, "Home\r\nTracy T Johnson\r\n \r\nEAST POINT\r\n\r\nOffice\r\nMilky Way Co.\r\n");
  TEnvAddressList back;
  LoadAddressBook(path, back);
  ExpectEntries(Entries(back), Entries(list), "round trip");
  // Text beyond ASCII is written with a byte-order mark.
  list[0]->Name = u"Z\u00fcrich";
  ASSERT_TRUE(SaveAddressBook(path, list));
  EXPECT_EQ(ReadFileBytes(path).substr(0, 3), "\xEF\xBB\xBF");
}

// The folder is made read-only; root writes there all the same, so for
// root the new file is held to a few bytes instead (the write fails).
class TUnwritableFolder {
 public:
  explicit TUnwritableFolder(const std::string& folder) : FFolder(folder) {
    if (geteuid() != 0) {
      // Reading and entering stay allowed, but no file can be created, renamed or removed in the
      // folder.
      chmod(folder.c_str(), 0500);
      return;
    }
    // By default this signal ends the process when a file outgrows the limit. Ignored, it lets the
    // write fail with an error, so it has to be set before the limit.
    FOldSignal = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOldLimit);
    rlimit small = FOldLimit;
    // Only the soft limit is lowered, which lets the destructor raise it again. It holds for the
    // whole process, so the object should live no longer than the save under test.
    small.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~TUnwritableFolder() {
    if (geteuid() != 0) {
      chmod(FFolder.c_str(), 0700);
      return;
    }
    // The limit goes back before the signal handler, so a write in between cannot end the process.
    setrlimit(RLIMIT_FSIZE, &FOldLimit);
    signal(SIGXFSZ, FOldSignal);
  }

 private:
  std::string FFolder;
  rlimit FOldLimit{};
  void (*FOldSignal)(int) = nullptr;
};

TEST(AddressBookTest, AFailedSaveAsksAndKeepsTheOldFile) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("locked");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/book.txt";
  WriteFileBytes(path, "Home\r\nOld Street\r\n");
  TEnvAddressList list;
  ParseAddressBook("Home\nNew Street\n", list);
  bool saved;
  std::vector<TShownMessage> shown;
  {
    // The block ends the lock before the folder is inspected and before the temporary tree is
    // removed.
    TUnwritableFolder locked(folder);
    // Retry makes the save try a second time and Cancel gives up, which accounts for exactly two
    // messages.
    TMessageBoxScript::Instance().Begin({idRetry, idCancel});
    saved = SaveAddressBook(path, list);
    // Copied before End, so that the checks below do not depend on the script's state.
    shown = TMessageBoxScript::Instance().Shown();
    TMessageBoxScript::Instance().End();
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].Buttons & mbRetry, 0u);
  EXPECT_EQ(ReadFileBytes(path), "Home\r\nOld Street\r\n");
  // Nothing but the old book may be left, so a failed save must not leave a partly written file
  // beside it.
  EXPECT_EQ(FilesInFolder(folder).size(), 1u);
}

// An empty line would end the entry when the book is read back, so each inner one becomes a line
// of one blank: two between "Tracy" and "USA" give two blanks. Empty lines at the end are dropped.
TEST(AddressBookTest, EmptyLinesTypedInAnAddressBecomeBlanks) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Tracy\r\n\r\nEAST POINT", u"Tracy\r\n \r\nEAST POINT"},
      {u"Tracy\r\n\r\n\r\nUSA\r\n\r\n", u"Tracy\r\n \r\n \r\nUSA"},
      {u"One line", u"One line"},
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(KeepEmptyAddressLines(typed), stored);
}

TEST(AddressBookTest, BooksAreTheTextFilesOfTheFolder) {
  TTempFolders tmp;
  // The program's folders are kept once found: this test's tree.
  ResetProgramFolders();
  const std::string folder = AddressBookFolder();
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "Work.txt", "");
  WriteFileBytes(folder + "Family.TXT", "");
  WriteFileBytes(folder + "notes.csv", "");
  WriteFileBytes(folder + ".hidden.txt", "");
  std::vector<std::string> names;
  for (const std::string& book : ListAddressBooks()) names.push_back(AddressBookName(book));
  // The extension counts in any case, hidden files and other types are left out, and the names
  // come sorted although Work was written first.
  EXPECT_EQ(names, (std::vector<std::string>{"Family", "Work"}));
  // New.txt does not exist, so the path alone decides.
  EXPECT_TRUE(IsInAddressBookFolder(folder + "New.txt"));
  // This path begins with the folder's own text yet leads out of it, so comparing the beginning
  // would not be enough.
  EXPECT_FALSE(IsInAddressBookFolder(folder + "../New.txt"));
  EXPECT_FALSE(IsInAddressBookFolder(folder + "sub/New.txt"));
  EXPECT_FALSE(IsInAddressBookFolder(tmp.Path("New.txt")));
  // The kept folders point into tmp, which is removed when the test ends.
  ResetProgramFolders();
}

}  // namespace
