// The styles a table of contents uses (TOC Title and TOC 1 up to its
// levels): those the document lacks come from the chosen template, then
// from the default template of the document's format, and the rest are
// made from the built-in styles, all as one style-list change.
#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/contents/ContentsBuilder.h"
#include "document/editing/contents/TocTemplates.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "foundation/seams/SeamRegistry.h"
#include "platform/base/SysUtils.h"

namespace {

// Stands in until a source is registered and again when nil is set, so gTemplates can be used
// without a null check.
TTocTemplateSource gNoTemplates;
TTocTemplateSource* gTemplates = &gNoTemplates;
// Used as a stack: the document lent last is found first. The list holds plain pointers and owns
// none of the documents.
std::vector<TDoc*> gLent;

// Added once per level. If TOC 1 has indent 0, a TOC 2 made from it gets 240 and a TOC 3 gets 480.
constexpr int32_t kTocIndentStep = 240;

// Reads the indent through the whole chain of base styles, since a style may inherit it without
// setting it itself. An undefined value counts as 0.
int32_t EffectiveLeftIndent(const TStyle& style) {
  TParFormat format = GetDefaultParFormat();
  ApplyStyleChain(style, nullptr, &format, 0);
  const int32_t indent = ParFormatGetProp(format, ppLeftIndent);
  return indent == UndefinedProp ? 0 : indent;
}

// A template document for the generation: a lent one, else one the source
// reads; given back on leaving.
class TTemplateDoc {
 public:
  explicit TTemplateDoc(const std::string& path) {
    if (path.empty()) return;
    FDoc = FindLentTocTemplate(path);
    if (!FDoc) {
      FDoc = gTemplates->Load(path);
      // Ownership is noted only for a document that was loaded here; a lent one belongs to its
      // lender and must not be freed. The same source has to be registered at loading and at
      // freeing.
      FOwned = FDoc != nullptr;
    }
  }
  ~TTemplateDoc() {
    if (FOwned) gTemplates->Free(FDoc);
  }
  // Copying is ruled out because two holders of one loaded document would both free it.
  TTemplateDoc(const TTemplateDoc&) = delete;
  TTemplateDoc& operator=(const TTemplateDoc&) = delete;
  const TStyleList* Styles() const { return FDoc ? DocFormats(*FDoc).Styles : nullptr; }

 private:
  TDoc* FDoc = nullptr;
  bool FOwned = false;
};

}  // namespace

// The result includes what the style inherits. GenerateTOC reads it as a level counted from 0.
int32_t StyleOutlineLevel(const TStyle& style) {
  TParFormat f = GetDefaultParFormat();
  ApplyStyleChain(style, nullptr, &f, 0);
  return ParFormatGetProp(f, ppOutlineLevel);
}

void SetTocTemplateSource(TTocTemplateSource* source) { gTemplates = source ? source : &gNoTemplates; }
TTocTemplateSource* GetTocTemplateSource() { return gTemplates; }
KST_SEAM("TocTemplateSource", [] { return gTemplates == &gNoTemplates; });

TLentTocTemplate::TLentTocTemplate(TDoc* doc) : FDoc(doc) {
  if (FDoc) gLent.push_back(FDoc);
}

// Removes one entry, the latest for this document, so nested loans of the same document end one at
// a time. A nil document was not entered, so nothing is found for it. The expression with base()
// turns the reverse iterator into a forward one to the same element.
TLentTocTemplate::~TLentTocTemplate() {
  const auto at = std::find(gLent.rbegin(), gLent.rend(), FDoc);
  if (at != gLent.rend()) gLent.erase(std::next(at).base());
}

TDoc* FindLentTocTemplate(const std::string& path) {
  for (auto it = gLent.rbegin(); it != gLent.rend(); ++it)
    if (DocFiles(**it).FilePath == path) return *it;
  return nullptr;
}

// Works on a copy of the style list and fills its gaps from one source after another. The document
// changes in the single step at the end, or not at all when nothing was missing.
void PrepareTocStyles(TDoc& doc, const std::u16string& templ, bool defaultTemplate, int32_t levels) {
  if (!DocFormats(doc).Styles) return;
  levels = std::clamp<int32_t>(levels, 1, 9);
  std::vector<int32_t> wanted{bsTocTitle};
  for (int32_t n = 0; n < levels; ++n) wanted.push_back(bsToc1 + n);

  auto* copy = new TStyleList(&doc);
  copy->Assign(*DocFormats(doc).Styles);
  std::vector<std::u16string> changed;
  // Looks in the copy, not in the document, so each source is asked just for what the sources
  // before it did not supply.
  auto missing = [&] {
    std::vector<int32_t> ids;
    for (const int32_t id : wanted)
      if (copy->FindByBuiltInId(id) < 0) ids.push_back(id);
    return ids;
  };

  // From the templates: the chosen one first, then the default one.
  std::vector<std::string> paths;
  if (!templ.empty()) paths.push_back(gTemplates->TemplatePath(Utf16ToUtf8(templ)));
  if (defaultTemplate) paths.push_back(gTemplates->DefaultTemplatePath(DocFiles(doc).Format));
  for (const std::string& path : paths) {
    const std::vector<int32_t> ids = missing();
    if (ids.empty()) break;
    // The template is held for one turn of the loop, so everything taken from its style list has
    // to be in the copy before the turn ends. An empty path gives no styles and the next source is
    // tried.
    const TTemplateDoc source(path);
    if (!source.Styles()) continue;
    TImportStylesInfo import;
    import.Source = source.Styles();
    for (const int32_t id : ids)
      if (const int32_t index = source.Styles()->FindByBuiltInId(id); index >= 0) import.Queue.push_back(index);
    if (import.Queue.empty()) continue;
    (void)copy->ImportStyles(import, nullptr, false);
    for (const int32_t index : import.Imported) {
      TStyle& style = *copy->Style(index);
      // A list of the template's stays behind.
      const int32_t list = ParFormatGetProp(style.ParFormat, ppList);
      // A list handle refers to a definition of a particular document. If it is not among this
      // document's lists, list and level are both cleared, so that the style does not point into
      // the template.
      if (list != UndefinedProp && list != 0) {
        const TAutoList* own = TAutoList::FromHandle(static_cast<uint32_t>(list));
        if (!own || DocLists(doc).IndexOfAutoList(own) < 0) {
          ParFormatClearProp(style.ParFormat, ppList);
          ParFormatClearProp(style.ParFormat, ppListLevel);
        }
      }
      changed.push_back(style.InternalName);
    }
  }

  // The rest from the built-in styles.
  const TStyleList& defaults = *GetStyleManager().DefaultList;
  // The ids run from TOC Title through TOC 1 upwards, so a level made in one turn can serve as the
  // model for the next.
  for (const int32_t id : missing()) {
    const int32_t builtIn = defaults.FindByBuiltInId(id);
    if (builtIn < 0) continue;
    const TStyle& model = *defaults.Style(builtIn);
    const int32_t normal = copy->FindByBuiltInId(bsNormal);
    const int32_t previous = id > bsToc1 && id <= bsToc9 ? copy->FindByBuiltInId(id - 1) : -1;
    TStyle* style = nullptr;
    int32_t indent = 0;
    if (previous >= 0) {
      // Like the level above, one step further in.
      const TStyle& above = *copy->Style(previous);
      style = copy->NewStyle(&above);
      indent = EffectiveLeftIndent(above) + kTocIndentStep;
    } else if (id == bsTocTitle) {
      style = copy->NewStyle();
      style->CharFormat = model.CharFormat;
      style->ParFormat = model.ParFormat;
      style->BasedOn = normal;  // NoStyle when there is no Normal
    } else {
      style = copy->NewStyle();
      style->BasedOn = normal;  // NoStyle when there is no Normal
      // Reached for TOC 1 and for a level whose upper neighbour does not exist. TOC 3 without a
      // TOC 2 gets 480 more than Normal's indent.
      indent = (id - bsToc1) * kTocIndentStep + (normal >= 0 ? EffectiveLeftIndent(*copy->Style(normal)) : 0);
    }
    style->BuiltInId = model.BuiltInId;
    style->InternalName = model.InternalName;
    style->DisplayName = model.DisplayName;
    // A style copied from the level above may carry that level's shortcut, and two styles must not
    // share one.
    style->Shortcut = 0;
    const int32_t index = copy->Append(style);
    // A copy of a level that was followed by itself would be followed by that upper level, so it
    // is pointed at itself instead. A different following style chosen for the level above is
    // kept.
    if (previous < 0 || style->Next == previous) style->Next = index;
    if (id != bsTocTitle) ParFormatSetProp(style->ParFormat, ppLeftIndent, indent);
    changed.push_back(style->InternalName);
  }

  if (changed.empty()) {
    // The copy has not been handed to a change yet, so it is released here, and the document gets
    // no undo entry for an empty change.
    delete copy;
    return;
  }
  GetStyleManager().LocalizeStyleNames(*copy);
  auto* info = new TFormatStyleListInfo(copy);
  info->Names = changed;
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocFormats(doc).ApplyStyleListChanges(nullptr, nullptr, info);
}
