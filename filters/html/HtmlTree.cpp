/*
 * Turns UTF-8 HTML into a tree of TXML nodes with numbered tags, decoded references and collapsed
 * spaces. BuildHtmlTree takes the page through three passes whose order matters: TTreeBuilder
 * tokenizes and nests, DecodeAndBreakLines decodes the text and turns line breaks outside pre into
 * spaces, and TSpaceCollapser then thins out spaces, the only white space it knows. While the tree
 * is built, a node's Link names the element open around it, and implied ends and end tags work by
 * following that chain. Numbers of unknown tags come from the caller's THtmlTagTable, so the tree
 * must be read with that same table.
 */
#include "filters/html/HtmlTree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "filters/xml/XML.h"
#include "foundation/core/NumberFormat.h"
#include "platform/base/SysUtils.h"

namespace {

// The index of a name is its tag number, so the order must agree with the ht constants. It must
// also stay in byte order for the binary search in THtmlTagTable::Lookup, and each slot needs a
// name, since a missing one would hand strcmp a null pointer.
constexpr std::array<const char*, HtmlKnownTagCount> kTagNames = {
    "a",        "abbr",     "acronym",  "address",  "applet",     "area",     "article",    "aside",    "audio",
    "b",        "base",     "basefont", "bdi",      "bdo",        "big",      "blockquote", "body",     "br",
    "button",   "canvas",   "caption",  "center",   "cite",       "code",     "col",        "colgroup", "data",
    "datalist", "dd",       "del",      "details",  "dfn",        "dialog",   "dir",        "div",      "dl",
    "dt",       "em",       "embed",    "fieldset", "figcaption", "figure",   "font",       "footer",   "form",
    "frame",    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",       "h7",
    "h8",       "h9",       "head",     "header",   "hr",         "html",     "i",          "iframe",   "img",
    "input",    "ins",      "kbd",      "label",    "legend",     "li",       "link",       "main",     "map",
    "mark",     "meta",     "meter",    "nav",      "noframes",   "noscript", "object",     "ol",       "optgroup",
    "option",   "output",   "p",        "param",    "picture",    "pre",      "progress",   "q",        "rp",
    "rt",       "ruby",     "s",        "samp",     "script",     "section",  "select",     "small",    "source",
    "span",     "strike",   "strong",   "style",    "sub",        "summary",  "sup",        "svg",      "table",
    "tbody",    "td",       "template", "textarea", "tfoot",      "th",       "thead",      "time",     "title",
    "tr",       "track",    "tt",       "u",        "ul",         "var",      "video",      "wbr"};

bool IsAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiLetterOrDigit(uint32_t c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

bool InTags(int32_t tag, std::initializer_list<int32_t> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}
// Relies on the numbers of h1 to h9 being consecutive, as their names are in kTagNames.
bool IsHeading(int32_t tag) { return tag >= htH1 && tag <= htH9; }

// Reads UTF-8 one character at a time from a range it never leaves.  A
// sequence that is cut short, has a byte that is not a continuation byte,
// or is overlong or outside Unicode gives U+FFFD and takes only its lead
// byte.
class TUtf8Input {
 public:
  explicit TUtf8Input(std::string_view data) : FData(data) {
    // A zero byte ends the input like the end of the range.
    if (const size_t zero = FData.find('\0'); zero != std::string_view::npos) FData = FData.substr(0, zero);
  }
  bool AtEnd() const { return FPos >= FData.size(); }
  // The byte n places after the read position, -1 past the end.
  int Peek(size_t n = 0) const { return FPos + n < FData.size() ? static_cast<uint8_t>(FData[FPos + n]) : -1; }
  void Skip(size_t n = 1) { FPos = std::min(FData.size(), FPos + n); }

  // The next code point (never 0: the input ends before a zero byte).
  uint32_t Next() {
    // Reads without a range check, so the caller must have seen AtEnd() return false. As an
    // example, the bytes C3 A9 give 3 from the lead byte, then 3 << 6 | 0x29 = 0xE9.
    const uint8_t lead = static_cast<uint8_t>(FData[FPos++]);
    if (lead < 0x80) return lead;
    size_t more;
    uint32_t cp, min;
    if ((lead & 0xE0) == 0xC0) {
      more = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      return 0xFFFD;
    }
    if (FPos + more > FData.size()) return 0xFFFD;
    for (size_t i = 0; i < more; ++i) {
      const uint8_t b = static_cast<uint8_t>(FData[FPos + i]);
      if ((b & 0xC0) != 0x80) return 0xFFFD;
      cp = cp << 6 | (b & 0x3F);
    }
    // min is the smallest value that needs this many bytes, so C0 80, which would come out as 0,
    // is refused as overlong. FPos has not moved past the continuation bytes yet; after a refusal
    // each of them is read again as a lead byte and gives its own U+FFFD.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    FPos += more;
    return cp;
  }

 private:
  std::string_view FData;
  size_t FPos = 0;
};

void AppendCodePoint(std::u16string& s, uint32_t cp) {
  if (cp >= 0x10000) {
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits (0x3D) give D83D and its lower ten
    // (0x200) give DE00.
    cp -= 0x10000;
    s.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    s.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    s.push_back(static_cast<char16_t>(cp));
  }
}

// Whether the pair (parent, element) ends the parent implicitly.
bool ImpliesEnd(int32_t parent, int32_t element) {
  // The caller repeats the question for each parent further out until the answer is false. A tr
  // met inside an open td first ends the td, then the tr around it. An inline element in between
  // stops the climb: in "<li><b><li>" the parent asked about is b, so nothing ends.
  switch (parent) {
    case htDd:
    case htDt: return element == htDd || element == htDt;
    case htLi: return element == htLi;
    case htTr: return element == htTr;
    case htOption: return element == htOptgroup || element == htOption;
    case htP: return IsHtmlParagraphCloser(element);
    case htTbody:
    case htThead: return element == htTbody || element == htTfoot;
    case htTd:
    case htTh: return element == htTd || element == htTh || element == htTr;
    default: return false;
  }
}

// A state machine over the characters of the page. FCurrent is the element that takes text,
// children and attributes; from the start of a tag until its ">" it is the element being read. The
// html view is not copied, so its data must outlive the builder.
class TTreeBuilder {
 public:
  TTreeBuilder(std::string_view html, THtmlTagTable& tags) : FIn(html), FTags(tags) {}
  // Build sets FRoot to nil when it hands the tree over, so the root is released here only if an
  // exception cut the build short. FScratch is never part of the tree and needs its own release.
  ~TTreeBuilder() {
    ReleaseXmlTree(FScratch);
    ReleaseXmlTree(FRoot);
  }

  TXML* Build() {
    FRoot = AcquireXmlNode();
    FRoot->Tag = HtmlRootTag;
    FDepth[FRoot] = 0;
    FCurrent = FRoot;
    Tokenize();
    // A start tag cut off by the end of the input still names its element.
    if (FState == stTagName || FState == stAttrName || FState == stAttrValue) EndStartTag();
    // Text nodes receive their characters only on a flush, so without this the last piece of text
    // would be missing from the tree.
    FlushText();
    TXML* root = FRoot;
    FRoot = nullptr;
    return root;
  }

 private:
  // Only stText lets "<" open markup. The handlers below are chosen by character first and by
  // state second.
  enum TState { stText, stTagName, stEndTagName, stAttrName, stAttrValue, stComment, stDeclaration };

  void Tokenize() {
    while (!FIn.AtEnd()) {
      const uint32_t c = FIn.Next();
      // Control codes count as white space along with tab and space, so they never reach the
      // handlers below; in text, those other than line breaks become a plain space.
      if (c <= 32) {
        WhiteSpace(c);
        continue;
      }
      switch (c) {
        case '"': Quote(); break;
        case '-': Dash(); break;
        case '/': Slash(); break;
        case '<': Less(); break;
        case '=': Equals(); break;
        case '>': Greater(); break;
        default: Other(c); break;
      }
    }
  }

  // The opening quote is kept as the first unit of FValue until StoreAttr removes it. An empty
  // FValue therefore means that the value has not begun, and class="a b" is held as "a b without
  // its closing quote.
  bool Quoted() const { return !FValue.empty() && FValue[0] == u'"'; }

  void WhiteSpace(uint32_t c) {
    switch (FState) {
      case stText:
        // Line breaks are stored as 13 whatever the input uses. For a CR LF pair the CR is passed
        // over and the LF adds the 13, so the pair counts once.
        if (c == 10) {
          AddText(13);
        } else if (c == 13) {
          if (FIn.Peek() != 10) AddText(13);
        } else {
          AddText(32);
        }
        break;
      case stTagName:
        FAttrName.clear();
        FState = stAttrName;
        break;
      case stAttrValue:
        // White space between "=" and the value is skipped; once an unquoted value has begun,
        // white space ends it.
        if (FValue.empty()) break;
        if (Quoted()) {
          AddValue(32);
        } else {
          StoreAttr();
        }
        break;
      default: break;
    }
  }

  void Quote() {
    switch (FState) {
      case stText: AddText('"'); break;
      case stAttrValue:
        // The first quote opens the value and the next one closes it. An empty pair of quotes
        // still stores the attribute, with an empty value, because FValue then holds the opening
        // quote alone.
        if (FValue.empty()) {
          AddValue('"');
        } else {
          StoreAttr();
        }
        break;
      default: break;
    }
  }

  void Dash() {
    switch (FState) {
      case stText: AddText('-'); break;
      case stAttrName: FAttrName += '-'; break;
      case stAttrValue: AddValue('-'); break;
      case stComment:
        // This dash is the first of the three characters that close a comment. With "--->" the
        // first dash sees another dash where ">" is needed and does nothing, and the second one
        // closes.
        if (FIn.Peek() == '-' && FIn.Peek(1) == '>') {
          FIn.Skip(2);
          FState = stText;
        }
        break;
      default: break;
    }
  }

  void Slash() {
    switch (FState) {
      case stText: AddText('/'); break;
      case stTagName:
      case stAttrName:
        if (FIn.Peek() == '>') {
          // An attribute without "=" is stored with an empty value. It has to be stored before
          // CloseEmpty, which moves FCurrent back to the parent; afterwards it would land on the
          // wrong element.
          if (FState == stAttrName && !FAttrName.empty()) StoreAttr();
          CloseEmpty();
          FIn.Skip();
          FState = stText;
        }
        break;
      case stAttrValue:
        // An unquoted value keeps its slashes (addresses such as
        // images/a.png); only "/>" ends it and the element.
        if (Quoted() || FIn.Peek() != '>') {
          AddValue('/');
        } else {
          StoreAttr();
          CloseEmpty();
          FIn.Skip();
          FState = stText;
        }
        break;
      default: break;
    }
  }

  void Less() {
    // Inside quotes "<" belongs to the value. In the other states outside text it is ignored, so
    // markup within a comment or declaration starts no element.
    if (FState == stAttrValue && Quoted()) {
      AddValue('<');
      return;
    }
    if (FState != stText) return;
    // "<" opens markup only before "!", a letter, or "/" and a letter. Otherwise it stays as text,
    // so "a < b" keeps its sign.
    const int next = FIn.Peek();
    if (next == '!') {
      FIn.Skip();
      if (FIn.Peek() == '-' && FIn.Peek(1) == '-') {
        FIn.Skip(2);
        FState = stComment;
      } else {
        FState = stDeclaration;
      }
    } else if (next >= 0 && IsAsciiLetter(static_cast<uint32_t>(next))) {
      StartElement(static_cast<char>(next));
      FIn.Skip();
      FState = stTagName;
    } else if (next == '/' && FIn.Peek(1) >= 0 && IsAsciiLetter(static_cast<uint32_t>(FIn.Peek(1)))) {
      FEndName.clear();
      // Skips the slash only, since Other collects the whole end-tag name. A start tag differs:
      // StartElement already took its first letter, which is therefore skipped above.
      FIn.Skip();
      FState = stEndTagName;
    } else {
      AddText('<');
    }
  }

  void Equals() {
    switch (FState) {
      case stText: AddText('='); break;
      case stAttrName: FState = stAttrValue; break;
      case stAttrValue:
        if (Quoted()) AddValue('=');
        break;
      default: break;
    }
  }

  void Greater() {
    switch (FState) {
      case stText: AddText('>'); break;
      case stTagName:
        EndStartTag();
        FState = stText;
        break;
      case stAttrName:
        if (!FAttrName.empty()) StoreAttr();
        EndStartTag();
        FState = stText;
        break;
      case stEndTagName:
        CloseByEndTag();
        FState = stText;
        break;
      case stAttrValue:
        if (Quoted()) {
          AddValue('>');
        } else {
          // The order is fixed: StoreAttr writes to FCurrent, which EndStartTag may move to the
          // parent, and StoreAttr sets the state to stAttrName, which the assignment after it must
          // override.
          StoreAttr();
          EndStartTag();
          FState = stText;
        }
        break;
      case stDeclaration: FState = stText; break;
      default: break;
    }
  }

  void Other(uint32_t c) {
    switch (FState) {
      case stText: AddText(c); break;
      case stTagName:
        // Other characters are dropped from names, so "o:p" is read as "op". End-tag names are
        // filtered in the same way, which keeps the two matching.
        if (IsAsciiLetterOrDigit(c)) FCurrent->Name += static_cast<char>(c);
        break;
      case stAttrName:
        if (IsAsciiLetterOrDigit(c)) FAttrName += static_cast<char>(c);
        break;
      case stEndTagName:
        if (IsAsciiLetterOrDigit(c)) FEndName += static_cast<char>(c);
        break;
      case stAttrValue: AddValue(c); break;
      default: break;
    }
  }

  // ---- text

  void AddText(uint32_t c) {
    TXML* node = FCurrent;
    // Text joins the last child when that is a text node, so "a<!-- x -->b" makes one node, while
    // "a<b>b</b>c" makes separate ones before and after the element.
    if (node->Count() == 0 || node->Child(node->Count() - 1)->Tag != HtmlTextTag) {
      TXML* text = AcquireXmlNode();
      text->Tag = HtmlTextTag;
      node->Add(text);
    }
    TXML* target = node->Child(node->Count() - 1);
    // FText holds characters for one node at a time. They must be written to the old node before
    // the target changes, or they would end up in the new one.
    if (target != FTextNode) {
      FlushText();
      FTextNode = target;
    }
    AppendCodePoint(FText, c);
  }

  void FlushText() {
    if (FTextNode) FTextNode->Text += FText;
    FText.clear();
    FTextNode = nullptr;
  }

  void AddValue(uint32_t c) {
    // One code point can take two UTF-16 units, so room for two is required. Characters beyond the
    // limit are dropped and the value is cut short, but the tag is still read to its end.
    if (FValue.size() + 2 <= HtmlMaxAttrValue) AppendCodePoint(FValue, c);
  }

  // ---- elements

  void StartElement(char letter) {
    // Depth follows the nesting of child lists, which the recursive passes after the build
    // descend, so the limit also bounds their recursion.
    const int32_t depth = FDepth[FCurrent] + 1;
    TXML* node;
    if (depth > HtmlMaxDepth) {
      // Too deep: the start tag is read into a node outside the tree.
      if (!FScratch) FScratch = AcquireXmlNode();
      node = FScratch;
      // The scratch node is used again for each start tag that is too deep, so children and
      // attributes of the previous one are cleared first.
      node->SetCount(0);
      node->FirstAttr = node->LastAttr = -1;
    } else {
      node = AcquireXmlNode();
      FCurrent->Add(node);
      FDepth[node] = depth;
    }
    node->Name.assign(1, letter);
    node->Link = FCurrent;
    FCurrent = node;
  }

  void StoreAttr() {
    std::u16string_view value = FValue;
    // Quotes come off before references are decoded, so a value that begins or ends with &quot;
    // keeps that character.
    if (!value.empty() && value.front() == u'"') value.remove_prefix(1);
    if (!value.empty() && value.back() == u'"') value.remove_suffix(1);
    if (!FAttrName.empty()) FCurrent->AddAttrW(LowerCaseAscii(FAttrName), DecodeHtmlReferences(value));
    FValue.clear();
    FAttrName.clear();
    FState = stAttrName;
  }

  // Steps 1 and 2 of the end of a start tag: the tag number and the
  // implied end tags.
  void NumberAndImplyEnds(TXML* element) {
    // The number must be known before the climb, because ImpliesEnd compares numbers. The climb
    // changes only Link: the node stays in the child list where StartElement put it, and FDepth
    // stays as it was.
    element->Tag = FTags.Lookup(element->Name);
    while (element->Link && ImpliesEnd(element->Link->Tag, element->Tag)) element->Link = element->Link->Link;
  }

  void EndStartTag() {
    TXML* element = FCurrent;
    // A scratch element holds no content: FCurrent returns to its parent at once, so text and
    // children that follow go into that parent.
    if (element == FScratch) {
      element->Tag = FTags.Lookup(element->Name);
      FCurrent = element->Link;
      return;
    }
    NumberAndImplyEnds(element);
    // The single zero unit makes the picture count as a character when spaces are collapsed, so in
    // "a <img> b" both spaces survive. Text from the page cannot contain it, since the input ends
    // before a zero byte and references below 32 are not decoded.
    if (element->Tag == htImg) element->Text.assign(1, u'\0');
    // An empty element waits for no end tag; what follows goes to its Link. In "<p>a<hr>b" the hr
    // has already ended the p, so "b" goes to the element around the paragraph.
    if (IsHtmlEmptyElement(element->Tag)) FCurrent = element->Link;
  }

  // Handles "/>" for every tag, not just the empty elements, so "<div/>" is closed at once.
  void CloseEmpty() {
    TXML* element = FCurrent;
    if (element == FScratch) {
      FCurrent = element->Link;
      return;
    }
    NumberAndImplyEnds(element);
    FCurrent = element->Link;
  }

  void CloseByEndTag() {
    const int32_t tag = FTags.Lookup(FEndName);
    // Finds the nearest open element with this tag and closes it together with everything still
    // open inside: after "<b><i>x</b>y" the "y" belongs to the parent of b. An end tag that
    // matches no open element is ignored.
    for (TXML* n = FCurrent; n; n = n->Link)
      if (n->Tag == tag) {
        if (n->Link) FCurrent = n->Link;
        return;
      }
  }

  TUtf8Input FIn;
  THtmlTagTable& FTags;
  TState FState = stText;
  TXML* FRoot = nullptr;
  TXML* FCurrent = nullptr;
  TXML* FScratch = nullptr;
  // The nesting depth of each node in the tree, the root being 0. The scratch node is never
  // entered.
  std::unordered_map<const TXML*, int32_t> FDepth;
  // The node that the characters in FText belong to; nil when nothing is waiting.
  TXML* FTextNode = nullptr;
  std::u16string FText;
  std::u16string FValue;
  std::string FAttrName;
  std::string FEndName;
};

// ---- after the input: references, line breaks and spaces

void DecodeAndBreakLines(TXML* node, int preCount) {
  // preCount is passed by value, so it covers the descendants of a pre and not its siblings.
  if (node->Tag == htPre) ++preCount;
  if (!node->Text.empty()) {
    // Decoding waits until the tags are recognised, so "&lt;b&gt;" stays text and does not become
    // an element. It must happen once only, or "&amp;lt;" would turn into "<". A space from
    // "&#32;" is collapsed later, while "&nbsp;" gives U+00A0, which is not.
    std::u16string text = DecodeHtmlReferences(node->Text);
    if (preCount == 0 && text.find(u'\r') != std::u16string::npos) {
      std::u16string out;
      out.reserve(text.size());
      for (char16_t c : text) {
        if (c == u'\r') {
          while (!out.empty() && out.back() == u' ') out.pop_back();
          out.push_back(u'\r');
        } else if (c == u' ' && !out.empty() && out.back() == u'\r') {
          // spaces after a line break go
        } else {
          out.push_back(c);
        }
      }
      // A break with the spaces around it becomes one space: "a  \r  b" is first "a\rb", then "a
      // b". Breaks in a row leave several spaces, which TSpaceCollapser reduces. Text in a pre
      // keeps its 13 characters.
      std::replace(out.begin(), out.end(), u'\r', u' ');
      text = std::move(out);
    }
    node->Text = std::move(text);
  }
  for (int i = 0; i < node->Count(); ++i) DecodeAndBreakLines(node->Child(i), preCount);
}

// Treats the text between two block boundaries as one run, even when it is spread over several
// inline elements, so a space at the end of one element and one at the start of the next count as
// neighbours.
class TSpaceCollapser {
 public:
  void Run(TXML* root) {
    // Must come before Visit, since HasBlock throws for a node that was not marked.
    MarkBlocks(root);
    Visit(root);
  }

 private:
  // Whether the node or a descendant is a block element.
  bool MarkBlocks(TXML* node) {
    bool block = IsHtmlBlockElement(node->Tag);
    // The recursive call stands on the left of || so that it is made for each child; the other way
    // round, a block found early would leave later subtrees unmarked.
    for (int i = 0; i < node->Count(); ++i) block = MarkBlocks(node->Child(i)) || block;
    FHasBlock[node] = block;
    return block;
  }

  bool HasBlock(TXML* node) const { return FHasBlock.at(node); }

  void Visit(TXML* node) {
    if (node->Tag == htPre) return;
    std::vector<TXML*> leaves;
    for (int i = 0; i < node->Count(); ++i) {
      TXML* child = node->Child(i);
      // A child with a block anywhere inside ends the run collected so far and is visited on its
      // own. A purely inline child adds its leaves to the run instead.
      if (HasBlock(child)) {
        Collapse(leaves);
        leaves.clear();
        Visit(child);
      } else {
        CollectLeaves(child, leaves);
      }
    }
    Collapse(leaves);
  }

  static void CollectLeaves(TXML* node, std::vector<TXML*>& leaves) {
    // A br is collected although it has no text, because it makes the spaces on both sides of it
    // disappear.
    if (!node->Text.empty() || node->Tag == htBr) {
      leaves.push_back(node);
      return;
    }
    for (int i = 0; i < node->Count(); ++i) CollectLeaves(node->Child(i), leaves);
  }

  // Runs of spaces shrink to one; spaces at the edges of the run and next
  // to a line break go.
  static void Collapse(std::vector<TXML*>& leaves) {
    // The first character of the nearest later leaf with text, as the
    // leaves are before this run changes them (a line break or the end of
    // the run counts as a space).
    std::vector<char16_t> after(leaves.size(), u' ');
    // Starting from a space makes trailing spaces of the run go; the initial value of before does
    // the same for leading ones.
    char16_t next = u' ';
    for (size_t k = leaves.size(); k-- > 0;) {
      after[k] = next;
      if (leaves[k]->Tag == htBr) {
        next = u' ';
      } else if (!leaves[k]->Text.empty()) {
        next = leaves[k]->Text.front();
      }
    }
    char16_t before = u' ';
    for (size_t k = 0; k < leaves.size(); ++k) {
      std::u16string& t = leaves[k]->Text;
      if (leaves[k]->Tag == htBr && t.empty()) {
        before = u' ';
        continue;
      }
      if (t.empty()) continue;
      // From the last character to the first: a space goes when the
      // character before it or the one now after it is a space.
      std::u16string kept;
      kept.reserve(t.size());
      // For the leaves "a " and " b", the first loses its space because the next leaf begins with
      // one, and becomes "a". The second then sees "a" before its space and "b" after it and keeps
      // it, so exactly one space remains between the letters.
      char16_t following = after[k];
      for (size_t i = t.size(); i-- > 0;) {
        const char16_t c = t[i];
        const char16_t prev = i > 0 ? t[i - 1] : before;
        if (c == u' ' && (prev == u' ' || following == u' ')) continue;
        kept.push_back(c);
        following = c;
      }
      std::reverse(kept.begin(), kept.end());
      t = std::move(kept);
      // A leaf that lost all its characters leaves before as it was, so the next leaf is compared
      // with the last character really kept.
      if (!t.empty()) before = t.back();
    }
  }

  std::unordered_map<const TXML*, bool> FHasBlock;
};

}  // namespace

int32_t THtmlTagTable::Lookup(std::string_view name) {
  const std::string lower = LowerCaseAscii(name);
  const auto known =
      std::lower_bound(kTagNames.begin(), kTagNames.end(), lower,
                       [](const char* a, const std::string& b) { return std::strcmp(a, b.c_str()) < 0; });
  // lower_bound gives the first name that is not smaller, which may be a different one, so
  // equality is checked too.
  if (known != kTagNames.end() && lower == *known) return static_cast<int32_t>(known - kTagNames.begin());
  // Unknown names are numbered from HtmlKnownTagCount upwards in the order they are first seen. A
  // name seen before keeps its number, as try_emplace then changes nothing.
  const auto [it, added] = FAdded.try_emplace(lower, HtmlKnownTagCount + static_cast<int32_t>(FAdded.size()));
  return it->second;
}

std::string_view THtmlTagTable::KnownName(int32_t tag) {
  return tag >= 0 && tag < HtmlKnownTagCount ? std::string_view(kTagNames[tag]) : std::string_view();
}

bool IsHtmlEmptyElement(int32_t tag) {
  // EndStartTag closes these as soon as the start tag ends, so they never take content.
  return InTags(tag, {htArea, htBase, htBr, htCol, htEmbed, htHr, htImg, htInput, htLink, htMeta, htParam, htSource,
                      htTrack, htWbr});
}

bool IsHtmlParagraphCloser(int32_t tag) {
  return IsHeading(tag) ||
         InTags(tag, {htAddress,    htArticle, htAside,  htBlockquote, htDetails, htDiv, htDl,   htFieldset,
                      htFigcaption, htFigure,  htFooter, htForm,       htHeader,  htHr,  htMain, htNav,
                      htOl,         htP,       htPre,    htSection,    htTable,   htUl});
}

bool IsHtmlBlockElement(int32_t tag) {
  // Decides where runs of spaces are cut. It is wider than the set that closes a paragraph: li, td
  // and tr, for instance, count here but do not end an open p.
  return IsHeading(tag) ||
         InTags(tag, {htAddress, htArticle,  htAside,      htBlockquote, htBody,   htCanvas, htDd,      htDiv,   htDl,
                      htDt,      htFieldset, htFigcaption, htFigure,     htFooter, htForm,   htHeader,  htHr,    htLi,
                      htMain,    htNav,      htNoscript,   htOl,         htP,      htPre,    htSection, htTable, htTd,
                      htTfoot,   htTh,       htThead,      htTr,         htUl,     htVideo});
}

bool FindHtmlStart(std::string_view data, size_t& offset) {
  // The data counts as a zero-terminated string.
  if (const size_t zero = data.find('\0'); zero != std::string_view::npos) data = data.substr(0, zero);
  static constexpr std::string_view kKey = "StartHTML:";
  const size_t key = data.find(kKey);
  if (key == std::string_view::npos) return false;
  int64_t n = 0;
  bool digits = false;
  for (size_t i = key + kKey.size(); i < data.size() && data[i] >= '0' && data[i] <= '9'; ++i) {
    digits = true;
    // Capping at INT32_MAX in each step keeps a long row of digits from overflowing the 64-bit
    // value.
    n = std::min<int64_t>(n * 10 + (data[i] - '0'), INT32_MAX);
  }
  // Without a digit, as in "StartHTML:-1", the offset is set beyond any data shorter than
  // INT32_MAX, so the check below refuses it. On false the caller's offset is left unchanged.
  if (!digits) n = INT32_MAX;
  if (n >= static_cast<int64_t>(data.size())) return false;
  offset = static_cast<size_t>(n);
  return true;
}

namespace {

struct TNamedReference {
  std::string_view Name;
  char16_t Char;
};

// The named character references of HTML 4 (with "apos"), sorted by name;
// names are matched with their case.
constexpr TNamedReference NamedReferences[] = {
    {"AElig", 0x00C6},    {"Aacute", 0x00C1},  {"Acirc", 0x00C2},   {"Agrave", 0x00C0},  {"Alpha", 0x0391},
    {"Aring", 0x00C5},    {"Atilde", 0x00C3},  {"Auml", 0x00C4},    {"Beta", 0x0392},    {"Ccedil", 0x00C7},
    {"Chi", 0x03A7},      {"Dagger", 0x2021},  {"Delta", 0x0394},   {"ETH", 0x00D0},     {"Eacute", 0x00C9},
    {"Ecirc", 0x00CA},    {"Egrave", 0x00C8},  {"Epsilon", 0x0395}, {"Eta", 0x0397},     {"Euml", 0x00CB},
    {"Gamma", 0x0393},    {"Iacute", 0x00CD},  {"Icirc", 0x00CE},   {"Igrave", 0x00CC},  {"Iota", 0x0399},
    {"Iuml", 0x00CF},     {"Kappa", 0x039A},   {"Lambda", 0x039B},  {"Mu", 0x039C},      {"Ntilde", 0x00D1},
    {"Nu", 0x039D},       {"OElig", 0x0152},   {"Oacute", 0x00D3},  {"Ocirc", 0x00D4},   {"Ograve", 0x00D2},
    {"Omega", 0x03A9},    {"Omicron", 0x039F}, {"Oslash", 0x00D8},  {"Otilde", 0x00D5},  {"Ouml", 0x00D6},
    {"Phi", 0x03A6},      {"Pi", 0x03A0},      {"Prime", 0x2033},   {"Psi", 0x03A8},     {"Rho", 0x03A1},
    {"Scaron", 0x0160},   {"Sigma", 0x03A3},   {"THORN", 0x00DE},   {"Tau", 0x03A4},     {"Theta", 0x0398},
    {"Uacute", 0x00DA},   {"Ucirc", 0x00DB},   {"Ugrave", 0x00D9},  {"Upsilon", 0x03A5}, {"Uuml", 0x00DC},
    {"Xi", 0x039E},       {"Yacute", 0x00DD},  {"Yuml", 0x0178},    {"Zeta", 0x0396},    {"aacute", 0x00E1},
    {"acirc", 0x00E2},    {"acute", 0x00B4},   {"aelig", 0x00E6},   {"agrave", 0x00E0},  {"alefsym", 0x2135},
    {"alpha", 0x03B1},    {"amp", 0x0026},     {"and", 0x2227},     {"ang", 0x2220},     {"apos", 0x0027},
    {"aring", 0x00E5},    {"asymp", 0x2248},   {"atilde", 0x00E3},  {"auml", 0x00E4},    {"bdquo", 0x201E},
    {"beta", 0x03B2},     {"brvbar", 0x00A6},  {"bull", 0x2022},    {"cap", 0x2229},     {"ccedil", 0x00E7},
    {"cedil", 0x00B8},    {"cent", 0x00A2},    {"chi", 0x03C7},     {"circ", 0x02C6},    {"clubs", 0x2663},
    {"cong", 0x2245},     {"copy", 0x00A9},    {"crarr", 0x21B5},   {"cup", 0x222A},     {"curren", 0x00A4},
    {"dArr", 0x21D3},     {"dagger", 0x2020},  {"darr", 0x2193},    {"deg", 0x00B0},     {"delta", 0x03B4},
    {"diams", 0x2666},    {"divide", 0x00F7},  {"eacute", 0x00E9},  {"ecirc", 0x00EA},   {"egrave", 0x00E8},
    {"empty", 0x2205},    {"emsp", 0x2003},    {"ensp", 0x2002},    {"epsilon", 0x03B5}, {"equiv", 0x2261},
    {"eta", 0x03B7},      {"eth", 0x00F0},     {"euml", 0x00EB},    {"euro", 0x20AC},    {"exist", 0x2203},
    {"fnof", 0x0192},     {"forall", 0x2200},  {"frac12", 0x00BD},  {"frac14", 0x00BC},  {"frac34", 0x00BE},
    {"frasl", 0x2044},    {"gamma", 0x03B3},   {"ge", 0x2265},      {"gt", 0x003E},      {"hArr", 0x21D4},
    {"harr", 0x2194},     {"hearts", 0x2665},  {"hellip", 0x2026},  {"iacute", 0x00ED},  {"icirc", 0x00EE},
    {"iexcl", 0x00A1},    {"igrave", 0x00EC},  {"image", 0x2111},   {"infin", 0x221E},   {"int", 0x222B},
    {"iota", 0x03B9},     {"iquest", 0x00BF},  {"isin", 0x2208},    {"iuml", 0x00EF},    {"kappa", 0x03BA},
    {"lArr", 0x21D0},     {"lambda", 0x03BB},  {"lang", 0x2329},    {"laquo", 0x00AB},   {"larr", 0x2190},
    {"lceil", 0x2308},    {"ldquo", 0x201C},   {"le", 0x2264},      {"lfloor", 0x230A},  {"lowast", 0x2217},
    {"loz", 0x25CA},      {"lrm", 0x200E},     {"lsaquo", 0x2039},  {"lsquo", 0x2018},   {"lt", 0x003C},
    {"macr", 0x00AF},     {"mdash", 0x2014},   {"micro", 0x00B5},   {"middot", 0x00B7},  {"minus", 0x2212},
    {"mu", 0x03BC},       {"nabla", 0x2207},   {"nbsp", 0x00A0},    {"ndash", 0x2013},   {"ne", 0x2260},
    {"ni", 0x220B},       {"not", 0x00AC},     {"notin", 0x2209},   {"nsub", 0x2284},    {"ntilde", 0x00F1},
    {"nu", 0x03BD},       {"oacute", 0x00F3},  {"ocirc", 0x00F4},   {"oelig", 0x0153},   {"ograve", 0x00F2},
    {"oline", 0x203E},    {"omega", 0x03C9},   {"omicron", 0x03BF}, {"oplus", 0x2295},   {"or", 0x2228},
    {"ordf", 0x00AA},     {"ordm", 0x00BA},    {"oslash", 0x00F8},  {"otilde", 0x00F5},  {"otimes", 0x2297},
    {"ouml", 0x00F6},     {"para", 0x00B6},    {"part", 0x2202},    {"permil", 0x2030},  {"perp", 0x22A5},
    {"phi", 0x03C6},      {"pi", 0x03C0},      {"piv", 0x03D6},     {"plusmn", 0x00B1},  {"pound", 0x00A3},
    {"prime", 0x2032},    {"prod", 0x220F},    {"prop", 0x221D},    {"psi", 0x03C8},     {"quot", 0x0022},
    {"rArr", 0x21D2},     {"radic", 0x221A},   {"rang", 0x232A},    {"raquo", 0x00BB},   {"rarr", 0x2192},
    {"rceil", 0x2309},    {"rdquo", 0x201D},   {"real", 0x211C},    {"reg", 0x00AE},     {"rfloor", 0x230B},
    {"rho", 0x03C1},      {"rlm", 0x200F},     {"rsaquo", 0x203A},  {"rsquo", 0x2019},   {"sbquo", 0x201A},
    {"scaron", 0x0161},   {"sdot", 0x22C5},    {"sect", 0x00A7},    {"shy", 0x00AD},     {"sigma", 0x03C3},
    {"sigmaf", 0x03C2},   {"sim", 0x223C},     {"spades", 0x2660},  {"sub", 0x2282},     {"sube", 0x2286},
    {"sum", 0x2211},      {"sup", 0x2283},     {"sup1", 0x00B9},    {"sup2", 0x00B2},    {"sup3", 0x00B3},
    {"supe", 0x2287},     {"szlig", 0x00DF},   {"tau", 0x03C4},     {"there4", 0x2234},  {"theta", 0x03B8},
    {"thetasym", 0x03D1}, {"thinsp", 0x2009},  {"thorn", 0x00FE},   {"tilde", 0x02DC},   {"times", 0x00D7},
    {"trade", 0x2122},    {"uArr", 0x21D1},    {"uacute", 0x00FA},  {"uarr", 0x2191},    {"ucirc", 0x00FB},
    {"ugrave", 0x00F9},   {"uml", 0x00A8},     {"upsih", 0x03D2},   {"upsilon", 0x03C5}, {"uuml", 0x00FC},
    {"weierp", 0x2118},   {"xi", 0x03BE},      {"yacute", 0x00FD},  {"yen", 0x00A5},     {"yuml", 0x00FF},
    {"zeta", 0x03B6},     {"zwj", 0x200D},     {"zwnj", 0x200C},
};

// NamedReference searches by halves, so an entry out of place could make names impossible to find;
// this stops the build instead. Capitals sort before small letters.
static_assert(std::is_sorted(std::begin(NamedReferences), std::end(NamedReferences),
                             [](const TNamedReference& a, const TNamedReference& b) { return a.Name < b.Name; }));

int64_t NamedReference(std::string_view name) {
  const auto* end = std::end(NamedReferences);
  const auto* it = std::lower_bound(std::begin(NamedReferences), end, name,
                                    [](const TNamedReference& r, std::string_view n) { return r.Name < n; });
  return it != end && it->Name == name ? it->Char : -1;
}

}  // namespace

std::u16string DecodeHtmlReferences(std::u16string_view text) {
  if (text.find(u'&') == std::u16string_view::npos) return std::u16string(text);
  static constexpr size_t kMaxReference = 32;
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c != u'&') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Collect "#", letters and digits up to and including the first ";".
    size_t j = i + 1;
    bool ended = false;
    // At most 32 units after the "&" are examined, the ";" included, which bounds the work for
    // each "&" in text without references.
    while (j < text.size() && j - i <= kMaxReference) {
      const char16_t d = text[j];
      if (d == u';') {
        ended = true;
        ++j;
        break;
      }
      if (d != u'#' && !IsAsciiLetterOrDigit(d)) break;
      ++j;
    }
    // The body still includes the ";": for "&amp;" it is "amp;". The size check below therefore
    // rules out "&;".
    const std::u16string_view body = text.substr(i + 1, j - i - 1);
    int64_t value = -1;
    if (ended && body.size() > 1) {
      const std::u16string_view ref = body.substr(0, body.size() - 1);
      std::string ascii;
      for (char16_t d : ref) ascii.push_back(static_cast<char>(d));
      if (ascii.size() >= 2 && ascii[0] == '#' && (ascii[1] == 'x' || ascii[1] == 'X')) {
        value = ParseHex(std::string_view(ascii).substr(2));
        if (ascii.size() == 2 || value == INT32_MIN) value = -1;
      } else if (!ascii.empty() && ascii[0] == '#') {
        value = ascii.size() > 1 ? 0 : -1;
        for (size_t k = 1; k < ascii.size() && value >= 0; ++k) {
          if (ascii[k] < '0' || ascii[k] > '9') {
            value = -1;
          } else {
            // The cap lies just above the last Unicode code point, so a number of any length
            // cannot overflow and still fails the range check below. "&#8211;" runs through 8, 82,
            // 821 to 8211, which is U+2013.
            value = std::min<int64_t>(value * 10 + (ascii[k] - '0'), 0x110000);
          }
        }
      } else {
        value = NamedReference(ascii);
      }
      // A number of a C1 control code stands, as browsers read it, for the
      // character of the Windows Western code page there (pages written on
      // Windows name dashes and quotes so).
      if (value >= 0x80 && value < 0xA0 && kCp1252High[value - 0x80]) value = kCp1252High[value - 0x80];
    }
    // Only a value that is a single UTF-16 unit, neither a control code below 32 nor a surrogate,
    // replaces the reference. Otherwise just the "&" is copied and reading goes on right after it,
    // so the reference appears as it was written.
    if (value >= 32 && value <= 0xFFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
      out.push_back(static_cast<char16_t>(value));
      i = j;
    } else {
      out.push_back(u'&');
      ++i;
    }
  }
  return out;
}

TXML* BuildHtmlTree(std::string_view html, THtmlTagTable& tags) {
  TXML* root = TTreeBuilder(html, tags).Build();
  // Build has given up the tree by now, so an exception in the later passes must release it here.
  // On success the caller owns the root.
  try {
    DecodeAndBreakLines(root, 0);
    TSpaceCollapser().Run(root);
  } catch (...) {
    ReleaseXmlTree(root);
    throw;
  }
  return root;
}
