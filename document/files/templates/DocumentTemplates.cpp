/*
 * Turns template names into paths, writes the built-in templates to disk, and lists, picks, loads
 * and changes template documents. TemplatePath resolves a name; LoadTemplateDocument then tries an
 * open document, the file, the built-in text and at last an empty document, in that order. What it
 * returns may belong to the dispatcher, so a load is paired with FreeTemplateDocument, which tells
 * the two cases apart. Table of contents code reaches the same routines through the source that
 * RegisterTocTemplateSource sets.
 */
#include "document/files/templates/DocumentTemplates.h"

#include <algorithm>
#include <filesystem>

#include "document/editing/contents/TocTemplates.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// The two built-in templates; "%" in the first stands for the font.
constexpr const char* kNormalTemplate =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0\\fprq0 %;}}{\\stylesheet{\\s0\\snext0\\f0\\fs22\\nowidctlpar"
    "\\widctlpar Normal;}{\\s1\\sbasedon0\\snext0\\fs28\\b\\kerning28\\keepn\\sb240\\sa60 Heading 1;}{\\s2\\sbasedon0"
    "\\snext0\\fs24\\b\\i\\keepn\\sb240\\sa60 Heading 2;}{\\s3\\sbasedon0\\snext0\\fs22\\b\\keepn\\sb240\\sa60 Heading "
    "3;}}\\margl1440\\margr1440\\endnhere\\widowctrl\\plain\\pard\\f0\\fs22\\par}";
constexpr const char* kPlainTemplate =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\stylesheet{\\s0\\f0\\fs22\\nowidctlpar Normal;}}\\margl1440"
    "\\margr1440\\endnhere\\nowidowctrl\\f0\\fs22\\par}";

// Looks for the last dot in the file name alone, so a dot in a folder name does not count.
// "a.v2.rtf" gives ".rtf" with its dot; a name without a dot gives an empty string.
std::string ExtensionOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Fills the document from a memory block of RTF.
bool LoadRtfText(TDoc& doc, const std::string& text, const std::string& name) {
  // The options get the address and size of the text, not a string, so the caller's text has to
  // stay alive until LoadDocument returns.
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, text.data(), static_cast<int32_t>(text.size()), name);
  try {
    return DocFiles(doc).LoadDocument(options);
  } catch (const std::exception&) {
    // A reading error that throws becomes the same false as a plain failure, which leaves callers
    // one case to handle.
    return false;
  }
}

}  // namespace

std::string GetTemplatesFolder() {
  // The outer call ends the folder with a separator. Callers append file names straight to it, and
  // IsInTemplatesFolder relies on it to tell the folder from a neighbour whose name merely begins
  // the same.
  return IncludeTrailingBackslash(IncludeTrailingBackslash(GetProgramFolder(4)) + Txt(txtTemplatesFolderName));
}

bool EnsureTemplatesFolder() {
  const std::string folder = GetTemplatesFolder();
  if (DirectoryExists(folder)) return true;
  return CreateDirectoryPath(folder) && DirectoryExists(folder);
}

std::string LoadBuiltInTemplate(const std::string& name) {
  std::string text;
  if (name == "NORMAL")
    text = kNormalTemplate;
  else if (name == "PLAIN")
    text = kPlainTemplate;
  else
    return text;
  // The plain template has no "%" and passes unchanged, with its own font written in.
  const size_t percent = text.find('%');
  if (percent != std::string::npos) text.replace(percent, 1, "Arial");
  return text;
}

void WriteBuiltInTemplate(int index, const std::string& fileName) {
  const std::string path = GetTemplatesFolder() + fileName;
  // A file that exists is left alone, so a user's changes to a default template survive the next
  // start.
  if (FileExists(path)) return;
  try {
    SaveStringToFile(path, LoadBuiltInTemplate(index == tplPlain ? "PLAIN" : "NORMAL"));
  } catch (const std::exception&) {
    // A template that cannot be written is made again at the next start.
  }
}

void EnsureDefaultTemplates() {
  // The switch is tested first: with it set, not even the folder is created.
  if (HasSwitch(swDontSaveSettings) || !EnsureTemplatesFolder()) return;
  WriteBuiltInTemplate(tplNormal, Txt(txtNormalTemplateFile));
  WriteBuiltInTemplate(tplPlain, Txt(txtPlainTemplateFile));
  // This third file gets the normal text, but IsBuiltInTemplatePath does not know its name. If it
  // is missing, LoadTemplateDocument therefore reports it before falling back.
  WriteBuiltInTemplate(tplNormal, Txt(txtVedovoRudaTemplateFile));
}

int32_t DefaultDocumentFormat() {
  const int32_t format = LiveOptions().DefDocTemplates.DefDocFmt;
  return IsWritableDocFormat(format) ? format : dfRtf;
}

// Slot 0 serves RTF and any format without a case of its own. An empty entry falls back to a
// built-in file: the plain one for slot 4, the normal one for the rest.
std::string GetDefaultTemplateName(int32_t format) {
  int slot = 0;
  switch (format) {
    case dfDoc: slot = 1; break;
    case dfDocx: slot = 2; break;
    case dfEncrypted: slot = 3; break;
    case dfPlainText: slot = 4; break;
    default: break;
  }
  const std::u16string& name = LiveOptions().DefDocTemplates.Templates[slot];
  if (name.empty()) return slot == 4 ? Txt(txtPlainTemplateFile) : Txt(txtNormalTemplateFile);
  return Utf16ToUtf8(name);
}

std::string TemplatePath(const std::string& name) {
  if (name.empty()) return GetTemplatesFolder() + Txt(txtNormalTemplateFile);
  // A full path comes back unchanged, so resolving twice does no harm: ChangeDefaultTemplate
  // passes a resolved path to LoadTemplateDocument, which resolves it again.
  if (name.front() == '/') return name;
  return GetTemplatesFolder() + name;
}

// Compares the whole path, folder included, while LoadBuiltInTemplateDocument goes by the file
// name alone.
bool IsBuiltInTemplatePath(const std::string& path) {
  const std::string folder = GetTemplatesFolder();
  return path == folder + Txt(txtNormalTemplateFile) || path == folder + Txt(txtPlainTemplateFile);
}

bool IsInTemplatesFolder(const std::string& path) {
  const std::string folder = GetTemplatesFolder();
  // The path must be longer than the folder, so the folder itself is not inside; files in
  // subfolders are.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// Cuts by length without comparing the beginning, so the path has to pass IsInTemplatesFolder
// first, as in ChooseDocumentTemplate.
std::string GetTemplateRelativeName(const std::string& path) {
  const size_t length = GetTemplatesFolder().size();
  return path.size() > length ? path.substr(length) : std::string();
}

bool LoadBuiltInTemplateDocument(const std::string& path, TDoc& doc) {
  const std::string name = FileNameOf(path);
  std::string text;
  if (SameText(name, Txt(txtNormalTemplateFile)))
    text = LoadBuiltInTemplate("NORMAL");
  else if (SameText(name, Txt(txtPlainTemplateFile)))
    text = LoadBuiltInTemplate("PLAIN");
  else
    return false;
  const bool read = LoadRtfText(doc, text, path);
  // The path is set after a failed read too. LoadTemplateDocument then replaces the document, so
  // half-read content does not get out.
  DocFiles(doc).FilePath = path;
  return read;
}

TDoc* LoadTemplateDocument(const std::string& name) {
  const TDocDispFlagsScope loading(ddfLoadingTemplate);
  std::string path = TemplatePath(name);
  // An open document is returned as it stands, unsaved changes included.
  if (TDoc* open = GetDocDispatcher().FindOpenDocument(path, false)) return open;
  TDocPtr doc;
  const bool exists = FileExists(path);
  if (exists) {
    doc.reset(NewHeadlessDoc());
    // The mode and the sharing setting come before LoadDocument so that they already hold while
    // the file is read.
    DocCore(*doc).SetMode(mfTemplateDoc, true);
    DocFiles(*doc).NoSharingQuestion = true;
    TDocOpeningOptions options;
    options.FileName = path;
    bool read = false;
    try {
      read = DocFiles(*doc).LoadDocument(options);
    } catch (const std::exception&) {
      read = false;
    }
    // Dropping the document sends an unreadable file down the same fallback as a missing one. The
    // message below is for missing files that have no built-in text.
    if (!read) doc.reset();
  } else if (!IsBuiltInTemplatePath(path)) {
    ShowMessageBoxFmt(Txt(txtCannotOpenFile), path, mkError, mbOK);
  }
  if (!doc) {
    doc.reset(NewHeadlessDoc());
    // A missing "Letter.rtf" ends up as the normal template under the normal template's path, so
    // the document does not pose as the file that was asked for.
    if (!IsBuiltInTemplatePath(path)) path = GetTemplatesFolder() + Txt(txtNormalTemplateFile);
    if (!LoadBuiltInTemplateDocument(path, *doc)) {
      // In the worst case the template is an empty document.
      doc.reset(NewHeadlessDoc());
      DocFiles(*doc).InitNewDocument();
      DocFiles(*doc).FilePath = path;
    }
  }
  return doc.release();
}

void FreeTemplateDocument(TDoc* doc) {
  // Null is accepted. The dispatcher is asked at the moment of freeing, so a document it holds by
  // then is left to it.
  if (doc && !GetDocDispatcher().IsOpen(doc)) TDocDeleter{}(doc);
}

namespace {

class TFileTocTemplates : public TTocTemplateSource {
 public:
  // The "::" is needed: without it the name would find this method and call itself without end.
  std::string TemplatePath(const std::string& name) override { return ::TemplatePath(name); }
  std::string DefaultTemplatePath(int32_t format) override { return ::TemplatePath(GetDefaultTemplateName(format)); }
  // A template that has gone is no template (the table takes the other
  // styles); the built-in ones need no file.
  TDoc* Load(const std::string& path) override {
    // Tested before loading because LoadTemplateDocument would show a message and return the
    // normal template's styles instead.
    if (!FileExists(path) && !IsBuiltInTemplatePath(path)) return nullptr;
    return LoadTemplateDocument(path);
  }
  void Free(TDoc* doc) override { FreeTemplateDocument(doc); }
};

}  // namespace

void RegisterTocTemplateSource() {
  // Static because the address is handed out and used long after this function returns.
  static TFileTocTemplates source;
  SetTocTemplateSource(&source);
}

std::vector<std::string> ListTemplateFiles() {
  const std::string folder = GetTemplatesFolder();
  std::vector<std::string> files;
  static const char* const kExtensions[] = {".rtf", ".doc", ".docx", ".cod", ".wri", ".txt"};
  for (const char* extension : kExtensions) {
    TStringList list;
    if (DirectoryExists(folder)) ListFiles(folder, MakeFileMask(folder, extension), list);
    for (int i = 0; i < list.Count(); ++i) {
      const std::string& path = list[i];
      // The exact comparison assigns a file to one pass: "a.docx" is taken for ".docx" and refused
      // for ".doc", whatever the mask lets through.
      if (!path.empty() && path.back() != '/' && ExtensionOf(path) == extension) files.push_back(path);
    }
  }
  // The built-in paths are offered even without a file, since LoadTemplateDocument can fill them
  // from the built-in text. The search prevents a second entry when the file exists.
  for (const std::string& path : {folder + Txt(txtNormalTemplateFile), folder + Txt(txtPlainTemplateFile)})
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ListTemplatesAndOpenDocuments() {
  std::vector<std::string> list = ListTemplateFiles();
  // Appended after sorting, so the combined list is not sorted, and a template that is open can
  // appear twice.
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) list.push_back(DocFiles(*doc).FilePath);
  return list;
}

bool ChooseDocumentTemplate(std::string& name) {
  if (!EnsureTemplatesFolder()) {
    ShowFileAccessError(Utf8ToUtf16(GetTemplatesFolder()), 2);
    return false;
  }
  const std::string folder = GetTemplatesFolder();
  TOpenDialog dialog(nullptr);
  dialog.Title = Txt(txtChooseDocumentTemplate);
  dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
  // Asks again until the user picks a file inside the folder or cancels.
  for (;;) {
    dialog.FileName.clear();
    dialog.InitialDir.clear();
    if (!name.empty() && FileExists(folder + name)) {
      dialog.FileName = Utf8ToUtf16(folder + name);
    } else {
      // A name without a file is cleared, and stays cleared for the caller if the user then
      // cancels.
      name.clear();
      dialog.InitialDir = Utf8ToUtf16(folder);
    }
    dialog.FolderSlot = -1;
    if (!dialog.Execute()) return false;
    const std::string chosen = CanonicalPath(Utf16ToUtf8(dialog.FileName));
    if (IsInTemplatesFolder(chosen)) {
      name = GetTemplateRelativeName(chosen);
      return true;
    }
    InfoMsgFmt(Txt(txtTemplatesFolderOnly), folder);
  }
}

void ChangeDefaultTemplate(const std::string& question, void (*apply)(void* context, TDoc& doc), void* context) {
  const std::string path = TemplatePath(GetDefaultTemplateName(DefaultDocumentFormat()));
  if (ShowMessageBoxFmt(Txt(txtChangeDefaultTemplate), {question, FileNameOf(path)}, mkConfirm, mbYesNo) != idYes)
    return;
  TDoc* doc = LoadTemplateDocument(path);
  // Noted before apply runs, so what apply does cannot change whether the template gets saved.
  const bool open = GetDocDispatcher().IsOpen(doc);
  try {
    apply(context, *doc);
    if (!open) {
      // The template is written in its own format to its own file.
      DocFiles(*doc).FilePath = path;
      (void)DocFiles(*doc).SaveCopyToPath(path, 0);
    }
  } catch (...) {
    // When apply throws, saving has not begun and the file keeps its old content; the document is
    // freed and the exception goes on to the caller.
    FreeTemplateDocument(doc);
    throw;
  }
  FreeTemplateDocument(doc);
}
