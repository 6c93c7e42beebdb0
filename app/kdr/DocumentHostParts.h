// What documents ask of the program around them: the options that steer
// them, the open-document list, the clipboard collection's document, hot-key
// names and format descriptions.
#pragma once

void RegisterDocumentHost();
