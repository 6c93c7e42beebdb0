// The About box: the product name, the version, the credits and whether
// the running program is a portable copy.
#pragma once
#include <string>

// The box's text for a portable or an installed copy.
std::string AboutText(bool portable);
// Shows the box (its text in an information box with OK).
void ShowAboutBox();
