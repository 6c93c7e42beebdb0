/*
 * Tests the names typed into input boxes and carries out menu choices on the active document. The
 * two name checks run from the cheapest test to the search for a clash, and the first test that
 * fails shows its message and ends the check. The bookmark check also changes state: on a clash it
 * makes the found bookmark the current one before it asks. The two menu handlers look up the
 * active document at the time of the click and do nothing without one.
 */
#include "ui/commands/forms/InputChecks.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/pipeline/PostLoadBookmarks.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "ui/commands/mainwindow/PendingWork.h"

namespace {

// The undo name of a language change.
constexpr uint8_t kUndoNameLanguage = 38;

// Control codes are those below 32. The rest are looked up in a fixed set, so a letter with an
// accent or a space passes.
bool IsForbiddenInClipName(char16_t c) {
  return c < 32 || std::u16string_view(u"\"*/:<>?[\\]{|}").find(c) != std::u16string_view::npos;
}

// The text after the last dot of a file name, with the dot ("" without).
std::string ExtensionOf(const std::string& file) {
  // A dot in front of the last slash belongs to a folder: "/a.b/clip" gives "", while
  // "/a/clip.rtf" gives ".rtf".
  const size_t slash = file.find_last_of('/');
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return file.substr(dot);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool MakeValidBookmarkName(std::u16string& name) { return MakeValidBookmarkNameInPlace(name); }

bool IsReservedBookmarkName(const std::u16string& name) {
  if (!AnsiSameText(Utf16ToUtf8(name), "_PictureBullets")) return false;
  InfoMsgFmtW(Txt(txtReservedBookmarkName), name);
  return true;
}

bool ValidateBookmarkName(const std::u16string& name) {
  if (name.empty()) {
    ShowValueCannotBeBlank();
    return false;
  }
  if (IsReservedBookmarkName(name)) return false;
  // The repair runs on a copy because it rewrites its argument. A replaced character means refusal
  // here, so the user's text is never silently changed.
  std::u16string copy = name;
  if (MakeValidBookmarkName(copy)) {
    InfoMsg(Txt(txtInvalidBookmarkName));
    return false;
  }
  TDoc* doc = GetActiveDoc();
  // Without a document there is no bookmark to clash with, so a well-formed name passes.
  if (!doc) return true;
  DocFields(*doc).RebuildFieldIndex();
  TField* existing = DocFields(*doc).FindBookmark(name);
  if (!existing) return true;
  // The interface shows which bookmark the question is about.
  DocSelection(*doc).SetCurrentBookmark(existing);
  // The question below waits for an answer, so the change of current bookmark has to be shown
  // before it.
  UpdateUiNow();
  return ShowMessageBoxFmtW(Txt(txtBookmarkExists), name, mkConfirm, mbYesNo) == idYes;
}

bool ValidateClipName(const std::u16string& name, const TClipFolderNames& folder) {
  if (name.empty()) {
    ShowValueCannotBeBlank();
    return false;
  }
  // The size counts UTF-16 units, so a character stored as a surrogate pair uses up two of the
  // 128.
  if (name.size() > kMaxClipNameLength) {
    InfoMsg(Txt(txtClipNameTooLong));
    return false;
  }
  const auto bad = std::find_if(name.begin(), name.end(), IsForbiddenInClipName);
  if (bad != name.end()) {
    InfoMsgFmtW(Txt(txtClipNameInvalidChar), std::u16string(1, *bad));
    return false;
  }
  // The typed name has no extension, the folder's files do. With the current file "/c/old.rtf",
  // the name "note" is compared as "note.rtf".
  const std::string file = Utf16ToUtf8(name) + ExtensionOf(folder.CurrentFile);
  const std::string own = FileNameOf(folder.CurrentFile);
  for (auto it = folder.Files.rbegin(); it != folder.Files.rend(); ++it) {
    const std::string other = FileNameOf(*it);
    // The clip's own file does not count as a clash, so a change of case alone, "Note" to "note",
    // is accepted.
    if (AnsiSameText(other, file) && !AnsiSameText(other, own)) {
      InfoMsgFmtW(Txt(txtClipNameExists), name);
      return false;
    }
  }
  return true;
}

void GoToBookmarkItem(int32_t index) {
  TDoc* doc = GetActiveDoc();
  if (!doc || index < 0) return;
  const std::vector<std::u16string> names = DocFields(*doc).GetBookmarkNames();
  // The names are fetched anew, and the index is tested against them, since bookmarks may have
  // gone since the menu was made.
  if (static_cast<size_t>(index) < names.size())
    (void)DocFields(*doc).GoToBookmark(names[static_cast<size_t>(index)], true, nullptr);
}

void ApplyLanguageItem(int32_t language) {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocState(*doc).CheckReadOnly()) return;
  // The language is the one entry set in a format that is otherwise undefined.
  TCharFormat format = UndefinedCharFormat();
  format[cpLanguage] = language;
  DocState(*doc).OperationNameOverride = kUndoNameLanguage;
  DocState(*doc).DoValueRangeOperation(ocFormatFont, nullptr, nullptr, &format);
  if (TLangManager* languages = GetLangManager()) languages->AddToHistory(static_cast<uint32_t>(language));
}
