/*
 * Edits size, text wrapping and position of one or more pictures through property sets that run
 * parallel to the shapes. ControlChange applies the sender's value to each set it fits, and
 * UpdateControls then folds the sets into one common state, where differing values show blank or
 * unselected. Inline pictures take their size from scales, floating ones from their rectangle, so
 * the size code has a branch for each. ComputeAspects must have run before a resize, since
 * ResizeCopy and ScaleCopy read the ratio it keeps for each set. FUpdating stops the controls' own
 * refresh from being taken for user input.
 */
#include "ui/dialogs/pictures/PictureDialog.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "document/layout/boxes/ShapeLayout.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/Constant.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"

namespace {

constexpr uint32_t kHelpContext = 19000;
// The distance is in twips, the scales in percent.
constexpr int32_t kMaxDistance = 31680, kMinScale = 5, kMaxScale = 1000;
// Mixed and undefined share one value, so a property that is undefined in the sets shows blank
// just like one that differs between them.
constexpr int32_t kMixed = ShapePropUndefined;
// The wrap kind of each style box.
constexpr int32_t kStyleKinds[WrapStyleCount] = {wkInline, wkSquare, wkTight, wkThrough, wkTopBottom, wkNone, wkNone};
// Top, left, right, bottom: the ids and the edit names below share this order, and UpdateControls
// relies on 1 and 2 being left and right.
const int32_t kDistIds[4] = {spWrapDistTop, spWrapDistLeft, spWrapDistRight, spWrapDistBottom};
const char* const kDistNames[4] = {"TDistEdt", "LDistEdt", "RDistEdt", "BDistEdt"};
const char* const kSideNames[4] = {"SideBothBtn", "SideLeftBtn", "SideRightBtn", "SideLargestBtn"};

// The page shown at the last OK, for the program's run.
int gRememberedPage = 0;

// Empty parts are kept, because the position of a part is its value: "A||C" gives three parts, and
// C stays number 2.
std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '|')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// The reference lists: "Margin", "Page", ... with their values as objects
// (an empty name is not offered).
void FillRefs(TComboBox* box, uint16_t text, bool withParagraph) {
  box->Clear();
  const std::vector<std::string> names = SplitBars(Txt(text));
  for (size_t v = 0; v < names.size(); ++v) {
    // Entry 2 of the vertical references is dropped on request.
    if (names[v].empty() || (!withParagraph && v == 2 && text == txtPicDlgVerRefs)) continue;
    // The value travels with the item, since skipped names make the row number differ from it.
    box->AddItem(names[v], reinterpret_cast<void*>(static_cast<intptr_t>(v)));
  }
}

// A value that is not in the list, such as -1 or the mixed mark, clears the selection.
void SelectRef(TComboBox* box, int32_t value) {
  int found = -1;
  for (int i = 0; i < box->Count(); ++i)
    if (reinterpret_cast<intptr_t>(box->Items().Objects(i)) == value) found = i;
  box->SetItemIndex(found);
}

// Answers -1 when nothing is selected; the stored values start at 0, so callers test for >= 0.
int32_t RefOf(const TComboBox* box) {
  const int i = box->ItemIndex();
  return i < 0 ? -1 : static_cast<int32_t>(reinterpret_cast<intptr_t>(box->Items().Objects(i)));
}

bool Defined(const TRect& r) {
  // INT32_MIN marks an edge that is not set, and one such edge makes the whole rectangle
  // undefined.
  return r.Left != INT32_MIN && r.Top != INT32_MIN && r.Right != INT32_MIN && r.Bottom != INT32_MIN;
}

bool Floats(const TShapeProps& p) { return p.WrapKind != wkInline; }

// The size a copy shows: a floating picture's rectangle, else its natural
// size at its scales.
int32_t ShownWidth(const TShapeProps& p) {
  if (Floats(p) && Defined(p.Position)) return p.Position.Width();
  // The product is formed in 64 bits, as a large picture at a large scale could overflow 32. A
  // natural width of 3000 at 50 % gives 1500.
  return static_cast<int32_t>(int64_t(p.PictureWidth) * p.ScaleX / 100);
}
int32_t ShownHeight(const TShapeProps& p) {
  if (Floats(p) && Defined(p.Position)) return p.Position.Height();
  return static_cast<int32_t>(int64_t(p.PictureHeight) * p.ScaleY / 100);
}

// A floating picture's scales follow its rectangle; a picture of unknown
// natural size keeps its own.
int32_t ShownScale(int32_t size, int32_t natural, int32_t own) {
  if (natural <= 0) return own;
  // A rectangle 1500 wide over a natural width of 3000 gives 50 %. The clamp keeps a negative or
  // huge result within range.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(size) * 100 / natural, 0, INT32_MAX));
}

// Keeps the common value; a differing one makes it mixed.
void Join(int32_t& common, int32_t value, bool first) {
  // Once mixed, the value stays mixed: 100, 50, 100 ends as mixed although the last equals the
  // first.
  if (first)
    common = value;
  else if (common != value)
    common = kMixed;
}

void ShowValue(TUpDownEdit* edit, int32_t value, bool twips) {
  // Numbers that are not twips are compared with the edit's range directly; twips must be
  // converted first, which is done below.
  if (value == kMixed || (!twips && (value < edit->Min || value > edit->Max))) {
    edit->SetBlank(true);
    return;
  }
  if (twips) {
    // Values outside the edit's range (from other programs' files) show
    // blank and stay as they are.
    if (ToCurrentUnit(value) < edit->Min || ToCurrentUnit(value) > edit->Max) {
      edit->SetBlank(true);
      return;
    }
    edit->SetValueInTwips(value);
  } else {
    edit->SetValue(value);
  }
}

// Blank stands for mixed or unfinished input, so it must not be written to the sets.
bool Given(const TUpDownEdit* edit) { return edit->IsValid() && !edit->Text().empty(); }

}  // namespace

// The reverse of kStyleKinds. Styles 5 and 6 share one wrap kind and are told apart by the
// behind-document property; an unknown kind gives -1, which selects no style box.
int WrapStyleOf(const TShapeProps& props) {
  switch (props.WrapKind) {
    case wkInline: return 0;
    case wkSquare: return 1;
    case wkTight: return 2;
    case wkThrough: return 3;
    case wkTopBottom: return 4;
    case wkNone: return props.GetProp(spBehindDocument) == 1 ? 5 : 6;
    default: return -1;
  }
}

TShpFormatForm::TShpFormatForm(TComponent* owner, const std::vector<TShape*>& shapes, std::vector<TShapeProps>& props)
    : TStdDlgForm(owner, DialogFormChain("TShpFormatForm")), FShapes(shapes), FProps(props) {
  SetHelpContext(kHelpContext);
  if (FProps.size() > 1) SetCaption(Format(Txt(txtPicDlgCaptionMany), {static_cast<long long>(FProps.size())}));
  auto change = [this](TControl* c) { ControlChange(c); };
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    FTabs[i] = FormPart<TButton>(this, ("Tab" + n + "Btn").c_str());
    FPages[i] = FormPart<TPanel>(this, ("Page" + n + "Pnl").c_str());
    SetPageSelector(FTabs[i], FPages[i]);
    FTabs[i]->OnClick = [this, i](TControl*) { ShowPage(i); };
  }
  for (int i = 0; i < WrapStyleCount; ++i) {
    const std::string n = "Style" + std::to_string(i);
    FStyles[i] = FormPart<TPaintBox>(this, (n + "Bx").c_str());
    FStyleImages[i] = std::make_unique<TBitmap>();
    FStyles[i]->OnClick = [this, i](TControl*) { ChooseStyle(i); };
    // A double click chooses the style and then takes the same path as a dialog button, including
    // the validation of the edits.
    FStyles[i]->OnDblClick = [this, i](TControl* c) {
      ChooseStyle(i);
      DlgButtonClick(c);
    };
    FStyles[i]->OnPaint = [this, i](TControl*) {
      TPaintBox* box = FStyles[i];
      // The preview is kept as a bitmap and drawn again here just when the box has changed size.
      // Changes of the chosen style are drawn by UpdateControls.
      if (FStyleImages[i]->Width() != box->Width() || FStyleImages[i]->Height() != box->Height()) DrawStyle(i);
      box->Canvas().Draw(0, 0, *FStyleImages[i]);
    };
    if (TLabel* l = Find<TLabel>((n + "Lbl").c_str())) l->OnClick = [this, i](TControl*) { ChooseStyle(i); };
  }
  for (int i = 0; i < 4; ++i) {
    FSides[i] = FormPart<TRadioButton>(this, kSideNames[i]);
    FSides[i]->OnClick = change;
    FDist[i] = FormPart<TUpDownEdit>(this, kDistNames[i]);
    FDist[i]->UseMeasurementUnitTail();
    FDist[i]->Min = 0;
    FDist[i]->Max = ToCurrentUnit(kMaxDistance);
    FDist[i]->OnChange = change;
  }
  FHorAlignBtn = FormPart<TRadioButton>(this, "HorAlignBtn");
  FHorAlign = FormPart<TComboBox>(this, "HorAlignBox");
  FHorAlignRel = FormPart<TComboBox>(this, "HorAlignRelBox");
  FHorAbsBtn = FormPart<TRadioButton>(this, "HorAbsBtn");
  FHorAbs = FormPart<TUpDownEdit>(this, "HorAbsEdit");
  FHorAbsRel = FormPart<TComboBox>(this, "HorAbsRelBox");
  FVerAlignBtn = FormPart<TRadioButton>(this, "VerAlignBtn");
  FVerAlign = FormPart<TComboBox>(this, "VerAlignBox");
  FVerAlignRel = FormPart<TComboBox>(this, "VerAlignRelBox");
  FVerAbsBtn = FormPart<TRadioButton>(this, "VerAbsBtn");
  FVerAbs = FormPart<TUpDownEdit>(this, "VerAbsEdit");
  FVerAbsRel = FormPart<TComboBox>(this, "VerAbsRelBox");
  FHorAlign->Clear();
  for (const std::string& s : SplitBars(Txt(txtPicDlgHorAligns))) FHorAlign->AddItem(s);
  FVerAlign->Clear();
  for (const std::string& s : SplitBars(Txt(txtPicDlgVerAligns))) FVerAlign->AddItem(s);
  FillRefs(FHorAlignRel, txtPicDlgHorRefs, true);
  FillRefs(FHorAbsRel, txtPicDlgHorRefs, true);
  // The vertical alignment list leaves out reference 2, which the absolute position below it
  // offers.
  FillRefs(FVerAlignRel, txtPicDlgVerRefs, false);
  FillRefs(FVerAbsRel, txtPicDlgVerRefs, true);
  for (TUpDownEdit* e : {FHorAbs, FVerAbs}) {
    e->UseMeasurementUnitTail();
    // Offsets may be negative, for a picture that starts before its reference.
    e->Min = -ToCurrentUnit(kMaxDistance);
    e->Max = ToCurrentUnit(kMaxDistance);
    e->OnChange = change;
  }
  for (TControl* c : std::initializer_list<TControl*>{FHorAlignBtn, FHorAbsBtn, FVerAlignBtn, FVerAbsBtn})
    c->OnClick = change;
  for (TComboBox* b : {FHorAlign, FHorAlignRel, FHorAbsRel, FVerAlign, FVerAlignRel, FVerAbsRel}) b->OnChange = change;
  FWidth = FormPart<TUpDownEdit>(this, "WidthEdit");
  FHeight = FormPart<TUpDownEdit>(this, "HeightEdit");
  FScaleX = FormPart<TUpDownEdit>(this, "ScaleXEdit");
  FScaleY = FormPart<TUpDownEdit>(this, "ScaleYEdit");
  int32_t widest = 0, tallest = 0;
  // The edits serve all the sets at once, so their range comes from the widest and the tallest
  // picture.
  for (const TShapeProps& p : FProps) {
    widest = std::max(widest, p.PictureWidth);
    tallest = std::max(tallest, p.PictureHeight);
    // A damaged picture of no size keeps its scales: nothing divides by it.
    if (p.PictureWidth <= 0 || p.PictureHeight <= 0) FSizeKnown = false;
  }
  for (auto [edit, natural] : {std::pair{FWidth, widest}, std::pair{FHeight, tallest}}) {
    edit->UseMeasurementUnitTail();
    edit->Min = 0;
    // Ten times the natural size matches the 1000 % limit of the scales: 3000 twips allow 30000.
    // The 64-bit product and the cap keep very large pictures from overflowing.
    edit->Max = ToCurrentUnit(static_cast<int32_t>(std::min<int64_t>(int64_t(natural) * 10, INT32_MAX / 100)));
    edit->OnChange = change;
  }
  for (TUpDownEdit* e : {FScaleX, FScaleY}) {
    e->SetTailString("%");
    e->Min = kMinScale;
    e->Max = kMaxScale;
    e->Increment = 1;
    // The value is set before the handler is attached, so it does not reach ControlChange.
    e->SetValue(100);
    e->OnChange = change;
  }
  FLock = FormPart<TCheckBox>(this, "LockBox");
  FLock->OnClick = change;
  FZoom = FormPart<TCheckBox>(this, "ZoomBox");
  FZoom->OnClick = change;
  FInfo = FormPart<TLabel>(this, "InfoLbl2");
  FInfo->SetCaption(InfoText());
  // The ratios must exist before the first change, because the resize methods index FAspect by
  // set.
  ComputeAspects();
  UpdateControls();
  ShowPage(gRememberedPage);
}

TShpFormatForm::~TShpFormatForm() = default;

void TShpFormatForm::ShowPage(int page) {
  FPage = std::clamp(page, 0, 2);
  for (int i = 0; i < 3; ++i) FPages[i]->SetVisible(i == FPage);
}

// Takes width over height as shown now, not the natural ratio. A 3000 by 2000 picture at 50 % and
// 100 % gives 150000 / 200000 = 0.75; the missing division by 100 cancels out. It runs again after
// a style change or a click on the lock, but not after each resize, so rounding does not creep
// into a locked ratio. A set without a usable size keeps 1.0.
void TShpFormatForm::ComputeAspects() {
  FAspect.assign(FProps.size(), 1.0);
  for (size_t i = 0; i < FProps.size(); ++i) {
    const TShapeProps& p = FProps[i];
    double w = 0, h = 0;
    if (Floats(p) && Defined(p.Position)) {
      w = p.Position.Width();
      h = p.Position.Height();
    } else {
      w = double(p.PictureWidth) * p.ScaleX;
      h = double(p.PictureHeight) * p.ScaleY;
    }
    if (w > 0 && h > 0) FAspect[i] = w / h;
  }
}

// Builds the info text: the picture formats, the total of the file bytes, and the pixel size if
// the pictures agree on it. Shapes without a picture are skipped.
std::string TShpFormatForm::InfoText() {
  static const int kOrder[4] = {gkSvg, gkJpeg, gkPng, gkMetafile};
  const std::vector<std::string> names = SplitBars(Txt(txtPicDlgKinds));
  std::map<int, int> counts;
  int64_t bytes = 0;
  int32_t pw = -1, ph = -1;
  bool samePixels = true;
  for (TShape* s : FShapes) {
    TDocGraphic* g = s ? s->Picture.get() : nullptr;
    if (!g) continue;
    ++counts[g->Kind];
    bytes += static_cast<int64_t>(g->ReadBytes().size());
    const bool wasUnloaded = !g->Load();
    const int32_t w = g->PixelWidth(), h = g->PixelHeight();
    // Each picture is compared with the one before, which is enough to find out whether all agree.
    // A metafile or a picture without a kind drops the pixel size from the text.
    if (g->Kind == gkMetafile || g->Kind == gkNone || (pw >= 0 && (w != pw || h != ph))) samePixels = false;
    pw = w;
    ph = h;
    // Load was needed for the pixel size. Under memory pressure the picture is released again, so
    // that a large selection does not stay loaded as a whole.
    if (!wasUnloaded && IsPictureMemoryExceeded()) g->SetUnloaded(true);
  }
  auto kindName = [&](int kind) {
    return kind >= 0 && kind < static_cast<int>(names.size()) ? names[static_cast<size_t>(kind)] : std::string("?");
  };
  std::string kinds;
  // A single format is named alone; several are listed in the fixed order above, each with its
  // count in brackets.
  if (counts.size() == 1) {
    kinds = kindName(counts.begin()->first);
  } else {
    for (int kind : kOrder) {
      if (!counts.count(kind)) continue;
      if (!kinds.empty()) kinds += ", ";
      kinds += kindName(kind) + " (" + std::to_string(counts[kind]) + ")";
    }
  }
  // The test for pw > 0 also covers a selection without any picture, where pw is still -1.
  const std::string pixels = samePixels && pw > 0
                                 ? Format(Txt(txtPicDlgOriginalPixels), {std::to_string(pw), std::to_string(ph)})
                                 : std::string();
  return Format(Txt(txtPicDlgInfo), {Txt(counts.size() > 1 ? txtPicDlgGraphicFormats : txtPicDlgGraphicFormat), kinds,
                                     Txt(FShapes.size() > 1 ? txtPicDlgTotalFileSize : txtPicDlgFileSize),
                                     FormatNumberGrouped(bytes), pixels});
}

// Draws the preview of one style into its bitmap, scaled to the box; OnPaint just copies the
// result.
void TShpFormatForm::DrawStyle(int i) {
  TPaintBox* box = FStyles[i];
  const int32_t w = std::max(box->Width(), 0), h = std::max(box->Height(), 0);
  TBitmap& bmp = *FStyleImages[i];
  bmp.SetSize(w, h);
  if (w <= 0 || h <= 0) return;
  TCanvas& c = bmp.Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = GetSysColor(TSysColor::Window);
  c.FillRect(TRect{0, 0, w, h});
  // Text rows and a picture standing among them as the style places it.
  const int32_t u = std::max(h / 14, 1), m = 3 * u;
  const TRect pic{w / 2 - w / 5, h / 2 - h / 6, w / 2 + w / 5, h / 2 + h / 6};
  const TColor text = GetSysColor(TSysColor::WindowText), picture = 0x3070C0;
  auto rows = [&](bool skipPicture, int32_t gap) {
    c.Brush.Color = text;
    for (int32_t y = m; y + u <= h - m; y += 2 * u) {
      // Rows that come within gap of the picture are interrupted. Style 4 leaves them out
      // completely, the others draw a piece on each side.
      if (skipPicture && y + u > pic.Top - gap && y < pic.Bottom + gap) {
        if (i == 4) continue;
        c.FillRect(TRect{m, y, pic.Left - gap, y + u});
        c.FillRect(TRect{pic.Right + gap, y, w - m, y + u});
      } else {
        c.FillRect(TRect{m, y, w - m, y + u});
      }
    }
  };
  auto drawPicture = [&] {
    c.Brush.Color = picture;
    // Styles 2 and 3 follow the picture's outline, which the round shape hints at.
    if (i == 2 || i == 3) {
      c.Ellipse(pic);
    } else {
      c.FillRect(pic);
    }
  };
  switch (i) {
    case 0: {
      c.Brush.Color = text;
      for (int32_t y = m; y + u <= h - m; y += 2 * u) c.FillRect(TRect{m, y, w - m, y + u});
      c.Brush.Color = picture;
      c.FillRect(TRect{w / 2 - w / 8, h / 2 - h / 6, w / 2 + w / 8, h / 2 + u});
      break;
    }
    // The drawing order makes the difference between 5 and 6: here the text goes over the picture,
    // there the picture over the text.
    case 5:
      drawPicture();
      rows(false, 0);
      break;
    case 6:
      rows(false, 0);
      drawPicture();
      break;
    default:
      rows(true, i == 3 ? 0 : u);
      drawPicture();
      break;
  }
  // The frame is part of the bitmap, so a new choice means drawing both the old and the new style
  // again.
  if (FStyle == i) {
    // The chosen style is framed in red that stands out from the face.
    c.Brush.Color = 0x0000FF;
    for (int32_t k = 0; k < std::max(UiMetrics.ThinLine * 2, 2); ++k) c.FrameRect(TRect{k, k, w - k, h - k});
  }
}

// Applies one style to all the sets. Calls during a refresh and numbers outside the style boxes
// are ignored.
void TShpFormatForm::ChooseStyle(int style) {
  if (FUpdating || style < 0 || style >= WrapStyleCount) return;
  const int32_t kind = kStyleKinds[style];
  for (size_t i = 0; i < FProps.size(); ++i) {
    TShapeProps& p = FProps[i];
    TShape* shape = i < FShapes.size() ? FShapes[i] : nullptr;
    // Tight and through wrapping run along an outline. It is traced from the picture if the set
    // has none; an existing one is kept.
    if ((kind == wkTight || kind == wkThrough) && !p.HasWrapPolygon() && shape && shape->Picture)
      p.WrapPolygon = shape->Picture->TraceOutline();
    // With its shape at hand the set converts itself to the new kind; without one just the kind is
    // recorded.
    if (shape)
      p.ChangeWrapKind(*shape, kind);
    else
      p.WrapKind = kind;
    // For style 5 this property is what separates it from style 6. Tight and through set it too,
    // and the remaining styles remove it.
    if (kind == wkTight || kind == wkThrough || style == 5)
      p.SetProp(spBehindDocument, 1);
    else
      p.DeleteProp(spBehindDocument);
  }
  // A change between inline and floating also changes where the size is read from, so the ratios
  // are taken anew.
  ComputeAspects();
  UpdateControls(nullptr);
}

// Switches a floating copy to an absolute position against a reference
// without moving it: its rectangle on the page now is stored back as
// offsets from the new reference.
void TShpFormatForm::SetAbsolute(size_t i, bool horizontal, int32_t reference) {
  TShapeProps& p = FProps[i];
  TShape* shape = i < FShapes.size() ? FShapes[i] : nullptr;
  TPlacementFrame frame;
  TRect placed{};
  // The rectangle must be read before the properties below change, as it depends on the old
  // position.
  const bool known = shape && GetShapePageRect(*shape, p, frame, placed);
  p.SetProp(horizontal ? spPosH : spPosV, 0);
  p.SetProp(horizontal ? spPosRelH : spPosRelV, reference);
  // The set already holds the new reference here, so the offsets are stored against it. If the
  // rectangle could not be found, the old offsets stay.
  if (known) p.Position = StoreShapePosition(placed, frame, p);
}

// Sets the width or the height, as widthGiven says; the other argument is not read. With the ratio
// locked the other side follows: at a ratio of 1.5 a width of 3000 gives a height of 2000.
void TShpFormatForm::ResizeCopy(size_t i, int32_t width, int32_t height, bool widthGiven) {
  TShapeProps& p = FProps[i];
  const bool lock = p.GetProp(spLockAspectRatio) == 1;
  const double aspect = FAspect[i] > 0 ? FAspect[i] : 1.0;
  if (Floats(p)) {
    // A floating set without a rectangle gets one of its shown size at the origin, so that there
    // are edges to move.
    if (!Defined(p.Position)) p.Position = TRect{0, 0, ShownWidth(p), ShownHeight(p)};
    if (widthGiven) {
      p.Position.Right = p.Position.Left + width;
      if (lock) p.Position.Bottom = p.Position.Top + static_cast<int32_t>(std::lround(width / aspect));
    } else {
      p.Position.Bottom = p.Position.Top + height;
      if (lock) p.Position.Right = p.Position.Left + static_cast<int32_t>(std::lround(height * aspect));
    }
    return;
  }
  // The natural size is a divisor below.
  if (p.PictureWidth <= 0 || p.PictureHeight <= 0) return;
  // An inline picture has no size of its own, so the size becomes a whole percentage, rounded
  // down: 1000 of a natural 3000 is stored as 33 %, and no less than 5 %.
  if (widthGiven)
    ScaleCopy(i, std::max<int32_t>(kMinScale, static_cast<int32_t>(int64_t(width) * 100 / p.PictureWidth)), 0, true);
  else
    ScaleCopy(i, 0, std::max<int32_t>(kMinScale, static_cast<int32_t>(int64_t(height) * 100 / p.PictureHeight)), false);
}

void TShpFormatForm::ScaleCopy(size_t i, int32_t scaleX, int32_t scaleY, bool xGiven) {
  TShapeProps& p = FProps[i];
  if (p.PictureWidth <= 0 || p.PictureHeight <= 0) return;
  const bool lock = p.GetProp(spLockAspectRatio) == 1;
  const double aspect = FAspect[i] > 0 ? FAspect[i] : 1.0;
  // A floating picture does not store the percentage. It is turned into a rectangle size, 150 % of
  // 3000 being 4500, and UpdateControls derives the scale from that rectangle again.
  if (Floats(p)) {
    if (!Defined(p.Position)) p.Position = TRect{0, 0, ShownWidth(p), ShownHeight(p)};
    if (xGiven) {
      const int32_t w = static_cast<int32_t>(int64_t(p.PictureWidth) * scaleX / 100);
      p.Position.Right = p.Position.Left + w;
      if (lock) p.Position.Bottom = p.Position.Top + static_cast<int32_t>(std::lround(w / aspect));
    } else {
      const int32_t h = static_cast<int32_t>(int64_t(p.PictureHeight) * scaleY / 100);
      p.Position.Bottom = p.Position.Top + h;
      if (lock) p.Position.Right = p.Position.Left + static_cast<int32_t>(std::lround(h * aspect));
    }
    return;
  }
  if (xGiven) {
    p.ScaleX = std::max(kMinScale, scaleX);
    // The second scale restores the shown ratio. For a 3000 by 2000 picture locked at 0.75,
    // setting ScaleX to 100 gives 3000 * 100 / (2000 * 0.75) = 200. The lower limit of 5 % takes
    // precedence over the exact ratio.
    if (lock)
      p.ScaleY = std::max<int32_t>(
          kMinScale, static_cast<int32_t>(std::lround(double(p.PictureWidth) * p.ScaleX / (p.PictureHeight * aspect))));
  } else {
    p.ScaleY = std::max(kMinScale, scaleY);
    if (lock)
      p.ScaleX = std::max<int32_t>(
          kMinScale, static_cast<int32_t>(std::lround(double(p.PictureHeight) * p.ScaleY * aspect / p.PictureWidth)));
  }
}

// Writes the sender's value to every set it applies to, then refreshes the other controls.
void TShpFormatForm::ControlChange(TControl* sender) {
  if (FUpdating) return;
  for (size_t i = 0; i < FProps.size(); ++i) {
    TShapeProps& p = FProps[i];
    // Wrapping and position exist for floating pictures; inline ones in the same selection pass
    // over this block.
    if (Floats(p)) {
      for (int k = 0; k < 4; ++k) {
        if (sender == FSides[k] && FSides[k]->Checked()) p.WrapSide = k;
        // Distances are stored in EMU, so UpdateControls divides by the same factor.
        if (sender == FDist[k] && Given(FDist[k])) p.SetProp(kDistIds[k], FDist[k]->GetValueInTwips() * EmuPerTwip);
      }
      if (sender == FHorAlignBtn && FHorAlignBtn->Checked()) {
        const int32_t posh = p.GetProp(spPosH);
        // An existing alignment of 1 to 3 is kept. Anything else, including an absolute position,
        // starts with alignment 1 against reference 0.
        if (posh < 1 || posh > 3) {
          p.SetProp(spPosH, 1);
          p.SetProp(spPosRelH, 0);
        }
      } else if (sender == FHorAlign && FHorAlign->ItemIndex() >= 0) {
        // The stored value is one more than the row, because 0 means an absolute position.
        p.SetProp(spPosH, FHorAlign->ItemIndex() + 1);
      } else if (sender == FHorAlignRel && RefOf(FHorAlignRel) >= 0) {
        p.SetProp(spPosRelH, RefOf(FHorAlignRel));
      } else if (sender == FHorAbsBtn && FHorAbsBtn->Checked()) {
        SetAbsolute(i, true, 2);
      } else if (sender == FHorAbsRel && RefOf(FHorAbsRel) >= 0) {
        // A new reference changes the offset rather than the place on the page, and the refresh
        // then shows the new number.
        SetAbsolute(i, true, RefOf(FHorAbsRel));
      } else if (sender == FHorAbs && Given(FHorAbs) && Defined(p.Position)) {
        // The width is taken before the left edge moves, so the picture is shifted and not
        // stretched.
        const int32_t w = p.Position.Width();
        p.Position.Left = FHorAbs->GetValueInTwips();
        p.Position.Right = p.Position.Left + w;
      } else if (sender == FVerAlignBtn && FVerAlignBtn->Checked()) {
        const int32_t posv = p.GetProp(spPosV);
        if (posv < 1 || posv > 3) {
          p.SetProp(spPosV, 1);
          p.SetProp(spPosRelV, 0);
        }
      } else if (sender == FVerAlign && FVerAlign->ItemIndex() >= 0) {
        p.SetProp(spPosV, FVerAlign->ItemIndex() + 1);
      } else if (sender == FVerAlignRel && RefOf(FVerAlignRel) >= 0) {
        p.SetProp(spPosRelV, RefOf(FVerAlignRel));
      } else if (sender == FVerAbsBtn && FVerAbsBtn->Checked()) {
        SetAbsolute(i, false, 2);
      } else if (sender == FVerAbsRel && RefOf(FVerAbsRel) >= 0) {
        SetAbsolute(i, false, RefOf(FVerAbsRel));
      } else if (sender == FVerAbs && Given(FVerAbs) && Defined(p.Position)) {
        const int32_t h = p.Position.Height();
        p.Position.Top = FVerAbs->GetValueInTwips();
        p.Position.Bottom = p.Position.Top + h;
      }
    }
    if (FSizeKnown) {
      if (sender == FWidth && Given(FWidth)) ResizeCopy(i, FWidth->GetValueInTwips(), 0, true);
      if (sender == FHeight && Given(FHeight)) ResizeCopy(i, 0, FHeight->GetValueInTwips(), false);
      if (sender == FScaleX && Given(FScaleX)) ScaleCopy(i, FScaleX->Value(), 0, true);
      if (sender == FScaleY && Given(FScaleY)) ScaleCopy(i, 0, FScaleY->Value(), false);
    }
    // The grayed state stands for differing sets and is not a choice, so it changes nothing.
    if (sender == FLock && FLock->State() != TCheckBoxState::cbGrayed) p.SetProp(spLockAspectRatio, FLock->Checked());
    if (sender == FZoom && !Floats(p)) p.UniformScaleFlag = FZoom->Checked() ? 1 : 0;
  }
  // Runs after the loop, so each set holds its new lock and later resizing keeps the proportions
  // of this moment.
  if (sender == FLock) ComputeAspects();
  // The sender is passed on so that an edit is not rewritten while the user types in it.
  UpdateControls(sender);
}

// Collects the common values of the sets first, then enables and fills the controls from them.
// With no sender every control is filled.
void TShpFormatForm::UpdateControls(const TControl* sender) {
  FUpdating = true;
  // One aggregate of the copies, from the first floating one (or the
  // first).
  int32_t style = 0, side = kMixed, dist[4] = {}, posh = kMixed, relh = kMixed, posv = kMixed, relv = kMixed;
  int32_t left = kMixed, top = kMixed, width = 0, height = 0, scaleX = 0, scaleY = 0, lock = 0, zoom = 0;
  bool anyFloating = false, anyInline = false, firstFloating = true;
  for (size_t i = 0; i < FProps.size(); ++i) {
    const TShapeProps& p = FProps[i];
    const bool first = i == 0;
    Join(style, WrapStyleOf(p), first);
    const int32_t w = ShownWidth(p), h = ShownHeight(p);
    Join(width, w, first);
    Join(height, h, first);
    Join(scaleX, Floats(p) ? ShownScale(w, p.PictureWidth, p.ScaleX) : p.ScaleX, first);
    Join(scaleY, Floats(p) ? ShownScale(h, p.PictureHeight, p.ScaleY) : p.ScaleY, first);
    Join(lock, p.GetProp(spLockAspectRatio) == 1 ? 1 : 0, first);
    if (Floats(p)) {
      // Floating values start at the first floating set, which need not be the first set. Starting
      // them from an inline one would wrongly give mixed.
      const bool f = firstFloating;
      firstFloating = false;
      anyFloating = true;
      Join(side, p.WrapSide, f);
      for (int k = 0; k < 4; ++k) {
        const int32_t emu = p.GetProp(kDistIds[k]);
        // An undefined distance counts as 0.
        Join(dist[k], emu == ShapePropUndefined ? 0 : emu / EmuPerTwip, f);
      }
      Join(posh, p.GetProp(spPosH), f);
      Join(relh, p.GetProp(spPosRelH), f);
      Join(posv, p.GetProp(spPosV), f);
      Join(relv, p.GetProp(spPosRelV), f);
      Join(left, Defined(p.Position) ? p.Position.Left : kMixed, f);
      Join(top, Defined(p.Position) ? p.Position.Top : kMixed, f);
    } else {
      Join(zoom, p.UniformScaleFlag ? 1 : 0, !anyInline);
      anyInline = true;
    }
  }
  // Differing styles and an unknown style both end as -1. The kind below is then mixed, which
  // makes the wrapping controls available as long as something floats.
  FStyle = style == kMixed ? -1 : style;
  for (int i = 0; i < WrapStyleCount; ++i) {
    DrawStyle(i);
    FStyles[i]->Invalidate();
  }
  const int32_t kind = FStyle < 0 ? kMixed : kStyleKinds[FStyle];
  const bool mixed = kind == kMixed;
  const bool sides = mixed || kind == wkSquare || kind == wkTight || kind == wkThrough;
  const bool leftRight = sides;
  const bool topBottom = mixed || kind == wkSquare || kind == wkTopBottom;
  for (int k = 0; k < 4; ++k) {
    FSides[k]->SetEnabled(sides && anyFloating);
    FSides[k]->SetChecked(sides && anyFloating && side == k);
  }
  for (int k = 0; k < 4; ++k) {
    const bool on = anyFloating && ((k == 1 || k == 2) ? leftRight : topBottom);
    FDist[k]->SetEnabled(on);
    if (sender == FDist[k]) continue;
    // A distance the style does not use shows 0, but the stored value is kept, since FUpdating
    // holds back the change event.
    if (!on)
      FDist[k]->SetValueInTwips(0);
    else
      ShowValue(FDist[k], dist[k] < 0 ? kMixed : dist[k], true);
  }
  // Position: only floating pictures have one.
  auto axis = [&](TRadioButton* alignBtn, TComboBox* align, TComboBox* alignRel, TRadioButton* absBtn, TUpDownEdit* abs,
                  TComboBox* absRel, int32_t pos, int32_t rel, int32_t offset) {
    // Position 0 is absolute and 1 to 3 are alignments. With a mixed or other value neither button
    // is checked, and the lists and the edit are cleared and disabled.
    const bool aligned = anyFloating && pos != kMixed && pos >= 1 && pos <= 3;
    const bool absolute = anyFloating && pos == 0;
    alignBtn->SetEnabled(anyFloating);
    absBtn->SetEnabled(anyFloating);
    alignBtn->SetChecked(aligned);
    absBtn->SetChecked(absolute);
    align->SetEnabled(aligned);
    alignRel->SetEnabled(aligned);
    abs->SetEnabled(absolute);
    absRel->SetEnabled(absolute);
    if (sender != align) align->SetItemIndex(aligned ? pos - 1 : -1);
    if (sender != alignRel) SelectRef(alignRel, aligned ? rel : -1);
    if (sender != absRel) SelectRef(absRel, absolute ? rel : -1);
    if (sender != abs) {
      if (absolute)
        ShowValue(abs, offset, true);
      else
        abs->SetBlank(true);
    }
  };
  axis(FHorAlignBtn, FHorAlign, FHorAlignRel, FHorAbsBtn, FHorAbs, FHorAbsRel, posh, relh, left);
  axis(FVerAlignBtn, FVerAlign, FVerAlignRel, FVerAbsBtn, FVerAbs, FVerAbsRel, posv, relv, top);
  // Size.
  for (TUpDownEdit* e : {FWidth, FHeight, FScaleX, FScaleY}) e->SetEnabled(FSizeKnown);
  if (sender != FWidth) ShowValue(FWidth, width, true);
  if (sender != FHeight) ShowValue(FHeight, height, true);
  if (sender != FScaleX) ShowValue(FScaleX, scaleX, false);
  if (sender != FScaleY) ShowValue(FScaleY, scaleY, false);
  // The third state is offered just while the sets differ; after that a click goes between on and
  // off.
  FLock->SetAllowGrayed(lock == kMixed);
  FLock->SetState(lock == kMixed ? TCheckBoxState::cbGrayed
                  : lock         ? TCheckBoxState::cbChecked
                                 : TCheckBoxState::cbUnchecked);
  FZoom->SetEnabled(anyInline);
  FZoom->SetChecked(anyInline && zoom != 0);
  FUpdating = false;
}

void TShpFormatForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // Disabled edits are not checked, and blank is accepted because it means leaving differing
  // values alone.
  for (TUpDownEdit* e : {FDist[0], FDist[1], FDist[2], FDist[3], FHorAbs, FVerAbs, FWidth, FHeight, FScaleX, FScaleY})
    if (e->Enabled() && !e->ValidateOrBlank()) {
      SetModalResult(mrNone);
      return;
    }
  gRememberedPage = FPage;
}

// The shapes and the sets belong together by index; a missing or null shape is tolerated. Changes
// go into the sets as they are made, so after a false answer the caller should not use them.
bool ExecutePictureDialog(const std::vector<TShape*>& shapes, std::vector<TShapeProps>& props) {
  if (props.empty()) return false;
  TShpFormatForm dialog(nullptr, shapes, props);
  return dialog.ShowModal() == mrOk;
}
