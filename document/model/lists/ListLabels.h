// List labels.  A paragraph of a list shows a label (its number, bullet or
// picture and a tab or space) that is not part of its text: the label is a
// small paragraph of its own, a TAutoListPar hung from the paragraph
// (TPar::ListLabel), rebuilt for the whole document by the numbering pass
// (TDoc::RenumberListLabels) whenever the numbering may have changed.
#pragma once
#include <cstdint>

#include "document/model/text/Paragraph.h"

struct TPictureBullet;

class TAutoListPar : public TPar {
 public:
  // A label of the paragraph: flag pfListLabel, the owner's format with
  // left alignment, no text.
  explicit TAutoListPar(TPar& owner);

  TPar* Owner;
  // How far the label moves left of the first-line indent for a centred or
  // right-aligned number, in layout x units; 0 otherwise.
  int32_t LabelShift = 0;
  // The percentage at which a picture bullet is drawn.
  int32_t PictureScale = 100;
  // The level's number alignment when the label was built.
  uint8_t LabelAlignment = 0;
};

// The label of a paragraph as a TAutoListPar; nil when it has none.
TAutoListPar* GetListLabelPar(const TPar& par);
// The picture bullet of the level a label was built from; nil when it has
// none.
const TPictureBullet* GetLabelPicture(const TAutoListPar& label);
// The size, in twips, a label's picture bullet is drawn at: the bullet's
// own size at the label's picture scale.  False when the label has no
// picture with a size.
bool GetLabelPictureSize(const TAutoListPar& label, int32_t& width, int32_t& height);
// The label shift of a paragraph's label (0 without one).
int32_t GetListLabelShift(const TPar& par);
// The indents of a list level by the list's handle (the styles' list
// indents); false when no list has the handle.
bool ReadListLevelIndents(int32_t handle, int32_t level, int32_t& firstIndent, int32_t& leftIndent);
