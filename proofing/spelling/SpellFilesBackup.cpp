/*
 * Copies the spellcheckers' files from the spelling folder to a temporary folder and can copy them
 * back. One static record holds the state: begin fills it, restore reads it but leaves it active,
 * and end deletes the copies and clears it. A begin while a backup is active copies nothing and
 * only reports whether that backup succeeded.
 */
#include "proofing/spelling/SpellFilesBackup.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/files/FolderUtils.h"
#include "foundation/files/TempFiles.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/thesaurus/ThesData.h"

namespace fs = std::filesystem;

namespace {

std::string WithExtension(const std::string& path, const char* extension) {
  return fs::path(path).replace_extension(extension).string();
}

}  // namespace

TSpellFilesBackup& ActiveSpellFilesBackup() {
  static TSpellFilesBackup backup;
  return backup;
}

bool BeginSpellFilesBackup() {
  TSpellFilesBackup& b = ActiveSpellFilesBackup();
  if (b.Active) return !b.Failed;
  b = TSpellFilesBackup{};
  b.Folder = MakeTempFolder();
  b.Failed = b.Folder.empty();
  TSpellcheckManager& manager = GetSpellcheckManager();
  std::vector<std::string> files;
  for (const auto& checker : manager.Spellcheckers) {
    if (!checker->LoadDescriptor()) continue;
    checker->Finalize();
    // A system dictionary without a descriptor of its own keeps none.
    if (checker->SystemDictionary.empty() || fs::exists(checker->DescriptorPath)) (void)checker->SaveDescriptor();
  }
  for (const auto& checker : manager.Spellcheckers) {
    if (!checker->DescriptorLoaded) continue;
    files.push_back(checker->DescriptorPath);
    for (const std::string& lexicon : checker->FixedLexicons) {
      files.push_back(lexicon);
      if (checker->UsesHunspell) files.push_back(WithExtension(lexicon, ".aff"));
    }
    for (const std::string& lexicon : checker->EditableLexicons) files.push_back(lexicon);
    files.push_back(WithExtension(checker->DescriptorPath, ".cache"));
    files.push_back(WithExtension(checker->DescriptorPath, ".hyph"));
    files.push_back(ThesaurusFileName(checker->Language));
  }
  std::set<std::string> seen;
  const std::string spelling = GetProgramFolder(5);
  for (const std::string& file : files) {
    std::error_code ec;
    // Only the spelling folder's own files: the system's stay where they are.
    if (file.empty() || file.rfind(spelling, 0) != 0 || !seen.insert(file).second || !fs::is_regular_file(file, ec))
      continue;
    // Copies are numbered 0, 2, 4 by the entries made so far. A failed copy adds no entry, so the
    // next file reuses its number and overwrites what it left.
    const std::string copy = b.Folder + std::to_string(b.Files.size() * 2);
    if (b.Folder.empty() || !fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec) || ec) {
      b.Failed = true;
      continue;
    }
    b.Files.emplace_back(file, copy);
  }
  // Set even after a failed copy, so that EndSpellFilesBackup still deletes the folder.
  b.Active = true;
  return !b.Failed;
}

void RestoreSpellFilesBackup() {
  TSpellFilesBackup& b = ActiveSpellFilesBackup();
  if (!b.Active) return;
  TSpellcheckManager& manager = GetSpellcheckManager();
  // The caret word and the forced checker are reset before the checkers are destroyed, so neither
  // can refer to one that is gone. The files are put back only then, and the reload below reads
  // the restored ones.
  manager.WordAtCaret = TMisspeltWordAtCaret{};
  manager.Forced = nullptr;
  manager.Spellcheckers.clear();
  for (const auto& [file, copy] : b.Files) {
    std::error_code ec;
    fs::copy_file(copy, file, fs::copy_options::overwrite_existing, ec);
  }
  manager.LoadSpellcheckers();
  manager.InvalidateResults();
}

void EndSpellFilesBackup() {
  TSpellFilesBackup& b = ActiveSpellFilesBackup();
  if (!b.Active) return;
  if (!b.Folder.empty()) DeleteFolderTree(b.Folder, false);
  b = TSpellFilesBackup{};
  if (SpellcheckManagerExists()) GetSpellcheckManager().InvalidateResults();
}
