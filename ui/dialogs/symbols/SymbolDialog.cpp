/*
 * Runs one form in two roles: a window that stays on top and inserts symbols into the active
 * document, and a modal picker that returns a code and a font. The code box is the hub: a grid
 * writes its current character there, and inserting, hot keys and clips read it back and work out
 * which grid, and so which font, it belongs to. FActive is the grid the user works in. FReady is
 * lowered while the form changes its own controls, so that their change handlers return at once.
 * In the window role, refreshing the controls also stores the favourites and the last character.
 */
#include "ui/dialogs/symbols/SymbolDialog.h"

#include <algorithm>
#include <memory>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Fonts.h"
#include "platform/system/SystemInfo.h"
#include "foundation/files/FileUtils.h"
#include "ui/docwindow/symbols/SymbolWindowHost.h"
#include "ui/dialogs/symbols/SymbolCodes.h"

namespace {

constexpr uint32_t kHelpContext = 7000;

// At most one window is kept here; closing hides it, so the pointer stays valid until the form is
// deleted. The picker lives on the stack of PickSymbol. The form's destructor clears whichever
// pointer names it.
TInsertSymbolForm* gWindow = nullptr;
TInsertSymbolForm* gPicker = nullptr;

// The large preview: never takes the activation; its mouse goes to the grid
// it covers.
class TSymbolLargePreviewForm : public THintWindow {
 public:
  using THintWindow::THintWindow;
  // The coordinates are client pixels of the preview, not of the grid; PreviewMouse converts them.
  // The last argument is true for a release.
  std::function<void(TMouseButton, TShiftState, int32_t, int32_t, bool up)> OnGridMouse;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (OnGridMouse) OnGridMouse(button, shift, x, y, false);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (OnGridMouse) OnGridMouse(button, shift, x, y, true);
  }
};

// A font that is registered but not available counts as unusable, as does any name while there is
// no font manager. SetFontAndChar then falls back to Arial.
bool FontUsable(const std::u16string& name) {
  if (name.empty() || !FontManager()) return false;
  const TRegFont* font = FindFontByName(name, DEFAULT_CHARSET);
  return font && font->Available;
}

// The glyphs of the two favourite buttons, 9 pixels square: a triangle
// pointing down (add) and a cross (delete), on the button face.
TBitmap FavouriteGlyph(bool add) {
  TBitmap glyph(9, 9);
  glyph.Fill(GetSysColor(TSysColor::BtnFace));
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      // The triangle fills x from 0 to 8 in row 2 and loses a pixel at both ends with each row,
      // down to x = 4 alone in row 6. The cross is the two diagonals, each widened by one pixel to
      // the right.
      const bool on = add ? (y >= 2 && y <= 6 && x >= y - 2 && x <= 10 - y)
                          : (std::abs(x - y) <= 0 || std::abs(x + y - 8) <= 0 || (x > 0 && std::abs(x - 1 - y) == 0) ||
                             (x > 0 && std::abs(x - 1 + y - 8) == 0));
      if (on) glyph.SetPixel(x, y, clBlack);
    }
  return glyph;
}

}  // namespace

// The comma expression registers the grid class before the base constructor runs, so that the form
// reader already knows TCharMap when it meets the two grids.
TInsertSymbolForm::TInsertSymbolForm(TComponent* owner, bool window, int32_t code, const std::u16string& font)
    : TFormEx(owner, (RegisterCharMapClass(), DialogFormChain("TInsertSymbolForm"))) {
  SetHelpContext(kHelpContext);
  FMapTab = FormPart<TRadioButton>(this, "MapTabBtn");
  FSpecTab = FormPart<TRadioButton>(this, "SpecTabBtn");
  FMapPage = FormPart<TPanel>(this, "PageControl");
  FSpecPage = FormPart<TPanel>(this, "SpecPage");
  SetPageSelector(FMapTab, FMapPage);
  SetPageSelector(FSpecTab, FSpecPage);
  FFontBox = FormPart<TComboBox>(this, "FontCmbBx");
  FSubsetBox = FormPart<TComboBox>(this, "SubsetCmbBx");
  FMap = FormPart<TCharMap>(this, "CharMap");
  FFav = FormPart<TCharMap>(this, "FavCharMap");
  FAddFav = FormPart<TButton>(this, "AddToFavBtn");
  FDelFav = FormPart<TButton>(this, "DelFavBtn");
  FCode = FormPart<TEdit>(this, "CodeEdt");
  FDec = FormPart<TRadioButton>(this, "DecBtn");
  FHex = FormPart<TRadioButton>(this, "HexBtn");
  FHotKey = FormPart<TEdit>(this, "HotKeyEdt");
  FHotKeyBtn = FormPart<TButton>(this, "HotKeyBtn");
  FSpecial = FormPart<TListBox>(this, "SpecSymbLstBx");
  FClip = FormPart<TButton>(this, "ClipBtn");
  FCopy = FormPart<TButton>(this, "CopyBtn");
  FInsert = FormPart<TButton>(this, "InsertBtn");
  FClose = FormPart<TButton>(this, "CloseBtn");
  // Set before the grids get their handlers: SetActiveGrid calls the previous active grid without
  // a null check.
  FActive = FMap;

  // The large preview: five thirds of a cell each way.
  auto* preview = new TSymbolLargePreviewForm(this);
  FPreview = preview;
  // A cell of 30 by 32 pixels gives a preview of 50 by 53, since 64 / 3 is cut to 21.
  const int32_t pw = FMap->CellWidth() + FMap->CellWidth() * 2 / 3;
  const int32_t ph = FMap->CellHeight() + FMap->CellHeight() * 2 / 3;
  FPreview->SetBounds(0, 0, pw, ph);
  FPreview->OnPaint = [this](TControl*) { PaintPreview(); };
  preview->OnGridMouse = [this](TMouseButton b, TShiftState s, int32_t x, int32_t y, bool up) {
    PreviewMouse(b, s, x, y, up);
  };

  FMap->UpdateSize();
  FFav->Favourites = true;
  for (TCharMap* grid : {FMap, FFav}) {
    grid->OnCurrentChanged = [this](TCharMap* g) {
      // The old value is put back instead of true, because this handler also runs inside calls
      // that have already lowered FReady, such as CodeChanged making a typed code current. Raising
      // it here would let the caller's remaining changes start the handlers.
      const bool ready = FReady;
      FReady = false;
      if (g->Chars.empty())
        FCode->SetText("");
      else
        ShowCode(g->Current());
      if (g == FMap) {
        const int32_t block = g->Current() == cmNone ? cmNone : GetUnicodeBlock(static_cast<char16_t>(g->Current()));
        for (int i = 0; i < FSubsetBox->Count(); ++i)
          if (static_cast<int32_t>(reinterpret_cast<intptr_t>(FSubsetBox->Items().Objects(i))) == block)
            FSubsetBox->SetItemIndex(i);
      }
      FReady = ready;
    };
    grid->OnRefresh = [this](TCharMap*) {
      if (FReady) UpdateControls();
    };
    grid->OnActivate = [this](TCharMap* g) {
      // Lowered so that writing the code of the newly active grid does not reach CodeChanged,
      // which would make the main grid active again.
      const bool ready = FReady;
      FReady = false;
      SetActiveGrid(g);
      if (!g->Chars.empty()) ShowCode(g->Current());
      UpdateControls();
      FReady = ready;
    };
    grid->OnInsert = [this](TCharMap* g) { InsertClick(g); };
    grid->OnPreview = [this](TCharMap* g, bool shown, TPoint cell) { Preview(g, shown, cell); };
    grid->IsHighlighted = [this](const TCharMap* g) {
      // The highlight needs the active grid and a code box that agrees with its current character.
      // Typing a code that the font lacks therefore turns the highlight off, although the grid
      // keeps its current character.
      return g == FActive && !g->Chars.empty() && g->Current() == TypedCode();
    };
  }

  if (window) {
    SetStayOnTop(true);
    FFav->VisibleRows = 1;
    FFav->UpdateSize();
    // The host may have no list, and then the favourites start empty. A line that does not parse
    // is skipped whole, so Chars and Fonts stay the same length and share their indexes.
    if (TStringList* lines = SymbolWindowHost().FavouriteSymbols()) {
      for (int i = 0; i < lines->Count(); ++i) {
        std::u16string name;
        int32_t value = 0;
        if (!ParseFavouriteSymbolLine((*lines)[i], name, value)) continue;
        FFav->Chars.push_back(value);
        FFav->Fonts.push_back(name);
      }
    }
    FFav->RebuildFonts();
    FFav->UpdateRows();
    if (!FFav->Chars.empty()) FFav->SetCurrent(FFav->Chars.front(), FFav->Fonts.front(), false, cmNone);
    FHotKey->SetColor(InterfaceColors.Panel);
    FSpecial->Clear();
    for (int i = 0; i < SpecSymbolCount; ++i) FSpecial->AddItem(SpecSymbolName(i));
    FSpecial->SetItemIndex(0);
    FSpecial->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) {
      DrawSpecialItem(index, rect, state);
    };
    FSpecial->OnDblClick = [this](TControl*) { InsertClick(); };
  } else {
    FFav->SetVisible(false);
  }
  (SymbolCodesInHex() ? FHex : FDec)->SetChecked(true);

  FAddFav->Hint = Txt(txtAddFavouriteSymbol);
  FDelFav->Hint = Txt(txtDeleteFavouriteSymbol);
  FAddFav->SetCaption("");
  FDelFav->SetCaption("");
  FAddFav->SetGlyph(FavouriteGlyph(true));
  FDelFav->SetGlyph(FavouriteGlyph(false));

  FFontBox->OnChange = [this](TControl*) { FontChanged(); };
  FSubsetBox->OnChange = [this](TControl*) { SubsetChanged(); };
  FCode->OnChange = [this](TControl*) { CodeChanged(); };
  FDec->OnClick = [this](TControl*) { BaseClicked(false); };
  FHex->OnClick = [this](TControl*) { BaseClicked(true); };
  FMapTab->OnClick = [this](TControl*) { ShowPage(0); };
  FSpecTab->OnClick = [this](TControl*) { ShowPage(1); };
  FAddFav->OnClick = [this](TControl*) { AddFavourite(); };
  FDelFav->OnClick = [this](TControl*) { DeleteFavourite(); };
  FHotKeyBtn->OnClick = [this](TControl*) { ChangeHotKey(); };
  FInsert->OnClick = [this](TControl*) { InsertClick(); };
  // One button serves both roles: it cancels the modal picker, while for the window it goes
  // through Close and DoClose, which hides the form.
  FClose->OnClick = [this](TControl*) {
    if (IsModal())
      SetModalResult(mrCancel);
    else
      Close();
  };
  FClip->OnClick = [this](TControl*) { ClipOrCopy(true); };
  FCopy->OnClick = [this](TControl*) { ClipOrCopy(false); };
  FMapTab->SetChecked(true);

  // The map is filled before the font list. RefreshFontList ends in UpdateFontRow, which looks up
  // the map's font name in the box just filled.
  SetFontAndChar(font, code);
  RefreshFontList();
  if (window) SymbolWindowHost().PlaceAtBottom(this);
  // Raised once the controls hold their first values; from here on the change handlers act on what
  // the user does.
  FReady = true;
  UpdateControls();
}

TInsertSymbolForm::~TInsertSymbolForm() {
  // The tick hook belongs to the focused grid, so it is taken away before that grid goes.
  if (FMap->Focused() || FFav->Focused()) SymbolWindowHost().SetTickHook(nullptr);
  // The grids outlive this part of the form: the focus leaving or entering
  // them while the form's window goes calls nothing of the form.
  for (TCharMap* grid : {FMap, FFav}) {
    grid->OnCurrentChanged = nullptr;
    grid->OnRefresh = nullptr;
    grid->OnActivate = nullptr;
    grid->OnInsert = nullptr;
    grid->OnPreview = nullptr;
    grid->IsHighlighted = nullptr;
  }
  if (gWindow == this) gWindow = nullptr;
  if (gPicker == this) gPicker = nullptr;
}

TInsertSymbolForm* TInsertSymbolForm::Window() { return gWindow; }
TInsertSymbolForm* TInsertSymbolForm::Picker() { return gPicker; }

void TInsertSymbolForm::SetActiveGrid(TCharMap* grid) {
  if (FActive == grid) return;
  TCharMap* other = FActive;
  FActive = grid;
  // Both grids are repainted, because IsHighlighted now gives a different answer for each of them.
  other->Invalidate();
  grid->Invalidate();
}

void TInsertSymbolForm::DoClose(TCloseAction& action) {
  // The window is kept for the run; closing hides it.
  FPreview->SetVisible(false);
  TFormEx::DoClose(action);
  // Set after the inherited method so that it overrides the action chosen there. A modal picker
  // keeps the inherited action.
  if (!IsModal()) action = TCloseAction::caHide;
}

// ---------------------------------------------------------------- fonts

void TInsertSymbolForm::SetFontAndChar(const std::u16string& font, int32_t code) {
  // The font comes first, since RebuildFonts reads it. The subsets follow, as they are made from
  // the rebuilt characters, and SetCurrent comes last so that the grid's handler can select the
  // matching subset. The method ends on the map page, whichever page was open.
  FMap->FontName = FontUsable(font) ? font : u"Arial";
  const bool ready = FReady;
  FReady = false;
  FMap->RebuildFonts();
  FillSubsets();
  FMap->SetCurrent(code, FMap->FontName, false, cmNone);
  FReady = ready;
  UpdateFontRow();
  ShowPage(0);
  UpdateControls();
}

void TInsertSymbolForm::RefreshFontList() {
  const bool ready = FReady;
  FReady = false;
  TStringList fonts;
  if (FontManager()) FontManager()->FillFontList(fonts);
  FFontBox->Clear();
  // The box is filled with FReady low and has no chosen item yet; UpdateFontRow below selects the
  // map's font again.
  for (int i = 0; i < fonts.Count(); ++i) FFontBox->AddItem(fonts[i], fonts.Objects(i));
  FReady = ready;
  UpdateFontRow();
}

void TInsertSymbolForm::FillSubsets() {
  FSubsetBox->Clear();
  for (const TCharSubset& s : FMap->Subsets())
    FSubsetBox->AddItem(s.Name, reinterpret_cast<void*>(static_cast<intptr_t>(s.Block)));
  const int32_t c = FMap->Current();
  const int32_t block = c == cmNone ? cmNone : GetUnicodeBlock(static_cast<char16_t>(c));
  for (int i = 0; i < FSubsetBox->Count(); ++i)
    if (static_cast<int32_t>(reinterpret_cast<intptr_t>(FSubsetBox->Items().Objects(i))) == block)
      FSubsetBox->SetItemIndex(i);
}

void TInsertSymbolForm::UpdateFontRow() {
  const bool ready = FReady;
  FReady = false;
  const std::string name = Utf16ToUtf8(FMap->FontName);
  // The box is left alone when it already shows the font. Otherwise the name is searched, then
  // Arial; with neither in the list the index stays -1 and nothing is selected. The grid's font
  // does not change here, even when the box falls back to Arial.
  if (FFontBox->Caption() != name) {
    int index = -1;
    for (int i = 0; i < FFontBox->Count() && index < 0; ++i)
      if (FFontBox->Items()[i] == name) index = i;
    if (index < 0)
      for (int i = 0; i < FFontBox->Count() && index < 0; ++i)
        if (FFontBox->Items()[i] == "Arial") index = i;
    FFontBox->SetItemIndex(index);
  }
  const bool ofFont = Mode == smPickOfFont;
  FFontBox->SetVisible(!ofFont);
  if (TControl* label = Find<TControl>("FontLbl")) label->SetVisible(!ofFont);
  const TRegFont* font = FontManager() ? FindFontByName(FMap->FontName, DEFAULT_CHARSET) : nullptr;
  // The subset box is of use when there are at least two blocks to choose from and the characters
  // are the font's own Unicode ones. A symbol font, a font without a Unicode map or a limited set
  // of allowed characters hides it.
  const bool subsets = FSubsetBox->Count() >= 2 && FMap->HasUnicodeMap() && !FMap->HasAllowed && font && !font->Symbol;
  FSubsetBox->SetVisible(subsets);
  if (TControl* label = Find<TControl>("SubsetLbl")) label->SetVisible(subsets);
  FReady = ready;
}

void TInsertSymbolForm::FontChanged() {
  if (!FReady) return;
  if (FFontBox->ItemIndex() < 0) return;
  // The method has returned unless FReady was set, so it can raise the flag again below without
  // saving it. For the same reason a call made while FReady is low does nothing.
  FReady = false;
  FMap->FontName = Utf8ToUtf16(FFontBox->Items()[FFontBox->ItemIndex()]);
  FMap->RebuildFonts();
  FillSubsets();
  FReady = true;
  FMap->Invalidate();
  FFav->Invalidate();
  UpdateFontRow();
  UpdateControls();
}

void TInsertSymbolForm::SubsetChanged() {
  if (!FReady || FSubsetBox->ItemIndex() < 0) return;
  const int32_t block =
      static_cast<int32_t>(reinterpret_cast<intptr_t>(FSubsetBox->Items().Objects(FSubsetBox->ItemIndex())));
  // The first character of the block becomes current and the last one is passed as the scroll
  // hint. With 16 columns, a block at indexes 40 to 100 covers rows 2 to 6, which just fit into
  // five visible rows.
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < int32_t(FMap->Chars.size()); ++i) {
    if (GetUnicodeBlock(static_cast<char16_t>(FMap->Chars[size_t(i)])) != block) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return;
  // As much of the block as fits is shown, its first character visible.
  FMap->SetCurrent(FMap->Chars[size_t(first)], FMap->FontName, false, last);
  FFav->Invalidate();
}

// ---------------------------------------------------------------- codes

int32_t TInsertSymbolForm::TypedCode() const { return ParseSymbolCode(FCode->Text(), FHex->Checked()); }

void TInsertSymbolForm::ShowCode(int32_t code) {
  // A text that already means this code is left as typed. With hexadecimal chosen, "A9" is not
  // rewritten to "00a9" under the user's hands when the grid reports the character it has just
  // found.
  if (TypedCode() == code) return;
  const bool ready = FReady;
  FReady = false;
  FCode->SetText(FormatSymbolCode(code, FHex->Checked()));
  FReady = ready;
}

void TInsertSymbolForm::CodeChanged() {
  if (!FReady) return;
  // A typed code is looked up in the main grid, even when the favourites were active before.
  SetActiveGrid(FMap);
  const int32_t code = TypedCode();
  // Checked first because SetCurrent falls back to the grid's first character for a code it lacks,
  // and the grid's handler would then write that character's code over the text being typed.
  if (std::find(FMap->Chars.begin(), FMap->Chars.end(), code) != FMap->Chars.end()) {
    FReady = false;
    FMap->SetCurrent(code, FMap->FontName, false, cmNone);
    FReady = true;
  }
  UpdateControls();
  FMap->Invalidate();
  FFav->Invalidate();
}

void TInsertSymbolForm::BaseClicked(bool hex) {
  if (!FReady) return;
  // The text is read in the base that the option still holds, so this has to come before the
  // option changes. With "2014" in hexadecimal, old is 8212, and choosing decimal shows "8212".
  const int32_t old = ParseSymbolCode(FCode->Text(), SymbolCodesInHex());
  SetSymbolCodesInHex(hex);
  if (old >= 32 && old <= 65535) {
    FReady = false;
    FCode->SetText(FormatSymbolCode(old, hex));
    FReady = true;
  } else if (TypedCode() >= 32) {
    // The text had no usable value in the old base but has one in the new. "20ac" is no decimal
    // number, yet after the switch to hexadecimal it is 8364 and is looked up like a newly typed
    // code.
    CodeChanged();
  }
}

// ---------------------------------------------------------------- insert

void TInsertSymbolForm::InsertClick(TCharMap* doubleClicked) {
  // The special characters are inserted by their commands and never reach the code box. The picker
  // has no such page to offer, so the mode is tested as well.
  if (FPage == 1 && Mode == smWindow) {
    const int row = FSpecial->ItemIndex();
    if (row >= 0 && row < SpecSymbolCount && SymbolWindowHost().ActiveDocument())
      SymbolWindowHost().ExecuteCommand(SpecSymbol(row).Command, nullptr);
    return;
  }
  // A double-click on an empty favourites grid must not insert the main grid's character instead.
  if (doubleClicked && doubleClicked->Chars.empty()) return;
  const int32_t code = TypedCode();
  // The favourites grid counts only while it is active and its current character is the code in
  // the box; in every other case the main grid is asked. EntryFont and ClipOrCopy use the same
  // test, so the three must be changed together.
  TCharMap* target = (FActive == FFav && !FFav->Chars.empty() && FFav->Current() == code) ? FFav : FMap;
  if (target->Chars.empty()) return;
  if (target->Current() != code) {
    ReportMissingCode(code);
    return;
  }
  if (Mode != smWindow) {
    // ResultCode and ResultFont read the active grid after the dialog has closed, so the grid that
    // supplied the character is made active first.
    SetActiveGrid(target);
    SetModalResult(mrOk);
    return;
  }
  // Without an active document there is nowhere to insert.
  TDoc* doc = SymbolWindowHost().ActiveDocument();
  if (!doc) return;
  uint32_t value = static_cast<uint32_t>(code);
  std::u16string font = target == FFav ? FFav->CurrentFont() : FMap->FontName;
  DocState(*doc).DoRangeOperation(ocInsertSymbol, &value, &font);
}

// Called when the code box and the target grid disagree. A text that is no number gets a message
// and the focus back; a picker tied to one font only reports the lack; otherwise the user may have
// the other fonts searched.
void TInsertSymbolForm::ReportMissingCode(int32_t code) {
  const std::string text = FCode->Text();
  if (code == cmNone) {
    ShowMessageBox(Txt(txtInvalidNumber), mkInformation, mbOK);
    if (FCode->CanFocus()) FCode->SetFocus();
    return;
  }
  if (Mode == smPickOfFont) {
    ShowMessageBoxFmt(Txt(txtFontLacksCode), text, mkInformation, mbOK);
    return;
  }
  if (ShowMessageBoxFmt(Txt(txtSearchFontsForCode), text, mkConfirm, mbYesNo) != idYes) return;
  // The search is given the typing format at the caret of the active document, or the default
  // character format when no document is active.
  TCharFormat format = GetDefaultCharFormat();
  if (TDoc* doc = SymbolWindowHost().ActiveDocument()) {
    TDocFormats& formats = DocFormats(*doc);
    formats.GetTypingFormat(DocSelection(*doc).Caret.Pos, false);
    format = formats.TypingFormat;
  }
  // A larger code counts as not found. The cast to 16 bits would otherwise search for a different
  // character: 0x12014 would become 0x2014.
  const std::u16string found =
      code >= 0 && code <= 0xFFFF ? TDocText::FindFontWithChar(static_cast<char16_t>(code), format) : u"";
  if (found.empty()) {
    ShowMessageBoxFmt(Txt(txtNoFontHasCode), text, mkInformation, mbOK);
    return;
  }
  int index = -1;
  for (int i = 0; i < FFontBox->Count() && index < 0; ++i)
    if (FFontBox->Items()[i] == Utf16ToUtf8(found)) index = i;
  // A name that stands for an installed font under another name ("Times
  // New Roman" for its metric twin) is not in the list: it is added.
  if (index < 0) index = FFontBox->AddItem(Utf16ToUtf8(found));
  FFontBox->SetItemIndex(index);
  // Loads the characters of the found font into the grid. SetCurrent must come after it, since the
  // code was missing from the previous font.
  FontChanged();
  FMap->SetCurrent(code, FMap->FontName, false, cmNone);
}

// ---------------------------------------------------------------- favourites

void TInsertSymbolForm::AddFavourite() {
  if (FMap->Chars.empty()) return;
  const int32_t code = FMap->Current();
  const std::u16string font = FMap->FontName;
  // A favourite is the pair of code and font: the same code in another font is a new entry. A pair
  // already listed is not added again but is still made current below.
  if (FFav->IndexOfChar(code, font) < 0) {
    FFav->Chars.push_back(code);
    FFav->Fonts.push_back(font);
    FFav->UpdateRows();
    UpdateControls();
  }
  FFav->SetCurrent(code, font, false, cmNone);
  StoreSettings();
}

void TInsertSymbolForm::DeleteFavourite() {
  if (FFav->Chars.empty()) return;
  const int32_t i = std::clamp(FFav->SelectedIndex(), 0, int32_t(FFav->Chars.size()) - 1);
  // Chars and Fonts run in parallel, so both lose the same index before the rows are counted
  // again.
  FFav->Chars.erase(FFav->Chars.begin() + i);
  FFav->Fonts.erase(FFav->Fonts.begin() + i);
  FFav->UpdateRows();
  if (FFav->Chars.empty()) {
    // With no favourites left, the main grid takes over as the active one, along with the focus
    // and the code box.
    FFav->SetCurrent(cmNone, u"", false, cmNone);
    SetActiveGrid(FMap);
    if (FMap->CanFocus()) FMap->SetFocus();
    if (!FMap->Chars.empty()) ShowCode(FMap->Current());
  } else {
    // The entry after the deleted one moves into its index and becomes current. When the last of
    // five goes, i is 4 and four remain, so min(4, 3) picks the new last entry.
    const int32_t next = std::min(i, int32_t(FFav->Chars.size()) - 1);
    FFav->SetCurrent(FFav->Chars[size_t(next)], FFav->Fonts[size_t(next)], false, cmNone);
    if (FActive == FFav) ShowCode(FFav->Current());
  }
  FMap->Invalidate();
  FFav->Invalidate();
  UpdateControls();
  StoreSettings();
}

// Finds the font a code stands for, with the active favourite before the main grid. When neither
// has the code it returns false and leaves font untouched, and the callers offer no hot key.
bool TInsertSymbolForm::EntryFont(int32_t code, std::u16string& font) const {
  if (FActive == FFav && !FFav->Chars.empty() && FFav->Current() == code) {
    font = FFav->CurrentFont();
    return true;
  }
  if (std::find(FMap->Chars.begin(), FMap->Chars.end(), code) != FMap->Chars.end()) {
    font = FMap->FontName;
    return true;
  }
  return false;
}

std::vector<std::string> TInsertSymbolForm::FavouriteLines() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < FFav->Chars.size(); ++i) lines.push_back(FavouriteSymbolLine(FFav->Fonts[i], FFav->Chars[i]));
  return lines;
}

void TInsertSymbolForm::StoreSettings() const {
  // The picker returns before touching anything, so choosing a symbol there changes neither the
  // remembered font and character nor the favourites.
  if (Mode != smWindow) return;
  GeneralOptions.InsSymbolFont = FMap->FontName;
  // An empty grid has cmNone as its current character, which fails the range test; the character
  // stored earlier then stays.
  if (FMap->Current() >= 32 && FMap->Current() <= 65535) GeneralOptions.InsSymbolChar = FMap->Current();
  if (TStringList* list = SymbolWindowHost().FavouriteSymbols()) {
    // The host's list is rewritten in full from the grid, in the grid's order, each time the
    // settings are stored.
    list->Clear();
    for (const std::string& line : FavouriteLines()) list->Add(line);
  }
}

// ---------------------------------------------------------------- hot keys

void TInsertSymbolForm::ChangeHotKey() {
  const int32_t code = TypedCode();
  std::u16string font;
  if (!EntryFont(code, font) || !SymbolWindowHost().HasHotKeyDialog()) return;
  int line = -1;
  const std::string name = Utf16ToUtf8(font);
  uint32_t key = SymbolWindowHost().FindSymbolHotKey(static_cast<uint32_t>(code), name, line);
  const std::string title = Format(Txt(txtHotKeySymbol), {name, code});
  // Cancelling leaves the hot key as it was. After a confirmed change key holds the new value,
  // while line may be out of date.
  if (!SymbolWindowHost().ExecuteHotKeyDialog(key, title)) return;
  // The dialog may have taken the key from another symbol: the line is
  // looked up again.
  SymbolWindowHost().FindSymbolHotKey(static_cast<uint32_t>(code), name, line);
  SymbolWindowHost().ReplaceSymbolHotKey(line, static_cast<uint32_t>(code), name, key);
  UpdateControls();
}

void TInsertSymbolForm::UpdateControls() {
  FAddFav->SetEnabled(!FMap->Chars.empty());
  FDelFav->SetEnabled(!FFav->Chars.empty());
  FAddFav->Invalidate();
  FDelFav->Invalidate();
  std::u16string font;
  const int32_t code = TypedCode();
  // Hot keys are looked up in the window role alone. In the picker, or with a code that no grid
  // has, the box is empty and its button disabled.
  if (Mode == smWindow && EntryFont(code, font)) {
    int line = -1;
    const uint32_t key = SymbolWindowHost().FindSymbolHotKey(static_cast<uint32_t>(code), Utf16ToUtf8(font), line);
    FHotKey->SetText(key ? GetHotKeyService().HotKeyToText(key) : std::string(Txt(txtNone)));
    FHotKeyBtn->SetEnabled(SymbolWindowHost().HasHotKeyDialog());
  } else {
    FHotKey->SetText("");
    FHotKeyBtn->SetEnabled(false);
  }
  const bool document = SymbolWindowHost().ActiveDocument() != nullptr;
  // The picker's button confirms the choice and needs no document; the window's button does.
  FInsert->SetEnabled(Mode != smWindow || document);
  FCopy->SetEnabled(SymbolWindowHost().CanRunCommands());
  // Every refresh ends by storing, so the settings follow the window without waiting for it to
  // close.
  StoreSettings();
}

// ---------------------------------------------------------------- pages

void TInsertSymbolForm::ShowPage(int page) {
  // InsertClick and ClipOrCopy read FPage to choose between the code box and the list of special
  // characters, so a page must be switched through here and not by showing its panel.
  FPage = page;
  FMapPage->SetVisible(page == 0);
  FSpecPage->SetVisible(page == 1);
  FMapTab->SetChecked(page == 0);
  FSpecTab->SetChecked(page == 1);
  FPreview->SetVisible(false);
}

void TInsertSymbolForm::DrawSpecialItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& canvas = FSpecial->Canvas();
  const bool selected = (state & odSelected) != 0;
  canvas.Brush.Color = selected ? InterfaceColors.Highlight : clWhite;
  canvas.FillRect(rect);
  const TColor text = selected ? InterfaceColors.HighlightText : InterfaceColors.Text;
  // The left tenth of the row holds the character, centred, and the name starts after it. In a row
  // 300 pixels wide, a character 10 wide is drawn 10 pixels from the left and its name at 30. The
  // hot key, if there is one, ends 6 pixels before the right edge.
  const int32_t tenth = (rect.Right - rect.Left) / 10;
  TFontSpec glyph;
  glyph.Name = "Times New Roman";
  glyph.Height = -ScaleByUiFont(13);
  glyph.Color = text;
  canvas.Font = glyph;
  const char16_t ch = SpecSymbol(index).Code;
  const int32_t w = canvas.PlatformFont()->CharWidth(ch);
  canvas.TextOutW(rect.Left + (tenth - w) / 2, rect.Top, std::u16string_view(&ch, 1));
  TFontSpec ui = Font();
  ui.Color = text;
  canvas.Font = ui;
  canvas.TextOut(rect.Left + tenth, rect.Top, SpecSymbolName(index));
  if (const uint32_t key = GetHotKeyService().FirstHotKeyOfCommand(SpecSymbol(index).Command)) {
    const std::string keyText = GetHotKeyService().HotKeyToText(key);
    canvas.TextOut(rect.Right - 6 - canvas.TextWidth(keyText), rect.Top, keyText);
  }
}

// ---------------------------------------------------------------- preview

void TInsertSymbolForm::Preview(TCharMap* grid, bool shown, TPoint cell) {
  if (!shown) {
    FPreview->SetVisible(false);
    return;
  }
  // Remembered because painting and mouse input arrive later, without saying which grid the
  // preview was opened for.
  FPreviewGrid = grid;
  const TPoint origin = grid->ClientToScreen(cell);
  FPreview->ActivateHint(TRect{origin.X, origin.Y, origin.X + FPreview->Width(), origin.Y + FPreview->Height()});
  FPreview->Invalidate();
}

void TInsertSymbolForm::PaintPreview() {
  TCharMap* grid = FPreviewGrid ? FPreviewGrid : FMap;
  TCanvas& canvas = FPreview->Canvas();
  const TRect r = FPreview->ClientRect();
  canvas.Pen.Color = clBlack;
  canvas.Brush.Color = InterfaceColors.Highlight;
  canvas.Rectangle(r);
  // The frame and background are already drawn, so an empty grid leaves a plain highlighted box.
  if (grid->Chars.empty() || grid->Current() == cmNone) return;
  TFontSpec spec = grid->PreviewFont;
  if (grid->Favourites) spec.Name = Utf16ToUtf8(grid->CurrentFont());
  spec.Color = InterfaceColors.HighlightText;
  canvas.Font = spec;
  const char16_t ch = static_cast<char16_t>(grid->Current());
  const int32_t advance = canvas.PlatformFont()->CharWidth(ch);
  int32_t above = 0, below = 0;
  // The height of "A", not of the character itself, sets the vertical place, so that characters of
  // one font share a baseline. A font without that glyph is centred by its full ascent.
  if (!canvas.PlatformFont()->GlyphExtent(U'A', above, below)) above = canvas.PlatformFont()->TextMetric().tmAscent;
  const int32_t ascent = canvas.PlatformFont()->TextMetric().tmAscent;
  const int32_t x = (r.Right - r.Left - advance) / 2;
  // Subtracts the gap between the top of the text line and the top of "A". In a box 53 high with
  // "A" 21 high and an ascent of 27, y is 16 - 6 = 10, which puts the top of "A" at 16 and leaves
  // 16 below it.
  const int32_t y = (r.Bottom - r.Top - above) / 2 - (ascent - above);
  canvas.TextOutW(x, y, std::u16string_view(&ch, 1));
}

void TInsertSymbolForm::PreviewMouse(TMouseButton button, TShiftState shift, int32_t x, int32_t y, bool up) {
  TCharMap* grid = FPreviewGrid;
  if (!grid) return;
  // The point goes through screen coordinates, as the preview and the grid have different origins.
  // It may fall outside the cell, because the preview is larger than the cell.
  const TPoint screen = FPreview->ClientToScreen(TPoint{x, y});
  const TPoint origin = grid->ClientToScreen(TPoint{0, 0});
  const int32_t gx = screen.X - origin.X, gy = screen.Y - origin.Y;
  if (up) {
    grid->MouseUp(button, shift, gx, gy);
    return;
  }
  // A second press soon after the grid's, in the middle of the preview
  // (one cell large), is the double-click on the cell the preview covers.
  const int32_t mx = (FPreview->Width() - grid->CellWidth()) / 2, my = (FPreview->Height() - grid->CellHeight()) / 2;
  const bool middle = x >= mx && x < mx + grid->CellWidth() && y >= my && y < my + grid->CellHeight();
  if (button == TMouseButton::mbLeft && middle && GetTickCount() - grid->ButtonDownTime() <= GetDoubleClickTime()) {
    // The first press may have left the grid dragging with the mouse captured; that ends before
    // the double-click inserts the character and possibly closes the picker.
    grid->CancelMode();
    grid->DblClick();
    return;
  }
  grid->MouseDown(button, shift, gx, gy);
}

// ---------------------------------------------------------------- clips

void TInsertSymbolForm::ClipOrCopy(bool clip) {
  // Both buttons build the symbol in a new document of its own, by the same operation or command
  // that inserting uses. The copy then takes it from there, or the document is saved as a clip, so
  // the user's document is not changed.
  std::string name;
  std::string folder;
  if (clip) {
    folder = GetClipLibrary().RootPath() + "Symbols/";
    (void)CreateDirectoryPath(folder);
  }
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).InitNewDocument();
  if (FPage == 1) {
    const int row = FSpecial->ItemIndex();
    if (row < 0 || row >= SpecSymbolCount) return;
    // The new document is passed along here, where InsertClick passes null after checking for an
    // active document.
    SymbolWindowHost().ExecuteCommand(SpecSymbol(row).Command, doc.get());
    name = SpecialCharacterClipName(SpecSymbolName(row));
  } else {
    const int32_t code = TypedCode();
    TCharMap* target = (FActive == FFav && !FFav->Chars.empty() && FFav->Current() == code) ? FFav : FMap;
    if (target->Chars.empty()) return;
    if (target->Current() != code) {
      ReportMissingCode(code);
      return;
    }
    uint32_t value = static_cast<uint32_t>(code);
    std::u16string font = target == FFav ? FFav->CurrentFont() : FMap->FontName;
    DocState(*doc).DoRangeOperation(ocInsertSymbol, &value, &font);
    name = SymbolClipName(font, code);
  }
  if (!clip) {
    // The copy command works on the selection, so the inserted symbol is selected first.
    DocSelection(*doc).SelectInPar(0, 0, 1, 0);
    DocSelection(*doc).SelectionChanged();
    SymbolWindowHost().ExecuteCommand(cmdCopy, doc.get());
    return;
  }
  const std::string path = folder + name;
  // The host hears of the clip when the save returned 0 and the file is really there; otherwise
  // nothing is announced.
  if (DocFiles(*doc).SaveCopyToPath(path, 0) == 0 && FileExists(path)) SymbolWindowHost().ClipAdded(path);
}

// ---------------------------------------------------------------- picker

int32_t TInsertSymbolForm::ResultCode() const {
  // 0 stands for no choice: the dialog was cancelled or the active grid is empty. PickSymbol
  // passes it on to its caller.
  if (ModalResult() != mrOk || FActive->Chars.empty()) return 0;
  return FActive->Current();
}

std::u16string TInsertSymbolForm::ResultFont() const { return FActive == FFav ? FFav->CurrentFont() : FMap->FontName; }

// Moves controls relative to where they stand, so it may run once per form. Before scaling, the
// code row goes up by 55, the buttons by 90 and the client area shrinks by 90; with ofFont these
// are 70, 105 and 105, as the font row's space is used too.
void TInsertSymbolForm::LayOutPicker(bool ofFont) {
  FInsert->SetCaption(Txt(txtBtnOK));
  FClose->SetCaption(Txt(txtBtnCancel));
  for (const char* name : {"MapTabBtn", "SpecTabBtn", "FavLbl", "AddToFavBtn", "DelFavBtn", "FavCharMap", "HotKeyLbl",
                           "HotKeyEdt", "HotKeyBtn", "ClipBtn", "CopyBtn"})
    if (TControl* c = Find<TControl>(name)) c->SetVisible(false);
  if (ofFont) FMap->SetTop(FMap->Top() - ScaleByUiFont(15));
  const int32_t d = ScaleByUiFont(ofFont ? 70 : 55);
  for (const char* name : {"CodeLbl", "CodeEdt", "DecBtn", "HexBtn"})
    if (TControl* c = Find<TControl>(name)) c->SetTop(c->Top() - d);
  // The buttons rise by this much and later by 20 more, the amount by which the whole page moves
  // up.
  const int32_t more = d + ScaleByUiFont(15);
  FInsert->SetTop(FInsert->Top() - more);
  FClose->SetTop(FClose->Top() - more);
  FMapPage->SetHeight(FMapPage->Height() - more);
  FMapPage->SetTop(FMapPage->Top() - ScaleByUiFont(20));
  FInsert->SetTop(FInsert->Top() - ScaleByUiFont(20));
  FClose->SetTop(FClose->Top() - ScaleByUiFont(20));
  SetClientSize(ClientWidth(), ClientHeight() - more - ScaleByUiFont(20));
}

// ---------------------------------------------------------------- entry points

void ShowSymbolDialog() {
  if (!gWindow) {
    // The stored character may lie outside the range that the window handles; a stored 0, for
    // example, opens it on the space, 32.
    const int32_t code = std::clamp(GeneralOptions.InsSymbolChar, 32, 65535);
    gWindow = new TInsertSymbolForm(nullptr, true, code, GeneralOptions.InsSymbolFont);
  }
  // The active document and the hot keys may have changed while the window was hidden, so the
  // buttons and the hot key box are brought up to date before it appears.
  gWindow->UpdateControls();
  if (!gWindow->Visible()) gWindow->Show();
  // Shown or already open, the window comes to the front with the keyboard
  // (Escape closes it), as a window that a command opens does.
  gWindow->BringToFront();
}

void ShowSymbolDialogAt(const std::u16string& font, int32_t code) {
  ShowSymbolDialog();
  TInsertSymbolForm* w = gWindow;
  // May replace an unusable font by Arial, which is why the call below takes the grid's own font
  // name. It also hides the preview through ShowPage, so the preview is asked for again last.
  w->SetFontAndChar(font, code);
  if (w->CharMap()->CanFocus()) w->CharMap()->SetFocus();
  w->CharMap()->SetCurrent(code, w->CharMap()->FontName, true, cmNone);
}

int32_t PickSymbol(std::u16string& font, int32_t code, const std::vector<int32_t>* allowed, uint8_t mode) {
  // A code of 0 means that the caller has no character in mind, and the form starts on the space.
  // The form lives on the stack and its destructor clears gPicker.
  TInsertSymbolForm form(nullptr, false, code ? code : 32, font);
  gPicker = &form;
  // The constructor has already laid out the font row and refreshed the controls before the mode
  // is known here, so both are done again further down.
  form.Mode = mode;
  TCharMap* map = form.CharMap();
  if (allowed) {
    // The allowed characters must be in place before RebuildFonts, which takes them instead of the
    // font's own.
    map->Allowed = *allowed;
    map->HasAllowed = true;
  }
  bool listed = false;
  for (int i = 0; i < form.FontBox()->Count() && !listed; ++i) listed = form.FontBox()->Items()[i] == Utf16ToUtf8(font);
  if (!listed && !font.empty()) form.FontBox()->AddItem(Utf16ToUtf8(font));
  // Puts back the caller's font even where the constructor chose Arial instead. It was added to
  // the font box above when missing, so UpdateFontRow can find it by name.
  if (!font.empty()) map->FontName = font;
  map->RebuildFonts();
  if (code) map->SetCurrent(code, map->FontName, false, cmNone);
  form.UpdateFontRow();
  form.ShowPage(0);
  form.LayOutPicker(mode == smPickOfFont && allowed);
  form.UpdateControls();
  form.ShowModal();
  const int32_t result = form.ResultCode();
  // After a cancelled dialog the caller's font stays as it was.
  if (result) font = form.ResultFont();
  return result;
}

void FreeSymbolDialog() {
  // Deleting a null pointer does nothing, so this may be called when the window was never opened.
  delete gWindow;
  gWindow = nullptr;
}

void StoreSymbolDialogSettings() {
  if (gWindow) gWindow->StoreSettings();
}
