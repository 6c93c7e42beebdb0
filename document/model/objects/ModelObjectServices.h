// The document model's answers to what paragraph normalisation and the line
// breaker ask about the objects that paragraph text carries by handle:
// fonts from the registered fonts, inline and floating shapes from the
// shapes themselves.  The program installs them at start-up.  The line
// service's other questions (drop caps, list label shifts, the fonts of
// SYMBOL fields) are answered as the null service does until their parts
// add their answers here.
#pragma once
#include <cstdint>

#include "document/model/objects/LineObjectServices.h"
#include "document/model/objects/ParObjectServices.h"

class TModelParObjectServices : public TParObjectServices {
 public:
  // Unknown fonts count as available and not symbol fonts.
  bool IsSymbolCharsetFont(int32_t font) override;
  bool IsFontAvailable(int32_t font) override;
  void NoteUnavailableFontUse(int32_t font, int32_t docSerial) override;
  bool IsHorizontalRule(uint32_t shape) override;
  // The shape's anchor paragraph, character and field (nil for an inline
  // shape).  A paragraph of another document (a copy being built) leaves
  // the shape as it is.
  void PlaceShape(uint32_t shape, TPar* par, int32_t charIndex, TField* anchor) override;
  void ForgetShapePlace(uint32_t shape, const TPar* par) override;
};

class TModelLineObjectServices : public TNullLineObjectServices {
 public:
  // From the shape's properties (TShape::GetLineMetrics).
  bool GetInlineShapeMetrics(uint32_t shape, TInlineShapeMetrics& metrics) override;
};

// Registers both services (once; they live as long as the program).
void InstallModelObjectServices();
