#include "document/layout/pictures/Metafile.h"

#include "platform/graphics/Graphics.h"

void TMetafile::Play(TBitmap&, const TRect&) const {}
