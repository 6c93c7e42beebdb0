// The full-size preview of a Clip Library clip.
#pragma once
#include <string>

// Opens the preview window for a clip: a picture in the sizable picture
// window, a document rendered at 100 % (its main-text fields updated) in
// the borderless one.  False, and nothing shown, when the clip cannot be
// read.
bool ShowClipPreview(const std::string& path);
