// The pictures of a document saved as picture files: the picture menu's
// Save As and the picture clips of the Clip Library.
#include <algorithm>
#include <cctype>
#include <memory>

#include "document/editing/clipboard/ClipboardText.h"
#include "document/editing/clipboard/HistoryBitmap.h"
#include "document/editing/cliplibrary/ClipFiles.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/saving/SelectionSaving.h"
#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// The dialogs' folder slot of saved pictures.
constexpr int8_t kPictureFolderSlot = 5;
// The pending work of the main window: the Clip Library pane refreshes.
constexpr int kClipLibraryPane = 17;
// Indexed by the picture kind, as is kMasks. The order has to match the psk constants and the
// localized type names, because a filter position minus one is used as the kind.
constexpr const char* kExtensions[7] = {".bmp", ".emf", ".wmf", ".jpg", ".gif", ".png", ".svg"};
// Each mask is put after "*.", so the fourth one reads "*.jpg;*.jpeg" in the filter.
constexpr const char* kMasks[7] = {"bmp", "emf", "wmf", "jpg;*.jpeg", "gif", "png", "svg"};
// The pattern of picture names when the user gave none.
constexpr const char* kDefaultPattern = "Img%s%s";

// The pattern with its first "%s" replaced by the number and its second by
// the extension, "%%" by "%"; every other character as it is (the pattern
// is the user's, and never a format of the program).
std::string ApplyPattern(const std::string& pattern, const std::string& number, const std::string& extension) {
  std::string out;
  int used = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // "Img%s%s" with "07" and ".png" gives "Img07.png". After two replacements a further "%s" is
    // copied as plain text, and so is a lone "%" at the end.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && used < 2) {
      out += used++ == 0 ? number : extension;
      ++i;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// A name as the literal start of a pattern.
std::string EscapePattern(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // The name "a%sb" becomes "a%%sb", which ApplyPattern turns back into "a%sb" instead of
    // putting the number there.
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string PicturePattern() {
  const std::string& pattern = GeneralOptions.SavePicTmplt;
  return pattern.empty() ? std::string(kDefaultPattern) : pattern;
}

// The counter's next value as text, padded with "0" to the digit count.
std::string NextPictureNumber() {
  // The reference advances the stored setting itself, so each call uses up a number, even when the
  // dialog is cancelled afterwards.
  uint32_t& number = GeneralOptions.SavePicNumber;
  // After the largest 32-bit value the count goes on at 1, not at 0.
  number = number == 0xFFFFFFFFu ? 1 : number + 1;
  std::string text = std::to_string(number);
  // Ten digits are enough for every 32-bit number. With a digit count of 3, 7 becomes "007", while
  // 1234 is longer and stays uncut.
  const int32_t digits = std::clamp(GeneralOptions.SavePicDigits, 1, 10);
  if (static_cast<int32_t>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

// Learns the name the user chose: its trailing digits become the counter
// and the digit count, the text before them the pattern.
void LearnPictureName(const std::string& path, bool onePicture) {
  std::string base = FileNameOf(path);
  const size_t dot = base.rfind('.');
  // A dot at the very start belongs to the name and is not taken for an extension.
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  size_t digits = 0;
  while (digits < base.size() && std::isdigit(static_cast<unsigned char>(base[base.size() - 1 - digits]))) ++digits;
  // "Scan012.png" sets the number to 12, the digit count to 3 and the pattern to "Scan%s%s", so
  // the next picture is "Scan013.png". At most nine digits are accepted because 999999999 still
  // fits the 32-bit counter; a longer run of digits is treated as part of the name.
  if (digits > 0 && digits <= 9) {
    GeneralOptions.SavePicNumber = static_cast<uint32_t>(std::stoul(base.substr(base.size() - digits)));
    GeneralOptions.SavePicDigits = static_cast<int32_t>(digits);
    GeneralOptions.SavePicTmplt = EscapePattern(base.substr(0, base.size() - digits)) + "%s%s";
  } else if (onePicture) {
    // A single picture under a name without a number says nothing about a series, so the default
    // pattern returns and the counter stays where it is.
    GeneralOptions.SavePicTmplt = kDefaultPattern;
  } else {
    // The first picture of several keeps the plain name and counts as number 1: after "Cat.png"
    // the next call to NextPictureNumber gives 2, and the file is "Cat2.png".
    GeneralOptions.SavePicNumber = 1;
    GeneralOptions.SavePicDigits = 1;
    GeneralOptions.SavePicTmplt = base.empty() ? std::string(kDefaultPattern) : EscapePattern(base) + "%s%s";
  }
}

// The folder last kept in the pictures' dialog slot, or the documents folder while that slot is
// empty.
std::string PictureFolder() {
  const std::string& folder = DialogFolders()[kPictureFolderSlot];
  return folder.empty() ? GetDocumentHost().DocumentsFolder() : folder;
}

// The bitmap of the picture for the raster kinds (a vector picture drawn
// at its size in the document).
std::unique_ptr<TBitmap> PictureBitmap(TDocGraphic& graphic) {
  // A missing and an empty bitmap both come back as null, so PictureBytes needs one test.
  std::unique_ptr<TBitmap> bitmap = graphic.CreateBitmap();
  if (!bitmap || bitmap->Empty()) return nullptr;
  return bitmap;
}

// Copies the whole buffer from its start, wherever the stream's position stands after writing.
std::string StreamBytes(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The bytes of the picture in the kind; empty when it cannot be made.
std::string PictureBytes(TDocGraphic& graphic, int kind) {
  // The first switch hands out the picture's own bytes where it already has the wanted kind; what
  // falls through is drawn into a bitmap and encoded by the second switch.
  const uint8_t own = graphic.Kind;
  switch (kind) {
    case pskEmf:
    case pskWmf:
      // Only a metafile has a metafile to give.
      if (own != gkMetafile || graphic.FromWindowsMetafile != (kind == pskWmf)) return std::string();
      // The metafile's flavour has to match the wanted one, as nothing here converts between EMF
      // and WMF.
      return graphic.ReadBytes();
    case pskSvg: return own == gkSvg ? graphic.ReadBytes() : std::string();
    case pskJpeg:
      // Passing the stored bytes on spares a JPEG a second lossy compression.
      if (own == gkJpeg) return graphic.ReadBytes();
      break;
    case pskPng:
      if (own == gkPng) return graphic.ReadBytes();
      break;
    default: break;
  }
  std::unique_ptr<TBitmap> bitmap = PictureBitmap(graphic);
  if (!bitmap) return std::string();
  TMemoryStream stream;
  switch (kind) {
    case pskBmp: ReduceToPaletteBitmap(*bitmap); return WriteHistoryBitmap(*bitmap);
    case pskJpeg: {
      TJPEGImage jpeg;
      jpeg.Assign(*bitmap);
      jpeg.SaveToStream(stream);
      return StreamBytes(stream);
    }
    case pskGif: {
      // A GIF image holds at most 256 colours, so the bitmap is reduced to a palette before the
      // image takes it over.
      ReduceToPaletteBitmap(*bitmap);
      TGIFImage gif;
      gif.Assign(*bitmap);
      gif.SaveToStream(stream);
      return StreamBytes(stream);
    }
    case pskPng: {
      TPNGImage png;
      // The assignment goes through the base class, so just the bitmap part of the PNG image is
      // replaced. The palette reduction then works on the image itself.
      static_cast<TBitmap&>(png) = *bitmap;
      ReduceToPaletteBitmap(png);
      png.SaveToStream(stream);
      return StreamBytes(stream);
    }
    default: return std::string();
  }
}

}  // namespace

// One state for the whole program. It carries the last file and the chosen filter from the picture
// saved with a dialog to those saved after it without one.
TPictureSaveState& PictureSaveState() {
  static TPictureSaveState state;
  return state;
}

// A kind outside the table gives an empty extension instead of a read past its end.
const char* PictureKindExtension(int kind) { return kind >= 0 && kind < 7 ? kExtensions[kind] : ""; }

std::string BuildPictureFilter(bool withSvg, bool withAll) {
  std::vector<std::string> names;
  const std::string all = Txt(txtPictureTypeNames);
  for (size_t from = 0;;) {
    // The type names come as one localized text with "|" between them; the last name has no bar
    // after it and ends the loop.
    const size_t bar = all.find('|', from);
    names.push_back(all.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  std::string filter;
  // SVG is the last entry of the tables, so leaving it out moves no other filter position.
  const int count = withSvg ? 7 : 6;
  for (int kind = 0; kind < count; ++kind) {
    // A type without a name still gets its filter entry, which keeps positions and kinds in step.
    const std::string name = static_cast<size_t>(kind) < names.size() ? names[static_cast<size_t>(kind)] : "";
    if (!filter.empty()) filter += '|';
    filter += name + " (*." + kMasks[kind] + ")|*." + kMasks[kind];
  }
  if (withAll) filter += std::string("|") + Txt(txtAllPictureTypesFilter);
  return filter;
}

std::vector<TShape*> SelectedPictures(TDoc& doc) {
  std::vector<TShape*> pictures;
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (shape && shape->Picture && shape->Picture->Kind != gkNone && !shape->IsHorizontalRule())
      pictures.push_back(shape);
  // With no picture among the selected shapes, a text selection that amounts to a single object
  // counts instead.
  if (pictures.empty() && !IsCaretFragment(DocSelection(doc).Selection)) {
    TShape* object = SingleObjectShape(doc, ClipRangeOf(doc));
    if (object && object->Picture && object->Picture->Kind != gkNone && !object->IsHorizontalRule())
      pictures.push_back(object);
  }
  return pictures;
}

// Makes all the bytes before touching the path, so a picture that cannot be given in this kind
// leaves an existing file as it was.
bool SavePictureToFile(TShape& picture, const std::string& path, int kind) {
  if (!picture.Picture) return false;
  TDocGraphic& graphic = *picture.Picture;
  // Noted before the bytes are made, since making them can load the picture; it is unloaded again
  // below when memory is short.
  const bool wasUnloaded = graphic.Unloaded;
  std::string bytes;
  try {
    bytes = PictureBytes(graphic, kind);
  } catch (const std::exception&) {
    bytes.clear();
  }
  if (wasUnloaded && IsPictureMemoryExceeded()) graphic.SetUnloaded(true);
  if (bytes.empty()) {
    InfoMsgFmt(Txt(txtPictureKindNotSaved), FileNameOf(path));
    return false;
  }
  // The answer 4 leads back to the write with the same bytes; any other answer gives up.
  for (;;) {
    try {
      SaveStringToFile(path, bytes);
      break;
    } catch (const std::exception&) {
      if (ShowFileAccessError(Utf8ToUtf16(path), 1) != 4) return false;
    }
  }
  const std::string root = GetClipLibrary().RootPath();
  if (IsPathInsideClipLibrary(root, path)) GetMainWindowService().SetPendingWork(kClipLibraryPane);
  return true;
}

bool SavePictureAs(TShape& picture, bool withDialog, bool svgAllowed, bool onePicture) {
  TPictureSaveState& state = PictureSaveState();
  // The filter index counts from 1 and the kinds from 0, hence the "+ 1" here and the "- 1" where
  // a kind is needed. A remembered SVG choice falls back to PNG when SVG is not offered.
  if (!svgAllowed && state.FilterIndex == pskSvg + 1) state.FilterIndex = pskPng + 1;
  state.FilterIndex = std::clamp(state.FilterIndex, 1, svgAllowed ? pskSvg + 1 : pskPng + 1);
  // Without a dialog the picture goes beside the last file, which is how the rest of a series
  // follows the folder chosen for its first picture.
  std::string folder = withDialog || state.LastFile.empty() ? PictureFolder() : FolderOf(state.LastFile);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string path;
  if (!withDialog) {
    // The next number that names no file.
    for (uint32_t tries = 0; tries < 100000; ++tries) {
      const std::string number = NextPictureNumber();
      path = folder +
             RemoveFileNameChars(ApplyPattern(PicturePattern(), number, PictureKindExtension(state.FilterIndex - 1)));
      if (!FileExists(path)) break;
    }
  } else {
    const std::string number = NextPictureNumber();
    const std::string name =
        RemoveFileNameChars(ApplyPattern(PicturePattern(), number, PictureKindExtension(state.FilterIndex - 1)));
    std::unique_ptr<TOpenDialog> extended = NewFileDialog(true, TFileDialogKind::fdkPictures);
    TOpenDialog& dialog = *extended;
    dialog.Title = Txt(txtSavePictureAsTitle);
    dialog.Filter = BuildPictureFilter(svgAllowed, false);
    dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt | ofNoReadOnlyReturn;
    dialog.FilterIndex = state.FilterIndex;
    dialog.FileName = Utf8ToUtf16(name);
    dialog.InitialDir = Utf8ToUtf16(folder);
    dialog.FolderSlot = kPictureFolderSlot;
    if (!dialog.Execute()) return false;
    // The filter the user picked is kept in the shared state and so also decides the kind of the
    // later pictures in the series.
    state.FilterIndex = dialog.FilterIndex;
    path = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
    // Runs after the dialog is accepted, so a cancel leaves pattern and digit count alone.
    LearnPictureName(path, onePicture);
  }
  state.LastFile = path;
  // The kind comes from the filter position, not from the extension in the path.
  return SavePictureToFile(picture, path, state.FilterIndex - 1);
}

void SaveSelectedPictures(const std::vector<TShape*>& chosen) {
  std::vector<TShape*> pictures;
  for (TShape* shape : chosen)
    if (shape && shape->Picture && shape->Picture->Kind != gkNone && !shape->IsHorizontalRule())
      pictures.push_back(shape);
  if (pictures.empty()) return;
  // SVG is offered when each picture is one already, because PictureBytes has no SVG to give for
  // other kinds.
  const bool svg =
      std::all_of(pictures.begin(), pictures.end(), [](TShape* shape) { return shape->Picture->Kind == gkSvg; });
  TMainWindowService& main = GetMainWindowService();
  const bool progress = pictures.size() > 1;
  if (progress) main.BeginProgress(static_cast<int32_t>(pictures.size()), Txt(txtSavingPictures));
  // The first picture asks for name, folder and kind, and the others follow without a dialog. If
  // it is cancelled or not written, none of the others is tried.
  if (SavePictureAs(*pictures.front(), true, svg, pictures.size() == 1)) {
    for (size_t i = 1; i < pictures.size(); ++i) {
      if (progress) main.SetProgress(static_cast<int32_t>(i));
      (void)SavePictureAs(*pictures[i], false, svg, false);
    }
  }
  if (progress) main.EndProgress(true);
}
