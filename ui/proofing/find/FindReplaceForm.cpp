/*
 * Runs the floating Find/Replace window, two pages in one form whose controls UpdateControls
 * shows, hides and moves to suit the page, the size and the options. The boxes feed the shared
 * search object, which does the searching; a click on a search button copies the texts there first
 * and refreshes the histories afterwards. ControlChange handles the user's changes and ignores
 * events while Ready is false or FSettingText is true, which is how the form changes its own
 * controls without side effects. There is one instance, held in gForm, which is the search's user
 * interface from its construction until it is destroyed.
 */
#include "ui/proofing/find/FindReplaceForm.h"

#include "foundation/CommandIds.h"
#include "ui/proofing/find/MoreLessGlyph.h"

#include <algorithm>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/input/App.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "proofing/search/SearchPattern.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/proofing/find/FindFormatCommands.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t kHelpContext = 6000;
// Edit option: the find box starts with the word at the caret.
constexpr uint32_t efFindWordAtCursor = 1u << 3;
// A selection longer than this is not taken as the text to find.
constexpr int32_t kMaxTakenSelection = 1024;
// Captions of the page tabs.
const char* const kPageCaptions[2] = {"Find", "Replace"};

TFindReplaceForm* gForm = nullptr;

int32_t Scale(int32_t v) { return ScaleByUiFont(v); }

std::u16string BoxText(TComboBox* box) { return Utf8ToUtf16(box->Caption()); }

// The text of one range in one paragraph as the find box holds it: special
// characters as caret codes.
std::u16string TextAsPattern(TDoc& doc, int32_t par, int32_t from, int32_t to) {
  std::u16string text;
  for (int32_t i = from; i < to; ++i) {
    const char16_t c = DocCore(doc).GetParChar(par, i);
    bool coded = false;
    // The caret introduces a code in the pattern, so a caret in the text must be coded itself, as
    // must control characters. Bit 1 of Modes selects the marks that the find box knows.
    if (c < 32 || c == u'^')
      for (const TSpecialMark& m : SpecialMarkTable)
        if ((m.Modes & 1) && m.Code == c) {
          text += u'^';
          text += static_cast<char16_t>(m.Mark);
          coded = true;
          break;
        }
    // A control character without a mark is dropped, while any other character goes in unchanged.
    if (!coded && c >= 32) text += c;
  }
  return text;
}

}  // namespace

TFindReplaceForm* GetFindReplaceForm() { return gForm; }

// The owner counts only when the form is created; later calls return the existing form whatever
// they pass.
TFindReplaceForm& CreateFindReplaceForm(TComponent* owner) {
  if (!gForm) gForm = new TFindReplaceForm(owner);
  return *gForm;
}

void FreeFindReplaceForm() {
  TFindReplaceForm* form = gForm;
  // Cleared before the delete, so that GetFindReplaceForm already answers null while the form is
  // being destroyed.
  gForm = nullptr;
  delete form;
}

TFindReplaceForm::TFindReplaceForm(TComponent* owner)
    : TFloatingNonModalForm(owner, DialogFormChain("TFindReplaceForm")) {
  SetHelpContext(kHelpContext);
  SetStayOnTop(true);
  FTabs = FormPart<TPaintBox>(this, "PageTabs");
  FScopeLbl = FormPart<TLabel>(this, "SearchScopeLbl");
  FScopeLbl2 = FormPart<TLabel>(this, "SearchScopeLbl2");
  FSelRad = FormPart<TRadioButton>(this, "SelRadBtn");
  FWholeRad = FormPart<TRadioButton>(this, "WholeDocRadBtn");
  FFindLbl = FormPart<TLabel>(this, "FindLbl");
  FFindBox = FormPart<TComboBox>(this, "FindCmbBx");
  FFindFmt = FormPart<TCheckBox>(this, "FindFmtChkBx");
  FReplaceLbl = FormPart<TLabel>(this, "ReplaceLbl");
  FReplaceBox = FormPart<TComboBox>(this, "ReplaceCmbBx");
  FRplcFmt = FormPart<TCheckBox>(this, "RplcFmtChkBx");
  FOptPanel = FormPart<TPanel>(this, "OptPanel");
  FWholeWords = FormPart<TCheckBox>(this, "WholeWordsChkBx");
  FMatch = FormPart<TCheckBox>(this, "MatchChkBx");
  FWildcards = FormPart<TCheckBox>(this, "WildcardChkBx");
  FDirection = FormPart<TComboBox>(this, "DirectionCmbBx");
  FFindNext = FormPart<TButton>(this, "FindNextBtn");
  FFindAll = FormPart<TButton>(this, "FindAllBtn");
  FReplace = FormPart<TButton>(this, "RplcBtn");
  FReplaceAll = FormPart<TButton>(this, "RplcAllBtn");
  FMoreLess = FormPart<TButton>(this, "MoreLessBtn");
  FClose = FormPart<TButton>(this, "CloseBtn");
  FFindLbl->FocusControl = FFindBox;
  FReplaceLbl->FocusControl = FReplaceBox;
  // The order matters: ControlChange and UpdateControls take index 0 as backward and 1 as forward.
  if (FDirection->Count() < 2) {
    FDirection->Clear();
    FDirection->AddItem("Backward");
    FDirection->AddItem("Forward");
  }
  // The criteria live in the search object and could outlast a window, so a new window starts by
  // emptying both sides.
  GetFindReplace().Search.FindCriteria.Clear();
  GetFindReplace().Search.ReplaceCriteria.Clear();

  FTabs->OnPaint = [this](TControl*) { PaintTabs(); };
  FTabs->OnMouseDown = [this](TControl*, TMouseButton, TShiftState, int32_t x, int32_t) {
    SelectPage(x < FTabs->Width() / 2 ? 0 : 1);
  };
  // Ctrl+Tab and the other page keys: the other page, with the keyboard in
  // the Find box (the first field of both).
  SetPageTurner(*this, [this](bool) {
    SelectPage(1 - ActivePage);
    FFindBox->SetFocus();
  });
  for (int side = 0; side < 2; ++side) {
    auto* button = new TButton(this);
    button->Name = side == 0 ? "FindSymbolBtn" : "ReplaceSymbolBtn";
    button->SetParent(this);
    button->SetCaption("^");
    button->Hint = Txt(txtAddSpecialSymbol);
    button->ShowHint = true;
    button->Tag = side;
    // Keeps the keyboard in the text box when the button is clicked.
    button->SetFocusable(false);
    button->OnClick = [this, side](TControl*) { ShowSymbolMenu(side); };
    FSymbolBtns[side] = button;
  }
  auto change = [this](TControl* c) { ControlChange(c); };
  for (TCheckBox* box : {FFindFmt, FRplcFmt, FWholeWords, FMatch, FWildcards}) box->OnClick = change;
  FDirection->OnChange = change;
  FMoreLess->OnClick = change;
  FFindBox->OnChange = change;
  FReplaceBox->OnChange = change;
  FFindNext->OnClick = [this](TControl*) { FindNextClick(); };
  FFindAll->OnClick = [this](TControl*) { FindAllClick(); };
  FReplace->OnClick = [this](TControl*) { ReplaceClick(); };
  FReplaceAll->OnClick = [this](TControl*) { ReplaceAllClick(); };
  FClose->OnClick = [this](TControl*) { Close(); };
  // The scope controls are greyed while the window is inactive. On return the label is worked out
  // anew, since the selection may have changed in the document meanwhile.
  OnActivate = [this](TForm*) {
    for (TControl* c : std::initializer_list<TControl*>{FScopeLbl, FScopeLbl2, FSelRad, FWholeRad}) c->SetEnabled(true);
    UpdateScopeLabel();
  };
  OnDeactivate = [this](TForm*) {
    for (TControl* c : std::initializer_list<TControl*>{FScopeLbl, FScopeLbl2, FSelRad, FWholeRad})
      c->SetEnabled(false);
  };

  TFindReplace& find = GetFindReplace();
  find.SetUi(this);
  find.LastAction = 4;
  Expanded = FindReplaceSettings.Size ? 1 : 0;
  ShowHistories();
  // Set before the call below, because UpdateControls puts back the value it found. From here on
  // ControlChange takes events as the user's.
  Ready = true;
  UpdateControls(true);
}

TFindReplaceForm::~TFindReplaceForm() {
  TFindReplace& find = GetFindReplace();
  // Another object may have become the user interface in the meantime; that one must stay
  // registered.
  if (find.Ui == this) find.SetUi(nullptr);
  // Needed when the form is deleted by someone other than FreeFindReplaceForm, its owner for
  // example, as gForm would then point to a dead object.
  if (gForm == this) gForm = nullptr;
}

void TFindReplaceForm::DoClose(TCloseAction& action) {
  // The base class decides about the closing first; the steps after it prepare the document for
  // going on without the window.
  TFloatingNonModalForm::DoClose(action);
  // The next search starts from where the caret will be.
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) DocSelection(*doc).ResetSelAnchor();
  // The keys go back to the document.
  if (Application && Application->MainForm) Application->MainForm->BringToFront();
  FocusActiveDocument();
}

void TFindReplaceForm::PaintTabs() {
  TCanvas& c = FTabs->Canvas();
  const int32_t w = FTabs->Width(), h = FTabs->Height();
  c.Brush.Color = GetSysColor(TSysColor::BtnFace);
  c.FillRect(TRect{0, 0, w, h});
  c.Font = Font();
  for (int page = 0; page < 2; ++page) {
    // With a width of 200 the tabs span 0 to 98 and 100 to 198. The page that is not active starts
    // 2 lower, so the active tab stands out.
    const TRect r{page * w / 2, page == ActivePage ? 0 : 2, (page + 1) * w / 2 - 2, h};
    c.Brush.Color = GetSysColor(page == ActivePage ? TSysColor::Window : TSysColor::BtnFace);
    c.Pen.Color = GetSysColor(TSysColor::BtnShadow);
    c.Rectangle(r);
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Color = GetSysColor(TSysColor::BtnText);
    const int32_t tw = c.TextWidth(kPageCaptions[page]);
    c.TextOut(r.Left + (r.Right - r.Left - tw) / 2, r.Top + 4, kPageCaptions[page]);
    c.Brush.Style = TBrushStyle::bsSolid;
  }
}

void TFindReplaceForm::SelectPage(int page) {
  if (page == ActivePage) return;
  ActivePage = static_cast<uint8_t>(page);
  UpdateControls(false);
}

// The search reads only its own copies of the texts, so this has to run before each search started
// from the window.
void TFindReplaceForm::TakeTexts() {
  TFindReplace& find = GetFindReplace();
  find.FindText = BoxText(FFindBox);
  find.ReplaceText = BoxText(FReplaceBox);
}

// Refills both drop-down lists and keeps what is typed in the boxes: the caption is saved before
// Clear and set again afterwards. The guard is restored to its former value, not to false, so a
// caller that already holds it keeps it.
void TFindReplaceForm::ShowHistories() {
  TFindReplace& find = GetFindReplace();
  const bool was = FSettingText;
  FSettingText = true;
  for (int side = 0; side < 2; ++side) {
    TComboBox* box = side == 0 ? FFindBox : FReplaceBox;
    const std::string text = box->Caption();
    box->Clear();
    for (const std::u16string& entry : side == 0 ? find.FindHistory : find.ReplaceHistory)
      box->AddItem(Utf16ToUtf8(entry));
    box->SetCaption(text);
  }
  FSettingText = was;
}

void TFindReplaceForm::ShowFindDialog(int page) {
  ActivePage = static_cast<uint8_t>(page == 1 ? 1 : 0);
  // The texts as the last search (of this window or of another tool) left
  // them.
  FSettingText = true;
  FFindBox->SetCaption(Utf16ToUtf8(GetFindReplace().FindText));
  FReplaceBox->SetCaption(Utf16ToUtf8(GetFindReplace().ReplaceText));
  FSettingText = false;
  TDoc* doc = GetActiveDoc();
  // Selected shapes rule out taking a text: the box then keeps the text of the last search.
  if ((EditOptions.Flags & efFindWordAtCursor) && doc && DocObjects(*doc).SelectedShapes.empty()) {
    std::u16string text;
    bool take = false;
    if (DocSelection(*doc).HasSelection()) {
      // A selection of several ranges, or one that crosses a paragraph end, is not taken, and the
      // box keeps the last search's text.
      if (DocSelection(*doc).Selection->Count() == 1) {
        const TTextRange& r = *DocSelection(*doc).Selection->GetItem(0);
        if (r.Start.Pos.Par == r.End.Pos.Par && r.End.Pos.Offset - r.Start.Pos.Offset <= kMaxTakenSelection) {
          text = TextAsPattern(*doc, r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Offset);
          take = true;
        }
      }
    } else {
      TTextRun run;
      DocText(*doc).GetWordAt(DocSelection(*doc).Caret.Pos, run);
      if (run.Length > 0) {
        text = TextAsPattern(*doc, run.Start.Pos.Par, run.Start.Pos.Offset, run.Start.Pos.Offset + run.Length);
        take = true;
      }
    }
    if (take && !text.empty()) {
      FSettingText = true;
      // Escaped so that characters which are wildcards in the current mode are searched for as
      // they stand in the document.
      FFindBox->SetCaption(Utf16ToUtf8(GetFindReplace().EscapeWildcards(text)));
      FSettingText = false;
      // Has to be called here because FSettingText kept ControlChange from passing the new text
      // on.
      TakeTexts();
    }
  }
  // Laid out before the window is shown, so that it appears in its final size. The size is forced
  // until the window has been placed once.
  UpdateControls(!Placed);
  ShowFloating(this, true);
  SetActiveControl(FFindBox);
  if (FFindBox->CanFocus()) FFindBox->SetFocus();
  // With the whole text selected, the first key typed replaces it.
  FFindBox->SelectAll();
  UpdateScopeLabel();
}

// Lays out the window from ActivePage, Expanded and the search options. Ready is false throughout,
// so ticking a box here does not come back through ControlChange as a change of options. Its
// former value is put back at the end.
void TFindReplaceForm::UpdateControls(bool resize) {
  const bool ready = Ready;
  Ready = false;
  const uint8_t flags = GetFindReplace().Options;
  const int32_t top = Scale(36);
  const bool replacePage = ActivePage == 1;
  FTabs->Invalidate();
  FFindLbl->SetTop(top + Scale(4));
  FFindBox->SetTop(top);
  FFindFmt->SetVisible(Expanded != 0);
  FFindFmt->SetTop(top + Scale(25));
  FReplaceLbl->SetVisible(replacePage);
  FReplaceBox->SetVisible(replacePage);
  // Expanded, each box has its Format box and format bar under it.
  FReplaceBox->SetTop(top + Scale(Expanded * 40 + 27));
  // Follows the box placed just before, which stands 27 units below the find box when collapsed
  // and 40 + 27 = 67 when expanded.
  FReplaceLbl->SetTop(FReplaceBox->Top() + Scale(4));
  FRplcFmt->SetVisible(replacePage && Expanded != 0);
  FRplcFmt->SetTop(FReplaceBox->Top() + Scale(25));
  for (int side = 0; side < 2; ++side) {
    TComboBox* box = side == 0 ? FFindBox : FReplaceBox;
    TButton* button = FSymbolBtns[side];
    // The button is a square 2 higher than the box, made wider only when its caption needs more
    // room.
    const int32_t size = box->Height() + 2;
    button->SetBounds(box->Left() + box->Width() + Scale(4), box->Top() - 1, std::max(size, CaptionWidth(*button)),
                      size);
    button->SetVisible(side == 0 || replacePage);
    // The format criteria under the symbol button, right-aligned with it.
    TCheckBox* check = side == 0 ? FFindFmt : FRplcFmt;
    // The bar needs the expanded window, a ticked Format box and a page that shows this side. It
    // is created the first time this holds and afterwards only hidden and shown.
    const bool bar = Expanded != 0 && check->Checked() && (side == 0 || replacePage);
    if (bar && !FFormatBars[side]) {
      auto* commands = new TCommandBar(this);
      commands->Name = side == 0 ? "FindFormatBar" : "ReplaceFormatBar";
      commands->SetParent(this);
      // Adding the side turns each find command into its replacement command, the pairing by which
      // the executor tells the sides apart.
      const std::vector<int32_t> ids{cmdFindFontFormat + side, cmdFindParFormat + side, cmdFindStyle + side,
                                     cmdFindLanguage + side};
      const TToolbarMetrics& m = ToolbarMetrics();
      // For four ids with S 24 and P 2 this gives 4 * 26 + 2 = 106.
      const int32_t width = static_cast<int32_t>(ids.size()) * (m.S + m.P) + m.P;
      commands->SetBounds(0, 0, width, m.S + 2 * m.P);
      commands->BuildControls(ids, 0, bcKeepSize, 0, INT32_MAX, width);
      FFormatBars[side] = commands;
    }
    if (TCommandBar* commands = FFormatBars[side]) {
      commands->SetLeft(button->Left() + button->Width() - commands->Width());
      commands->SetTop(button->Top() + button->Height() + Scale(1));
      commands->SetVisible(bar);
      if (bar) {
        commands->UpdateState();
        UpdateFormatHints(side);
      }
    }
  }
  // The options row, then the buttons.
  const int32_t boxesBottom = (replacePage ? FReplaceBox->Top() : FFindBox->Top()) + (Expanded ? Scale(62) : Scale(30));
  FOptPanel->SetVisible(Expanded != 0);
  FOptPanel->SetTop(boxesBottom);
  // The hidden options panel must not leave a gap, so its height counts only when the window is
  // expanded.
  const int32_t buttonsTop = boxesBottom + (Expanded ? FOptPanel->Height() + Scale(6) : 0);
  for (TButton* b : {FFindNext, FFindAll, FReplace, FReplaceAll, FMoreLess, FClose}) b->SetTop(buttonsTop);
  // Wildcards show this box unticked and disabled, but the bit stays in the options. The tick
  // therefore returns when wildcards are switched off.
  FWholeWords->SetChecked((flags & soWholeWords) && !(flags & soWildcards));
  FWholeWords->SetEnabled(!(flags & soWildcards));
  FMatch->SetChecked(flags & soExactMatch);
  FWildcards->SetChecked(flags & soWildcards);
  FDirection->SetItemIndex((flags & soBackward) ? 0 : 1);
  FMoreLess->SetCaption(Txt(Expanded ? txtFindLess : txtFindMore));
  // The double chevron beside the caption points the way the window will
  // grow or shrink.
  if (FMoreLessGlyphUp != (Expanded ? 1 : 0)) {
    FMoreLessGlyphUp = Expanded ? 1 : 0;
    TBitmap glyph;
    DrawDoubleChevron(glyph, Scale(10), Expanded != 0, GetSysColor(TSysColor::BtnText),
                      GetSysColor(TSysColor::BtnFace));
    FMoreLess->SetGlyph(glyph);
  }
  FReplace->SetVisible(replacePage);
  FReplaceAll->SetVisible(replacePage);
  // The Replace page has a row more than the Find page: the window takes
  // the height of the page shown.
  const int32_t wanted = buttonsTop + FFindNext->Height() + Scale(10);
  // A page change alters the wanted height, so the window is resized then even if the caller did
  // not ask for it.
  if (resize || wanted != ClientHeight()) {
    // Read before the resize, since the comparison below needs the old height.
    const int32_t before = Height();
    SetClientSize(ClientWidth(), wanted);
    // Grown, the window stays within the main window's height; shrunk
    // again, it goes back down.
    if (Application && Application->MainForm && Placed) {
      // With the main window ending at 900, a window at 700 that grows from 180 to 260 would reach
      // 960 and is moved up to 640. Shrunk to 180 again, it had its bottom at 900, so it moves
      // down to 720 and keeps that bottom edge.
      const TRect main = Application->MainForm->BoundsRect();
      if (Top() + Height() > main.Bottom)
        SetTop(std::max(main.Top, main.Bottom - Height()));
      else if (Height() < before && Top() + before >= main.Bottom)
        SetTop(Top() + before - Height());
    }
  }
  Ready = ready;
}

// Takes the find-side id for either side and adds the side itself. The result is null until the
// side's bar has been created.
TControl* TFindReplaceForm::FormatButton(int side, int32_t findCommand) const {
  if (side < 0 || side > 1 || !FFormatBars[side]) return nullptr;
  return FFormatBars[side]->FindCommandControl(findCommand + side);
}

void TFindReplaceForm::UpdateFormatHints(int side) {
  if (!Expanded || side < 0 || side > 1 || !FFormatBars[side]) return;
  // The order must match the button numbers of FindFormatHint, because the index is passed on as
  // that number.
  const int32_t ids[] = {cmdFindFontFormat, cmdFindParFormat, cmdFindStyle, cmdFindLanguage};
  for (int i = 0; i < 4; ++i)
    if (TControl* button = FFormatBars[side]->FindCommandControl(ids[i] + side)) {
      button->Hint = FindFormatHint(side, i);
      button->ShowHint = true;
    }
}

void TFindReplaceForm::ControlChange(TControl* sender) {
  if (!Ready || FSettingText) return;
  TFindReplace& find = GetFindReplace();
  if (sender == FFindBox || sender == FReplaceBox) {
    // Tabs are replaced before the texts are taken, so the search receives the code and not the
    // tab.
    ReplaceTabsInBox(static_cast<TComboBox*>(sender));
    TakeTexts();
  }
  if (sender == FMoreLess) {
    Expanded = Expanded ? 0 : 1;
    // Remembered in the settings, from which the constructor reads the size of a new window.
    FindReplaceSettings.Size = Expanded;
    if (!Expanded) {
      // Collapsed: no format criteria are hidden from the user.
      Ready = false;
      FFindFmt->SetChecked(false);
      FRplcFmt->SetChecked(false);
      Ready = true;
      // Cleared here directly, because with Ready false the unticking above did not reach the
      // lines that do it.
      GetFindReplace().Search.FindCriteria.Clear();
      GetFindReplace().Search.ReplaceCriteria.Clear();
    }
    UpdateControls(true);
    return;
  }
  // Unticking a Format box drops that side's criteria at once; ticking it again starts with an
  // empty set.
  if (sender == FFindFmt && !FFindFmt->Checked()) GetFindReplace().Search.FindCriteria.Clear();
  if (sender == FRplcFmt && !FRplcFmt->Checked()) GetFindReplace().Search.ReplaceCriteria.Clear();
  auto setBit = [&](uint8_t bit, bool on) {
    find.Options = static_cast<uint8_t>(on ? (find.Options | bit) : (find.Options & ~bit));
  };
  if (sender == FMatch) setBit(soExactMatch, FMatch->Checked());
  if (sender == FWholeWords) setBit(soWholeWords, FWholeWords->Checked());
  if (sender == FWildcards) setBit(soWildcards, FWildcards->Checked());
  if (sender == FDirection) setBit(soBackward, FDirection->ItemIndex() == 0);
  // The settings get a copy of the options after every change that comes this far.
  FindReplaceSettings.FindTextFlags = find.Options;
  // Only these three change what is shown or enabled; the other options leave the layout as it is.
  if (sender == FFindFmt || sender == FRplcFmt || sender == FWildcards) UpdateControls(false);
}

void TFindReplaceForm::ReplaceTabsInBox(TComboBox* box) {
  const std::string text = box->Caption();
  // Without a tab the box is not written to at all. Otherwise the letters a and b with a tab
  // between them become a^tb.
  if (text.find('\t') == std::string::npos) return;
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "^t";
    else
      out += c;
  }
  // The guard keeps this caption change from entering ControlChange again, which is already at
  // work on the same box.
  const bool was = FSettingText;
  FSettingText = true;
  box->SetCaption(out);
  FSettingText = was;
}

// Fills and opens the menu of special marks. A caller may name its own box and the control to open
// beside; otherwise the form's box and symbol button for the side are used.
void TFindReplaceForm::ShowSymbolMenu(int side, TComboBox* target, TControl* anchor) {
  // Side and target are stored because the item is clicked later, when the arguments of this call
  // are gone.
  FSymbolSide = side;
  FSymbolTarget = target;
  if (!FSymbolMenu) FSymbolMenu = new TPopupMenu(this);
  TMenuItem* root = FSymbolMenu->Items();
  root->Clear();
  // The bit that the Modes of a mark must contain: 1 for the find text, 2 for the replacement.
  const uint8_t mode = side == 0 ? 1 : 2;
  auto add = [&](const std::string& caption, intptr_t tag) {
    auto item = std::make_unique<TMenuItem>(1);
    item->SetCaption(caption);
    item->Tag = tag;
    item->OnClick = [this](TMenuItem* i) { InsertSymbol(FSymbolSide, static_cast<int>(i->Tag)); };
    root->Add(std::move(item));
  };
  // The tag of an item is its index in the table. The two added below use negative tags: -1 opens
  // the symbol window, and -2 belongs to the dash item and inserts nothing.
  for (int i = 0; i < SpecialMarkCount; ++i)
    if (SpecialMarkTable[i].Modes & mode) add(SpecialMarkCaption(i), i);
  add("-", -2);
  add(Txt(txtFindSymbolsAndCharacters), -1);
  TControl* button = anchor ? anchor : FSymbolBtns[side];
  // With the window hidden and no anchor the menu is filled but not opened.
  if ((anchor || Visible()) && button) {
    const TPoint at = button->ClientToScreen(TPoint{button->Width(), 0});
    FSymbolMenu->Popup(at.X, at.Y);
  }
}

void TFindReplaceForm::InsertSymbol(int side, int index) {
  TComboBox* box = FSymbolTarget ? FSymbolTarget : side == 0 ? FFindBox : FReplaceBox;
  std::string add;
  if (index >= 0 && index < SpecialMarkCount) {
    add = "^";
    add += static_cast<char>(SpecialMarkTable[index].Mark);
  } else if (index == -1) {
    // One character of the Symbols & Characters window, starting at the
    // one chosen last time.
    static std::u16string font;
    // Static, so the font and the character are remembered between calls and shared by both boxes.
    static int32_t last = 0;
    const int32_t code = PickSymbol(font, last, nullptr, smPickAny);
    // No character was chosen, so the box stays as it is.
    if (code <= 0) return;
    last = code;
    std::u16string chosen;
    // Characters beyond 16 bits need two units. For 0x1F600, v is 0xF600, which gives 0xD83D and
    // 0xDE00.
    if (code > 0xFFFF) {
      const int32_t v = code - 0x10000;
      chosen += static_cast<char16_t>(0xD800 + (v >> 10));
      chosen += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      chosen += static_cast<char16_t>(code);
    }
    add = Utf16ToUtf8(chosen);
  } else {
    return;
  }
  // The symbol goes to the end of the text, wherever the caret stands in the box.
  box->SetCaption(box->Caption() + add);
  if (FSymbolTarget) {
    // A box of the find pane takes it as typed.
    if (box->OnChange) box->OnChange(box);
    return;
  }
  // Needed only for the form's own boxes; a foreign box has returned above after its own change
  // handler ran.
  TakeTexts();
}

// Shows what the next search will cover. The label and the radio buttons exclude each other: when
// the user has a choice the label is emptied and the buttons appear, ticked to match the present
// scope.
void TFindReplaceForm::UpdateScopeLabel() {
  TDoc* doc = GetActiveDoc();
  if (!doc) {
    FScopeLbl->SetCaption("");
    FSelRad->SetVisible(false);
    FWholeRad->SetVisible(false);
    FScopeLbl2->SetVisible(false);
    return;
  }
  TFindReplace& find = GetFindReplace();
  const uint8_t scope = find.ScopeFromSelection(*doc);
  // A selection that the search itself made by finding something offers no choice, hence the test
  // of FoundFlag.
  const bool choice =
      DocSelection(*doc).HasSelection() && !SearchStateOf(*doc).FoundFlag && find.SelectionAllowsScopeChoice(*doc);
  bool radios = false;
  if (scope == 1) {
    radios = choice;
    FScopeLbl->SetCaption(radios ? "" : Txt(txtSearchingSelection));
    if (radios) FSelRad->SetChecked(true);
  } else if (scope == 2) {
    FScopeLbl->SetCaption(Txt(txtSearchingRemainder));
  } else {
    FScopeLbl->SetCaption("");
    radios = choice;
    if (radios) FWholeRad->SetChecked(true);
  }
  FSelRad->SetVisible(radios);
  FWholeRad->SetVisible(radios);
  FScopeLbl2->SetVisible(radios);
}

// Any value other than 1 means the find box. A hidden window is brought up only when a document is
// open.
void TFindReplaceForm::FocusBox(int which) {
  TComboBox* box = which == 1 ? FReplaceBox : FFindBox;
  if (!Visible() && GetActiveDoc()) ShowFloating(this, true);
  if (box->CanFocus()) box->SetFocus();
}

bool TFindReplaceForm::FormatTicked() { return FFindFmt->Checked(); }

int TFindReplaceForm::ScopeChoice() {
  // Hidden radio buttons mean that the user was given no choice, and -1 says so; 1 stands for the
  // selection and 0 for the whole document.
  if (!FSelRad->Visible()) return -1;
  return FSelRad->Checked() ? 1 : 0;
}

void TFindReplaceForm::FindNextClick() {
  // A click that arrives while Polling is set is dropped before any text is taken. The other three
  // search buttons do the same.
  if (GetFindReplace().Polling) return;
  TakeTexts();
  GetFindReplace().FindNext();
  // Refreshed after the search, so that entries it added to the histories appear in the lists.
  ShowHistories();
}

void TFindReplaceForm::FindAllClick() {
  if (GetFindReplace().Polling) return;
  TakeTexts();
  (void)GetFindReplace().FindAllOrReplaceAll(false, false, nullptr);
  ShowHistories();
}

void TFindReplaceForm::ReplaceClick() {
  if (GetFindReplace().Polling) return;
  TakeTexts();
  GetFindReplace().Replace(false);
  ShowHistories();
}

void TFindReplaceForm::ReplaceAllClick() {
  if (GetFindReplace().Polling) return;
  TakeTexts();
  // Remembered because the window is hidden for the duration of the replacing and must come back
  // only if it was visible before.
  const bool visible = Visible();
  if (visible) Hide();
  (void)GetFindReplace().FindAllOrReplaceAll(true, false, nullptr);
  if (visible) Show();
  ShowHistories();
}
