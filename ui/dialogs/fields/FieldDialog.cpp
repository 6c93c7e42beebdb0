/*
 * Builds the code of a field from a list of field kinds and the controls that go with the chosen
 * one, to insert a new field or change existing ones. The table kRows drives it: a row's flags
 * decide which controls RowChange shows and which switches BuildCode writes. For existing fields
 * LoadCodes first sets the controls from their codes; where these differ in style or bookmark, the
 * list is left unselected and BuildCode keeps each code's own name. RunFieldDialog then carries
 * out the operation and joins it with any bookmark BuildCode had to insert.
 */
#include "ui/dialogs/fields/FieldDialog.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/DateTimeFormats.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/common/JoinedSteps.h"
#include "ui/dialogs/fields/DateTimeDialog.h"

namespace {

constexpr uint32_t kHelpContext = 8050;
// The operation name "insert field".
constexpr uint8_t opnInsertField = 46;
constexpr uint8_t ftFileName = 29, ftFileSize = 69;
constexpr size_t kNoteTextLength = 24;

// The place in this table is the row number in the list and in gLastRow. The fourth column is the
// switch BuildCode writes first; where a type has one row with it and one without, LoadCodes also
// tells them apart by it.
const TFieldRow kRows[kFieldRowCount] = {
    {15, u"TITLE", "Document Title", u"", 0, "The document title as found in the \"File | Properties...\" dialog"},
    {16, u"SUBJECT", "Document Subject", u"", 0,
     "The document subject as found in the \"File | Properties...\" dialog"},
    {19, u"COMMENTS", "Document Comments", u"", 0, "The comments found in the \"File | Properties...\" dialog"},
    {18, u"KEYWORDS", "Document Keywords", u"", 0, "The keywords found in the \"File | Properties...\" dialog"},
    {17, u"AUTHOR", "Document Author", u"", 0, "The author's name as found in the \"File | Properties...\" dialog"},
    {20, u"LASTSAVEDBY", "Last Saved By", u"", 0, "The name of the user who last saved the document"},
    {29, u"FILENAME", "Document Filename", u"", 0, "The document filename (not including path)"},
    {29, u"FILENAME", "Document Filename (including path)", u"\\p", 0, "The document filename (including path)"},
    {69, u"FILESIZE", "Document File Size (in bytes)", u"", frNumber, "The document size in bytes"},
    {69, u"FILESIZE", "Document File Size (in kilobytes)", u"\\k", frNumber, "The document size in kilobytes"},
    {21, u"CREATEDATE", "Creation Date", u"", frDate,
     "The date and time when the document was first saved (\"Created\" item in the \"Tools | Word Count...\" "
     "dialog)"},
    {22, u"SAVEDATE", "Last Save Date", u"", frDate,
     "The date and time when the document was last saved (\"Modified\" item in the \"Tools | Word Count...\" "
     "dialog)"},
    {23, u"PRINTDATE", "Print Date", u"", frDate,
     "The date and time when the document was last printed (\"Last printed\" item in the \"Tools | Word "
     "Count...\" dialog)"},
    {31, u"DATE", "Current Date", u"", frDate, "The system current date"},
    {32, u"TIME", "Current Time", u"", frTime, "The system current time"},
    {26, u"NUMPAGES", "Page Count", u"", frNumber,
     "The document total number of pages (as found in the \"Tools | Word Count...\" dialog)"},
    {27, u"NUMWORDS", "Word Count", u"", frNumber,
     "The document total number of words (as found in the \"Tools | Word Count...\" dialog)"},
    {28, u"NUMCHARS", "Character Count", u"", frNumber,
     "The document total number of characters (as found in the \"Tools | Word Count...\" dialog)"},
    {33, u"PAGE", "Current Page Number", u"", frNumber, "The number of the corresponding page"},
    {65, u"SECTION", "Number of Current Section", u"", frNumber, "The number of the corresponding section"},
    {66, u"SECTIONPAGES", "Section Page Count", u"", frNumber, "The total number of pages in the current section"},
    {37, u"PAGEREF", "Page Reference", u"", frNoCase | frNumber | frBookmark,
     "Number of the page containing the bookmark specified below"},
    {10, u"STYLEREF", "Style Reference (without numbering)", u"", frStyle | frSearch,
     "Contents of the closest paragraph with style as specified below (without its automatic number, if any)"},
    {10, u"STYLEREF", "Style Reference (numbering only)", u"\\n", frStyle | frSearch,
     "Number of the closest paragraph with style as specified below (without its trailing periods, if any)"},
    {72, u"NOTEREF", "Note Reference", u"", frNoCase, "Number of a footnote or endnote"},
};

const char16_t* const kCaseSwitches[5] = {u"", u"Upper", u"Lower", u"FirstCap", u"Caps"};
// Two pairs differ in case alone, so a search for them in a code has to respect case, as Contains
// does.
const char16_t* const kNumberSwitches[5] = {u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"};

// The row of the last dialog closed with OK, where the next one opens.
int gLastRow = 0;

bool Contains(const std::u16string& code, std::u16string_view what) { return code.find(what) != std::u16string::npos; }

// A code's switches, with its first word (the keyword) left out.
bool HasSwitch(const std::u16string& code, char16_t letter) {
  // A token counts when it is a backslash and one letter. Setting bit 0x20 makes the cases equal,
  // so \P (0x50 becomes 0x70) matches p, while a longer token does not match.
  const std::vector<std::u16string> tokens = TokenizeFieldCode(code);
  for (const std::u16string& t : tokens)
    if (t.size() == 2 && t[0] == u'\\' && (t[1] | 0x20) == (letter | 0x20)) return true;
  return false;
}

// No selection gives -1 and not 0, because 0 is a usable style index.
intptr_t ObjectOf(TListBox* list) {
  const int i = list->ItemIndex();
  return i >= 0 ? reinterpret_cast<intptr_t>(list->Items().Objects(i)) : -1;
}

// A value that no row carries clears the selection; LoadCodes passes -1 this way for fields whose
// styles differ.
void SelectObject(TListBox* list, intptr_t object) {
  for (int i = 0; i < list->Count(); ++i)
    if (reinterpret_cast<intptr_t>(list->Items().Objects(i)) == object) {
      list->SetItemIndex(i);
      return;
    }
  list->SetItemIndex(-1);
}

void SelectText(TListBox* list, const std::string& text) { list->SetItemIndex(list->Items().IndexOf(text)); }

}  // namespace

const TFieldRow& FieldRow(int row) { return kRows[std::clamp(row, 0, kFieldRowCount - 1)]; }

TFieldForm::TFieldForm(TComponent* owner, TDoc& doc) : TStdDlgForm(owner, DialogFormChain("TFieldForm")), FDoc(doc) {
  SetHelpContext(kHelpContext);
  FRows = FormPart<TListBox>(this, "FieldLstBx");
  FDesc = FormPart<TLabel>(this, "Desc2Lbl");
  FDates = FormPart<TListBox>(this, "DateFmtLstBx");
  FTimes = FormPart<TListBox>(this, "TimeFmtLstBx");
  FStyles = FormPart<TListBox>(this, "StyleLstBx");
  FBookmarks = FormPart<TListBox>(this, "BookmarkLstBx");
  FNotePanel = FormPart<TPanel>(this, "NoteRefPnl");
  FNoteKind = FormPart<TComboBox>(this, "NoteRefCmbBx");
  FNotes[0] = FormPart<TListBox>(this, "FootnoteLstBx");
  FNotes[1] = FormPart<TListBox>(this, "EndnoteLstBx");
  FNoteFormatted = FormPart<TCheckBox>(this, "NoteRefInsFormattedChkBx");
  FNoteLink = FormPart<TCheckBox>(this, "NoteRefInsHLinkChkBx");
  FLink = FormPart<TCheckBox>(this, "HyperlinkChkBx");
  FRelative = FormPart<TCheckBox>(this, "RelPosChkBx");
  FSearch = FormPart<TPanel>(this, "SearchPagePanel");
  FBottom = FormPart<TRadioButton>(this, "BottomRadBtn");
  FCase = FormPart<TComboBox>(this, "CaseLstBx");
  FNumber = FormPart<TComboBox>(this, "NumFmtLstBx");
  // The search direction and the note format start with these defaults for a new field; LoadCodes
  // overrides them from an existing code.
  FormPart<TRadioButton>(this, "TopRadBtn")->SetChecked(true);
  FNoteFormatted->SetChecked(true);

  // Added in table order, so that a list row is also an index into kRows.
  for (const TFieldRow& row : kRows) FRows->AddItem(row.Name);

  // The date and time formats of the document's language, as samples.
  FLanguage = static_cast<uint32_t>(DocText(doc).GetCurrentLanguage());
  TLangDateTimeFormatInfo& info = *DateTimeFormats().GetLangInfo(FLanguage);
  // Kind 1 is the dates and kind 2 the times. The pattern vectors grow in step with the list rows,
  // and LoadCodes and BuildCode use one index for both, so these lists must not be sorted or
  // thinned afterwards.
  for (int kind : {1, 2}) {
    TStringList formats;
    GetDateTimeFormatList(info, kind, false, formats);
    TListBox* list = kind == 1 ? FDates : FTimes;
    for (int i = 0; i < formats.Count(); ++i) {
      const int32_t index = FormatListIndex(formats, i);
      const std::string pattern = info.Format(index);
      (kind == 1 ? FDatePatterns : FTimePatterns).push_back(Utf8ToUtf16(pattern));
      list->AddItem(RenderDatePicture(FLanguage, pattern), reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    }
    SelectObject(list, kind == 1 ? info.DefaultDate : info.DefaultTime);
  }

  if (DocFormats(doc).Styles) {
    TStringList names;
    DocFormats(doc).Styles->FillDisplayNames(names);
    // Sorting moves the objects along with the names, so the style index is in a row's object and
    // not in its position.
    names.Sort();
    for (int i = 0; i < names.Count(); ++i) FStyles->AddItem(names[i], names.Objects(i));
    SelectObject(FStyles, DocFormats(doc).Styles->FindByBuiltInId(bsHeading1));
  }
  // The index is rebuilt before the bookmark names and the note ranges below are read.
  DocFields(doc).RebuildFieldIndex();
  for (const std::u16string& name : DocFields(doc).GetBookmarkNames()) FBookmarks->AddItem(Utf16ToUtf8(name));
  if (FBookmarks->Count() > 0) FBookmarks->SetItemIndex(0);
  FRelative->SetEnabled(DocSections(doc).EditedHeaderFooter == nullptr);

  // The note references, footnotes and endnotes apart, by the text of
  // their note's first paragraph.
  std::vector<TField*> references;
  DocNotes(doc).ListNoteReferences(references);
  for (TField* reference : references) {
    TField* body = reference->Link;
    // A reference without a note body has no text to show and is not offered.
    if (!body) continue;
    TTextRange range{};
    DocFields(doc).GetFieldRange(body, range);
    const int32_t par = range.Start.Pos.Par;
    TTextRange firstPar = range;
    // A note of several paragraphs is cut at the end of its first: a length of 12 gives offset 11,
    // before the last character, and an empty paragraph gives 0.
    if (firstPar.End.Pos.Par != par) firstPar.End.Pos = MakePos(par, std::max(DocCore(doc).GetParLength(par) - 1, 0));
    std::u16string text;
    DocText(doc).GetRangeText(firstPar, 0, text);
    std::string item = std::string(TrimControlChars(Utf16ToUtf8(text)));
    // A note whose first paragraph has no visible text is listed by its mark in brackets, such as
    // "[3]".
    if (item.empty()) {
      std::u16string mark;
      DocText(doc).GetMultiParText(*DocFields(doc).GetFieldRangePtr(reference), 0, mark);
      item = "[" + std::string(TrimControlChars(Utf16ToUtf8(mark))) + "]";
    }
    const std::u16string wide = Utf8ToUtf16(item);
    // Measured in UTF-16 units, not UTF-8 bytes: a text of 30 letters shows its first 24 and
    // "...".
    if (wide.size() > kNoteTextLength) item = Utf16ToUtf8(wide.substr(0, kNoteTextLength)) + "...";
    // The row's object is the reference, not the body, since the reference's position is what
    // NoteBookmark and LoadCodes look for.
    FNotes[body->NoteClass == 1 ? 1 : 0]->AddItem(item, reference);
  }
  FNoteKind->SetItemIndex(0);

  auto change = [this](TControl*) { RowChange(); };
  FRows->OnSelect = [this](TListBox*) { RowChange(); };
  FNoteKind->OnChange = change;
  for (TListBox* list : FNotes) list->OnSelect = [this](TListBox*) { RowChange(); };
  // Tells the user's pick from changes made by the code, which run with FFilling set. Once a pick
  // is recorded, RowChange no longer selects the default numbering by itself.
  FNumber->OnChange = [this](TControl*) {
    if (!FFilling) FNumberClicked = true;
  };
  for (TListBox* list : {FRows, FDates, FTimes, FStyles, FBookmarks, FNotes[0], FNotes[1]})
    list->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };
  FRows->SetItemIndex(gLastRow);
  RowChange();
  SetActiveControl(FRows);
}

TFieldForm::~TFieldForm() = default;

int TFieldForm::Row() const { return std::max(FRows->ItemIndex(), 0); }

// Sets the controls from the fields to be changed, before the dialog is shown. The first code
// decides the row and the switches; style and bookmark names are compared over all the codes. An
// empty list leaves the constructor's defaults.
void TFieldForm::LoadCodes(uint8_t type, const std::vector<std::u16string>& codes) {
  // With more than one code RowChange allows OK although no note is selected, as BuildCode can
  // keep the old bookmarks.
  FCodeCount = static_cast<int>(codes.size());
  if (codes.empty()) return;
  const std::u16string& first = codes.front();
  int row = -1;
  for (int i = 0; i < kFieldRowCount && row < 0; ++i) {
    const TFieldRow& r = kRows[i];
    if (r.Type != type) continue;
    // FILENAME, FILESIZE and STYLEREF have a row with and one without
    // their switch.
    const bool variants = type == ftFileName || type == ftFileSize || type == ftStyleRef;
    // The row's own switch must be there exactly when the code has it: FILENAME with \p passes
    // over row 6, which has none, and takes row 7.
    const char16_t letter = type == ftFileName ? u'p' : type == ftFileSize ? u'k' : u'n';
    if (variants && (*r.Fixed != 0) != HasSwitch(first, letter)) continue;
    row = i;
  }
  // A code that fits no row opens on the first row of its type, or the
  // first row, with the defaults; it is rebuilt only on OK.
  if (row < 0)
    for (int i = 0; i < kFieldRowCount && row < 0; ++i)
      if (kRows[i].Type == type) row = i;
  FRows->SetItemIndex(std::max(row, 0));
  FFilling = true;
  const TFieldRow& r = FieldRow(Row());
  if (r.Flags & frStyle && DocFormats(FDoc).Styles) {
    // One style that differs from the first turns this into -1, which clears the list and makes
    // BuildCode keep each old name.
    int32_t style = ParseStyleRefField(*DocFormats(FDoc).Styles, first).Style;
    for (const std::u16string& code : codes)
      if (ParseStyleRefField(*DocFormats(FDoc).Styles, code).Style != style) style = -1;
    SelectObject(FStyles, style);
    FBottom->SetChecked(ParseStyleRefField(*DocFormats(FDoc).Styles, first).FromBottom);
  }
  if (type == ftPageRef) {
    const TRefSwitches s = ParsePageRefSwitches(first);
    FLink->SetChecked(s.Hyperlink);
    FRelative->SetChecked(s.Relative);
    // Bookmarks that differ between the codes end as an empty name, so no single one is shown as
    // if it held for all the fields.
    std::u16string bookmark = s.Bookmark;
    for (const std::u16string& code : codes)
      if (ParsePageRefSwitches(code).Bookmark != bookmark) bookmark.clear();
    SelectText(FBookmarks, Utf16ToUtf8(bookmark));
  }
  if (type == ftNoteRef) {
    const TRefSwitches s = ParseNoteRefSwitches(first);
    FNoteLink->SetChecked(s.Hyperlink);
    FNoteFormatted->SetChecked(s.NoteMarkFormat);
    std::u16string bookmark = s.Bookmark;
    for (const std::u16string& code : codes)
      if (ParseNoteRefSwitches(code).Bookmark != bookmark) bookmark.clear();
    TField* mark = bookmark.empty() ? nullptr : DocFields(FDoc).FindBookmark(bookmark);
    for (int kind = 0; kind < 2 && mark; ++kind)
      for (int i = 0; i < FNotes[kind]->Count(); ++i) {
        auto* reference = static_cast<TField*>(FNotes[kind]->Items().Objects(i));
        // The code names a bookmark while the rows hold references. The two belong together when
        // they start at the same position, the rule NoteBookmark uses as well.
        if (ComparePos(DocFields(FDoc).GetFieldRangePtr(reference)->Start.Pos,
                       DocFields(FDoc).GetFieldRangePtr(mark)->Start.Pos) != 0)
          continue;
        FNoteKind->SetItemIndex(kind);
        FNotes[kind]->SetItemIndex(i);
      }
  }
  if (r.Flags & (frDate | frTime)) {
    const std::u16string picture = ParseDatePictureSwitch(first);
    TListBox* list = r.Flags & frDate ? FDates : FTimes;
    const std::vector<std::u16string>& patterns = r.Flags & frDate ? FDatePatterns : FTimePatterns;
    // The code holds the picture as written out for the locale, so a pattern is converted the same
    // way before it is compared. Without a match the default chosen in the constructor stays
    // selected.
    for (size_t i = 0; i < patterns.size() && !picture.empty(); ++i)
      if (DatePictureForField(patterns[i], FLanguage) == picture) list->SetItemIndex(static_cast<int>(i));
  }
  if (r.Flags & frNumber) {
    // Item 5 is the default numbering and the starting value for page numbers: PAGE with \* roman
    // goes from 5 to 3, and without a number switch it stays 5.
    int item = (type == ftPage || type == ftPageRef) ? 5 : 0;
    for (int i = 4; i >= 0; --i)
      if (Contains(first, kNumberSwitches[i])) item = i;
    // On page rows this call adds item 5, so it has to come before the item is selected.
    RowChange();
    FNumber->SetItemIndex(item);
    // Keeps the RowChange at the end from putting item 5 back over the numbering just loaded.
    FNumberClicked = true;
  }
  int caseItem = 0;
  for (int i = 4; i >= 1; --i)
    if (Contains(first, kCaseSwitches[i])) caseItem = i;
  FCase->SetItemIndex(caseItem);
  FFilling = false;
  // Comes last, since whether OK is enabled depends on the selections made above.
  RowChange();
}

// Shows the controls the row's flags call for and decides whether OK is enabled. It runs on a
// change of row, note kind or note, and from LoadCodes. Hidden controls keep their values;
// BuildCode passes them over by testing the row again.
void TFieldForm::RowChange() {
  const TFieldRow& r = FieldRow(Row());
  FDesc->SetCaption(std::string(r.Description) + ".");
  const bool pageRef = r.Type == ftPageRef, noteRef = r.Type == ftNoteRef;
  FCase->SetVisible(!(r.Flags & frNoCase));
  Find<TControl>("CaseLbl")->SetVisible(!(r.Flags & frNoCase));
  FNumber->SetVisible(r.Flags & frNumber);
  Find<TControl>("NumFmtLbl")->SetVisible(r.Flags & frNumber);
  FDates->SetVisible(r.Flags & frDate);
  FTimes->SetVisible(r.Flags & frTime);
  FStyles->SetVisible(r.Flags & frStyle);
  FSearch->SetVisible(r.Flags & frSearch);
  FBookmarks->SetVisible(r.Flags & frBookmark);
  FLink->SetVisible(pageRef);
  FRelative->SetVisible(pageRef);
  FNotePanel->SetVisible(noteRef);
  const int kind = std::max(FNoteKind->ItemIndex(), 0);
  FNotes[0]->SetVisible(kind == 0);
  FNotes[1]->SetVisible(kind == 1);
  Find<TLabel>("WhichNoteLbl")->SetCaption(Txt(kind == 0 ? txtSelectFootnote : txtSelectEndnote));

  // The earlier value is put back, and not plain false, because LoadCodes calls this while it is
  // still filling.
  const bool filling = FFilling;
  FFilling = true;
  const bool page = r.Type == ftPage || pageRef;
  // Page numbers have a sixth item, for which BuildCode writes no switch. The count shows whether
  // it is there already, so going from one page row to the other does not add it twice.
  if (page && FNumber->Count() == 5) {
    FNumber->AddItem(Txt(txtUseDefaultNumbering));
    if (!FNumberClicked) FNumber->SetItemIndex(5);
  } else if (!page && FNumber->Count() > 5) {
    FNumber->Items().Delete(5);
    FNumber->SetItemIndex(std::min(FNumber->ItemIndex(), 4));
  }
  if (FNumber->ItemIndex() < 0) FNumber->SetItemIndex(0);
  if (FCase->ItemIndex() < 0) FCase->SetItemIndex(0);
  FFilling = filling;

  // A page reference needs at least one bookmark in the document; a note reference needs a
  // selected note, unless several codes are being changed.
  bool ok = !(r.Flags & frBookmark) || FBookmarks->Count() > 0;
  if (noteRef) ok = FNotes[kind]->ItemIndex() >= 0 || FCodeCount > 1;
  DlgButtons()->Button(dbkOK)->SetEnabled(ok);
}

void TFieldForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // A double click cannot pass a disabled OK.
  if (ModalResult() == mrOk && !DlgButtons()->Button(dbkOK)->Enabled()) SetModalResult(mrNone);
}

// Gives the name of a bookmark that starts at the reference, which a bookmark field holds in Code,
// and inserts one if there is none. It can therefore change the document, and BuildCode with it,
// so neither belongs in a mere preview of the code.
std::u16string TFieldForm::NoteBookmark(TField* reference) {
  const TTextPos at = DocFields(FDoc).GetFieldRangePtr(reference)->Start.Pos;
  for (int32_t i = 0; i < DocFields(FDoc).FieldCount(); ++i) {
    TField* field = DocFields(FDoc).GetField(i);
    if (field->Kind == fkBookmark && ComparePos(DocFields(FDoc).GetFieldRangePtr(field)->Start.Pos, at) == 0)
      return field->Code;
  }
  std::u16string name;
  // Takes the first free number: with _Ref1 and _Ref2 in use the name is _Ref3.
  for (int n = 1;; ++n) {
    name = u"_Ref" + Utf8ToUtf16(std::to_string(n));
    if (!DocFields(FDoc).FindBookmark(name)) break;
  }
  const TCaretPos caret = DocSelection(FDoc).Caret;
  {
    // The reference is selected first so that the bookmark covers it, and the selection is then
    // collapsed to the old caret. The inner block limits the pushed mode to these steps; the caret
    // is restored outside it.
    TPushedMode quiet(DocCore(FDoc), mfQuietSelection);
    DocSelection(FDoc).SetSelectionRange(*DocFields(FDoc).GetFieldRangePtr(reference), 1);
    DocState(FDoc).DoDataOperation(ocInsertBookmark, &name);
    // Lets the next code built for the same note find this bookmark instead of inserting another.
    DocFields(FDoc).RebuildFieldIndex();
    DocSelection(FDoc).SetSelection(caret.Pos.Par, caret.Pos.Offset, caret.Pos.Par, caret.Pos.Offset, 1);
  }
  DocSelection(FDoc).RestoreCaret(caret, 0);
  return name;
}

// Joins the switches in a fixed order, without the field's keyword, as the type is handed on
// separately. A page reference to Intro with a link and roman numbers gives "Intro" \h \* roman \*
// MERGEFORMAT. The old code supplies the style or bookmark name where no row is selected.
std::u16string TFieldForm::BuildCode(const std::u16string& oldCode) {
  const TFieldRow& r = FieldRow(Row());
  std::vector<std::u16string> parts;
  if (*r.Fixed) parts.push_back(r.Fixed);
  // Names of styles and bookmarks are escaped: a name holding a quote
  // would otherwise end the argument.
  auto quoted = [](const std::u16string& text) { return u"\"" + EscapeFieldArg(text) + u"\""; };
  if (r.Flags & frStyle) {
    const intptr_t style = ObjectOf(FStyles);
    std::u16string name;
    // The list shows display names, but the code takes the style's internal name. The index is
    // checked against the style count before it is used.
    if (style >= 0 && DocFormats(FDoc).Styles && style < DocFormats(FDoc).Styles->Count())
      name = DocFormats(FDoc).Styles->Style(static_cast<int32_t>(style))->InternalName;
    else if (DocFormats(FDoc).Styles)
      name = ParseStyleRefField(*DocFormats(FDoc).Styles, oldCode).Name;
    parts.push_back(quoted(name));
    if (FBottom->Checked()) parts.push_back(u"\\l");
  }
  if (r.Flags & frBookmark) {
    const int i = FBookmarks->ItemIndex();
    parts.push_back(quoted(i >= 0 ? Utf8ToUtf16(FBookmarks->Items()[i]) : ParsePageRefSwitches(oldCode).Bookmark));
  }
  if (r.Type == ftPageRef) {
    if (FLink->Checked()) parts.push_back(u"\\h");
    if (FRelative->Checked()) parts.push_back(u"\\p");
  }
  if (r.Flags & (frDate | frTime)) {
    TListBox* list = r.Flags & frDate ? FDates : FTimes;
    const std::vector<std::u16string>& patterns = r.Flags & frDate ? FDatePatterns : FTimePatterns;
    // With no format selected the code gets no \@ switch.
    const int i = list->ItemIndex();
    if (i >= 0 && i < static_cast<int>(patterns.size()))
      parts.push_back(u"\\@ " + quoted(DatePictureForField(patterns[static_cast<size_t>(i)], FLanguage)));
  }
  // Row 0 leaves the case alone and writes nothing.
  if (!(r.Flags & frNoCase) && FCase->ItemIndex() > 0)
    parts.push_back(u"\\* " + std::u16string(kCaseSwitches[FCase->ItemIndex()]));
  // Item 5, the default numbering, fails this test and so leaves no switch.
  if ((r.Flags & frNumber) && FNumber->ItemIndex() >= 0 && FNumber->ItemIndex() <= 4)
    parts.push_back(u"\\* " + std::u16string(kNumberSwitches[FNumber->ItemIndex()]));
  if (r.Type == ftNoteRef) {
    const int kind = std::max(FNoteKind->ItemIndex(), 0);
    const int i = FNotes[kind]->ItemIndex();
    parts.push_back(quoted(i >= 0 ? NoteBookmark(static_cast<TField*>(FNotes[kind]->Items().Objects(i)))
                                  : ParseNoteRefSwitches(oldCode).Bookmark));
    if (FNoteFormatted->Checked()) parts.push_back(u"\\f");
    if (FNoteLink->Checked()) parts.push_back(u"\\h");
  }
  parts.push_back(u"\\* MERGEFORMAT");
  std::u16string code;
  for (const std::u16string& p : parts) code += (code.empty() ? u"" : u" ") + p;
  return code;
}

bool ExecuteFieldDialog(TDoc& doc, uint8_t& type, std::vector<std::u16string>& codes) {
  TFieldForm dialog(nullptr, doc);
  // Type 255 marks a new field, which has no code to load.
  if (type != 255) dialog.LoadCodes(type, codes);
  if (dialog.ShowModal() != mrOk) return false;
  // Stored after OK alone, so a cancelled dialog does not move the starting row.
  gLastRow = dialog.Row();
  type = FieldRow(dialog.Row()).Type;
  // A new field still needs one code to fill in; the empty one gives the loop its single turn.
  if (codes.empty()) codes.emplace_back();
  // Each code is rebuilt from its own old text, which preserves names that differ between the
  // fields.
  for (std::u16string& code : codes) code = dialog.BuildCode(code);
  return true;
}

bool RunFieldDialog(TDoc& doc, const std::vector<TField*>& fields) {
  // Taken before the dialog runs, because BuildCode may insert a bookmark in there and that step
  // has to be joined too.
  const int32_t before = DocUndo(doc).UndoIndex;
  // The first field's type stands for the whole selection when the codes are loaded, and the type
  // chosen on OK is handed over once for all the fields.
  uint8_t type = fields.empty() ? 255 : fields.front()->TypeId;
  std::vector<std::u16string> codes;
  for (TField* field : fields) codes.push_back(field->Code);
  if (!ExecuteFieldDialog(doc, type, codes)) return false;
  if (fields.empty()) {
    DocState(doc).DoOperation(ocInsertFieldOfType, &type, &codes.front(), nullptr, nullptr, nullptr);
  } else {
    // The operation is given the address of a changeable list, so the caller's const one is
    // copied.
    std::vector<TField*> edited = fields;
    DocState(doc).DoOperation(ocChangeFieldProperties, &edited, &type, &codes, nullptr, nullptr);
  }
  JoinStepsSince(doc, before, opnInsertField);
  return true;
}
