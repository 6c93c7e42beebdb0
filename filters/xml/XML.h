// The XML engine of every filter: an element tree of pooled TXML nodes, a
// forgiving parser from UTF-8 bytes to such a tree, a writer from a tree to
// UTF-8 text, and lookups and builders (several of which add the
// WordprocessingML prefix "w:").
//
// The engine is small and tolerant: no namespace processing (a prefixed name
// such as "w:p" is just a name), no validation, no document types.  What it
// cannot understand it skips.  Attributes of all nodes live in one global
// store; a failed lookup returns the shared empty node, so lookups chain
// without tests.  Private data of the program travels in comments of the
// form "<!-- kdr:name=value -->", which the parser turns back into child
// elements.
//
// Limits on outside input: elements nest at most XmlMaxDepth deep (deeper
// input raises EBadInput; neither the parser, the writer nor the release of
// a tree recurses); malformed UTF-8 decodes to U+FFFD; a character
// reference is at most XmlMaxReferenceLength bytes long.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/List.h"

// The element node.  The list's items are the child nodes (TXML*) in
// document order.
class TXML : public TList {
 public:
  TXML() = default;

  std::string Name;        // as in the source bytes, prefix included
  std::u16string Text;     // character content; a first unit U+0000 marks raw markup for the writer
  int32_t FirstAttr = -1;  // first index in the attribute store, -1: none
  int32_t LastAttr = -1;   // last index (inclusive)
  uint8_t PreserveSpace = 0;
  std::string FileName;  // roots only: the member it was read from or the file it is saved to
  TXML* Link = nullptr;
  int32_t Tag = 0;  // a non-zero low byte writes the node as a private comment
  int32_t FirstProp = 0;
  int32_t LastProp = 0;

  TXML* Child(int i) const { return static_cast<TXML*>(Items(i)); }

  // Lookups: the empty node (or false) when nothing is found.
  TXML* FindChild(std::string_view name) const;
  TXML* FindChildEither(std::string_view name1, std::string_view name2) const;
  TXML* FindChildWithAttrW(std::string_view childName, std::string_view attrName, std::u16string_view value) const;
  TXML* FindChildWithAttr(std::string_view childName, std::string_view attrName, std::string_view value) const;
  TXML* FindChildByTag(int32_t tag) const;
  // The first attribute of that name; false (and the out string unchanged)
  // when there is none.  The 8-bit forms keep the low byte of each unit.
  bool GetAttr(std::string_view name, std::string& value) const;
  bool GetAttrW(std::string_view name, std::u16string& value) const;
  // The attribute "w:" + name; false and the out string emptied when absent.
  bool GetWAttr(std::string_view name, std::string& value) const;
  bool GetWAttrW(std::string_view name, std::u16string& value) const;
  // Present, not empty and equal.
  bool WAttrEquals(std::string_view name, std::string_view text) const;
  bool AttrEquals(std::string_view name, std::string_view text) const;
  // The text read as a decimal integer; the default when empty or not a
  // number.
  int32_t TextAsInt(int32_t defaultValue) const;

  // Builders (never on the empty node).  All attributes of one node are
  // added before any attribute of another node.
  TXML* AddChild(std::string_view name);
  TXML* AddWChild(std::string_view name);
  void AddAttr(std::string_view name, std::string_view value);
  void AddAttrW(std::string_view name, std::u16string_view value);
  void AddAttrInt(std::string_view name, int32_t value);
  void AddWAttr(std::string_view name, std::string_view value);
  void AddWAttrW(std::string_view name, std::u16string_view value);
  void AddWAttrInt(std::string_view name, int32_t value);
  void AddWVal(std::string_view value) { AddAttr("w:val", value); }
  void AddWValW(std::u16string_view value) { AddAttrW("w:val", value); }
  // A value beginning with "/" is expanded by BuildSchemaUri first.
  void AddNamespaceAttr(std::string_view name, std::string_view value);
  void AddNamespaceAttrs(const std::vector<std::string_view>& names, const std::vector<std::string_view>& values);
  void SetTextInt(int32_t value);

 private:
  bool FindAttr(std::string_view name, int32_t& index) const;
};

// Nesting limit of parsed elements.
constexpr int32_t XmlMaxDepth = 1000;
// Longest character reference between "&" and ";" (a longer one, or one
// without ";", keeps its "&" as text).
constexpr size_t XmlMaxReferenceLength = 32;

// Module switches, set by a job around its own parse or write calls.
extern uint8_t XmlTrimText;      // parsing: trim element text outside xml:space="preserve"
extern uint8_t XmlOdfSpaces;     // parsing: the OpenDocument trimming rule, no xml:space
extern uint8_t XmlMixedContent;  // parsing: every text run becomes a "content:kdr" child
extern uint8_t XmlIndent;        // writing: CR LF before elements

// The shared empty node: no children, no attributes, empty name and text,
// Link pointing at itself.  Never changed, never released.
TXML* EmptyXmlNode();

// The node pool.
void InitXmlNodePool();
TXML* AcquireXmlNode();
// Releases a tree (the node and everything below it) to the pool.  Nil and
// the empty node release nothing.
void ReleaseXmlTree(TXML* node);
// Releases the tree it holds when it goes out of scope.
struct TXmlTreeRelease {
  TXML* Root = nullptr;
  ~TXmlTreeRelease() { ReleaseXmlTree(Root); }
};
void ReleaseXmlTrees(std::vector<TXML*>& trees);
// Frees every pooled node.
void TrimXmlNodePool();
int XmlNodePoolCount();

// The attribute store.
void CreateXmlAttributeStore();
void FreeXmlAttributeStore();
int32_t XmlAttrCount();
// Valid until the next attribute is added.
const char* XmlAttrName(int32_t index);
const char16_t* XmlAttrValue(int32_t index);
std::u16string_view XmlAttrValueView(int32_t index);

// Parses UTF-8 bytes (a zero byte ends them like the end of the range):
// the first root element, or nil when there is none.  Raises EBadInput when
// elements nest deeper than XmlMaxDepth.
TXML* ParseXml(std::string_view bytes);

// Serialises the root element (no header) and appends it to out.
void WriteXmlTree(const TXML* root, std::string& out);
// The header bytes unchanged, then the root element, written to the root's
// FileName (its folders are made).  With defer the file is created empty and
// the bytes become the zip writer's pending in-memory member for that path.
// File errors raise the stream exceptions.
void SaveXmlFile(const TXML* root, std::string_view header, size_t sizeHint, bool defer);
// The declaration the DOCX and EPUB parts begin with, with its carriage
// return.
extern const char* const XmlStandaloneHeader;
