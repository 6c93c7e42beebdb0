// Saving part of a document: Save Selection As, Add To Clip Library and the
// saving of pictures.  The document keeps its own file, name, format and
// saved state; the file written is a new one (the save pipeline writes
// beside the target and renames), and the dialogs ask before a file is
// replaced.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TDoc;
class TShape;

// Save Selection As: the save dialog proposes the document's name with the
// extension of the last format used ("SaveSelAsFmt"); the selection is
// written to the chosen file, titled after its first sentence.
void SaveSelectionAs(TDoc& doc);
// Writes the selection of the document to the path in the format (a clip
// document of the selection when it is not one plain range); true when
// written.  Plain text asks for the encoding first when the options say so.
bool SaveSelectionToFile(TDoc& doc, const std::string& path, int32_t format);

// Add To Clip Library: the selection as a document clip, or the selected
// picture as a picture clip, saved into a folder of the Clip Library; true
// when a clip was written.
bool AddToClipLibrary(TDoc& doc);
// The clip name proposed for the selection: the text of its first range up
// to the end of that range, its paragraph or the sentence it starts in,
// without trailing word delimiters, at most 50 characters, made a valid
// file name.
std::string ClipNameFromSelection(TDoc& doc);
// The first path of the folder (ending with "/"), the name pattern (one
// "%d") with 1, 2, ... and the extension that names no file.
std::string MakeUniqueClipName(const std::string& folder, const std::string& pattern, const std::string& extension);
// The folder of a path below the Clip Library root, relative to the root,
// without a trailing "/" (empty for the root itself or a path outside it).
std::string ClipSubfolderOf(const std::string& root, const std::string& path);

// Picture save kinds: the picture filter's index - 1.
enum : int { pskBmp = 0, pskEmf = 1, pskWmf = 2, pskJpeg = 3, pskGif = 4, pskPng = 5, pskSvg = 6 };
// ".bmp", ".emf", ".wmf", ".jpg", ".gif", ".png", ".svg".
const char* PictureKindExtension(int kind);
// The picture types of the picture dialogs (the first six, or all seven
// with SVG), then with withAll the lines of all picture types and of all
// files.
std::string BuildPictureFilter(bool withSvg, bool withAll);

// The pictures of the selection: the selected shapes that are pictures
// (horizontal rules left out), else the inline picture that is the
// selection's only character.
std::vector<TShape*> SelectedPictures(TDoc& doc);
// Save As of the picture menu: the first of the pictures through the
// picture save dialog, the others after it under the next free numbers of
// its name (shapes without a picture, and rules, are passed over).
void SaveSelectedPictures(const std::vector<TShape*>& pictures);
// One picture: with the dialog, the name the user chose (its trailing
// number becomes the counter of the names that follow); without it, the
// next free name of the pattern in the last folder.  True when written.
bool SavePictureAs(TShape& picture, bool withDialog, bool svgAllowed, bool onePicture = true);
// Writes the picture in the kind: its own bytes when it already is of that
// kind, else a conversion of its bitmap.  False when the picture cannot be
// written in that kind (a vector kind of a bitmap picture) or the file
// cannot be written.
bool SavePictureToFile(TShape& picture, const std::string& path, int kind);

// The picture dialog's last filter index and file (tests reset them); the
// name pattern, number and digit count of saved pictures are general
// options, kept in the settings.
struct TPictureSaveState {
  int32_t FilterIndex = pskPng + 1;
  std::string LastFile;
};
TPictureSaveState& PictureSaveState();
