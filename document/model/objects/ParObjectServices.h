// What paragraph normalisation asks of the fonts and shapes that inline codes
// refer to by handle.  The font manager and the shape code register the real
// service at start-up; until then the null service answers.
#pragma once
#include <cstdint>

class TPar;
class TField;

class TParObjectServices {
 public:
  virtual ~TParObjectServices() = default;
  // Fonts, by the handle that font codes carry.
  virtual bool IsSymbolCharsetFont(int32_t font) = 0;
  virtual bool IsFontAvailable(int32_t font) = 0;
  // A document (by serial number) uses a font that is not available.
  virtual void NoteUnavailableFontUse(int32_t font, int32_t docSerial) = 0;
  // Shapes, by the handle that shape codes and anchor fields carry.
  virtual bool IsHorizontalRule(uint32_t shape) = 0;
  // Tells a shape where it stands: its paragraph and character index, and
  // for a floating shape its anchor field (nil for an inline shape).
  virtual void PlaceShape(uint32_t shape, TPar* par, int32_t charIndex, TField* anchor) = 0;
  // A paragraph goes: a shape told it stands there stands nowhere until a
  // paragraph that holds its anchor tells it again.
  virtual void ForgetShapePlace(uint32_t shape, const TPar* par) = 0;
};

// Fonts are all available and none is a symbol font; shapes are pictures
// and are not told where they stand.
class TNullParObjectServices : public TParObjectServices {
 public:
  bool IsSymbolCharsetFont(int32_t) override { return false; }
  bool IsFontAvailable(int32_t) override { return true; }
  void NoteUnavailableFontUse(int32_t, int32_t) override {}
  bool IsHorizontalRule(uint32_t) override { return false; }
  void PlaceShape(uint32_t, TPar*, int32_t, TField*) override {}
  void ForgetShapePlace(uint32_t, const TPar*) override {}
};

TParObjectServices& GetParObjectServices();
// Registers a service (nil puts the null service back); the caller keeps
// ownership.
void SetParObjectServices(TParObjectServices* services);
