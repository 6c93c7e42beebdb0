/*
 * Lets the user set up a table of contents and then has it generated in the document.
 * ExecuteTocDialog parses a stored or existing field code into options, shows the main form on
 * them and runs the generating operation only after OK. The main form edits its own copies of the
 * options and the template name: a changed control writes to the copy, the controls are loaded
 * from it again, and the preview is redrawn from a temporary sample document. The entries form
 * keeps one level per list row and hands its choices over through Store after its own OK.
 */
#include "ui/dialogs/references/TocDialog.h"

#include <algorithm>

#include "document/editing/contents/TocTemplates.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/common/SamplePages.h"

namespace {

constexpr uint32_t kHelpContext = 8200, kEntriesHelpContext = 8210;
constexpr int32_t kPreviewPageHeight = 31680;

std::u16string DefaultTitle() { return Utf8ToUtf16(Txt(txtTableOfContents)); }

// A template has a "TOC 1" of its own: a file without a style sheet of
// its own is given all the built-in styles when it is read, which do not
// count.
bool HasOwnToc1(const TStyleList& styles) {
  if (styles.FindByBuiltInId(bsToc1) < 0) return false;
  const TStyleList& defaults = *GetStyleManager().DefaultList;
  // Only the number of styles and the built-in id at each position are compared. A list that
  // matches the defaults in both is taken for the filled-in set, even if its formatting differs.
  if (styles.Count() != defaults.Count()) return true;
  for (int i = 0; i < styles.Count(); ++i)
    if (styles.Style(i)->BuiltInId != defaults.Style(i)->BuiltInId) return true;
  return false;
}

// The templates whose documents have a "TOC 1" style, relative to the
// templates folder.
std::vector<std::string> TocTemplates() {
  std::vector<std::string> names;
  const std::string folder = GetTemplatesFolder();
  for (const std::string& path : ListTemplateFiles()) {
    // Built-in paths are not looked up on disk; any other path must still exist as a file.
    if (!IsBuiltInTemplatePath(path) && !FileExists(path)) continue;
    TDoc* doc = LoadTemplateDocument(path);
    // The name is made by cutting off as many characters as the folder has: a 30-character path
    // under a 20-character folder keeps its last 10. The min keeps substr from throwing when the
    // path is shorter than the folder.
    if (doc && DocFormats(*doc).Styles && HasOwnToc1(*DocFormats(*doc).Styles))
      names.push_back(path.substr(std::min(folder.size(), path.size())));
    // Released within the loop, so that the search holds one template at a time however many there
    // are.
    FreeTemplateDocument(doc);
  }
  return names;
}

// The sample takes the target's styles with its lists (copies of its own).
void CopyStylesAndLists(TDoc& target, TDoc& sample) {
  // Without styles on either side, or with an empty list in the target, the sample keeps the
  // styles it was created with.
  if (!DocFormats(target).Styles || !DocFormats(sample).Styles || DocFormats(target).Styles->Count() == 0) return;
  DocFormats(sample).Styles->Assign(*DocFormats(target).Styles);
  // Pairs of a list's handle in the target and the handle of its copy in the sample.
  std::vector<std::pair<uint32_t, uint32_t>> handles;
  for (int32_t i = 0; i < DocLists(target).AutoListCount(); ++i) {
    const TAutoList* list = DocLists(target).GetAutoList(i);
    if (!list) continue;
    auto copy = std::make_unique<TAutoList>();
    copy->AssignToDoc(*list, &sample);
    handles.emplace_back(list->Handle(), DocLists(sample).AddAutoList(std::move(copy))->Handle());
  }
  // The assigned styles still carry the target's list handles, which mean nothing in the sample.
  // If target list 7 was copied as 3, a style with 7 gets 3 here; a handle without a copy becomes
  // 0. This must run after all the lists are copied.
  for (int i = 0; i < DocFormats(sample).Styles->Count(); ++i) {
    TParFormat& format = DocFormats(sample).Styles->Style(i)->ParFormat;
    const int32_t list = ParFormatGetProp(format, ppList);
    if (list == UndefinedProp || list == 0) continue;
    const auto at = std::find_if(handles.begin(), handles.end(),
                                 [list](const auto& h) { return h.first == static_cast<uint32_t>(list); });
    ParFormatSetProp(format, ppList, at == handles.end() ? 0 : static_cast<int32_t>(at->second));
  }
}

}  // namespace

// ---------------------------------------------------------------- TTOCForm

TTOCForm::TTOCForm(TComponent* owner, TDoc& target, TTOC_Options& options, std::string& templ)
    : TStdDlgForm(owner, DialogFormChain("TTOCForm")),
      Options(options),
      Template(templ),
      FTarget(target),
      FResult(options),
      FResultTemplate(templ) {
  // FResult and FResultTemplate refer to the caller's variables, so these must outlive the form.
  SetHelpContext(kHelpContext);
  if (Options.Title.empty()) Options.Title = DefaultTitle();
  FShowTitle = FormPart<TCheckBox>(this, "ShowTitleChkBx");
  FTitle = FormPart<TEdit>(this, "TitleEdt");
  FPageNumbers = FormPart<TCheckBox>(this, "PageNumChkBx");
  FRightAlign = FormPart<TCheckBox>(this, "RightAlignChkBx");
  FLeader = FormPart<TComboBox>(this, "LeaderCmbBx");
  FFormat = FormPart<TComboBox>(this, "FormatCmbBx");
  FPreviewBox = FormPart<TPaintBox>(this, "PreviewImg");
  // Painting only copies the finished picture; the costly sample document is built in DrawPreview,
  // not on each repaint.
  FPreviewBox->OnPaint = [this](TControl*) { FPreviewBox->Canvas().Draw(0, 0, FPreview); };

  // The default template stays loaded for the previews.
  FDefaultTemplateDoc = LoadTemplateDocument(GetDefaultTemplateName(dfRtf));
  FTemplates = TocTemplates();
  // A remembered template that is gone or no longer has TOC styles of its own falls back to this
  // document.
  if (std::find(FTemplates.begin(), FTemplates.end(), Template) == FTemplates.end()) Template.clear();
  FFormat->Clear();
  // Item 0 is this document, so item n stands for FTemplates[n - 1]. ChooseTemplate and
  // LoadControls rely on this shift.
  FFormat->AddItem(Txt(txtThisDocument));
  for (const std::string& name : FTemplates) FFormat->AddItem(FileNameOf(name));

  auto change = [this](TControl* c) { ControlChange(c); };
  for (TCheckBox* box : {FShowTitle, FPageNumbers, FRightAlign}) box->OnClick = change;
  FTitle->OnChange = change;
  FLeader->OnChange = change;
  FFormat->OnChange = change;
  FormPart<TButton>(this, "EntrBtn")->OnClick = [this](TControl*) { EntriesClick(); };
  // This comes last because it needs the template list and the format items, and because it also
  // draws the first preview.
  LoadControls();
}

// The form owns both loaded template documents and releases them here.
TTOCForm::~TTOCForm() {
  if (FTemplateDoc) FreeTemplateDocument(FTemplateDoc);
  if (FDefaultTemplateDoc) FreeTemplateDocument(FDefaultTemplateDoc);
}

void TTOCForm::LoadControls() {
  // Setting the controls can raise their change handlers. While the flag is set, ControlChange
  // ignores them, so half-loaded controls are not written back into Options.
  FLoading = true;
  FShowTitle->SetChecked(Options.TitleGiven);
  FTitle->SetText(Utf16ToUtf8(Options.Title));
  FTitle->SetEnabled(Options.TitleGiven);
  FPageNumbers->SetChecked(Options.PageNumbers);
  FRightAlign->SetChecked(Options.RightAlignedPageNumbers);
  FRightAlign->SetEnabled(Options.PageNumbers);
  // An index of -1 shows no choice: the template's styles disagree, or the leader is above 3 and
  // has no item to select.
  FLeader->SetItemIndex(FMixedLeader || Options.TabLeader > 3 ? -1 : Options.TabLeader);
  // A leader fills the space before a right-aligned number, so it needs both page numbers and
  // right alignment.
  FLeader->SetEnabled(Options.PageNumbers && Options.RightAlignedPageNumbers);
  const auto at = std::find(FTemplates.begin(), FTemplates.end(), Template);
  // The third template, at index 2, is item 3; an empty or unknown name shows item 0.
  FFormat->SetItemIndex(Template.empty() || at == FTemplates.end() ? 0 : static_cast<int>(at - FTemplates.begin()) + 1);
  FLoading = false;
  DrawPreview();
}

void TTOCForm::ControlChange(TControl* sender) {
  if (FLoading) return;
  if (sender == FShowTitle) {
    Options.TitleGiven = FShowTitle->Checked();
    // An emptied title is filled with the default one whenever the box is clicked, whether it is
    // being ticked or cleared.
    if (Options.Title.empty()) Options.Title = DefaultTitle();
  } else if (sender == FTitle) {
    Options.Title = Utf8ToUtf16(FTitle->Text());
    DrawPreview();
    return;  // typing goes on in the box
  } else if (sender == FPageNumbers) {
    Options.PageNumbers = FPageNumbers->Checked();
  } else if (sender == FRightAlign) {
    Options.RightAlignedPageNumbers = FRightAlign->Checked();
  } else if (sender == FLeader) {
    // An index of -1 leaves the leader as it was. Any change here ends the mixed state, so the
    // next load shows the stored leader again.
    if (FLeader->ItemIndex() >= 0) Options.TabLeader = static_cast<uint8_t>(FLeader->ItemIndex());
    FMixedLeader = false;
  } else if (sender == FFormat) {
    ChooseTemplate(FFormat->ItemIndex());
  }
  // Loading again updates which controls are enabled, shows what a chosen template did to
  // alignment and leader, and redraws the preview.
  LoadControls();
}

void TTOCForm::ChooseTemplate(int item) {
  FMixedLeader = false;
  if (item <= 0 || item > static_cast<int>(FTemplates.size())) {
    // Alignment and leader keep their last values. FTemplateDoc stays loaded too, so going back to
    // the same template needs no second load.
    Template.clear();
    return;
  }
  Template = FTemplates[static_cast<size_t>(item - 1)];
  // Reloads only for another template or after a failed load, which leaves the pointer null and so
  // is tried again next time.
  if (!FTemplateDoc || FTemplateDocName != Template) {
    if (FTemplateDoc) FreeTemplateDocument(FTemplateDoc);
    FTemplateDoc = LoadTemplateDocument(Template);
    FTemplateDocName = Template;
  }
  // When the template cannot be loaded it stays chosen, but alignment and leader are left alone.
  if (!FTemplateDoc || !DocFormats(*FTemplateDoc).Styles) return;
  // The last tab stop of each TOC style, with the styles it is based on.
  const TStyleList& styles = *DocFormats(*FTemplateDoc).Styles;
  // all: every level from 1 to 9 has a style with a tab stop; some: at least one has; same: the
  // leaders found are equal. If levels 1 to 8 have a dotted last stop and level 9 has none, all is
  // false while some and same are true: right alignment goes off, yet the dotted leader is taken.
  bool all = true, some = false, same = true;
  int leader = -1;
  for (int32_t id = bsToc1; id <= bsToc9; ++id) {
    const int32_t index = styles.FindByBuiltInId(id);
    if (index < 0) {
      all = false;
      continue;
    }
    TParFormat format{};
    ApplyStyleChain(*styles.Style(index), nullptr, &format, 0);
    const int32_t tabs = ParFormatGetProp(format, ppTabTable);
    const TTabTable* table = tabs > 0 ? &GetTabManager().Get(tabs) : nullptr;
    if (!table || table->Count() == 0) {
      all = false;
      continue;
    }
    some = true;
    const int last = TabStopLeader(table->Stop(table->Count() - 1));
    // The -1 start value keeps the first stop found from counting as a disagreement. Once same is
    // false, no later level sets it back.
    if (leader >= 0 && leader != last) same = false;
    leader = last;
  }
  Options.RightAlignedPageNumbers = all ? 1 : 0;
  // Styles that disagree about the leader leave the box without a choice
  // and the table with the leader it had.
  if (some && same) Options.TabLeader = static_cast<uint8_t>(std::min(leader, 3));
  FMixedLeader = some && !same;
}

void TTOCForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // Any result other than mrOk leaves the caller's options and template as they were, whatever was
  // changed in the form.
  if (ModalResult() != mrOk) return;
  FResult = Options;
  FResultTemplate = Template;
}

void TTOCForm::EntriesClick() {
  // The entries dialog writes straight into this form's copy, so cancelling the main dialog still
  // drops those changes.
  if (ExecuteTocEntriesDialog(Options, FTarget)) LoadControls();
}

void TTOCForm::DrawPreview() {
  // The lower bound of 40 keeps the picture and the sample page from having no size.
  const int32_t width = std::max(FPreviewBox->Width(), 40), height = std::max(FPreviewBox->Height(), 40);
  FPreview.SetSize(width, height);
  FPreview.Canvas().Brush.Color = clWhite;
  FPreview.Canvas().Brush.Style = TBrushStyle::bsSolid;
  FPreview.Canvas().FillRect(TRect{0, 0, width, height});
  // A sample document: one heading per level, the table made before them.
  TDocPtr sample(NewWindowedDoc());
  DocFiles(*sample).InitNewDocument();
  DocCore(*sample).SetMode(mfTemplateDoc, true);
  DocCore(*sample).SetMode(mfPreview, true);
  DocCore(*sample).SetMode(mfDialogSample, true);
  // Works on copies because the sample's styles are changed below; the target document is only
  // read.
  CopyStylesAndLists(FTarget, *sample);
  // Pages as wide as the picture, without margins.
  FitSamplePages(*sample, width, 14, kPreviewPageHeight, 0, 0);
  std::vector<int32_t> heads;
  std::vector<int32_t> levels;
  // With custom styles, each level in use gives one heading, in rising order: styles at levels 3,
  // 1 and 3 give headings 1 and 3. If the style text cannot be parsed, there are no headings.
  if (!Options.Styles.empty() && DocFormats(FTarget).Styles) {
    std::vector<int32_t> byStyle;
    if (DocFormats(FTarget).Styles->ParseOutlineLevels(Options.Styles, byStyle))
      for (int level = 1; level <= 9; ++level)
        for (size_t i = 0; i < byStyle.size(); ++i)
          if (byStyle[i] == level) {
            levels.push_back(level);
            break;
          }
  } else {
    // The clamp gives at least one heading and at most nine, even for a stored level count of 0 or
    // 12.
    for (int level = 1; level <= std::clamp<int>(Options.Levels, 1, 9); ++level) levels.push_back(level);
  }
  for (int level : levels) heads.push_back(bsHeading1 + level - 1);
  // The heading styles must exist before they are looked up by their built-in ids below.
  DocFormats(*sample).EnsureStyles(heads);
  std::u16string text;
  // Each heading ends its own paragraph, so heading i is paragraph i; the formatting loop below
  // depends on that.
  for (int level : levels) text += u"Heading " + Utf8ToUtf16(std::to_string(level)) + u"\r";
  if (!text.empty()) DocState(*sample).DoDataOperation(ocTypeText, &text);
  for (size_t i = 0; i < levels.size() && static_cast<int32_t>(i) < DocCore(*sample).ParCount(); ++i) {
    const int32_t style =
        DocFormats(*sample).Styles ? DocFormats(*sample).Styles->FindByBuiltInId(bsHeading1 + levels[i] - 1) : -1;
    TParFormat& format = DocCore(*sample).GetPar(static_cast<int32_t>(i))->Format;
    if (style >= 0) ParFormatSetProp(format, ppStyle, style);
    // Outline levels count from 0, so level 1 is stored as 0. It is set on the paragraph itself,
    // which keeps the heading in the table even when its style was not found.
    ParFormatSetProp(format, ppOutlineLevel, levels[i] - 1);
  }
  DocSelection(*sample).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  TTOC_Options options = Options;
  // The bookmark belongs to the target and does not exist in the sample. The custom styles are
  // dropped as well, because the sample's headings carry their levels as outline levels.
  options.Bookmark.clear();
  options.Styles.clear();
  // The levels are in rising order, so the last is the deepest: 1 and 3 give 3, which covers both
  // headings.
  options.Levels = static_cast<uint8_t>(levels.empty() ? 1 : levels.back());
  options.UseOutlineLevels = 1;
  options.StyleTemplate = Utf8ToUtf16(Template);
  {
    // The templates loaded here serve the table instead of their files.
    const TLentTocTemplate lentDefault(FDefaultTemplateDoc);
    // Null when this document's styles are used, or when a remembered template has not been loaded
    // yet, since only ChooseTemplate loads it. Both loans last just for this block.
    const TLentTocTemplate lentTemplate(Template.empty() ? nullptr : FTemplateDoc);
    DocState(*sample).DoDataOperation(ocGenerateToc, &options);
  }
  PaintSamplePage(*sample, FPreview);
  FPreviewBox->Invalidate();
}

// ---------------------------------------------------------------- TTOCEntryForm

TTOCEntryForm::TTOCEntryForm(TComponent* owner, TDoc& doc, const TTOC_Options& options)
    : TStdDlgForm(owner, DialogFormChain("TTOCEntryForm")), FDoc(doc) {
  SetHelpContext(kEntriesHelpContext);
  FOutline = FormPart<TRadioButton>(this, "OutlStyleRadBtn");
  FCustom = FormPart<TRadioButton>(this, "CustomRadBtn");
  FCollect = FormPart<TComboBox>(this, "CollectLevCmbBx");
  FDirect = FormPart<TCheckBox>(this, "DirChkBx");
  FList = FormPart<TListBox>(this, "StyleLstBx");
  FLevel = FormPart<TComboBox>(this, "LevelCmbBx");
  FBookmark = FormPart<TComboBox>(this, "BookmarkCmbBx");

  // The styles: those with an outline level first, each group by name; the
  // TOC styles are left out.
  std::vector<int32_t> styleLevels;
  // Custom mode needs a style text that parses; otherwise the form opens in outline mode.
  const bool custom = DocFormats(doc).Styles && !options.Styles.empty() &&
                      DocFormats(doc).Styles->ParseOutlineLevels(options.Styles, styleLevels);
  if (DocFormats(doc).Styles) {
    std::vector<std::pair<std::string, int32_t>> outlined, others;
    for (int32_t i = 0; i < DocFormats(doc).Styles->Count(); ++i) {
      const TStyle& style = *DocFormats(doc).Styles->Style(i);
      if ((style.BuiltInId >= bsToc1 && style.BuiltInId <= bsToc9) || style.BuiltInId == bsTocTitle) continue;
      const int32_t outline = ParFormatGetProp(style.ParFormat, ppOutlineLevel);
      (outline >= 0 && outline <= 8 ? outlined : others).emplace_back(Utf16ToUtf8(style.DisplayName), i);
    }
    // The pairs sort by name and then by style index, so styles with equal names keep a fixed
    // order.
    std::sort(outlined.begin(), outlined.end());
    std::sort(others.begin(), others.end());
    outlined.insert(outlined.end(), others.begin(), others.end());
    for (const auto& [name, index] : outlined) {
      // FStyles, FLevels and the list rows run in parallel and are not reordered later, so a row
      // number is valid in all three.
      FStyles.push_back(index);
      // The parsed levels are indexed by style, not by row; a style beyond their end gets level 0.
      FLevels.push_back(custom && static_cast<size_t>(index) < styleLevels.size() ? styleLevels[index] : 0);
      FList->AddItem(name);
    }
  }
  for (int row = 0; row < static_cast<int>(FStyles.size()); ++row) SetLevel(row, FLevels[static_cast<size_t>(row)]);
  (custom ? FCustom : FOutline)->SetChecked(true);
  // A custom table has no depth to show, so the box is set to index 2, three levels, in case the
  // user switches to outline mode. Otherwise the index is one less than the level count.
  FCollect->SetItemIndex(custom ? 2 : std::clamp<int>(options.Levels, 1, 9) - 1);
  FDirect->SetChecked(custom ? true : options.UseOutlineLevels != 0);
  DocFields(doc).RebuildFieldIndex();
  for (const std::u16string& name : DocFields(doc).GetBookmarkNames()) FBookmark->AddItem(Utf16ToUtf8(name));
  // The stored name is shown even if the document no longer has that bookmark; the check on OK
  // then reports it.
  FBookmark->SetText(Utf16ToUtf8(options.Bookmark));

  FOutline->OnClick = [this](TControl*) { Enable(); };
  FCustom->OnClick = [this](TControl*) { Enable(); };
  FList->OnSelect = [this](TListBox*) { RowChange(); };
  FLevel->OnChange = [this](TControl*) {
    if (FList->ItemIndex() >= 0) SetLevel(FList->ItemIndex(), std::max(FLevel->ItemIndex(), 0));
  };
  if (FList->Count() > 0) FList->SetItemIndex(0);
  // Called directly so that the level box matches the first row, or shows no choice when the list
  // is empty.
  RowChange();
  Enable();
}

TTOCEntryForm::~TTOCEntryForm() = default;

void TTOCEntryForm::SetLevel(int row, int level) {
  // Rows outside the list are ignored. Without a style list there are no rows, so the style access
  // below is not reached.
  if (row < 0 || row >= static_cast<int>(FLevels.size())) return;
  FLevels[static_cast<size_t>(row)] = std::clamp(level, 0, 9);
  const TStyle& style = *DocFormats(FDoc).Styles->Style(FStyles[static_cast<size_t>(row)]);
  std::string item = Utf16ToUtf8(style.DisplayName);
  // A style named Quote at level 2 reads "Quote  (2)"; level 0 shows the bare name.
  if (FLevels[static_cast<size_t>(row)] > 0) item += "  (" + std::to_string(FLevels[static_cast<size_t>(row)]) + ")";
  if (FList->Items()[row] != item) FList->Items().SetString(row, item);
  // The level box's item index is the level itself, with item 0 for none.
  if (FList->ItemIndex() == row) FLevel->SetItemIndex(FLevels[static_cast<size_t>(row)]);
}

void TTOCEntryForm::RowChange() {
  const int row = FList->ItemIndex();
  FLevel->SetItemIndex(row >= 0 ? FLevels[static_cast<size_t>(row)] : -1);
}

void TTOCEntryForm::Enable() {
  // The group not in use is only disabled; its values stay and come back when the user switches
  // again.
  const bool custom = FCustom->Checked();
  FCollect->SetEnabled(!custom);
  FDirect->SetEnabled(!custom);
  FList->SetEnabled(custom);
  FLevel->SetEnabled(custom);
}

void TTOCEntryForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (FCustom->Checked() && std::none_of(FLevels.begin(), FLevels.end(), [](int l) { return l > 0; })) {
    // Clearing the result keeps the dialog open. The return below limits the user to one message
    // at a time.
    SetModalResult(mrNone);
    InfoMsg(Txt(txtSpecifyTocLevels));
    if (FLevel->CanFocus()) FLevel->SetFocus();
    return;
  }
  // Trimmed the same way as in Store, so the name checked here is the name stored.
  const std::u16string bookmark = Utf8ToUtf16(std::string(TrimControlChars(FBookmark->Text())));
  if (!bookmark.empty() && !DocFields(FDoc).FindBookmark(bookmark)) {
    SetModalResult(mrNone);
    InfoMsg(::Format(Txt(txtBookmarkNotFound), {Utf16ToUtf8(bookmark)}));
    if (FBookmark->CanFocus()) FBookmark->SetFocus();
  }
}

void TTOCEntryForm::Store(TTOC_Options& options) const {
  if (FOutline->Checked()) {
    // Item 0 means one level; no choice at all also gives one.
    options.Levels = static_cast<uint8_t>(std::max(FCollect->ItemIndex(), 0) + 1);
    options.UseOutlineLevels = FDirect->Checked();
    options.Styles.clear();
  } else {
    // Levels keeps its old value here; a non-empty Styles is what marks the table as custom.
    options.UseOutlineLevels = 0;
    std::u16string styles;
    // Pairs of name and level are written by level, then by list row: Title at 1 and Quote at 2
    // give "Title,1,Quote,2". The internal name is stored, not the display name shown in the list.
    for (int level = 1; level <= 9; ++level)
      for (size_t row = 0; row < FStyles.size(); ++row) {
        if (FLevels[row] != level) continue;
        if (!styles.empty()) styles += u",";
        styles +=
            DocFormats(FDoc).Styles->Style(FStyles[row])->InternalName + u"," + Utf8ToUtf16(std::to_string(level));
      }
    options.Styles = styles;
  }
  options.Bookmark = Utf8ToUtf16(std::string(TrimControlChars(FBookmark->Text())));
}

bool ExecuteTocEntriesDialog(TTOC_Options& options, TDoc& doc) {
  TTOCEntryForm dialog(nullptr, doc, options);
  if (dialog.ShowModal() != mrOk) return false;
  dialog.Store(options);
  return true;
}

bool ExecuteTocDialog(TDoc& doc, TField* modified) {
  const std::u16string& stored = GeneralOptions.TOC;
  TTOC_Options options =
      ParseTocField(stored.empty() ? u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"" + DefaultTitle() + u"\"" : stored);
  // A table being modified is shown with its own options, which stay its
  // own: the program-wide ones come back afterwards (the template stays).
  if (modified) options = ParseTocField(modified->Code);
  options.Update = 0;
  // The template comes from the program-wide setting even when an existing table is modified.
  std::string templ = Utf16ToUtf8(GeneralOptions.TocTempl);
  if (!ExecuteDialogClass([&](TComponent* owner) -> TForm* { return new TTOCForm(owner, doc, options, templ); }))
    return false;
  GeneralOptions.TocTempl = Utf8ToUtf16(templ);
  if (!modified) {
    TTOC_Options kept = options;
    // A bookmark belongs to one document, so it is not carried into the options for later tables.
    kept.Bookmark.clear();
    GeneralOptions.TOC = BuildTocField(kept);
  }
  // Set after the program-wide code has been built, as the template is remembered on its own in
  // TocTempl.
  options.StyleTemplate = Utf8ToUtf16(templ);
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  return true;
}
