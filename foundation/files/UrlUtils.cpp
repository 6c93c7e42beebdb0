/*
 * Takes addresses apart by cutting pieces off a working copy of the text, and puts them together
 * again from those pieces. CombineUrl parses both of its inputs with ParseUrl, merges the parts,
 * writes the text and parses that text once more, so parts and text agree. The tests for what
 * looks like an address build on one another, from single characters up to IsWebAddress, and work
 * on the text itself without parsing it. No state is kept here; the list of known domains is read
 * from the settings at each check.
 */
#include "foundation/files/UrlUtils.h"

#include <algorithm>
#include <cctype>

#include "foundation/files/FileHelperSettings.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

namespace {

const char* const kSchemes[] = {"ftp", "http", "https", "mailto", "file"};

// Generic domains and the country codes.
const char* const kBuiltInDomains[] = {
    "aero", "app", "arpa", "asia", "biz", "cat", "com", "coop", "dev", "edu", "gov", "info", "int", "jobs", "mil",
    "mobi", "museum", "name", "net", "org", "post", "pro", "tel", "travel", "xxx",
    "ac", "ad", "ae", "af", "ag", "ai", "al", "am", "ao", "aq", "ar", "as", "at", "au", "aw", "ax", "az", "ba", "bb",
    "bd", "be", "bf", "bg", "bh", "bi", "bj", "bm", "bn", "bo", "br", "bs", "bt", "bw", "by", "bz", "ca", "cc", "cd",
    "cf", "cg", "ch", "ci", "ck", "cl", "cm", "cn", "co", "cr", "cu", "cv", "cw", "cx", "cy", "cz", "de", "dj", "dk",
    "dm", "do", "dz", "ec", "ee", "eg", "er", "es", "et", "eu", "fi", "fj", "fk", "fm", "fo", "fr", "ga", "gb", "gd",
    "ge", "gf", "gg", "gh", "gi", "gl", "gm", "gn", "gp", "gq", "gr", "gs", "gt", "gu", "gw", "gy", "hk", "hm", "hn",
    "hr", "ht", "hu", "id", "ie", "il", "im", "in", "io", "iq", "ir", "is", "it", "je", "jm", "jo", "jp", "ke", "kg",
    "kh", "ki", "km", "kn", "kp", "kr", "kw", "ky", "kz", "la", "lb", "lc", "li", "lk", "lr", "ls", "lt", "lu", "lv",
    "ly", "ma", "mc", "md", "me", "mg", "mh", "mk", "ml", "mm", "mn", "mo", "mp", "mq", "mr", "ms", "mt", "mu", "mv",
    "mw", "mx", "my", "mz", "na", "nc", "ne", "nf", "ng", "ni", "nl", "no", "np", "nr", "nu", "nz", "om", "pa", "pe",
    "pf", "pg", "ph", "pk", "pl", "pm", "pn", "pr", "ps", "pt", "pw", "py", "qa", "re", "ro", "rs", "ru", "rw", "sa",
    "sb", "sc", "sd", "se", "sg", "sh", "si", "sk", "sl", "sm", "sn", "so", "sr", "ss", "st", "su", "sv", "sx", "sy",
    "sz", "tc", "td", "tf", "tg", "th", "tj", "tk", "tl", "tm", "tn", "to", "tr", "tt", "tv", "tw", "tz", "ua", "ug",
    "uk", "us", "uy", "uz", "va", "vc", "ve", "vg", "vi", "vn", "vu", "wf", "ws", "ye", "yt", "za", "zm", "zw",
};

// Plain range checks do not depend on the locale and accept bytes of UTF-8 text, for which isalpha
// would be undefined when char is negative.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Removes spaces alone; tabs and line breaks stay. A text of nothing but spaces becomes empty.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The search goes on behind the inserted text, so a replacement is not scanned again. from must
// not be empty, or the loop would never end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Cuts text at the first mark; the part after it goes to part.
void CutAt(std::string& text, char mark, std::string& part) {
  // Without the mark part keeps its old value, so the caller must have cleared it.
  const size_t p = text.find(mark);
  if (p == std::string::npos) return;
  part = text.substr(p + 1);
  text.erase(p);
}

// Start of the segment that ends just before position end ("/" at end).
size_t SegmentStart(const std::string& s, size_t end) {
  // At 0, end - 1 would wrap round and make rfind search the whole string.
  if (end == 0) return 0;
  const size_t slash = s.rfind('/', end - 1);
  return slash == std::string::npos ? 0 : slash + 1;
}

// The order matters: single dots go first, so that ".." removes a real segment. "a/./../b" becomes
// "a/../b" and then "b"; otherwise the "." would be taken for the segment and "a/b" would remain.
// Any ".." left over at the start is dropped, so a path cannot climb above its root.
std::string ResolveDots(std::string p) {
  // "./" at the start or after "/".
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  // Searches from the start again because matches can share a slash, as in "a/././b".
  for (size_t q = p.find("/./"); q != std::string::npos; q = p.find("/./")) p.erase(q + 1, 2);
  // A final "." alone or after "/".
  if (p == ".") p.clear();
  else if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0) p.pop_back();
  // "/../" with the segment before it.
  for (size_t q = p.find("/../"); q != std::string::npos; q = p.find("/../")) {
    // For "a/b/../c" q is 3 and start is 2; the five characters "b/../" go and "a/c" remains.
    const size_t start = SegmentStart(p, q);
    p.erase(start, q + 4 - start);
  }
  // A final "/.." likewise, and ".." alone.
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, "/..") == 0) p.erase(SegmentStart(p, p.size() - 3));
  else if (p == "..") p.clear();
  while (p.rfind("../", 0) == 0) p.erase(0, 3);
  return p;
}

}  // namespace

void ParseUrl(const std::string& text, TURLComponents& c) {
  std::string s = text;
  ReplaceAll(s, "///", "//");
  c = TURLComponents();
  s = Trim(s);
  // A drive letter is tested before the scheme table: "C:/Docs/a.txt" gives Scheme "C",
  // AbsolutePath 1 and Path "Docs/a.txt".
  if (s.size() >= 2 && s[1] == ':') {
    c.Scheme = s.substr(0, 1);
    s.erase(0, 2);
  } else {
    if (s.rfind("//", 0) == 0) s = "http:" + s;
    for (const char* scheme : kSchemes) {
      const std::string withColon = std::string(scheme) + ":";
      if (StartsWithNoCase(s, withColon)) {
        c.Scheme = scheme;
        s.erase(0, withColon.size());
        if (c.Scheme == "file") {
          c.FileScheme = 1;
          // Must come before the search for "//", so that a host written with backslashes is found
          // as well.
          std::replace(s.begin(), s.end(), '\\', '/');
        }
        break;
      }
    }
  }
  // The marks are cut from the last part to the first, so a mark inside a later part stays there:
  // "a?x#b?c" gives Query "x" and Anchor "b?c".
  CutAt(s, '#', c.Anchor);
  CutAt(s, '?', c.Query);
  CutAt(s, ';', c.Parameters);
  const size_t hostMark = s.find("//");
  if (hostMark != std::string::npos) {
    const size_t end = s.find('/', hostMark + 2);
    c.Host = s.substr(hostMark + 2, end == std::string::npos ? std::string::npos : end - hostMark - 2);
    s.erase(hostMark, end == std::string::npos ? std::string::npos : end - hostMark);
  }
  if (!s.empty() && s[0] == '/') {
    c.AbsolutePath = 1;
    s.erase(0, 1);
  }
  c.Path = s;
}

void CombineUrl(const std::string& base, const std::string& relative, TURLComponents& components,
                std::string& text) {
  // Both inputs are copied before text is written, so text may be the same string as base or
  // relative.
  const std::string b = Trim(base);
  const std::string r = Trim(relative);
  TURLComponents rel;
  ParseUrl(r, rel);
  if (b.empty() || r.empty() || !rel.Scheme.empty()) {
    text = b.empty() ? r : r.empty() ? b : r;
    ParseUrl(text, components);
    return;
  }
  TURLComponents bc;
  ParseUrl(b, bc);
  TURLComponents res = rel;
  res.Scheme = bc.Scheme;
  res.FileScheme = bc.FileScheme;
  if (rel.Host.empty()) {
    res.Host = bc.Host;
    if (!rel.AbsolutePath) {
      if (rel.Path.empty()) {
        res.Path = bc.Path;
        if (rel.Parameters.empty()) {
          res.Parameters = bc.Parameters;
          if (rel.Query.empty()) res.Query = bc.Query;
        }
      } else {
        // The base's last segment is replaced: "a/b/c" with "../d" is joined to "a/b/../d" and
        // resolves to "a/d".
        const size_t slash = bc.Path.rfind('/');
        res.Path = ResolveDots((slash == std::string::npos ? std::string() : bc.Path.substr(0, slash + 1)) + rel.Path);
        if (res.Path.empty() && !res.Host.empty()) res.Path = "/";
      }
    }
  }
  text.clear();
  if (!res.Scheme.empty()) text += res.Scheme + ":";
  if (!res.Host.empty()) text += "//" + res.Host;
  if (res.Path == "/") text += "/";
  else if (!res.Path.empty()) text += "/" + res.Path;
  if (!res.Parameters.empty()) text += ";" + res.Parameters;
  if (!res.Query.empty()) text += "?" + res.Query;
  if (!res.Anchor.empty()) text += "#" + res.Anchor;
  // Parsing again sets AbsolutePath for the slash just written; the flag in res still comes from
  // relative.
  ParseUrl(text, components);
}

bool HasUrlScheme(const std::string& text) {
  for (const char* scheme : kSchemes)
    if (StartsWithNoCase(text, std::string(scheme) + ":")) return true;
  return StartsWithNoCase(text, "www");
}

bool LooksLikeDomain(const std::string& text) {
  // Written as i + 1 < size because size() - 1 would wrap round for an empty text. "a.de" and
  // "1.5" pass, "a.b" does not.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '.') continue;
    if (IsAsciiDigit(text[i + 1])) return true;
    if (i + 2 < text.size() && IsAsciiLetter(text[i + 1]) && IsAsciiLetter(text[i + 2])) return true;
  }
  return false;
}

bool HasKnownTopLevelDomain(const std::string& text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot + 1 >= text.size()) return false;
  const std::string tld = text.substr(dot + 1);
  bool lower = false, upper = false;
  for (char c : tld) {
    lower |= c >= 'a' && c <= 'z';
    upper |= c >= 'A' && c <= 'Z';
  }
  if (upper && !lower) return false;  // written in capitals: a file extension, not a domain
  const std::string key = LowerCaseAscii(tld);
  // A list in the settings replaces the built-in one entirely. Its entries must be in lower case,
  // since they are compared with the lowered key.
  const auto& known = FileHelperSettings().KnownTopLevelDomains;
  if (!known.empty()) return std::find(known.begin(), known.end(), key) != known.end();
  for (const char* d : kBuiltInDomains)
    if (key == d) return true;
  return false;
}

// The dot test alone would accept file names: "notes.txt" passes it, but has no scheme, no "@" and
// no built-in domain.
bool IsWebAddress(const std::string& text) {
  return !text.empty() && LooksLikeDomain(text) &&
         (HasUrlScheme(text) || text.find('@') != std::string::npos || HasKnownTopLevelDomain(text));
}

std::string EnsureUrlScheme(const std::string& text) { return HasUrlScheme(text) ? text : "http://" + text; }

std::string StripFileScheme(const std::string& text) {
  return StartsWithNoCase(text, "file://") ? text.substr(7) : text;
}

std::string ReadUrlFile(const std::string& path, const std::string* contents) {
  TStringList lines;
  try {
    if (contents) lines.SetText(*contents);
    else lines.LoadFromFile(path);
  } catch (const Exception&) {
    // An unreadable file gives the same empty result as one without an address.
    return std::string();
  }
  for (int i = 0; i < lines.Count(); ++i)
    if (lines[i].rfind("URL=", 0) == 0) return lines[i].substr(4);
  return std::string();
}

bool IsAllowedLinkAddress(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(address.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}
