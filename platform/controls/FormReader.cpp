/*
 * Turns a binary component tree into live objects. A registry of factories, filled with the
 * platform's controls on first use, maps class names to components. A reader with one forward
 * cursor then walks the bytes recursively: an object's class and name, its properties up to an
 * empty name, its nested objects up to a zero byte. Components are noted as they are made, and
 * Loaded() waits until the walk has ended, whether it succeeded or not. The first failure stops
 * the walk, and its message is the one reported.
 */
#include "platform/controls/FormReader.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"

namespace {

// Orders class names without regard to case, so "tlabel" finds TLabel and registering it would
// replace that entry. The casts keep tolower away from negative char values, for which it is
// undefined.
struct TLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  }
};

// A local static is built at the first call, so a registration made during static initialisation
// of another source file already finds the map ready.
std::map<std::string, TComponentFactory, TLess>& Classes() {
  static std::map<std::string, TComponentFactory, TLess> classes = [] {
    std::map<std::string, TComponentFactory, TLess> m;
    m["TLabel"] = [](TComponent* o) { return new TLabel(o); };
    m["TButton"] = [](TComponent* o) { return new TButton(o); };
    m["TCheckBox"] = [](TComponent* o) { return new TCheckBox(o); };
    m["TRadioButton"] = [](TComponent* o) { return new TRadioButton(o); };
    m["TEdit"] = [](TComponent* o) { return new TEdit(o); };
    m["TMemo"] = [](TComponent* o) { return new TMemo(o); };
    m["TPanel"] = [](TComponent* o) { return new TPanel(o); };
    m["TPaintBox"] = [](TComponent* o) { return new TPaintBox(o); };
    m["TImage"] = [](TComponent* o) { return new TImage(o); };
    m["TBevel"] = [](TComponent* o) { return new TBevel(o); };
    m["TUpDown"] = [](TComponent* o) { return new TUpDown(o); };
    m["TScrollBar"] = [](TComponent* o) { return new TScrollBar(o); };
    m["TListBox"] = [](TComponent* o) { return new TListBox(o); };
    m["TComboBox"] = [](TComponent* o) { return new TComboBox(o); };
    return m;
  }();
  return classes;
}

// These numbers are the tag bytes in the data and must not be renumbered. Value() fails on a tag
// it has no case for, since without knowing the value's length it could not find the next
// property.
enum : uint8_t {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
  vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
  vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20
};

// Bounds the recursion, so that deeply nested data fails instead of exhausting the stack. Lists
// count on from the depth of their object: in an object at depth 60 they can nest only a few
// levels.
constexpr int kMaxDepth = 64;

// A cursor over a borrowed buffer. P never passes N, which keeps N - P from wrapping in the length
// checks; code that moves P by hand must check first.
class TReader {
 public:
  TReader(const uint8_t* d, size_t n, const TFormReadOptions& o) : D(d), N(n), Options(o) {}

  bool Byte(uint8_t& b) {
    if (P >= N) return Fail("unexpected end of form data");
    b = D[P++];
    return true;
  }
  bool Bytes(void* out, size_t n) {
    // Compares with what is left rather than testing P + n, which could wrap for a huge n. The
    // copy takes bytes in the machine's own order, so numbers come out right only where that
    // matches the data.
    if (n > N - P) return Fail("unexpected end of form data");
    std::memcpy(out, D + P, n);
    P += n;
    return true;
  }
  bool ShortString(std::string& s) {
    uint8_t len;
    if (!Byte(len)) return false;
    s.resize(len);
    return Bytes(s.data(), len);
  }
  bool Fail(const char* why) {
    // Keeps the first message, the one nearest the cause, and returns false so that callers can
    // fail in one statement.
    if (Error.empty()) Error = why;
    return false;
  }

  bool Value(TPropValue& v, int depth) {
    if (depth > kMaxDepth) return Fail("form data nested too deeply");
    uint8_t tag;
    if (!Byte(tag)) return false;
    switch (tag) {
      case vaInt8: {
        int8_t x;
        if (!Bytes(&x, 1)) return false;
        v.Kind = TPropValue::vkInteger;
        // The signed type extends the sign: the byte 0xFF arrives as -1, not 255.
        v.Int = x;
        return true;
      }
      case vaInt16: {
        int16_t x;
        if (!Bytes(&x, 2)) return false;
        v.Kind = TPropValue::vkInteger;
        v.Int = x;
        return true;
      }
      case vaInt32: {
        int32_t x;
        if (!Bytes(&x, 4)) return false;
        v.Kind = TPropValue::vkInteger;
        v.Int = x;
        return true;
      }
      case vaInt64: {
        int64_t x;
        if (!Bytes(&x, 8)) return false;
        v.Kind = TPropValue::vkInteger;
        v.Int = x;
        return true;
      }
      case vaTrue:
      case vaFalse:
        v.Kind = TPropValue::vkBoolean;
        v.Bool = tag == vaTrue;
        return true;
      case vaIdent:
      case vaNil:
      case vaNull:
        v.Kind = TPropValue::vkIdent;
        if (tag != vaIdent) {
          v.Str = tag == vaNil ? "nil" : "null";
          return true;
        }
        return ShortString(v.Str);
      case vaString:
        v.Kind = TPropValue::vkString;
        return ShortString(v.Str);
      case vaLString:
      case vaUTF8String: {
        uint32_t len;
        if (!Bytes(&len, 4)) return false;
        if (len > N - P) return Fail("string longer than the form data");
        v.Kind = TPropValue::vkString;
        v.Str.assign(reinterpret_cast<const char*>(D + P), len);
        P += len;
        return true;
      }
      case vaWString: {
        uint32_t len;
        if (!Bytes(&len, 4)) return false;
        // The length counts 16-bit units, not bytes: with 10 bytes left, 5 units pass and 6 fail.
        // Testing before the string is made also keeps a bad length from causing a huge
        // allocation.
        if (len > (N - P) / 2) return Fail("string longer than the form data");
        std::u16string w(len, u'\0');
        std::memcpy(w.data(), D + P, size_t(len) * 2);
        P += size_t(len) * 2;
        v.Kind = TPropValue::vkString;
        v.Str = Utf16ToUtf8(w);
        return true;
      }
      case vaList: {
        v.Kind = TPropValue::vkList;
        while (true) {
          if (P >= N) return Fail("unterminated list");
          // The end marker has the same value as vaNull, so a null can be a property's value but
          // never an item of a list.
          if (D[P] == 0) {
            ++P;
            return true;
          }
          TPropValue item;
          if (!Value(item, depth + 1)) return false;
          v.Items.push_back(std::move(item));
        }
      }
      case vaSet: {
        v.Kind = TPropValue::vkSet;
        while (true) {
          std::string s;
          if (!ShortString(s)) return false;
          if (s.empty()) return true;
          v.Names.push_back(std::move(s));
        }
      }
      case vaBinary: {
        uint32_t len;
        if (!Bytes(&len, 4)) return false;
        if (len > N - P) return Fail("binary value longer than the form data");
        v.Kind = TPropValue::vkString;
        v.Str.assign(reinterpret_cast<const char*>(D + P), len);
        P += len;
        return true;
      }
      default:
        return Fail("unsupported value in form data");
    }
  }

  // Reads one object; instance is where its properties go (null: skipped).
  bool Object(TComponent* root, TComponent* instance, int depth) {
    if (depth > kMaxDepth) return Fail("form data nested too deeply");
    // This peeks at the byte that would otherwise be the length of the class name, so names of 240
    // characters or more are refused here too.
    if (P < N && (D[P] & 0xF0) == 0xF0) return Fail("inherited or inline objects are not supported");
    std::string className, name;
    if (!ShortString(className) || !ShortString(name)) return false;
    if (className.empty()) return Fail("object without a class name");
    // From here instance changes from the parent to the object itself. Once it is null, no branch
    // sets it again, so everything nested inside is read but not applied. This mode adds nothing
    // to Read, hence no Loaded() follows from it.
    if (depth > 0 && instance && Options.ExistingOnly) {
      // Only components the form already has are changed.
      instance = root->FindComponent(name);
      if (instance && instance->Owner() != root) instance = nullptr;
    } else if (depth > 0 && instance) {
      // instance is the parent here; make the child.
      TComponent* child = nullptr;
      auto it = Classes().find(className);
      if (it != Classes().end()) child = it->second(root);
      if (child) {
        child->Name = name;
        if (auto* ctl = dynamic_cast<TControl*>(child))
          if (auto* parent = dynamic_cast<TWinControl*>(instance)) ctl->SetParent(parent);
        Read.push_back(child);
      }
      instance = child;
    } else if (instance && !Options.ExistingOnly) {
      // The root keeps a name it already has; the one in the data only fills an empty one.
      if (!name.empty() && instance->Name.empty()) instance->Name = name;
      Read.push_back(instance);
    }
    // Properties.
    while (true) {
      std::string prop;
      if (!ShortString(prop)) return false;
      if (prop.empty()) break;
      TPropValue v;
      // The value is read even when there is no instance, because that is what moves the cursor to
      // the next property.
      if (!Value(v, depth)) return false;
      // Scaling comes before the filter, which therefore sees final pixel values, and
      // "Font.Height" where the data said "Font.Size".
      ScaleLength(prop, v);
      if (instance && (!Options.Filter || Options.Filter(instance, prop, v))) instance->SetProperty(prop, v);
    }
    // Nested objects.
    while (true) {
      if (P >= N) return Fail("unterminated object");
      // A zero byte cannot begin an object, as class names are not empty, so it can mark the end.
      if (D[P] == 0) {
        ++P;
        return true;
      }
      if (!Object(root, instance, depth + 1)) return false;
    }
  }

  // A length of the data for the screen read for.
  void ScaleLength(std::string& prop, TPropValue& v) const {
    if (v.Kind != TPropValue::vkInteger) return;
    const int64_t ppi = Options.PixelsPerInch > 0 ? Options.PixelsPerInch : 96;
    if (SameText(prop, "Font.Size")) {
      // Points to the negative pixel height of a font request.
      prop = "Font.Height";
      // Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) /
      // 72 = 11, stored as -11. Points need this at 96 dpi as well, so it stands before the early
      // return below.
      v.Int = -((v.Int * ppi + 36) / 72);
      return;
    }
    static const char* const kLengths[] = {"Left",        "Top",          "Width",       "Height",
                                           "ClientWidth", "ClientHeight", "Font.Height", "ItemHeight"};
    if (ppi == 96) return;
    for (const char* name : kLengths)
      if (SameText(prop, name)) {
        // Division drops the fraction towards zero: a width of 75 at 120 dpi becomes 93, a font
        // height of -11 becomes -13.
        v.Int = v.Int * ppi / 96;
        return;
      }
  }

  const uint8_t* D;
  size_t N;
  size_t P = 0;
  const TFormReadOptions& Options;
  std::string Error;
  // Parents stand before their children. The pointers are not owned here; the components made
  // belong to root.
  std::vector<TComponent*> Read;
};

}  // namespace

void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
  Classes()[className] = std::move(factory);
}

// Uses count, because operator[] would add an empty factory for each unknown name asked about.
bool IsComponentClassRegistered(const std::string& className) { return Classes().count(className) > 0; }

bool ReadComponentData(TComponent* root, const uint8_t* data, size_t size, std::string* error) {
  // The temporary options last until the call returns, which is long enough for the reader that
  // holds a reference to them.
  return ReadComponentData(root, data, size, TFormReadOptions{}, error);
}

bool ReadComponentData(TComponent* root, const uint8_t* data, size_t size, const TFormReadOptions& options,
                       std::string* error) {
  TReader r(data, size, options);
  // The size test must come first, so that memcmp does not read past a shorter buffer.
  bool ok = size >= 4 && std::memcmp(data, "TPF0", 4) == 0;
  if (!ok) r.Fail("not form data");
  if (ok) {
    r.P = 4;
    ok = r.Object(root, root, 0);
  }
  // Runs after a failure too, so components made before the bad data are still finished or handed
  // to the caller.
  if (options.ReadList)
    options.ReadList->insert(options.ReadList->end(), r.Read.begin(), r.Read.end());
  else
    for (TComponent* c : r.Read) c->Loaded();
  if (!ok && error) *error = r.Error;
  return ok;
}
