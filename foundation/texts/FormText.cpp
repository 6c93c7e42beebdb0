/*
 * Converts the text of a form, nested "object Name: Class ... end" blocks, into a tagged binary
 * stream in a single pass. TConverter reads T at position P and appends to Out as it goes: Object
 * writes the names, calls Value for each property and itself for each nested object. A failing
 * method returns false and its callers pass that up, while Error keeps the message. Output is
 * written before the rest of the input is known to be valid, so TextFormToBinary empties it after
 * a failure.
 */
#include "foundation/texts/FormText.h"
#include "platform/base/SysUtils.h"

#include <cstring>
#include <limits>

namespace {

// The tag byte written before each property value. The numbers are part of the stream format and
// cannot be renumbered; vaNull also closes a list.
enum : uint8_t {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaIdent = 7, vaFalse = 8,
  vaTrue = 9, vaSet = 11, vaLString = 12
};

// Bounds the recursion of Object and Value, so deeply nested input ends in an error instead of
// using up the stack.
constexpr int kMaxDepth = 32;

class TConverter {
 public:
  TConverter(std::string_view text, std::vector<uint8_t>& out) : T(text), Out(out) {
    // Skips a UTF-8 byte order mark, which would otherwise be taken for the first word.
    if (T.substr(0, 3) == "\xEF\xBB\xBF") P = 3;
  }

  bool Run() {
    Put("TPF0", 4);
    if (!Object(0)) return false;
    Blanks();
    // Blanks returns nothing, so a tab it met shows only in Error.
    if (!Error.empty()) return false;
    if (P < T.size()) return Fail("text after the outermost object");
    return true;
  }

  std::string Error;
  int Line = 1;

 private:
  bool Fail(const char* why) {
    // The first message wins. A tab before a ":" sets its own error in Blanks, and the "unexpected
    // character" that Expect then reports does not replace it.
    if (Error.empty()) Error = why;
    return false;
  }

  // Skips blanks, line ends, other control bytes and comments.  A tab
  // outside quotes is an error.
  void Blanks() {
    while (P < T.size()) {
      const unsigned char c = static_cast<unsigned char>(T[P]);
      if (c == '\t') {
        Fail("tab outside quotes");
        return;
      }
      // Only the line feed counts, so a CR LF pair advances the line once.
      if (c == '\n') ++Line;
      if (c <= 0x20) {
        ++P;
      } else if (c == ';') {
        while (P < T.size() && T[P] != '\n' && T[P] != '\r') ++P;
      } else {
        return;
      }
    }
  }

  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // letters, digits and "_" (extra adds "." for property names).
  std::string_view Word(bool dots = false) {
    // Finding nothing gives an empty view and sets no error; the callers decide whether that is a
    // failure.
    const size_t s = P;
    while (P < T.size() && (IsLetter(T[P]) || IsDigit(T[P]) || T[P] == '_' || (dots && T[P] == '.'))) ++P;
    return T.substr(s, P - s);
  }

  bool Expect(char c) {
    Blanks();
    if (P >= T.size() || T[P] != c) return Fail("unexpected character");
    ++P;
    return true;
  }

  void Put(const void* d, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(d);
    Out.insert(Out.end(), b, b + n);
  }
  void PutByte(uint8_t b) { Out.push_back(b); }
  bool PutShort(std::string_view s) {
    // The length goes into a single byte in front of the text.
    if (s.size() > 255) return Fail("name longer than 255 bytes");
    PutByte(static_cast<uint8_t>(s.size()));
    Put(s.data(), s.size());
    return true;
  }

  bool Object(int depth) {
    if (depth > kMaxDepth) return Fail("objects nested too deeply");
    Blanks();
    const std::string_view kw = Word();
    if (kw.size() != 6 || !SameText(kw, "object")) return Fail("expected \"object\"");
    Blanks();
    const std::string_view name = Word();
    if (name.empty()) return Fail("expected an object name");
    if (!Expect(':')) return false;
    Blanks();
    const std::string_view cls = Word();
    if (cls.empty()) return Fail("expected a class name");
    // The text has the name first, the stream the class: "object A: TB end" becomes 2 "TB" 1 "A" 0
    // 0, the two zeros closing the properties and the nested objects.
    if (!PutShort(cls) || !PutShort(name)) return false;
    // Properties, then nested objects, then "end".
    bool inObjects = false;
    while (true) {
      Blanks();
      if (!Error.empty()) return false;
      if (P >= T.size()) return Fail("object without \"end\"");
      // Kept so that the word "object" can be given back: the nested call expects to read it
      // itself.
      const size_t save = P;
      const int saveLine = Line;
      // Dots are allowed here so that a name such as Font.Name is read as one property.
      const std::string_view w = Word(true);
      if (w.empty()) return Fail("unexpected character");
      if (SameText(w, "end")) break;
      if (SameText(w, "object")) {
        // Written once, before the first nested object; an object without any gets this zero after
        // the loop. No property can follow it in the stream.
        if (!inObjects) PutByte(0);  // end of the properties
        inObjects = true;
        P = save;
        Line = saveLine;
        if (!Object(depth + 1)) return false;
        continue;
      }
      if (SameText(w, "inherited") || SameText(w, "inline")) return Fail("inherited objects are not accepted");
      if (inObjects) return Fail("property after a nested object");
      if (!IsLetter(w[0]) && w[0] != '_') return Fail("bad property name");
      if (!Expect('=')) return false;
      if (!PutShort(w)) return false;
      if (!Value(depth)) return false;
    }
    if (!inObjects) PutByte(0);
    PutByte(0);
    return true;
  }


  bool Value(int depth) {
    if (depth > kMaxDepth) return Fail("values nested too deeply");
    Blanks();
    if (!Error.empty()) return false;
    if (P >= T.size()) return Fail("expected a value");
    const char c = T[P];
    if (c == '-' || IsDigit(c)) return Integer();
    if (c == '\'' || c == '#') return String();
    if (c == '(') {
      ++P;
      // Items are separated by blanks, not commas: (1 'a') gives 1, then 2 1, then 6 1 "a", then
      // 0. At the end of the input the nested Value call fails, which ends the loop.
      PutByte(vaList);
      while (true) {
        Blanks();
        if (!Error.empty()) return false;
        if (P < T.size() && T[P] == ')') {
          ++P;
          break;
        }
        if (!Value(depth + 1)) return false;
      }
      PutByte(vaNull);
      return true;
    }
    if (c == '[') {
      ++P;
      // Elements are length-prefixed names closed by an empty one: [a, b] gives 11, 1 "a", 1 "b",
      // 0, and [] gives 11, 0. A comma must be followed by another element.
      PutByte(vaSet);
      Blanks();
      if (P < T.size() && T[P] == ']') {
        ++P;
      } else {
        while (true) {
          Blanks();
          const std::string_view e = Word();
          if (e.empty()) return Fail("expected a set element");
          if (!PutShort(e)) return false;
          Blanks();
          if (P < T.size() && T[P] == ',') {
            ++P;
            continue;
          }
          if (!Expect(']')) return false;
          break;
        }
      }
      PutByte(0);
      return true;
    }
    if (IsLetter(c) || c == '_') {
      const std::string_view w = Word();
      if (P < T.size() && T[P] == '.') return Fail("unexpected character");
      if (SameText(w, "True")) return PutByte(vaTrue), true;
      if (SameText(w, "False")) return PutByte(vaFalse), true;
      PutByte(vaIdent);
      return PutShort(w);
    }
    return Fail("unexpected character");  // floats, binary data "{", collections "<"
  }

  bool Integer() {
    bool negative = false;
    if (T[P] == '-') {
      negative = true;
      ++P;
    }
    if (P >= T.size() || !IsDigit(T[P])) return Fail("expected a number");
    int64_t v = 0;
    while (P < T.size() && IsDigit(T[P])) {
      v = v * 10 + (T[P] - '0');
      // Lets 2147483648 through so that -2147483648 can be read; without the minus sign it is
      // refused after the loop. Testing at each digit keeps v from overflowing.
      if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return Fail("number out of range");
      ++P;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return Fail("number out of range");
    // Refuses 1.5 or 12ab here, rather than leaving the rest to be read as the next item.
    if (P < T.size() && (T[P] == '.' || IsLetter(T[P]) || T[P] == '_')) return Fail("unexpected character");
    // The smallest tag that holds the value is used: 127 takes one byte, 128 takes two and 40000
    // takes four, low byte first.
    if (v >= -128 && v <= 127) {
      PutByte(vaInt8);
      PutByte(static_cast<uint8_t>(static_cast<int8_t>(v)));
    } else if (v >= -32768 && v <= 32767) {
      PutByte(vaInt16);
      const int16_t x = static_cast<int16_t>(v);
      uint8_t b[2] = {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF)};
      Put(b, 2);
    } else {
      PutByte(vaInt32);
      const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(v));
      uint8_t b[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
                      static_cast<uint8_t>(x >> 24)};
      Put(b, 4);
    }
    return true;
  }

  // Quoted parts and #n codes, written next to each other or joined by "+".
  bool String() {
    std::string s;
    bool needPart = true;
    while (true) {
      if (P < T.size() && T[P] == '\'') {
        ++P;
        while (true) {
          if (P >= T.size() || T[P] == '\n' || T[P] == '\r') return Fail("unterminated string");
          if (T[P] == '\'') {
            // Two quotes in a row stand for one: 'it''s' gives it's.
            if (P + 1 < T.size() && T[P + 1] == '\'') {
              s += '\'';
              P += 2;
              continue;
            }
            ++P;
            break;
          }
          s += T[P++];
        }
        needPart = false;
      } else if (P < T.size() && T[P] == '#') {
        ++P;
        if (P >= T.size() || !IsDigit(T[P])) return Fail("expected a character code");
        int v = 0;
        while (P < T.size() && IsDigit(T[P])) {
          v = v * 10 + (T[P] - '0');
          if (v > 255) return Fail("character code above 255");
          ++P;
        }
        // The code becomes one byte as it stands, with no conversion to UTF-8.
        s += static_cast<char>(v);
        needPart = false;
      } else if (needPart) {
        return Fail("expected a string");
      } else {
        // A "+" continues the string, across lines.
        const size_t save = P;
        const int saveLine = Line;
        Blanks();
        if (!Error.empty()) return false;
        if (P < T.size() && T[P] == '+') {
          ++P;
          Blanks();
          if (!Error.empty()) return false;
          // After a "+" another part is required, so 'a' + with nothing behind it fails.
          needPart = true;
          continue;
        }
        // No "+" followed, so the blanks are given back along with the line count; otherwise the
        // next Blanks would count those line ends twice.
        P = save;
        Line = saveLine;
        break;
      }
    }
    // Up to 255 bytes the length fits one byte. A longer string gets the other tag and four length
    // bytes, so 300 is written as 12, then 0x2C 0x01 0 0.
    if (s.size() < 256) {
      PutByte(vaString);
      PutByte(static_cast<uint8_t>(s.size()));
    } else {
      if (s.size() > std::numeric_limits<uint32_t>::max()) return Fail("string too long");
      PutByte(vaLString);
      const uint32_t n = static_cast<uint32_t>(s.size());
      uint8_t b[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                      static_cast<uint8_t>(n >> 24)};
      Put(b, 4);
    }
    Put(s.data(), s.size());
    return true;
  }

  // Only a view, and Out a reference, so the text and the vector must outlive the converter.
  std::string_view T;
  size_t P = 0;
  std::vector<uint8_t>& Out;
};

}  // namespace

bool TextFormToBinary(std::string_view text, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  out.reserve(text.size() + 16);
  TConverter c(text, out);
  if (c.Run()) return true;
  out.clear();
  // The line is the one the parser had reached when it stopped.
  if (error) *error = "line " + std::to_string(c.Line) + ": " + c.Error;
  return false;
}
