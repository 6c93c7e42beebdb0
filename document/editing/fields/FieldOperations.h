// The hyperlink opener that following a link hands its target to: the
// desktop's link opener (which refuses programs and asks before opening
// other local files) unless a test or host installs another.
#pragma once
#include <string>

using THyperlinkOpener = void (*)(const std::string& target);
// Installs an opener; nil puts the desktop's back.
void SetHyperlinkOpener(THyperlinkOpener opener);
// A link target made absolute against the document's folder: web, mail and
// file addresses and absolute paths stay as they are, and so does every
// target of a document that has no file yet.
std::string ResolveLinkTarget(const std::string& target, const std::string& documentPath);
