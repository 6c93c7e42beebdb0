/*
 * Saves documents encrypted to temporary files, opens them again and compares the result with what
 * the same document gives as plain RTF. Save puts the scrambled password into the document before
 * writing; Load passes no password, so opening has to find a remembered one or ask the fake
 * prompt, and a wrong answer leads to the scripted message box. Other tests skip the documents and
 * check whole files through VerifyEncryptedFile, or drive the shared encryption manager directly.
 * Remembered passwords, the reuse setting and the hash key are program-wide, so the fixture clears
 * them before and after each of its tests.
 */
#include "document/files/security/EncryptedDocuments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <utility>
#include <string>
#include <vector>

#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"

namespace encrypteddocumentstest {

namespace {

// One test offers this password in small letters and expects a refusal, so it has to keep its
// capitals.
constexpr const char* Password = "Correct Horse 9";
// The round trip test looks for words of this text in the encrypted bytes. Changing the text means
// changing that list too, or the search proves nothing.
constexpr const char* DocumentRtf = "{\\rtf1\\ansi Confidential {\\b minutes} of the meeting\\par Second line\\par}";

// Answers the password dialogs from a list; an empty answer is Cancel, and
// so is running out of answers.
class TFakePasswordPrompt : public TPasswordPrompt {
 public:
  // Taken from the front, one for each dialog, whether for opening or for saving.
  std::deque<std::string> Answers;
  int Asked = 0;
  bool AskPasswordForOpening(TSecretText& password) override { return Answer(password); }
  bool AskPasswordForSaving(TSecretText& password) override { return Answer(password); }

 private:
  bool Answer(TSecretText& password) {
    // Counted before any return, so cancelled dialogs count as well. Tests use this to tell "not
    // asked" from "asked and cancelled".
    ++Asked;
    if (Answers.empty()) return false;
    const std::string answer = Answers.front();
    // Removed even when it stands for Cancel, so the next dialog gets the next answer.
    Answers.pop_front();
    if (answer.empty()) return false;
    password.Assign(answer);
    return true;
  }
};

std::vector<std::string> Shown() {
  std::vector<std::string> texts;
  for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
  return texts;
}

// Has to match the program's message word for word, since the tests compare whole texts.
const std::string IncorrectPassword =
    "Incorrect password. Would you like to try opening this encrypted document with another password?";

struct EncryptedDocuments : ::testing::Test {
  TTempFolders Temp;
  TFakePasswordPrompt Prompt;
  // Declared after Prompt because members are destroyed in reverse order: the seam goes first,
  // while the prompt it points to still exists.
  TScopedSeam<TPasswordPrompt> PromptSeam{SetPasswordPrompt, GetPasswordPrompt, &Prompt};

  void SetUp() override {
    // A password remembered by an earlier test could open a file without asking and would upset
    // the counts of dialogs.
    ForgetRememberedPasswords();
    LoadSaveOptions.ReuseEncPass = 0;
    LoadSaveOptions.EncHashKey.clear();
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    ForgetRememberedPasswords();
    LoadSaveOptions.ReuseEncPass = 0;
    LoadSaveOptions.EncHashKey.clear();
  }

  // Saves the document as an encrypted file with a password.
  int Save(TDoc& doc, const std::string& path, const std::string& password) {
    // The document holds its password in scrambled form, so it is scrambled before it is stored.
    // An empty password is stored as empty, which is how a test reaches the save without one.
    DocFiles(doc).Password = password.empty() ? std::string() : GetEncryptionManager().Scramble(password);
    TDocSavingOptions options;
    options.Destination = sdFile;
    options.FileName = path;
    options.Format = dfEncrypted;
    options.Range = MainTextRange(doc);
    options.Flags = sfCopy;
    return DocFiles(doc).SaveDocument(options);
  }
  // Reads the sample text into a fresh document and saves that, so the tests that open the file
  // share no document with the save. A failed save is reported, and the path is returned all the
  // same.
  std::string SaveNew(const std::string& name, const std::string& password = Password) {
    TRtfRead source(DocumentRtf);
    const std::string path = Temp.Path(name);
    EXPECT_EQ(Save(*source.Doc, path, password), srWritten);
    return path;
  }
  static bool Load(TDoc& doc, const std::string& path) {
    TDocOpeningOptions options;
    options.FileName = path;
    return DocFiles(doc).LoadDocument(options);
  }
};

TEST_F(EncryptedDocuments, RoundTripKeepsTheDocumentAndHidesItsText) {
  // What the document gives when saved as plain RTF and opened again.
  TRtfRead source(DocumentRtf);
  // The encrypted body is itself RTF, so the fair comparison is the same document after a plain
  // save and load. Anything RTF does not carry is then missing on both sides.
  const std::string plainPath = Temp.Path("minutes.rtf");
  TDocSavingOptions options;
  options.FileName = plainPath;
  options.Range = MainTextRange(*source.Doc);
  options.Flags = sfCopy;
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(options), srWritten);
  const TDocPtr expectedOwner{NewHeadlessDoc()};
  TDoc& expected = *expectedOwner;
  ASSERT_TRUE(Load(expected, plainPath));
  const std::string path = SaveNew("minutes.cod");
  const std::string bytes = ReadFileBytes(path);
  ASSERT_GE(bytes.size(), MinEncryptedSize);
  EXPECT_EQ(bytes.substr(0, 10), EncryptedSignature);
  // "rtf1" is in the list because it would show a body left unencrypted even if the words were
  // stored in some other form.
  for (const char* plain : {"Confidential", "minutes", "rtf1", "Second"})
    EXPECT_EQ(bytes.find(plain), std::string::npos);

  Prompt.Answers = {Password};
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Load(doc, path));
  EXPECT_EQ(Prompt.Asked, 1);
  // The document remembers that it came from an encrypted file, although the text inside was read
  // as RTF.
  EXPECT_EQ(DocFiles(doc).Format, dfEncrypted);
  EXPECT_EQ(DumpDocument(doc), DumpDocument(expected));
  // The document keeps its password, scrambled only.
  EXPECT_FALSE(DocFiles(doc).Password.empty());
  EXPECT_EQ(DocFiles(doc).Password.find(Password), std::string::npos);
  EXPECT_EQ(GetEncryptionManager().Unscramble(DocFiles(doc).Password).View(), Password);
  EXPECT_TRUE(Shown().empty());

  // Saved again with the password it opened with, it opens again, as the
  // same document saved as plain RTF would (the opened document has a style
  // sheet of its own now, so its RTF can name its fonts differently).
  const std::string plainAgain = Temp.Path("again.rtf");
  options.FileName = plainAgain;
  options.Range = MainTextRange(doc);
  ASSERT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  const TDocPtr expectedAgainOwner{NewHeadlessDoc()};
  TDoc& expectedAgain = *expectedAgainOwner;
  ASSERT_TRUE(Load(expectedAgain, plainAgain));
  const std::string again = Temp.Path("again.cod");
  ASSERT_EQ(Save(doc, again, Password), srWritten);
  Prompt.Answers = {Password};
  const TDocPtr reopenedOwner{NewHeadlessDoc()};
  TDoc& reopened = *reopenedOwner;
  ASSERT_TRUE(Load(reopened, again));
  EXPECT_EQ(DumpDocument(reopened), DumpDocument(expectedAgain));
  // The text, unlike the dump, is compared with the very first reading: two rounds of encryption
  // must not change a character.
  EXPECT_EQ(DocumentText(reopened), DocumentText(expected));
}

TEST_F(EncryptedDocuments, LongDocumentsCrossManyOutputBuffers) {
  std::string rtf = "{\\rtf1\\ansi";
  // The accented letter and the Cyrillic one put characters outside ASCII all through the stream,
  // so many of them fall near places where it is cut.
  for (int i = 0; i < 7000; ++i) rtf += "\\pard paragraph " + std::to_string(i) + " caf\\'e9 \\u1046 text\\par ";
  rtf += "}";
  TRtfRead source(rtf);
  const std::string path = Temp.Path("long.cod");
  ASSERT_EQ(Save(*source.Doc, path, Password), srWritten);
  // Makes sure the file is longer than 131072 bytes. Without this, a shorter sample would pass and
  // no longer test a long stream.
  ASSERT_GT(ReadFileBytes(path).size(), 2u * 65536);
  Prompt.Answers = {Password};
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Load(doc, path));
  // The expected text is what the source document holds after reading, not the literal above, so
  // the way RTF escapes are read does not matter here.
  EXPECT_EQ(DocumentText(doc), source.Text());
}

TEST_F(EncryptedDocuments, TwoSavesOfTheSameDocumentDiffer) {
  TRtfRead source(DocumentRtf);
  const std::string first = Temp.Path("first.cod"), second = Temp.Path("second.cod");
  ASSERT_EQ(Save(*source.Doc, first, Password), srWritten);
  ASSERT_EQ(Save(*source.Doc, second, Password), srWritten);
  const std::string a = ReadFileBytes(first), b = ReadFileBytes(second);
  ASSERT_EQ(a.size(), b.size());
  // New body keys every time: the keys and every body byte position differ.
  EXPECT_NE(a.substr(10, 32), b.substr(10, 32));
  // Counts the body bytes that agree at the same position. Two unrelated streams agree in about
  // one byte of 256, so the limit of one in eight leaves wide room for chance: a body of 1024
  // bytes would agree in about 4 places and may agree in up to 127.
  size_t same = 0;
  for (size_t i = EncryptionHeaderSize; i < a.size(); ++i) same += a[i] == b[i];
  EXPECT_LT(same, (a.size() - EncryptionHeaderSize) / 8);
  // Different bytes, yet the same password opens both, since what differs between the saves
  // travels in each file's header.
  for (const std::string& path : {first, second}) {
    Prompt.Answers = {Password};
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_TRUE(Load(doc, path));
    EXPECT_EQ(DocumentText(doc), source.Text());
  }
}

TEST_F(EncryptedDocuments, WrongPasswordAsksWhetherToTryAgain) {
  const std::string path = SaveNew("doc.cod");
  struct TCase {
    const char* Name;
    // Passwords go to the password dialogs and Answers to the question after a wrong one, each in
    // order. In "cancel after a retry" the password "wrong" fails, Yes brings the dialog back and
    // the empty entry cancels it: one question, nothing opened.
    std::deque<std::string> Passwords;
    std::deque<int32_t> Answers;
    bool Opens;
    size_t Questions;
  };
  const TCase cases[] = {
      {"No ends the opening without another message", {"wrong password"}, {idNo}, false, 1},
      {"Yes gives the dialog again", {"wrong password", Password}, {idYes}, true, 1},
      {"passwords differ by case", {"correct horse 9"}, {idNo}, false, 1},
      {"cancel after a retry", {"wrong", ""}, {idYes}, false, 1},
      {"cancel at once asks nothing", {""}, {}, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Prompt.Answers = c.Passwords;
    TMessageBoxScript::Instance().Begin(c.Answers);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_EQ(Load(doc, path), c.Opens);
    // The same question has to appear exactly that many times, with no other message among them.
    EXPECT_EQ(Shown(), std::vector<std::string>(c.Questions, IncorrectPassword));
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    if (!c.Opens) {
      // A password that was tried and failed, or never given, must not stay with the document.
      EXPECT_TRUE(DocFiles(doc).Password.empty());
    }
  }
}

TEST_F(EncryptedDocuments, WithoutPasswordDialogsNothingOpens) {
  const std::string path = SaveNew("doc.cod");
  // Laid over the fixture's own seam, so no prompt is set at all. The file is saved before this;
  // saving takes the password from the document and needs no dialog.
  TScopedSeam<TPasswordPrompt> none(SetPasswordPrompt, GetPasswordPrompt, nullptr);
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  EXPECT_FALSE(Load(doc, path));
  EXPECT_TRUE(Shown().empty());
  // One paragraph is what a new document has, so nothing was read into it.
  EXPECT_EQ(DocCore(doc).ParCount(), 1);
}

TEST_F(EncryptedDocuments, DamagedFilesAreRefusedForEveryPassword) {
  const std::string path = SaveNew("doc.cod");
  const std::string good = ReadFileBytes(path);
  const std::string scrambled = GetEncryptionManager().Scramble(Password);
  std::string plain;
  // The untouched file has to pass first; otherwise the refusals below could have another cause.
  ASSERT_TRUE(VerifyEncryptedFile(good, scrambled, &plain));
  EXPECT_EQ(plain.substr(0, 6), "{\\rtf1");

  // One changed byte anywhere after the signature makes the check fail.
  for (const size_t at : {size_t{12}, size_t{30}, EncryptionHeaderSize, good.size() / 2, good.size() - 1}) {
    SCOPED_TRACE(at);
    std::string damaged = good;
    // XOR with a value other than zero changes the byte whatever it was, so no position can stay
    // the same by chance.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_FALSE(VerifyEncryptedFile(damaged, scrambled, &plain));
    // The variable still held the text of the good file when the loop began, so a failed check has
    // to clear what it is given.
    EXPECT_TRUE(plain.empty());
  }
  // Cut files, and files that are only a signature.
  for (const size_t size : {size_t{0}, size_t{9}, size_t{10}, EncryptionHeaderSize, MinEncryptedSize - 1,
                            MinEncryptedSize, good.size() - 1})
    EXPECT_FALSE(VerifyEncryptedFile(good.substr(0, size), scrambled)) << size;
  std::string signatureOnly(EncryptedSignature);
  // The remaining 90 bytes are zeros, so the length gets past the first look and the contents have
  // to be refused.
  signatureOnly.resize(100, '\0');
  EXPECT_FALSE(VerifyEncryptedFile(signatureOnly, scrambled));

  // Opened through the pipeline: the user is told the password is wrong,
  // and no document is made of it.
  std::string damaged = good;
  damaged[good.size() / 2] ^= 1;
  WriteFileBytes(path, damaged);
  Prompt.Answers = {Password};
  TMessageBoxScript::Instance().Begin({idNo});
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  EXPECT_FALSE(Load(doc, path));
  EXPECT_EQ(Shown(), std::vector<std::string>{IncorrectPassword});
  EXPECT_EQ(DocCore(doc).ParCount(), 1);
  // The one paragraph is still empty: no part of the damaged text reached the document before the
  // check failed.
  EXPECT_EQ(DocCore(doc).GetParLength(0), 0);
}

TEST_F(EncryptedDocuments, RememberedPasswords) {
  const std::string path = SaveNew("doc.cod");
  const std::string other = SaveNew("other.cod", "another password");
  // The password cash opens its own file without asking, and no other.
  SetEncryptionPasswordCash(path, Password);
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_TRUE(Load(doc, path));
    EXPECT_EQ(Prompt.Asked, 0);
  }
  // Cleared so that the openings below depend on the common password alone.
  ClearEncryptionPasswordCash();
  // The common opening password counts only while "ReuseEncPass" bit 0 is set;
  // when it fails the dialog comes at once, without the question.
  SetCommonOpeningPassword(Password);
  // An empty answer cancels the dialog. One dialog and no message shows that the common password
  // was not tried while the setting is 0.
  Prompt.Answers = {""};
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_FALSE(Load(doc, path));
    EXPECT_EQ(Prompt.Asked, 1);
  }
  LoadSaveOptions.ReuseEncPass = 1;
  // The counter adds up over the whole test, so it is set back before a new count is expected.
  Prompt.Asked = 0;
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_TRUE(Load(doc, path));
    EXPECT_EQ(Prompt.Asked, 0);
  }
  // The common password is still set but is wrong for this file. The dialog comes straight away,
  // and its answer opens the file.
  Prompt.Answers = {"another password"};
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_TRUE(Load(doc, other));
    EXPECT_EQ(Prompt.Asked, 1);
  }
  // The question belongs to passwords the user typed. A remembered one that does not fit is passed
  // over in silence.
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EncryptedDocuments, HashKeyComesFromTheSettings) {
  const std::string path = SaveNew("default-key.cod");
  const std::string scrambled = GetEncryptionManager().Scramble(Password);
  const std::string file = ReadFileBytes(path);
  // The setting's default is the key files were written with; a malformed
  // setting falls back to it; another key cannot read them.
  for (const char* key : {DefaultEncHashKey, "", "not hexadecimal", "0123"}) {
    LoadSaveOptions.EncHashKey = key;
    EXPECT_TRUE(VerifyEncryptedFile(file, scrambled)) << key;
  }
  LoadSaveOptions.EncHashKey = "00112233445566778899aabbccddeeff";
  EXPECT_FALSE(VerifyEncryptedFile(file, scrambled));
  // Written while the other key is set, so it reads back under that key and fails once the setting
  // is cleared.
  const std::string own = SaveNew("own-key.cod");
  EXPECT_TRUE(VerifyEncryptedFile(ReadFileBytes(own), scrambled));
  LoadSaveOptions.EncHashKey.clear();
  EXPECT_FALSE(VerifyEncryptedFile(ReadFileBytes(own), scrambled));
}

TEST_F(EncryptedDocuments, SavingWithoutAPasswordOrToMemoryWritesNothing) {
  TRtfRead source(DocumentRtf);
  const std::string path = Temp.Path("kept.cod");
  // Old contents show whether a refused save touched the file: it has to fail before the target is
  // opened for writing.
  WriteFileBytes(path, "old");
  EXPECT_EQ(Save(*source.Doc, path, ""), srFailed);
  EXPECT_EQ(ReadFileBytes(path), "old");
  // An encrypted document is written only to files: in memory the header
  // would stand before plain RTF.
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfEncrypted;
  options.Range = MainTextRange(*source.Doc);
  // With a password in place, the destination is the one reason left for this save to fail.
  DocFiles(*source.Doc).Password = GetEncryptionManager().Scramble(Password);
  EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(options), srFailed);
  EXPECT_EQ(memory.Length(), 0);
}

// The seeds of the fuzz target are sound encrypted files that open with its
// password (KST_MAKE_REFERENCES=1 writes them again); they and every input
// that once broke the check are replayed.
TEST_F(EncryptedDocuments, FuzzInputs) {
  const std::string seeds = SourceDir() + "/tools/fuzz/seeds/cod/";
  // Set by hand to write the seeds again, which changes files in the source tree. The replay below
  // then runs on the new ones.
  if (std::getenv("KST_MAKE_REFERENCES")) {
    const std::pair<const char*, const char*> files[] = {
        {"text.cod", DocumentRtf},
        {"fields.cod",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\author A}}\\pard\\qc Title\\par\\pard "
         "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} caf\\'e9\\tab\\u1046 end\\par}"},
    };
    for (const auto& [name, rtf] : files) {
      TRtfRead source(rtf);
      // The same password is used for reading below; the two have to change together, along with
      // the stored seeds.
      ASSERT_EQ(Save(*source.Doc, seeds + name, "fuzz password"), srWritten);
    }
  }
  const std::string scrambled = GetEncryptionManager().Scramble("fuzz password");
  const std::vector<std::string> files = FilesInFolder(seeds);
  // An empty list would let the loop below pass without checking a file.
  EXPECT_FALSE(files.empty()) << "no seeds under " << seeds;
  for (const std::string& f : files) {
    std::string plain;
    EXPECT_TRUE(VerifyEncryptedFile(ReadFileBytes(f), scrambled, &plain)) << f;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the RTF header.
    EXPECT_EQ(plain.rfind("{\\rtf1", 0), 0u) << f;
  }
  // These inputs may be accepted or refused; what counts is that the check ends without an
  // exception.
  for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/cod/"))
    EXPECT_NO_THROW((void)VerifyEncryptedFile(ReadFileBytes(f), scrambled)) << f;
}

TEST(EncryptionManager, CipherStreamsDoNotDependOnHowTheyAreCut) {
  TEncryptionManager& m = GetEncryptionManager();
  std::string plain;
  // Steps of 7 pass through all 256 byte values before they repeat, so no byte value is left out
  // of the sample.
  for (int i = 0; i < 1000; ++i) plain.push_back(static_cast<char>(i * 7 + 3));
  uint8_t header[EncryptionHeaderSize];
  // Writing the header also sets up the cipher, so EncryptBuffer has to follow it directly. The
  // buffer is encrypted in place and keeps its length.
  m.WriteEncryptionHeader(header, "pass word", false);
  std::string whole = plain;
  m.EncryptBuffer(reinterpret_cast<uint8_t*>(whole.data()), whole.size());
  // Read before the next header starts a new stream, then compared with the value after
  // decryption: both directions have to arrive at the same check.
  const TDigest check = m.CheckValue();
  EXPECT_NE(whole, plain);

  // Decrypted in pieces of other sizes after the same header.
  m.ReadEncryptionHeader(header, "pass word");
  std::string pieces = whole;
  // The pieces are 1, 4, 13, 40, 24, 73 bytes and so on, uneven sizes that fall across any fixed
  // block length. The last piece is cut to what is left.
  for (size_t at = 0, n = 1; at < pieces.size(); at += n, n = n * 3 % 97 + 1)
    m.DecryptBuffer(reinterpret_cast<uint8_t*>(pieces.data()) + at, std::min(n, pieces.size() - at));
  EXPECT_EQ(pieces, plain);
  EXPECT_EQ(m.CheckValue(), check);
  // The manager is shared by the whole program, so the keys of this test are not left in it.
  m.WipeState();
}

TEST(EncryptionManager, ScramblingKeepsPasswordsOnlyInThisRun) {
  TEncryptionManager& m = GetEncryptionManager();
  for (const std::string& password :
       std::vector<std::string>{"a", "Correct Horse 9", "пароль-ünïcödé", std::string(200, 'x')}) {
    const std::string scrambled = m.Scramble(password);
    // Scrambling keeps the length in bytes, also for letters that take more than one byte in
    // UTF-8.
    EXPECT_EQ(scrambled.size(), password.size());
    // The run's key is random: one character comes out as it went in once
    // in 256 runs, a longer text as good as never.
    if (password.size() > 1) {
      EXPECT_NE(scrambled, password);
    }
    EXPECT_EQ(m.Unscramble(scrambled).View(), password);
  }
  // Another manager (another run) has another scrambling key.
  TEncryptionManager other;
  EXPECT_NE(other.Scramble("Correct Horse 9"), m.Scramble("Correct Horse 9"));
  // The stretched key reads at most 64 characters of a password.
  EXPECT_EQ(m.PasswordKey(std::string(64, 'k') + "tail", false), m.PasswordKey(std::string(64, 'k') + "other", false));
  EXPECT_NE(m.PasswordKey(std::string(63, 'k') + "tail", false), m.PasswordKey(std::string(63, 'k') + "other", false));
}

TEST(EncryptionManager, SecretTextsAreWiped) {
  std::string text = "a secret of some length";
  // Taken before the wipe, because the string is empty afterwards. The check reads the 23
  // characters through this pointer, so WipeString has to overwrite them where they stand and
  // leave the buffer allocated.
  const char* data = text.data();
  WipeString(text);
  EXPECT_TRUE(text.empty());
  for (size_t i = 0; i < 23; ++i) EXPECT_EQ(data[i], '\0');
}

TEST(SavingPasswordDialog, ChecksItsEntriesInOrder) {
  struct TCase {
    const char* First;
    const char* Second;
    TSavingPasswordProblem Problem;
  };
  const TCase cases[] = {
      {"", "", TSavingPasswordProblem::Blank},
      {"", "whatever1", TSavingPasswordProblem::Blank},
      {"seven77", "seven77", TSavingPasswordProblem::TooShort},
      {"seven77", "", TSavingPasswordProblem::TooShort},
      {"eight888", "", TSavingPasswordProblem::NotReentered},
      {"eight888", "eight888", TSavingPasswordProblem::None},
      {"Eight888", "eight888", TSavingPasswordProblem::Mismatch},
      // Characters count, not bytes.
      {"ключ123", "ключ123", TSavingPasswordProblem::TooShort},
      {"ключ1234", "ключ1234", TSavingPasswordProblem::None},
  };
  // The first problem found is the one reported, in the order blank, too short, not entered again,
  // different. "seven77" with an empty second entry is therefore TooShort. "ключ123" has 7
  // characters but 11 bytes in UTF-8, so counting bytes would wrongly let it pass the minimum of
  // 8.
  for (const TCase& c : cases) EXPECT_EQ(CheckSavingPassword(c.First, c.Second), c.Problem) << c.First;
}

}  // namespace

}  // namespace encrypteddocumentstest
