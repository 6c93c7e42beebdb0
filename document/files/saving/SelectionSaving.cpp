/*
 * Writes the selected part of a document to a new file, either where the user chooses or as a clip
 * in a Clip Library folder. Both commands run a save dialog in a loop, settle target and format,
 * and hand document selections to SaveSelectionToFile; a single picture added to the library goes
 * to SavePictureToFile instead. One plain range is written straight from the source document,
 * while other selections are first turned into a windowless clip document through RTF. On the way
 * the source document's title, password, encoding or path may be changed for the writer's sake, so
 * the old values are taken first and put back afterwards. Folders and formats are remembered in
 * the options for the next call.
 */
#include "document/files/saving/SelectionSaving.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "document/editing/clipboard/ClipboardText.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/cliplibrary/ClipFiles.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/saving/SaveCommands.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/files/security/EncryptionManager.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// The sound of a document written.
constexpr uint32_t seSaveDocument = 2060;
// The longest clip name proposed from the text.
constexpr size_t kClipNameChars = 50;
// The pending work of the main window: the Clip Library is scanned again.
constexpr int kClipLibraryRescan = 18;

std::string SaveFolder() { return SaveStartFolder(GetDocumentHost().DocumentsFolder()); }

// The range with its start before its end.
TTextRange Ordered(TTextRange range) {
  // The two ends are swapped whole, not only their positions, so whatever else an end carries
  // stays with it.
  if (PosBefore(range.End.Pos, range.Start.Pos)) std::swap(range.Start, range.End);
  return range;
}

TTextRange FirstSelectedRange(TDoc& doc) {
  const TCompoundFragment& selection = *DocSelection(doc).Selection;
  if (selection.Count() == 0) {
    TTextRange caret{};
    caret.Start = caret.End = DocSelection(doc).Caret;
    return caret;
  }
  return Ordered(*selection.GetItem(0));
}

// The format of the last Save Selection As, when it can still be written.
int32_t LastSelectionFormat() {
  // The stored option may name a format that cannot be written; RTF then takes its place.
  const int32_t format = GeneralOptions.SaveSelAsFmt;
  return IsWritableFormat(format) ? format : dfRtf;
}

// True means the target is refused and the user has already been told, so the caller only has to
// stop.
bool RefuseOpenDocument(const std::string& target) {
  if (!GetDocDispatcher().FindOpenDocument(target, false)) return false;
  WarningMsgFmt(Txt(txtCannotOverwriteOpenDocument), FileNameOf(target));
  return true;
}

// Asks the password of an encrypted file and gives it to the document
// (scrambled); false when cancelled.
bool TakePassword(TDoc& doc) {
  TSecretText typed;
  if (!AskPasswordForSaving(typed)) return false;
  // This replaces the password of the source document itself; both callers hold the old one and
  // put it back after the write. A cancelled question returns earlier and leaves the password as
  // it was.
  DocFiles(doc).Password = GetEncryptionManager().Scramble(typed.View());
  return true;
}

// The selection as a document of its own: written as RTF (several ranges
// one after the other, floating shapes alone when only they are selected)
// and read into a document without a window.
TDocPtr MakeSelectionClip(TDoc& doc, bool shapesOnly) {
  // Null is returned when the RTF cannot be written, comes out empty or cannot be read back; the
  // caller treats these alike.
  std::string rtf;
  const TCompoundFragment& selection = *DocSelection(doc).Selection;
  if (!shapesOnly && selection.Count() > 1) {
    rtf = SeveralRangesRtf(doc, selection);
  } else {
    TMemory memory;
    TDocSavingOptions options;
    options.Destination = sdMemory;
    options.Memory = &memory;
    options.Format = dfRtf;
    options.Flags = static_cast<uint8_t>(sfCopy | (shapesOnly ? sfShapesOnly : 0));
    options.Range = ClipRangeOf(doc);
    // The mode holds until the end of this block, thus for the whole write to memory.
    const TPushedMode copying(DocCore(doc), mfCopyingToClip);
    if (DocFiles(doc).SaveDocument(options) != srWritten) return nullptr;
    // The bytes are copied out here because the memory stream ends with this block, while the load
    // below still needs them.
    rtf.assign(reinterpret_cast<const char*>(memory.Data()), static_cast<size_t>(memory.Length()));
  }
  if (rtf.empty()) return nullptr;
  TDocPtr clip(NewHeadlessDoc());
  TDocOpeningOptions opening;
  // The options are given a pointer into rtf, so the string must stay alive and unchanged until
  // LoadDocument returns.
  InitMemoryOpeningOptions(opening, rtf.data(), static_cast<int32_t>(rtf.size()), DocFiles(doc).FilePath);
  if (!DocFiles(*clip).LoadDocument(opening)) return nullptr;
  // The clip exists in memory only, so it keeps no file handle after the load.
  DocFiles(*clip).FileHandle.reset();
  return clip;
}

// The part of a clip document that is written: its text, or all of it
// when only shapes were selected.
TTextRange ClipWriteRange(TDoc& clip, bool shapesOnly) {
  return shapesOnly ? MainTextRange(clip) : ClipDocumentTextRange(clip);
}

// A path of the folder tree of root (both absolute, root ending with "/"):
// lexically inside it, and inside it once links are followed.
bool IsInsideFolder(const std::string& root, const std::string& path) {
  // The cheap comparison of the path text comes first; a path that fails it never reaches the file
  // system.
  if (!IsPathInsideClipLibrary(root, path)) return false;
  std::error_code error;
  const fs::path realRoot = fs::weakly_canonical(root, error);
  if (error) return false;
  // The file to be written may not exist yet: weakly_canonical follows links in the part of the
  // path that exists and keeps the rest. An error in either call counts as outside.
  const fs::path realPath = fs::weakly_canonical(path, error);
  if (error) return false;
  // The added "/" makes the comparison stop at a folder boundary: with the root "/clips",
  // "/clips2/a.rtf" does not match but "/clips/a.rtf" does. The root itself is not inside, since
  // the path must be longer.
  const std::string a = realRoot.string() + "/", b = realPath.string();
  return b.size() > a.size() && b.compare(0, a.size(), a) == 0;
}

// An empty string stays empty and does not become "/", the root of the file system.
std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool IsFolder(const std::string& path) {
  // The overload with an error code returns false for a missing or unreadable path, where the
  // other one would throw on an error.
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

// ---------------------------------------------------------------- selection

bool SaveSelectionToFile(TDoc& doc, const std::string& path, int32_t format) {
  // ChooseSaveEncoding stores its answer in the document, so the old encoding and line-break style
  // are kept here for restore.
  const auto oldEncoding = DocFiles(doc).TextEncoding;
  const auto oldLineBreaks = DocFiles(doc).LineBreakStyle;
  auto restore = [&] {
    DocFiles(doc).TextEncoding = oldEncoding;
    DocFiles(doc).LineBreakStyle = oldLineBreaks;
  };
  if (format == dfPlainText && !ChooseSaveEncoding(doc, DocSelection(doc).Selection)) return false;
  const TCompoundFragment& selection = *DocSelection(doc).Selection;
  const bool shapesSelected = !DocObjects(doc).SelectedShapes.empty();
  const TTextRange first = FirstSelectedRange(doc);
  // The document is written directly only for exactly one non-empty range with no shape selected.
  // HasTables is asked of the whole document: a single word saved as DOCX from a document with
  // tables still goes through a clip.
  const bool direct = selection.Count() == 1 && !IsEmptyRange(first) && !shapesSelected &&
                      !(DocFiles(doc).HasTables && format == dfDocx);
  TDocPtr clip;
  TDoc* written = &doc;
  TTextRange range = first;
  if (!direct) {
    // Shapes count as the whole selection only when the text selection is a mere caret; with text
    // selected too, the clip takes both paths' text as well.
    const bool shapesOnly = shapesSelected && IsCaretFragment(&selection);
    // A standard exception while the clip is built is turned into the same result as a null clip:
    // false, with the encoding put back.
    try {
      clip = MakeSelectionClip(doc, shapesOnly);
    } catch (const std::exception&) {
      clip.reset();
    }
    if (!clip) {
      restore();
      return false;
    }
    written = clip.get();
    range = ClipWriteRange(*clip, shapesSelected);
  }
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = path;
  options.Range = range;
  options.Format = format;
  options.Flags = sfCopy;
  // Read after the chooser has run, so an answer given there reaches the writer.
  options.Encoding = DocFiles(doc).TextEncoding;
  options.LineBreakStyle = DocFiles(doc).LineBreakStyle;
  // The clip carries the source's properties (the title given it).
  if (clip) DocInfo(*clip).Properties = DocInfo(doc).Properties;
  int result = srFailed;
  {
    // The mode is pushed on the document that is written, which is the clip or the source itself;
    // the block ends it before the encoding is restored.
    const TPushedMode copying(DocCore(*written), mfCopyingToClip);
    const std::string ownPath = DocFiles(*written).FilePath;
    // During the write the document bears the target's path. Since it may be the user's own open
    // document, its path must come back on success, on failure and on an exception alike.
    DocFiles(*written).FilePath = path;
    try {
      result = DocFiles(*written).SaveDocument(options);
    } catch (...) {
      DocFiles(*written).FilePath = ownPath;
      restore();
      // The exception goes on to the caller only after the path and the encoding are back.
      throw;
    }
    DocFiles(*written).FilePath = ownPath;
  }
  restore();
  return result == srWritten;
}

void SaveSelectionAs(TDoc& doc) {
  // These are copies by value: the title, the properties dialog and the password question below
  // all change the source document, and only the written file may keep those changes.
  const TDocProps savedProperties = DocInfo(doc).Properties;
  const bool savedPropsChanged = DocInfo(doc).DocPropsChanged;
  const std::string savedPassword = DocFiles(doc).Password;
  auto restore = [&] {
    DocInfo(doc).Properties = savedProperties;
    DocInfo(doc).DocPropsChanged = savedPropsChanged;
    DocFiles(doc).Password = savedPassword;
  };
  std::unique_ptr<TOpenDialog> extended = NewFileDialog(true, TFileDialogKind::fdkDocuments);
  TOpenDialog& dialog = *extended;
  dialog.Title = Txt(txtSaveSelectionAsTitle);
  dialog.Filter = DocumentSaveFilter();
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt | ofNoReadOnlyReturn;
  std::string target;
  int32_t format = dfRtf;
  // Only a loss question answered with true starts another round; the other outcomes leave the
  // loop or the command.
  for (;;) {
    // Read again in each round, because the loss question below may have changed the stored
    // format.
    const int32_t proposed = LastSelectionFormat();
    dialog.FilterIndex = FormatToSaveFilterIndex(proposed);
    // For a document "report.rtf" and a proposed extension ".docx" the dialog shows "report.docx".
    dialog.FileName =
        Utf8ToUtf16(ChangeFileExtension(FileNameOf(DocFiles(doc).FilePath), DocFormatExtension(proposed)));
    dialog.InitialDir = Utf8ToUtf16(SaveFolder());
    dialog.FolderSlot = kSaveFolderSlot;
    // Nothing that restore would put back has been changed up to here, so a plain return is
    // enough.
    if (!dialog.Execute()) return;
    target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
    format = SaveFilterIndexToFormat(dialog.FilterIndex);
    // An open target ends the command, whereas Add To Clip Library shows its dialog again.
    if (RefuseOpenDocument(target)) return;
    const TTextRange first = FirstSelectedRange(doc);
    if (DocFiles(doc).ConfirmSaveLoss(&first, format)) {
      // True sends the user back to the dialog, now with the default document format proposed. The
      // option keeps that value even if the dialog is then cancelled.
      GeneralOptions.SaveSelAsFmt = DefaultDocumentFormat();
      DocFiles(doc).LossQuestionAsked = false;
      continue;
    }
    break;
  }
  // The password question comes after the loop, when the format is final.
  if (format == dfEncrypted && !TakePassword(doc)) {
    restore();
    return;
  }
  // The title of the file is the sentence the selection starts in.
  TTextRange sentence{};
  DocText(doc).GetSentenceAt(FirstSelectedRange(doc).Start.Pos, sentence);
  if (!IsEmptyRange(sentence)) {
    std::u16string text;
    DocText(doc).GetMultiParText(sentence, 0x01, text);
    // A sentence "Prices rise! " gives the title "Prices rise". A text made only of these
    // characters ends up empty, and the document's own title is kept.
    while (!text.empty() && (text.back() == u'.' || text.back() == u'!' || text.back() == u'?' || text.back() == u' ' ||
                             text.back() == u'\r' || text.back() == u'\n'))
      text.pop_back();
    if (!text.empty()) DocInfo(doc).Properties.Title = text;
  }
  bool written = false;
  try {
    // The title must be set before this call so that the dialog shows it. Force makes the dialog
    // apply to a document saved before as well; cancelling it leaves written false and no file is
    // made.
    if (OfferDocumentProperties(doc, true)) written = SaveSelectionToFile(doc, target, format);
  } catch (...) {
    restore();
    throw;
  }
  // Runs after success and failure alike, so edits made in the properties dialog do not stay in
  // the source document.
  restore();
  if (written) {
    // The format is remembered only once a file has been written in it.
    GeneralOptions.SaveSelAsFmt = format;
    FireSoundEvent(seSaveDocument);
  }
}

// ---------------------------------------------------------------- Clip Library

std::string ClipNameFromSelection(TDoc& doc) {
  const TTextRange first = FirstSelectedRange(doc);
  TTextRange range = first;
  // To the end of the range, or of its first paragraph.
  const int32_t par = first.Start.Pos.Par;
  // The last offset of the paragraph that is used: a length of 12 gives 11, and a length of 0 is
  // held at 0 instead of becoming -1.
  const int32_t parEnd = std::max(0, DocCore(doc).GetParLength(par) - 1);
  // A selection running from paragraph 3 into paragraph 5 is cut at the end of paragraph 3.
  if (range.End.Pos.Par != par || range.End.Pos.Offset > parEnd) range.End.Pos = MakePos(par, parEnd);
  // Cut at the end of the sentence the range starts in.
  TTextRange sentence{};
  // The sentence can only shorten the range: it is used when it ends in the same paragraph and
  // before the end found so far.
  DocText(doc).GetSentenceAt(first.Start.Pos, sentence);
  if (!IsEmptyRange(sentence) && sentence.End.Pos.Par == par && PosBefore(sentence.End.Pos, range.End.Pos))
    range.End.Pos = sentence.End.Pos;
  std::u16string text;
  if (!IsEmptyRange(range)) DocText(doc).GetMultiParText(range, 0x01, text);
  while (!text.empty() && IsWordDelimiter(text.back())) text.pop_back();
  // The limit counts UTF-16 units and is applied before the conversion, so a name in a non-Latin
  // script may take more than 50 bytes.
  std::string name = RemoveFileNameChars(Utf16ToUtf8(text.substr(0, kClipNameChars)));
  // Control characters and names of dots only make no file names.
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  // An empty name passes this test too and stays empty; AddDocumentClip then proposes a numbered
  // name.
  if (name.find_first_not_of('.') == std::string::npos) name.clear();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// With the pattern "Clip %d" and ".rtf", a folder holding "Clip 1.rtf" and "Clip 2.rtf" gives
// "Clip 3.rtf". Gaps are filled, since counting starts at 1 in each call.
std::string MakeUniqueClipName(const std::string& folder, const std::string& pattern, const std::string& extension) {
  for (int n = 1;; ++n) {
    const std::string path = folder + RemoveFileNameChars(Format(pattern, {n})) + extension;
    // At the largest int the path is returned even if it exists, because another ++n would
    // overflow.
    if (!FileExists(path) || n == 0x7FFFFFFF) return path;
  }
}

// The root must end with "/", or a neighbour such as "/lib2" would pass for a folder below "/lib".
// For the root "/lib/" and the path "/lib/Tables/a.rtf" the result is "Tables".
std::string ClipSubfolderOf(const std::string& root, const std::string& path) {
  const std::string folder = FolderOf(path);
  if (folder.size() <= root.size() || folder.compare(0, root.size(), root) != 0) return std::string();
  std::string relative = folder.substr(root.size());
  while (!relative.empty() && relative.back() == '/') relative.pop_back();
  return relative;
}

namespace {

TShape* SinglePicture(TDoc& doc) {
  // Null sends the caller to the document clip: for no picture, for several, or for a selected
  // shape with text selected beside it. For an inline picture no shape is selected, so the text
  // test does not apply.
  const std::vector<TShape*> pictures = SelectedPictures(doc);
  if (pictures.size() != 1) return nullptr;
  // A picture clip is the selection itself: one picture and no text.
  if (!DocObjects(doc).SelectedShapes.empty() && !IsCaretFragment(DocSelection(doc).Selection)) return nullptr;
  return pictures.front();
}

bool AddDocumentClip(TDoc& doc, const std::string& root) {
  // The folder is kept relative to the root. For table cells the caller puts "Tables" into this
  // option before the call.
  std::string subfolder = Utf16ToUtf8(ClipLibraryOptions.AddTextClipRecentFolder);
  // A remembered folder that no longer exists falls back to the root of the library.
  if (!subfolder.empty() && !IsFolder(root + subfolder)) subfolder.clear();
  const std::string savedPassword = DocFiles(doc).Password;
  std::unique_ptr<TOpenDialog> extended = NewFileDialog(true, TFileDialogKind::fdkDocuments);
  TOpenDialog& dialog = *extended;
  dialog.Title = Txt(txtAddToClipLibraryTitle);
  dialog.Filter = DocumentSaveFilter();
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt | ofNoReadOnlyReturn;
  dialog.FilterIndex = FormatToSaveFilterIndex(DefaultDocumentFormat());
  // Taken once before the loop, as the selection is the same in each round.
  const std::string fromText = ClipNameFromSelection(doc);
  std::string target;
  int32_t format = dfRtf;
  for (;;) {
    const std::string folder = WithTrailingSlash(root + subfolder);
    // Follows the filter index the dialog was left with, so a format chosen in a refused round
    // shapes the next proposal.
    const std::string extension = DocFormatExtension(SaveFilterIndexToFormat(dialog.FilterIndex));
    // Only the numbered name is sure to be free when proposed; one taken from the text may match
    // an existing clip, which the overwrite prompt of the dialog covers.
    const std::string proposal =
        fromText.empty() ? MakeUniqueClipName(folder, Txt(txtClipNumbered), extension) : folder + fromText + extension;
    dialog.FileName = Utf8ToUtf16(FileNameOf(proposal));
    dialog.InitialDir = Utf8ToUtf16(folder);
    dialog.FolderSlot = -1;
    if (!dialog.Execute()) return false;
    target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
    format = SaveFilterIndexToFormat(dialog.FilterIndex);
    // The user can browse anywhere in the dialog, so the target is tested after it closes; one
    // outside the library brings the dialog back.
    if (!IsInsideFolder(root, target)) {
      // The message shows the root without its final "/".
      InfoMsgFmt(Txt(txtClipsInLibraryOnly), root.substr(0, root.size() - 1));
      continue;
    }
    if (GetDocDispatcher().FindOpenDocument(target, false)) {
      WarningMsgFmt(Txt(txtCannotOverwriteOpenDocument), FileNameOf(target));
      continue;
    }
    const TTextRange first = FirstSelectedRange(doc);
    if (DocFiles(doc).ConfirmSaveLoss(&first, format)) {
      dialog.FilterIndex = FormatToSaveFilterIndex(DefaultDocumentFormat());
      // The next round opens in the folder the user had just chosen, not in the one first
      // proposed.
      subfolder = ClipSubfolderOf(root, target);
      DocFiles(doc).LossQuestionAsked = false;
      continue;
    }
    break;
  }
  if (format == dfEncrypted && !TakePassword(doc)) return false;
  bool written = false;
  try {
    written = SaveSelectionToFile(doc, target, format);
  } catch (...) {
    DocFiles(doc).Password = savedPassword;
    throw;
  }
  // The source gets its password back before the result is looked at, so a failed write restores
  // it too.
  DocFiles(doc).Password = savedPassword;
  if (!written) return false;
  FireSoundEvent(seSaveDocument);
  ClipLibraryOptions.RecentClip = target;
  // A clip in the root itself stores an empty folder, and the next call then starts in the root.
  ClipLibraryOptions.AddTextClipRecentFolder = Utf8ToUtf16(ClipSubfolderOf(root, target));
  return true;
}

bool AddPictureClip(TShape& picture, const std::string& root) {
  std::string subfolder = Utf16ToUtf8(ClipLibraryOptions.AddGraphicClipRecentFolder);
  // Unlike document clips, pictures fall back to "Images", which AddToClipLibrary tries to create
  // beforehand.
  if (subfolder.empty() || !IsFolder(root + subfolder)) subfolder = "Images";
  const bool svg = picture.Picture && picture.Picture->Kind == gkSvg;
  TPictureSaveState& state = PictureSaveState();
  std::unique_ptr<TOpenDialog> extended = NewFileDialog(true, TFileDialogKind::fdkPictures);
  TOpenDialog& dialog = *extended;
  dialog.Title = Txt(txtAddToClipLibraryTitle);
  dialog.Filter = BuildPictureFilter(svg, false);
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt | ofNoReadOnlyReturn;
  std::string target;
  for (;;) {
    // The state is shared with the other picture saving, so its last choice may be SVG (index 7),
    // which is absent from this filter when the picture is not SVG; PNG (index 6) replaces it.
    if (!svg && state.FilterIndex == pskSvg + 1) state.FilterIndex = pskPng + 1;
    // Filter indexes start at 1 and kinds at 0, hence the + 1 here and the - 1 wherever an index
    // is turned into a kind.
    state.FilterIndex = std::clamp(state.FilterIndex, 1, svg ? pskSvg + 1 : pskPng + 1);
    const std::string folder = WithTrailingSlash(root + subfolder);
    const std::string proposal =
        MakeUniqueClipName(folder, Txt(txtClipNumbered), PictureKindExtension(state.FilterIndex - 1));
    dialog.FilterIndex = state.FilterIndex;
    dialog.FileName = Utf8ToUtf16(FileNameOf(proposal));
    dialog.InitialDir = Utf8ToUtf16(folder);
    dialog.FolderSlot = -1;
    if (!dialog.Execute()) return false;
    // Stored before the target is tested, so a refused round keeps the chosen type and proposes
    // its extension.
    state.FilterIndex = dialog.FilterIndex;
    target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
    if (!IsInsideFolder(root, target)) {
      InfoMsgFmt(Txt(txtClipsInLibraryOnly), root.substr(0, root.size() - 1));
      continue;
    }
    break;
  }
  // A failure, such as a bitmap asked for in a vector kind, leaves the recent clip and folder
  // unchanged.
  if (!SavePictureToFile(picture, target, state.FilterIndex - 1)) return false;
  ClipLibraryOptions.RecentClip = target;
  ClipLibraryOptions.AddGraphicClipRecentFolder = Utf8ToUtf16(ClipSubfolderOf(root, target));
  return true;
}

}  // namespace

bool AddToClipLibrary(TDoc& doc) {
  TClipLibrary& library = GetClipLibrary();
  // The helpers that compare paths with the root rely on this final "/".
  const std::string root = WithTrailingSlash(library.RootPath());
  std::error_code error;
  // Missing parent folders are created as well, so this also makes the root. The error is not
  // looked at here; the test of the root below decides whether to go on.
  fs::create_directories(root + "Images", error);
  fs::create_directories(root + "Tables", error);
  if (!IsFolder(root)) {
    (void)ShowFileAccessError(Utf8ToUtf16(root), 2);
    return false;
  }
  TShape* picture = SinglePicture(doc);
  bool added = false;
  // A horizontal rule is saved as a document clip, not as a picture file.
  if (picture && !picture->IsHorizontalRule()) {
    added = AddPictureClip(*picture, root);
  } else {
    // Cells are a table clip: they go to "Tables", and the folder of text
    // clips stays the one the user chose last.
    const bool cells = DocSelection(doc).Selection && DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection);
    const std::u16string textFolder = ClipLibraryOptions.AddTextClipRecentFolder;
    // AddDocumentClip reads its starting folder from this option, so "Tables" is passed through it
    // for the length of the call.
    if (cells) ClipLibraryOptions.AddTextClipRecentFolder = u"Tables";
    try {
      added = AddDocumentClip(doc, root);
    } catch (...) {
      if (cells) ClipLibraryOptions.AddTextClipRecentFolder = textFolder;
      throw;
    }
    // This also discards the folder AddDocumentClip stored after a successful write, so saving a
    // table does not move the place of text clips.
    if (cells) ClipLibraryOptions.AddTextClipRecentFolder = textFolder;
  }
  // A rescan of the library is requested only when a clip was written.
  if (added) {
    GetMainWindowService().SetPendingWork(kClipLibraryRescan);
    GetMainWindowService().MarkUiDirty();
  }
  return added;
}
