/*
 * Turns project files into open documents and open documents back into project files. Opening
 * reads and splits the file, asks about the open documents, saves the old project, closes its
 * documents, and only then hands each decoded path to OpenPath. Up to the point where the old
 * project is saved, a refusal leaves that project and its documents in place. Saving goes the
 * other way: BuildProjectText makes the lines and WriteProjectFile stores them, so the marks and
 * line breaks written by one half must stay readable by the other.
 */
#include "document/files/projects/DocumentProjects.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool& opened) {
  std::ifstream in(path, std::ios::binary);
  // Kept apart from the result so that Load can choose between the "cannot open" and the "error
  // reading" message, and Save can tell a missing file from an empty one.
  opened = static_cast<bool>(in);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The mount points of the system, longest first.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, rest;
  while (mounts >> device >> point) {
    // Takes the remaining fields of the line, so that the next round starts at a device name
    // again.
    std::getline(mounts, rest);
    points.push_back(point);
  }
  // DrivePart takes the first match, so a nested mount has to come before its parent: /media/usb/a
  // belongs to /media/usb, not to /media.
  std::sort(points.begin(), points.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return points;
}

// The mount point that holds a path ("/" at least).
std::string DrivePart(const std::string& path, const std::vector<std::string>& points) {
  for (const std::string& point : points) {
    if (point == "/") continue;
    // The slash behind the mount point is required, otherwise /mnt/usb2/a would count as lying on
    // /mnt/usb.
    if (path.size() > point.size() && path.compare(0, point.size(), point) == 0 && path[point.size()] == '/')
      return point;
  }
  return "/";
}

}  // namespace

bool TDocProject::Load(const std::string& path, std::string& bytes) {
  bool opened = false;
  if (!ReadWholeFile(path, bytes, opened)) {
    ShowMessageBoxFmt(Txt(opened ? txtErrorReadingFile : txtCannotOpenFile), path, mkError, mbOK);
    return false;
  }
  Path = path;
  return true;
}

std::string BuildProjectText(const std::vector<TDoc*>& documents, const TDoc* active, bool readOnlyMarks) {
  std::string text;
  TDocumentHost& host = GetDocumentHost();
  for (const TDoc* doc : documents) {
    if (DocCore(*doc).Mode(mfNeverSaved) || host.IsVedovoRuda(*doc)) continue;
    // A document restored from a safe copy is listed only while its file exists, since the line
    // would otherwise name nothing that can be opened.
    if (DocCore(*doc).Mode(mfRestoredFromSafeCopy) && !FileExists(DocFiles(*doc).FilePath)) continue;
    // The break goes in front of every line but the first one written, so skipped documents leave
    // no blank lines and the text ends without a break.
    if (!text.empty()) text += "\r\n";
    if (doc == active) text += '*';
    text += EncodePortablePath(DocFiles(*doc).FilePath);
    if (readOnlyMarks && DocCore(*doc).Mode(mfReadOnly) && DocFiles(*doc).ReadOnlyByChoice) text += "!r";
  }
  // Tested after the last line is added, because one path outside ASCII decides the encoding of
  // the whole file.
  if (!IsAscii(text)) text.insert(0, kBom);
  return text;
}

bool SplitProjectLines(const std::string& bytes, std::vector<std::string>& lines) {
  lines.clear();
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    // The cast matters where char is signed: bytes from 128 up would be negative there and fail
    // the test. A tab is refused like other control bytes.
    const auto byte = static_cast<uint8_t>(*it);
    if (byte < 32 && byte != '\r' && byte != '\n') return false;
  }
  std::string text;
  if (bytes.size() > 2 && bytes.compare(0, 3, kBom) == 0)
    text = bytes.substr(3);
  else
    text = IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
  // CR LF, CR alone and LF alone all end a line.
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF counts as one break. Two breaks in a row give an empty line, which OpenProjectFile
      // skips but still counts towards MaxProjectLines.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no break behind it; a break at the very end adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool TDocProject::Save(const std::string& path) {
  std::string current;
  bool opened = false;
  (void)ReadWholeFile(path, current, opened);
  const TDocDispatcher& dispatcher = GetDocDispatcher();
  const std::string text = BuildProjectText(dispatcher.OpenDocuments(), GetActiveDoc());
  // Unchanged content is not written again. Without the test of opened, a missing file would equal
  // an empty text and never be created.
  if (opened && text == current) return true;
  return WriteProjectFile(path, text);
}

bool WriteProjectFile(const std::string& path, const std::string& text) {
  for (;;) {
    try {
      SaveFileAtomically(path, text.data(), text.size());
      return true;
    } catch (const Exception&) {
      if (ShowFileAccessError(Utf8ToUtf16(path), 0) != idRetry) return false;
    }
  }
}

std::string RelocateToProjectDrive(const std::string& path, const std::string& projectPath) {
  const std::vector<std::string> points = MountPoints();
  const std::string from = DrivePart(path, points);
  const std::string to = DrivePart(projectPath, points);
  // With the project on /media/b, /media/a/x/d becomes /media/b/x/d and /home/d becomes
  // /media/b/home/d. With the project on "/", /media/a/x/d becomes /x/d.
  if (from == "/" && to == "/") return path;
  const std::string rest = from == "/" ? path : path.substr(from.size());
  return (to == "/" ? std::string() : to) + rest;
}

// ---------------------------------------------------------------- opening

bool TDocDispatcher::OpenProjectFile(const std::string& path) {
  const uint16_t flags = DocDispFlags();
  // Projects do not nest.
  if (flags & ddfOpeningProject) return false;
  if ((flags & ddfStartupDocuments) && (Project || !FOpen.empty())) return false;
  if (Project && Project->Path == path) return false;
  auto project = std::make_unique<TDocProject>();
  std::string bytes;
  if (!project->Load(path, bytes)) return false;
  std::vector<std::string> lines;
  if (!SplitProjectLines(bytes, lines)) return false;

  TDocumentHost& host = GetDocumentHost();
  // Walks a copy, because a query may change FOpen; IsOpen skips documents that have gone in the
  // meantime.
  for (TDoc* doc : std::vector<TDoc*>(FOpen))
    if (!host.IsVedovoRuda(*doc) && IsOpen(doc) && !QueryCloseDocument(*doc)) return false;
  if (Project) {
    // Save builds its text from the open documents, so it has to run before they are closed.
    if (!Project->Save(Project->Path)) return false;
    Project.reset();
    GetDocDispatcherHost().DocumentsChanged(nullptr);
  }
  std::vector<TDoc*> closing;
  for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it)
    if (!host.IsVedovoRuda(**it)) closing.push_back(*it);
  for (TDoc* doc : closing) CloseDocument(doc, true);
  Project = std::move(project);

  struct TEntry {
    std::string Path;
    bool ReadOnly = false, Active = false;
  };
  std::vector<TEntry> entries;
  const std::string folder = FolderOf(path);
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < MaxProjectLines; ++i) {
    std::string line = lines[i];
    TEntry entry;
    // Both marks come off before decoding: "*a.kd!r" gives the name a.kd, read-only and active.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "!r") == 0) {
      entry.ReadOnly = true;
      line.resize(line.size() - 2);
    }
    if (!line.empty() && line[0] == '*') {
      entry.Active = true;
      line.erase(0, 1);
    }
    std::string decoded = DecodePortablePath(line);
    if (decoded.empty()) continue;
    if (decoded.find('/') == std::string::npos) decoded = folder + decoded;
    entry.Path = decoded;
    entries.push_back(entry);
  }
  // A project moved to another drive with its documents opens them there.
  int missing = 0, relocatable = 0;
  for (const TEntry& entry : entries) {
    if (!FileExists(entry.Path)) ++missing;
    if (FileExists(RelocateToProjectDrive(entry.Path, path))) ++relocatable;
  }
  // All or nothing: at least one listed file is missing, and every entry exists on the project's
  // drive. With three entries and only two found there, the paths stay as written.
  const bool relocate = missing > 0 && relocatable == static_cast<int>(entries.size());
  std::string active;
  int opened = 0;
  {
    // While this scope lasts, a project named inside the list is refused by the test at the top of
    // this method.
    const TDocDispFlagsScope opening(ddfOpeningProject);
    for (const TEntry& entry : entries) {
      const std::string target = relocate ? RelocateToProjectDrive(entry.Path, path) : entry.Path;
      bool done = false;
      if (entry.ReadOnly) {
        const TDocDispFlagsScope readOnly(ddfOpenReadOnly);
        done = OpenPath(target);
      } else {
        done = OpenPath(target);
      }
      if (done) ++opened;
      if (entry.Active) active = target;
    }
  }
  bool result = true;
  // During startup the active path is only noted for later, and a project of which nothing opened
  // is dropped. Otherwise the result is true even when no document opened.
  if (flags & ddfStartupDocuments) {
    if (opened == 0) {
      Project.reset();
      result = false;
    } else {
      PathToActivate = active;
    }
  } else if (!active.empty()) {
    if (TDoc* doc = FindOpenDocument(active, true)) ActivateDocument(*doc);
  }
  GetDocDispatcherHost().DocumentsChanged(nullptr);
  GetMainWindowService().MarkUiDirty();
  return result;
}
