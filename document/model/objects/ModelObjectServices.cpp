/*
 * Answers questions about fonts and shapes by resolving their handles to live objects, with a
 * fallback for handles that resolve to nothing. InstallModelObjectServices registers the two
 * services, after which paragraph and line code reach them through the service getters.
 */
#include "document/model/objects/ModelObjectServices.h"

#include "document/model/managers/FontManager.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/Paragraph.h"

bool TModelParObjectServices::IsSymbolCharsetFont(int32_t font) {
  const TRegFont* f = RegFontFromHandle(font);
  return f && f->Symbol;
}

bool TModelParObjectServices::IsFontAvailable(int32_t font) {
  const TRegFont* f = RegFontFromHandle(font);
  return !f || f->Available;
}

void TModelParObjectServices::NoteUnavailableFontUse(int32_t font, int32_t docSerial) {
  if (TRegFont* f = RegFontFromHandle(font)) f->NoteUnavailableUse(docSerial);
}

bool TModelParObjectServices::IsHorizontalRule(uint32_t shape) {
  const TShape* s = TShape::FromHandle(shape);
  return s && s->IsHorizontalRule();
}

void TModelParObjectServices::PlaceShape(uint32_t shape, TPar* par, int32_t charIndex, TField* anchor) {
  TShape* s = TShape::FromHandle(shape);
  // A shape records a place only in its own document, so a paragraph being copied elsewhere cannot
  // take over the anchor.
  if (!s || !par || par->Doc != s->Document) return;
  s->AnchorPar = par;
  s->AnchorOffset = charIndex;
  s->AnchorField = anchor;
}

void TModelParObjectServices::ForgetShapePlace(uint32_t shape, const TPar* par) {
  TShape* s = TShape::FromHandle(shape);
  // The shape may already have been placed in another paragraph; the departing one must not wipe
  // that newer anchor.
  if (!s || s->AnchorPar != par) return;
  s->AnchorPar = nullptr;
  s->AnchorField = nullptr;
}

bool TModelLineObjectServices::GetInlineShapeMetrics(uint32_t shape, TInlineShapeMetrics& metrics) {
  const TShape* s = TShape::FromHandle(shape);
  if (!s) return false;
  s->GetLineMetrics(metrics);
  return true;
}

void InstallModelObjectServices() {
  // Statics, because the registries keep only pointers to them.
  static TModelParObjectServices parServices;
  static TModelLineObjectServices lineServices;
  SetParObjectServices(&parServices);
  SetLineObjectServices(&lineServices);
}
