// Proofing modules: zip archives on the program's web host
// ("download/spellcheck/<name>.zip") that fill the spelling folder for one
// language (spellchecker descriptor, lexicons or Hunspell files,
// hyphenation patterns, thesaurus).  A module is installed only when it
// matches the checksum the update list publishes for it, and only when
// every member is a plain file of the spelling folder's kinds.
#pragma once
#include <cstdint>
#include <string>

// The module's name for a language ("en_us", "de_new", ...); "" when the
// language has none.
std::string ProofingModuleName(int32_t language);
// Its path on the program's web host.
std::string ProofingModuleHostPath(int32_t language);

// Downloads and installs the next queued module the user accepts: with
// noQuestions every entry is taken without asking; otherwise optional
// message 40 asks for each.  True when one was installed.  A call while a
// download runs returns false at once.
bool DownloadNextProofingModule(bool noQuestions);
// The module of one language, now (command 811, the notification's link,
// Quick Personalization): the language becomes the next entry of the
// queue and is downloaded without a question.  True when it was installed.
bool DownloadProofingModuleFor(uint32_t language);
// True while a module download runs.
bool ProofingDownloadBusy();

// Installs a module archive into the spelling folder: nothing when the
// archive is damaged, holds a member with an unsafe name or another kind
// of file, or a member cannot be unpacked (files unpacked before are then
// removed).  Files already in the folder are left as they are.  True when
// it was installed; the spellcheckers are then loaded again.
bool InstallProofingModule(const std::string& archivePath);

// The idle handler's step: while optional message 40 is on, every language
// queued since the last step becomes a notification with a link that
// downloads its module; while it is off, the queue is worked through with
// the answer the user gave for good (not while a mouse button is down or
// a modal window runs).
void ProofingQueueIdleStep();

// Registers the module download with the notifications, the
// personalization wizard and the spellcheck run, and the notice of
// languages without hyphenation (optional message 21 as a notification of
// kind 5).
void InstallProofingModuleDownloader();
