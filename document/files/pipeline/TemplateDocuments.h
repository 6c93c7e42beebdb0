// Template documents read for the document model (the default table
// template): a file read into a headless document through the open
// pipeline.
#pragma once
#include <string>

#include "document/model/doc/DocPtr.h"

class TDoc;

// Reads the file into a new headless template document; nil when it is
// missing or cannot be read (nothing is shown).
TDocPtr ReadTemplateDocument(const std::string& path);

// Gives the model's template documents this reader (start-up).
void RegisterTemplateDocumentReader();
