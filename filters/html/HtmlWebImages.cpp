// The image-name list of a Save As Web Page: every picture of the page named
// before the writer runs, in text order, so that a page keeps the same
// names from save to save.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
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

// Borrowed pointer, null until SetHtmlPageSetup is called; the setup has to outlive its use here.
THtmlPageSetup* g_setup = nullptr;

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  return ::lstat(path.c_str(), &st) == 0;
}

class TNamer {
 public:
  TNamer(const std::string& pageFolder, THtmlPageSetup& setup) : FFolder(pageFolder), FSetup(setup) {}

  void Shape(TShape* shape) {
    if (!shape || shape->IsHorizontalRule() || !shape->Picture) return;
    // A shape met again keeps its first name. The map holds an index into Names, or -1 when no
    // free name was found.
    if (FSetup.ShapeNames.count(shape)) return;
    FSetup.ShapeNames[shape] = NextWebImageName(FSetup, FFolder, WebImageExtension(*shape));
  }

  void Items(const TMemory& text) {
    const uint8_t* p = text.Data();
    const uint8_t* e = p + text.Length();
    for (; p < e; p += ItemSizeAt(p))
      if (IsCodeAt(p) && CodeAt(p) == icShape) Shape(TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(p))));
  }

 private:
  // Borrowed, so a namer must not outlive the folder string and setup it was made with.
  const std::string& FFolder;
  THtmlPageSetup& FSetup;
};

}  // namespace

THtmlPageSetup* CurrentHtmlPageSetup() { return g_setup; }

void SetHtmlPageSetup(THtmlPageSetup* setup) { g_setup = setup; }

// Returns an index into setup.Names. NextNumber moves on even past a taken name: with 7 next and
// 000007 on disk the picture gets 000008, and the following search starts at 9.
int32_t NextWebImageName(THtmlPageSetup& setup, const std::string& pageFolder, const std::string& extension) {
  // A negative tick adds nothing. Otherwise it goes in front of the number, cut to 31 bits: tick 5
  // and number 1 give 5000001.
  const std::string tick = setup.ClipTick >= 0 ? std::to_string(setup.ClipTick & 0x7FFFFFFF) : std::string();
  // A folder that holds every number tried gives no name (the picture is
  // left out) rather than searching on.
  for (int tries = 0; tries < 100000; ++tries) {
    char number[16];
    std::snprintf(number, sizeof number, "%.6d", setup.NextNumber++);
    const std::string name = setup.ImagesFolder + Format(Txt(txtSavedPictureNamePattern), {tick + number, extension});
    if (FileExists(pageFolder + name)) continue;
    setup.Names.push_back(name);
    return static_cast<int32_t>(setup.Names.size()) - 1;
  }
  return -1;
}

std::string WebImageExtension(const TShape& shape) {
  if (!shape.Picture) return ".png";
  if (shape.Picture->Kind == gkJpeg) return ".jpg";
  if (shape.Picture->Kind == gkSvg) return ".svg";
  return ".png";
}

void AssignWebImageNames(TDoc& doc, const std::string& pageFolder, const std::string& backgroundPicture,
                         THtmlPageSetup& setup) {
  setup.Names.clear();
  setup.ShapeNames.clear();
  setup.BackgroundName = -1;
  setup.NextNumber = 1;
  TNamer namer(pageFolder, setup);
  // The background comes first and so takes the lowest free number.
  if (!backgroundPicture.empty() && FileExists(backgroundPicture)) {
    std::string extension;
    const size_t dot = backgroundPicture.rfind('.');
    const size_t slash = backgroundPicture.rfind('/');
    // A dot before the last slash belongs to a folder: /a.b/pic has no extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      extension = backgroundPicture.substr(dot);
    for (size_t i = 1; i < extension.size(); ++i)
      if (!std::isalnum(static_cast<unsigned char>(extension[i]))) extension[i] = '_';
    // The dot plus one to five characters is kept; an empty or longer extension, such as .backup,
    // becomes .img.
    if (extension.size() < 2 || extension.size() > 6) extension = ".img";
    setup.BackgroundName = NextWebImageName(setup, pageFolder, extension);
  }
  const int32_t last = std::min(DocCore(doc).ParCount() - 1, DocCore(doc).GetStoryEnd(stEndnotes));
  for (int32_t i = DocCore(doc).StoryStart(stMain); i <= last; ++i) {
    TPar* par = DocCore(doc).GetPar(i);
    if (!par) continue;
    // Label, floating shapes, then text: this order fixes the numbers, so changing it renames
    // pictures on the next save.
    if (par->ListLabel && par->ListLabel->Text) namer.Items(*par->ListLabel->Text);
    if (par->FloatingShapes)
      for (int k = 0; k < par->FloatingShapes->Count(); ++k)
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(par->FloatingShapes->IntItem(k)));
            shape && shape->IsFloating())
          namer.Shape(shape);
    if (par->Text) namer.Items(*par->Text);
  }
}

std::string WebImagesFolderOf(const std::string& page) {
  std::string name = page.substr(page.rfind('/') == std::string::npos ? 0 : page.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  // A leading dot is part of the name, so .html stays whole while page.html becomes page.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  std::string folder = Format(Txt(txtWebImagesFolder), {name});
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool IsWebImageName(const std::string& fileName) {
  // Formatting the pattern with a known number shows where the digits stand, whatever the
  // localized text around them.
  const std::string probe = Format(Txt(txtSavedPictureNamePattern), {std::string("000000"), std::string(".x")});
  const size_t stem = probe.find("000000");
  // Shortest match: six digits, the dot and one extension character, 8 after the stem.
  if (stem == std::string::npos || fileName.size() < stem + 8) return false;
  if (fileName.compare(0, stem, probe, 0, stem) != 0) return false;
  for (size_t i = stem; i < stem + 6; ++i)
    if (!std::isdigit(static_cast<unsigned char>(fileName[i]))) return false;
  // At most six extension characters (6 + 1 + 6 = 13). A name with a tick fails here, as
  // 5000001.png has a digit where the dot is expected.
  if (fileName[stem + 6] != '.' || fileName.size() > stem + 13) return false;
  for (size_t i = stem + 7; i < fileName.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(fileName[i])) && fileName[i] != '_') return false;
  return true;
}
