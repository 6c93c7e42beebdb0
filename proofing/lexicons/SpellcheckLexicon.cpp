/*
 * Turns lexicon files into sorted lists in memory, looks words up in them, edits word lists and
 * writes them back. LoadLexiconFile fetches the bytes and ReadLexicon picks the reader: one for a
 * prefix-compressed ".zlx" body, one for plain text lines. Both readers leave their list in
 * CompareNoCase order, which EqualRange needs for its binary search and which AddWord keeps by
 * inserting where EqualRange points. Edits set Dirty, and Save writes only while it is set.
 * BuildZlx and PackZlx go the other way and must follow the layout that ReadZlx expects.
 */
#include "proofing/lexicons/SpellcheckLexicon.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/core/TextCase.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/Streams.h"
#include "proofing/spelling/SpellWords.h"

namespace {

uint32_t ReadU32(std::string_view bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The other case of a Windows-1252 letter (the byte itself for others).
uint8_t SwitchCase1252(uint8_t b) {
  if (b >= 'a' && b <= 'z') return b - 32;
  if (b >= 'A' && b <= 'Z') return b + 32;
  // Accented letters lie 32 apart like the ASCII ones; 0xF7 and 0xD7 are the division and
  // multiplication signs and have no case. The pairs with another distance follow in the switch.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return b - 32;
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return b + 32;
  switch (b) {
    case 0x8A: return 0x9A;
    case 0x9A: return 0x8A;
    case 0x8C: return 0x9C;
    case 0x9C: return 0x8C;
    case 0x8E: return 0x9E;
    case 0x9E: return 0x8E;
    case 0x9F: return 0xFF;
    case 0xFF: return 0x9F;
    default: return b;
  }
}

void AddToAlphabet(std::u16string& alphabet, char16_t c) {
  if (alphabet.find(c) == std::u16string::npos) alphabet += c;
}

bool CaseInsensitiveLess(const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; }

std::unique_ptr<TSpellcheckLexicon> ReadZlx(std::string_view bytes) {
  const uint32_t count = ReadU32(bytes, 4);
  // The size of the body after inflating, while entries still share prefixes; textSize counts the
  // entries written out in full, each with one byte for its end.
  const uint32_t packedSize = ReadU32(bytes, 8);
  const uint32_t textSize = ReadU32(bytes, 12);
  const bool tabFields = bytes[20] != 0;
  // Checked before the entries are reserved: each entry takes at least one byte of the text, so a
  // count above textSize is impossible and the reservation stays bounded.
  if (textSize > MaxZlxTextSize || packedSize > MaxZlxTextSize || count > textSize)
    throw ELexiconError("lexicon sizes out of range");
  std::string body;
  if (!InflateZlib(bytes.substr(ZlxHeaderSize), body, packedSize) || body.size() != packedSize)
    throw ELexiconError("lexicon body cannot be inflated");

  auto lexicon = std::make_unique<TSpellcheckLexicon>();
  lexicon->Kind = lkCompressed;
  lexicon->Entries.reserve(count);
  std::string previous, entry;
  size_t pos = 0, expanded = 0;
  bool first = true;
  while (pos < body.size()) {
    size_t prefix = 0;
    if (!first) {
      const uint8_t b = static_cast<uint8_t>(body[pos]);
      // A byte below 64 is the number of bytes shared with the entry before; a higher one already
      // belongs to the text and means no shared prefix. After "cart" the bytes 2, "b", 0x7F give
      // "cab".
      if (b < 64) {
        prefix = b;
        ++pos;
        if (pos >= body.size()) throw ELexiconError("lexicon entry cut short");
      }
      if (prefix > previous.size()) throw ELexiconError("lexicon prefix longer than the entry before it");
    }
    // Entry 0 ends at the first 0x7F; a later rest has at least one byte.
    const size_t searchFrom = first ? pos : pos + 1;
    const size_t end = body.find('\x7F', searchFrom);
    if (end == std::string::npos) throw ELexiconError("lexicon entry without its end");
    std::string rest = body.substr(pos, end - pos);
    pos = end + 1;
    bool switchCase = false;
    // A closing zero byte switches the case of the first letter: after "polish" the bytes 6, 0,
    // 0x7F give "Polish" without storing the word again.
    if (!first && !rest.empty() && rest.back() == '\0') {
      rest.pop_back();
      switchCase = true;
    }
    entry = previous.substr(0, prefix) + rest;
    if (switchCase && !entry.empty()) entry[0] = static_cast<char>(SwitchCase1252(static_cast<uint8_t>(entry[0])));
    if (entry.find('\0') != std::string::npos) throw ELexiconError("lexicon entry holds a zero byte");
    // Counted as the header counts it, end byte included, and tested before the entry is stored,
    // so a small body cannot expand without limit.
    expanded += entry.size() + 1;
    if (lexicon->Entries.size() >= count || expanded > textSize)
      throw ELexiconError("lexicon holds more than its header says");
    TSpellcheckLexicon::TEntry item;
    std::string_view word = entry;
    if (tabFields) {
      const size_t tab = entry.find('\t');
      if (tab != std::string::npos) {
        word = std::string_view(entry).substr(0, tab);
        item.HasFields = true;
        std::string_view fields = std::string_view(entry).substr(tab + 1);
        while (true) {
          const size_t next = fields.find('\t');
          item.Fields.push_back(FromCp1252(fields.substr(0, next)));
          if (next == std::string_view::npos) break;
          fields.remove_prefix(next + 1);
        }
      }
    }
    item.Word = FromCp1252(word);
    for (char16_t c : item.Word) AddToAlphabet(lexicon->Alphabet, c);
    lexicon->Entries.push_back(std::move(item));
    // The raw bytes, fields included, are kept because the next prefix length counts in them.
    previous = entry;
    first = false;
  }
  // The order in the file serves prefix sharing, while lookups need CompareNoCase order. Equal
  // words keep the order of the file.
  std::stable_sort(lexicon->Entries.begin(), lexicon->Entries.end(),
                   [](const auto& a, const auto& b) { return CompareNoCase(a.Word, b.Word) < 0; });
  return lexicon;
}

std::unique_ptr<TSpellcheckLexicon> ReadWordList(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) throw ELexiconError("word list is not text");
  std::u16string text;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    text = Utf8ToUtf16(bytes.substr(3));
  else if (IsValidUtf8(bytes))
    text = Utf8ToUtf16(bytes);
  else
    text = FromCp1252(bytes);
  auto lexicon = std::make_unique<TSpellcheckLexicon>();
  std::vector<std::u16string> words;
  size_t start = 0;
  // The bound is inclusive, so what follows the last line break counts as a line even when empty:
  // "a\r\n" gives "a" and "".
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  // Empty lines and comments go; the list is written without them.
  std::vector<std::u16string> kept;
  for (std::u16string& w : words) {
    if (w.empty() || w[0] == u'#' || w[0] == u';') {
      // An empty last line is only the closing line break and no reason to rewrite the file; any
      // other dropped line is.
      if (!(w.empty() && &w == &words.back())) lexicon->Dirty = true;
      continue;
    }
    kept.push_back(std::move(w));
  }
  // SetWords marks the list dirty, but a list just read is dirty only if lines were dropped.
  const bool dirty = lexicon->Dirty;
  lexicon->SetWords(kept);
  lexicon->Dirty = dirty;
  return lexicon;
}

}  // namespace

void TSpellcheckLexicon::AddLetters(std::u16string_view word) {
  for (char16_t c : word) {
    const std::u16string one(1, c);
    AddToAlphabet(Alphabet, LowerCase(one)[0]);
    AddToAlphabet(Alphabet, UpperCase(one)[0]);
  }
}

std::pair<size_t, size_t> TSpellcheckLexicon::EqualRange(std::u16string_view word) const {
  if (Kind == lkWordList) {
    auto lo = std::lower_bound(FWords.begin(), FWords.end(), word,
                               [](const std::u16string& a, std::u16string_view b) { return CompareNoCase(a, b) < 0; });
    // When no entry matches, both ends are the place where the word belongs, which AddWord relies
    // on.
    auto hi = lo;
    while (hi != FWords.end() && CompareNoCase(*hi, word) == 0) ++hi;
    return {size_t(lo - FWords.begin()), size_t(hi - FWords.begin())};
  }
  auto lo = std::lower_bound(Entries.begin(), Entries.end(), word,
                             [](const TEntry& a, std::u16string_view b) { return CompareNoCase(a.Word, b) < 0; });
  auto hi = lo;
  while (hi != Entries.end() && CompareNoCase(hi->Word, word) == 0) ++hi;
  return {size_t(lo - Entries.begin()), size_t(hi - Entries.begin())};
}

int32_t TSpellcheckLexicon::FindWord(std::u16string_view word) const {
  const auto [lo, hi] = EqualRange(word);
  if (Kind != lkWordList) return lo < hi ? int32_t(lo) : -1;
  for (size_t i = lo; i < hi; ++i)
    if (!CaseSensitive || FWords[i] == word) return int32_t(i);
  return -1;
}

void TSpellcheckLexicon::AddWord(std::u16string_view word, int32_t object) {
  const auto [lo, hi] = EqualRange(word);
  // Inserting at the end of the range puts the word after its equals; a word already there is
  // added again. Objects must get its value at the same index.
  FWords.insert(FWords.begin() + hi, std::u16string(word));
  Objects.insert(Objects.begin() + hi, object);
  (void)lo;
  int32_t spaces = int32_t(std::count(word.begin(), word.end(), u' '));
  PhraseSpaces = std::max(PhraseSpaces, spaces);
  AddLetters(word);
  Dirty = true;
}

bool TSpellcheckLexicon::RemoveWord(std::u16string_view word) {
  bool removed = false;
  // Each erase shifts the indexes, so the search starts anew. Without CaseSensitive every case
  // spelling of the word goes. Call it on word lists only, since it erases from FWords and
  // Objects.
  for (int32_t i; (i = FindWord(word)) >= 0;) {
    FWords.erase(FWords.begin() + i);
    Objects.erase(Objects.begin() + i);
    removed = true;
  }
  if (removed) Dirty = true;
  return removed;
}

void TSpellcheckLexicon::SetWords(const std::vector<std::u16string>& words) {
  FWords = words;
  std::stable_sort(FWords.begin(), FWords.end(), CaseInsensitiveLess);
  // Every object goes back to 0, so earlier links to replacements are lost; the alphabet, by
  // contrast, only grows.
  Objects.assign(FWords.size(), 0);
  PhraseSpaces = 0;
  for (const std::u16string& w : FWords) {
    PhraseSpaces = std::max(PhraseSpaces, int32_t(std::count(w.begin(), w.end(), u' ')));
    AddLetters(w);
  }
  Dirty = true;
}

bool TSpellcheckLexicon::Save() {
  // Nothing to write counts as success: a clean list, a ".zlx" lexicon or a list kept only in
  // memory.
  if (!Dirty || Kind != lkWordList || Path.empty()) return true;
  std::string text;
  for (size_t i = 0; i < FWords.size(); ++i) {
    if (i) text += "\r\n";
    text += Utf16ToUtf8(FWords[i]);
  }
  if (!IsAscii(text)) text.insert(0, "\xEF\xBB\xBF");
  try {
    if (ReplacesDamagedFile) {
      std::error_code ec;
      if (std::filesystem::exists(Path, ec)) {
        std::filesystem::copy_file(Path, Path + ".damaged", std::filesystem::copy_options::overwrite_existing, ec);
        // Stops before the old file is replaced; the flag stays set, so the next save tries the
        // copy again.
        if (ec) return false;
      }
      ReplacesDamagedFile = false;
    }
    SaveFileAtomically(Path, text.data(), text.size());
  } catch (const std::exception&) {
    return false;
  }
  Dirty = false;
  return true;
}

std::unique_ptr<TSpellcheckLexicon> ReadLexicon(std::string_view bytes, bool hunspellEntry) {
  if (bytes.size() >= ZlxHeaderSize && ReadU32(bytes, 0) == ZlxMagic) return ReadZlx(bytes);
  if (hunspellEntry) {
    auto lexicon = std::make_unique<TSpellcheckLexicon>();
    lexicon->Kind = lkCompressed;
    lexicon->HunspellEntry = true;
    return lexicon;
  }
  return ReadWordList(bytes);
}

std::unique_ptr<TSpellcheckLexicon> LoadLexiconFile(const std::string& path, bool hunspellEntry) {
  std::string bytes;
  // For a Hunspell entry the file is not opened: ReadLexicon gets empty bytes and returns the
  // placeholder.
  if (!hunspellEntry) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      in.seekg(0, std::ios::end);
      const std::streamoff size = in.tellg();
      if (size < 0 || static_cast<size_t>(size) > MaxLexiconFileSize) throw ELexiconError("lexicon file too large");
      in.seekg(0);
      bytes.resize(static_cast<size_t>(size));
      in.read(bytes.data(), size);
      if (!in) throw ELexiconError("lexicon file cannot be read");
    } else {
      // A missing file is an empty list; one that is there but cannot be
      // opened (no right to read it, a loop of links) is an error, never
      // taken for empty: a user dictionary read so would be written over.
      std::error_code error;
      const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
      if (status.type() != std::filesystem::file_type::not_found) throw ELexiconError("lexicon file cannot be opened");
    }
  }
  auto lexicon = ReadLexicon(bytes, hunspellEntry);
  // Set for a missing file too, so that a later Save can create it.
  lexicon->Path = path;
  return lexicon;
}

std::string PackZlx(std::string_view body, uint32_t entryCount, uint32_t textSize, bool tabFields) {
  uLongf packedSize = compressBound(body.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
            body.size(), 9);
  packed.resize(packedSize);
  std::string out;
  PutU32(out, ZlxMagic);
  PutU32(out, entryCount);
  PutU32(out, uint32_t(body.size()));
  PutU32(out, textSize);
  // With this field, the flag byte and three filling bytes the header comes to 5 * 4 + 1 + 3 = 24
  // bytes, which is ZlxHeaderSize.
  PutU32(out, 0);
  out += static_cast<char>(tabFields ? 1 : 0);
  out.append(3, '\0');
  return out + packed;
}

std::string BuildZlx(const std::vector<std::string>& entries, bool tabFields) {
  std::string body, previous;
  uint32_t textSize = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    textSize += uint32_t(e.size() + 1);
    if (i == 0) {
      body += e + '\x7F';
    } else {
      // The shared length stops at 63, as ReadZlx takes a byte from 64 up as text.
      size_t p = 0;
      while (p < 63 && p < e.size() && p < previous.size() && e[p] == previous[p]) ++p;
      // An entry wholly contained in the one before gives one byte back: "car" after "cart" is
      // written as 2 and "r".
      if (p == e.size() && p > 0) --p;  // the rest has at least one byte
      const std::string rest = e.substr(p);
      // A length of 0 may be left out, except before a byte below 64: the "1" of "1st" is 49 and
      // would be read as a prefix length.
      if (p > 0 || static_cast<uint8_t>(rest[0]) < 64) body += static_cast<char>(p);
      body += rest + '\x7F';
    }
    previous = e;
  }
  return PackZlx(body, uint32_t(entries.size()), textSize, tabFields);
}
