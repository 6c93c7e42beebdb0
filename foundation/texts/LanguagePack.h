// Language packs: a zip file "Lang/<code>.zip" in the user data folder that
// translates the interface: "General.txt" (interface texts), "Version.txt",
// translated forms "Dialogs/<class without its T>.txt", dialog templates
// "Dialogs/_<name>.txt", menus "Menus/<name>.txt", the name lists
// "Commands.txt", "CommandHints.txt" and "Events.txt", toolbar pictures
// "Buttons/<command id>.bmp" and "Format Palette.rtf".  The pack is opened
// once at start-up and its members are unpacked on first use into a private
// temporary folder.  A folder "Lang/Test" in the user data folder takes the
// place of the pack, for testing a translation.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TBitmap;

// The user data folder (with a trailing "/"), under which "Lang/" lies.  The
// folder set-up registers its resolver at start; until then the per-user
// data folder's "Kestrane/" is used.
void SetLanguagePackUserFolder(std::function<std::string()> resolver);
// "Lang/" in the user data folder.
std::string LanguagePackFolder();

// The interface language code: the setting "UI_Lang" of section "General"
// ("" or "en": English).  The settings set it before LoadLanguagePack and
// store it after (the loader may clear it).
const std::string& InterfaceLanguageCode();
void SetInterfaceLanguageCode(const std::string& code);
// The code given by the command-line switch "uilp" for this start.
void SetCommandLineLanguageCode(const std::string& code);
// The request to download the pack again (a newer version exists).
bool LanguagePackDownloadRequested();
void SetLanguagePackDownloadRequest(bool request);
// The pack's path on the program's web host ("lang/<code>.zip").
std::string LanguagePackHostPath(const std::string& code);
// True for a code that may name a pack: 1 to 16 letters, digits and "-".
bool IsValidLanguageCode(std::string_view code);

// The code of the pack in use; "" for English or when no pack could be used.
const std::string& CurrentLanguageCode();
// The version from the pack's "Version.txt" (0 when absent or not a number).
int32_t LanguagePackVersion();
// The pack's code is "fr".
bool FrenchInterface();
// "Lang/Test" took the place of the pack.
bool LanguageTestMode();

// Opens the pack of the interface language (downloading it first when the
// command line named a language whose pack is missing, or when a download
// was requested) and installs its interface texts.  Every text goes back to
// English first, so loading another language switches every text; a pack
// that is missing, cannot be downloaded, is damaged or holds a member whose
// name would land outside its folder leaves the interface in English.
void LoadLanguagePack();
// How many times a pack was loaded or closed in this run: what was made from
// a pack's members stays valid while this stays the same.
int32_t LanguagePackChanges();
// Unpacks one member ("\" or "/" as separators) and gives its path; in test
// mode the path is the file in "Lang/Test".  False when there is no such
// member (or file), no pack is open, or the member could not be unpacked.
bool ExtractPackFile(const std::string& member, std::string& path);
// Reads an unpacked member whole; false when it cannot be read.
bool ReadPackFileBytes(const std::string& path, std::string& bytes);
// Closes the pack and deletes its extraction folder.  Called at shut-down.
void CloseLanguagePack();
// The extraction folder of the open pack ("" when none).
const std::string& LanguagePackExtractionFolder();

// The pack's translated form text of a form class, converted to binary form
// data; false when there is none or it does not convert.
bool LoadTranslatedForm(const std::string& className, std::vector<uint8_t>& data);

// Copies the pack's toolbar pictures "Buttons/<command id>.<ext>" over the
// 24 x 24 cells of the toolbar picture strip; commandImageIndex gives a
// command's cell (-1: none).  Members that are not numbered or cannot be
// read as Windows bitmaps are skipped.  Nothing happens without a pack (or
// in test mode).
void ApplyPackButtonImages(TBitmap& strip, const std::function<int(int32_t commandId)>& commandImageIndex);
// The open pack holds members below "Buttons/" (false without a pack or in
// test mode): ApplyPackButtonImages would look at them.
bool PackHasButtonImages();
