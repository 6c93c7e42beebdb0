/*
 * Turns the fields of an open or save dialog into one request for RunFileDialog and writes the
 * outcome back into the same fields. NewFileDialog picks the registered factory's dialog or a
 * plain one, and both Execute methods here lead to DoExecute. The start folders live in the
 * settings and the custom colours in one static array, so a run of one dialog affects later ones.
 * The colour dialog works the same way on a smaller scale: copy in, run, copy back.
 */
#include "foundation/forms/FileDialogs.h"

#include <unistd.h>

#include <climits>

#include "foundation/files/FileUtils.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// Keeps empty parts, so n bars give n + 1 parts: "Text|*.txt" gives two, and an empty string gives
// one empty part.
std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t p = s.find('|', start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

// The extension of a type's pattern: up to the first ";", without "*";
// only a plain ".ext" counts.
std::string PatternExtension(const std::string& pattern) {
  std::string e;
  for (char c : pattern.substr(0, pattern.find(';')))
    if (c != '*') e += c;
  // "*.htm;*.html" gives ".htm". "*.*" shrinks to "." and "*.tar.gz" has a second dot, so both
  // give an empty result, which means that no extension is added.
  if (e.size() < 2 || e[0] != '.' || e.find('.', 1) != std::string::npos || e.find('?') != std::string::npos) return "";
  return e;
}

// Makes a folder current again; a folder that is gone stays so.
void RestoreDirectory(const std::string& dir) {
  // An empty name means that CurrentDirectory failed, so there is nothing to go back to. Both
  // outcomes of chdir end the same way.
  if (!dir.empty() && chdir(dir.c_str()) != 0) return;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

TFileDialogFactory gFileDialogFactory = nullptr;

}  // namespace

KST_SEAM("FileDialogFactory", [] { return gFileDialogFactory == nullptr; });

// A factory may decline by returning null; the plain dialog is then made as if none were
// registered.
std::unique_ptr<TOpenDialog> NewFileDialog(bool save, TFileDialogKind kind) {
  if (gFileDialogFactory && kind != TFileDialogKind::fdkPlain)
    if (std::unique_ptr<TOpenDialog> dialog = gFileDialogFactory(save, kind)) return dialog;
  if (save) return std::make_unique<TSaveDialog>(nullptr);
  return std::make_unique<TOpenDialog>(nullptr);
}

void SetFileDialogFactory(TFileDialogFactory factory) { gFileDialogFactory = factory; }

// The reference leads straight into the options, so the assignment at the end of DoExecute changes
// the stored setting itself.
std::array<std::string, kFolderSlotCount>& DialogFolders() { return LoadSaveOptions.Paths; }

std::array<uint32_t, 16>& CustomDialogColors() {
  // Filled once, on the first call; plain zeros would not read as empty slots.
  static std::array<uint32_t, 16> colors = [] {
    std::array<uint32_t, 16> c;
    c.fill(0xFFFFFFFFu);
    return c;
  }();
  return colors;
}

std::string StartFolderOf(const std::string& folder) {
  // "/home/a/" becomes "/home/a". "/" stays because of the size test, and "C:/" stays because of
  // the colon before its slash. Only one slash is dropped.
  if (folder.size() > 1 && folder.back() == '/' && folder[folder.size() - 2] != ':')
    return folder.substr(0, folder.size() - 1);
  return folder;
}

std::string SaveStartFolder(const std::string& otherwise) {
  const std::string& folder = DialogFolders()[kSaveFolderSlot];
  return folder.empty() ? otherwise : folder;
}

// ---------------------------------------------------------------- TOpenDialog

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() { return DoExecute(false); }

bool TOpenDialog::DoExecute(bool save) {
  // The start folder: the initial folder, else the folder of the proposed
  // name, else the folder of the slot.
  const std::string fileName = Utf16ToUtf8(FileName);
  std::string start = Utf16ToUtf8(InitialDir);
  if (start.empty()) start = FolderOf(fileName);
  // The range test keeps -1, meaning no slot, and other stray values from indexing outside the
  // array.
  if (start.empty() && FolderSlot >= 0 && FolderSlot < kFolderSlotCount) start = DialogFolders()[FolderSlot];
  start = StartFolderOf(start);

  Files.clear();
  // Read before the dialog runs, since the dialog may change the process's current folder.
  const std::string savedDir = CurrentDirectory();

  TFileDialogRequest req;
  req.Save = save;
  req.Title = Title;
  req.AcceptLabel = Txt(save ? txtSave : txtOpen);
  const std::vector<std::string> lines = SplitBars(Filter);
  std::vector<std::string> extensions;
  // Steps through pairs; a last part without a partner is dropped. extensions grows in step with
  // req.Types, so one index serves both: "Text|*.txt|All|*.*" gives two types with the extensions
  // ".txt" and "".
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    req.Types.emplace_back(lines[i], lines[i + 1]);
    extensions.push_back(PatternExtension(lines[i + 1]));
  }
  req.TypeIndex = FilterIndex;
  req.Folder = start;
  // Only the name goes here; its folder counts only through start, and only when InitialDir is
  // empty.
  req.FileName = FileNameOf(fileName);
  req.MultiSelect = Options & ofAllowMultiSelect;
  req.OverwritePrompt = Options & ofOverwritePrompt;
  req.PathMustExist = Options & ofPathMustExist;
  req.FileMustExist = Options & ofFileMustExist;
  req.NoReadOnlyReturn = Options & ofNoReadOnlyReturn;
  req.ShowCheckBox = CheckBox || OpenDropDown;
  if (req.ShowCheckBox) {
    std::string caption = CheckBoxCaption.empty() ? Txt(save ? txtMoveFile : txtOpenAsReadOnly) : CheckBoxCaption;
    // A line break in the caption becomes a space, so the caption stays on one line.
    for (char& c : caption)
      if (c == '\r') c = ' ';
    req.CheckBoxCaption = caption;
  }
  req.SidePanel = SidePanel;
  req.BottomPanel = BottomPanel;
  req.FolderMissingText = Txt(txtFileDialogFolderMissing);
  req.FileMissingText = Txt(txtFileDialogFileMissing);
  req.ReadOnlyText = Txt(txtFileDialogReadOnly);
  req.ReplaceText = Txt(txtFileDialogReplace);

  TFileDialogEvents ev;
  ev.OnShow = [this](TRunningFileDialog& d) {
    // Stored before the caller's OnShow runs, so that the handler can already use Running,
    // GetCurrentFileName and GetStandardControlsRect.
    FRunning = &d;
    if (OnShow) OnShow(this);
  };
  ev.OnSelectionChange = [this](TRunningFileDialog&) {
    if (OnSelectionChange) OnSelectionChange(this);
  };
  ev.OnFolderChange = [this](TRunningFileDialog&) {
    if (OnFolderChange) OnFolderChange(this);
  };
  ev.OnTypeChange = [this](TRunningFileDialog&) {
    if (OnTypeChange) OnTypeChange(this);
  };

  TFileDialogResult r;
  try {
    r = RunFileDialog(req, ev);
  } catch (...) {
    // The same clean-up as after a normal run. Without it FRunning would point to a dialog that
    // has ended, and the slot and start folder would carry over into the next run.
    FRunning = nullptr;
    RestoreDirectory(savedDir);
    FolderSlot = -1;
    InitialDir.clear();
    throw;
  }
  FRunning = nullptr;

  if (r.Ok) {
    for (std::string f : r.Files) {
      // TypeIndex counts from 1, the vector from 0. With type 1 being "*.txt", "notes" becomes
      // "notes.txt" while "notes.old" keeps its name.
      if (save && r.TypeIndex >= 1 && r.TypeIndex <= static_cast<int32_t>(extensions.size())) {
        const std::string& ext = extensions[static_cast<size_t>(r.TypeIndex - 1)];
        if (!ext.empty() && FileNameOf(f).find('.') == std::string::npos) f += ext;
      }
      Files.push_back(f);
    }
    FilterIndex = r.TypeIndex;
  }
  // Done after a cancelled run too. CheckBox now holds the answer rather than the wish to show the
  // box, so a caller sets it again before another run.
  if (req.ShowCheckBox) {
    CheckBox = r.CheckBoxChecked ? 1 : 0;
    if (!save) Options = r.CheckBoxChecked ? (Options | ofReadOnly) : (Options & ~ofReadOnly);
  }

  // The current folder is the one from before the dialog.
  RestoreDirectory(savedDir);

  // An accepted dialog that returned no files counts as cancelled: FileName and the slot's folder
  // stay as they were.
  const bool ok = r.Ok && !Files.empty();
  if (ok) {
    FileName = Utf8ToUtf16(Files.front());
    if (FolderSlot >= 0 && FolderSlot < kFolderSlotCount) DialogFolders()[FolderSlot] = FolderOf(Files.front());
  }
  // The slot applies to one run only.
  FolderSlot = -1;
  InitialDir.clear();
  return ok;
}

std::u16string TOpenDialog::GetCurrentFileName() const {
  if (FRunning) return Utf8ToUtf16(FRunning->CurrentFileName());
  return FileName;
}

void TOpenDialog::GetStandardControlsRect(TRect& rect) const {
  rect = FRunning ? FRunning->StandardControlsRect() : TRect{};
}

bool TOpenDialog::SetProperty(const std::string& name, const TPropValue& v) {
  // The comma expression assigns and then returns true. A known name with a value of the wrong
  // kind falls through to the base class.
  if (SameText(name, "Filter") && v.Kind == TPropValue::vkString) return Filter = v.Str, true;
  if (SameText(name, "Title") && v.Kind == TPropValue::vkString) return Title = v.Str, true;
  if (SameText(name, "FilterIndex") && v.Kind == TPropValue::vkInteger)
    return FilterIndex = static_cast<int32_t>(v.Int), true;
  if (SameText(name, "Options") && v.Kind == TPropValue::vkSet) {
    static const std::pair<const char*, uint32_t> kOptions[] = {
        {"ofReadOnly", ofReadOnly},       {"ofOverwritePrompt", ofOverwritePrompt},
        {"ofHideReadOnly", ofHideReadOnly}, {"ofAllowMultiSelect", ofAllowMultiSelect},
        {"ofPathMustExist", ofPathMustExist}, {"ofFileMustExist", ofFileMustExist},
        {"ofNoReadOnlyReturn", ofNoReadOnlyReturn}};
    // The set replaces the old options entirely, including the initial ofHideReadOnly; names that
    // are not in the table are ignored.
    Options = 0;
    for (auto& [n, bit] : kOptions)
      if (v.HasName(n)) Options |= bit;
    return true;
  }
  return TComponent::SetProperty(name, v);
}

// ---------------------------------------------------------------- TSaveDialog

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

bool TSaveDialog::Execute() { return DoExecute(true); }

// ---------------------------------------------------------------- TColorDialog

bool TColorDialog::Execute() {
  uint32_t custom[16];
  for (int i = 0; i < 16; ++i) custom[i] = CustomDialogColors()[static_cast<size_t>(i)];
  TColor c = Color;
  const bool ok = RunColorDialog(c, custom);
  // The custom colours are kept even when the dialog is cancelled; Color changes only on
  // acceptance.
  for (int i = 0; i < 16; ++i) CustomDialogColors()[static_cast<size_t>(i)] = custom[i];
  if (ok) Color = c;
  return ok;
}
