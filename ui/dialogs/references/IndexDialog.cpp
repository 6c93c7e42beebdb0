/*
 * Builds and edits the field codes of an index and of index entries through two modal dialogs.
 * Each dialog parses an incoming code into its controls, checks the input on OK and writes a new
 * code from the controls, so the code string is all that passes between dialog and caller. The Run
 * functions choose the starting code, show the dialog and hand the accepted code to a document
 * operation. The index dialog also renders a live preview by generating a real index in a
 * throwaway sample document.
 */
#include "ui/dialogs/references/IndexDialog.h"

#include <algorithm>
#include <set>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/common/SamplePages.h"

namespace {

constexpr uint32_t kIndexHelp = 37655, kMarkHelp = 37650, kModifyHelp = 37651;
// Bounds the column edit, the count read from a field code and the section's count used by the
// preview.
constexpr int32_t kMaxColumns = 4;
// The sample of the preview is small; its resource never grows past this.
constexpr size_t kMaxPreviewBytes = 64 * 1024;
constexpr int32_t kPreviewPageHeight = 31680, kPreviewMargin = 144;

// Controls hold UTF-8 and field codes UTF-16, so text taken from a box is trimmed and converted in
// one go.
std::u16string Trimmed(const std::string& text) { return Utf8ToUtf16(std::string(TrimControlChars(text))); }

// The field index is rebuilt before the names are read from it, so the list follows the present
// text.
void FillBookmarks(TDoc& doc, TComboBox* box) {
  DocFields(doc).RebuildFieldIndex();
  for (const std::u16string& name : DocFields(doc).GetBookmarkNames()) box->AddItem(Utf16ToUtf8(name));
}

// Setting the modal result back to mrNone keeps the dialog open after an OK. The focus moves after
// the message, to the control to correct; null leaves it where it is.
void Refuse(TForm& form, TWinControl* focus, const std::string& text) {
  form.SetModalResult(mrNone);
  InfoMsg(text);
  if (focus && focus->CanFocus()) focus->SetFocus();
}

}  // namespace

// Collects the distinct identifiers of the entry fields in the document. The set drops repeats and
// sorts by the UTF-8 bytes, so entries with "b", "a", "b" give "a", "b"; entries without an
// identifier add nothing.
std::vector<std::string> IndexEntryIdentifiers(TDoc& doc) {
  std::set<std::string> ids;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* field = DocFields(doc).GetField(i);
    if (!field->IsIndexEntry()) continue;
    const std::u16string id = ParseXEField(field->Code).EntryType;
    if (!id.empty()) ids.insert(Utf16ToUtf8(id));
  }
  return {ids.begin(), ids.end()};
}

// ---------------------------------------------------------------- TIndexForm

TIndexForm::TIndexForm(TComponent* owner, TDoc& doc, const std::u16string& code, bool columnsAllowed)
    : TStdDlgForm(owner, DialogFormChain("TIndexForm")), FDoc(doc), FColumnsAllowed(columnsAllowed) {
  SetHelpContext(kIndexHelp);
  FIndented = FormPart<TRadioButton>(this, "IndentedBtn");
  FRunIn = FormPart<TRadioButton>(this, "RunInBtn");
  FAlign = FormPart<TCheckBox>(this, "AlignNumChkBx");
  FLeader = FormPart<TComboBox>(this, "TabLeaderCmbBx");
  FColumns = FormPart<TUpDownEdit>(this, "ColUpDnEdt");
  FLang = FormPart<TComboBox>(this, "LangCmbBx");
  FHeadings = FormPart<TCheckBox>(this, "HChkBx");
  FId = FormPart<TComboBox>(this, "IDCmbBx");
  FBookmark = FormPart<TComboBox>(this, "BookmarkCmbBx");
  FPreviewBox = FormPart<TPaintBox>(this, "PreviewImg");
  FPreview = std::make_unique<TBitmap>();
  // Painting only copies the finished bitmap; the costly rendering happens in DrawPreview, when a
  // setting changes.
  FPreviewBox->OnPaint = [this](TControl*) { FPreviewBox->Canvas().Draw(0, 0, *FPreview); };

  // "Auto" is no column count of its own: 0.
  FColumns->Min = 0;
  FColumns->Max = kMaxColumns;
  FColumns->Increment = 1;
  // Lets the numeric edit take the word for automatic as the value 0; other text returns false and
  // is left to the edit's own parsing.
  FColumns->OnParseText = [](const std::string& text, int32_t& value) {
    if (!IsAutoText(text)) return false;
    value = 0;
    return true;
  };
  // Shows the word instead of a bare 0, for instance after stepping down from 1. The comparison
  // with the present text avoids setting it again when it is already there.
  FColumns->OnValChange = [this](TValEdit*) {
    if (FColumns->IsValid() && FColumns->Value() == 0 && FColumns->Text() != Txt(txtAuto))
      FColumns->SetText(Txt(txtAuto));
  };
  FColumns->SetEnabled(columnsAllowed);

  for (const std::string& id : IndexEntryIdentifiers(doc)) FId->AddItem(id);
  FillBookmarks(doc, FBookmark);

  const TIndexOptions options = ParseIndexField(code);
  (options.RunIn ? FRunIn : FIndented)->SetChecked(true);
  FAlign->SetChecked(options.TabSeparator);
  FLeader->SetItemIndex(std::clamp<int>(options.TabLeader, 0, 3));
  // Where columns are not allowed the code's count is dropped and the disabled edit shows
  // automatic. Otherwise it is limited to the edit's range: 7 becomes 4.
  const int32_t columns = columnsAllowed ? std::clamp(options.Columns, 0, kMaxColumns) : 0;
  if (columns == 0)
    FColumns->SetText(Txt(txtAuto));
  else
    FColumns->SetValue(columns);
  // A code that names no language starts with the document's current one.
  const uint32_t language = options.Language ? static_cast<uint32_t>(options.Language)
                                             : static_cast<uint32_t>(DocText(doc).GetCurrentLanguage());
  TStringList languages;
  if (TLangManager* manager = GetLangManager()) manager->FillLanguageList(languages, false, language);
  // Without a language list the box still offers the language in use. The id travels in the item's
  // object pointer, from which BuildCode reads it back.
  if (languages.Count() == 0) languages.Add(LanguageName(language), reinterpret_cast<void*>(uintptr_t{language}));
  for (int i = 0; i < languages.Count(); ++i) {
    FLang->AddItem(languages[i], languages.Objects(i));
    if (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(languages.Objects(i))) == language) FLang->SetItemIndex(i);
  }
  FHeadings->SetChecked(options.Headings);
  FId->SetText(Utf16ToUtf8(options.EntryType));
  FBookmark->SetText(Utf16ToUtf8(options.Bookmark));
  // The handlers are attached after the controls are filled, so the loading above does not redraw
  // through them and one call at the end draws the first preview. The identifier and bookmark
  // boxes get none, since the preview ignores both.
  for (TRadioButton* b : {FIndented, FRunIn}) b->OnClick = [this](TControl*) { Changed(); };
  FAlign->OnClick = [this](TControl*) { Changed(); };
  FHeadings->OnClick = [this](TControl*) { Changed(); };
  FLeader->OnChange = [this](TControl*) { Changed(); };
  FLang->OnChange = [this](TControl*) { Changed(); };
  FColumns->OnChange = [this](TControl*) { Changed(); };
  Changed();
}

TIndexForm::~TIndexForm() = default;

// The leader needs right-aligned numbers and those need the indented layout. Disabled boxes keep
// their state, so going back from run-in restores the earlier choice.
void TIndexForm::Enable() {
  FAlign->SetEnabled(FIndented->Checked());
  FLeader->SetEnabled(FIndented->Checked() && FAlign->Checked());
}

void TIndexForm::Changed() {
  Enable();
  DrawPreview();
}

// The sample knows nothing of the columns at the caret, so automatic is replaced by the count of
// the caret's section. Identifier and bookmark stay out because they belong to the edited
// document.
std::u16string TIndexForm::PreviewCode() const {
  std::u16string code = BuildCode(true);
  if (FColumnsAllowed && FColumns->IsValid() && FColumns->Value() == 0) {
    const TSection* section = DocSections(FDoc).GetSectionOfPar(DocSelection(FDoc).Caret.Pos.Par);
    const int32_t columns = section ? std::clamp(section->Props.ColumnCount, 1, kMaxColumns) : 1;
    // Position 5 is just behind the word INDEX. With two columns, INDEX \h "A" becomes INDEX \c
    // "2" \h "A"; BuildCode writes no \c for automatic, so the switch cannot appear twice.
    if (columns > 1) code.insert(5, u" \\c \"" + Utf8ToUtf16(std::to_string(columns)) + u"\"");
  }
  return code;
}

// The built-in sample with an index made from the preview code in place of
// its entries, painted at the preview's width.
void TIndexForm::DrawPreview() {
  // While the column text is invalid the last good picture stays.
  if (!FColumns->IsValid()) return;
  const int32_t width = std::max(FPreviewBox->Width(), 40), height = std::max(FPreviewBox->Height(), 40);
  FPreview->SetSize(width, height);
  // Cleared before the sample is loaded, so each early return below leaves a blank picture and not
  // an outdated one.
  FPreview->Fill(clWhite);
  FPreviewBox->Invalidate();
  const TResourceData data = FindResource("DOCTEMPLATE", "INDEXPREVIEW");
  if (!data) return;
  TDocPtr sample(NewWindowedDoc());
  if (!LoadDocumentFromRtfText(*sample, data.AsText(), kMaxPreviewBytes, "INDEXPREVIEW")) return;
  DocCore(*sample).SetMode(mfTemplateDoc, true);
  DocCore(*sample).SetMode(mfPreview, true);
  DocCore(*sample).SetMode(mfDialogSample, true);
  // Pages as wide as the picture, long enough for the whole sample.
  FitSamplePages(*sample, width, 4, kPreviewPageHeight, kPreviewMargin, 0);
  const int32_t last = DocCore(*sample).ParCount() - 1;
  // At least two paragraphs are needed: the entries in front and the last one to take the index.
  if (last < 1) return;
  // The index at the last paragraph, then the entries before it go.
  DocSelection(*sample).ClearSelection(0);
  DocSelection(*sample).Caret = TCaretPos{MakePos(last, 0), 0, 0};
  std::u16string code = PreviewCode();
  DocState(*sample).DoDataOperation(ocGenerateIndex, &code);
  // The index must exist before its entries are deleted, as it is made from them. It goes in at
  // the start of the last paragraph, so positions before that still hold: with 12 paragraphs, 0 to
  // 10 are removed and what began at 11 remains.
  TTextRange entries{};
  entries.Start.Pos = MakePos(0, 0);
  entries.End.Pos = MakePos(last, 0);
  DocSelection(*sample).SetSelectionRange(entries, 0);
  DocState(*sample).DoDataOperation(ocDeleteSelection, DocSelection(*sample).Selection);
  PaintSamplePage(*sample, *FPreview);
}

// Writes the switches from the controls. With forDefault the identifier and bookmark are left out,
// since they make sense only in one document, and the rest can serve as a stored default or for
// the preview.
std::u16string TIndexForm::BuildCode(bool forDefault) const {
  std::u16string code = u"INDEX";
  // Automatic is expressed by leaving \c out.
  if (FColumnsAllowed && FColumns->IsValid() && FColumns->Value() > 0)
    code += u" \\c \"" + Utf8ToUtf16(std::to_string(FColumns->Value())) + u"\"";
  if (FHeadings->Checked()) code += u" \\h \"A\"";
  // Run-in wins over the tab settings, so a checked but disabled alignment box has no effect.
  if (FRunIn->Checked()) {
    code += u" \\r";
  } else if (FAlign->Checked()) {
    // The leader is counted from 1 in the code and from 0 in the box: item 2 gives \y3, and no
    // selection gives \y1 like the first item.
    code += u" \\e \"\t\" \\y" + Utf8ToUtf16(std::to_string(std::max(FLeader->ItemIndex(), 0) + 1));
  }
  if (!forDefault) {
    const std::u16string id = Trimmed(FId->Text()), bookmark = Trimmed(FBookmark->Text());
    if (!id.empty()) code += u" \\f \"" + EscapeFieldArg(id) + u"\"";
    if (!bookmark.empty()) code += u" \\b " + EscapeFieldArg(bookmark);
  }
  // With no language selected, the document's current language is written, so the code always
  // carries \z.
  const int i = FLang->ItemIndex();
  const uint32_t language = i >= 0 ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FLang->Items().Objects(i)))
                                   : static_cast<uint32_t>(DocText(FDoc).GetCurrentLanguage());
  code += u" \\z \"" + Utf8ToUtf16(std::to_string(language)) + u"\"";
  return code;
}

// The base class sets the modal result first; the checks run only for OK and withdraw it on
// failure.
void TIndexForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (FColumnsAllowed && !FColumns->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  const std::u16string bookmark = Trimmed(FBookmark->Text());
  // An index limited to a missing bookmark is refused outright, whereas the entry dialog lets the
  // user confirm one.
  if (!bookmark.empty() && !DocFields(FDoc).FindBookmark(bookmark))
    Refuse(*this, FBookmark, ::Format(Txt(txtBookmarkNotFound), {Utf16ToUtf8(bookmark)}));
}

// ---------------------------------------------------------------- TXEForm

TXEForm::TXEForm(TComponent* owner, TDoc& doc, const std::u16string& code, int mode)
    : TFormEx(owner, DialogFormChain("TXEForm")), FDoc(doc) {
  SetHelpContext(mode == 1 ? kModifyHelp : kMarkHelp);
  SetCaption(Txt(mode == 1 ? txtModifyIndexEntryCaption : txtMarkIndexEntryCaption));
  FEntry = FormPart<TEdit>(this, "XEEdt");
  FId = FormPart<TComboBox>(this, "IDCmbBx");
  FCurrentPage = FormPart<TRadioButton>(this, "Ref1Btn");
  FCrossRef = FormPart<TRadioButton>(this, "Ref2Btn");
  FRange = FormPart<TRadioButton>(this, "Ref3Btn");
  FCrossRefText = FormPart<TEdit>(this, "CrossRefEdt");
  FBookmark = FormPart<TComboBox>(this, "BookmarkCmbBx");
  FBold = FormPart<TCheckBox>(this, "BChkBx");
  FItalic = FormPart<TCheckBox>(this, "IChkBx");
  auto* mark = FormPart<TButton>(this, "MarkBtn");
  auto* markAll = FormPart<TButton>(this, "MarkAllBtn");
  auto* cancel = FormPart<TButton>(this, "CancelBtn");
  // Modifying concerns one existing entry, so Mark becomes OK, takes the place of Mark All, and
  // the latter is hidden.
  if (mode == 1) {
    mark->SetCaption(Txt(txtBtnOK));
    mark->SetLeft(markAll->Left());
    markAll->SetVisible(false);
  }
  mark->OnClick = [this](TControl*) { MarkClick(false); };
  markAll->OnClick = [this](TControl*) { MarkClick(true); };
  // Result has to be set here too, because ExecuteIndexEntryDialog decides by it and not by the
  // modal result.
  cancel->OnClick = [this](TControl*) {
    Result = xeCancel;
    SetModalResult(mrCancel);
  };

  for (const std::string& id : IndexEntryIdentifiers(doc)) FId->AddItem(id);
  FillBookmarks(doc, FBookmark);
  const TXEOptions options = ParseXEField(code);
  FEntry->SetText(Utf16ToUtf8(options.Entry));
  FId->SetText(Utf16ToUtf8(options.EntryType));
  // A cross-reference takes precedence: if the code has a bookmark range as well, the range is not
  // loaded. Otherwise the cross-reference box gets its standard opening text, ready for use.
  if (!options.CrossReference.empty()) {
    FCrossRef->SetChecked(true);
    FCrossRefText->SetText(Utf16ToUtf8(options.CrossReference));
  } else {
    FCrossRefText->SetText(Txt(txtSeeCrossReference));
    (options.BookmarkRange.empty() ? FCurrentPage : FRange)->SetChecked(true);
    FBookmark->SetText(Utf16ToUtf8(options.BookmarkRange));
  }
  FBold->SetChecked(options.Bold);
  FItalic->SetChecked(options.Italic);
  // A box entered chooses its reference type; a type chosen goes into its
  // box.
  FCrossRefText->OnEnter = [this](TControl*) { FCrossRef->SetChecked(true); };
  FBookmark->OnEnter = [this](TControl*) { FRange->SetChecked(true); };
  FCrossRef->OnClick = [this](TControl*) {
    if (FCrossRefText->CanFocus()) FCrossRefText->SetFocus();
  };
  FRange->OnClick = [this](TControl*) {
    if (FBookmark->CanFocus()) FBookmark->SetFocus();
  };
  SetActiveControl(FEntry);
}

TXEForm::~TXEForm() = default;

// Accepts first and lets each failed check take the acceptance back. Result is set only at the
// very end, once all checks have passed.
void TXEForm::MarkClick(bool all) {
  SetModalResult(mrOk);
  // Marking all occurrences works only with the current page as reference, as one cross-reference
  // or range would be repeated at each of them.
  if (all && !FCurrentPage->Checked()) return Refuse(*this, nullptr, Txt(txtMarkAllCurrentPageOnly));
  const std::u16string entry = Trimmed(FEntry->Text());
  if (entry.empty()) return Refuse(*this, FEntry, Txt(txtEntryEmpty));
  // Colons separate the levels of an entry, and spaces are removed so that an empty level shows up
  // even when padded. "Animals: Cats" passes; "Animals: : Cats", ":Cats" and "Animals:" are
  // refused.
  std::u16string packed;
  for (char16_t c : entry)
    if (c != u' ') packed += c;
  if (packed.find(u"::") != std::u16string::npos || packed.front() == u':' || packed.back() == u':')
    return Refuse(*this, FEntry, Txt(txtInvalidEntryText));
  if (FCrossRef->Checked() && FCrossRefText->Text().empty())
    return Refuse(*this, FCrossRefText, Txt(txtCrossReferenceEmpty));
  if (FRange->Checked()) {
    const std::u16string bookmark = Trimmed(FBookmark->Text());
    if (bookmark.empty()) return Refuse(*this, FBookmark, Txt(txtNoBookmarkName));
    // The question is asked only if the bookmark is missing. Yes keeps the name and goes on; any
    // other answer returns to the dialog with the bookmark box focused.
    if (!DocFields(FDoc).FindBookmark(bookmark) &&
        ShowMessageBox(::Format(Txt(txtNoSuchBookmarkForEntry), {Utf16ToUtf8(bookmark)}), mkConfirm, mbYesNo) !=
            idYes) {
      SetModalResult(mrNone);
      if (FBookmark->CanFocus()) FBookmark->SetFocus();
      return;
    }
  }
  Result = all ? xeMarkAll : xeMark;
}

// Only the chosen reference type is written, so text left in the other boxes is ignored. Entry
// Cats with a bold page number gives XE "Cats" \b.
std::u16string TXEForm::BuildCode() const {
  std::u16string code = u"XE \"" + EscapeFieldArg(Utf8ToUtf16(FEntry->Text())) + u"\"";
  const std::u16string id = Trimmed(FId->Text());
  if (!id.empty()) code += u" \\f \"" + EscapeFieldArg(id) + u"\"";
  if (FCrossRef->Checked()) code += u" \\t \"" + EscapeFieldArg(Utf8ToUtf16(FCrossRefText->Text())) + u"\"";
  if (FRange->Checked()) code += u" \\r \"" + EscapeFieldArg(Trimmed(FBookmark->Text())) + u"\"";
  if (FBold->Checked()) code += u" \\b";
  if (FItalic->Checked()) code += u" \\i";
  return code;
}

// ---------------------------------------------------------------- entries

bool ExecuteIndexDialog(TDoc& doc, std::u16string& code, bool columnsAllowed, bool storeAsDefault) {
  // The code goes in as the starting settings and comes out as the result; on cancel neither it
  // nor the stored default changes.
  TIndexForm dialog(nullptr, doc, code, columnsAllowed);
  if (dialog.ShowModal() != mrOk) return false;
  code = dialog.BuildCode(false);
  if (storeAsDefault) GeneralOptions.IndexInstr = dialog.BuildCode(true);
  return true;
}

int ExecuteIndexEntryDialog(TDoc& doc, std::u16string& code, int mode) {
  TXEForm dialog(nullptr, doc, code, mode);
  dialog.ShowModal();
  // On cancel the caller's code stays as it was.
  if (dialog.Result != xeCancel) code = dialog.BuildCode();
  return dialog.Result;
}

bool RunIndexDialog(TDoc& doc, TField* modified) {
  // Starts from the field being modified, else from the stored default, else from a bare INDEX.
  // Only a new index updates the default, so editing an existing one leaves it alone.
  std::u16string code =
      modified ? modified->Code
               : (GeneralOptions.IndexInstr.empty() ? std::u16string(u"INDEX") : GeneralOptions.IndexInstr);
  if (!ExecuteIndexDialog(doc, code, true, modified == nullptr)) return false;
  DocState(doc).DoDataOperation(ocGenerateIndex, &code);
  return true;
}

bool RunNewIndexEntry(TDoc& doc) {
  // The selected text in one paragraph, or the word at the caret.
  std::u16string text;
  if (DocSelection(doc).HasSelection()) {
    const TTextRange r = *DocSelection(doc).Selection->GetItem(0);
    // A selection across paragraphs leaves the text empty, and the dialog opens with a blank
    // entry.
    if (r.Start.Pos.Par == r.End.Pos.Par) DocText(doc).GetMultiParText(r, rtPlainSpaces, text);
  } else {
    TTextRun run{};
    DocText(doc).GetWordAt(DocSelection(doc).Caret.Pos, run);
    DocText(doc).GetRunText(run, rtPlainSpaces, text);
  }
  const std::u16string entry = Utf8ToUtf16(std::string(TrimControlChars(Utf16ToUtf8(text))));
  // The text is wrapped as a field code because the dialog takes its starting values only by
  // parsing one.
  std::u16string code = u"XE \"" + EscapeFieldArg(entry) + u"\"";
  const int result = ExecuteIndexEntryDialog(doc, code, 0);
  if (result == xeMark) {
    DocState(doc).DoDataOperation(ocMarkIndexEntry, &code);
    return true;
  }
  if (result != xeMarkAll) return false;
  // Counts the entry fields before and after the operation, and the difference is reported: 3
  // before and 8 after tell the user 5 were added.
  auto count = [&doc] {
    int n = 0;
    for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) n += DocFields(doc).GetField(i)->IsIndexEntry() ? 1 : 0;
    return n;
  };
  const int before = count();
  // The entry is read back from the finished code, since the user may have changed it in the
  // dialog. The two lists run in parallel, here with one item each.
  std::vector<std::u16string> texts{ParseXEField(code).Entry}, codes{code};
  DocState(doc).DoOperation(ocMarkAllIndexEntries, &texts, &codes, nullptr, nullptr, nullptr);
  InfoMsg(::Format(Txt(txtNewEntriesAdded), {count() - before}));
  return true;
}
