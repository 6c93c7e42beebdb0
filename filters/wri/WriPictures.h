// The pictures of Write documents: each metafile picture becomes an inline
// picture in a paragraph of its own.
#pragma once

// Registers the picture inserter with the Write reader.
void RegisterWriPictures();
