// The About box: the product name, the version, the credits and whether
// the running program is a portable copy.
#pragma once
#include <string>

// The box's text for a portable or an installed copy.
std::string AboutText(bool portable);
// Shows the box: the product picture beside the text.
void ShowAboutBox();
