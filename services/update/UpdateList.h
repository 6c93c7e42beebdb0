// The update list: a small INI file on the program's web host that names
// newer program versions, news items, the newest language packs and the
// size of the standard sound scheme.  It is outside input: the reader
// bounds its size, its lines and its counts, and refuses damaged text.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// This program's version, as text and as VersionTextToNumber makes it.
constexpr const char* CurrentVersionText = "4.4.5.6";
constexpr int64_t CurrentVersionCode = 40405006;
// The list's name on the host.
constexpr const char* UpdateListName = "update_kestrane_en.txt";
// Limits of the reader.
constexpr size_t MaxUpdateListBytes = 256 * 1024;
constexpr int32_t MaxUpdateItems = 1000;

class EBadUpdateList : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The result of the last list download.
struct TNewsData {
  uint8_t UpdateListState = 0;  // 0 not started, 1 running, 2 failed, 3 read
  std::string ListFile;
  std::string UpdateUrl;
  // The SHA-256 of the setup program ("Update_SHA256"), 64 hexadecimal
  // digits in lower case; empty when the list gives none.
  std::string UpdateSha256;
  std::string WhatsNew;
  std::string BetaVersion;
  std::string BetaUrl;
  int64_t VersionCode = 0;
  bool Newer = false;
  std::string NewestVersion;
  std::string News;  // three lines per item (text, id, address), "\r"-separated
  int32_t SchemeSize = 0;
  // The SHA-256 of the standard sound scheme ("Snd_SHA256"), as above.
  std::string SchemeSha256;
  bool NewerLanguagePack = false;
  // The published SHA-256 of files on the host (see ReadPublishedChecksums).
  std::map<std::string, std::string> FileSha256;
};
TNewsData& NewsData();

// What the reader needs to know besides the list.
struct TUpdateListContext {
  double Today = 0;  // the local date (a TDateTime)
  std::string UiLang;
  int32_t InstalledPackVersion = 0;
  bool LanguageTestMode = false;
  // The news ids seen and those never to be shown again; the reader drops
  // ids of expired items from both.
  std::vector<std::string>* SeenNews = nullptr;
  std::vector<std::string>* NeverNews = nullptr;
};

// Parses the list's bytes into news (all fields but the state and the list
// file).  Throws EBadUpdateList for damaged input: too large, NUL bytes or
// invalid UTF-8, no "General" section, an item count that is not a number
// in 0..MaxUpdateItems.
void ParseUpdateList(std::string_view bytes, const TUpdateListContext& context, TNewsData& news);

// The list's section of published checksums, "[SHA256]": one key per file
// the program may fetch, named by its path on the host as the downloads ask
// for it ("lang/fr.zip", "download/spellcheck/en_us.zip"), with the file's
// SHA-256 as 64 hexadecimal digits.  A download is kept only when its
// checksum is listed here and matches.
constexpr const char* ChecksumSectionName = "sha256";
// The checksums of the list's bytes, keys and values in lower case; a
// value that is not a SHA-256 is dropped (the file then has none).  Throws
// EBadUpdateList for damaged text, as ParseUpdateList does.
std::map<std::string, std::string> ReadPublishedChecksums(std::string_view bytes);

// The version text's number (0 for text that is not a version).
int64_t UpdateVersionCode(const std::string& text);
