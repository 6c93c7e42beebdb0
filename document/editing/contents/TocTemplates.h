// The template documents a table of contents takes its styles from: the
// files layer reads them (registered at start-up; until then none is read
// and the built-in styles serve), and a dialog that holds some loaded lends
// them for a generation so that they are not read again.
#pragma once
#include <cstdint>
#include <string>

class TDoc;

class TTocTemplateSource {
 public:
  virtual ~TTocTemplateSource() = default;
  // The full path of a template name (relative names lie in the templates
  // folder); empty when unknown.
  virtual std::string TemplatePath(const std::string& name) { return name; }
  // The full path of the default template of a document format; empty when
  // unknown.
  virtual std::string DefaultTemplatePath(int32_t /*format*/) { return {}; }
  // The document of a template path, nil when there is none; give it back
  // with Free.
  virtual TDoc* Load(const std::string& /*path*/) { return nullptr; }
  virtual void Free(TDoc* /*doc*/) {}
};

// nil puts back the source that reads nothing.
void SetTocTemplateSource(TTocTemplateSource* source);
TTocTemplateSource* GetTocTemplateSource();

// For its lifetime, the document stands for the template of its path in
// every generation (it is neither read nor freed by them).
class TLentTocTemplate {
 public:
  explicit TLentTocTemplate(TDoc* doc);
  ~TLentTocTemplate();
  TLentTocTemplate(const TLentTocTemplate&) = delete;
  TLentTocTemplate& operator=(const TLentTocTemplate&) = delete;

 private:
  TDoc* FDoc;
};
// The lent document of a path, nil when none.
TDoc* FindLentTocTemplate(const std::string& path);

// The styles of a table of contents of that many levels (TOC Title, TOC 1
// to TOC levels) that the document lacks: from the template (a name, empty
// for none), then from the default template of the document's format (when
// asked), then made from the built-in styles; one style-list change.
void PrepareTocStyles(TDoc& doc, const std::u16string& templ, bool defaultTemplate, int32_t levels);
