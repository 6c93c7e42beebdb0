// Dialog templates of the print dialogs ("PRINTDLG", "PRINTENVDLG") in the
// standard binary layout (a DLGTEMPLATE header and DLGITEMTEMPLATE items,
// little-endian, UTF-16 texts).  They are written as text, the built-in ones
// as resources of type "DIALOG" and translations as the pack members
// "Dialogs/_<name>.txt":
//   "caption", width, height
//   "text", x, y, width, height, style, extended style, control id, class
// one line each (";" starts a comment line), numbers decimal or "$" hex.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The finished template of a name: the pack's translation when it converts,
// else the built-in one, with the font placeholder "%F" replaced by the
// system's message font.  Empty when there is neither.
std::vector<uint8_t> LoadDialogTemplate(const std::string& name);
// Converts the template text file at path; false (out emptied) when it is
// missing or not a valid template.
bool LoadTranslatedDialogTemplate(const std::string& path, std::vector<uint8_t>& out);
// The same for template text.
bool DialogTemplateFromText(std::string_view text, std::vector<uint8_t>& out);
// The fields of one template line: split at commas outside double quotes,
// each trimmed, the quotes removed from the first; no fields when the first
// field is not quoted.
std::vector<std::string> ParseDialogTemplateLine(std::string_view line);
// Replaces the first "%F" placeholder: its face becomes faceName and the
// point size before it pointSize; the items after it begin on the 4-byte
// boundary after the name, as the layout wants them.  A template without
// the placeholder is left as it is.
void ReplaceDialogFont(std::vector<uint8_t>& tmpl, const std::string& faceName, int32_t pointSize);
