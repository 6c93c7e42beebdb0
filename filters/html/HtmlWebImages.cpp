// The image-name list of a Save As Web Page: every picture of the page named
// before the writer runs, in text order, so that a page keeps the same
// names from save to save.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "document/model/doc/Document.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlWriter.h"
#include "filters/html/internal/HtmlWriteState.h"
#include "foundation/TextIds.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"

namespace {

const THtmlPageSetup* g_setup = nullptr;

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class TNamer {
 public:
  TNamer(const std::string& pageFolder, THtmlPageSetup& setup) : FFolder(pageFolder), FSetup(setup) {}

  int32_t Next(const std::string& extension) {
    for (;;) {
      char number[16];
      std::snprintf(number, sizeof number, "%.6d", FCounter++);
      const std::string name =
          FSetup.ImagesFolder + Format(Txt(txtSavedPictureNamePattern), {std::string(number), extension});
      if (FileExists(FFolder + name)) continue;
      FSetup.Names.push_back(name);
      return static_cast<int32_t>(FSetup.Names.size()) - 1;
    }
  }

  void Shape(TShape* shape) {
    if (!shape || shape->IsHorizontalRule() || !shape->Picture) return;
    if (FSetup.ShapeNames.count(shape)) return;
    FSetup.ShapeNames[shape] = Next(shape->Picture->Kind == gkJpeg ? ".jpg" : ".png");
  }

  void Items(const TMemory& text) {
    const uint8_t* p = text.Data();
    const uint8_t* e = p + text.Length();
    for (; p < e; p += ItemSizeAt(p))
      if (IsCodeAt(p) && CodeAt(p) == icShape) Shape(TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(p))));
  }

 private:
  const std::string& FFolder;
  THtmlPageSetup& FSetup;
  int32_t FCounter = 1;
};

}  // namespace

const THtmlPageSetup* CurrentHtmlPageSetup() { return g_setup; }

void SetHtmlPageSetup(const THtmlPageSetup* setup) { g_setup = setup; }

void AssignWebImageNames(TDoc& doc, const std::string& pageFolder, const std::string& backgroundPicture,
                         THtmlPageSetup& setup) {
  setup.Names.clear();
  setup.ShapeNames.clear();
  setup.BackgroundName = -1;
  TNamer namer(pageFolder, setup);
  if (!backgroundPicture.empty() && FileExists(backgroundPicture)) {
    std::string extension;
    const size_t dot = backgroundPicture.rfind('.');
    const size_t slash = backgroundPicture.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      extension = backgroundPicture.substr(dot);
    for (size_t i = 1; i < extension.size(); ++i)
      if (!std::isalnum(static_cast<unsigned char>(extension[i]))) extension[i] = '_';
    if (extension.size() < 2 || extension.size() > 6) extension = ".img";
    setup.BackgroundName = namer.Next(extension);
  }
  const int32_t last = std::min(doc.ParCount() - 1, doc.GetStoryEnd(stEndnotes));
  for (int32_t i = doc.StoryStart(stMain); i <= last; ++i) {
    TPar* par = doc.GetPar(i);
    if (!par) continue;
    if (par->ListLabel && par->ListLabel->Text) namer.Items(*par->ListLabel->Text);
    if (par->FloatingShapes)
      for (int k = 0; k < par->FloatingShapes->Count(); ++k)
        namer.Shape(TShape::FromHandle(static_cast<uint32_t>(par->FloatingShapes->IntItem(k))));
    if (par->Text) namer.Items(*par->Text);
  }
}

bool IsWebImageName(const std::string& fileName) {
  const std::string probe = Format(Txt(txtSavedPictureNamePattern), {std::string("000000"), std::string(".x")});
  const size_t stem = probe.find("000000");
  if (stem == std::string::npos || fileName.size() < stem + 8) return false;
  if (fileName.compare(0, stem, probe, 0, stem) != 0) return false;
  for (size_t i = stem; i < stem + 6; ++i)
    if (!std::isdigit(static_cast<unsigned char>(fileName[i]))) return false;
  if (fileName[stem + 6] != '.' || fileName.size() > stem + 13) return false;
  for (size_t i = stem + 7; i < fileName.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(fileName[i])) && fileName[i] != '_') return false;
  return true;
}
