// What the line breaker asks of the objects that paragraph text carries by
// handle and whose model other parts of the document model bring: inline
// shapes and horizontal rules, drop caps, list labels, the texts of note
// reference marks and the fonts of SYMBOL fields.  Those parts register the real service; until they do
// the null service knows nothing about any object (a shape takes no room,
// no paragraph has a label shift, a SYMBOL field names no font).  The text of a note reference mark is the model's own:
// the pagination writes each reference's number text into its field.
#pragma once
#include <cstdint>
#include <string>

class TField;
class TPar;

// The size of an inline shape as the line breaker places it.
struct TInlineShapeMetrics {
  int32_t Width = 0;   // twips, before scaling
  int32_t Height = 0;  // twips, before scaling
  int32_t ScaleX = 100;
  int32_t ScaleY = 100;
  // A shape scaled to fit the area it stands in.
  bool FitToArea = false;
  // A horizontal rule: width in tenths of a percent of the room from the
  // line start to the right limit (used when 10..1000), else the absolute
  // width (twips); height (twips); alignment 0 left, 1 centre, 2 right.
  bool HorizontalRule = false;
  int32_t RulePercent = 0;
  int32_t RuleWidth = 0;
  int32_t RuleHeight = 0;
  int32_t RuleAlignment = 0;
};

class TLineObjectServices {
 public:
  virtual ~TLineObjectServices() = default;
  // The metrics of an inline shape by its handle; false when unknown.
  virtual bool GetInlineShapeMetrics(uint32_t shape, TInlineShapeMetrics& metrics) = 0;
  // A paragraph that begins with a drop cap: the number of characters the
  // drop cap takes and its height (twips); false when the paragraph has
  // none or its height is not known.  The model answers from the drop-cap
  // field.
  virtual bool GetDropCap(TPar& par, int32_t& charCount, int32_t& height);
  // The label shift of the list level of a paragraph with a list label
  // (document units); 0 when none.
  virtual int32_t GetListLabelShift(TPar& par) = 0;
  // The number text of the note reference mark at a character of a
  // paragraph: in a note story that of the reference of the note that
  // starts in the paragraph, elsewhere that of the note reference whose end
  // mark follows the character; empty when none is found.
  virtual std::u16string GetNoteReferenceText(TPar& par, int32_t charIndex);
  // The registered font (handle) that a SYMBOL field names; 0 when it
  // names none.
  virtual int32_t GetSymbolFieldFont(const TField& field) = 0;
};

class TNullLineObjectServices : public TLineObjectServices {
 public:
  bool GetInlineShapeMetrics(uint32_t, TInlineShapeMetrics&) override { return false; }
  int32_t GetListLabelShift(TPar&) override { return 0; }
  int32_t GetSymbolFieldFont(const TField&) override { return 0; }
};

TLineObjectServices& GetLineObjectServices();
// Registers a service (nil puts the null service back); the caller keeps
// ownership.
void SetLineObjectServices(TLineObjectServices* services);
