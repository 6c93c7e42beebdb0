/*
 * Inserts a HYPERLINK field or edits an existing one. The constructor looks for a link or a plain
 * address at the caret, selects it and fills the boxes; on OK, CheckAddress splits the address box
 * into FAddress and FBookmark or keeps the dialog open. Apply builds the field code from those two
 * members, so it must run only after that check has passed; any other close leads to Cancelled.
 * The file and bookmark buttons write just to the address box, while the deactivate button changes
 * the document at once. The three choosers are program-wide and, while unset, give way to the
 * built-in dialogs.
 */
#include "ui/dialogs/links/HyperlinkDialog.h"

#include <algorithm>

#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/UrlUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/common/JoinedSteps.h"
#include "ui/dialogs/links/BookmarkDialog.h"

namespace {

constexpr uint32_t kHelpContext = 8150;
// The general flag that proposes relative paths for linked files.
constexpr uint32_t gfRelativeLinkPaths = 0x80;
// The optional message about a link to a missing bookmark.
constexpr uint8_t omLinkToMissingBookmark = 26;
// The operation name "format hyperlinks".
constexpr uint8_t opnFormatHyperlinks = 43;
// The system's colour of button faces, for a text box that shows no text.
constexpr TColor kButtonFace = 0xF0F0F0;

TLinkFileChooser gChooser;
TLinkFileChooser gDocumentChooser;
TLinkBookmarkChooser gBookmarkChooser;

bool ChooseWithOpenDialog(std::string& path) {
  TOpenDialog dialog(nullptr);
  dialog.Title = "Link to File";
  dialog.Filter = "All Files (*.*)|*.*";
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist;
  if (!dialog.Execute()) return false;
  path = Utf16ToUtf8(dialog.FileName);
  return !path.empty();
}

// The document open dialog, at the file chosen last.
bool ChooseDocumentWithOpenDialog(std::string& path) {
  std::unique_ptr<TOpenDialog> dialog = NewFileDialog(false, TFileDialogKind::fdkDocuments);
  dialog->Filter = std::string(Txt(txtAllFilesFilter)) + "|*";
  dialog->Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist;
  dialog->FolderSlot = 0;  // the folder the open dialog uses
  // The path is both input and output: it preselects a file here and stays as it was when the user
  // cancels.
  dialog->FileName = Utf8ToUtf16(path);
  if (!dialog->Execute()) return false;
  path = Utf16ToUtf8(dialog->FileName);
  return !path.empty();
}

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// "/docs/a.doc" gives "/docs". A file directly in the root, "/a.doc", gives an empty folder, and
// so does a name without a slash; RelativeToFolder then returns its path unchanged.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The selection's one range, or the caret as an empty range.
TTextRange FirstRange(TDoc& doc) {
  if (DocSelection(doc).HasSelection()) return *DocSelection(doc).Selection->GetItem(0);
  TTextRange r{};
  r.Start.Pos = r.End.Pos = DocSelection(doc).Caret.Pos;
  return r;
}

// True for a bare caret as well, so code that needs selected text must also ask HasSelection.
bool SingleRange(TDoc& doc) { return !DocSelection(doc).HasSelection() || DocSelection(doc).Selection->Count() == 1; }

// One property that comes back as UndefinedProp is enough to treat the range as having no single
// character format.
bool HasMixedFormat(TDoc& doc, const TTextRange& range) {
  TCharFormat format{};
  DocFormats(doc).GetSelCharFormat(DocSelection(doc).Selection, range, format);
  for (int32_t value : format.Props)
    if (value == UndefinedProp) return true;
  return false;
}

}  // namespace

void SetLinkFileChooser(TLinkFileChooser chooser) { gChooser = std::move(chooser); }
void SetLinkDocumentChooser(TLinkFileChooser chooser) { gDocumentChooser = std::move(chooser); }
void SetLinkBookmarkChooser(TLinkBookmarkChooser chooser) { gBookmarkChooser = std::move(chooser); }

// Drops the leading folders both have in common, climbs out of the rest of the folder with one
// "../" each and appends what is left of the path. For "/a/b/c.doc" and the folder "/a/x/y" one
// part is common, so the result is "../../b/c.doc". Parts are compared exactly, so a difference in
// case makes a different folder.
std::string RelativeToFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || path[0] != '/' || folder.empty() || folder[0] != '/') return path;
  // Empty parts are skipped, so doubled or trailing slashes do not count as folders. After the
  // last part, find gives npos, min turns it into the size, and i becomes size + 1, which ends the
  // loop.
  auto split = [](const std::string& p) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= p.size()) {
      const size_t j = std::min(p.find('/', i), p.size());
      if (j > i) parts.push_back(p.substr(i, j - i));
      i = j + 1;
    }
    return parts;
  };
  const std::vector<std::string> a = split(path), b = split(folder);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::string out;
  for (size_t i = common; i < b.size(); ++i) out += "../";
  for (size_t i = common; i < a.size(); ++i) out += a[i] + (i + 1 < a.size() ? "/" : "");
  return out;
}

THyperlinkForm::THyperlinkForm(TComponent* owner, TDoc& doc, TField* edited)
    : TStdDlgForm(owner, DialogFormChain("THyperlinkForm")), FDoc(doc), FEdited(edited) {
  SetHelpContext(kHelpContext);
  FText = FormPart<TEdit>(this, "TextEdt");
  FTip = FormPart<TEdit>(this, "TipEdt");
  FUrl = FormPart<TEdit>(this, "URLEdt");
  FRelPath = FormPart<TCheckBox>(this, "RelPathChkBx");
  auto* remove = FormPart<TButton>(this, "RmvBtn");
  auto* bookmark = FormPart<TButton>(this, "BookmarkBtn");
  auto* other = FormPart<TButton>(this, "OtherDocBtn");

  FRelPath->SetChecked(GeneralOptions.Flags & gfRelativeLinkPaths);
  // The box writes straight to the program-wide option, so a change outlasts Cancel. The choosers
  // read the flag at their next click; an address already in the box is not converted.
  FRelPath->OnClick = [this](TControl*) {
    if (FRelPath->Checked())
      GeneralOptions.Flags |= gfRelativeLinkPaths;
    else
      GeneralOptions.Flags &= ~gfRelativeLinkPaths;
  };
  FormPart<TButton>(this, "FileBtn")->OnClick = [this](TControl*) { FileClick(); };
  remove->OnClick = [this](TControl*) { DeactivateClick(); };
  bookmark->OnClick = [this](TControl*) { BookmarkClick(); };
  other->OnClick = [this](TControl*) { OtherDocumentClick(); };

  // Must be noted before the constructor selects anything itself, because Cancelled uses it to
  // tell the user's own selection from one made here.
  FHadSelection = DocSelection(doc).HasSelection();
  // With several ranges selected and no link given, none is looked up and the dialog inserts.
  if (!FEdited && SingleRange(doc)) FEdited = DocFields(doc).FindFieldAtCaret(nullptr, ftHyperlink);

  std::u16string addressText;
  if (FEdited) {
    SetCaption(Txt(txtEditHyperlinkCaption));
    TTextRange range{};
    DocFields(doc).GetFieldRange(FEdited, range);
    // Selecting the whole field lets the code further down read the link's text like any other
    // selected text.
    DocSelection(doc).SetSelectionRange(range, 0);
    const THyperlinkParts parts = ParseHyperlinkField(FEdited->Code);
    FTip->SetText(Utf16ToUtf8(parts.ScreenTip));
    // Address and bookmark share one box; CheckAddress parts them again at the first "#".
    addressText = AppendBookmarkAnchor(parts.Address, parts.Bookmark);
  } else {
    SetCaption(Txt(txtInsertHyperlinkCaption));
    remove->SetVisible(false);
    if (DocSelection(doc).HasSelection() && DocSelection(doc).Selection->Count() == 1) {
      // A range that takes in its paragraph's mark stops before it.
      TTextRange r = *DocSelection(doc).Selection->GetItem(0);
      // In a paragraph of length 6, counting its mark, an end at offset 6 takes in the mark and is
      // moved to 5.
      if (r.End.Pos.Offset >= DocCore(doc).GetParLength(r.End.Pos.Par) && ComparePos(r.Start.Pos, r.End.Pos) < 0) {
        if (r.End.Pos.Offset > 0) {
          r.End.Pos.Offset -= 1;
        } else {
          // Reached only when the end's paragraph has length 0. The start lies before an end at
          // offset 0, so it is in an earlier paragraph and Par - 1 exists.
          r.End.Pos = MakePos(r.End.Pos.Par - 1, DocCore(doc).GetParLength(r.End.Pos.Par - 1) - 1);
        }
        // When nothing but the mark was selected, the shortened range is empty and becomes a plain
        // caret, which the code below treats as no selection.
        if (ComparePos(r.Start.Pos, r.End.Pos) >= 0)
          DocSelection(doc).SetSelection(r.End.Pos.Par, r.End.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset, 0);
        else
          DocSelection(doc).SetSelectionRange(r, 0);
      }
    }
    if (SingleRange(doc)) {
      const TTextRange r = FirstRange(doc);
      TTextRun run{};
      // A web address is tried first, then an e-mail address. With a bare caret the run found is
      // selected, so that the link goes around it. An existing selection is kept, and its own text
      // is proposed as the address, but only if it starts exactly where the run starts.
      DocText(doc).GetUrlAt(r.Start.Pos, run);
      if (run.Length == 0) DocText(doc).GetEmailAt(r.Start.Pos, run);
      if (run.Length > 0) {
        if (!DocSelection(doc).HasSelection()) {
          DocSelection(doc).SelectRun(run, 0);
          DocText(doc).GetRunText(run, rtPlainSpaces, addressText);
        } else if (ComparePos(run.Start.Pos, r.Start.Pos) == 0) {
          DocText(doc).GetMultiParText(r, rtPlainSpaces, addressText);
        }
      }
    }
  }
  FUrl->SetText(Utf16ToUtf8(addressText));

  if (SingleRange(doc) && DocSelection(doc).HasSelection()) {
    const TTextRange r = FirstRange(doc);
    std::u16string text;
    DocText(doc).GetMultiParText(r, 0, text);
    // Control characters or mixed formatting cannot pass through a plain text box unharmed. The
    // box is then disabled and shows a fixed phrase; FTextIsSelection keeps Apply from putting
    // that phrase into an edited link, and the disabled box makes it pass an empty text for a new
    // one.
    const bool control = std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 32; });
    if (control || HasMixedFormat(doc, r)) {
      FTextIsSelection = true;
      FText->SetText(Txt(txtCurrentDocumentSelection));
      FText->SetEnabled(false);
      FText->SetColor(kButtonFace);
    } else if (!(FEdited && text == addressText)) {
      // Skipped when an edited link shows just its own address: the box stays empty, CheckAddress
      // fills it from the address entered, and so the visible text follows a changed address.
      FText->SetText(Utf16ToUtf8(text));
    }
  }
  bookmark->SetEnabled(!DocFields(doc).GetBookmarkNames().empty());
  SetActiveControl(FUrl);
}

THyperlinkForm::~THyperlinkForm() = default;

void THyperlinkForm::FileClick() {
  std::string path;
  const bool chosen = gChooser ? gChooser(path) : ChooseWithOpenDialog(path);
  if (!chosen) return;
  // A document path without a folder leaves the chosen path absolute.
  if (GeneralOptions.Flags & gfRelativeLinkPaths) path = RelativeToFolder(path, FolderOf(DocFiles(FDoc).FilePath));
  FUrl->SetText(path);
}

// The bookmark typed after "#" at the start of the address box, for the
// chooser to select.
std::u16string THyperlinkForm::TypedBookmark() const {
  const std::u16string address = Utf8ToUtf16(FUrl->Text());
  return !address.empty() && address[0] == u'#' ? address.substr(1) : std::u16string();
}

// The typed name goes in as the preselection and comes back as the choice. CheckAddress calls this
// too, when the user answers No about a missing bookmark.
bool THyperlinkForm::ChooseActiveBookmark() {
  std::u16string name = TypedBookmark();
  if (!(gBookmarkChooser ? gBookmarkChooser(FDoc, name) : ShowBookmarkDialog(FDoc, name))) return false;
  FUrl->SetText(Utf16ToUtf8(u"#" + name));
  return true;
}

void THyperlinkForm::BookmarkClick() {
  if (ChooseActiveBookmark() && FUrl->CanFocus()) FUrl->SetFocus();
}

void THyperlinkForm::OtherDocumentClick() {
  static std::string lastChosen;  // for the rest of the run
  std::string path = lastChosen;
  if (!(gDocumentChooser ? gDocumentChooser(path) : ChooseDocumentWithOpenDialog(path))) return;
  // Remembered before the file is read, so the next click starts there even if this file fails to
  // load or has no bookmarks.
  lastChosen = path;
  // An open document of that file is used as it is; otherwise the file is
  // read read-only into a document of its own, only for its bookmarks.
  TDoc* open = GetDocDispatcher().FindOpenDocument(path, true);
  // Filled only when the file is read here. It has to outlive the block below, because source
  // refers to it until the chooser has returned.
  TDocPtr loaded;
  if (!open) {
    loaded.reset(NewHeadlessDoc());
    TDocDispFlagsScope readOnly(ddfOpenReadOnly);
    TDocOpeningOptions options;
    options.FileName = path;
    bool read = false;
    try {
      read = DocFiles(*loaded).LoadDocument(options);
    } catch (...) {
      read = false;
    }
    // A failed read, reported or thrown, ends the click with the address box unchanged.
    if (!read) return;
  }
  TDoc& source = open ? *open : *loaded;
  if (DocFields(source).GetBookmarkNames().empty()) {
    ShowMessageBox(Txt(txtNoBookmarksInDocument), mkInformation, mbOK);
    return;
  }
  std::u16string name;
  if (!(gBookmarkChooser ? gBookmarkChooser(source, name) : ShowBookmarkDialog(source, name))) return;
  // Made relative only now: finding or loading the document and remembering the choice above all
  // use the path as it was chosen.
  if (GeneralOptions.Flags & gfRelativeLinkPaths) path = RelativeToFolder(path, FolderOf(DocFiles(FDoc).FilePath));
  FUrl->SetText(Utf16ToUtf8(AppendBookmarkAnchor(Utf8ToUtf16(path), name)));
  if (FUrl->CanFocus()) FUrl->SetFocus();
}

// Unlinks at once instead of waiting for Apply. Closing with mrCancel makes ExecuteHyperlinkDialog
// skip Apply, and FDeactivated makes Cancelled leave the selection alone.
void THyperlinkForm::DeactivateClick() {
  if (!FEdited) return;
  DocState(FDoc).DoDataOperation(ocUnlinkHyperlink, FEdited);
  FDeactivated = true;
  SetModalResult(mrCancel);
}

// The base class has already set mrOk by the time this runs; putting it back to mrNone keeps the
// dialog open.
void THyperlinkForm::Refuse() {
  SetModalResult(mrNone);
  if (FUrl->CanFocus()) FUrl->SetFocus();
}

// Every question must be answered with Yes to go on; any other answer returns false, and
// DlgButtonClick then keeps the dialog open.
bool THyperlinkForm::CheckAddress() {
  std::u16string address = Utf8ToUtf16(FUrl->Text());
  if (address.empty()) {
    ShowValueCannotBeBlank();
    return false;
  }
  if (address[0] == u'#' && !DocFields(FDoc).FindBookmark(address.substr(1))) {
    const uint16_t answer =
        ShowOptionalMessageFmtW(Txt(txtOptBookmarkNotFound), address.substr(1), mkConfirm, omLinkToMissingBookmark);
    // "No" chooses one of the bookmarks there are; the dialog stays open
    // with the chosen address.
    if (answer == idNo) ChooseActiveBookmark();
    // A bookmark chosen after No is only written to the address box; it takes effect with the next
    // OK, which checks it afresh.
    if (answer != idYes) return false;
  }
  // An empty text box takes over the address as the link's text, so "#intro" shows as "intro".
  // This happens before the questions below, so the text stays filled in even when one of them
  // sends the user back.
  if (FText->Enabled() && FText->Text().empty())
    FText->SetText(Utf16ToUtf8(address[0] == u'#' ? address.substr(1) : address));
  const std::string address8 = Utf16ToUtf8(address);
  const bool web = IsWebAddress(address8);
  const size_t hash = address.find(u'#');
  if (hash != std::u16string::npos && hash > 0 && !web) {
    // A "#" inside a file address may belong to the file's name. In "C#notes.doc" the part from
    // the last dot is ".doc", 4 characters long, so the user is asked; Yes goes on to split it
    // into "C" and "notes.doc". Longer endings count only if IsFileNameText accepts them, and a
    // lone dot at the end never does.
    const size_t dot = address.rfind(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : address.substr(dot);
    const bool looksLikeFile =
        (extension.size() >= 2 && extension.size() <= 4) || (extension.size() > 1 && IsFileNameText(u"x" + extension));
    if (looksLikeFile &&
        ShowMessageBox(::Format(Txt(txtHyperlinkHashInFileName),
                                {Utf16ToUtf8(address.substr(hash + 1)), Utf16ToUtf8(address.substr(0, hash))}),
                       mkConfirm, mbYesNo) != idYes)
      return false;
  }
  FBookmark.clear();
  // Applies to web addresses too. "#intro" leaves the address empty and the bookmark "intro", a
  // link within this document.
  if (hash != std::u16string::npos) {
    FBookmark = address.substr(hash + 1);
    address = address.substr(0, hash);
  }
  if (!web) {
    // Searches backwards for "%" and two hex digits, as in "my%20file.doc", and asks about the
    // last such place only, since a Yes breaks the loop. The bookmark has been cut off by now and
    // is not searched.
    for (size_t i = address.size(); i-- > 0;) {
      if (address[i] != u'%' || i + 2 >= address.size() || !IsHex(address[i + 1]) || !IsHex(address[i + 2])) continue;
      if (ShowMessageBox(::Format(Txt(txtHyperlinkHexEscape), {Utf16ToUtf8(address.substr(i, 3))}), mkConfirm,
                         mbYesNo) != idYes)
        return false;
      break;
    }
  }
  FAddress = address;
  return true;
}

// Only OK is checked, so the dialog can be cancelled with an unusable address in the box.
void THyperlinkForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!CheckAddress()) Refuse();
}

// The link's text typed anew.  A text typed over the whole link would land
// beside its marks, so the new text goes in between the old first and last
// characters and the old ones go afterwards, each an operation of its own.
void THyperlinkForm::ReplaceLinkText(const TTextRange& range, const std::u16string& text) {
  // Both modes stay pushed until the method returns, so every deletion and insertion below runs
  // under them.
  TPushedMode keepLink(DocCore(FDoc), mfKeepHyperlinkOnReplace);
  TPushedMode keepMarks(DocCore(FDoc), mfKeepBookmarksOnDelete);
  const int32_t par = range.Start.Pos.Par, s = range.Start.Pos.Offset, e = range.End.Pos.Offset;
  auto remove = [&](int32_t from, int32_t to) {
    if (to <= from) return;
    DocSelection(FDoc).SetSelection(par, from, par, to, 1);
    DocState(FDoc).OperationNameOverride = opnFormatHyperlinks;
    DocState(FDoc).DoDataOperation(ocDeleteSelection, DocSelection(FDoc).Selection);
  };
  std::u16string typed = text;
  // The careful way needs a place between two old characters of one paragraph. A link that is
  // shorter or runs over several paragraphs is typed over as a whole.
  if (range.End.Pos.Par != par || e - s < 2) {
    DocSelection(FDoc).SetSelectionRange(range, 1);
    DocState(FDoc).OperationNameOverride = opnFormatHyperlinks;
    DocState(FDoc).DoDataOperation(ocTypeText, &typed);
    return;
  }
  // With "home" at offsets 10 to 14 and the new text "start": 11 to 13 is deleted, typing at 11
  // gives "hstarte", then the old "e" at 16 and the old "h" at 10 go, and the caret ends at 15.
  // The later character goes first so that the offset of the earlier one still holds.
  remove(s + 1, e - 1);
  DocSelection(FDoc).SetSelection(par, s + 1, par, s + 1, 1);
  DocState(FDoc).OperationNameOverride = opnFormatHyperlinks;
  DocState(FDoc).DoDataOperation(ocTypeText, &typed);
  const int32_t n = static_cast<int32_t>(text.size());
  remove(s + 1 + n, s + 2 + n);
  remove(s, s + 1);
  DocSelection(FDoc).SetSelection(par, s + n, par, s + n, 0);
}

void THyperlinkForm::Apply() {
  const std::u16string code = BuildHyperlinkField(FAddress, FBookmark, Utf8ToUtf16(FTip->Text()));
  if (FEdited) {
    // Marks the place in the undo list from which JoinStepsSince merges the code change and the
    // several text operations.
    const int32_t before = DocUndo(FDoc).UndoIndex;
    DocState(FDoc).OperationNameOverride = opnFormatHyperlinks;
    DocState(FDoc).DoOperation(ocEditFieldCode, FEdited, &code, nullptr, nullptr, nullptr);
    std::u16string shown;
    TTextRange range{};
    // Read after the code has been changed, so the positions fit the document as it now stands.
    DocFields(FDoc).GetFieldRange(FEdited, range);
    DocText(FDoc).GetMultiParText(range, 0, shown);
    const std::u16string text = Utf8ToUtf16(FText->Text());
    // Text that is empty or the same is not retyped, so changing only the address or the tip
    // leaves the link's characters as they are.
    if (!FTextIsSelection && !text.empty() && text != shown) ReplaceLinkText(range, text);
    JoinStepsSince(FDoc, before);
    return;
  }
  std::u16string shown;
  // Stays empty when the text box is disabled or several ranges are selected.
  if (FText->Enabled() && SingleRange(FDoc)) shown = Utf8ToUtf16(FText->Text());
  std::u16string instruction = code;
  DocState(FDoc).DoOperation(ocInsertHyperlink, &instruction, &shown, nullptr, nullptr, nullptr);
}

// Acts only on a selection the constructor made from a bare caret, and puts the caret at the end
// of that link or address.
void THyperlinkForm::Cancelled() {
  if (FDeactivated || FHadSelection || !DocSelection(FDoc).HasSelection()) return;
  const TTextPos end = DocSelection(FDoc).Selection->GetItem(0)->End.Pos;
  DocSelection(FDoc).SetSelection(end.Par, end.Offset, end.Par, end.Offset, 0);
}

bool ExecuteHyperlinkDialog(TDoc& doc, TField* edited) {
  THyperlinkForm dialog(nullptr, doc, edited);
  if (dialog.ShowModal() != mrOk) {
    dialog.Cancelled();
    return false;
  }
  dialog.Apply();
  return true;
}
