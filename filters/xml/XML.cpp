#include "filters/xml/XML.h"

#include <cassert>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "filters/docx/DocxKeywords.h"
#include "filters/zip/ZipWriter.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

uint8_t XmlTrimText = 0;
uint8_t XmlOdfSpaces = 0;
uint8_t XmlMixedContent = 0;
uint8_t XmlIndent = 0;

const char* const XmlStandaloneHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

// ------------------------------------------------------------------ pool

namespace {

// Lives for the whole run (never destroyed: pooled nodes stay reachable).
std::vector<TXML*>& Pool() {
  static std::vector<TXML*>* const pool = new std::vector<TXML*>;
  return *pool;
}

}  // namespace

TXML* EmptyXmlNode() {
  static TXML* const empty = [] {
    TXML* n = new TXML;
    n->Link = n;
    return n;
  }();
  return empty;
}

void InitXmlNodePool() {
  (void)EmptyXmlNode();
  Pool().reserve(32768);
}

TXML* AcquireXmlNode() {
  std::vector<TXML*>& pool = Pool();
  if (pool.empty()) return new TXML;
  TXML* n = pool.back();
  pool.pop_back();
  n->SetCount(0);
  n->PreserveSpace = 0;
  n->Link = nullptr;
  n->Tag = 0;
  n->FirstAttr = -1;
  n->LastAttr = -1;
  return n;
}

void ReleaseXmlTree(TXML* node) {
  TXML* const empty = EmptyXmlNode();
  if (!node || node == empty) return;
  // No recursion: a tree of any depth is released with a list of its own.
  std::vector<TXML*> work{node};
  std::vector<TXML*>& pool = Pool();
  while (!work.empty()) {
    TXML* n = work.back();
    work.pop_back();
    for (int i = 0; i < n->Count(); ++i) {
      TXML* c = n->Child(i);
      if (c && c != empty) work.push_back(c);
    }
    n->SetCount(0);
    if (n->Capacity() > 8) n->Clear();
    n->Name.clear();
    n->Text.clear();
    n->FileName.clear();
    n->FirstAttr = -1;
    n->LastAttr = -1;
    pool.push_back(n);
  }
}

void ReleaseXmlTrees(std::vector<TXML*>& trees) {
  for (TXML* t : trees) ReleaseXmlTree(t);
  trees.clear();
}

void TrimXmlNodePool() {
  std::vector<TXML*>& pool = Pool();
  for (TXML* n : pool) delete n;
  pool.clear();
  pool.shrink_to_fit();
  pool.reserve(32);
}

int XmlNodePoolCount() { return static_cast<int>(Pool().size()); }

// ------------------------------------------------------------------ attribute store

namespace {

// Names as zero-terminated bytes, values as zero-terminated UTF-16, each
// with the offsets of its entries.
struct TAttributeStore {
  std::string Names;
  std::vector<uint32_t> NameOffsets;
  std::u16string Values;
  std::vector<uint32_t> ValueOffsets;
};

TAttributeStore& Store() {
  static TAttributeStore store;
  return store;
}

int32_t AddToStore(std::string_view name, std::u16string_view value) {
  TAttributeStore& s = Store();
  if (s.NameOffsets.size() >= INT32_MAX || s.Names.size() + name.size() >= UINT32_MAX ||
      s.Values.size() + value.size() >= UINT32_MAX)
    throw EOutOfMemory();
  const int32_t index = static_cast<int32_t>(s.NameOffsets.size());
  s.NameOffsets.push_back(static_cast<uint32_t>(s.Names.size()));
  s.Names.append(name);
  s.Names.push_back('\0');
  s.ValueOffsets.push_back(static_cast<uint32_t>(s.Values.size()));
  s.Values.append(value);
  s.Values.push_back(u'\0');
  return index;
}

}  // namespace

void CreateXmlAttributeStore() {
  TAttributeStore& s = Store();
  s.Names.clear();
  s.NameOffsets.clear();
  s.Values.clear();
  s.ValueOffsets.clear();
  s.Names.reserve(64 * 1024);
  s.NameOffsets.reserve(64 * 1024 / 4);
  s.Values.reserve(128 * 1024 / 2);
  s.ValueOffsets.reserve(64 * 1024 / 4);
}

void FreeXmlAttributeStore() {
  TAttributeStore& s = Store();
  s = TAttributeStore();
}

int32_t XmlAttrCount() { return static_cast<int32_t>(Store().NameOffsets.size()); }

const char* XmlAttrName(int32_t index) {
  const TAttributeStore& s = Store();
  if (index < 0 || index >= XmlAttrCount()) return "";
  return s.Names.data() + s.NameOffsets[index];
}

const char16_t* XmlAttrValue(int32_t index) {
  const TAttributeStore& s = Store();
  if (index < 0 || index >= XmlAttrCount()) return u"";
  return s.Values.data() + s.ValueOffsets[index];
}

std::u16string_view XmlAttrValueView(int32_t index) { return XmlAttrValue(index); }

// ------------------------------------------------------------------ lookups

TXML* TXML::FindChild(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (Child(i)->Name == name) return Child(i);
  return EmptyXmlNode();
}

TXML* TXML::FindChildEither(std::string_view name1, std::string_view name2) const {
  TXML* n = FindChild(name1);
  return n != EmptyXmlNode() ? n : FindChild(name2);
}

TXML* TXML::FindChildWithAttrW(std::string_view childName, std::string_view attrName, std::u16string_view value) const {
  for (int i = 0; i < Count(); ++i) {
    const TXML* c = Child(i);
    if (c->Name != childName || c->FirstAttr < 0) continue;
    int32_t a = 0;
    if (c->FindAttr(attrName, a) && XmlAttrValueView(a) == value) return Child(i);
  }
  return EmptyXmlNode();
}

TXML* TXML::FindChildWithAttr(std::string_view childName, std::string_view attrName, std::string_view value) const {
  std::u16string wide(value.begin(), value.end());
  for (size_t i = 0; i < value.size(); ++i) wide[i] = static_cast<unsigned char>(value[i]);
  return FindChildWithAttrW(childName, attrName, wide);
}

TXML* TXML::FindChildByTag(int32_t tag) const {
  for (int i = 0; i < Count(); ++i)
    if (Child(i)->Tag == tag) return Child(i);
  return EmptyXmlNode();
}

bool TXML::FindAttr(std::string_view name, int32_t& index) const {
  if (FirstAttr < 0) return false;
  for (int32_t i = FirstAttr; i <= LastAttr; ++i)
    if (name == XmlAttrName(i)) {
      index = i;
      return true;
    }
  return false;
}

namespace {

std::string Narrow(std::u16string_view s) {
  std::string out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(s[i] & 0xFF);
  return out;
}

std::u16string Widen(std::string_view s) {
  std::u16string out(s.size(), u'\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<unsigned char>(s[i]);
  return out;
}

}  // namespace

bool TXML::GetAttr(std::string_view name, std::string& value) const {
  int32_t i = 0;
  if (!FindAttr(name, i)) return false;
  value = Narrow(XmlAttrValueView(i));
  return true;
}

bool TXML::GetAttrW(std::string_view name, std::u16string& value) const {
  int32_t i = 0;
  if (!FindAttr(name, i)) return false;
  value = XmlAttrValueView(i);
  return true;
}

bool TXML::GetWAttr(std::string_view name, std::string& value) const {
  if (GetAttr("w:" + std::string(name), value)) return true;
  value.clear();
  return false;
}

bool TXML::GetWAttrW(std::string_view name, std::u16string& value) const {
  if (GetAttrW("w:" + std::string(name), value)) return true;
  value.clear();
  return false;
}

bool TXML::WAttrEquals(std::string_view name, std::string_view text) const {
  return AttrEquals("w:" + std::string(name), text);
}

bool TXML::AttrEquals(std::string_view name, std::string_view text) const {
  std::u16string value;
  return GetAttrW(name, value) && !value.empty() && value == Widen(text);
}

int32_t TXML::TextAsInt(int32_t defaultValue) const {
  const std::string s = Narrow(Text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == s.size()) return defaultValue;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return defaultValue;
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return defaultValue;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return defaultValue;
  return static_cast<int32_t>(v);
}

// ------------------------------------------------------------------ builders

TXML* TXML::AddChild(std::string_view name) {
  assert(this != EmptyXmlNode());
  TXML* c = AcquireXmlNode();
  c->Name = name;
  Add(c);
  return c;
}

TXML* TXML::AddWChild(std::string_view name) { return AddChild("w:" + std::string(name)); }

void TXML::AddAttrW(std::string_view name, std::u16string_view value) {
  assert(this != EmptyXmlNode());
  // A node's attributes are one run of the store.
  assert(FirstAttr < 0 || LastAttr == XmlAttrCount() - 1);
  LastAttr = AddToStore(name, value);
  if (FirstAttr < 0) FirstAttr = LastAttr;
}

void TXML::AddAttr(std::string_view name, std::string_view value) { AddAttrW(name, Widen(value)); }

void TXML::AddAttrInt(std::string_view name, int32_t value) { AddAttr(name, std::to_string(value)); }

void TXML::AddWAttr(std::string_view name, std::string_view value) { AddAttr("w:" + std::string(name), value); }

void TXML::AddWAttrW(std::string_view name, std::u16string_view value) { AddAttrW("w:" + std::string(name), value); }

void TXML::AddWAttrInt(std::string_view name, int32_t value) { AddAttrInt("w:" + std::string(name), value); }

void TXML::AddNamespaceAttr(std::string_view name, std::string_view value) {
  if (!value.empty() && value[0] == '/')
    AddAttr(name, BuildSchemaUri(value));
  else
    AddAttr(name, value);
}

void TXML::AddNamespaceAttrs(const std::vector<std::string_view>& names, const std::vector<std::string_view>& values) {
  assert(names.size() == values.size());
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) AddNamespaceAttr(names[i], values[i]);
}

void TXML::SetTextInt(int32_t value) { Text = Widen(std::to_string(value)); }

// ------------------------------------------------------------------ parser

namespace {

bool IsTagSpace(int c) { return c == 9 || c == 10 || c == 13 || c == 32; }

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

void TrimSpaces(std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  if (b > 0 || e < s.size()) s = s.substr(b, e - b);
}

// OpenDocument elements whose text keeps its edge spaces.
bool OdfKeepsSpaces(std::string_view name) {
  if (name == "text:p" || name == "text:h" || name == "text:a" || name == "text:span") return true;
  if (name.starts_with("text:bookmark")) {
    const std::string_view rest = name.substr(13);
    if (rest.empty() || rest.starts_with("-e") || rest.starts_with("-s")) return true;
  }
  if (name.size() >= 14 && name.starts_with("text:ref-poin")) return true;
  if (name.size() == 11 && (name.starts_with("numb") || name.substr(4, 4) == "er:t")) return true;
  return false;
}

bool TrimsRun(const TXML* node) {
  if (XmlOdfSpaces) return !OdfKeepsSpaces(node->Name);
  return XmlTrimText && !node->PreserveSpace;
}

class TXmlParser {
 public:
  explicit TXmlParser(std::string_view bytes)
      : R(bytes.data(),
          std::min(bytes.size(), static_cast<size_t>(std::find(bytes.begin(), bytes.end(), '\0') - bytes.begin()))) {
    R.SetMaxDepth(XmlMaxDepth);
  }

  TXML* Run();

 private:
  const uint8_t* D() const { return R.Data(); }
  size_t N() const { return R.Size(); }
  size_t Pos() const { return R.Position(); }
  void SetPos(size_t p) { R.Seek(std::min(p, N())); }
  int At(size_t p) const { return p < N() ? D()[p] : -1; }
  // Position of the first byte c at or after from, or N().
  size_t Find(size_t from, uint8_t c) const {
    if (from >= N()) return N();
    const void* p = std::memchr(D() + from, c, N() - from);
    return p ? static_cast<size_t>(static_cast<const uint8_t*>(p) - D()) : N();
  }
  size_t FindText(size_t from, std::string_view text) const {
    if (from >= N()) return N();
    const std::string_view all(reinterpret_cast<const char*>(D()), N());
    const size_t at = all.find(text, from);
    return at == std::string_view::npos ? N() : at;
  }
  std::string_view Bytes(size_t from, size_t to) const {
    return std::string_view(reinterpret_cast<const char*>(D()) + from, to - from);
  }

  TXML* ReadTag(TXML* parent, bool& closed);
  void ReadComment(TXML* parent, size_t nameStart, bool plainOpener);
  void ReadCData(TXML* parent, size_t contentStart);
  void SkipItem(size_t from);
  void ReadTextRun(TXML* node);
  void AppendRun(TXML* node, size_t from, size_t to, bool references);
  void Decode(std::u16string& out, size_t from, size_t to, bool references) const;
  size_t DecodeUtf8(std::u16string& out, size_t p, size_t to) const;
  size_t DecodeReference(std::u16string& out, size_t p, size_t to) const;

  TBoundedReader R;
};

TXML* TXmlParser::Run() {
  TXML* root = nullptr;
  bool closed = false;
  // Declarations, comments and document types ahead of the root are passed
  // over.
  while (!root) {
    const size_t lt = Find(Pos(), '<');
    if (lt >= N()) return nullptr;
    SetPos(lt + 1);
    root = ReadTag(nullptr, closed);
  }
  try {
    R.Enter();
    if (closed) return root;
    // The open elements; no recursion, the reader counts the depth.
    std::vector<TXML*> open{root};
    while (!open.empty() && !R.AtEnd()) {
      TXML* node = open.back();
      if (At(Pos()) != '<') {
        ReadTextRun(node);
        continue;
      }
      if (At(Pos() + 1) == '/') {
        // Any end tag closes the open element.
        SetPos(Find(Pos(), '>') + 1);
        open.pop_back();
        R.Leave();
        continue;
      }
      SetPos(Pos() + 1);
      TXML* child = ReadTag(node, closed);
      if (!child) continue;
      node->Add(child);
      R.Enter();
      if (closed)
        R.Leave();
      else
        open.push_back(child);
    }
  } catch (...) {
    ReleaseXmlTree(root);
    throw;
  }
  return root;
}

// The cursor stands after "<".  Gives the new element, or nil for a
// declaration, comment, CDATA section or other item (read or skipped).
TXML* TXmlParser::ReadTag(TXML* parent, bool& closed) {
  closed = false;
  const size_t nameStart = Pos();
  size_t p = nameStart;
  while (p < N() && !IsTagSpace(D()[p]) && D()[p] != '/' && D()[p] != '>') ++p;
  const std::string_view name = Bytes(nameStart, p);
  if (name.empty() || name[0] == '!' || name[0] == '?') {
    if (name.starts_with("!--"))
      ReadComment(parent, nameStart, name.size() == 3);
    else if (name.starts_with("![CDATA["))
      ReadCData(parent, nameStart + 8);
    else
      SkipItem(nameStart);
    return nullptr;
  }
  TXML* node = AcquireXmlNode();
  node->Name = name;
  if (parent) node->PreserveSpace = parent->PreserveSpace;
  SetPos(p);
  try {
    for (;;) {
      p = Pos();
      while (p < N() && IsTagSpace(D()[p])) ++p;
      SetPos(p);
      const int c = At(p);
      if (c < 0) {
        closed = true;
        return node;
      }
      if (c == '/') {
        // An empty element; nothing up to ">" is read.
        SetPos(Find(p, '>') + 1);
        closed = true;
        return node;
      }
      if (c == '>') {
        SetPos(p + 1);
        return node;
      }
      const size_t attrStart = p;
      while (p < N() && !IsTagSpace(D()[p]) && D()[p] != '/' && D()[p] != '=' && D()[p] != '>') ++p;
      const std::string_view attrName = Bytes(attrStart, p);
      while (p < N() && (IsTagSpace(D()[p]) || D()[p] == '=')) ++p;
      if (At(p) == '"') {
        const size_t valueEnd = Find(p + 1, '"');
        std::u16string value;
        Decode(value, p + 1, valueEnd, true);
        p = std::min(valueEnd + 1, N());
        if (!attrName.empty()) {
          if (!XmlOdfSpaces && attrName == "xml:space") node->PreserveSpace = value == u"default" ? 0 : 1;
          node->AddAttrW(attrName, value);
        }
      }
      // A value in single quotes or a name without a value stores nothing;
      // the rest is read as further names.
      if (p == attrStart) ++p;
      SetPos(p);
    }
  } catch (...) {
    ReleaseXmlTree(node);
    throw;
  }
}

// "<!--" up to "-->".  A comment " kdr:name=value " (opener followed by
// whitespace) inside an element adds the child "kdr:name" with the value
// as its text; other comments are dropped.
void TXmlParser::ReadComment(TXML* parent, size_t nameStart, bool plainOpener) {
  const size_t textStart = nameStart + 3;
  const size_t close = FindText(textStart, "-->");
  SetPos(close + 3);
  if (!plainOpener || !parent || close >= N()) return;
  const std::string_view text = Bytes(textStart, close);
  if (text.size() <= 4 || text.substr(1, 4) != "kdr:") return;
  const std::string_view body = text.substr(1, text.size() - 2);
  const size_t eq = body.find('=');
  if (eq == std::string_view::npos) return;
  // The name becomes an element name: it must be one (no blanks, controls
  // or markup characters), or the tree could not be written back.
  const std::string_view name = body.substr(0, eq);
  if (name.find_first_of("<>/\"'&") != std::string_view::npos ||
      std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; }))
    return;
  TXML* item = parent->AddChild(name);
  // The writer stores the value as UTF-8; files of older versions hold 8-bit
  // text, which is widened byte by byte.
  const std::string_view value = body.substr(eq + 1);
  item->Text = IsValidUtf8(value) ? Utf8ToUtf16(value) : Widen(value);
}

// "<![CDATA[" up to "]]>": the content is text of the element, taken as it
// is (no references).
void TXmlParser::ReadCData(TXML* parent, size_t contentStart) {
  const size_t close = FindText(contentStart, "]]>");
  if (parent) AppendRun(parent, std::min(contentStart, close), close, false);
  SetPos(close + 3);
}

// A declaration, processing instruction or document type: skipped up to its
// closing ">", counting nested "<" and ">" so an internal subset goes whole.
void TXmlParser::SkipItem(size_t from) {
  int level = 1;
  size_t p = from;
  for (; p < N(); ++p) {
    if (D()[p] == '<') {
      ++level;
    } else if (D()[p] == '>' && --level == 0) {
      ++p;
      break;
    }
  }
  SetPos(p);
}

void TXmlParser::ReadTextRun(TXML* node) {
  const size_t from = Pos();
  const size_t to = Find(from, '<');
  AppendRun(node, from, to, true);
  SetPos(to);
}

void TXmlParser::AppendRun(TXML* node, size_t from, size_t to, bool references) {
  const bool trim = TrimsRun(node);
  std::u16string* target = &node->Text;
  if (XmlMixedContent) target = &node->AddChild("content:kdr")->Text;
  Decode(*target, from, to, references);
  if (trim) TrimSpaces(*target);
}

// Decodes the bytes [from, to) and appends them: UTF-8 sequences (malformed
// ones give U+FFFD), tab kept, other control bytes dropped, references
// resolved when asked for.
void TXmlParser::Decode(std::u16string& out, size_t from, size_t to, bool references) const {
  size_t p = from;
  while (p < to) {
    const uint8_t c = D()[p];
    if (c >= 0x80) {
      p = DecodeUtf8(out, p, to);
    } else if (c == '&' && references) {
      p = DecodeReference(out, p, to);
    } else if (c < 32) {
      // A line break is white space to OpenDocument, never nothing.
      if (c == 9) out.push_back(u'\t');
      if ((c == 10 || c == 13) && XmlOdfSpaces) out.push_back(u' ');
      ++p;
    } else {
      // A run of plain ASCII in one step.
      const size_t runStart = p;
      while (p < to && D()[p] >= 32 && D()[p] < 0x80 && !(D()[p] == '&' && references)) ++p;
      const size_t at = out.size();
      out.resize(at + (p - runStart));
      for (size_t i = runStart; i < p; ++i) out[at + i - runStart] = D()[i];
    }
  }
}

// One UTF-8 sequence at p; every continuation byte is checked (overlong
// forms, surrogates and values above U+10FFFF are malformed).  A malformed
// sequence gives one U+FFFD and decoding goes on at the byte that broke it.
size_t TXmlParser::DecodeUtf8(std::u16string& out, size_t p, size_t to) const {
  const uint8_t lead = D()[p];
  int need = 0;
  uint8_t lo = 0x80, hi = 0xBF;
  uint32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    out.push_back(u'\xFFFD');
    return p + 1;
  }
  ++p;
  for (int k = 0; k < need; ++k) {
    const int c = p < to ? D()[p] : -1;
    if (c < lo || c > hi) {
      out.push_back(u'\xFFFD');
      return p;
    }
    cp = (cp << 6) | (static_cast<uint32_t>(c) & 0x3F);
    ++p;
    lo = 0x80;
    hi = 0xBF;
  }
  AppendCodePoint(out, cp);
  return p;
}

// "&name;" at p: the five named characters and numeric references to
// characters up to U+FFFF; other names and invalid numbers give nothing.
// A reference longer than XmlMaxReferenceLength, or one without ";", is
// no reference: its "&" is kept as text.
size_t TXmlParser::DecodeReference(std::u16string& out, size_t p, size_t to) const {
  const size_t limit = std::min(to, p + 1 + XmlMaxReferenceLength + 1);
  size_t semi = p + 1;
  while (semi < limit && D()[semi] != ';' && D()[semi] != '&' && D()[semi] > 32) ++semi;
  if (semi >= limit || D()[semi] != ';') {
    out.push_back(u'&');
    return p + 1;
  }
  const std::string_view name = Bytes(p + 1, semi);
  if (name == "lt") {
    out.push_back(u'<');
  } else if (name == "gt") {
    out.push_back(u'>');
  } else if (name == "amp") {
    out.push_back(u'&');
  } else if (name == "apos") {
    out.push_back(u'\'');
  } else if (name == "quot") {
    out.push_back(u'"');
  } else if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    bool valid = !digits.empty() && (!hex || digits.size() <= 8);
    uint64_t v = 0;
    for (char d : digits) {
      const int dv = hex ? HexDigitValue(d) : (d >= '0' && d <= '9' ? d - '0' : -1);
      if (dv < 0) {
        valid = false;
        break;
      }
      v = v * (hex ? 16 : 10) + static_cast<uint64_t>(dv);
      if (v > 0xFFFF) valid = false;  // larger values give nothing
      if (!valid) break;
    }
    // U+0000 is no character of XML (and would turn the text into raw
    // markup for the writer); a lone surrogate is malformed.
    if (valid && v != 0) out.push_back(v >= 0xD800 && v <= 0xDFFF ? u'\xFFFD' : static_cast<char16_t>(v));
  }
  return semi + 1;
}

}  // namespace

TXML* ParseXml(std::string_view bytes) { return TXmlParser(bytes).Run(); }

// ------------------------------------------------------------------ writer

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

enum class TEscape { Text, Attribute, None };

// UTF-16 to UTF-8 with the escapes of the kind.  Characters XML does not
// allow are never written, in any kind: control characters other than tab, line feed
// and carriage return, U+FFFE and U+FFFF are dropped, a lone surrogate
// becomes U+FFFD.
void WriteXmlEscaped(std::string& out, std::u16string_view s, TEscape kind) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != 9 && c != 10 && c != 13) continue;
      if (kind != TEscape::None) {
        // Line breaks, and tabs in values, as references: a reader keeps
        // them then instead of dropping or normalising them.
        if (c == 10 || c == 13 || (c == 9 && kind == TEscape::Attribute)) {
          out += c == 10 ? "&#10;" : c == 13 ? "&#13;" : "&#9;";
          continue;
        }
        if (c == u'&') {
          out += "&amp;";
          continue;
        }
        if (c == u'<') {
          out += "&lt;";
          continue;
        }
        if (c == u'>') {
          out += "&gt;";
          continue;
        }
        if (kind == TEscape::Attribute && c == u'"') {
          out += "&quot;";
          continue;
        }
        if (kind == TEscape::Attribute && c == u'\'') {
          out += "&apos;";
          continue;
        }
      }
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else if (c == 0xFFFE || c == 0xFFFF) {
      continue;
    } else {
      AppendUtf8(out, c);
    }
  }
}

// "<!-- name=text -->".  A comment must not hold "--": a blank goes between
// two dashes that would meet.
void WritePrivateComment(std::string& out, const TXML* node) {
  std::string body = node->Name + "=";
  WriteXmlEscaped(body, node->Text, TEscape::None);
  out += "!-- ";
  char last = ' ';
  for (char c : body) {
    if (c == '-' && last == '-') out.push_back(' ');
    out.push_back(c);
    last = c;
  }
  out += " -->";
}

bool HasAttr(const TXML* node, std::string_view name) {
  if (node->FirstAttr < 0) return false;
  for (int32_t i = node->FirstAttr; i <= node->LastAttr; ++i)
    if (name == XmlAttrName(i)) return true;
  return false;
}

// Writes the start of a node; true when it has content and must be closed.
bool OpenElement(std::string& out, const TXML* node, bool preserve) {
  if (XmlIndent) out += "\r\n";
  out.push_back('<');
  if (node->Tag & 0xFF) {
    WritePrivateComment(out, node);
    return false;
  }
  out += node->Name;
  if (node->FirstAttr >= 0) {
    for (int32_t i = node->FirstAttr; i <= node->LastAttr; ++i) {
      out.push_back(' ');
      out += XmlAttrName(i);
      out += "=\"";
      WriteXmlEscaped(out, XmlAttrValueView(i), TEscape::Attribute);
      out.push_back('"');
    }
  }
  const std::u16string& t = node->Text;
  if (preserve && !t.empty() && (t.front() == u' ' || t.back() == u' ') && !HasAttr(node, "xml:space"))
    out += " xml:space=\"preserve\"";
  if (t.empty() && node->Count() == 0) {
    out += "/>";
    return false;
  }
  out.push_back('>');
  if (!t.empty() && t[0] != 0) WriteXmlEscaped(out, t, TEscape::Text);
  return true;
}

void CloseElement(std::string& out, const TXML* node) {
  if (XmlIndent && node->Count() > 0) out += "\r\n";
  const std::u16string& t = node->Text;
  if (!t.empty() && t[0] == 0) {
    // Raw markup, written without escapes.
    WriteXmlEscaped(out, std::u16string_view(t).substr(1), TEscape::None);
    if (t.back() != u'\n') out += "\r\n";
  }
  out += "</";
  out += node->Name;
  out.push_back('>');
}

}  // namespace

void WriteXmlTree(const TXML* root, std::string& out) {
  if (!root) return;
  const bool preserve = root->PreserveSpace != 0;
  // No recursion: the open elements and the next child of each.
  struct TFrame {
    const TXML* Node;
    int Next;
  };
  std::vector<TFrame> open;
  if (OpenElement(out, root, preserve)) open.push_back({root, 0});
  while (!open.empty()) {
    const size_t top = open.size() - 1;
    const TXML* node = open[top].Node;
    if (open[top].Next < node->Count()) {
      const TXML* child = node->Child(open[top].Next++);
      if (OpenElement(out, child, preserve)) open.push_back({child, 0});
    } else {
      CloseElement(out, node);
      open.pop_back();
    }
  }
}

void SaveXmlFile(const TXML* root, std::string_view header, size_t sizeHint, bool defer) {
  std::string buffer;
  buffer.reserve(std::max(header.size(), sizeHint));
  buffer.append(header);
  WriteXmlTree(root, buffer);
  const std::filesystem::path folder = std::filesystem::path(root->FileName).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!defer) {
    SaveFileAtomically(root->FileName, buffer.data(), buffer.size());
    return;
  }
  SaveFileAtomically(root->FileName, "", 0);
  ZipMemoryMember.Path = root->FileName;
  ZipMemoryMember.Data = std::move(buffer);
}
