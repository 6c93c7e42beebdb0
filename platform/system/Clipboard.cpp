/*
 * Carries data between the program's numbered clipboard formats and Qt's clipboard, which speaks
 * MIME types. Outgoing data is wrapped in a TKstMimeData that lists MIME types and converts bytes
 * when a reader asks. Incoming data is unwrapped unchanged if it is such a wrapper; otherwise its
 * MIME types are mapped back to formats and converted. Both ways rely on a locked table of
 * registered names, whose positions give the format numbers. The first use of the clipboard also
 * hooks up Qt's change signal, which advances a counter and notifies the listeners.
 */
#include "platform/system/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "platform/qt/QtClipboard.h"

namespace {

constexpr uint32_t kFirstNamedFormat = 0xC000;
const char* const kPrivatePrefix = "application/x-kestrane-";

// Names are only appended, since a format's number is its position: the third name is 0xC002 for
// the whole run. Removing or reordering entries would change the meaning of numbers already handed
// out.
struct TFormatTable {
  std::mutex Lock;
  std::vector<std::string> Names;  // index + kFirstNamedFormat
};

TFormatTable& Formats() {
  static TFormatTable t;
  return t;
}

// A private format's name as a MIME subtype: lower-case letters, digits,
// '.', '+' and '-'; every other byte becomes '-'.
std::string MimeSubtype(const std::string& name) {
  // The mapping loses information: "My Format" and "my-format" both become "my-format", so the
  // name cannot be rebuilt from the subtype.
  std::string s = LowerCaseAscii(name);
  for (char& c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
    if (!ok) c = '-';
  }
  return s;
}

// Registering again returns the existing number. The call takes the table's lock, so neither this
// nor its siblings may be called while that lock is held.
uint32_t RtfFormat() { return RegisterClipboardFormat("Rich Text Format"); }
uint32_t HtmlFormat() { return RegisterClipboardFormat("HTML Format"); }
const char* const kPasswordHintMime = "x-kde-passwordManagerHint";

std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

std::u16string Utf16FromBytes(const std::string& bytes) {
  // An odd last byte is dropped by the division. Copying the bytes avoids reading them through a
  // pointer that may not be aligned for char16_t, and the terminating zeros some writers add are
  // stripped afterwards.
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

// Reads a decimal number after "<key>:" in the header; -1 when missing.
int64_t HeaderValue(std::string_view header, std::string_view key) {
  const size_t at = header.find(key);
  if (at == std::string_view::npos) return -1;
  size_t i = at + key.size();
  if (i >= header.size() || header[i] != ':') return -1;
  ++i;
  int64_t v = 0;
  size_t digits = 0;
  // The limit of 12 digits keeps a hostile or broken number from overflowing the 64-bit value.
  // "StartHTML:0000000105" gives 105.
  while (i < header.size() && header[i] >= '0' && header[i] <= '9' && digits < 12) {
    v = v * 10 + (header[i] - '0');
    ++i;
    ++digits;
  }
  return digits ? v : -1;
}

std::string FilesFromUris(const QList<QUrl>& urls) {
  std::string out;
  for (const QUrl& u : urls) {
    if (!u.isLocalFile()) continue;
    const std::string path = u.toLocalFile().toStdString();
    // A zero byte ends each name in the list, so a path containing one would be split in two.
    if (path.empty() || path.find('\0') != std::string::npos) continue;
    out += path;
    out += '\0';
  }
  return out;
}

// Unlike the format table this list has no lock, so it belongs to the GUI thread, where the
// clipboard's signal arrives.
std::vector<THandle>& Listeners() {
  static std::vector<THandle> l;
  return l;
}

std::atomic<uint32_t> g_sequence{0};

void WatchClipboard() {
  static bool watching = false;
  // Without an application object there is no clipboard to connect to; the flag stays false, so a
  // later call can still connect. Once set, it prevents a second connection that would count every
  // change twice.
  if (watching || !QGuiApplication::instance()) return;
  watching = true;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [](QClipboard::Mode mode) {
    // Qt also reports changes of the mouse selection, which are not clipboard changes here.
    if (mode != QClipboard::Clipboard) return;
    // Advanced before the messages are posted, so a listener that reads the number while handling
    // one sees the new value.
    ++g_sequence;
    for (THandle h : Listeners()) PostMessage(h, WM_CLIPBOARDUPDATE);
  });
}

}  // namespace

// ---------------------------------------------------------------- formats

uint32_t RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  TFormatTable& t = Formats();
  std::lock_guard<std::mutex> g(t.Lock);
  for (size_t i = 0; i < t.Names.size(); ++i)
    if (SameText(t.Names[i], name)) return kFirstNamedFormat + static_cast<uint32_t>(i);
  // With the table full, the last number is 0xC000 + 0x3FFE = 0xFFFE, which keeps formats within
  // 16 bits.
  if (t.Names.size() >= 0x3FFF) return 0;
  t.Names.push_back(name);
  return kFirstNamedFormat + static_cast<uint32_t>(t.Names.size() - 1);
}

std::string GetClipboardFormatName(uint32_t format) {
  TFormatTable& t = Formats();
  std::lock_guard<std::mutex> g(t.Lock);
  // The lower bound is tested first because the unsigned subtraction would wrap for smaller
  // numbers.
  if (format < kFirstNamedFormat || format - kFirstNamedFormat >= t.Names.size()) return std::string();
  return t.Names[format - kFirstNamedFormat];
}

std::string ClipboardFormatMimeType(uint32_t format) {
  if (format == CF_TEXT || format == CF_UNICODETEXT) return "text/plain";
  if (format == CF_HDROP) return "text/uri-list";
  if (format == CF_BITMAP) return "image/png";
  if (format == CF_LOCALE) return "application/x-kestrane-locale";
  // This and the next two formats are registered names as well, so they must be recognised before
  // the general case gives them the private prefix.
  if (format == RtfFormat()) return "text/rtf";
  if (format == HtmlFormat()) return "text/html";
  if (format == PasswordHintClipFormat()) return kPasswordHintMime;
  const std::string name = GetClipboardFormatName(format);
  return name.empty() ? std::string() : kPrivatePrefix + MimeSubtype(name);
}

// Not an exact inverse of ClipboardFormatMimeType: plain text comes back as CF_UNICODETEXT, even
// if it was offered as CF_TEXT. Parameters are cut off, so "text/plain;charset=utf-8" counts as
// "text/plain".
uint32_t ClipboardFormatOfMimeType(const std::string& mime0) {
  std::string mime = LowerCaseAscii(mime0);
  if (const size_t semi = mime.find(';'); semi != std::string::npos) mime.resize(semi);
  if (mime == "text/plain") return CF_UNICODETEXT;
  if (mime == "text/uri-list") return CF_HDROP;
  if (mime == "image/png") return CF_BITMAP;
  if (mime == "application/x-kestrane-locale") return CF_LOCALE;
  if (mime == "text/rtf" || mime == "application/rtf" || mime == "text/richtext") return RtfFormat();
  if (mime == "text/html") return HtmlFormat();
  // The constant has capitals while mime is already lower-case, so both sides need lowering.
  if (mime == LowerCaseAscii(kPasswordHintMime)) return PasswordHintClipFormat();
  if (mime.compare(0, std::strlen(kPrivatePrefix), kPrivatePrefix) == 0) {
    const std::string subtype = mime.substr(std::strlen(kPrivatePrefix));
    if (subtype.empty()) return 0;
    {
      // The inner block releases the lock before RegisterClipboardFormat takes it again;
      // std::mutex cannot be locked twice by one thread. Comparing subtypes finds "My Format"
      // again from "my-format", and the earliest registered name wins.
      TFormatTable& t = Formats();
      std::lock_guard<std::mutex> g(t.Lock);
      for (size_t i = 0; i < t.Names.size(); ++i)
        if (MimeSubtype(t.Names[i]) == subtype) return kFirstNamedFormat + static_cast<uint32_t>(i);
    }
    return RegisterClipboardFormat(subtype);
  }
  return 0;
}

uint32_t PasswordHintClipFormat() { return RegisterClipboardFormat(kPasswordHintMime); }

bool IsSecretClipData(const TDataObject& data) {
  if (!data.HasFormat(PasswordHintClipFormat())) return false;
  std::string value = data.GetData(PasswordHintClipFormat());
  // Trailing zeros, line ends and spaces are ignored, so "secret\n" still counts as the mark; the
  // comparison itself is case-sensitive.
  while (!value.empty() &&
         (value.back() == '\0' || value.back() == '\n' || value.back() == '\r' || value.back() == ' '))
    value.pop_back();
  return value == "secret";
}

std::string HtmlFromHtmlFormat(std::string_view data) {
  // The header is lines of "Key:value" before the document.
  const std::string_view header = data.substr(0, std::min<size_t>(data.size(), 512));
  if (header.compare(0, 8, "Version:") != 0) return std::string();
  const int64_t start = HeaderValue(header, "StartHTML");
  const int64_t end = HeaderValue(header, "EndHTML");
  const int64_t size = static_cast<int64_t>(data.size());
  // Zero is refused as a start because the header sits there. For 200 bytes with start 105, an end
  // of 180 gives 75 bytes, while an end of 500 is out of range and gives the 95 bytes up to the
  // end of the data.
  if (start > 0 && start <= size) {
    const int64_t stop = end >= start && end <= size ? end : size;
    return std::string(data.substr(static_cast<size_t>(start), static_cast<size_t>(stop - start)));
  }
  // No usable offsets: the document begins at its first tag.
  const size_t tag = data.find('<');
  return tag == std::string_view::npos ? std::string() : std::string(data.substr(tag));
}

std::string HtmlFormatFromHtml(std::string_view html0) {
  std::string html(html0);
  const char* const kStartMark = "<!--StartFragment-->";
  const char* const kEndMark = "<!--EndFragment-->";
  size_t fragStart = html.find(kStartMark);
  size_t fragEnd = html.find(kEndMark);
  if (fragStart == std::string::npos || fragEnd == std::string::npos || fragEnd < fragStart) {
    // Mark the body (or everything) as the fragment.
    const std::string lower = LowerCaseAscii(html);
    // Tags are searched in the lower-cased copy but the positions are used on html, so lowering
    // must keep the length unchanged.
    size_t bodyOpen = lower.find("<body");
    size_t bodyClose = lower.rfind("</body");
    size_t from = 0, to = html.size();
    if (bodyOpen != std::string::npos) {
      const size_t gt = html.find('>', bodyOpen);
      if (gt != std::string::npos) from = gt + 1;
      if (bodyClose != std::string::npos && bodyClose >= from) to = bodyClose;
    }
    // The end mark goes in first: from is not beyond to, so it stays valid. For "<body>Hi</body>"
    // from is 6 and to is 8; with the 20-byte start mark inserted, the fragment runs from 26 to
    // 28.
    html.insert(to, kEndMark);
    html.insert(from, kStartMark);
    fragStart = from;
    fragEnd = html.find(kEndMark, from + std::strlen(kStartMark));
  }
  fragStart += std::strlen(kStartMark);
  // Fixed-width offsets keep the header's length known in advance.
  const char* const kHeader =
      "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n";
  char probe[160];
  // A trial run with zeros measures the header, which is 105 bytes as long as each offset fits in
  // ten digits.
  const int headerLength = std::snprintf(probe, sizeof probe, kHeader, size_t(0), size_t(0), size_t(0), size_t(0));
  const size_t h = static_cast<size_t>(headerLength);
  char header[160];
  // Offsets count from the start of the result, header included. The "<body>Hi</body>" example, 53
  // bytes with its marks, gets StartHTML 105, EndHTML 158, StartFragment 131 and EndFragment 133.
  std::snprintf(header, sizeof header, kHeader, h, h + html.size(), h + fragStart, h + fragEnd);
  return std::string(header) + html;
}

// ---------------------------------------------------------------- TDataObject

const TDataObject::TItem* TDataObject::Find(uint32_t format) const {
  for (const TItem& i : FItems)
    if (i.Format == format) return &i;
  return nullptr;
}

// Replacing a format moves it to the end of the offered order. Format 0 is ignored because it is
// what a failed registration returns.
void TDataObject::SetData(uint32_t format, std::string bytes) {
  if (format == 0) return;
  std::erase_if(FItems, [&](const TItem& i) { return i.Format == format; });
  // An item has either Bytes or Render, and GetData relies on that. Copies of the object share the
  // bytes through the pointer; a later SetData swaps in a new string, so the other copies keep
  // theirs.
  FItems.push_back({format, std::make_shared<std::string>(std::move(bytes)), nullptr});
}

void TDataObject::SetDelayed(uint32_t format, std::function<std::string()> render) {
  if (format == 0 || !render) return;
  std::erase_if(FItems, [&](const TItem& i) { return i.Format == format; });
  FItems.push_back({format, nullptr, std::move(render)});
}

void TDataObject::SetText(std::u16string_view text) {
  SetData(CF_UNICODETEXT, Utf16Bytes(text));
  SetData(CF_TEXT, Utf16ToUtf8(text));
}

void TDataObject::SetFiles(const std::vector<std::string>& paths) {
  std::string bytes;
  for (const std::string& p : paths) {
    if (p.empty() || p.find('\0') != std::string::npos) continue;
    bytes += p;
    bytes += '\0';
  }
  SetData(CF_HDROP, std::move(bytes));
}

bool TDataObject::HasFormat(uint32_t format) const { return Find(format) != nullptr; }

std::string TDataObject::GetData(uint32_t format) const {
  const TItem* i = Find(format);
  if (!i) return std::string();
  if (i->Bytes) return *i->Bytes;
  // The result is not stored, so the callback runs again for each read and must be able to repeat
  // its work.
  return i->Render();
}

std::u16string TDataObject::Text() const {
  if (HasFormat(CF_UNICODETEXT)) return Utf16FromBytes(GetData(CF_UNICODETEXT));
  if (HasFormat(CF_TEXT)) return Utf8ToUtf16(GetData(CF_TEXT));
  return std::u16string();
}

std::vector<std::string> TDataObject::Files() const {
  std::vector<std::string> files;
  const std::string bytes = GetData(CF_HDROP);
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find('\0', from);
    // A last name without its zero byte is still accepted, and empty names between zeros are
    // skipped.
    if (end == std::string::npos) end = bytes.size();
    if (end > from) files.push_back(bytes.substr(from, end - from));
    from = end + 1;
  }
  return files;
}

std::vector<uint32_t> TDataObject::Formats() const {
  std::vector<uint32_t> f;
  for (const TItem& i : FItems) f.push_back(i.Format);
  return f;
}

// ---------------------------------------------------------------- toolkit side

TKstMimeData::TKstMimeData(TDataObject data) : Data(std::move(data)) {}

QStringList TKstMimeData::formats() const {
  QStringList list;
  // Duplicates are filtered because SetText offers two formats that both travel as plain text.
  auto add = [&](const std::string& m) {
    const QString q = QString::fromStdString(m);
    if (!list.contains(q)) list << q;
  };
  for (uint32_t f : Data.Formats()) {
    if (f == CF_TEXT || f == CF_UNICODETEXT) {
      add("text/plain;charset=utf-8");
      add("text/plain");
    } else if (f == RtfFormat()) {
      add("text/rtf");
      add("application/rtf");
    } else {
      const std::string m = ClipboardFormatMimeType(f);
      if (!m.empty()) add(m);
    }
  }
  return list;
}

bool TKstMimeData::hasFormat(const QString& mime) const { return formats().contains(mime); }

QVariant TKstMimeData::retrieveData(const QString& mime, QMetaType) const {
  const uint32_t f = ClipboardFormatOfMimeType(mime.toStdString());
  // Text comes before the general check because an object holding just CF_TEXT must also answer,
  // although the MIME type maps to CF_UNICODETEXT.
  if (f == CF_UNICODETEXT) {
    if (!Data.HasFormat(CF_UNICODETEXT) && !Data.HasFormat(CF_TEXT)) return QVariant();
    const std::string utf8 = Utf16ToUtf8(Data.Text());
    return QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  if (f == 0 || !Data.HasFormat(f)) return QVariant();
  if (f == CF_HDROP) {
    QByteArray list;
    for (const std::string& p : Data.Files()) {
      list += QUrl::fromLocalFile(QString::fromStdString(p)).toEncoded();
      list += "\r\n";
    }
    return list;
  }
  std::string bytes = Data.GetData(f);
  if (f == HtmlFormat()) bytes = HtmlFromHtmlFormat(bytes);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The caller owns the result until it passes it to Qt, as SetDataObject does.
QMimeData* MakeMimeData(const TDataObject& data) { return new TKstMimeData(data); }

TDataObject DataObjectFromMime(const QMimeData* md) {
  if (!md) return TDataObject();
  // Our own data comes back without conversion, so delayed formats stay delayed.
  if (auto* own = dynamic_cast<const TKstMimeData*>(md)) return own->Data;
  TDataObject d;
  // A picture that another program offers only as the toolkit's image
  // comes as PNG.
  const bool pngOffered = md->hasFormat(QStringLiteral("image/png"));
  for (const QString& m : md->formats()) {
    const uint32_t f = ClipboardFormatOfMimeType(m.toStdString());
    // Several MIME types can map to one format, such as the aliases of RTF; the first one offered
    // wins.
    if (f == 0 || d.HasFormat(f)) continue;
    if (f == CF_UNICODETEXT) {
      d.SetText(md->text().toStdU16String());
    } else if (f == CF_HDROP) {
      std::string files = FilesFromUris(md->urls());
      // A list with web links but no local files does not become CF_HDROP.
      if (!files.empty()) d.SetData(CF_HDROP, std::move(files));
    } else {
      const QByteArray b = md->data(m);
      std::string bytes(b.constData(), static_cast<size_t>(b.size()));
      if (f == HtmlFormat()) {
        // Some programs offer HTML as UTF-16 with a byte order mark.
        if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
          bytes = Utf16ToUtf8(Utf16FromBytes(bytes.substr(2)));
        // Other programs offer bare HTML, while readers of this format expect the header with
        // offsets.
        bytes = HtmlFormatFromHtml(bytes);
      }
      d.SetData(f, std::move(bytes));
    }
  }
  if (!pngOffered && md->hasImage() && !d.HasFormat(CF_BITMAP)) {
    const QImage image = qvariant_cast<QImage>(md->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
      d.SetData(CF_BITMAP, std::string(png.constData(), static_cast<size_t>(png.size())));
  }
  return d;
}

// ---------------------------------------------------------------- TClipboard

void TClipboard::SetDataObject(const TDataObject& data) {
  // Connected before the content is set, so that this change is counted and announced too.
  WatchClipboard();
  QGuiApplication::clipboard()->setMimeData(MakeMimeData(data));
}

TDataObject TClipboard::GetDataObject() const {
  WatchClipboard();
  return DataObjectFromMime(QGuiApplication::clipboard()->mimeData());
}

// Answers from the offered types where it can, without fetching and converting the data as
// GetDataObject would.
bool TClipboard::HasFormat(uint32_t format) const {
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  if (!md) return false;
  if (auto* own = dynamic_cast<const TKstMimeData*>(md)) return own->Data.HasFormat(format);
  if (format == CF_TEXT || format == CF_UNICODETEXT) return md->hasText();
  if (format == CF_HDROP) return md->hasUrls() && !FilesFromUris(md->urls()).empty();
  if (format == CF_BITMAP && md->hasImage()) return true;
  for (const QString& m : md->formats())
    if (ClipboardFormatOfMimeType(m.toStdString()) == format) return true;
  return false;
}

std::string TClipboard::GetData(uint32_t format) const { return GetDataObject().GetData(format); }

std::u16string TClipboard::AsText() const {
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  // The cast gives null for null data too, so the check for md can wait until the next line.
  if (auto* own = dynamic_cast<const TKstMimeData*>(md)) return own->Data.Text();
  return md && md->hasText() ? md->text().toStdU16String() : std::u16string();
}

void TClipboard::SetAsText(std::u16string_view text) {
  TDataObject d;
  d.SetText(text);
  SetDataObject(d);
}

void TClipboard::Clear() {
  WatchClipboard();
  QGuiApplication::clipboard()->clear();
}

TClipboard& Clipboard() {
  static TClipboard c;
  return c;
}

bool AddClipboardFormatListener(THandle target) {
  if (!FindMessageTarget(target)) return false;
  WatchClipboard();
  auto& l = Listeners();
  // A target is listed once, so it gets one message per change; adding it again still reports
  // success.
  if (std::find(l.begin(), l.end(), target) == l.end()) l.push_back(target);
  return true;
}

uint32_t GetClipboardSequenceNumber() {
  // Counting begins with the first call that connects to the clipboard; earlier changes are not
  // included.
  WatchClipboard();
  return g_sequence.load();
}

bool RemoveClipboardFormatListener(THandle target) {
  auto& l = Listeners();
  const auto n = std::erase(l, target);
  return n > 0;
}
