// Document templates: the templates folder in the user data folder, the
// two built-in templates written there when missing, the default template
// of each document format and template documents read without a window.
#pragma once
#include <memory>
#include <string>
#include <vector>

class TDoc;
struct TDocOpeningOptions;

// The built-in templates, by resource index.
constexpr int tplNormal = 0, tplPlain = 1;

// The templates folder with its trailing "/".
std::string GetTemplatesFolder();
// Creates the folder when missing; true when it exists afterwards.
bool EnsureTemplatesFolder();

// The text of a built-in template ("NORMAL", "PLAIN") with its first "%"
// replaced by "Arial"; empty for any other name.
std::string LoadBuiltInTemplate(const std::string& name);
// Writes the built-in template of the index to the file name in the
// templates folder unless a file is there already.
void WriteBuiltInTemplate(int index, const std::string& fileName);
// Writes the missing "Normal.rtf", "Plain.rtf" and "Vedovo Ruda.rtf"
// (nothing with the switch "dss" or when the folder cannot be made).
void EnsureDefaultTemplates();

// The default template name of a format, as stored (normally relative).
std::string GetDefaultTemplateName(int32_t format);
// The default document format ("DefDocFmt"; RTF when not writable).
int32_t DefaultDocumentFormat();

// The full path of a template name: an empty name is "Normal.rtf", a
// relative one lies in the templates folder.
std::string TemplatePath(const std::string& name);
// A document holding the template (never nil): the open document of that
// path (owned by the dispatcher), else a new headless document the caller
// owns, filled from the file or, failing that, from the built-in text.
// Free it with FreeTemplateDocument.
TDoc* LoadTemplateDocument(const std::string& name);
// Frees a template document unless it is an open document.
void FreeTemplateDocument(TDoc* doc);
// Tables of contents read their templates' styles through these routines.
void RegisterTocTemplateSource();
// Fills the document from the built-in template whose file name the path
// has ("Normal.rtf" or "Plain.rtf"); false without a match or when reading
// fails.
bool LoadBuiltInTemplateDocument(const std::string& path, TDoc& doc);

bool IsBuiltInTemplatePath(const std::string& path);
bool IsInTemplatesFolder(const std::string& path);
std::string GetTemplateRelativeName(const std::string& path);

// The template files (".rtf", ".doc", ".docx", ".cod", ".wri", ".txt", at
// any depth) with the two built-in paths, sorted; and the same followed by
// the paths of the open documents.
std::vector<std::string> ListTemplateFiles();
std::vector<std::string> ListTemplatesAndOpenDocuments();

// Lets the user pick a template in the templates folder through the open
// dialog; the name is relative to the folder.  False when cancelled.
bool ChooseDocumentTemplate(std::string& name);

// Asks whether the change the question describes should go into the
// default template; on Yes loads it, lets apply change it and saves it
// (an open template is changed in its window and left unsaved).
void ChangeDefaultTemplate(const std::string& question, void (*apply)(void* context, TDoc& doc), void* context);
