// A font and shape service for tests: named symbol and unavailable fonts,
// horizontal-rule shapes, and a record of what normalisation told it.
#pragma once
#include <set>
#include <tuple>
#include <vector>

#include "document/model/objects/ParObjectServices.h"

class TFakeParServices : public TParObjectServices {
 public:
  // Registered for its life; the service registered before comes back.
  TFakeParServices() : FPrevious(&GetParObjectServices()) { SetParObjectServices(this); }
  ~TFakeParServices() override { SetParObjectServices(FPrevious); }
  TFakeParServices(const TFakeParServices&) = delete;
  TFakeParServices& operator=(const TFakeParServices&) = delete;

  bool IsSymbolCharsetFont(int32_t font) override { return SymbolFonts.count(font) > 0; }
  bool IsFontAvailable(int32_t font) override { return UnavailableFonts.count(font) == 0; }
  void NoteUnavailableFontUse(int32_t font, int32_t docSerial) override { FontUses.emplace_back(font, docSerial); }
  bool IsHorizontalRule(uint32_t shape) override { return Rules.count(shape) > 0; }
  void PlaceShape(uint32_t shape, TPar* par, int32_t charIndex, TField* anchor) override {
    Placed.emplace_back(shape, par, charIndex, anchor);
  }
  void ForgetShapePlace(uint32_t, const TPar*) override {}

  std::set<int32_t> SymbolFonts;
  std::set<int32_t> UnavailableFonts;
  std::set<uint32_t> Rules;
  std::vector<std::pair<int32_t, int32_t>> FontUses;
  std::vector<std::tuple<uint32_t, TPar*, int32_t, TField*>> Placed;

 private:
  TParObjectServices* FPrevious;
};
