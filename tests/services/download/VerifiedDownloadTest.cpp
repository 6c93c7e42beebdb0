// Language packs and proofing modules fetched from a local https host (its
// certificate signed by a test authority only this process trusts): a file
// is kept only when it matches the checksum the update list publishes for
// it, arrives under a temporary name, and a module installs only members
// of the spelling folder's kinds inside that folder.
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "services/download/VerifiedDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/LanguagePack.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/system/HttpStream.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestHttpsServer.h"
#include "platform/testing/TestSeams.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/spelling/InteractiveSpellcheck.h"
#include "proofing/spelling/ProofingQueue.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/download/ProofingModules.h"
#include "services/notifications/Notifications.h"
#include "services/update/UpdateList.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"
#include "ui/proofing/ThesaurusDialog.h"

namespace fs = std::filesystem;

namespace {

// The checksum function works on files, so the bytes pass through one. It is removed again to
// leave no trace in the folders under test.
std::string Sha256Of(const TTempFolders& tmp, const std::string& bytes) {
  const std::string path = tmp.Path("sample.bin");
  WriteFileBytes(path, bytes);
  const std::string sha = FileSha256Hex(path);
  fs::remove(path);
  return sha;
}

// The files a folder holds, by name (empty for a folder that is not there).
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error argument a missing folder gives an empty walk instead of an exception, so the
  // result is then an empty list.
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
  // The order of a directory walk is not defined; the tests compare with sorted lists.
  std::sort(names.begin(), names.end());
  return names;
}

// A German Hunspell spellchecker as a module holds it.
const char* const kDescriptor =
    "[General]\nLanguage=1031\nEngine=hunspell\n[Fixed Lexicons]\nCount=1\nLexicon1=de_DE.dic\n"
    "[Editable Lexicons]\nCount=0\n";

// A complete module: descriptor, affix file, word list and hyphenation patterns. The name
// "Kestrane" in the word list lets a test tell this dictionary from any other German one.
std::string GermanModule() {
  return TTestZip()
      .Add("de_DE.ksc", kDescriptor)
      .Add("de_DE.aff", "SET UTF-8\n")
      .Add("de_DE.dic", "2\nHaus\nKestrane\n")
      .Add("de_DE.hyph",
           "\xEF\xBB\xBF"
           "2\n2\n1a1\n")
      .Bytes();
}

struct VerifiedDownloadTest : ::testing::Test {
  TTempFolders Tmp;
  // Read before SetUp points the program at the local server, and restored by TearDown.
  std::string OldHost = ProgramWebHost();
  // What the host serves, by path ("/update_kestrane_en.txt", ...).
  std::mutex Lock;
  // Guarded by Lock, because the tests fill it while the server's handler looks things up in it.
  std::map<std::string, TTestHttpResponse> Files;
  std::unique_ptr<TTestHttpsServer> Server;

  void SetUp() override {
    Server = std::make_unique<TTestHttpsServer>(kTestServerCertificatePem, kTestServerKeyPem,
                                                [this](const TTestHttpRequest& request) {
                                                  std::lock_guard<std::mutex> lock(Lock);
                                                  const auto it = Files.find(request.Path);
                                                  if (it != Files.end()) return it->second;
                                                  // A path that was not served answers 404. A test
                                                  // gets a host without an update list simply by not
                                                  // publishing one.
                                                  TTestHttpResponse missing;
                                                  missing.Status = 404;
                                                  return missing;
                                                });
    ASSERT_NE(Server->Port(), 0);
    TrustExtraCertificateAuthority(kTestAuthorityPem);
    // Possible only after the server has started, as its host text depends on the port it was
    // given.
    SetProgramWebHost(Server->Host());
    InstallDownloadService();
    NewsData() = TNewsData();
    // Checksums, news data, queue and notifications belong to the process and outlive a test. They
    // are cleared here and again in TearDown, so neither an earlier nor a later test is affected.
    ForgetPublishedChecksums();
    ClearProofingDownloadQueue();
    InitNotifications();
  }
  void TearDown() override {
    // The managers may hold data loaded from this test's folders, so they are freed while those
    // folders still exist.
    FreeHyphManager();
    FreeSpellcheckManager();
    SetProofingModuleDownloader(nullptr);
    SetProofingQueueDownloader(nullptr);
    SetHyphUnsupportedNotice(nullptr);
    SetThesaurusModuleOffer(nullptr);
    OptionalMessageStates().fill(0);
    ClearProofingDownloadQueue();
    InitNotifications();
    ForgetPublishedChecksums();
    NewsData() = TNewsData();
    SetDownloadService(nullptr);
    SetProgramWebHost(OldHost);
    TrustExtraCertificateAuthority("");
    // The server goes after the download service and the host setting that lead to it have been
    // taken back.
    Server.reset();
    TMessageBoxScript::Instance().End();
  }

  // Takes the path without its leading slash and adds it, since the request paths it is compared
  // with start with one. Serving a path again replaces what was there.
  void Serve(const std::string& path, const std::string& body) {
    TTestHttpResponse r;
    r.Body = body;
    std::lock_guard<std::mutex> lock(Lock);
    Files["/" + path] = r;
  }
  // For answers that are more than a body, such as a transfer cut short.
  void Serve(const std::string& path, const TTestHttpResponse& r) {
    std::lock_guard<std::mutex> lock(Lock);
    Files["/" + path] = r;
  }
  // The update list with a checksum section of the given lines.
  void PublishList(const std::string& checksumLines) {
    // Each call replaces the whole list, so earlier checksums are gone from the host, though
    // perhaps not from the program, which may have read them already.
    Serve(UpdateListName, "[General]\nUpdate_Count=0\n[UI_LangPacks]\nfr=3\n[SHA256]\n" + checksumLines);
  }
  // Counts from the start of the server and not from the last call. Tests with several cases
  // compare with an earlier count or expect the sum over all cases.
  int Requests(const std::string& path) {
    int n = 0;
    for (const TTestHttpRequest& r : Server->Requests()) n += r.Path == "/" + path;
    return n;
  }
  // Returns one of the dr codes, which tell a mismatch, a missing checksum and a failed transfer
  // apart.
  uint8_t FetchPack(const std::string& target, uint32_t flags = 1) {
    return GetDownloadService().DownloadChecked("https", ProgramWebHost(), "lang/fr.zip", flags, target);
  }
};

TEST_F(VerifiedDownloadTest, APackIsKeptOnlyWhenItMatchesItsPublishedChecksum) {
  const std::string pack = "PK pack of French texts";
  struct TCase {
    const char* Name;
    std::string Checksums;  // empty: no list on the host
    uint8_t Result;
    bool PackFetched;
  };
  // The pack is requested only when the list has a usable checksum for it. Something like 1234,
  // which is no SHA-256 value, counts as none at all. Paths and hex digits are compared without
  // regard to case.
  const TCase cases[] = {
      {"matching", "lang/fr.zip=" + Sha256Of(Tmp, pack) + "\n", drDone, true},
      {"in capitals, path too",
       "LANG/FR.ZIP=" +
           [&] {
             std::string sha = Sha256Of(Tmp, pack);
             for (char& c : sha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return sha;
           }() +
           "\n",
       drDone, true},
      {"another file's checksum", "lang/fr.zip=" + Sha256Of(Tmp, "tampered") + "\n", drMismatch, true},
      {"no checksum for it", "lang/de.zip=" + Sha256Of(Tmp, pack) + "\n", drNoChecksum, false},
      {"not a checksum", "lang/fr.zip=1234\n", drNoChecksum, false},
      {"no list at all", "", drFailed, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Otherwise the checksums read in the case before would be used again and this case's list
    // never fetched.
    ForgetPublishedChecksums();
    {
      std::lock_guard<std::mutex> lock(Lock);
      Files.clear();
    }
    if (!c.Checksums.empty()) PublishList(c.Checksums);
    Serve("lang/fr.zip", pack);
    const std::string folder = Tmp.Path("data/Kestrane/Lang/");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A pack already there survives every failure.
    WriteFileBytes(folder + "fr.zip", "older pack");
    // Requests add up over the cases, so only the growth during this one tells whether the pack
    // was fetched.
    const int before = Requests("lang/fr.zip");
    EXPECT_EQ(FetchPack(folder + "fr.zip"), c.Result);
    EXPECT_EQ(Requests("lang/fr.zip") > before, c.PackFetched);
    // The older pack may be replaced only after the new one has passed its check, so every other
    // result has to leave its bytes alone.
    EXPECT_EQ(ReadFileBytes(folder + "fr.zip"), c.Result == drDone ? pack : "older pack");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"fr.zip"}) << "no temporary file stays";
  }
}

TEST_F(VerifiedDownloadTest, ACutTransferLeavesNothingBehind) {
  const std::string pack(300000, 'p');
  PublishList("lang/fr.zip=" + Sha256Of(Tmp, pack) + "\n");
  TTestHttpResponse cut;
  cut.Body = pack;
  // 100000 of 300000 bytes arrive. The published checksum is that of the whole pack, so it is the
  // transfer that fails and not the comparison: drFailed and not drMismatch.
  cut.SendBytes = 100000;  // the connection closes early
  Serve("lang/fr.zip", cut);
  const std::string folder = Tmp.Path("data/Kestrane/Lang/");
  // The target folder was not created by the test, and whatever the download created or wrote
  // there must hold no file afterwards.
  EXPECT_EQ(FetchPack(folder + "fr.zip"), drFailed);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
}

TEST_F(VerifiedDownloadTest, ChecksumsComeFromTheListOfThisRunOrAreFetchedOnce) {
  const std::string pack = "PK";
  Serve("lang/fr.zip", pack);
  PublishList("lang/fr.zip=" + Sha256Of(Tmp, pack) + "\n");
  const std::string target = Tmp.Path("data/fr.zip");
  EXPECT_EQ(FetchPack(target), drDone);
  // The pack itself is loaded again, but the checksums are kept; the list is requested only once.
  EXPECT_EQ(FetchPack(target), drDone);
  EXPECT_EQ(Requests(UpdateListName), 1) << "fetched once for the run";

  // A list read by the update check answers without another fetch, and a
  // list read later replaces what was fetched.
  ForgetPublishedChecksums();
  NewsData().UpdateListState = 3;
  NewsData().FileSha256 = {{"lang/fr.zip", Sha256Of(Tmp, "other")}};
  // The list on the host still has the matching checksum. The mismatch therefore proves that the
  // checksum in NewsData was used, and the unchanged request count that the host was not asked.
  EXPECT_EQ(FetchPack(target), drMismatch);
  EXPECT_EQ(Requests(UpdateListName), 1);
  EXPECT_EQ(ReadFileBytes(target), pack) << "the pack fetched before stays";
}

TEST_F(VerifiedDownloadTest, TheStartUpDownloadOfAPackFollowsTheSameRule) {
  // Sends the language packs into this test's folder. The function captures the fixture, so it has
  // to be removed again before the test ends.
  SetLanguagePackUserFolder([this] { return Tmp.Path("data/Kestrane/"); });
  const std::string pack = TTestZip().Add("General.txt", "246 Désinstaller\n").Add("Version.txt", "3").Bytes();
  Serve("lang/fr.zip", pack);
  // The checksum of other bytes, so the pack that the host delivers must be refused.
  PublishList("lang/fr.zip=" + Sha256Of(Tmp, "not the pack") + "\n");
  TMessageBoxScript::Instance().Begin({idOK});
  SetCommandLineLanguageCode("fr");
  LoadLanguagePack();
  EXPECT_EQ(CurrentLanguageCode(), "") << "the interface stays English";
  EXPECT_FALSE(fs::exists(LanguagePackFolder() + "fr.zip"));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("damaged and was deleted"), std::string::npos);

  // Without this the wrong checksum from the first half would still be in force and the second
  // load would fail too.
  ForgetPublishedChecksums();
  PublishList("lang/fr.zip=" + Sha256Of(Tmp, pack) + "\n");
  SetCommandLineLanguageCode("fr");
  LoadLanguagePack();
  EXPECT_EQ(CurrentLanguageCode(), "fr");
  // The number comes from Version.txt inside the pack, so the pack was really opened and read.
  EXPECT_EQ(LanguagePackVersion(), 3);
  // The language is shared by all tests of the process; from here on the interface is put back to
  // English.
  CloseLanguagePack();
  SetInterfaceLanguageCode("");
  LoadLanguagePack();
  SetLanguagePackUserFolder(nullptr);
}

// ---------------------------------------------------------------- modules

struct ProofingModuleTest : VerifiedDownloadTest {
  std::string Spelling;
  void SetUp() override {
    VerifiedDownloadTest::SetUp();
    // The folders of this test's tree, not those an earlier test resolved.
    ResetProgramFolders();
    // The spelling folder, resolved anew for this test's tree. The path is used with names
    // appended directly, so it has to end with a separator.
    Spelling = GetProgramFolder(5);
    fs::create_directories(Spelling);
  }
  void TearDown() override {
    VerifiedDownloadTest::TearDown();
    // The resolved folders point into a tree that is about to be deleted, so the next user has to
    // resolve them again.
    ResetProgramFolders();
  }
  // The second argument is the bytes whose checksum goes into the list, not the checksum. Passing
  // the module itself makes it match; passing anything else gives a module that must be refused.
  void PublishModule(const std::string& bytes, const std::string& published) {
    Serve("download/spellcheck/de_new.zip", bytes);
    PublishList("download/spellcheck/de_new.zip=" + Sha256Of(Tmp, published) + "\n");
  }
};

TEST_F(ProofingModuleTest, NamesAndPathsFollowTheModuleTable) {
  struct TCase {
    int32_t Language;
    const char* Name;
  };
  // The variant of a language counts, not just the language: 0x081A and 0x0C1A lead to two
  // modules, and 0x083C has one where 0x043C has none.
  for (const TCase& c :
       {TCase{0x0407, "de_new"}, TCase{0x0C09, "en_uk"}, TCase{0x3409, "en_us"}, TCase{0x081A, "sr_cr"},
        TCase{0x0C1A, "sr_cy"}, TCase{0x083C, "ir"}, TCase{0x043C, ""}, TCase{0x0411, ""}}) {
    SCOPED_TRACE(c.Language);
    EXPECT_EQ(ProofingModuleName(c.Language), c.Name);
    // Without a module the path is empty too, and not a path with an empty name in it.
    EXPECT_EQ(ProofingModuleHostPath(c.Language), *c.Name ? "download/spellcheck/" + std::string(c.Name) + ".zip" : "");
  }
}

TEST_F(ProofingModuleTest, AMatchingModuleInstallsAndIsUsedAtOnceLeavingTheUsersFiles) {
  const std::string module = GermanModule();
  PublishModule(module, module);
  // The user's own file of the same name stays as it is.
  WriteFileBytes(Spelling + "de_DE.hyph", "mine");
  // Asking for a spellchecker that is not installed gives null and, with these arguments, puts the
  // language into the download queue.
  ASSERT_EQ(GetSpellcheckManager().GetSpellchecker(0x0407, true, true), nullptr);
  EXPECT_EQ(ProofingDownloadQueue(), std::vector<int32_t>{0x0407});
  TMessageBoxScript::Instance().Begin();
  EXPECT_TRUE(DownloadProofingModuleFor(0x0407));
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  // The module contains a de_DE.hyph of its own. A file that is already there wins over the member
  // of the same name, and the other members are still installed.
  EXPECT_EQ(ReadFileBytes(Spelling + "de_DE.hyph"), "mine");
  EXPECT_EQ(FilesIn(Spelling), (std::vector<std::string>{"de_DE.aff", "de_DE.dic", "de_DE.hyph", "de_DE.ksc"}));
  // No restart and no freeing of the manager in between: the null answer from before must not be
  // remembered.
  TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(0x0407, true, false);
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->CheckWord(u"Kestrane", nullptr, true, nullptr, 0x0407), wcCorrect);
  EXPECT_NE(checker->CheckWord(u"Kestrnae", nullptr, true, nullptr, 0x0407), wcCorrect);
  // The direct download moves the queue past this language, so it is not offered again later.
  EXPECT_EQ(ProofingDownloadCursor(), 1u) << "the language was offered";
}

TEST_F(ProofingModuleTest, ModulesThatMustNotInstallLeaveTheSpellingFolderAsItWas) {
  TTestZipMember badCrc{"de_DE.dic", "2\nHaus\nKestrane\n"};
  // The member's data is intact but its recorded CRC is wrong, which shows only when the member is
  // unpacked and checked.
  badCrc.CrcOverride = 0x1234;
  const std::string good = GermanModule();
  struct TCase {
    const char* Name;
    std::string Module;
    std::string Published;  // the bytes whose checksum the list gives
    const char* Says;
  };
  // An empty Published means the checksum of the module itself. Those cases pass the checksum, so
  // it is the content of the archive that has to stop them. Several also hold a good de_DE.ksc,
  // which would be found in the folder if members were installed one by one before all of them
  // were checked.
  const TCase cases[] = {
      {"wrong checksum", good, "other bytes", "did not match its published checksum"},
      {"a name leaving the folder", TTestZip().Add("de_DE.ksc", kDescriptor).Add("../x.ksc", "x").Bytes(), "",
       "Nothing was installed"},
      {"an absolute name", TTestZip().Add("de_DE.ksc", kDescriptor).Add("/tmp/x.dic", "x").Bytes(), "",
       "Nothing was installed"},
      {"a program library", TTestZip().Add("de_DE.ksc", kDescriptor).Add("libhunspell.so", "ELF").Bytes(), "",
       "Nothing was installed"},
      {"a damaged member", TTestZip().Add("de_DE.ksc", kDescriptor).Add(badCrc).Bytes(), "", "Nothing was installed"},
      {"a cut archive", good.substr(0, good.size() / 2), "", "Nothing was installed"},
      {"not an archive", "no zip at all", "", "Nothing was installed"},
  };
  // A file of the user, to show that a refused module neither removes nor changes the set of files
  // that was there.
  WriteFileBytes(Spelling + "Mine.tlx", "Kestrane\n");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ForgetPublishedChecksums();
    PublishModule(c.Module, c.Published.empty() ? c.Module : c.Published);
    TMessageBoxScript::Instance().Begin({idOK});
    EXPECT_FALSE(DownloadProofingModuleFor(0x0407));
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find(c.Says), std::string::npos)
        << TMessageBoxScript::Instance().Shown()[0].Text;
    EXPECT_EQ(FilesIn(Spelling), std::vector<std::string>{"Mine.tlx"});
    EXPECT_FALSE(fs::exists(Tmp.Path("x.ksc")));
    // A refused module must not leave a spellchecker behind in the manager either.
    EXPECT_EQ(GetSpellcheckManager().GetSpellchecker(0x0407, false, false), nullptr);
    TMessageBoxScript::Instance().End();
  }
}

TEST_F(ProofingModuleTest, AModuleWithoutPublishedChecksumIsNotFetched) {
  Serve("download/spellcheck/de_new.zip", GermanModule());
  // No list on the host: the connection question, answered Abort.
  TMessageBoxScript::Instance().Begin({idAbort});
  EXPECT_FALSE(DownloadProofingModuleFor(0x0407));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("Cannot connect to the remote host"), std::string::npos)
      << TMessageBoxScript::Instance().Shown()[0].Text;
  // A list that names no checksum for the module.
  PublishList("lang/fr.zip=" + Sha256Of(Tmp, "x") + "\n");
  TMessageBoxScript::Instance().Begin({idOK});
  EXPECT_FALSE(DownloadProofingModuleFor(0x0407));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("gives no checksum"), std::string::npos);
  // Covers both attempts: without a checksum to compare with, the module is never requested.
  EXPECT_EQ(Requests("download/spellcheck/de_new.zip"), 0);
  EXPECT_EQ(FilesIn(Spelling), std::vector<std::string>{});
}

// The status bar's progress starts while the download runs: a second
// request then must not start another.
struct TReentrantMainWindow : NullMainWindowService {
  // The results of the requests made from inside a running download.
  std::vector<bool> Nested;
  std::vector<std::string> Texts;
  // Called by the program in the middle of the outer download. It makes one request by language
  // and one through the queue, so both ways in are tried while the first is busy.
  void BeginProgress(int32_t, const char* text) override {
    if (text) Texts.push_back(text);
    Nested.push_back(DownloadProofingModuleFor(0x040C));
    Nested.push_back(DownloadNextProofingModule(false));
  }
};

TEST_F(ProofingModuleTest, ASecondRequestWhileADownloadRunsReturnsFalseWithoutAQuestion) {
  const std::string module = GermanModule();
  PublishModule(module, module);
  TReentrantMainWindow window;
  SetMainWindowService(&window);
  TMessageBoxScript::Instance().Begin();
  EXPECT_TRUE(DownloadProofingModuleFor(0x0407));
  // The window is local to the test, so the service must not point to it any longer once the test
  // ends.
  SetMainWindowService(nullptr);
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  // Without a nested call the loop below would pass without having checked anything.
  ASSERT_FALSE(window.Nested.empty());
  for (bool nested : window.Nested) EXPECT_FALSE(nested);
  ASSERT_FALSE(window.Texts.empty());
  EXPECT_EQ(window.Texts[0], "Downloading spellchecker for language \"German (Germany)\" ...");
  // The busy mark is taken back when the outer download ends; otherwise no further module could be
  // loaded in this run.
  EXPECT_FALSE(ProofingDownloadBusy());
}

TEST_F(ProofingModuleTest, QueuedLanguagesAreOfferedOnceAndTheAnswerCounts) {
  const std::string module = GermanModule();
  PublishModule(module, module);
  QueueProofingModule(0x040C);  // French: offered first, declined
  QueueProofingModule(0x0407);
  QueueProofingModule(0x0411);  // Japanese: no module, never queued
  EXPECT_EQ(ProofingDownloadQueue(), (std::vector<int32_t>{0x040C, 0x0407}));
  TMessageBoxScript::Instance().Begin({idNo, idYes});
  // One call works through the queue: after No for French it goes on to German, and it returns
  // true because that one was installed.
  EXPECT_TRUE(DownloadNextProofingModule(false));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("French"), std::string::npos);
  // A declined language costs no request to the host.
  EXPECT_EQ(Requests("download/spellcheck/fr.zip"), 0);
  EXPECT_NE(GetSpellcheckManager().GetSpellchecker(0x0407, false, false), nullptr);
  // Nothing is left to offer.
  EXPECT_FALSE(DownloadNextProofingModule(false));
  // Still two: both languages count as offered, whatever the answer was, so the second call asks
  // nothing.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
}

TEST_F(ProofingModuleTest, TheIdleStepTurnsQueuedLanguagesIntoNotificationsWhoseLinkDownloads) {
  const std::string module = GermanModule();
  PublishModule(module, module);
  InstallProofingModuleDownloader();
  QueueProofingModule(0x0407);
  ProofingQueueIdleStep();
  ProofingQueueIdleStep();  // posted once
  ASSERT_EQ(PendingNotifications().size(), 1u);
  EXPECT_EQ(PendingNotifications()[0]->Kind, nkProofingMissing);
  // The key is the language. It lets the second idle step find that this language already has its
  // notification.
  EXPECT_EQ(PendingNotifications()[0]->Key, 0x0407u);
  // Moves the notification from the pending to the shown ones; only a shown one has a link that
  // can be followed.
  FlushPendingNotifications();
  TMessageBoxScript::Instance().Begin();
  // The link is identified by the serial of its notification. The download belongs to the action,
  // which is run by the next call.
  HandleNotificationLink(nlDownloadProofing, ShownNotifications()[0]->Serial);
  RunNotificationAction();
  // Following the link is already consent, so no further question may come up.
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_TRUE(ShownNotifications().empty());
  EXPECT_NE(GetSpellcheckManager().GetSpellchecker(0x0407, false, false), nullptr);
}

TEST_F(ProofingModuleTest, TheThesaurusOffersTheModuleOfALanguageWithoutDataAndOpensWithIt) {
  const std::string module = TTestZip()
                                 .Add("de_DE.ksc", kDescriptor)
                                 .Add("de_DE.aff", "SET UTF-8\n")
                                 .Add("de_DE.dic", "1\nHaus\n")
                                 .Add("de_DE.thes", "\xEF\xBB\xBFHaus|1\n(Substantiv)|Gebäude\n")
                                 .Bytes();
  PublishModule(module, module);
  InstallProofingModuleDownloader();
  // Asked even though the answer was remembered as No; declined: nothing
  // more is said and nothing fetched.
  OptionalMessageStates()[40] = 0x80 | 2;
  std::u16string replacement;
  TMessageBoxScript::Instance().Begin({idNo});
  // False means that there is no replacement text; here it comes from declining, further below
  // from cancelling the dialog.
  EXPECT_FALSE(ShowThesaurus(u"Haus", 0x0407, replacement));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("proofing module for language German (Germany)"),
            std::string::npos);
  EXPECT_EQ(Requests("download/spellcheck/de_new.zip"), 0);
  // Accepted: the module comes and the dialog opens with its data.
  std::u16string definitions;
  TModalDriver driver;
  // Runs while the dialog is open inside ShowThesaurus. It has to be set up before that call,
  // which returns only when the dialog closes, and it copies the text out because the form is gone
  // afterwards.
  driver.Then([&] {
    TThesForm* d = FindOpenForm<TThesForm>();
    ASSERT_NE(d, nullptr);
    definitions = d->Definitions()->Text;
    SimulateClick(d->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  TMessageBoxScript::Instance().Begin({idYes});
  EXPECT_FALSE(ShowThesaurus(u"Haus", 0x0407, replacement));
  EXPECT_TRUE(driver.Done());
  // Only the offer itself: an installed module is not announced by another message.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(Requests("download/spellcheck/de_new.zip"), 1);
  EXPECT_NE(definitions.find(u"Gebäude"), std::u16string::npos);
  // The cache holds data of this test's module and would otherwise outlive its folder.
  FreeThesaurusCache();
}

TEST_F(ProofingModuleTest, WithTheQuestionSwitchedOffTheIdleStepFollowsTheRememberedAnswer) {
  const std::string module = GermanModule();
  PublishModule(module, module);
  struct TCase {
    const char* Name;
    uint8_t State;  // of optional message 40: switched off, the answer's button
    bool Installed;
  };
  // No has to come first. After Yes the spellchecker is installed, and the other case could no
  // longer show that nothing was loaded.
  for (const TCase& c : {TCase{"remembered No", 0x81, false}, TCase{"remembered Yes", 0x80, true}}) {
    SCOPED_TRACE(c.Name);
    ClearProofingDownloadQueue();
    OptionalMessageStates()[40] = c.State;
    QueueProofingModule(0x0407);
    TMessageBoxScript::Instance().Begin();
    // With the question switched off the step neither asks nor posts a notification; it acts on
    // the remembered button right away.
    ProofingQueueIdleStep();
    EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
    EXPECT_TRUE(PendingNotifications().empty());
    EXPECT_EQ(ProofingDownloadCursor(), 1u) << "the entry was dealt with";
    EXPECT_EQ(GetSpellcheckManager().GetSpellchecker(0x0407, false, false) != nullptr, c.Installed);
  }
  // Over both cases together: only the remembered Yes fetched the module.
  EXPECT_EQ(Requests("download/spellcheck/de_new.zip"), 1);
}

// The spellcheck dialog of the run: records the words asked about and
// ignores them.
class TRecordingSpellDialog : public TSpellDialogHost {
 public:
  // Ignoring applies to this one place, so a misspelt word that occurs twice is recorded twice.
  TSpellAnswer Ask(TSpellQuestion& q) override {
    Asked.push_back(Utf16ToUtf8(q.Word));
    return TSpellAnswer::saIgnore;
  }
  std::vector<std::string> Asked;
};

TEST_F(ProofingModuleTest, TheSpellcheckRunOffersTheModuleOfALanguageWithoutSpellchecker) {
  const std::string module = GermanModule();
  InstallProofingModuleDownloader();
  TFakeDocHost host;
  TFakeViewService view;
  struct TCase {
    const char* Name;
    bool Offered;           // the language was offered before the run
    uint8_t State;          // optional message 40: 0 on, 0x80 | remembered button switched off
    std::string Published;  // the bytes the list's checksum is of
    std::vector<int32_t> Answers;
    const char* FirstMessage;  // how the first message starts
    bool Installed;
  };
  // Each list of answers ends with the OK for the closing message, and its length is also the
  // number of messages expected. The wrong checksum needs three: the offer, the report of the
  // mismatch and the end of the run.
  const TCase cases[] = {
      // Still queued: the queue's own offer asks, Yes installs it.
      {"queued, accepted", false, 0, module, {idYes, idOK}, "The proofing module for language German (Germany)", true},
      {"queued, declined", false, 0, module, {idNo, idOK}, "The proofing module for language German (Germany)", false},
      // Offered before: the run asks itself.
      {"offered before, accepted", true, 0, module, {idYes, idOK}, "The proofing module for language German", true},
      {"offered before, declined", true, 0, module, {idNo, idOK}, "The proofing module for language German", false},
      // Offered before and the question switched off: the warning.
      {"question off", true, 0x81, module, {idOK, idOK}, "No spellchecker is installed for language German", false},
      // Accepted but the download does not match: told, and the run goes on.
      {"wrong checksum", true, 0, "other bytes", {idYes, idOK, idOK}, "The proofing module for language German", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An accepted module from an earlier case would still be in the folder, and the language would
    // no longer lack a spellchecker.
    fs::remove_all(Spelling);
    fs::create_directories(Spelling);
    // Has to follow the emptying of the folder, so that the manager does not go on using
    // spellcheckers it has already loaded.
    FreeSpellcheckManager();
    ClearProofingDownloadQueue();
    ForgetPublishedChecksums();
    PublishModule(module, c.Published);
    OptionalMessageStates().fill(0);
    OptionalMessageStates()[40] = c.State;
    if (c.Offered) {
      // Queued and taken out at once: the language stays in the list but lies behind the cursor,
      // which is what having been offered means.
      QueueProofingModule(0x0407);
      (void)TakeNextQueuedProofingModule();
    }
    TTestDoc made("{lang=1031}Hauss Haus Hauss");
    TDoc& doc = made.Doc();
    DocState(doc).Window = new TFakeDocWindow;
    DocCore(doc).SetMode(mfNoWindow, false);
    // The run starts at the very beginning of the text, so the first word is the one that lacks
    // its spellchecker.
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
    TRecordingSpellDialog dialog;
    TMessageBoxScript::Instance().Begin({c.Answers.begin(), c.Answers.end()});
    SpellcheckDocument(doc, dialog);
    const std::vector<TShownMessage> shown = TMessageBoxScript::Instance().Shown();
    // Checks that no answer was left over and no message came unexpectedly; shown[0] and back()
    // need at least one entry.
    ASSERT_EQ(shown.size(), c.Answers.size());
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // message begins.
    EXPECT_EQ(shown[0].Text.rfind(c.FirstMessage, 0), 0u) << shown[0].Text;
    EXPECT_EQ(shown.back().Text.rfind("Spellchecking complete.", 0), 0u) << shown.back().Text;
    // With the module the first word is checked again, and the misspelt
    // ones are asked about; without it the language is passed over once.
    const std::vector<std::string> asked =
        c.Installed ? std::vector<std::string>{"Hauss", "Hauss"} : std::vector<std::string>{};
    EXPECT_EQ(dialog.Asked, asked);
    EXPECT_EQ(GetSpellcheckManager().GetSpellchecker(0x0407, false, false) != nullptr, c.Installed);
    // Offered languages are not removed from the queue; the cursor just moves past them.
    EXPECT_EQ(ProofingDownloadQueue(), std::vector<int32_t>{0x0407});
    EXPECT_EQ(ProofingDownloadCursor(), 1u) << "the language was offered";
    TMessageBoxScript::Instance().End();
  }
  // The sum of the cases in which the module was fetched: two accepted ones and the one whose
  // checksum did not match, which can be known only after fetching.
  EXPECT_EQ(Requests("download/spellcheck/de_new.zip"), 3);
}

TEST_F(ProofingModuleTest, TheSpellcheckRunWarnsOfALanguageWithoutModuleAndOffersTheQueueFirst) {
  const std::string module = GermanModule();
  PublishModule(module, module);
  InstallProofingModuleDownloader();
  TFakeDocHost host;
  TFakeViewService view;
  // German waits in the queue when a Japanese word, which no module
  // serves, comes first: only the warning; the German word then brings the
  // queue's offer, and its module is used for the rest of the run.
  TTestDoc made("{lang=1041}Kana {lang=1031}Hauss {lang=1041}Kana {lang=1031}Haus");
  TDoc& doc = made.Doc();
  DocState(doc).Window = new TFakeDocWindow;
  DocCore(doc).SetMode(mfNoWindow, false);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  TRecordingSpellDialog dialog;
  // The warning about Japanese, the offer of the German module and the closing message, in this
  // order.
  TMessageBoxScript::Instance().Begin({idOK, idYes, idOK});
  SpellcheckDocument(doc, dialog);
  const std::vector<TShownMessage> shown = TMessageBoxScript::Instance().Shown();
  // The second Japanese word brings no second warning; a language is reported once in a run.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Text, "No spellchecker is installed for language Japanese (Japan).");
  EXPECT_EQ(shown[1].Text.rfind("The proofing module for language German (Germany)", 0), 0u) << shown[1].Text;
  // Haus is in the module's word list, and the Japanese words are passed over, so one word remains
  // to be asked about.
  EXPECT_EQ(dialog.Asked, std::vector<std::string>{"Hauss"});
  EXPECT_EQ(Requests("download/spellcheck/de_new.zip"), 1);
}

TEST_F(ProofingModuleTest, HyphenationWithoutModuleIsToldOnceAndPatternsMissingQueueTheModule) {
  InstallProofingModuleDownloader();
  FreeHyphManager();
  OptionalMessageStates()[21] = 0;
  (void)GetHyphManager().GetLangData(0x0411);  // Japanese: no module
  (void)GetHyphManager().GetLangData(0x0411);
  // Two requests for the same language, one notification.
  ASSERT_EQ(PendingNotifications().size(), 1u);
  EXPECT_EQ(PendingNotifications()[0]->Kind, nkHyphenation);
  EXPECT_EQ(PendingNotifications()[0]->Text,
            "The hyphenation module currently doesn't support the \"Japanese (Japan)\" language.");
  // Switched off: nothing.
  OptionalMessageStates()[21] = 0x82;
  (void)GetHyphManager().GetLangData(0x0412);
  // The notification from before is still pending; the language asked for with the message
  // switched off has added none.
  EXPECT_EQ(PendingNotifications().size(), 1u);
  OptionalMessageStates()[21] = 0;
  // A German spellchecker without patterns: its module is queued.
  WriteFileBytes(Spelling + "de_DE.aff", "SET UTF-8\n");
  WriteFileBytes(Spelling + "de_DE.dic", "1\nHaus\n");
  WriteFileBytes(Spelling + "de_DE.ksc", kDescriptor);
  // The files were written directly into the folder. The manager has to be built anew to find
  // them.
  FreeSpellcheckManager();
  // The spellchecker exists but there is no de_DE.hyph, so the language has no patterns, though
  // its module could supply them.
  EXPECT_FALSE(GetHyphManager().GetLangData(0x0407).HasPatterns());
  // Only German is queued: the languages asked for before have no module, so there would be
  // nothing to offer for them.
  EXPECT_EQ(ProofingDownloadQueue(), std::vector<int32_t>{0x0407});
}

}  // namespace
