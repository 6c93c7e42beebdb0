/*
 * Fills a drop-down menu with items built in code: FillOwnDropDownMenu picks one fill function by
 * the menu's name and, once that has added its items, hands the whole set to BindMenuItems. The
 * document passed in serves only while filling, for check marks, current entries and enabling. The
 * click handlers here capture just an index or id by value, and those that act on a document ask
 * GetCommandTargetDoc for it at click time. Date and time items have no handler of their own and
 * carry the choice in Tag.
 */
#include "ui/commands/toolbars/ToolbarMenus.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Sections.h"
#include "document/model/lists/AutoList.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/texts/DateTimeFormats.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/formatpanes/FormatSamples.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/toolbars/TableTemplateMenu.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/docwindow/lists/ListPreview.h"

// The position in this table is also the part number in the txtUnderlineKindNames text, so both
// must keep the same order. The item at index 2, for example, takes name part 2 and sends kind 1.
const int32_t kUnderlineMenuKinds[18] = {0, 2, 1, 3, 6, 4, 20, 7, 23, 39, 55, 9, 25, 10, 26, 11, 27, 43};

namespace {

// The menu owns the item from here on; the returned pointer lets the caller still set the enabled
// state or a column break.
TMenuItem* AddItem(TMenu& menu, const std::string& caption, std::function<void(TMenuItem*)> click) {
  auto item = std::make_unique<TMenuItem>(menu.Kind());
  item->SetCaption(caption);
  item->OnClick = std::move(click);
  return menu.Items()->Add(std::move(item));
}

void FillUnderline(TMenu& menu) {
  const std::string names = Txt(txtUnderlineKindNames);
  for (size_t i = 0; i < std::size(kUnderlineMenuKinds); ++i) {
    const int32_t kind = kUnderlineMenuKinds[i];
    AddItem(menu, TextPart(names, i), [kind](TMenuItem*) {
      TVarCommandParam value;
      value.Number = kind;
      // The command receives the address of a local variable, so the number is valid only until
      // this handler returns.
      CommandCalls().ExecuteParam(cmdUnderlineKindBox, &value.Number);
    });
  }
}

// The loop index is at once the caption part, the menu position and the preset number that
// ApplyColumnPreset looks up in kCounts, so all three orders must change together.
void FillColumns(TMenu& menu, TDoc* doc) {
  const std::string names = Txt(txtColumnPresets);
  // Two menu columns of four: 1, 3, 5, Left | 2, 4, 6, Right.
  for (int i = 0; i < 8; ++i) {
    TMenuItem* item = AddItem(menu, TextPart(names, static_cast<size_t>(i)), [i](TMenuItem*) {
      if (TDoc* target = GetCommandTargetDoc()) (void)ApplyColumnPreset(*target, i);
    });
    item->SetEnabled(doc != nullptr);
    // Items run down the first menu column (0 to 3) before the break starts the second (4 to 7).
    if (i == 4) item->SetBreak(true);
  }
}

// The language is that of the document, or the user's locale when there is no document or its
// language is none or undefined. If no format information exists for it, the menu gets no items.
void FillDateTimeFormats(TMenu& menu, TDoc* doc, bool times) {
  const uint32_t language = doc ? static_cast<uint32_t>(DocText(*doc).GetCurrentLanguage()) : UserLocaleLanguage();
  TLangDateTimeFormatInfo* info = DateTimeFormats().GetLangInfo(
      language == langNone || language == langUndefined ? UserLocaleLanguage() : language);
  if (!info) return;
  TStringList list;
  GetDateTimeFormatList(*info, times ? 2 : 1, true, list);
  for (int i = 0; i < list.Count(); ++i) {
    // A row's position in the list need not be its format index, so both the command id and the
    // check mark go by the index: a row whose index is 3 gets cmdFirstDateTimeFormat + 3 wherever
    // it stands.
    const int32_t index = FormatListIndex(list, i);
    auto item = std::make_unique<TMenuItem>(menu.Kind());
    item->SetCaption(EscapeMenuCaption(list[i]));
    item->Tag = cmdFirstDateTimeFormat + index;
    item->SetChecked(index == (times ? info->DefaultTime : info->DefaultDate));
    menu.Items()->Add(std::move(item));
  }
}

void FillLanguages(TMenu& menu, TDoc* doc) {
  // The resource items go in first; the recent languages are then inserted ahead of them, with
  // "at" counting the insertions so that they keep the order of the Recent list.
  LoadMenuFromResource(menu, "LNGHIST");
  TLangManager* languages = GetLangManager();
  if (!languages) return;
  int at = 0;
  for (int i = 0; i < languages->Recent.Count(); ++i) {
    // The list keeps language ids in its pointer slots, so the value is converted back and never
    // dereferenced.
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(languages->Recent.Items(i)));
    auto item = std::make_unique<TMenuItem>(menu.Kind());
    item->SetCaption(LanguageName(id));
    item->Tag = -static_cast<intptr_t>(id);
    item->SetEnabled(doc != nullptr);
    item->OnClick = [id](TMenuItem*) {
      TDoc* target = GetCommandTargetDoc();
      // The handler issues the operation on the document directly, so it checks for a missing or
      // read-only document itself.
      if (!target || DocState(*target).IsReadOnly()) return;
      TCharFormat format;
      // Cleared first, so that the language is the one property this format sets.
      CharFormatClear(format);
      format[cpLanguage] = static_cast<int32_t>(id);
      DocState(*target).DoOperation(ocFormatFont, nullptr, nullptr, &format, nullptr, nullptr);
      if (TLangManager* m = GetLangManager()) m->AddToHistory(id);
    };
    menu.Items()->Insert(at++, std::move(item));
  }
  // The separator needs items on both sides: none is added without recent languages or when
  // nothing follows them. With 3 recent languages and 2 resource items it goes in at index 3.
  if (at > 0 && at < menu.Items()->Count()) {
    auto line = std::make_unique<TMenuItem>(menu.Kind());
    line->SetCaption("-");
    menu.Items()->Insert(at, std::move(line));
  }
}

// The frames of a gallery entry's picture.
constexpr TColor kEntryFrame = 0xC0C0C0, kEntryHighlight = 0xFF0000, kEntryCurrent = 0xFFFF00;

// The picture of one gallery entry (nil: none) with its frame; the entry
// matching the selection's list gets a second frame inside the first.
std::shared_ptr<const TBitmap> GalleryEntryPicture(TAutoList* list, int32_t level, int32_t width, int32_t height,
                                                   bool highlighted, bool current) {
  auto picture = std::make_shared<TBitmap>(width, height);
  picture->Fill(0xFFFFFF);
  TCanvas& c = picture->Canvas();
  const TRect all{0, 0, width, height};
  // The preview is inset by 3 pixels to leave room for the frames: the outer one at offset 0 and
  // the two of the current entry at 1 and 2. A picture of 70 by 50 thus has its preview from 3 to
  // 67 across and 3 to 47 down.
  GenerateListPreview(list, level, ListGalleryDoc(), 0xFFFFFF, nullptr, nullptr, 0, kAutoPreviewRows,
                      {3, 3, width - 3, height - 3}, c);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = highlighted ? kEntryHighlight : kEntryFrame;
  c.FrameRect(all);
  if (current) {
    c.Brush.Color = kEntryCurrent;
    c.FrameRect({1, 1, width - 1, height - 1});
    c.FrameRect({2, 2, width - 2, height - 2});
  }
  return picture;
}

// The kind (0 bullets, 1 numbering, 2 outline) selects the picture size, the lists and the
// command, 9320 to 9322.
void FillListGallery(TMenu& menu, TDoc* doc, int kind) {
  static constexpr int32_t kSizes[3][2] = {{70, 50}, {90, 120}, {120, 200}};
  const int32_t width = ScaleByDpi(kSizes[kind][0]), height = ScaleByDpi(kSizes[kind][1]);
  GetListGallery();
  const std::vector<TAutoList*> lists = GalleryKindLists(kind);
  // The selection's list and level (an outline entry shows that level).
  const int32_t handle = doc ? ParFormatGetProp(DocFormats(*doc).SelectionParFormat, ppList) : UndefinedProp;
  // Handle 0 means the selection has no list, which makes "(None)" the current entry. An undefined
  // handle marks no entry at all. Neither is looked up as a list.
  const TAutoList* selected = handle == UndefinedProp || handle == 0 ? nullptr : TAutoList::FromHandle(static_cast<uint32_t>(handle));
  const int32_t selectedLevel =
      doc ? ParFormatGetProp(DocFormats(*doc).SelectionParFormat, ppListLevel) : UndefinedProp;
  // Kinds 0 and 1 show level 0 whatever the selection's level is; the clamp keeps an outline level
  // within 0 to 8.
  const int32_t level = kind == 2 && selectedLevel != UndefinedProp ? std::clamp(selectedLevel, 0, 8) : 0;
  const TCommandId command = 9320 + kind;
  // Entry -1 is "(None)", with a null list. The command gets the zero-based entry while the
  // caption counts from 1, so the item captioned "1" sends 0.
  for (int32_t entry = -1; entry < static_cast<int32_t>(lists.size()); ++entry) {
    TAutoList* list = entry < 0 ? nullptr : lists[static_cast<size_t>(entry)];
    // Lists are compared by content without their start number, so a list in the document that
    // merely starts elsewhere still matches its gallery entry.
    const bool current = doc && (list ? selected && AutoListsEqual(*selected, *list, aleIgnoreStart) : handle == 0);
    auto item = std::make_unique<TMenuItem>(menu.Kind());
    item->SetCaption(entry < 0 ? Txt(txtNone) : std::to_string(entry + 1));
    item->Tag = entry;
    item->Picture = GalleryEntryPicture(list, level, width, height, false, current);
    item->HighlightedPicture = GalleryEntryPicture(list, level, width, height, true, current);
    item->SetEnabled(doc != nullptr);
    item->OnClick = [command, entry](TMenuItem*) {
      // A captured value is const inside the lambda, so a local copy provides the address to pass.
      int32_t chosen = entry;
      CommandCalls().ExecuteParam(command, &chosen);
    };
    menu.Items()->Add(std::move(item));
  }
}

// The sample of a palette format as the pane draws its row.
std::shared_ptr<const TBitmap> PaletteEntryPicture(const TStyle& item, int32_t width, int32_t height,
                                                   TSampleFrame frame) {
  auto picture = std::make_shared<TBitmap>(width, height);
  DrawFormatSample(picture->Canvas(), {0, 0, width, height}, item.DisplayName, PaletteSampleFormat(item.CharFormat),
                   frame);
  return picture;
}

void FillFormatPalette(TMenu& menu, TDoc* doc) {
  const TFormatPalette& palette = GetFormatPalette();
  const bool brush = GetMouseFormatTool() == mftFormatBrush;
  const int32_t height = FormatSampleRowHeight();
  // Palette indices start at 1 and empty ones are skipped, so an item's menu position may differ
  // from its index. The index therefore travels in the handler and, negated, in Tag.
  for (int32_t index = 1; index <= palette.Count(); ++index) {
    const TStyle* format = palette.Item(index);
    if (!format) continue;
    // The picture is as wide as its sample needs, within scaled limits of 50 and 300, so a very
    // long name cannot stretch the menu.
    const int32_t width = std::clamp(FormatSampleWidth(format->DisplayName, PaletteSampleFormat(format->CharFormat)),
                                     ScaleByDpi(50), ScaleByDpi(300));
    const bool inBrush = brush && palette.IsInBrush(index);
    auto item = std::make_unique<TMenuItem>(menu.Kind());
    // Format names are free text; escaping keeps an ampersand in one from being taken as a menu
    // shortcut mark.
    item->SetCaption(EscapeMenuCaption(Utf16ToUtf8(format->DisplayName)));
    item->Tag = -index;
    item->Picture = PaletteEntryPicture(*format, width, height, inBrush ? TSampleFrame::InBrush : TSampleFrame::None);
    // The brush frame takes precedence over the selection frame, so an entry in the brush looks
    // the same highlighted or not.
    item->HighlightedPicture =
        PaletteEntryPicture(*format, width, height, inBrush ? TSampleFrame::InBrush : TSampleFrame::Selected);
    item->SetEnabled(doc != nullptr);
    item->OnClick = [index](TMenuItem*) {
      TDoc* target = GetCommandTargetDoc();
      if (!target) return;
      // With a selection (and the brush off) the format is applied as the
      // pane applies it, the pane's row following; else it goes into the
      // Format Brush.
      if (GetMouseFormatTool() != mftFormatBrush && DocSelection(*target).HasSelection()) {
        if (TFormatPalManager* pane = GetFormatPalManager()) pane->SetHighlighted(index);
        (void)ApplyPaletteFormat(*target, index);
      } else {
        LoadPaletteFormatIntoBrush(index);
      }
    };
    menu.Items()->Add(std::move(item));
  }
}

}  // namespace

// Works on a copy of the section's properties and applies it as a whole, so settings other than
// the columns are carried over. Returns false for a preset outside 0 to 7 or when the caret's
// paragraph has no section.
bool ApplyColumnPreset(TDoc& doc, int preset) {
  if (preset < 0 || preset > 7) return false;
  TSection* section = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
  if (!section) return false;
  TSectionProps props = section->Props;
  static constexpr int32_t kCounts[8] = {1, 3, 5, 2, 2, 4, 6, 2};
  props.ColumnCount = kCounts[preset];
  const bool uneven = preset == 3 || preset == 7;
  props.EqualWidth = uneven ? 0 : 1;
  // The gap enters the width calculation below, so a zero or negative one is replaced by the
  // default first.
  if (props.Spacing <= 0) props.Spacing = DefaultSectionProps().Spacing;
  if (uneven) {
    // Left: the narrow column first; Right: the narrow column last.  The
    // narrow one takes a third of the text width less the gap.
    const TPageParams& p = section->PageParams;
    // The lower limit of 1440 keeps a usable text width when the margins take up nearly the whole
    // page or more.
    const int32_t text = std::max<int32_t>(1440, p.PageWidth - p.LeftMargin - p.RightMargin);
    const int32_t narrow = (text - props.Spacing) / 3;
    // Taking the wide column as the remainder gives it what the division drops, so the parts add
    // up exactly: text 9360 with a gap of 720 gives 2880 and 5760.
    const int32_t wide = text - props.Spacing - narrow;
    // The gap is stored with the column before it, so the last column has none.
    props.Columns[0] = TColumnEntry{0, preset == 3 ? narrow : wide, props.Spacing, 0, 0};
    props.Columns[1] = TColumnEntry{0, preset == 3 ? wide : narrow, 0, 0, 0};
  }
  return DocFormats(doc).ApplySectionFormat(scThisSection, nullptr, &props, 1);
}

bool FillOwnDropDownMenu(TMenu& menu, std::string_view name, TDoc* doc) {
  if (name == "<Underline>") {
    FillUnderline(menu);
  } else if (name == "<Columns>") {
    FillColumns(menu, doc);
  } else if (name == "<DateFormats>" || name == "<TimeFormats>") {
    FillDateTimeFormats(menu, doc, name == "<TimeFormats>");
  } else if (name == "<Language>") {
    FillLanguages(menu, doc);
  } else if (name == "<Bullets>" || name == "<Numbering>" || name == "<OutlineLists>") {
    FillListGallery(menu, doc, name == "<Bullets>" ? 0 : name == "<Numbering>" ? 1 : 2);
  } else if (name == "<FormatPalette>") {
    FillFormatPalette(menu, doc);
  } else if (name == "<TableTemplates>") {
    FillTableTemplates(menu, doc);
  } else {
    return false;
  }
  // Runs after filling so that it covers all the items; an unknown name returns earlier and leaves
  // the menu untouched.
  BindMenuItems(*menu.Items());
  return true;
}
