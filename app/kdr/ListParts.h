// The list format dialog and the List Gallery: the dialog for Format >
// List..., the Edit List Format... items and the style list formats, and
// the gallery's place in the settings.
#pragma once

void RegisterListParts();
