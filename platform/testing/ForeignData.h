// Another program's side of the clipboard, for tests: it puts data on the
// clipboard by MIME type and reads what this program offers the same way.
#pragma once
#include <string>
#include <utility>
#include <vector>

using TMimeItems = std::vector<std::pair<std::string, std::string>>;

// Puts the items (MIME type, bytes) on the clipboard as another program
// would.
void PutForeignClipboard(const TMimeItems& items);
// The MIME types on the clipboard, and the bytes of one as another program
// reads them ("" when not offered).
std::vector<std::string> ForeignClipboardTypes();
std::string ReadForeignClipboard(const std::string& mime);
