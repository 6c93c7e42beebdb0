/*
 * Carries out Save, Save As, Save Copy As and saving as a template, with the questions that come
 * before a write. Save checks the document's state in a fixed order and either rewrites the file
 * in place or hands over to SaveAs. SaveAs settles target, format and password first, then changes
 * the document's fields, writes, and puts the fields back if the write fails. Copies go through
 * SaveCopyInFormat, which lends the document another format for one write and restores it.
 * WriteDocument is the common way to the writer and takes encoding and line breaks from the
 * document, so these have to be chosen before it runs.
 */
#include "document/files/saving/SaveCommands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "document/files/backup/BackupCopies.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/plaintext/TextEncodings.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/files/security/EncryptionManager.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"

namespace {

// "LoadSave" flags: an untitled document's name comes from its text; the
// properties are offered before saving.
constexpr uint32_t lsSuggestFileName = 0x02, lsOfferProperties = 0x04;
// Plain text and the formats after it keep no properties.
constexpr int32_t kFirstFormatWithoutProperties = 6;

// Both hooks are null until another part of the program sets them; without one its question is
// left out and the save goes on.
TDocPropertiesEditor gPropertiesEditor = nullptr;
TSaveEncodingChooser gEncodingChooser = nullptr;
// The sample of the text shown when the encoding is chosen.
constexpr size_t kEncodingSampleChars = 131072;
// General flag: Save As offers the document's own folder.
constexpr uint32_t goSaveInDocumentFolder = 0x8000;

// Opens the document's file again (read and write, others may read),
// except on a removable drive.
void ReopenFileHandle(TDoc& doc) {
  // The old handle is closed first so that it cannot stand in the way of the new one. If the file
  // cannot be opened, FileHandle stays null and the next Save goes through SaveAs instead of
  // writing in place.
  DocFiles(doc).FileHandle.reset();
  if (IsRemovableDrive(DocFiles(doc).FilePath)) return;
  std::unique_ptr<TFileStream> handle;
  if (OpenFileShared(DocFiles(doc).FilePath, fmOpenReadWrite | fmShareDenyWrite, handle) == TFileOpenResult::Opened)
    DocFiles(doc).FileHandle = std::move(handle);
}

void RemoveFromRecent(const std::string& path) {
  TFileList& list = RecentFileLists().RecentDocs;
  const int index = list.IndexOf(path);
  if (index >= 0) list.Delete(index);
}

// Writes the main text to the path (the writer asks Retry / Cancel when
// the file cannot be made or written): srWritten, or the failure.
int WriteDocument(TDoc& doc, const std::string& path, int32_t format, uint8_t flags) {
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = path;
  options.Range = MainTextRange(doc);
  options.Format = format;
  options.Flags = flags;
  // Encoding and line breaks are read from the document at this moment, so ChooseSaveEncoding has
  // to have stored its answer already.
  options.Encoding = DocFiles(doc).TextEncoding;
  options.LineBreakStyle = DocFiles(doc).LineBreakStyle;
  return DocFiles(doc).SaveDocument(options);
}

// A plain comparison of the path's beginning. Save uses it to send such a document through the
// dialog with a proposal in the usual save folder.
bool IsInTemporaryFolder(const std::string& path) {
  const std::string temp = GetTempFolder();
  return path.compare(0, temp.size(), temp) == 0;
}

// The start folder of the save dialog's slot (empty: the dialog decides).
std::string SaveFolder() { return SaveStartFolder(GetDocumentHost().DocumentsFolder()); }

// Writes a copy of the document in a format (asking the password of an
// encrypted one), the document keeping its own format and password; the
// copy enters the recent files.
int SaveCopyInFormat(TDoc& doc, const std::string& target, int32_t format) {
  // The writer is steered by the document's own fields, so they are changed for one write and the
  // former values kept here.
  const TDocFormat oldFormat = DocFiles(doc).Format;
  const std::string oldPassword = DocFiles(doc).Password;
  const auto oldEncoding = DocFiles(doc).TextEncoding;
  const auto oldLineBreaks = DocFiles(doc).LineBreakStyle;
  auto restore = [&] {
    DocFiles(doc).Format = oldFormat;
    DocFiles(doc).Password = oldPassword;
    DocFiles(doc).TextEncoding = oldEncoding;
    DocFiles(doc).LineBreakStyle = oldLineBreaks;
  };
  if (format == dfEncrypted) {
    TSecretText typed;
    // Nothing has been changed yet at this point, so leaving needs no restore.
    if (!AskPasswordForSaving(typed)) return scCancelled;
    DocFiles(doc).Password = GetEncryptionManager().Scramble(typed.View());
  }
  if (format == dfPlainText && !ChooseSaveEncoding(doc)) {
    restore();
    return scCancelled;
  }
  // SaveCopyToPath writes in the document's current format, so the wanted one has to be in place
  // before the call.
  DocFiles(doc).Format = format;
  int result = scCancelled;
  try {
    result = DocFiles(doc).SaveCopyToPath(target, 0);
  } catch (...) {
    // Without this an exception from the writer would leave the document with the copy's format
    // and password.
    restore();
    throw;
  }
  restore();
  if (result == scSaved) RecentFileLists().RecentDocs.AddRecent(target);
  return result;
}

}  // namespace

KST_SEAM("DocPropertiesEditor", [] { return gPropertiesEditor == nullptr; });

void SetDocPropertiesEditor(TDocPropertiesEditor editor) { gPropertiesEditor = editor; }

KST_SEAM("SaveEncodingChooser", [] { return gEncodingChooser == nullptr; });

void SetSaveEncodingChooser(TSaveEncodingChooser chooser) { gEncodingChooser = chooser; }

// Lets the user choose the encoding for plain text, judged by a sample of the given ranges or,
// without a selection, of the main text. True means the save may go on, also when nothing was
// asked; false means the user cancelled.
bool ChooseSaveEncoding(TDoc& doc, const TCompoundFragment* ranges) {
  // A fixed encoding in the options settles the matter, so there is nothing to ask.
  if (LoadSaveOptions.TxtEncoding != teUndecided) return true;
  if (!gEncodingChooser) return true;
  std::u16string sample;
  auto addText = [&](int32_t p, int32_t from, int32_t to) {
    for (int32_t k = from; k < to; ++k) {
      // Tabs and characters from 0x20 up enter the sample; other control characters are dropped.
      const char16_t c = DocCore(doc).GetParChar(p, k);
      if (c >= 0x20 || c == u'\t') sample += c;
    }
  };
  if (ranges && !IsCaretFragment(ranges)) {
    // The size is tested between paragraphs, so the sample can run over the limit by what the last
    // paragraph adds.
    for (int32_t i = 0; i < ranges->Count() && sample.size() <= kEncodingSampleChars; ++i) {
      TTextRange range = *ranges->GetItem(i);
      // A range can run backwards. The swap is done on a local copy, so the selection keeps its
      // direction.
      if (PosBefore(range.End.Pos, range.Start.Pos)) std::swap(range.Start, range.End);
      for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && sample.size() <= kEncodingSampleChars; ++p) {
        const int32_t length = DocCore(doc).GetParLength(p);
        // For a range from paragraph 2, offset 5 to paragraph 4, offset 3, this takes paragraph 2
        // from 5 on, all of paragraph 3 and the first three characters of paragraph 4.
        addText(p, p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0,
                p == range.End.Pos.Par ? std::min(length, range.End.Pos.Offset) : length);
        if (p < range.End.Pos.Par) sample += u'\r';
      }
      sample += u'\r';
    }
  } else {
    for (int32_t p = DocCore(doc).StoryStart(stMain);
         p < DocCore(doc).StoryStart(stMain) + DocCore(doc).StoryCounts[stMain]; ++p) {
      addText(p, 0, DocCore(doc).GetParLength(p));
      sample += u'\r';
      if (sample.size() > kEncodingSampleChars) break;
    }
  }
  // The chooser works on local copies, so a cancel leaves the document's encoding and line breaks
  // as they were.
  TTextEncoding encoding = DocFiles(doc).TextEncoding;
  TLineBreakStyle style = DocFiles(doc).LineBreakStyle;
  if (!gEncodingChooser(sample, encoding, style)) return false;
  DocFiles(doc).TextEncoding = static_cast<decltype(DocFiles(doc).TextEncoding)>(encoding);
  DocFiles(doc).LineBreakStyle = static_cast<decltype(DocFiles(doc).LineBreakStyle)>(style);
  return true;
}

// Returns false just when the user cancels the editor; where there is nothing to offer the answer
// is true and the save goes on. With force, documents saved before are offered their properties as
// well.
bool OfferDocumentProperties(TDoc& doc, bool force) {
  if (!gPropertiesEditor || !(LoadSaveOptions.Flags & lsOfferProperties) ||
      DocFiles(doc).Format >= kFirstFormatWithoutProperties || (!force && !DocCore(doc).Mode(mfNeverSaved)))
    return true;
  // An empty title is filled before the editor opens, so the user sees a suggestion made from the
  // document.
  if (DocInfo(doc).Properties.Title.empty())
    DocInfo(doc).Properties.Title = Utf8ToUtf16(DocFiles(doc).SuggestFileName(std::string(), true));
  if (!gPropertiesEditor(DocInfo(doc).Properties)) return false;
  DocInfo(doc).DocPropsChanged = true;
  return true;
}

// Hands out a reference so that the batch run can set the mode and later put the former value
// back; SaveAs reads it through the same function.
uint8_t& BatchConversionMode() {
  static uint8_t mode = 0;
  return mode;
}

// Formats that cannot be written are left out, so a position in this filter is not a format
// number. FormatToSaveFilterIndex and SaveFilterIndexToFormat translate between the two.
std::string DocumentSaveFilter() {
  std::string filter;
  for (int32_t format = 0; format < DocFormatCount; ++format) {
    if (!IsWritableFormat(format)) continue;
    const std::string extension = DocFormatExtension(format);
    if (!filter.empty()) filter += '|';
    filter += DocFormatInterfaceName(format) + " (*" + extension + ")|*" + extension;
  }
  return filter;
}

std::string ChangeFileExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: "/a.b/note" with ".rtf" becomes "/a.b/note.rtf". The
  // extension passed in brings its own dot.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

// ---------------------------------------------------------------- Save

int TDocFiles::Save() {
  TDoc& doc = Doc();
  TDocumentHost& host = GetDocumentHost();
  if (host.IsVedovoRuda(doc)) {
    // The Vedovo Ruda keeps its own file, written with its picture bytes
    // raw.
    const TRtfBinaryData binary;
    const int result = SaveCopyToPath(host.VedovoRudaFileName(), 0);
    if (result == scSaved) DocInfo(doc).StoreEditingTime();
    return result;
  }
  int result = scCancelled;
  const bool untitled = Mode(mfNeverSaved);
  if (!untitled && !OfferDocumentProperties(doc, false)) return scCancelled;
  if (OpenedAsCopy) {
    std::unique_ptr<TFileStream> probe;
    // Asks for the least access, reading with full sharing, to learn whether the file can be
    // opened at all by now.
    const TFileOpenResult opened = OpenFileShared(FilePath, fmOpenRead | fmShareDenyNone, probe);
    // The probe is closed before SaveAs can write to the same path.
    probe.reset();
    if (opened != TFileOpenResult::Opened) {
      WarningMsgFmt(Txt(opened == TFileOpenResult::SharingViolation ? txtFileUsedByOtherProgram : txtCannotOpenFile),
                    FilePath);
      result = SaveAs(FilePath, true);
    } else {
      switch (ShowOptionalMessageFmtW(Txt(txtOptEditedByOtherApp), Utf8ToUtf16(FilePath), mkConfirm, 3)) {
        // Yes writes over the file under its own path without a dialog, No lets the user choose
        // another name, and anything else ends the save.
        case idYes: result = SaveAs(FilePath, false); break;
        case idNo: result = SaveAs(FilePath, true); break;
        default: return scCancelled;
      }
    }
  } else if (Mode(mfReadOnly)) {
    InfoMsgFmt(Txt(txtOpenedAsReadOnly), FilePath);
    result = SaveAs(FilePath, true);
  } else if (untitled || Mode(mfRestoredFromSafeCopy) || IsInTemporaryFolder(FilePath)) {
    // A file in the temporary folder is proposed under the same name in the usual save folder, so
    // that the document does not stay in a place that may be cleared.
    const std::string proposal = IsInTemporaryFolder(FilePath) ? SaveFolder() + FileNameOf(FilePath) : FilePath;
    result = SaveAs(proposal, true);
    // After a cancel nothing was saved, so the mark that the loss question was asked is not
    // carried over to the next save.
    if (result == scCancelled) LossQuestionAsked = false;
  } else if (ConfirmSaveLoss(nullptr, Format)) {
    // Makes the dialog in SaveAs start with the default format instead of the document's own. It
    // is set just around the call, since a value left behind would affect later dialogs.
    FormatChangeSuggested = true;
    result = SaveAs(ChangeFileExtension(FilePath, DocFormatExtension(DefaultDocumentFormat())), true);
    FormatChangeSuggested = false;
    if (result == scCancelled) LossQuestionAsked = false;
  } else if (!FileHandle) {
    // Without a handle, as on a removable drive, the file is written anew under its own path.
    result = SaveAs(FilePath, false);
  } else {
    // The backup has to come before the write that replaces the contents; if it is refused, the
    // file stays untouched.
    if (!CreateBackupCopy(&doc, std::string(), 0)) return scCancelled;
    // Raised before the write so that the new number is in place when the file is made, and taken
    // back below when the write fails.
    ++DocInfo(doc).Properties.Auto.Revision;
    result = WriteDocument(doc, FilePath, Format, 0);
    if (result == srWritten) {
      SizeAtOpen = GetFileSizeByName(FilePath);
      // The file is a new one now: the handle follows it.
      ReopenFileHandle(doc);
    } else {
      --DocInfo(doc).Properties.Auto.Revision;
    }
  }
  // The safe copy goes after a success by whichever way above, and stays after a cancel or a
  // failure.
  if (result == scSaved) RemoveSafeCopy();
  return result;
}

// ---------------------------------------------------------------- Save As

int TDocFiles::SaveAs(const std::string& proposedPath, bool withDialog) {
  TDoc& doc = Doc();
  TDocDispatcher& dispatcher = GetDocDispatcher();
  int32_t format = Format;
  std::string target;
  bool move = false;
  if (withDialog) {
    // Passing true offers the properties for documents saved before too, not just for new ones.
    if (!OfferDocumentProperties(doc, true)) return scCancelled;
    std::unique_ptr<TOpenDialog> extended = NewFileDialog(true, TFileDialogKind::fdkDocuments);
    TOpenDialog& dialog = *extended;
    dialog.Title = Txt(txtSaveDocumentAs);
    dialog.Filter = DocumentSaveFilter();
    dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
    std::string proposal = proposedPath.empty() ? FilePath : proposedPath;
    if (!FormatChangeSuggested && IsWritableFormat(format)) {
      dialog.FilterIndex = FormatToSaveFilterIndex(format);
    } else {
      // When another format is suggested, or the current one cannot be written, the dialog starts
      // with the default format and the proposed name gets the matching extension.
      const int32_t fallback = DefaultDocumentFormat();
      dialog.FilterIndex = FormatToSaveFilterIndex(fallback);
      proposal = ChangeFileExtension(proposal, DocFormatExtension(fallback));
    }
    if (Mode(mfNeverSaved) && (LoadSaveOptions.Flags & lsSuggestFileName)) proposal = SuggestFileName(proposal, false);
    // A document never saved, or a restored safe copy, has no folder of its
    // own yet: its dialog starts where the user last saved.
    const bool ownFolder =
        (GeneralOptions.Flags & goSaveInDocumentFolder) != 0 && !Mode(mfNeverSaved) && !Mode(mfRestoredFromSafeCopy);
    // Moving needs a file on disk that is the document's own to remove, which rules out read-only
    // documents, those opened as a copy and restored safe copies.
    const bool offerMove = FileExists(FilePath) && !Mode(mfReadOnly) && !OpenedAsCopy &&
                           !Mode(mfRestoredFromSafeCopy) && !GetDocumentHost().IsVedovoRuda(doc);
    // A refused target brings the dialog back with that name as its proposal, so the user corrects
    // the last choice instead of starting over.
    for (;;) {
      dialog.FileName = Utf8ToUtf16(FileNameOf(proposal));
      // Where the user saves is where the next save starts.
      dialog.InitialDir = Utf8ToUtf16(ownFolder && !FolderOf(proposal).empty() ? FolderOf(proposal) : SaveFolder());
      dialog.FolderSlot = kSaveFolderSlot;
      dialog.CheckBox = offerMove ? 1 : 0;
      dialog.CheckBoxCaption = offerMove ? Txt(txtMoveFile) : std::string();
      // The proposal is the document itself: no preview of it at first.
      dialog.SkipNextSelectionPreview = !Mode(mfNeverSaved) && !Mode(mfRestoredFromSafeCopy);
      if (!dialog.Execute()) return scCancelled;
      target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
      format = SaveFilterIndexToFormat(dialog.FilterIndex);
      // With an unchanged path there is nothing to move, and removing the old file would remove
      // the one just written.
      move = offerMove && dialog.CheckBox && target != FilePath;
      proposal = target;
      // The document's own path is exempt, since this document is the one open there; a file open
      // in another document must not be replaced under it.
      if (target != FilePath && dispatcher.FindOpenDocument(target, false)) {
        WarningMsgFmt(Txt(txtCannotOverwriteOpenDocument), FileNameOf(target));
        continue;
      }
      if (target == FilePath && OpenedAsCopy) {
        WarningMsgFmt(Txt(txtFileUsedByOtherProgram), target);
        continue;
      }
      if (target == FilePath && Mode(mfReadOnly)) {
        InfoMsgFmt(Txt(txtOpenedAsReadOnly), target);
        continue;
      }
      break;
    }
  } else {
    // Without a dialog the path is taken as given and the format stays the document's own.
    target = MakeAbsolutePath(proposedPath.empty() ? FilePath : proposedPath);
  }

  // Moving an unchanged file: a rename instead of a rewrite.
  if (move && !DocState(doc).Modified && format == Format) {
    const std::string old = FilePath;
    // The document's own handle is let go before the file is renamed, and a handle is opened again
    // below whether or not the move worked.
    FileHandle.reset();
    std::error_code error;
    std::filesystem::rename(old, target, error);
    if (error) {
      // Across file systems: a copy, then the old file goes.
      std::filesystem::copy_file(old, target, std::filesystem::copy_options::overwrite_existing, error);
      // The removal reports into the same error variable, so an old file that cannot be removed
      // counts as a failed move and the document stays with its old path.
      if (!error) std::filesystem::remove(old, error);
    }
    int result = scSaved;
    if (error) {
      ShowFileAccessError(Utf8ToUtf16(old), 3);
      result = scCancelled;
    } else {
      RemoveFromRecent(old);
      // Changed after a success only, so ReopenFileHandle below opens whichever file the document
      // now belongs to.
      FilePath = target;
      GetDocDispatcherHost().DocumentsChanged(&doc);
      RecentFileLists().RecentDocs.AddRecent(target);
    }
    ReopenFileHandle(doc);
    return result;
  }

  if (format == dfPlainText && !BatchConversionMode() && !ChooseSaveEncoding(doc)) return scCancelled;

  // The batch conversion shows no progress and asks nothing about lost
  // formatting.
  if (!BatchConversionMode() && ConfirmSaveLoss(nullptr, format)) {
    // The call below shows the dialog again with the default format, and its result is final: this
    // outer call writes nothing itself.
    FormatChangeSuggested = true;
    const int result = SaveAs(ChangeFileExtension(target, DocFormatExtension(DefaultDocumentFormat())), true);
    FormatChangeSuggested = false;
    if (result == scCancelled) LossQuestionAsked = false;
    return result;
  }
  // Needed only when a file is about to be replaced. It comes before the document's fields change,
  // so leaving here needs no undoing.
  if (!BatchConversionMode() && FileExists(target) && !CreateBackupCopy(&doc, target, bcOwnName)) return scCancelled;
  std::string password = Password;
  // An encrypted document that was saved before and has a password keeps it without a question.
  // Without a dialog nothing is asked either, so a caller such as ConvertDocuments has to set the
  // password beforehand.
  if (format == dfEncrypted && withDialog && !(Format == dfEncrypted && !Mode(mfNeverSaved) && !Password.empty())) {
    TSecretText typed;
    if (!AskPasswordForSaving(typed)) return scCancelled;
    password = GetEncryptionManager().Scramble(typed.View());
  }

  // The former path, password and revision, put back together if the write fails so that the
  // document still describes its old file.
  const std::string oldPath = FilePath;
  const std::string oldPassword = Password;
  const int32_t oldRevision = DocInfo(doc).Properties.Auto.Revision;
  FilePath = target;
  Password = password;
  // Saving through the dialog starts a new count at 1, while saving without it goes on: revision 7
  // becomes 8.
  DocInfo(doc).Properties.Auto.Revision = withDialog ? 1 : oldRevision + 1;
  const int written = WriteDocument(doc, target, format, 0);
  if (written != srWritten) {
    FilePath = oldPath;
    Password = oldPassword;
    DocInfo(doc).Properties.Auto.Revision = oldRevision;
    // A failed write is translated into the save result; other codes, such as a cancel in the
    // writer, pass through unchanged.
    return written == srFailed ? scNotCreated : written;
  }
  if (BatchConversionMode()) {
    // In a batch run no handle is opened on the result, so converted files are not kept open.
    FileHandle.reset();
  } else {
    FileHandle.reset();
    // The old file is deleted after the new one has been written and the handle released, so a
    // failed write never costs the user the original.
    if (move && oldPath != target) std::remove(oldPath.c_str());
    // The document now has a file of its own, so the marks for a copy and for read-only no longer
    // apply, and size and times are taken anew.
    OpenedAsCopy = false;
    SetMode(mfReadOnly, false);
    SizeAtOpen = GetFileSizeByName(target);
    CreationTime = LastSaveTime = GetDocumentHost().Now();
    ReopenFileHandle(doc);
  }
  SetMode(mfNeverSaved, false);
  SetMode(mfRestoredFromSafeCopy, false);
  if (!BatchConversionMode()) GetDocDispatcherHost().DocumentsChanged(&doc);
  GetMainWindowService().MarkUiDirty();
  return scSaved;
}

// ---------------------------------------------------------------- copies

int TDocFiles::SaveCopyAs() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  TSaveDialog dialog(nullptr);
  dialog.Title = Txt(txtSaveCopyAs);
  dialog.Filter = DocumentSaveFilter();
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
  // A document in a format that cannot be written starts with the default format selected.
  dialog.FilterIndex = FormatToSaveFilterIndex(IsWritableFormat(Format) ? Format : DefaultDocumentFormat());
  std::string target;
  std::string proposal = FileNameOf(FilePath);
  for (;;) {
    dialog.FileName = Utf8ToUtf16(proposal);
    dialog.InitialDir = Utf8ToUtf16(SaveFolder());
    dialog.FolderSlot = kSaveFolderSlot;
    if (!dialog.Execute()) return scCancelled;
    target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
    proposal = FileNameOf(target);
    // Unlike in SaveAs, the document's own path is not exempt from this check.
    if (dispatcher.FindOpenDocument(target, false)) {
      WarningMsgFmt(Txt(txtCannotOverwriteOpenDocument), FileNameOf(target));
      continue;
    }
    break;
  }
  // The document keeps its path and its modified state is not touched here; only the copy is new.
  return SaveCopyInFormat(Doc(), target, SaveFilterIndexToFormat(dialog.FilterIndex));
}

// Writes a copy of the document into the templates folder and asks again until the target lies
// inside it. The document itself keeps its path and format, unless it is that very template.
int SaveAsTemplate(TDoc& doc) {
  const std::string folder = GetTemplatesFolder();
  if (!EnsureTemplatesFolder()) {
    ShowFileAccessError(Utf8ToUtf16(folder), 2);
    return scNotCreated;
  }
  const int32_t proposedFormat = DefaultDocumentFormat();
  TSaveDialog dialog(nullptr);
  dialog.Title = Txt(txtSaveDocumentAsTemplate);
  dialog.Filter = DocumentSaveFilter();
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
  dialog.FilterIndex = FormatToSaveFilterIndex(proposedFormat);
  std::string proposal = ChangeFileExtension(FileNameOf(DocFiles(doc).FilePath), DocFormatExtension(proposedFormat));
  std::string target;
  for (;;) {
    dialog.FileName = Utf8ToUtf16(proposal);
    dialog.InitialDir = Utf8ToUtf16(folder);
    // Not the slot of ordinary saves: the dialog starts in the templates folder each time.
    dialog.FolderSlot = -1;
    if (!dialog.Execute()) return scCancelled;
    target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
    proposal = FileNameOf(target);
    if (!IsInTemplatesFolder(target)) {
      InfoMsgFmt(Txt(txtTemplatesFolderOnly), folder);
      continue;
    }
    // Choosing the template that is being edited means an ordinary save. This has to come before
    // the check for open documents, which would otherwise stand in its way.
    if (target == DocFiles(doc).FilePath) return DocFiles(doc).Save();
    if (GetDocDispatcher().FindOpenDocument(target, false)) {
      WarningMsgFmt(Txt(txtCannotOverwriteOpenDocument), FileNameOf(target));
      continue;
    }
    break;
  }
  return SaveCopyInFormat(doc, target, SaveFilterIndexToFormat(dialog.FilterIndex));
}

// Writes the document to a path without making that path its own. Bit 0x01 of the options asks for
// HTML, which goes out as the plain text format with the HTML flag; otherwise the document's
// current format is used.
int TDocFiles::SaveCopyToPath(const std::string& path, uint8_t options) {
  const bool web = (options & 0x01) != 0;
  const int result = WriteDocument(Doc(), path, web ? dfPlainText : Format, web ? sfCopy | sfHtml : sfCopy);
  // The writer's codes are turned into save results here, so callers can compare with scSaved.
  if (result == srWritten) return scSaved;
  return result == srFailed ? scNotCreated : result;
}
